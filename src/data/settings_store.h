#pragma once

#include <QMutex>
#include <QSettings>
#include <QString>
#include <memory>

#include "data/protected_store.h"

// Scrambles (decode = false) or unscrambles text with the fixed installation key: every 16-bit code
// unit is shifted by the key's code unit at (1-based position mod key length), modulo 65536.
QString scramble_text(const QString& text, const QString& key, bool decode);

// The per-workstation settings store: two INI files in one folder, "Brisola.ini" for the terminal and
// "Brisola_launcher.ini" for the launcher's four values. Values are text. All but a few plain-text
// names are stored scrambled, as hexadecimal code units so that no scrambled code unit is lost.
// Secrets (ProtectedStore::is_protected_setting) are sealed with the workstation key instead: the
// scrambling key is the same in every installation, so scrambling hides nothing.
class SettingsStore {
  public:
    SettingsStore(const QString& folder, const QString& scramble_key);

    QString folder() const { return folder_; }
    // A missing or unreadable value gives the fallback.
    QString read(const QString& name, const QString& fallback) const;
    // False when the value could not be stored; *error (when given) then says why.
    bool write(const QString& name, const QString& value, QString* error = nullptr);
    // The text as it sits in the file (tests and diagnostics).
    QString stored_form(const QString& name) const;

    static bool is_plain_name(const QString& name);
    static bool is_launcher_name(const QString& name);

    const ProtectedStore& protection() const { return protected_; }

  private:
    QSettings& file_for(const QString& name) const;

    QString folder_;
    QString key_;
    ProtectedStore protected_;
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
bool write_setting(const QString& name, const QString& value, QString* error = nullptr);
// Integer reading with the documented fallback when the text is not a whole number.
int read_setting_int(const QString& name, int fallback);
