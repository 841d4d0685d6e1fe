/*
 * Computes the two credential digests the simulated back office stores: an MD5 chain for employee
 * codes, and salted PBKDF2-HMAC-SHA256 for workplace passwords, with random salts from OpenSSL.
 * workplace_password_digest writes the "pbkdf2-sha256$rounds$salt$hash" text that
 * workplace_password_matches splits apart and recomputes.
 */
#include "digests.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <QCryptographicHash>
#include <QStringList>

namespace {

// Lower-case hex of the MD5 of the text's UTF-8 bytes, 32 characters long.
QString md5_hex(const QString& text) {
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5).toHex());
}

constexpr int pbkdf2_rounds = 20000;
constexpr int pbkdf2_length = 32;

QByteArray pbkdf2(const QString& password, const QByteArray& salt, int rounds) {
    const QByteArray secret = password.toUtf8();
    QByteArray out(pbkdf2_length, '\0');
    const int ok =
        PKCS5_PBKDF2_HMAC(secret.constData(), int(secret.size()),
                          reinterpret_cast<const unsigned char*>(salt.constData()), int(salt.size()), rounds,
                          EVP_sha256(), int(out.size()), reinterpret_cast<unsigned char*>(out.data()));
    // An empty result on failure is caught by callers through its size, since it never has the
    // 32-byte length.
    return ok == 1 ? out : QByteArray();
}

}  // namespace

QString employee_code_digest(const QString& code, const QString& salt_1, const QString& salt_2) {
    const QString d1 = md5_hex(code);
    const QString d2 = md5_hex(salt_1 + d1);
    const QString d3 = md5_hex(d2);
    return (salt_2 + d3).toLower();
}

QString random_hex(int bytes) {
    QByteArray buffer(bytes, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char*>(buffer.data()), bytes) != 1) {
        return {};
    }
    return QString::fromLatin1(buffer.toHex());
}

QString workplace_password_digest(const QString& password) {
    const QString salt = random_hex(16);
    const QByteArray hash = pbkdf2(password, QByteArray::fromHex(salt.toLatin1()), pbkdf2_rounds);
    // An empty result tells the caller that either the generator or the derivation failed.
    if (salt.isEmpty() || hash.isEmpty()) {
        return {};
    }
    return QString("pbkdf2-sha256$%1$%2$%3").arg(pbkdf2_rounds).arg(salt, QString::fromLatin1(hash.toHex()));
}

bool workplace_password_matches(const QString& password, const QString& digest) {
    const QStringList parts = digest.split('$');
    if (parts.size() != 4 || parts[0] != "pbkdf2-sha256") {
        return false;
    }
    bool rounds_ok = false;
    const int rounds = parts[1].toInt(&rounds_ok);
    const QByteArray expected = QByteArray::fromHex(parts[3].toLatin1());
    // The round count comes from the digest itself, so a digest made with another count still
    // verifies; the stored hash must be exactly 32 bytes.
    if (!rounds_ok || rounds < 1 || expected.size() != pbkdf2_length) {
        return false;
    }
    const QByteArray actual = pbkdf2(password, QByteArray::fromHex(parts[2].toLatin1()), rounds);
    // CRYPTO_memcmp takes the same time whichever byte differs.
    return actual.size() == expected.size() &&
           CRYPTO_memcmp(actual.constData(), expected.constData(), size_t(actual.size())) == 0;
}
