/*
 * Checks the per-dialect table structure scripts in three ways. First, the sqlite and mysql sets
 * load from the default schema folder, list the same tables in the same order and declare the same
 * columns for each table. Second, malformed script text is refused with an exact message. Third,
 * on each test engine, running every block creates a table whose real columns match its declared
 * ones. Because declared_columns reads only the first statement of a block, each block must open
 * with its CREATE TABLE.
 */
#include <QSqlError>
#include <QSqlRecord>
#include <gtest/gtest.h>

#include "data/schema_guard.h"
#include "schema_scripts.h"
#include "support/db_fixture.h"

namespace {
// An empty result records a non-fatal failure with the loader's message, and the empty set is
// still returned, so the calling test goes on.
SchemaScripts load_dialect(const char* dialect) {
    QString error;
    SchemaScripts scripts = SchemaScripts::load(default_schema_folder(), dialect, &error);
    EXPECT_FALSE(scripts.empty()) << error.toStdString();
    return scripts;
}

// Column names in the order a CREATE TABLE statement lists them.
QStringList declared_columns(const QString& create) {
    // Takes the text between the first '(' and the last ')' and splits it at commas only at
    // nesting depth 0, so "decimal(10,2)" stays whole. For example, "t (id int, p decimal(10,2),
    // PRIMARY KEY (id))" splits into "id int", "p decimal(10,2)" and "PRIMARY KEY (id)".
    const qsizetype open = create.indexOf('(');
    const QString body = create.mid(open + 1, create.lastIndexOf(')') - open - 1);
    QStringList columns;
    int depth = 0;
    QString current;
    for (QChar c : body) {
        if (c == '(') ++depth;
        if (c == ')') --depth;
        if (c == ',' && depth == 0) {
            columns.append(current.trimmed());
            current.clear();
        } else {
            current += c;
        }
    }
    columns.append(current.trimmed());
    QStringList names;
    for (const QString& definition : columns) {
        // The first word of each piece, with backticks removed, is the column name. Pieces
        // starting with PRIMARY, UNIQUE, KEY or INDEX are table constraints and are dropped, so
        // the example above yields id and p.
        const QString first = definition.section(' ', 0, 0).remove('`');
        if (first.compare("PRIMARY", Qt::CaseInsensitive) != 0 && first.compare("UNIQUE", Qt::CaseInsensitive) != 0 &&
            first.compare("KEY", Qt::CaseInsensitive) != 0 && first.compare("INDEX", Qt::CaseInsensitive) != 0) {
            names.append(first);
        }
    }
    return names;
}

TEST(StructureScripts, BothDialectsDescribeTheSameTablesAndColumns) {
    const SchemaScripts sqlite = load_dialect("sqlite");
    const SchemaScripts mysql = load_dialect("mysql");
    // Fatal, because the loop below dereferences mysql.find for each sqlite table.
    ASSERT_EQ(sqlite.table_names(), mysql.table_names());
    EXPECT_FALSE(sqlite.table_names().contains("c_base")) << "the terminal creates c_base itself";
    for (const table_script& table : sqlite.tables()) {
        ASSERT_FALSE(table.statements.isEmpty()) << table.table.toStdString();
        EXPECT_EQ(declared_columns(table.statements.front()),
                  declared_columns(mysql.find(table.table)->statements.front()))
            << table.table.toStdString();
    }
}

TEST(StructureScripts, MalformedFilesAreRefused) {
    struct {
        const char* text;
        const char* error;
    } const cases[] = {
        {"CREATE TABLE a (id int);\n", "statement before the first table block"},
        {"-- table: a\nCREATE TABLE a (id int)\n-- table: b\n", "statement without closing ';' before -- table: b"},
        {"-- table: a\nCREATE TABLE a (id int)\n", "last statement has no closing ';'"},
    };
    for (const auto& c : cases) {
        QString error;
        // parse signals a refusal by returning an empty set and filling error with the exact text
        // compared here.
        EXPECT_TRUE(SchemaScripts::parse(c.text, &error).empty()) << c.text;
        EXPECT_EQ(error.toStdString(), c.error);
    }
    // Shows the accepted form. Comment lines other than the table marker are skipped, and a
    // statement's lines are trimmed and joined with single spaces without the ';'. A block may
    // hold several statements.
    const SchemaScripts two = SchemaScripts::parse("-- table: a\n-- note\nCREATE TABLE a (\n id int\n);\n"
                                                   "CREATE INDEX a_id_idx ON a (id);\n-- table: b\nCREATE TABLE b (x int);");
    ASSERT_EQ(two.table_names(), QStringList({"a", "b"}));
    EXPECT_EQ(two.find("a")->statements, QStringList({"CREATE TABLE a ( id int )", "CREATE INDEX a_id_idx ON a (id)"}));
}

class StructureOnEngine : public DbTest {};
BRISOLA_ON_ENGINES(StructureOnEngine);

TEST_P(StructureOnEngine, EveryTableIsCreatedWithItsDeclaredColumns) {
    // A MariaDB engine runs the mysql dialect and every other engine runs sqlite.
    const SchemaScripts scripts = load_dialect(on_mariadb() ? "mysql" : "sqlite");
    for (const table_script& table : scripts.tables()) {
        for (const QString& statement : table.statements) {
            exec(statement);
        }
        // Compares the columns the engine actually created, in order, with those the CREATE TABLE
        // declares.
        EXPECT_EQ(table_columns(db(), state.base_type, table.table), declared_columns(table.statements.front()))
            << table.table.toStdString();
    }
    // Running a structure script again fails with "already exists", which the synchronisation accepts.
    QSqlQuery again(db());
    // Re-runs the very first CREATE TABLE, whose table now exists.
    EXPECT_FALSE(again.exec(scripts.tables().front().statements.front()));
    EXPECT_TRUE(again.lastError().text().contains("already exists", Qt::CaseInsensitive))
        << again.lastError().text().toStdString();
}
}  // namespace
