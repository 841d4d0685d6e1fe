/*
 * Seals and opens workstation secrets with AES-256-GCM through OpenSSL's EVP interface. seal loads
 * the key with creation allowed, encrypts the UTF-8 text and prefixes the base64 of nonce,
 * ciphertext and tag; open reverses this but only reads an existing key. load_key serialises key
 * access on the store's mutex, and read_key_file refuses a key file that is a symlink, not a
 * regular file, open to group or others, or not exactly 32 bytes long.
 */
#include "data/protected_store.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <memory>

namespace {
// Sizes for the AES-256 key, the 96-bit GCM nonce and the GCM authentication tag; a packed value
// therefore holds at least 12 + 16 = 28 bytes.
constexpr int kKeyBytes = 32;
constexpr int kNonceBytes = 12;
constexpr int kTagBytes = 16;

// Frees the OpenSSL context on every return path of encrypt and decrypt, including the early
// failures.
struct cipher_ctx_deleter {
    void operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }
};
using cipher_ctx = std::unique_ptr<EVP_CIPHER_CTX, cipher_ctx_deleter>;

// Gives the unsigned byte pointers the OpenSSL calls take; the non-const overload goes through
// data(), which detaches, so writes land in this array only.
unsigned char* bytes(QByteArray& data) {
    return reinterpret_cast<unsigned char*>(data.data());
}
const unsigned char* bytes(const QByteArray& data) {
    return reinterpret_cast<const unsigned char*>(data.constData());
}

// Anyone but the owner who can read the key can read every secret; anyone who can write it can make
// the terminal seal new secrets with a key of their choosing.
constexpr QFileDevice::Permissions kForeignAccess = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                                    QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                                    QFileDevice::WriteOther | QFileDevice::ExeOther;

// Draws a fresh random nonce per call, so sealing the same text twice gives different output.
// Layout: nonce, ciphertext as long as the input, tag; a 5-byte value packs to 12 + 5 + 16 = 33
// bytes. On any failure it returns false and leaves *packed untouched.
bool encrypt(const QByteArray& key, const QByteArray& clear, QByteArray* packed) {
    QByteArray nonce(kNonceBytes, '\0');
    if (RAND_bytes(bytes(nonce), kNonceBytes) != 1) {
        return false;
    }
    cipher_ctx ctx(EVP_CIPHER_CTX_new());
    // GCM does not pad, so the ciphertext never exceeds the input; the extra room is spare and is
    // trimmed to the written length below.
    QByteArray cipher(clear.size() + kTagBytes, '\0');
    int written = 0;
    int final_written = 0;
    // The nonce length is set between the two init calls: the first selects the cipher, the second
    // supplies key and nonce once that length is known.
    if (!ctx || EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1 ||
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, kNonceBytes, nullptr) != 1 ||
        EVP_EncryptInit_ex(ctx.get(), nullptr, nullptr, bytes(key), bytes(nonce)) != 1 ||
        EVP_EncryptUpdate(ctx.get(), bytes(cipher), &written, bytes(clear), static_cast<int>(clear.size())) !=
            1 ||
        EVP_EncryptFinal_ex(ctx.get(), bytes(cipher) + written, &final_written) != 1) {
        return false;
    }
    written += final_written;
    // The tag is only available after EncryptFinal; it is what lets decrypt detect a wrong key or
    // altered bytes.
    QByteArray tag(kTagBytes, '\0');
    if (EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, kTagBytes, bytes(tag)) != 1) {
        return false;
    }
    cipher.truncate(written);
    *packed = nonce + cipher + tag;
    return true;
}

// Splits packed by the fixed sizes into nonce, ciphertext and tag; input shorter than 28 bytes
// cannot hold both and is refused. An empty value packs to exactly 28 bytes and opens to an empty
// array.
bool decrypt(const QByteArray& key, const QByteArray& packed, QByteArray* clear) {
    if (packed.size() < kNonceBytes + kTagBytes) {
        return false;
    }
    const QByteArray nonce = packed.left(kNonceBytes);
    const QByteArray cipher = packed.mid(kNonceBytes, packed.size() - kNonceBytes - kTagBytes);
    QByteArray tag = packed.right(kTagBytes);
    cipher_ctx ctx(EVP_CIPHER_CTX_new());
    QByteArray out(cipher.size() + kTagBytes, '\0');
    int written = 0;
    int final_written = 0;
    // The expected tag must be set before DecryptFinal, which fails on a mismatch, so output from
    // a wrong key or altered text never reaches *clear.
    if (!ctx || EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1 ||
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, kNonceBytes, nullptr) != 1 ||
        EVP_DecryptInit_ex(ctx.get(), nullptr, nullptr, bytes(key), bytes(nonce)) != 1 ||
        EVP_DecryptUpdate(ctx.get(), bytes(out), &written, bytes(cipher), static_cast<int>(cipher.size())) !=
            1 ||
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, kTagBytes, bytes(tag)) != 1 ||
        EVP_DecryptFinal_ex(ctx.get(), bytes(out) + written, &final_written) != 1) {
        return false;
    }
    out.truncate(written + final_written);
    *clear = out;
    return true;
}
}  // namespace

// Only stores the key path; no file is touched until seal or open needs the key.
ProtectedStore::ProtectedStore(const QString& folder) : key_path_(folder + "/" + kKeyFileName) {}

// A prefix check only; it does not show that the rest decodes or decrypts.
bool ProtectedStore::is_sealed(const QString& text) {
    return text.startsWith(kPrefix);
}

// The cookie pattern is anchored: "cookie_12" matches, while "cookie_" and "cookie_1a" do not. The
// other names match exactly or by prefix.
bool ProtectedStore::is_protected_setting(const QString& name) {
    static const QRegularExpression cookie("^cookie_[0-9]+$");
    // Passwords and bearer secrets: the remembered workplace password, the MySQL password, the settings
    // screen's password, cloud cookies, service credentials and the registrar's access passwords.
    return name == "pass" || name == "base_user_pass" || name == "settings_pwd" || name.startsWith("cbase_") ||
           name.startsWith("atol_pwd_") || cookie.match(name).hasMatch();
}

// Loads the key with creation allowed, so the first value sealed on a workstation creates the key
// file.
bool ProtectedStore::seal(const QString& clear, QString* sealed, QString* error) const {
    QByteArray key;
    if (!load_key(true, &key, error)) {
        return false;
    }
    QByteArray packed;
    if (!encrypt(key, clear.toUtf8(), &packed)) {
        *error = "не удалось зашифровать значение";
        return false;
    }
    *sealed = kPrefix + QString::fromLatin1(packed.toBase64());
    return true;
}

// Prefix and base64 are checked before the key is loaded, so a malformed value fails without
// reading the key file.
bool ProtectedStore::open(const QString& sealed, QString* clear, QString* error) const {
    if (!is_sealed(sealed)) {
        *error = "значение хранится не в защищённом виде";
        return false;
    }
    // With AbortOnBase64DecodingErrors an invalid character makes the result empty instead of
    // being skipped, which the check below reports.
    const auto decoded = QByteArray::fromBase64Encoding(sealed.mid(int(qstrlen(kPrefix))).toLatin1(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) {
        *error = "защищённое значение повреждено";
        return false;
    }
    QByteArray key;
    if (!load_key(false, &key, error)) {
        return false;
    }
    QByteArray plain;
    if (!decrypt(key, *decoded, &plain)) {
        *error = "защищённое значение повреждено или зашифровано другим ключом";
        return false;
    }
    *clear = QString::fromUtf8(plain);
    return true;
}

// Holding the mutex across the existence check and the creation keeps two threads of this store
// from both creating the file.
bool ProtectedStore::load_key(bool create, QByteArray* key, QString* error) const {
    QMutexLocker lock(&mutex_);
    // If creation fails but the file now exists, the key is read anyway and the creation error is
    // not reported.
    if (create && !QFileInfo::exists(key_path_) && !create_key_file(error)) {
        // Another process may have created it in the meantime.
        if (!QFileInfo::exists(key_path_)) {
            return false;
        }
    }
    return read_key_file(key, error);
}

bool ProtectedStore::read_key_file(QByteArray* key, QString* error) const {
    const QFileInfo info(key_path_);
    if (!info.exists()) {
        *error = "файл ключа рабочей станции " + key_path_ + " отсутствует";
        return false;
    }
    // isSymLink is tested first because isFile follows links, so a link to a regular file would
    // otherwise pass.
    if (info.isSymLink() || !info.isFile()) {
        *error = "файл ключа рабочей станции " + key_path_ + " не является обычным файлом";
        return false;
    }
    // Any group or other bit, as in mode 640 or 604, rejects the key; only owner bits may be set.
    if (info.permissions() & kForeignAccess) {
        *error = "файл ключа рабочей станции " + key_path_ +
                 " доступен другим пользователям; оставьте доступ только владельцу (chmod 600)";
        return false;
    }
    QFile file(key_path_);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = "не удалось прочитать файл ключа рабочей станции " + key_path_ + ": " + file.errorString();
        return false;
    }
    // Reads one byte more than a key so a longer file is noticed: 31 or 33 bytes both give a size
    // other than 32.
    const QByteArray content = file.read(kKeyBytes + 1);
    if (content.size() != kKeyBytes) {
        *error = "файл ключа рабочей станции " + key_path_ + " повреждён";
        return false;
    }
    *key = content;
    return true;
}

bool ProtectedStore::create_key_file(QString* error) const {
    // Creates missing parent folders; a folder that cannot be made shows up as the open error
    // below.
    QDir().mkpath(QFileInfo(key_path_).absolutePath());
    QByteArray key(kKeyBytes, '\0');
    if (RAND_bytes(bytes(key), kKeyBytes) != 1) {
        *error = "не удалось получить случайные данные для ключа рабочей станции";
        return false;
    }
    QFile file(key_path_);
    // NewOnly: an existing key is never overwritten, or every value sealed with it would be lost.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly,
                   QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        *error = "не удалось создать файл ключа рабочей станции " + key_path_ + ": " + file.errorString();
        return false;
    }
    // A short write or failed flush removes the partial file, so a later call can create a whole
    // key instead of read_key_file rejecting a damaged one.
    if (file.write(key) != kKeyBytes || !file.flush()) {
        *error = "не удалось записать файл ключа рабочей станции " + key_path_ + ": " + file.errorString();
        file.close();
        file.remove();
        return false;
    }
    return true;
}
