/*
 * Tests the guards on table and column names that reach SQL text from outside: is_plain_identifier
 * on its own, then table_exists, table_columns and check_columns against each engine's schema, and
 * TDM_WORK_BASE::get_value_by_id, which must give its default for an unknown or malformed name.
 * The engine tests create their tables with load_tables before asking.
 */
#include <gtest/gtest.h>

#include "data/schema_guard.h"
#include "sales/tdm_work_base.h"
#include "support/db_fixture.h"

namespace {
TEST(SchemaGuard, OnlyPlainIdentifiersPass) {
    const struct {
        const char* name;
        bool plain;
    } cases[] = {{"s_items", true},         {"_x1", true},      {"T2", true},
                 {"", false},               {"1abc", false},    {"s_items;", false},
                 {"s items", false},        {"a-b", false},     {"`s_items`", false},
                 {"x' OR '1'='1", false},   {"имя", false},     {"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", false}};
    for (const auto& c : cases) {
        EXPECT_EQ(is_plain_identifier(c.name), c.plain) << c.name;
    }
}

class SchemaGuardOnEngine : public DbTest {};
BRISOLA_ON_ENGINES(SchemaGuardOnEngine);

TEST_P(SchemaGuardOnEngine, NamesFromOutsideAreCheckedAgainstTheLocalSchema) {
    load_tables({"s_units_of_measurement"});
    EXPECT_TRUE(table_exists(db(), state.base_type, "s_units_of_measurement"));
    // Names must match exactly: a truncated name, one with % in place of underscores and one with
    // appended SQL are all unknown.
    EXPECT_FALSE(table_exists(db(), state.base_type, "s_units_of_measuremen"));
    EXPECT_FALSE(table_exists(db(), state.base_type, "s%units%of%measurement"));
    EXPECT_FALSE(table_exists(db(), state.base_type, "s_units_of_measurement; DROP TABLE x"));

    const QStringList columns = table_columns(db(), state.base_type, "s_units_of_measurement");
    ASSERT_FALSE(columns.isEmpty());
    // Columns come back in table order, id first.
    EXPECT_EQ(columns.front(), "id");
    EXPECT_EQ(check_columns(db(), state.base_type, "s_units_of_measurement", {"id"}), "");
    // An unknown column is reported by name, quoted exactly as it was given.
    EXPECT_EQ(check_columns(db(), state.base_type, "s_units_of_measurement", {"id", "name); DROP TABLE x; --"}),
              "столбец \"name); DROP TABLE x; --\" отсутствует в таблице s_units_of_measurement");
    EXPECT_EQ(check_columns(db(), state.base_type, "no_table", {"id"}), "таблица no_table отсутствует в локальной базе");
    // A name failing the identifier check gets its own message, distinct from the one for a
    // missing table.
    EXPECT_EQ(check_columns(db(), state.base_type, "a b", {"id"}), "недопустимое имя таблицы \"a b\"");
}

class ValueByIdTest : public DbTest {};
BRISOLA_ON_ENGINES(ValueByIdTest);

TEST_P(ValueByIdTest, LooksUpOneValueOrGivesTheDefault) {
    load_tables({"s_employee"});
    exec("INSERT INTO s_employee (id, name) VALUES (?, ?)", {12, "Анна"});
    // Row 13 holds NULL in name, which must read as an empty string, not as the default.
    exec("INSERT INTO s_employee (id, name) VALUES (?, ?)", {13, QVariant()});
    TDM_WORK_BASE work(*base, state);
    const struct {
        const char* column;
        const char* table;
        qint64 id;
        const char* expected;
    } cases[] = {
        {"name", "s_employee", 12, "Анна"},
        {"name", "s_employee", 13, ""},
        {"name", "s_employee", 99, "НЕ ВЫБРАНО"},
        {"no_column", "s_employee", 12, "НЕ ВЫБРАНО"},
        {"name", "no_table", 12, "НЕ ВЫБРАНО"},
        {"name FROM s_employee --", "s_employee", 12, "НЕ ВЫБРАНО"},
    };
    for (const auto& c : cases) {
        // A missing row, column or table, and a column carrying extra SQL, all give the default
        // passed in.
        EXPECT_EQ(work.get_value_by_id(c.column, c.table, db(), "НЕ ВЫБРАНО", c.id).toStdString(), c.expected)
            << c.column << " " << c.table << " " << c.id;
    }
}

TEST_P(ValueByIdTest, SurvivesAReconnection) {
    load_tables({"s_employee"});
    exec("INSERT INTO s_employee (id, name) VALUES (?, ?)", {12, "Анна"});
    TDM_WORK_BASE work(*base, state);
    EXPECT_EQ(work.get_value_by_id("name", "s_employee", db(), "<LOST>", 12), "Анна");
    // reconnect() replaces the connection; the same TDM_WORK_BASE must still answer afterwards.
    ASSERT_TRUE(reconnect());
    EXPECT_EQ(work.get_value_by_id("name", "s_employee", db(), "<LOST>", 12), "Анна");
}
}  // namespace
