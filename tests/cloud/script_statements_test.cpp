/*
 * Tests script_statements, which cuts an SQL script into statements only at the semicolons the
 * engine itself would treat as ends. A table of texts with quoted strings, quoted names, comments,
 * trigger bodies and engine-specific escapes is compared with the expected lists. A second test
 * runs a split structure script on each engine and checks that a trigger with two body statements
 * and a default holding a semicolon behave as written.
 */
#include <gtest/gtest.h>
#include <QSqlError>
#include <QSqlQuery>

#include "cloud/sync_reply.h"
#include "data/dialect.h"
#include "support/db_fixture.h"
#include "support/qt_printers.h"

namespace {
// A ";" ends a statement only where the engine would end it.
TEST(script_statements, SplitsWhereTheEngineEndsAStatement) {
    struct split_case {
        const char* name;
        bool mysql;
        QString script;
        QStringList statements;
    };
    // The MySQL flag changes only backslash and "#" handling. With it, \' is an escape, so the
    // string runs past the ";" after it. Without it, 'c:\' closes at the quote. A comment stays
    // with the statement it sits in, and a bare BEGIN is split like any statement while a
    // trigger's BEGIN…END is kept whole.
    const split_case cases[] = {
        {"plain statements, blanks dropped", false, "CREATE TABLE a (x int); ;CREATE INDEX i ON a (x);  ",
         {"CREATE TABLE a (x int)", "CREATE INDEX i ON a (x)"}},
        {"a string with a semicolon and a doubled quote", false,
         "INSERT INTO a VALUES ('x;y', 'it''s;');SELECT 1", {"INSERT INTO a VALUES ('x;y', 'it''s;')", "SELECT 1"}},
        {"quoted names", false, "CREATE TABLE \"a;b\" ([c;d] int, `e;f` int);SELECT 1",
         {"CREATE TABLE \"a;b\" ([c;d] int, `e;f` int)", "SELECT 1"}},
        {"comments", false, "SELECT 1 -- one; two\n;/* three; four */SELECT 2",
         {"SELECT 1 -- one; two", "/* three; four */SELECT 2"}},
        {"a trigger's body", false,
         "CREATE TRIGGER t AFTER INSERT ON a BEGIN UPDATE b SET x = 1; UPDATE b SET y = CASE WHEN 1 THEN 2 "
         "END; END;SELECT 1",
         {"CREATE TRIGGER t AFTER INSERT ON a BEGIN UPDATE b SET x = 1; UPDATE b SET y = CASE WHEN 1 THEN 2 "
          "END; END",
          "SELECT 1"}},
        {"BEGIN outside a trigger", false, "BEGIN;SELECT 1;COMMIT", {"BEGIN", "SELECT 1", "COMMIT"}},
        {"MySQL's backslash escape and # comment", true, "INSERT INTO a VALUES ('x\\';y');# c;d\nSELECT 1",
         {"INSERT INTO a VALUES ('x\\';y')", "# c;d\nSELECT 1"}},
        {"SQLite's backslash is a character", false, "INSERT INTO a VALUES ('c:\\');SELECT 1",
         {"INSERT INTO a VALUES ('c:\\')", "SELECT 1"}},
        {"an unterminated string runs to the end", false, "SELECT 'a;b", {"SELECT 'a;b"}},
    };
    for (const split_case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(script_statements(c.script, c.mysql), c.statements);
    }
}

class ScriptStatementsOnEngines : public DbTest {};
BRISOLA_ON_ENGINES(ScriptStatementsOnEngines);

// A structure script whose trigger body and default hold semicolons runs on the engine as sent.
TEST_P(ScriptStatementsOnEngines, ATriggerAndATextWithSemicolonsRun) {
    // Each engine gets its own script because the MySQL trigger needs FOR EACH ROW and the column
    // type differs.
    const bool mysql = is_mysql(state.base_type);
    const QString script =
        mysql ? "CREATE TABLE sc_a (x int, note varchar(20) DEFAULT 'a;b');CREATE TABLE sc_b (n int);"
                "INSERT INTO sc_b VALUES (0);CREATE TRIGGER sc_t AFTER INSERT ON sc_a FOR EACH ROW BEGIN "
                "UPDATE sc_b SET n = n + 1; UPDATE sc_b SET n = n + 10; END;INSERT INTO sc_a (x) VALUES (1)"
              : "CREATE TABLE sc_a (x int, note text DEFAULT 'a;b');CREATE TABLE sc_b (n int);"
                "INSERT INTO sc_b VALUES (0);CREATE TRIGGER sc_t AFTER INSERT ON sc_a BEGIN "
                "UPDATE sc_b SET n = n + 1; UPDATE sc_b SET n = n + 10; END;INSERT INTO sc_a (x) VALUES (1)";
    const QStringList statements = script_statements(script, mysql);
    // The five statements are two CREATE TABLEs, the seed INSERT, the whole CREATE TRIGGER and the
    // final INSERT. A cut inside the trigger body would give more than five.
    ASSERT_EQ(statements.size(), 5) << statements.join("\n").toStdString();
    for (const QString& statement : statements) {
        // Each statement runs alone, as a split script would be sent.
        QSqlQuery query(base->dbConnect());
        ASSERT_TRUE(query.exec(statement)) << statement.toStdString() << ": "
                                           << query.lastError().text().toStdString();
    }
    QSqlQuery n = exec("SELECT n FROM sc_b");
    ASSERT_TRUE(n.next());
    // 11 = 0 + 1 + 10, so both body statements ran once for the single inserted row.
    EXPECT_EQ(n.value(0).toInt(), 11);
    QSqlQuery note = exec("SELECT note FROM sc_a");
    ASSERT_TRUE(note.next());
    EXPECT_EQ(note.value(0).toString(), "a;b");
}
}  // namespace
