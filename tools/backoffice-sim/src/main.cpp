// backoffice-sim --port N --data DIR [--tls --cert F --key F] [--deploy FILE]
// backoffice-sim --data DIR --generate-catalogue N [--deploy FILE]
//
// The simulated back office as a program for the demo and for trying the terminal by hand. Listens on
// 127.0.0.1 only, prints every request (secrets masked) and stops cleanly on SIGINT or SIGTERM. With
// --generate-catalogue it writes a large catalogue into the account database and exits.
#include <signal.h>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>

#include <cstdio>

#include "backoffice_simulator.h"
#include "catalogue.h"

namespace {

QString default_deployment() {
    const QString beside = QCoreApplication::applicationDirPath() + "/deploy.ini";
    return QFileInfo::exists(beside) ? beside : QString();
}

}  // namespace

int main(int argc, char* argv[]) {
    // Blocked before any thread starts, so every thread inherits the mask and main() alone takes them.
    sigset_t stop_signals;
    sigemptyset(&stop_signals);
    sigaddset(&stop_signals, SIGINT);
    sigaddset(&stop_signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);

    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription("Simulated cloud back office on 127.0.0.1.");
    parser.addHelpOption();
    const QCommandLineOption port_option("port", "Port to listen on (0: any free port).", "N", "18080");
    const QCommandLineOption data_option("data", "Folder of the account database (created when new).", "DIR");
    const QCommandLineOption tls_option("tls", "Serve HTTPS.");
    const QCommandLineOption cert_option("cert", "PEM server certificate (with --tls).", "F");
    const QCommandLineOption key_option("key", "PEM private key (with --tls).", "F");
    const QCommandLineOption deploy_option("deploy", "Deployment file with the demo account.", "FILE",
                                           default_deployment());
    const QCommandLineOption catalogue_option(
        "generate-catalogue", "Write N generated goods into the account database and exit.", "N");
    parser.addOptions(
        {port_option, data_option, tls_option, cert_option, key_option, deploy_option, catalogue_option});
    parser.process(app);

    if (parser.isSet(catalogue_option)) {
        bool count_ok = false;
        const int items = parser.value(catalogue_option).toInt(&count_ok);
        if (!count_ok || items < 0 || !parser.isSet(data_option) || parser.value(deploy_option).isEmpty()) {
            std::fprintf(stderr, "%s\n", parser.helpText().toLocal8Bit().constData());
            return 2;
        }
        simulator_options options;
        options.data_dir = parser.value(data_option);
        options.deployment_file = parser.value(deploy_option);
        QString error;
        if (!BackofficeSimulator::prepare_data(options, &error) ||
            !catalogue::generate(options.data_dir + "/backoffice.db", items, &error)) {
            std::fprintf(stderr, "backoffice-sim: %s\n", error.toLocal8Bit().constData());
            return 1;
        }
        std::fprintf(stdout, "backoffice-sim: catalogue of %d goods in %s\n", items,
                     (options.data_dir + "/backoffice.db").toLocal8Bit().constData());
        return 0;
    }

    bool port_ok = false;
    const int port = parser.value(port_option).toInt(&port_ok);
    if (!port_ok || port < 0 || port > 65535 || !parser.isSet(data_option) ||
        parser.value(deploy_option).isEmpty() ||
        (parser.isSet(tls_option) && (!parser.isSet(cert_option) || !parser.isSet(key_option)))) {
        std::fprintf(stderr, "%s\n", parser.helpText().toLocal8Bit().constData());
        return 2;
    }

    simulator_options options;
    options.data_dir = parser.value(data_option);
    options.deployment_file = parser.value(deploy_option);
    options.tls = parser.isSet(tls_option);
    options.cert_file = parser.value(cert_option);
    options.key_file = parser.value(key_option);
    options.control = true;

    BackofficeSimulator simulator(options);
    if (!simulator.start(port)) {
        std::fprintf(stderr, "backoffice-sim: %s\n", simulator.error().toLocal8Bit().constData());
        return 1;
    }
    std::fprintf(stdout, "backoffice-sim: listening on %s\n", simulator.base_url().toLocal8Bit().constData());
    std::fflush(stdout);

    int received = 0;
    sigwait(&stop_signals, &received);
    simulator.stop();
    std::fprintf(stdout, "backoffice-sim: stopped\n");
    return 0;
}
