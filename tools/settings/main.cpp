// brisola_settings [--config DIR] NAME=VALUE... | --get NAME
//
// Writes (or reads) settings of a terminal's settings folder the way the terminal stores them:
// scrambled with the deployment's key, secrets sealed with the workstation key. The folder is --config,
// else BRISOLA_CONFIG_DIR, else the user's; the key comes from the deployment file the terminal reads
// (BRISOLA_DEPLOY_FILE). Used to prepare a terminal before its first start, as the demo does.
#include <QCoreApplication>
#include <QDir>
#include <cstdio>

#include "data/deployment.h"
#include "data/settings_store.h"

namespace {
int usage() {
    std::fprintf(stderr, "usage: brisola_settings [--config DIR] NAME=VALUE... | --get NAME\n");
    return 2;
}

void fail(const QString& text) {
    std::fprintf(stderr, "brisola_settings: %s\n", text.toUtf8().constData());
}
}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QStringList args = QCoreApplication::arguments().mid(1);
    QString folder = default_settings_folder();
    if (args.size() >= 2 && args.first() == "--config") {
        folder = args.at(1);
        args = args.mid(2);
    }
    if (args.isEmpty() || (args.first() == "--get" && args.size() != 2)) {
        return usage();
    }
    const QString deploy_file = qEnvironmentVariable("BRISOLA_DEPLOY_FILE");
    if (deploy_file.isEmpty()) {
        fail("BRISOLA_DEPLOY_FILE names no deployment file");
        return 2;
    }
    const Deployment deploy(deploy_file);
    if (deploy.scramble_key().isEmpty()) {
        fail("the deployment file " + deploy_file + " has no settings key");
        return 1;
    }
    if (!QDir().mkpath(folder)) {
        fail("cannot create the settings folder " + folder);
        return 1;
    }
    SettingsStore store(folder, deploy.scramble_key());
    if (args.first() == "--get") {
        std::fprintf(stdout, "%s\n", store.read(args.at(1), QString()).toUtf8().constData());
        return 0;
    }
    for (const QString& pair : args) {
        const qsizetype equals = pair.indexOf('=');
        if (equals <= 0) {
            return usage();
        }
        QString error;
        if (!store.write(pair.left(equals), pair.mid(equals + 1), &error)) {
            fail(pair.left(equals) + ": " + error);
            return 1;
        }
    }
    return 0;
}
