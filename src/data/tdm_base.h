#pragma once

#include <QMutex>
#include <QObject>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTimer>
#include <functional>
#include <memory>

#include "data/app_state.h"
#include "data/db_connection.h"
#include "data/legacy_decryptor.h"

// Parameters of one named connection definition ("SQLITE_POOLED" or "MYSQL_POOLED"); the data
// connections are opened from it by name.
struct connection_definition {
    QString name;          // empty until connectToDB registers one
    QString driver;        // "QSQLITE" or "QMYSQL"
    QString database;      // SQLite file path or MySQL schema
    QString host;
    int port = 0;
    QString user;
    QString password;
    int busy_timeout_ms = 5000;
};

// The database module: owns the connections to the local database and the log database, opens and
// repairs them, and offers the shared services of transactions and shift look-ups.
class TDM_BASE : public QObject {
    Q_OBJECT
public:
    explicit TDM_BASE(app_state& state, QObject* parent = nullptr);
    ~TDM_BASE() override;

    // The module the free logging helpers write through (the last one created).
    static TDM_BASE* current();

    app_state& state() { return state_; }
    QSqlDatabase dbConnect() const;
    QSqlDatabase dbLogs() const;
    const connection_definition& definition() const { return definition_; }

    bool connectToDB(const QString& dialect, const QString& user, const QString& port, const QString& server,
                     const QString& database, const QString& password);
    bool connectToServer(const QString& user, const QString& password, const QString& port,
                         const QString& server);
    bool createBase(const QString& name, const QString& user, const QString& port, const QString& server,
                    const QString& password);
    bool connectToWrongSqlite();
    bool can_reCreateBase();
    void disconnectDB();

    // A new connection of its own for the calling thread (the synchronisation thread); on failure it
    // is returned unopened and the error goes to the diagnostic list.
    DbConnection ConnectSync();
    DbConnection ConnectSyncLogs();
    // The same for the print server's thread: it opens, owns and closes them; the interface thread never
    // touches them, so a reconnect or the exit cannot close them under a running query.
    DbConnection ConnectPrint();
    DbConnection ConnectPrintLogs();
    void DisconnectSync();

    bool begin_transaction();
    bool commit_transaction();
    bool rollback_transaction();

    int get_change_id();
    int get_change_idlink();
    // 0 open, 1 closed (or no shift yet), -1 when it could not be read.
    int get_change_status();

    bool checkIntegrity(QSqlDatabase db);
    // Online copy of the SQLite file to <file>_dump; returns the copy's path, empty on failure.
    QString dump_sqlite();

    // The log database (a SQLite file beside the main one).
    bool connectToLogsDb();
    QString log_db_path() const;
    // The action log's insert, prepared once per opening of the log database (it runs on every
    // operator action). Null when it cannot be prepared; `error` then says why.
    QSqlQuery* action_log_insert(QString* error);

    void set_legacy_decryptor(std::shared_ptr<LegacyDecryptor> decryptor);
    // How "end the program" is carried out (the event loop's exit in the program, a flag in tests).
    void set_quit_handler(std::function<void()> quit) { quit_ = std::move(quit); }

    QTimer tmr_check_conn;
    QTimer tmr_update_w_session;
    QTimer tmr_upd_emp;

public slots:
    void tmr_check_connTimer();

private:
    bool connect_sqlite();
    bool connect_mysql(const QString& user, const QString& port, const QString& server, const QString& database,
                       const QString& password);
    bool open_sqlite_connection(QSqlDatabase& db, QString* error, int* code);
    bool handle_sqlite_open_error(const QString& error, int code);
    bool move_database_aside(const QString& target);
    bool open_wrong_sqlite_once(QString* error);
    bool ping();
    void close_data_connections();
    bool run_transaction_statement(const QString& sql, const QString& log_text, const QString& message);
    QString main_file_path() const;
    QString connection_name(const QString& role) const;
    QSqlDatabase add_connection(const QString& role);

    app_state& state_;
    // The log file this process opened; the synchronisation thread writes to the same one, even when
    // the sign-in has since named the workplace's own file (it is renamed at the next start).
    mutable QMutex log_path_mutex_;
    QString open_log_path_;
    QString prefix_;
    connection_definition definition_;
    std::shared_ptr<LegacyDecryptor> decryptor_;
    std::function<void()> quit_;
    int sync_counter_ = 0;
    std::unique_ptr<QSqlQuery> action_log_insert_;

    DbConnection connect_thread(const QString& role, const QString& failure);
    DbConnection connect_thread_logs(const QString& role, const QString& failure);
};

// Registers NOW() and DAYOFWEEK() with MySQL meaning on a SQLite connection; both read the app clock.
bool register_sqlite_functions(QSqlDatabase db);
