/*
 * Keeps the simulator's SQLite account database. prepare creates it on first use, in one
 * transaction: the terminal's structure scripts, the back office's own tables, the document
 * tables, the demo seed and the change stamps. An existing database only gets the stamps if it
 * lacks them. sign_in finds a workplace by its combined login, checks the password digest with no
 * connection open, then loads the full identity. store_statistic appends uploads. Every call opens
 * its own uniquely named scoped_connection, so threads never share one. The writing calls, prepare
 * and store_statistic, take mutex_; sign_in and identity only read and take no lock.
 */
#include "account_store.h"

#include <QDateTime>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <atomic>

#include "cash_documents.h"
#include "change_stamps.h"
#include "demo_seed.h"
#include "document_store.h"
#include "digests.h"
#include "schema_scripts.h"
#include "sim_deployment.h"

namespace {

// A connection of its own for one call on the calling thread, closed and removed at the end.
class scoped_connection {
public:
    // The atomic counter gives each connection a distinct name even when threads open them at
    // once. The busy timeout makes SQLite wait up to 5000 ms for a lock instead of failing at
    // once.
    explicit scoped_connection(const QString& file) {
        static std::atomic<int> counter{0};
        name_ = QString("backoffice_sim_%1").arg(counter++);
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", name_);
        db.setDatabaseName(file);
        db.setConnectOptions("QSQLITE_BUSY_TIMEOUT=5000");
        // An open failure is kept, not thrown: every caller checks ok() before using the
        // connection.
        if (!db.open()) {
            error_ = "cannot open " + file + ": " + db.lastError().text();
        }
    }
    // The handle is fetched without opening and closed before removeDatabase, so the named
    // connection is gone when the object is.
    ~scoped_connection() {
        QSqlDatabase::database(name_, false).close();
        QSqlDatabase::removeDatabase(name_);
    }
    scoped_connection(const scoped_connection&) = delete;
    scoped_connection& operator=(const scoped_connection&) = delete;

    QSqlDatabase db() const { return QSqlDatabase::database(name_, false); }
    // Writes *error only when opening failed and leaves it untouched otherwise.
    bool ok(QString* error) const {
        if (!error_.isEmpty()) {
            *error = error_;
        }
        return error_.isEmpty();
    }

private:
    QString name_;
    QString error_;
};

// Back office tables that the terminal's structure scripts do not contain, created after them.
// UNIQUE (account_id, login) lets two accounts use the same workplace login; sign_in tells them
// apart by the account login.
const char* const own_tables[] = {
    "CREATE TABLE bo_accounts (id integer PRIMARY KEY NOT NULL, login varchar(255) NOT NULL UNIQUE, "
    "name varchar(255), partner_name varchar(255), partner_contact1 varchar(255), "
    "partner_contact2 varchar(255), server_version varchar(50))",
    "CREATE TABLE bo_workplaces (id integer PRIMARY KEY NOT NULL, account_id integer NOT NULL, "
    "apid integer NOT NULL, login varchar(255) NOT NULL, name varchar(255), password_digest varchar(255) NOT "
    "NULL, "
    "cash_id integer, bank_id integer, type_inout integer, web_cash integer DEFAULT 0, loyalty integer "
    "DEFAULT 0, "
    "spos integer DEFAULT 0, spos_token varchar(512), senim integer DEFAULT 0, m_usediscount integer DEFAULT "
    "0, "
    "m_usedeposit integer DEFAULT 0, m_usegifts integer DEFAULT 0, m_usecertificate integer DEFAULT 0, "
    "m_usetarifs integer DEFAULT 0, m_usechats integer DEFAULT 0, m_useurvr integer DEFAULT 0, "
    "m_useegais integer DEFAULT 0, UNIQUE (account_id, login))",
    "CREATE TABLE bo_statistics (id integer PRIMARY KEY AUTOINCREMENT NOT NULL, received datetime, "
    "wpid integer, fields text)",
    cash_documents::create_table,
};

// On failure the error holds the driver's message plus the first 120 characters of the statement.
bool run(QSqlDatabase db, const QString& sql, QString* error) {
    QSqlQuery query(db);
    if (!query.exec(sql)) {
        *error = query.lastError().text() + " in: " + sql.left(120);
        return false;
    }
    return true;
}

// Any failure of the lookup counts as "no such table".
bool has_table(QSqlDatabase db, const QString& table) {
    QSqlQuery query(db);
    query.prepare("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = ?");
    query.addBindValue(table);
    return query.exec() && query.next() && query.value(0).toInt() > 0;
}

// Order: terminal scripts, own tables, document tables, demo seed, then change stamps. The first
// failure stops everything and is left for the caller, which rolls the whole transaction back.
bool create_and_seed(QSqlDatabase db, const sim_deployment& deployment, QString* error) {
    QString schema_error;
    const SchemaScripts scripts = SchemaScripts::load(default_schema_folder(), "sqlite", &schema_error);
    // An empty script set counts as a failure, reported with the loader's own message.
    if (scripts.empty()) {
        *error = "no structure scripts: " + schema_error;
        return false;
    }
    for (const table_script& block : scripts.tables()) {
        for (const QString& statement : block.statements) {
            if (!run(db, statement, error)) {
                return false;
            }
        }
    }
    for (const char* statement : own_tables) {
        if (!run(db, statement, error)) {
            return false;
        }
    }
    if (!document_store::create_tables(db, error)) {
        return false;
    }
    // The stamps are installed only after the seed rows are in.
    return seed_demo_account(db, deployment, error) && change_stamps::install(db, error);
}

// A database made before rows had change stamps gets them; its rows count as seeded.
bool add_missing_stamps(QSqlDatabase db, QString* error) {
    // A database that already has stamps is left as is.
    if (change_stamps::installed(db)) {
        return true;
    }
    // The installation runs in a transaction, so a failure leaves no partial stamps behind.
    if (!db.transaction()) {
        *error = db.lastError().text();
        return false;
    }
    if (!change_stamps::install(db, error)) {
        db.rollback();
        return false;
    }
    if (!db.commit()) {
        *error = db.lastError().text();
        return false;
    }
    return true;
}

// Keeps a value inside one field of the ";"-joined record: ";" becomes ",", and CR and LF become
// spaces. For example, "Зал; VIP\n" becomes "Зал, VIP ".
QString one_line(QString text) {
    return text.replace(';', ',').replace('\r', ' ').replace('\n', ' ');
}

// The column order is the index order identity_from reads. A workplace without an account row
// gives no result. The LEFT JOIN still returns a workplace whose apid has no automated point, with
// an empty outlet name.
const char* const identity_query =
    "SELECT w.id, w.apid, ap.name, w.name, w.cash_id, w.bank_id, w.type_inout, a.id, a.server_version, "
    "a.name, "
    "a.partner_name, a.partner_contact1, a.partner_contact2, w.web_cash, w.loyalty, w.spos, w.spos_token, "
    "w.senim, w.m_usediscount, w.m_usedeposit, w.m_usegifts, w.m_usecertificate, w.m_usetarifs, "
    "w.m_usechats, "
    "w.m_useurvr, w.m_useegais "
    "FROM bo_workplaces w JOIN bo_accounts a ON a.id = w.account_id "
    "LEFT JOIN s_automated_point ap ON ap.id = w.apid WHERE w.id = ?";

// The flag columns 13 to 17 and the modules are turned into number strings; a NULL there becomes
// "0".
workplace_identity identity_from(const QSqlQuery& row) {
    workplace_identity who;
    who.wpid = row.value(0).toInt();
    who.apid = row.value(1).toInt();
    who.outlet_name = row.value(2).toString();
    who.workplace_name = row.value(3).toString();
    who.cash_id = row.value(4).toInt();
    who.bank_id = row.value(5).toInt();
    who.type_inout = row.value(6).toInt();
    who.account_id = row.value(7).toInt();
    who.server_version = row.value(8).toString();
    who.account_name = row.value(9).toString();
    who.partner_name = row.value(10).toString();
    who.partner_contact_1 = row.value(11).toString();
    who.partner_contact_2 = row.value(12).toString();
    who.web_cash = QString::number(row.value(13).toInt());
    who.loyalty = QString::number(row.value(14).toInt());
    who.spos = QString::number(row.value(15).toInt());
    who.spos_token = row.value(16).toString();
    who.senim = QString::number(row.value(17).toInt());
    // Columns 18 to 25 are the eight m_use* flags in query order: discount, deposit, gifts,
    // certificate, tarifs, chats, urvr, egais.
    for (int column = 18; column <= 25; ++column) {
        who.modules.append(QString::number(row.value(column).toInt()));
    }
    return who;
}

}  // namespace

// 22 fixed fields plus the eight modules make 30. The "-" entries keep positions 4, 10 and 14
// empty. Only free text goes through one_line; the flags are already digits.
QString connection_record(const workplace_identity& who) {
    QStringList fields = {
        "ConnectionSuccessfull",
        QString::number(who.apid),
        QString::number(who.wpid),
        "-",
        one_line(who.outlet_name),
        one_line(who.workplace_name),
        QString::number(who.cash_id),
        QString::number(who.bank_id),
        QString::number(who.type_inout),
        "-",
        QString::number(who.account_id),
        one_line(who.server_version),
        one_line(who.account_name),
        "-",
        one_line(who.partner_name),
        one_line(who.partner_contact_1),
        one_line(who.partner_contact_2),
        who.web_cash,
        who.loyalty,
        who.spos,
        one_line(who.spos_token),
        who.senim,
    };
    fields.append(who.modules);
    return fields.join(';');
}

// The mutex is held for the whole call, so no other writer in this process touches the file during
// creation.
bool AccountStore::prepare(const QString& deployment_file, QString* error) {
    std::lock_guard lock(mutex_);
    scoped_connection connection(file_);
    if (!connection.ok(error)) {
        return false;
    }
    QSqlDatabase db = connection.db();
    // A table streamed to a terminal keeps its read open for as long as the terminal takes; with a
    // write-ahead log that never holds up a change made meanwhile.
    if (!run(db, "PRAGMA journal_mode=WAL", error)) {
        return false;
    }
    // An existing database only gets its missing stamps. The deployment file is read only to seed
    // a new one.
    if (has_table(db, "bo_accounts")) {
        return add_missing_stamps(db, error);
    }
    sim_deployment deployment;
    if (!sim_deployment::read(deployment_file, &deployment, error)) {
        return false;
    }
    // Creation and seeding are one transaction: any failure rolls back to an empty file, and the
    // next prepare tries again from scratch.
    if (!db.transaction()) {
        *error = db.lastError().text();
        return false;
    }
    if (!create_and_seed(db, deployment, error)) {
        db.rollback();
        return false;
    }
    if (!db.commit()) {
        *error = db.lastError().text();
        return false;
    }
    return true;
}

// Takes no mutex: it only reads.
std::optional<workplace_identity> AccountStore::sign_in(const QString& login, const QString& password,
                                                        QString* error) {
    int wpid = 0;
    QString digest;
    {
        // The block scope closes the connection before the slow digest check.
        scoped_connection connection(file_);
        if (!connection.ok(error)) {
            return std::nullopt;
        }
        QSqlQuery query(connection.db());
        query.prepare(
            "SELECT w.id, w.password_digest FROM bo_workplaces w JOIN bo_accounts a ON a.id = w.account_id "
            "WHERE w.login || '.' || a.login = ?");
        query.addBindValue(login);
        if (!query.exec()) {
            *error = query.lastError().text();
            return std::nullopt;
        }
        // An unknown login gives nullopt with *error untouched, which callers treat as a refusal
        // rather than a server error.
        if (!query.next()) {
            return std::nullopt;
        }
        wpid = query.value(0).toInt();
        digest = query.value(1).toString();
    }
    // The digest is slow on purpose; it runs without holding a connection.
    if (!workplace_password_matches(password, digest)) {
        return std::nullopt;
    }
    // The identity is read on a second connection of its own.
    return identity(wpid, error);
}

// An unknown wpid gives nullopt with no error; a query failure also fills *error.
std::optional<workplace_identity> AccountStore::identity(int wpid, QString* error) {
    scoped_connection connection(file_);
    if (!connection.ok(error)) {
        return std::nullopt;
    }
    QSqlQuery query(connection.db());
    query.prepare(identity_query);
    query.addBindValue(wpid);
    if (!query.exec()) {
        *error = query.lastError().text();
        return std::nullopt;
    }
    if (!query.next()) {
        return std::nullopt;
    }
    return identity_from(query);
}

// The reception time is local time in "yyyy-MM-dd HH:mm:ss". The fields are stored with secrets
// masked.
bool AccountStore::store_statistic(int wpid, const form_fields& fields, QString* error) {
    std::lock_guard lock(mutex_);
    scoped_connection connection(file_);
    if (!connection.ok(error)) {
        return false;
    }
    QSqlQuery query(connection.db());
    query.prepare("INSERT INTO bo_statistics (received, wpid, fields) VALUES (?, ?, ?)");
    query.addBindValue(QDateTime::currentDateTime().toString("yyyy-MM-dd HH:mm:ss"));
    query.addBindValue(wpid);
    query.addBindValue(fields.masked());
    if (!query.exec()) {
        *error = query.lastError().text();
        return false;
    }
    return true;
}
