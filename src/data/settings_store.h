#pragma once

#include <QMutex>
#include <QSettings>
#include <QString>
#include <memory>

// Scrambles (decode = false) or unscrambles text with the fixed installation key: every 16-bit code
// unit is shifted by the key's code unit at (1-based position mod key length), modulo 65536.
QString scramble_text(const QString& text, const QString& key, bool decode);

// The per-workstation settings store: two INI files in one folder, "Brisola.ini" for the terminal and
// "Brisola_launcher.ini" for the launcher's four values. Values are text. All but a few plain-text
// names are stored scrambled, as hexadecimal code units so that no scrambled code unit is lost.
class SettingsStore {
public:
    SettingsStore(const QString& folder, const QString& scramble_key);

    QString folder() const { return folder_; }
    // A missing or unreadable value gives the fallback.
    QString read(const QString& name, const QString& fallback) const;
    // False when the value could not be stored.
    bool write(const QString& name, const QString& value);
    // The text as it sits in the file (tests and diagnostics).
    QString stored_form(const QString& name) const;

    static bool is_plain_name(const QString& name);
    static bool is_launcher_name(const QString& name);

private:
    QSettings& file_for(const QString& name) const;

    QString folder_;
    QString key_;
    mutable QMutex mutex_;
    std::unique_ptr<QSettings> terminal_;
    std::unique_ptr<QSettings> launcher_;
};

// BRISOLA_CONFIG_DIR when set, else the user's configuration folder + "/Brisola".
QString default_settings_folder();

void install_settings_store(std::shared_ptr<SettingsStore> store);
SettingsStore& settings_store();

// The documented default of a setting (empty for names without one).
QString setting_default(const QString& name);
QString read_setting(const QString& name);
QString read_setting(const QString& name, const QString& fallback);
bool write_setting(const QString& name, const QString& value);
// Integer reading with the documented fallback when the text is not a whole number.
int read_setting_int(const QString& name, int fallback);
