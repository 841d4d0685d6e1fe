#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

class TDM_HTTP;

// The download half of the synchronisation: structure and change scripts from the cloud, the change
// request, removal of rows the cloud no longer has, the changed rows of every table, stock balances and
// the local clean-up of uploaded orders. Runs on the synchronisation thread with that thread's own
// connection `db`; every error goes to the diagnostic list and none stops the run. Network failures
// arrive as the cloud client's fixed short answers and never change local data.
class TDM_SYNC {
public:
    // `base_type` is "sqlite" or "mysql".
    TDM_SYNC(TDM_HTTP& http, QSqlDatabase db, QString base_type);

    // The whole download; `iteration` (0, 1 or 2) picks the table list and advances after a
    // successful change request: 0 -> 1, 1 -> 2, 2 -> 1.
    void sync(int& iteration);

    void baseStructure();
    void baseScripts();
    // Runs one script line's statements and advances `keyName` to `ver` (see the .cpp for which
    // failures still count as applied). False when the version was not advanced.
    bool ExecBaseScript(const QString& script, const QString& ver, const QString& keyName);

    // The change request with the first-run list (0) or the regular list (1). False when it failed.
    bool need_sync0(QString& forSync, QString& forDelete);
    bool need_sync1(QString& forSync, QString& forDelete);
    // Sum of the table's ids as text: "" for an empty table, "0" when no row comes back.
    QString get_hash_sum(const QString& table);

    // `list` as the change request sent it ("a;b;"); the element after the last ";" is dropped.
    void delete_check(const QString& list);
    void delete_do(const QString& table);

    // Loads the tables of the load list ("a;b;") one by one from the cloud. Each table's reply waits in
    // a temporary file until it is whole and is only then written, so the database is not held while
    // the network is slow and a table of any size is never held whole in memory.
    void load_tables(const QString& forSync);
    // One table's reply: updates known keys, inserts the rest, all in one transaction; the table's
    // stamp advances only when everything was written. False with *error otherwise.
    bool insertToBase(const QStringList& lines, const QString& table, QString* error = nullptr);
    // How long a table download may wait for the server, connecting or between two pieces of the
    // reply (ms); a large table may take longer as a whole.
    void set_data_time_limit(int time_out);

    // Stock balances of `warehouseid`; `rem` when the run started with iteration 1. The reply is kept
    // like a table's and written once it is whole, in one transaction.
    void remains_update(QSqlDatabase db, int warehouseid, bool rem);
    // Deletes uploaded orders of closed shifts other than the outlet's latest; with `old_only`, only
    // those of shifts closed more than a month ago. Runs only when the outlet's delete_orders is 1.
    static void delete_orders(QSqlDatabase db, const QString& base_type, int apid, bool old_only);

private:
    bool need_sync(const QStringList& tables, QString& forSync, QString& forDelete);
    // One table of the load list; true when the reply carried rows, whether or not they were written.
    bool download_table(const QString& table);
    bool valid_table(const QString& table, QString* error);

    TDM_HTTP& http_;
    QSqlDatabase db_;
    QString base_type_;
    int data_time_limit_ms_ = 10000;
};
