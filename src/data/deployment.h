#pragma once

#include <QSettings>
#include <QString>
#include <memory>

// Deployment values: cloud addresses, service codes, salts, default passwords and keys. They come from
// one INI file read at start-up ("deploy.ini" beside the program, or the file named by the environment
// variable BRISOLA_DEPLOY_FILE), never from literals in the code.
class Deployment {
public:
    Deployment() = default;
    explicit Deployment(const QString& ini_path);

    bool loaded() const { return loaded_; }
    QString path() const { return path_; }
    // "group/key"; the fallback when the file or the value is missing.
    QString value(const QString& key, const QString& fallback = QString()) const;

    QString scramble_key() const { return value("settings/scramble_key"); }
    QString default_settings_password() const { return value("settings/settings_password"); }
    QString default_mysql_password() const { return value("database/mysql_password"); }
    QString legacy_sqlite_password() const { return value("database/legacy_sqlite_password"); }
    QString digest_salt() const { return value("security/digest_salt"); }

private:
    QString path_;
    bool loaded_ = false;
    std::shared_ptr<QSettings> ini_;
};

// The file the program uses: BRISOLA_DEPLOY_FILE when set, else exe_dir + "/deploy.ini".
QString deployment_file_path(const QString& exe_dir);

const Deployment& deployment();
void set_deployment(const Deployment& values);
