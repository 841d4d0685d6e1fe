/*
 * Keeps this workplace's identity and its offline sign-in record in the local database and the
 * settings. save_offline_pass gets a PBKDF2-SHA256 string from offline_pass_digest, then tries
 * insert_or_update. Only when that fails because t_workplace is missing does it create the table
 * and insert. verify_offline_pass parses the same four-field string and recomputes the digest with
 * the stored salt and count. The sync-owner helpers read and write the option "who_sync", and the
 * first workplace to ask claims it.
 */
#include "data/workplace.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <QStringList>

#include "data/bound_query.h"
#include "data/c_base.h"
#include "data/deployment.h"
#include "data/diag_log.h"
#include "data/dialect.h"
#include "data/settings_store.h"
#include "ui/dialogs.h"

namespace {
// New digests use this count. Verification accepts any stored count from 1 to
// kMaxDigestIterations, so raising it leaves older rows valid.
constexpr int kDigestIterations = 600000;
constexpr int kMaxDigestIterations = 10000000;
constexpr int kSaltBytes = 16;
constexpr int kDigestBytes = 32;
const char* const kDigestScheme = "pbkdf2-sha256";

// use_webkassa is in the SQLite form too: the update of the next login writes it.
const char* const kSqliteWorkplaceTable =
    "CREATE TABLE t_workplace (id integer PRIMARY KEY AUTOINCREMENT NOT NULL UNIQUE, "
    "workplaceid int NOT NULL UNIQUE, login varchar(255), password varchar(255), isonline integer, "
    "lastaction integer, cashid integer, bankid integer, smartpay_token varchar(512), "
    "use_webkassa integer NOT NULL DEFAULT 0, typeinoutid integer)";
// utf8mb4_bin rather than utf8_bin: the schema's character set is utf8mb4, which utf8_bin does not fit.
const char* const kMysqlWorkplaceTable =
    "CREATE TABLE t_workplace (id int(11) NOT NULL AUTO_INCREMENT, workplaceid int(11) NOT NULL, "
    "login varchar(255) COLLATE utf8mb4_bin, password varchar(255) COLLATE utf8mb4_bin, isonline int(11), "
    "lastaction int(11), cashid int(11), bankid int(11), smartpay_token varchar(512), "
    "use_webkassa tinyint(1) NOT NULL DEFAULT 0, typeinoutid int(11), PRIMARY KEY (id), "
    "UNIQUE KEY workplaceid (workplaceid)) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci";

// The substring "t exist" matches MySQL's "doesn't exist" wording without its apostrophe. Any
// other failure is not treated as a missing table.
bool is_missing_table(const QSqlError& error, const QString& base_type) {
    const QString text = sql_error_text(error);
    return is_mysql(base_type) ? text.contains("t exist") : text.contains("no such table: t_workplace");
}

// The deployment's digest salt is appended to the per-row salt before hashing, so a stored digest
// verifies only under the same deployment setting. *digest is left untouched on failure.
bool pbkdf2(const QByteArray& password, const QByteArray& salt, int iterations, QByteArray* digest) {
    QByteArray out(kDigestBytes, '\0');
    const QByteArray peppered_salt = salt + deployment().digest_salt().toUtf8();
    if (PKCS5_PBKDF2_HMAC(password.constData(), static_cast<int>(password.size()),
                          reinterpret_cast<const unsigned char*>(peppered_salt.constData()),
                          static_cast<int>(peppered_salt.size()), iterations, EVP_sha256(), kDigestBytes,
                          reinterpret_cast<unsigned char*>(out.data())) != 1) {
        return false;
    }
    *digest = out;
    return true;
}

// A missing token stays empty; a token that cannot be sealed is not stored at all rather than in clear.
QVariant sealed_token(const QString& token) {
    if (token.isEmpty()) {
        return QStringLiteral("");
    }
    QString sealed;
    QString error;
    if (!settings_store().protection().seal(token, &sealed, &error)) {
        diag_log("Токен терминала оплаты не сохранён: " + error);
        // A null QString variant binds as SQL NULL.
        return QVariant(QMetaType::fromType<QString>());
    }
    return sealed;
}

// Counts the rows for state.wpid, then inserts or updates. The error returned is the count's when
// that fails, otherwise the write's, so an invalid error means the row was stored.
QSqlError insert_or_update(QSqlDatabase db, const app_state& state, const offline_login& login,
                           const QString& digest) {
    QSqlQuery find(db);
    if (!exec_bound(find, "SELECT count(*) FROM t_workplace WHERE workplaceid = ?", {state.wpid.load()}) ||
        !find.next()) {
        return find.lastError();
    }
    QSqlQuery write(db);
    if (find.value(0).toInt() == 0) {
        // The insert leaves use_webkassa at its column default and smartpay_token unset. Only the
        // update writes them.
        exec_bound(write,
                   "INSERT INTO t_workplace (workplaceid, login, password, cashid, bankid, typeinoutid) "
                   "VALUES (?, ?, ?, ?, ?, ?)",
                   {state.wpid.load(), login.login, digest, login.cashid, login.bankid, login.typeinoutid});
    } else {
        exec_bound(write,
                   "UPDATE t_workplace SET login = ?, password = ?, cashid = ?, bankid = ?, typeinoutid = ?, "
                   "use_webkassa = ?, smartpay_token = ? WHERE workplaceid = ?",
                   {login.login, digest, login.cashid, login.bankid, login.typeinoutid,
                    login.use_webkassa ? 1 : 0, sealed_token(login.smartpay_token), state.wpid.load()});
    }
    return write.lastError();
}

// Runs only after a missing-table error. Unlike insert_or_update's insert, this one stores the
// sealed token, while use_webkassa still takes its default of 0.
QSqlError create_and_insert(QSqlDatabase db, const app_state& state, const offline_login& login,
                            const QString& digest) {
    QSqlQuery create(db);
    if (!create.exec(is_mysql(state.base_type) ? kMysqlWorkplaceTable : kSqliteWorkplaceTable)) {
        return create.lastError();
    }
    QSqlQuery insert(db);
    exec_bound(insert,
               "INSERT INTO t_workplace (workplaceid, login, password, cashid, bankid, smartpay_token, "
               "typeinoutid) VALUES (?, ?, ?, ?, ?, ?, ?)",
               {state.wpid.load(), login.login, digest, login.cashid, login.bankid,
                sealed_token(login.smartpay_token), login.typeinoutid});
    return insert.lastError();
}
}  // namespace

void get_IDAP_WPID(QSqlDatabase db, app_state& state) {
    bool ok = false;
    const int idap = get_option("idap", QString(), db).toInt(&ok);
    if (ok) {
        state.idap = idap;
    }
    // ok is reused because toInt sets it on every call, so this check reflects only the workplace
    // setting.
    const int wpid = read_setting("workplace", QString()).toInt(&ok);
    if (ok) {
        state.wpid = wpid;
    }
}

// Both ids are written before the look-up, so a failed query still leaves them stored. No matching
// row leaves "sqlite_base_name" as it was.
void write_IDAP_WPID(QSqlDatabase db, int idap, int wpid) {
    set_option("idap", QString::number(idap), db);
    write_setting("workplace", QString::number(wpid));
    QSqlQuery query(db);
    if (!exec_bound(query, "SELECT login FROM t_workplace WHERE workplaceid = ?", {wpid})) {
        show_message(sql_error_text(query.lastError()));
        return;
    }
    if (query.next()) {
        write_setting("sqlite_base_name", query.value(0).toString());
    }
}

// The digest is computed once and reused if the table has to be created, so both paths store the
// same salted value.
bool save_offline_pass(QSqlDatabase db, const app_state& state, const offline_login& login) {
    const QString digest = offline_pass_digest(login.password);
    if (digest.isEmpty()) {
        diag_log("Не удалось вычислить хэш пароля рабочего места");
        return false;
    }
    QSqlError error = insert_or_update(db, state, login, digest);
    // Only a missing t_workplace leads to creation. Any other error, such as a failed write, is
    // logged and returns false without a retry.
    if (error.isValid() && is_missing_table(error, state.base_type)) {
        error = create_and_insert(db, state, login, digest);
    }
    if (error.isValid()) {
        diag_log(sql_error_text(error));
        return false;
    }
    // Written only after the row is stored, so a failed save leaves the setting as it was.
    write_setting("workplace", QString::number(state.wpid.load()));
    return true;
}

// Returns an empty string on any OpenSSL failure, which save_offline_pass treats as nothing to
// store. A result looks like "pbkdf2-sha256$600000$", then 32 hex characters of salt, "$", and 64
// hex characters of digest.
QString offline_pass_digest(const QString& password) {
    QByteArray salt(kSaltBytes, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char*>(salt.data()), kSaltBytes) != 1) {
        return QString();
    }
    QByteArray digest;
    if (!pbkdf2(password.toUtf8(), salt, kDigestIterations, &digest)) {
        return QString();
    }
    return QString("%1$%2$%3$%4")
        .arg(kDigestScheme)
        .arg(kDigestIterations)
        .arg(QString::fromLatin1(salt.toHex()), QString::fromLatin1(digest.toHex()));
}

bool verify_offline_pass(const QString& stored, const QString& password) {
    const QStringList parts = stored.split('$');
    // Splitting on '$' must give exactly the scheme, count, salt and digest. Any other shape, such
    // as an empty stored value, fails before any hashing.
    if (parts.size() != 4 || parts[0] != kDigestScheme) {
        return false;
    }
    bool ok = false;
    const int iterations = parts[1].toInt(&ok);
    // A bound on the count keeps an altered row from stalling the sign-in.
    if (!ok || iterations < 1 || iterations > kMaxDigestIterations) {
        return false;
    }
    const QByteArray salt = QByteArray::fromHex(parts[2].toLatin1());
    const QByteArray expected = QByteArray::fromHex(parts[3].toLatin1());
    // fromHex skips characters that are not hex. Re-encoding the decoded bytes and comparing them
    // with the lowercased text rejects such fields and odd lengths. Uppercase hex is still
    // accepted.
    if (salt.size() != kSaltBytes || expected.size() != kDigestBytes ||
        salt.toHex() != parts[2].toLatin1().toLower() || expected.toHex() != parts[3].toLatin1().toLower()) {
        return false;
    }
    QByteArray digest;
    if (!pbkdf2(password.toUtf8(), salt, iterations, &digest)) {
        return false;
    }
    // CRYPTO_memcmp takes the same time however many leading bytes match. Both buffers are known
    // to be kDigestBytes long at this point.
    return CRYPTO_memcmp(digest.constData(), expected.constData(), kDigestBytes) == 0;
}

bool is_sync_owner(QSqlDatabase db, const app_state& state) {
    QString value;
    // A missing option makes this workplace the owner at once. A failed read answers false rather
    // than claiming the role.
    switch (find_option("who_sync", db, &value)) {
        case option_lookup::missing:
            set_sync_owner(db, state.wpid.load());
            return true;
        case option_lookup::found:
            break;
        case option_lookup::failed:
            return false;
    }
    bool ok = false;
    const int owner = value.toInt(&ok);
    // A stored value that is not a number counts as owner 0, so it matches only a wpid of 0.
    return (ok ? owner : 0) == state.wpid.load();
}

void set_sync_owner(QSqlDatabase db, int wpid) {
    set_option("who_sync", QString::number(wpid), db);
}
