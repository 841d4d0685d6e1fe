/*
 * Tests the SQLite action log kept apart from the main database. It covers the log file's name
 * derived from the sqlite_base_name setting, add_action_log writing rows into z_logs whatever the
 * main engine is, failed writes going to the diagnostic list while the caller goes on, and damaged
 * files being renamed aside and replaced. A log file that cannot be created must give exactly one
 * dialog. add_action_log only stores rows after connectToLogsDb has succeeded; before that, its
 * failure is logged.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>

#include "data/action_log.h"
#include "data/diag_log.h"
#include "data/settings_store.h"
#include "support/db_fixture.h"

namespace {
// The exact statement text that each diagnostic line must end with.
const QString kInsertStatement =
    "INSERT INTO z_logs (dt, front_descr, userid, type) VALUES (NOW(), :front_descr, :userid, :type)";

// A log file that opens and reads but whose index no longer matches its table.
void write_file_failing_integrity(const QString& path) {
    // Rewrites the index's stored definition in sqlite_master to name a different column. The file
    // still opens and reads, but its index entries no longer match what the schema says.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
    const char* script =
        "CREATE TABLE z_logs (id integer PRIMARY KEY NOT NULL, dt datetime, userid int, type int DEFAULT 0,"
        " front_descr varchar(5000));"
        "CREATE INDEX z_logs_descr ON z_logs (front_descr);"
        "INSERT INTO z_logs (front_descr, userid) VALUES ('а', 1), ('б', 2), ('в', 3);"
        "PRAGMA writable_schema = ON;"
        "UPDATE sqlite_master SET sql = 'CREATE INDEX z_logs_descr ON z_logs (userid)' "
        " WHERE name = 'z_logs_descr';"
        "PRAGMA writable_schema = OFF;";
    char* error = nullptr;
    EXPECT_EQ(sqlite3_exec(db, script, nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
    sqlite3_free(error);
    sqlite3_close(db);
}

void write_garbage(const QString& path) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Non-empty bytes with no SQLite header. An empty file would simply open as a new database.
    file.write(QByteArray("это не база данных ").repeated(300));
}

class LogFileNameTest : public ProgramTest {};

TEST_F(LogFileNameTest, FileNameIsTheLoginPartOfTheSetting) {
    TDM_BASE base(state);
    const struct {
        const char* setting;
        const char* file;
    } cases[] = {{"acc77.shop1", "/shop1log"}, {"shop1", "/shop1log"}, {"a.b.c", "/b.clog"}, {"", "/log"}};
    for (const auto& c : cases) {
        ASSERT_TRUE(write_setting("sqlite_base_name", c.setting));
        EXPECT_EQ(base.log_db_path(), dir.path() + c.file) << c.setting;
    }
}

class LogDatabaseTest : public DbTest {
  protected:
    void SetUp() override {
        DbTest::SetUp();
        QCoreApplication::processEvents();
        DiagList::instance().clear();
        // With this setting the log file is shop1log, as log_file() expects.
        ASSERT_TRUE(write_setting("sqlite_base_name", "acc77.shop1"));
    }

    QString log_file() const { return dir.path() + "/shop1log"; }
    QStringList moved_aside() const {
        return QDir(dir.path()).entryList({"shop1log.corrupted_*"}, QDir::Files);
    }
    QStringList log_rows() {
        QStringList rows;
        QSqlQuery query =
            exec_on(base->dbLogs(), "SELECT dt, front_descr, userid, type FROM z_logs ORDER BY id");
        while (query.next()) {
            rows << QString("%1|%2|%3|%4")
                        .arg(query.value(0).toString(), query.value(1).toString(), query.value(2).toString(),
                             query.value(3).toString());
        }
        return rows;
    }
};
BRISOLA_ON_ENGINES(LogDatabaseTest);

TEST_P(LogDatabaseTest, ActionIsRecordedInTheSqliteLogWhateverTheMainEngine) {
    ASSERT_TRUE(base->connectToLogsDb());
    EXPECT_TRUE(QFile::exists(log_file()));
    EXPECT_EQ(base->dbLogs().driverName(), "QSQLITE");

    state.emp_id = 42;
    // The double quotes are removed from the text. The emp_id set in state becomes userid, and dt
    // is the clock time in SQLite form.
    add_action_log("он сказал \"да\"", 15);
    state.emp_id = 0;
    clock->advance_secs(61);
    add_action_log("Смена БД", 0);

    EXPECT_EQ(log_rows(),
              (QStringList{"2024-03-05 09:07:02|он сказал да|42|15", "2024-03-05 09:08:03|Смена БД|0|0"}));
    EXPECT_TRUE(DiagList::instance().lines().isEmpty())
        << DiagList::instance().lines().join("\n").toStdString();
    EXPECT_TRUE(dialogs->shown().isEmpty());
}

TEST_P(LogDatabaseTest, FailedActionLogGoesToTheDiagnosticListAndTheCallerCarriesOn) {
    // No log database at all, then one whose table is gone.
    add_action_log("Вход", 15);
    ASSERT_TRUE(base->connectToLogsDb());
    exec_on(base->dbLogs(), "DROP TABLE z_logs");
    add_action_log("Выход", 16);

    const QStringList lines = DiagList::instance().lines();
    ASSERT_EQ(lines.size(), 2);
    for (const QString& line : lines) {
        EXPECT_TRUE(line.contains(") Ошибка при добавлении в журнал действий... ")) << line.toStdString();
        EXPECT_TRUE(line.endsWith(" " + kInsertStatement)) << line.toStdString();
    }
    // The second failure carries SQLite's own error text.
    EXPECT_TRUE(lines[1].contains("no such table: z_logs")) << lines[1].toStdString();
}

TEST_P(LogDatabaseTest, DamagedLogIsMovedAsideAndReplacedByAnEmptyOne) {
    const struct {
        const char* name;
        void (*make)(const QString&);
    } damages[] = {{"garbage", write_garbage}, {"failed integrity check", write_file_failing_integrity}};
    for (const auto& damage : damages) {
        SCOPED_TRACE(damage.name);
        // Each round reconnects and clears earlier renamed files, so exactly one renamed copy can
        // be counted.
        base->disconnectDB();
        ASSERT_TRUE(reconnect());
        for (const QString& old : moved_aside()) {
            QFile::remove(dir.path() + "/" + old);
        }
        QFile::remove(log_file());
        damage.make(log_file());
        QFile original(log_file());
        ASSERT_TRUE(original.open(QIODevice::ReadOnly));
        const QByteArray damaged_bytes = original.readAll();
        original.close();

        ASSERT_TRUE(base->connectToLogsDb()) << dialogs->shown().join(" | ").toStdString();

        const QStringList aside = moved_aside();
        ASSERT_EQ(aside.size(), 1);
        // The renamed copy's name carries "corrupted_" and a stamp taken from the clock.
        EXPECT_TRUE(aside.front().startsWith("shop1log.corrupted_05.03.2024")) << aside.front().toStdString();
        QFile kept(dir.path() + "/" + aside.front());
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        // The renamed file keeps the damaged bytes unchanged.
        EXPECT_EQ(kept.readAll(), damaged_bytes) << "the damaged file is kept as it was";
        EXPECT_EQ(log_rows(), QStringList{});
        add_action_log("после замены", 0);
        EXPECT_EQ(log_rows().size(), 1);
        EXPECT_TRUE(dialogs->shown().isEmpty()) << dialogs->shown().join(" | ").toStdString();
    }
}

TEST_P(LogDatabaseTest, LogThatCannotBeCreatedIsReportedOnce) {
    // Points the program folder at a folder that doesn't exist, so the log file cannot be created
    // there.
    state.exe_dir = dir.path() + "/no_such_folder";
    EXPECT_FALSE(base->connectToLogsDb());
    ASSERT_EQ(dialogs->shown().size(), 1);
    // The single dialog's message begins with the failed-reconnect text and a CRLF.
    EXPECT_TRUE(dialogs->shown().front().startsWith(
        "Ошибка при подключении к логам... Пересоздание логов не удалось...\r\n"));
}
}  // namespace
