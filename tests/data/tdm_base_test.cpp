/*
 * Exercises TDM_BASE, the connection layer, on both engines, and on a single engine for the schema
 * and file cases. It checks transactions: rollback, a commit seen from a second connection, and
 * failures reported as a dialog, a diagnostic line and an action-log row. It also covers the extra
 * synchronous connections, current-shift lookups, the rule for recreating the database, the SQL
 * clock functions and the connection watch. The single-engine cases cover creating a missing
 * MariaDB schema and handling damaged, foreign and legacy encrypted SQLite files. XorDecryptor and
 * make_legacy_file together build a legacy file that opens through the decryptor hook.
 */
#include <QFile>
#include <QDir>
#include <QSqlError>
#include <QThread>
#include <atomic>
#include <gtest/gtest.h>
#include <thread>

#include "data/deployment.h"
#include "data/diag_log.h"
#include "data/settings_store.h"
#include "support/db_fixture.h"

namespace {
class TdmBaseTest : public DbTest {};
BRISOLA_ON_ENGINES(TdmBaseTest);

TEST_P(TdmBaseTest, FailedMultiRowWriteRollsBackCompletely) {
    load_tables({"d_changes"});
    ASSERT_TRUE(base->begin_transaction());
    exec("INSERT INTO d_changes (idautomated_point, closed) VALUES (?, ?)", {7, 0});
    exec("INSERT INTO d_changes (idautomated_point, closed) VALUES (?, ?)", {7, 1});
    QSqlQuery broken(db());
    // Run on a bare QSqlQuery rather than through the base, so no dialog is raised, and the open
    // transaction is left for rollback_transaction to undo along with both inserted rows.
    EXPECT_FALSE(broken.exec("INSERT INTO d_changes (no_such_column) VALUES (1)"));
    ASSERT_TRUE(base->rollback_transaction());
    EXPECT_EQ(count_rows("d_changes"), 0);
    EXPECT_TRUE(dialogs->shown().isEmpty());
}

TEST_P(TdmBaseTest, CommittedWriteIsSeenByAnotherConnection) {
    load_tables({"d_changes"});
    ASSERT_TRUE(base->begin_transaction());
    exec("INSERT INTO d_changes (idautomated_point, closed) VALUES (?, ?)", {7, 0});
    ASSERT_TRUE(base->commit_transaction());
    // ConnectSync opens a separate connection, so seeing the row there shows the commit reached
    // the database itself and not only this session.
    DbConnection other = base->ConnectSync();
    ASSERT_TRUE(other.isOpen());
    QSqlQuery query = exec_on(other.db(), "SELECT count(*) FROM d_changes");
    ASSERT_TRUE(query.next());
    EXPECT_EQ(query.value(0).toInt(), 1);
}

TEST_P(TdmBaseTest, TransactionFailureIsReportedThreeWays) {
    // A COMMIT with no transaction open fails on SQLite; MariaDB accepts it, so force a failure there by
    // closing the connection.
    if (on_mariadb()) {
        base->dbConnect().close();
    }
    EXPECT_FALSE(base->commit_transaction());
    ASSERT_EQ(dialogs->shown().size(), 1);
    // The dialog text is this prefix followed by the driver's error.
    EXPECT_TRUE(dialogs->shown().front().startsWith("Ошибка выполнения запроса при Commit! "));
}

TEST_P(TdmBaseTest, FailedTransactionStatementIsWrittenToTheActionLog) {
    // The action log z_logs is in a separate logs database, which must be connected before the
    // failure so the failed rollback can be written there.
    ASSERT_TRUE(base->connectToLogsDb());
    if (on_mariadb()) {
        base->dbConnect().close();
    }
    EXPECT_FALSE(base->rollback_transaction());
    QSqlQuery logged(base->dbLogs());
    ASSERT_TRUE(logged.exec("SELECT type, front_descr FROM z_logs"));
    ASSERT_TRUE(logged.next());
    EXPECT_EQ(logged.value(0).toInt(), 0);
    EXPECT_TRUE(logged.value(1).toString().startsWith("ОШИБКА ROLLBACK ТРАНЗАКЦИИ ")) << logged.value(1).toString().toStdString();
    EXPECT_TRUE(DiagList::instance().lines().last().contains("Ошибка выполнения запроса при Rollback! "));
}

TEST_P(TdmBaseTest, SyncConnectionsReachBothDatabases) {
    load_tables({"d_changes"});
    ASSERT_TRUE(base->connectToLogsDb());
    exec("INSERT INTO d_changes (idautomated_point, closed) VALUES (?, ?)", {3, 0});
    // The row goes in through dbLogs, so a count of 1 on the sync logs connection shows it reaches
    // the same logs database.
    QSqlQuery(base->dbLogs()).exec("INSERT INTO z_logs (type, front_descr) VALUES (2, 'x')");
    // A first sign-in names the workplace's files while the process keeps its log open: the thread
    // must write to that open file, not start a second one.
    write_setting("sqlite_base_name", "cafe1.demo");
    DbConnection data = base->ConnectSync();
    DbConnection logs = base->ConnectSyncLogs();
    ASSERT_TRUE(data.isOpen());
    ASSERT_TRUE(logs.isOpen());
    QSqlQuery shifts = exec_on(data.db(), "SELECT count(*) FROM d_changes");
    QSqlQuery lines = exec_on(logs.db(), "SELECT count(*) FROM z_logs");
    ASSERT_TRUE(shifts.next() && lines.next());
    EXPECT_EQ(shifts.value(0).toInt(), 1);
    EXPECT_EQ(lines.value(0).toInt(), 1);
}

// Every lookup goes by state.idap, so shift 9 of outlet 8 never affects the results.
TEST_P(TdmBaseTest, CurrentShiftLookups) {
    load_tables({"d_changes"});
    state.idap = 7;
    EXPECT_EQ(base->get_change_id(), 0);
    EXPECT_EQ(base->get_change_idlink(), 0);
    EXPECT_EQ(base->get_change_status(), 1) << "no shift counts as closed";

    exec("INSERT INTO d_changes (id, idautomated_point, closed, idlink) VALUES (?, ?, ?, ?)", {3, 7, 1, 90});
    exec("INSERT INTO d_changes (id, idautomated_point, closed, idlink) VALUES (?, ?, ?, ?)",
         {5, 7, 0, QVariant()});
    exec("INSERT INTO d_changes (id, idautomated_point, closed, idlink) VALUES (?, ?, ?, ?)", {9, 8, 1, 91});
    // Outlet 7 has closed shift 3 and open shift 5. The lookups take the open one: id 5, a null
    // idlink read as 0, and status 0.
    EXPECT_EQ(base->get_change_id(), 5);
    EXPECT_EQ(base->get_change_idlink(), 0) << "null cloud id reads as 0";
    EXPECT_EQ(base->get_change_status(), 0);

    // With both shifts of outlet 7 now closed, the results come from shift 5 and not shift 3:
    // idlink 92 rather than 90, and status 1.
    exec("UPDATE d_changes SET closed = 1, idlink = 92 WHERE id = 5");
    EXPECT_EQ(base->get_change_idlink(), 92);
    EXPECT_EQ(base->get_change_status(), 1);
}

TEST_P(TdmBaseTest, CanRecreateOnlyWithoutOpenShiftsAndUnsentOrders) {
    EXPECT_TRUE(base->can_reCreateBase()) << "an empty database has nothing to lose";
    load_tables({"d_changes", "d_order"});
    EXPECT_TRUE(base->can_reCreateBase());
    // An open shift is enough to block recreation.
    exec("INSERT INTO d_changes (idautomated_point, closed) VALUES (1, 0)");
    EXPECT_FALSE(base->can_reCreateBase());
    exec("UPDATE d_changes SET closed = 1");
    // An order with a null idlink counts as unsent and blocks recreation until idlink is set.
    exec("INSERT INTO d_order (idlink) VALUES (NULL)");
    EXPECT_FALSE(base->can_reCreateBase());
    exec("UPDATE d_order SET idlink = 55");
    EXPECT_TRUE(base->can_reCreateBase());
}

TEST_P(TdmBaseTest, NowAndDayOfWeekFollowTheClock) {
    clock->set(QDateTime(QDate(2024, 3, 10), QTime(18, 30, 0)));  // a Sunday
    // On MariaDB, NOW() is the server's clock, so only DAYOFWEEK is checked there. On SQLite,
    // which has no built-in NOW or DAYOFWEEK, both functions follow the test clock.
    if (on_mariadb()) {
        QSqlQuery query = exec("SELECT DAYOFWEEK('2024-03-10')");
        ASSERT_TRUE(query.next());
        EXPECT_EQ(query.value(0).toInt(), 1);
        return;
    }
    QSqlQuery query = exec("SELECT NOW(), DAYOFWEEK(NOW()), DAYOFWEEK('2024-03-16 10:00:00'), DAYOFWEEK('x')");
    ASSERT_TRUE(query.next());
    EXPECT_EQ(query.value(0).toString(), "2024-03-10 18:30:00");
    EXPECT_EQ(query.value(1).toInt(), 1);
    // DAYOFWEEK counts Sunday as 1, so Saturday 16 March gives 7. Text that is not a date gives
    // NULL.
    EXPECT_EQ(query.value(2).toInt(), 7);
    EXPECT_TRUE(query.value(3).isNull());
}

TEST_P(TdmBaseTest, ConnectionWatchReconnectsOrEndsTheProgram) {
    bool quit = false;
    base->set_quit_handler([&] { quit = true; });
    base->tmr_check_connTimer();
    EXPECT_TRUE(dialogs->shown().isEmpty()) << "a live link asks nothing";
    EXPECT_TRUE(base->tmr_check_conn.isActive());

    // Settings say how to reconnect: the connection watch reloads them.
    write_setting("base_type", on_mariadb() ? "mysql" : "sqlite");
    write_setting("base_user_name", server.user);
    write_setting("base_user_pass", server.password);
    write_setting("base_name", schema);
    write_setting("server", server.host);
    write_setting("server_port", server.port);

    // With the link dropped, the handler asks the operator. Answering yes reconnects using the
    // settings written above.
    base->disconnectDB();
    dialogs->answer(true, "Отсутвует подключение к Базе данных!");
    base->tmr_check_connTimer();
    EXPECT_TRUE(base->dbConnect().isOpen());
    EXPECT_FALSE(quit);

    // Answering no to the follow-up question calls the quit handler set above. The test replaces
    // that handler, so the process keeps running.
    base->disconnectDB();
    dialogs->answer(false, "Нажмите \"Нет\", чтобы закрыть программу.");
    base->tmr_check_connTimer();
    EXPECT_TRUE(quit);
}

class MariadbSchemaTest : public DbTest {};
// Schema creation only applies to a server, so this suite runs on MariaDB alone.
INSTANTIATE_TEST_SUITE_P(Engines, MariadbSchemaTest, ::testing::Values(Engine::mariadb), engine_param_name);

TEST_P(MariadbSchemaTest, MissingSchemaIsCreatedOnlyWhenTheOperatorAgrees) {
    const QString missing = schema + "_new";
    base->disconnectDB();
    // The operator declines creation, so connectToDB fails and leaves no open connection.
    dialogs->answer(false, "База " + missing + " не найдена! Хотите создать?");
    EXPECT_FALSE(base->connectToDB("mysql", server.user, server.port, server.host, missing, server.password));
    EXPECT_FALSE(base->dbConnect().isOpen());

    dialogs->answer(true, "База " + missing + " не найдена! Хотите создать?");
    // The engine name mariaDB is accepted and stored in state as mysql.
    EXPECT_TRUE(base->connectToDB("mariaDB", server.user, server.port, server.host, missing, server.password));
    EXPECT_EQ(state.base_type, "mysql");
    QSqlQuery current = exec("SELECT DATABASE()");
    ASSERT_TRUE(current.next());
    EXPECT_EQ(current.value(0).toString(), missing);
    // The new schema is dropped so that later runs find it missing again.
    exec("DROP DATABASE " + missing);
}

TEST_P(MariadbSchemaTest, SchemaNamesThatAreNotPlainAreRefused) {
    base->disconnectDB();
    // A name with a backquote and spaces is refused with one dialog that quotes the name exactly
    // as given.
    EXPECT_FALSE(base->createBase("x`; DROP DATABASE mysql; --", server.user, server.port, server.host, server.password));
    ASSERT_EQ(dialogs->shown().size(), 1);
    EXPECT_EQ(dialogs->shown().front(),
              "Ошибка при создании БД: недопустимое имя базы данных \"x`; DROP DATABASE mysql; --\"");
}

TEST_P(MariadbSchemaTest, WrongPasswordIsShown) {
    base->disconnectDB();
    EXPECT_FALSE(base->connectToDB("mysql", server.user, server.port, server.host, schema, "wrong"));
    ASSERT_EQ(dialogs->shown().size(), 1);
    // The server's own message follows the prefix, so the operator sees why the login failed.
    EXPECT_TRUE(dialogs->shown().front().startsWith("Ошибка при подключении к БД: ")) << dialogs->shown().front().toStdString();
    EXPECT_TRUE(dialogs->shown().front().contains("Access denied")) << dialogs->shown().front().toStdString();
}

class SqliteFileTest : public DbTest {};
// Damaged, foreign and legacy encrypted files only exist for SQLite, so this suite runs on it
// alone.
INSTANTIATE_TEST_SUITE_P(Engines, SqliteFileTest, ::testing::Values(Engine::sqlite), engine_param_name);

// Writes garbage over the b-tree page of the schema so that the file opens but cannot be read.
void damage_schema_page(const QString& path) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    // Offset 100 skips the 100-byte SQLite file header, so the file still opens. The fixed filler
    // byte overwrites the start of the first page, which holds the schema.
    file.seek(100);
    file.write(QByteArray(200, '\xA5'));
}

TEST_P(SqliteFileTest, DamagedFileIsMovedAsideOnlyWhenTheOperatorAgrees) {
    load_tables({"d_changes"});
    exec("INSERT INTO d_changes (idautomated_point, closed) VALUES (1, 0)");
    base->disconnectDB();
    const QString path = dir.path() + "/brisola_DB";
    damage_schema_page(path);
    // The damaged bytes are read now so the moved copy can later be compared byte for byte.
    const QByteArray damaged = [&] {
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();

    // Declining leaves the damaged file in place and creates no backup.
    dialogs->answer(false, "Файл базы данных поврежден, хотите создать новый?");
    EXPECT_FALSE(reconnect());
    EXPECT_TRUE(QFile::exists(path));
    EXPECT_EQ(QDir(dir.path()).entryList({"brisola_DB.bak*"}).size(), 0);

    dialogs->answer(true, "Файл базы данных поврежден");
    ASSERT_TRUE(reconnect());
    // The backup name is the file name, .bak, the date 05.03.2024 in dd.MM.yyyy form, then a
    // numeric suffix below 100000.
    const QStringList moved = QDir(dir.path()).entryList({"brisola_DB.bak05.03.2024*"});
    ASSERT_EQ(moved.size(), 1);
    const QString suffix = moved.front().mid(QString("brisola_DB.bak05.03.2024").size());
    bool numeric = false;
    EXPECT_LT(suffix.toInt(&numeric), 100000);
    EXPECT_TRUE(numeric) << suffix.toStdString();
    QFile kept(dir.path() + "/" + moved.front());
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), damaged) << "the damaged file is kept byte for byte";
    QSqlQuery tables = exec("SELECT count(*) FROM sqlite_master");
    ASSERT_TRUE(tables.next());
    EXPECT_EQ(tables.value(0).toInt(), 0) << "a new empty file took its place";
}

TEST_P(SqliteFileTest, UnreadableForeignFileIsTreatedAsLegacyEncryptedAndKept) {
    base->disconnectDB();
    const QString path = dir.path() + "/brisola_DB";
    QFile::remove(path);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // 8192 identical bytes carry no SQLite header, so the file is taken as legacy encrypted. This
    // test sets no decryptor, so opening fails with kLegacyUnsupportedText and leaves the file
    // untouched.
    file.write(QByteArray(8192, '\x5C'));
    file.close();
    EXPECT_FALSE(reconnect());
    ASSERT_EQ(dialogs->shown().size(), 1);
    EXPECT_EQ(dialogs->shown().front().toStdString(), kLegacyUnsupportedText);
    EXPECT_TRUE(QFile::exists(path));
    EXPECT_EQ(QFileInfo(path).size(), 8192);
}

// Stands in for the page encryption of earlier terminals: the file is a SQLite file with every byte
// XOR-ed, opened through a plain copy.
class XorDecryptor : public LegacyDecryptor {
public:
    explicit XorDecryptor(QString scratch) : scratch_(std::move(scratch)) {}
    QString open_encrypted(QSqlDatabase& db, const QString& path, const QString& password) override {
        // Refusing any other password shows that the connection layer passes the deployment's
        // legacy password.
        if (password != deployment().legacy_sqlite_password()) {
            return "wrong password";
        }
        QFile encrypted(path);
        if (!encrypted.open(QIODevice::ReadOnly)) {
            return "cannot read";
        }
        // The decrypted copy is written to the scratch path and the connection is pointed at it,
        // so the encrypted file itself is never changed.
        QFile plain(scratch_);
        plain.open(QIODevice::WriteOnly | QIODevice::Truncate);
        plain.write(xor_bytes(encrypted.readAll()));
        plain.close();
        db.setDatabaseName(scratch_);
        // An empty string means the database opened; any other text is the error.
        return db.open() ? QString() : db.lastError().text();
    }
    static QByteArray xor_bytes(QByteArray bytes) {
        // XOR with one fixed byte is its own inverse, so this function encrypts in
        // make_legacy_file and decrypts in open_encrypted.
        for (char& b : bytes) b = static_cast<char>(b ^ 0x5A);
        return bytes;
    }

private:
    QString scratch_;
};

// Leaves the current database as a legacy encrypted file with one shift in the given state.
void make_legacy_file(DbTest& test, TDM_BASE& base, const QString& path, int closed) {
    QSqlQuery(base.dbConnect()).exec("CREATE TABLE d_changes (id integer PRIMARY KEY, idautomated_point int, closed int)");
    QSqlQuery(base.dbConnect()).exec(QString("INSERT INTO d_changes (idautomated_point, closed) VALUES (1, %1)").arg(closed));
    // The checkpoint moves any write-ahead log into the main file before it is read. The -wal and
    // -shm files are then removed so SQLite cannot replay them over the encrypted bytes.
    QSqlQuery(base.dbConnect()).exec("PRAGMA wal_checkpoint(TRUNCATE)");
    base.disconnectDB();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray encrypted = XorDecryptor::xor_bytes(file.readAll());
    file.close();
    QFile::remove(path + "-wal");
    QFile::remove(path + "-shm");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(encrypted);
    (void)test;
}

// The shift is left open (closed = 0), so the legacy file stays in use through the decrypted copy
// and is neither moved nor backed up.
TEST_P(SqliteFileTest, LegacyEncryptedFileWithAnOpenShiftIsKeptInUse) {
    const QString path = dir.path() + "/brisola_DB";
    make_legacy_file(*this, *base, path, 0);
    base->set_legacy_decryptor(std::make_shared<XorDecryptor>(dir.path() + "/scratch"));
    ASSERT_TRUE(reconnect());
    EXPECT_EQ(count_rows("d_changes", "closed = 0"), 1);
    EXPECT_TRUE(QFile::exists(path));
    EXPECT_FALSE(QFile::exists(path + ".bak"));
    EXPECT_TRUE(dialogs->shown().isEmpty());
}

TEST_P(SqliteFileTest, LegacyEncryptedFileWithNothingUnsentIsReplacedByANewFile) {
    const QString path = dir.path() + "/brisola_DB";
    make_legacy_file(*this, *base, path, 1);
    const QByteArray encrypted = [&] {
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    base->set_legacy_decryptor(std::make_shared<XorDecryptor>(dir.path() + "/scratch"));
    ASSERT_TRUE(reconnect());
    QFile moved(path + ".bak");
    ASSERT_TRUE(moved.open(QIODevice::ReadOnly));
    EXPECT_EQ(moved.readAll(), encrypted);
    QSqlQuery tables = exec("SELECT count(*) FROM sqlite_master");
    ASSERT_TRUE(tables.next());
    EXPECT_EQ(tables.value(0).toInt(), 0);
}

// A write transaction that reads first must not fail when another connection writes meanwhile: the
// other writer waits for the lock instead.
TEST_P(SqliteFileTest, ConcurrentWriterWaitsForTheTransaction) {
    load_tables({"d_changes"});
    ASSERT_TRUE(base->begin_transaction());
    QSqlQuery read = exec("SELECT count(*) FROM d_changes");
    ASSERT_TRUE(read.next());
    // finish releases the result set, so the transaction holds only what its read took.
    read.finish();

    std::atomic<bool> other_ok{false};
    // This thread inserts through its own ConnectSync connection while the transaction here is
    // still open.
    std::thread other([&] {
        DbConnection sync = base->ConnectSync();
        QSqlQuery insert(sync.db());
        other_ok = insert.exec("INSERT INTO d_changes (idautomated_point, closed) VALUES (2, 0)");
    });
    // The pause lets the other insert start first. The insert below must still succeed, which it
    // cannot do if the other connection has taken the write lock.
    QThread::msleep(200);
    QSqlQuery write(db());
    EXPECT_TRUE(write.exec("INSERT INTO d_changes (idautomated_point, closed) VALUES (1, 0)"))
        << write.lastError().text().toStdString();
    EXPECT_TRUE(base->commit_transaction());
    other.join();
    EXPECT_TRUE(other_ok);
    // Both inserts land: this one inside the transaction, the other once the commit frees the
    // lock.
    EXPECT_EQ(count_rows("d_changes"), 2);
}

TEST_P(SqliteFileTest, OnlineCopyHoldsTheData) {
    load_tables({"d_changes"});
    exec("INSERT INTO d_changes (idautomated_point, closed) VALUES (4, 0)");
    // dump_sqlite writes a copy named with a _dump suffix next to the database, announces it in a
    // dialog and returns its path.
    const QString copy = base->dump_sqlite();
    EXPECT_EQ(copy, dir.path() + "/brisola_DB_dump");
    EXPECT_TRUE(dialogs->was_shown("Дамп снят - " + copy));
    QSqlDatabase dumped = QSqlDatabase::addDatabase("QSQLITE", "dump_check");
    dumped.setDatabaseName(copy);
    ASSERT_TRUE(dumped.open());
    {
        QSqlQuery query(dumped);
        ASSERT_TRUE(query.exec("SELECT idautomated_point FROM d_changes"));
        ASSERT_TRUE(query.next());
        EXPECT_EQ(query.value(0).toInt(), 4);
    }
    // The named connection is closed, its handle dropped and only then removed, in that order,
    // because Qt warns when a connection still in use is removed.
    dumped.close();
    dumped = QSqlDatabase();
    QSqlDatabase::removeDatabase("dump_check");
}
}  // namespace
