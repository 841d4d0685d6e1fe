#pragma once

#include <QSqlDatabase>
#include <QString>
#include <memory>

// Opens database files that earlier terminals left page-encrypted. This platform's SQLite has no such
// scheme, so the default decryptor refuses with a clear message; a build that has one plugs it in here.
class LegacyDecryptor {
public:
    virtual ~LegacyDecryptor() = default;
    // `db` is configured with the ordinary parameters of the file at `path` but not open. On success the
    // connection ends open on the decrypted data and the result is empty; otherwise it is the error text.
    virtual QString open_encrypted(QSqlDatabase& db, const QString& path, const QString& password) = 0;
};

class UnsupportedLegacyDecryptor : public LegacyDecryptor {
public:
    QString open_encrypted(QSqlDatabase& db, const QString& path, const QString& password) override;
};

inline const char* kLegacyUnsupportedText =
    "Зашифрованный файл базы данных прежней версии не может быть открыт на этой платформе";
