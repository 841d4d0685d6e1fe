/*
 * Owns the program's database connections. It builds a connection definition for SQLite or MySQL
 * and opens the main "dbConnect" connection under a prefix unique to each instance. It recovers
 * from an encrypted, corrupt or missing database by calling the legacy decryptor, moving the bad
 * file aside, or creating the MySQL schema. The stored definition_ is also the template for the
 * extra per-thread connections opened by connect_thread. The transaction helpers, shift look-ups
 * on d_changes, integrity check, dump and the periodic ping-and-reconnect timer all work through
 * dbConnect. The most recently constructed instance is reachable through current().
 */
#include "data/tdm_base.h"

#include <QCoreApplication>
#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <atomic>
#include <exception>

#include "data/action_log.h"
#include "data/clock.h"
#include "data/deployment.h"
#include "data/diag_log.h"
#include "data/dialect.h"
#include "data/formats.h"
#include "data/settings_store.h"
#include "data/sqlite_support.h"
#include "ui/dialogs.h"

namespace {
// These are SQLite's primary codes SQLITE_CORRUPT and SQLITE_NOTADB, and MySQL's unknown-database
// error code.
constexpr int kSqliteCorrupt = 11;
constexpr int kSqliteNotADatabase = 26;
constexpr int kMysqlUnknownDatabase = 1049;

// g_instances gives each instance its own prefix ("tdm1.", "tdm2."). g_sync_connections numbers
// the thread connections, so their names never repeat within the process.
std::atomic<int> g_instances{0};
std::atomic<int> g_sync_connections{0};
// Set by each constructor and cleared only by the instance it points to.
TDM_BASE* g_current = nullptr;

QString error_text(const QSqlError& error) {
    const QString db_text = error.databaseText();
    return db_text.isEmpty() ? error.text() : db_text;
}

// Moves a database file and the engine's side files (write-ahead log, shared memory, journal) so that
// a new file never replays pages of the old one.
bool move_with_side_files(const QString& from, const QString& to, QString* error) {
    if (QFile::exists(to)) {
        *error = "файл " + to + " уже существует";
        return false;
    }
    if (!QFile::rename(from, to)) {
        *error = "не удалось переместить файл " + from;
        return false;
    }
    for (const char* suffix : {"-wal", "-shm", "-journal"}) {
        if (QFile::exists(from + suffix)) {
            QFile::remove(to + suffix);
            QFile::rename(from + suffix, to + suffix);
        }
    }
    return true;
}

// A schema name typed by an operator goes into CREATE DATABASE, where it cannot be bound.
bool valid_schema_name(const QString& name) {
    // Only letters, digits and "_" are allowed, so a backtick can never end the quoted name in the
    // statement.
    static const QRegularExpression pattern("^[A-Za-z0-9_]{1,64}$");
    return pattern.match(name).hasMatch();
}
}  // namespace

// The first instance gets prefix "tdm1.", so its main connection is named "tdm1.dbConnect". The
// legacy decryptor is the unsupported one until set_legacy_decryptor is called. quit_ ends the
// application's event loop with code 0.
TDM_BASE::TDM_BASE(app_state& state, QObject* parent)
    : QObject(parent),
      state_(state),
      prefix_(QString("tdm%1.").arg(++g_instances)),
      decryptor_(std::make_shared<UnsupportedLegacyDecryptor>()),
      quit_([] { QCoreApplication::exit(0); }) {
    // Only the 5-second connection check is connected to a slot here.
    tmr_check_conn.setInterval(5000);
    tmr_update_w_session.setInterval(60000);
    tmr_upd_emp.setInterval(120000);
    connect(&tmr_check_conn, &QTimer::timeout, this, &TDM_BASE::tmr_check_connTimer);
    g_current = this;
}

TDM_BASE::~TDM_BASE() {
    disconnectDB();
    if (g_current == this) {
        g_current = nullptr;
    }
}

TDM_BASE* TDM_BASE::current() { return g_current; }

QString TDM_BASE::connection_name(const QString& role) const { return prefix_ + role; }

// Passing false means Qt does not try to open the connection; an unknown name gives an invalid
// QSqlDatabase.
QSqlDatabase TDM_BASE::dbConnect() const { return QSqlDatabase::database(connection_name("dbConnect"), false); }

QSqlDatabase TDM_BASE::dbLogs() const { return QSqlDatabase::database(connection_name("dbLogs"), false); }

QString TDM_BASE::main_file_path() const { return state_.exe_dir + "/" + state_.db_file_name; }

// Qt warns when removeDatabase runs while a QSqlDatabase copy is still alive, so the inner block
// ends `old` first. An empty driver falls back to QSQLITE.
QSqlDatabase TDM_BASE::add_connection(const QString& role) {
    const QString name = connection_name(role);
    if (QSqlDatabase::contains(name)) {
        {
            QSqlDatabase old = QSqlDatabase::database(name, false);
            old.close();
        }
        QSqlDatabase::removeDatabase(name);
    }
    return QSqlDatabase::addDatabase(definition_.driver.isEmpty() ? "QSQLITE" : definition_.driver, name);
}

void TDM_BASE::set_legacy_decryptor(std::shared_ptr<LegacyDecryptor> decryptor) {
    // Passing null restores the unsupported decryptor, so decryptor_ is never null.
    decryptor_ = decryptor ? std::move(decryptor) : std::make_shared<UnsupportedLegacyDecryptor>();
}

namespace {
// Applies a definition to a connection and opens it; SQLite connections also get the write-ahead log,
// the busy time-out and the MySQL-style functions.
bool open_with_definition(QSqlDatabase& db, const connection_definition& def, const QString& file,
                          QString* error, int* code) {
    const bool sqlite = def.driver == "QSQLITE";
    db.setDatabaseName(file);
    if (sqlite) {
        db.setConnectOptions(QString("QSQLITE_BUSY_TIMEOUT=%1").arg(def.busy_timeout_ms));
    } else {
        db.setHostName(def.host);
        db.setPort(def.port);
        db.setUserName(def.user);
        db.setPassword(def.password);
        db.setConnectOptions("MYSQL_OPT_CONNECT_TIMEOUT=10");
    }
    // For SQLite the code comes from the engine handle, with Qt's native code as the fallback when
    // that is 0. For MySQL the native code is used, for example 1049 for an unknown database.
    auto fail = [&](const QSqlError& sql_error) {
        *error = error_text(sql_error);
        *code = sqlite ? sqlite_last_error_code(db) : sql_error.nativeErrorCode().toInt();
        if (sqlite && *code == 0) {
            *code = sql_error.nativeErrorCode().toInt();
        }
        return false;
    };
    if (!db.open()) {
        return fail(db.lastError());
    }
    if (!sqlite) {
        return true;
    }
    // The rollback journal stays on (write-ahead log): every multi-row write relies on ROLLBACK.
    for (const char* statement :
         {"PRAGMA journal_mode=WAL", "PRAGMA synchronous=NORMAL", "SELECT count(*) FROM sqlite_master"}) {
        QSqlQuery query(db);
        if (!query.exec(statement)) {
            return fail(query.lastError());
        }
    }
    // Later statements such as the strange-action insert call NOW() and DAYOFWEEK(), so an
    // unregistered function fails the open.
    if (!register_sqlite_functions(db)) {
        *error = "не удалось зарегистрировать функции NOW() и DAYOFWEEK()";
        *code = 0;
        return false;
    }
    return true;
}
}  // namespace

bool TDM_BASE::open_sqlite_connection(QSqlDatabase& db, QString* error, int* code) {
    return open_with_definition(db, definition_, definition_.database, error, code);
}

// Only "sqlite" matches exactly; is_mysql decides the other dialects. Any other dialect returns
// false without changing base_type.
bool TDM_BASE::connectToDB(const QString& dialect, const QString& user, const QString& port,
                           const QString& server, const QString& database, const QString& password) {
    if (dialect == "sqlite") {
        state_.base_type = "sqlite";
        return connect_sqlite();
    }
    if (is_mysql(dialect)) {
        state_.base_type = "mysql";
        return connect_mysql(user, port, server, database, password);
    }
    return false;
}

bool TDM_BASE::connect_sqlite() {
    close_data_connections();
    // The fields are name, driver, database, host, port, user, password and busy time-out. SQLite
    // needs only the file path, which is exe_dir joined with db_file_name.
    definition_ = {"SQLITE_POOLED", "QSQLITE", main_file_path(), {}, 0, {}, {}, 5000};
    QSqlDatabase db = add_connection("dbConnect");
    QString error;
    int code = 0;
    if (open_sqlite_connection(db, &error, &code)) {
        return true;
    }
    return handle_sqlite_open_error(error, code);
}

// The checks run in order. An encrypted file or one that is not a database goes to the decryptor
// path. A corrupt file, after the operator agrees, is moved to ".bak" plus the short date plus a
// random number below 100000, and connect_sqlite opens a new file. Any other error is shown. An
// operator's "no" returns false.
bool TDM_BASE::handle_sqlite_open_error(const QString& error, int code) {
    close_data_connections();
    if (error.contains("file is encrypted") || code == kSqliteNotADatabase) {
        return connectToWrongSqlite();
    }
    if (error.contains("disk image") || error.contains("is corrupted") || code == kSqliteCorrupt) {
        if (!show_message("Файл базы данных поврежден, хотите создать новый? Если нажмете нет, то будет "
                          "предоставлен выбор для подключения к другому типу БД.",
                          "dlg")) {
            return false;
        }
        const QString target = main_file_path() + ".bak" + format_short_date(clock_now().date()) +
                               QString::number(QRandomGenerator::global()->bounded(100000));
        QString move_error;
        if (!move_with_side_files(main_file_path(), target, &move_error)) {
            show_message("Ошибка при подключении к БД: " + move_error);
            return false;
        }
        return connect_sqlite();
    }
    show_message("Ошибка при подключении к БД: " + error);
    return false;
}

bool TDM_BASE::connect_mysql(const QString& user, const QString& port, const QString& server,
                             const QString& database, const QString& password) {
    close_data_connections();
    // port.toInt() gives 0 for text that is not a number.
    definition_ = {"MYSQL_POOLED", "QMYSQL", database, server, port.toInt(), user, password, 5000};
    QSqlDatabase db = add_connection("dbConnect");
    QString error;
    int code = 0;
    if (open_with_definition(db, definition_, database, &error, &code)) {
        return true;
    }
    close_data_connections();
    // After creating the schema, the retry goes through connectToDB, which sets base_type to
    // "mysql" again.
    if (error.contains("Unknown database") || code == kMysqlUnknownDatabase) {
        if (show_message("База " + database + " не найдена! Хотите создать?", "dlg") &&
            createBase(database, user, port, server, password)) {
            return connectToDB("mysql", user, port, server, database, password);
        }
        return false;
    }
    show_message("Ошибка при подключении к БД: " + error);
    return false;
}

// Opens a server-level connection with no schema, so CREATE DATABASE can run before the schema
// exists.
bool TDM_BASE::connectToServer(const QString& user, const QString& password, const QString& port,
                               const QString& server) {
    const QString name = connection_name("server");
    if (QSqlDatabase::contains(name)) {
        QSqlDatabase::removeDatabase(name);
    }
    QSqlDatabase db = QSqlDatabase::addDatabase("QMYSQL", name);
    connection_definition def{"", "QMYSQL", {}, server, port.toInt(), user, password, 5000};
    QString error;
    int code = 0;
    if (open_with_definition(db, def, QString(), &error, &code)) {
        return true;
    }
    show_message("Ошибка при подключении к БД: " + error);
    return false;
}

// The name is checked before it is put into the statement text, because a schema name cannot be
// bound as a parameter. Once the server connection is open, it is closed and removed whether or
// not the create succeeded.
bool TDM_BASE::createBase(const QString& name, const QString& user, const QString& port, const QString& server,
                          const QString& password) {
    if (!valid_schema_name(name)) {
        show_message("Ошибка при создании БД: недопустимое имя базы данных \"" + name + "\"");
        return false;
    }
    if (!connectToServer(user, password, port, server)) {
        return false;
    }
    const QString server_connection = connection_name("server");
    bool created = false;
    {
        // The query lives in its own block, so no copy of the connection is alive when
        // removeDatabase runs.
        QSqlQuery query(QSqlDatabase::database(server_connection, false));
        created = query.exec("CREATE DATABASE `" + name + "` CHARACTER SET utf8mb4 COLLATE utf8mb4_bin");
        if (!created) {
            show_message("Ошибка при создании БД: " + error_text(query.lastError()));
        }
    }
    QSqlDatabase::database(server_connection, false).close();
    QSqlDatabase::removeDatabase(server_connection);
    return created;
}

// Makes at most two attempts; the second runs after the main connection has been closed and
// removed. Success also requires the main connection to be open.
bool TDM_BASE::connectToWrongSqlite() {
    QString error;
    if (open_wrong_sqlite_once(&error)) {
        return dbConnect().isOpen();
    }
    close_data_connections();
    if (open_wrong_sqlite_once(&error)) {
        return dbConnect().isOpen();
    }
    show_message(error);
    return false;
}

// After the decryptor opens the encrypted file, the file is moved aside if can_reCreateBase finds
// no open shift and no d_order row with a null idlink. It goes to the first free name among
// ".bak", ".bak1", ".bak2" and so on, and connect_sqlite then creates a new plain database.
// Otherwise the decrypted connection stays in use.
bool TDM_BASE::open_wrong_sqlite_once(QString* error) {
    definition_ = {"SQLITE_POOLED", "QSQLITE", main_file_path(), {}, 0, {}, {}, 5000};
    const QString path = main_file_path();
    QSqlDatabase db = add_connection("dbConnect");
    db.setDatabaseName(path);
    db.setConnectOptions("QSQLITE_BUSY_TIMEOUT=5000");
    *error = decryptor_->open_encrypted(db, path, deployment().legacy_sqlite_password());
    if (!error->isEmpty()) {
        return false;
    }
    register_sqlite_functions(db);
    if (can_reCreateBase() && QFile::exists(path)) {
        close_data_connections();
        QString target = path + ".bak";
        for (int n = 1; QFile::exists(target); ++n) {
            target = path + ".bak" + QString::number(n);
        }
        if (!move_with_side_files(path, target, error)) {
            return false;
        }
        if (!connect_sqlite()) {
            *error = "Ошибка при подключении к БД";
            return false;
        }
    }
    return true;
}

// Both queries must return no rows. A failed query counts as empty only for the missing-table
// messages of SQLite ("no such table") and MySQL ("doesn't exist").
bool TDM_BASE::can_reCreateBase() {
    // A missing table holds nothing to lose; any other failure keeps the data where it is.
    auto nothing_in = [this](const char* sql) {
        QSqlQuery query(dbConnect());
        if (!query.exec(sql)) {
            const QString error = error_text(query.lastError());
            return error.contains("no such table") || error.contains("doesn't exist");
        }
        return !query.next();
    };
    return nothing_in("SELECT id FROM d_changes WHERE closed=0") &&
           nothing_in("SELECT id FROM d_order WHERE idlink IS NULL");
}

// Closes only the main connection; dbLogs and the per-thread connections are left open.
void TDM_BASE::close_data_connections() {
    const QString name = connection_name("dbConnect");
    if (QSqlDatabase::contains(name)) {
        {
            QSqlDatabase db = QSqlDatabase::database(name, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(name);
    }
}

// The cached action-log insert is released before the connections close, and definition_ is
// cleared so the next connect starts from an empty template.
void TDM_BASE::disconnectDB() {
    action_log_insert_.reset();
    close_data_connections();
    const QString logs = connection_name("dbLogs");
    if (QSqlDatabase::contains(logs)) {
        {
            QSqlDatabase db = QSqlDatabase::database(logs, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(logs);
    }
    definition_ = connection_definition{};
}

DbConnection TDM_BASE::ConnectSync() {
    return connect_thread("sync", "Ошибка при подключении к базе для синхронизции ThConnection ");
}

DbConnection TDM_BASE::ConnectPrint() {
    return connect_thread("print", "Ошибка при подключении к базе для печати ");
}

namespace {
// A connection of its own for a thread, named `name`; unopened, with `failure` logged, on error.
DbConnection open_thread_connection(const QString& name, const connection_definition& definition,
                                    const QString& failure) {
    DbConnection connection(name);
    QSqlDatabase db = QSqlDatabase::addDatabase(definition.driver.isEmpty() ? "QSQLITE" : definition.driver,
                                                connection.name());
    QString error;
    int code = 0;
    if (!open_with_definition(db, definition, definition.database, &error, &code)) {
        diag_log(failure + error);
    }
    return connection;
}
}  // namespace

DbConnection TDM_BASE::connect_thread(const QString& role, const QString& failure) {
    // Names look like "tdm1.sync3". The counter is shared by every role, so each new thread
    // connection gets a new number.
    return open_thread_connection(connection_name(role + QString::number(++g_sync_connections)), definition_,
                                  failure);
}

DbConnection TDM_BASE::ConnectSyncLogs() {
    return connect_thread_logs("synclogs", "Ошибка при подключении к логам для синхронизции ConnectSyncLogs ");
}

DbConnection TDM_BASE::ConnectPrintLogs() {
    return connect_thread_logs("printlogs", "Ошибка при подключении к логам для печати ");
}

// Uses the open log file's path when one is recorded, read under its mutex, and otherwise
// log_db_path(). Log connections are always SQLite with a 5-second busy time-out.
DbConnection TDM_BASE::connect_thread_logs(const QString& role, const QString& failure) {
    QString path;
    {
        QMutexLocker lock(&log_path_mutex_);
        path = open_log_path_.isEmpty() ? log_db_path() : open_log_path_;
    }
    return open_thread_connection(connection_name(role + QString::number(++g_sync_connections)),
                                  connection_definition{"", "QSQLITE", path, {}, 0, {}, {}, 5000}, failure);
}

void TDM_BASE::DisconnectSync() {
    // The template holds no open link of its own: each thread's connection is closed by its owner.
}

// A failure is written to the action log and the diagnostic list and shown to the operator. False
// lets the caller stop before its next statement.
bool TDM_BASE::run_transaction_statement(const QString& sql, const QString& log_text, const QString& message) {
    QSqlQuery query(dbConnect());
    if (query.exec(sql)) {
        return true;
    }
    const QString error = error_text(query.lastError());
    add_action_log(log_text + error, 0);
    diag_log(message + error);
    show_message(message + error);
    return false;
}

bool TDM_BASE::begin_transaction() {
    // The text of the begin statement depends on the engine recorded in base_type.
    return run_transaction_statement(sql_begin_transaction(state_.base_type), "ОШИБКА START ТРАНЗАКЦИИ ",
                                     "Ошибка выполнения запроса при START TRANSACTION! ");
}

bool TDM_BASE::commit_transaction() {
    return run_transaction_statement("COMMIT", "ОШИБКА COMMIT ТРАНЗАКЦИИ ",
                                     "Ошибка выполнения запроса при Commit! ");
}

bool TDM_BASE::rollback_transaction() {
    return run_transaction_statement("ROLLBACK", "ОШИБКА ROLLBACK ТРАНЗАКЦИИ ",
                                     "Ошибка выполнения запроса при Rollback! ");
}

// Takes the newest shift row of this point by highest id. It returns 0 both when the query fails
// and when no shift exists.
int TDM_BASE::get_change_id() {
    QSqlQuery query(dbConnect());
    query.prepare("SELECT id FROM d_changes WHERE idautomated_point = :idap ORDER BY id DESC LIMIT 1");
    query.bindValue(":idap", state_.idap.load());
    if (!query.exec()) {
        diag_log("Ошибка при получении текущей смены " + error_text(query.lastError()));
        return 0;
    }
    return query.next() ? query.value(0).toInt() : 0;
}

int TDM_BASE::get_change_idlink() {
    QSqlQuery query(dbConnect());
    query.prepare("SELECT idlink FROM d_changes WHERE idautomated_point = :idap ORDER BY id DESC LIMIT 1");
    query.bindValue(":idap", state_.idap.load());
    // A null idlink also gives 0, the same value as a failed read.
    if (!query.exec() || !query.next() || query.value(0).isNull()) {
        return 0;
    }
    return query.value(0).toInt();
}

int TDM_BASE::get_change_status() {
    QSqlQuery query(dbConnect());
    query.prepare("SELECT closed FROM d_changes WHERE idautomated_point = :idap ORDER BY id DESC LIMIT 1");
    query.bindValue(":idap", state_.idap.load());
    if (!query.exec()) {
        // Unknown is not "closed": a second shift must not be opened on a failed read.
        diag_log("Ошибка при получении статуса смены " + error_text(query.lastError()));
        return -1;
    }
    // No shift row gives 1, so a point with no shift counts as closed and one can be opened.
    return query.next() ? query.value(0).toInt() : 1;
}

bool TDM_BASE::checkIntegrity(QSqlDatabase db) {
    QSqlQuery query(db);
    if (!query.exec("pragma integrity_check")) {
        show_message("Ошибка при проверке целостности БД...\r\n" + error_text(query.lastError()));
        return false;
    }
    // integrity_check returns the single row "ok" for a healthy file. Any other first row, or no
    // row, gives false without a message; only a failed query is shown.
    return query.next() && query.value("integrity_check").toString() == "ok";
}

QString TDM_BASE::dump_sqlite() {
    // The dump sits next to the main file with a "_dump" suffix, and the backup waits up to 10
    // seconds for locks.
    const QString target = main_file_path() + "_dump";
    const QString error = sqlite_online_backup(dbConnect(), target, 10000);
    if (!error.isEmpty()) {
        show_message("Ошибка при снятии дампа: " + error);
        return QString();
    }
    show_message("Дамп снят - " + target);
    return target;
}

bool TDM_BASE::ping() {
    QSqlDatabase db = dbConnect();
    if (!db.isOpen()) {
        return false;
    }
    QSqlQuery query(db);
    // A cheap round trip that also fails when the server dropped a connection that still looks
    // open.
    return query.exec("SELECT 1") && query.next();
}

void TDM_BASE::tmr_check_connTimer() {
    // The timer stays stopped while the check runs and is restarted at the end, so the next
    // timeout cannot start a second check while a dialog keeps this one waiting.
    tmr_check_conn.stop();
    // Other threads read the engine's name: it is written only when the setting really changed.
    const QString base_type = read_setting("base_type");
    if (base_type != state_.base_type) {
        state_.base_type = base_type;
    }
    // The connection settings are read once, before the loop, so every retry uses the same values.
    const QString user = read_setting("base_user_name");
    const QString password = read_setting("base_user_pass");
    const QString name = read_setting("base_name");
    const QString server = read_setting("server");
    const QString port = read_setting("server_port");
    try {
        // The loop repeats until ping succeeds. An operator's "no" calls quit_ and returns without
        // restarting the timer.
        while (!ping()) {
            if (!show_message("Отсутвует подключение к Базе данных!\r\nПроверьте включен ли компьютер и "
                              "установлено ли сетевое подключение к компьютеру, на котором установлена база "
                              "данных. \r\nНажмите \"Да\" чтобы программа попыталась сама установить "
                              "подключение.\r\nНажмите \"Нет\", чтобы закрыть программу.",
                              "dlg")) {
                quit_();
                return;
            }
            connectToDB(state_.base_type, user, port, server, name, password);
        }
    } catch (const std::exception& error) {
        show_message(QString::fromUtf8(error.what()));
    }
    tmr_check_conn.start();
}
