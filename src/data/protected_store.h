#pragma once

#include <QByteArray>
#include <QMutex>
#include <QString>

// Secrets of this workstation (remembered password, session cookies, device service credentials)
// are kept sealed with AES-256-GCM under a 32-byte workstation key. The key lives in a file of its
// own beside the settings, readable by its owner only; sealed text looks like
// "enc1:" + base64(nonce | ciphertext | tag) with a fresh 96-bit nonce per value.
class ProtectedStore {
  public:
    static constexpr const char* kPrefix = "enc1:";
    static constexpr const char* kKeyFileName = "workstation.key";

    explicit ProtectedStore(const QString& folder);

    QString key_path() const { return key_path_; }

    // Creates the key file on first use. False with *error set when the key is refused or the value
    // could not be sealed.
    bool seal(const QString& clear, QString* sealed, QString* error) const;
    // Never creates a key. False with *error set when the text is not sealed, was sealed with another
    // key, was altered, or the key file is refused.
    bool open(const QString& sealed, QString* clear, QString* error) const;

    static bool is_sealed(const QString& text);
    // Settings that are sealed instead of scrambled: "pass", "cookie_" + a number, and the "cbase_"
    // names under which the c_base credentials are kept.
    static bool is_protected_setting(const QString& name);

  private:
    bool load_key(bool create, QByteArray* key, QString* error) const;
    bool read_key_file(QByteArray* key, QString* error) const;
    bool create_key_file(QString* error) const;

    QString key_path_;
    mutable QMutex mutex_;
};
