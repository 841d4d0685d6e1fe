/*
 * Loads deployment values from an INI file and keeps one process-wide copy; an unreadable file
 * leaves no settings object, so every value lookup returns its fallback.
 */
#include "data/deployment.h"

#include <QFileInfo>

Deployment::Deployment(const QString& ini_path) : path_(ini_path) {
    if (!QFileInfo(ini_path).isReadable()) {
        return;
    }
    ini_ = std::make_shared<QSettings>(ini_path, QSettings::IniFormat);
    loaded_ = ini_->status() == QSettings::NoError;
}

QString Deployment::value(const QString& key, const QString& fallback) const {
    if (!ini_) {
        return fallback;
    }
    return ini_->value(key, fallback).toString();
}

QString deployment_file_path(const QString& exe_dir) {
    const QString from_env = qEnvironmentVariable("BRISOLA_DEPLOY_FILE");
    return from_env.isEmpty() ? exe_dir + "/deploy.ini" : from_env;
}

namespace {
Deployment& slot() {
    static Deployment values;
    return values;
}
}  // namespace

const Deployment& deployment() { return slot(); }
// The assignment shares the source's QSettings through the shared pointer rather than reopening
// the file.
void set_deployment(const Deployment& values) { slot() = values; }
