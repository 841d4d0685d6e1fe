/*
 * Exercises BulkInsert, which writes many rows into one table as a single all-or-nothing write.
 * Each test runs on every engine the fixture provides. The tests write 1203 rows and compare each
 * stored row with what was sent, show that one refused row leaves the table as it was and the
 * connection still usable, and show that bad table names, column names and short rows are refused
 * with a specific message before anything is written. No test may raise a dialog.
 */
#include "data/bulk_insert.h"

#include <gtest/gtest.h>
#include <QSqlQuery>

#include "data/dialect.h"
#include "support/db_fixture.h"

namespace {
class BulkInsertTest : public DbTest {
  protected:
    void SetUp() override {
        DbTest::SetUp();
        // Tables are loaded only when the base fixture neither skipped the engine nor failed, so a
        // skipped engine never touches a database that isn't there.
        if (!IsSkipped() && !HasFatalFailure()) {
            load_tables({"t_order"});
        }
    }

    // A row as text, the date in the form the engine keeps, so that what was meant and what was stored
    // compare in one assertion.
    static QString row_text(const QVariant& id, const QVariant& orderid, const QVariant& note,
                            const QVariant& price, const QString& dt) {
        // A NULL column reads back as a null QString and is printed as NULL, so a NULL note never
        // compares equal to an empty one.
        const QString note_text = note.toString();
        return QString("%1|%2|%3|%4|%5")
            .arg(id.toLongLong())
            .arg(orderid.toLongLong())
            .arg(note_text.isNull() ? "NULL" : note_text)
            .arg(price.toDouble())
            .arg(dt);
    }

    static const QStringList& columns() {
        // The column order matches the value order built by order_rows.
        static const QStringList names{"id", "orderid", "note", "price", "dt"};
        return names;
    }
};
// Instantiates every TEST_P in this suite once per database engine.
BRISOLA_ON_ENGINES(BulkInsertTest);

// More rows than MySQL gets in one statement, and not a multiple of that: the last statement is shorter.
constexpr int kRows = 1203;

QList<QVariantList> order_rows(int count) {
    QList<QVariantList> rows;
    for (int i = 0; i < count; ++i) {
        // Odd rows carry a note with their number; even rows carry a null string, which should be
        // stored as NULL. Example, i = 3: id 4, orderid 101, a note ending in №3, price 0.75,
        // start time plus 3 s.
        const QVariant note = i % 2 ? QVariant(QString("без лука №%1").arg(i)) : QVariant(QString());
        // orderid = 100 + i/3 repeats for three rows in a row, so only id is unique.
        rows.append({i + 1, 100 + i / 3, note, i * 0.25, test_start_time().addSecs(i)});
    }
    return rows;
}

TEST_P(BulkInsertTest, WritesEveryRowWithItsValues) {
    const QList<QVariantList> rows = order_rows(kRows);
    BulkInsert insert(*base, "t_order", columns());
    ASSERT_TRUE(insert.write(rows)) << insert.error().toStdString();
    EXPECT_TRUE(insert.error().isEmpty());

    ASSERT_EQ(count_rows("t_order"), kRows);
    QSqlQuery stored = exec("SELECT id, orderid, note, price, dt FROM t_order ORDER BY id");
    for (const QVariantList& row : rows) {
        ASSERT_TRUE(stored.next());
        // MariaDB hands back a QDateTime, so both sides go through mysql_datetime. SQLite returns
        // the stored text, which is compared with the sqlite_datetime form of the time that was
        // sent.
        const QString meant_dt =
            on_mariadb() ? mysql_datetime(row[4].toDateTime()) : sqlite_datetime(row[4].toDateTime());
        const QString stored_dt =
            on_mariadb() ? mysql_datetime(stored.value(4).toDateTime()) : stored.value(4).toString();
        ASSERT_EQ(row_text(stored.value(0), stored.value(1), stored.value(2), stored.value(3), stored_dt)
                      .toStdString(),
                  row_text(row[0], row[1], row[2], row[3], meant_dt).toStdString());
    }
    EXPECT_TRUE(dialogs->shown().isEmpty());
}

TEST_P(BulkInsertTest, RefusedRowUndoesTheWholeWrite) {
    exec("INSERT INTO t_order (id, orderid, note) VALUES (?, ?, ?)", {5000, 1, "до записи"});
    QList<QVariantList> rows = order_rows(kRows);
    // Index 900 holds id 901. Setting it to 5000 collides with the row inserted above.
    rows[900][0] = 5000;  // in the second MySQL statement: the first one has already gone through

    BulkInsert insert(*base, "t_order", columns());
    EXPECT_FALSE(insert.write(rows));
    EXPECT_FALSE(insert.error().isEmpty());
    // Only the row written before the bulk insert remains, so rows from statements that had
    // already run were undone as well.
    EXPECT_EQ(count_rows("t_order"), 1);
    EXPECT_EQ(count_rows("t_order", "id = 5000 AND note = 'до записи'"), 1);
    EXPECT_TRUE(dialogs->shown().isEmpty()) << dialogs->shown().join(" | ").toStdString();

    // Nothing is left open on the connection: the corrected rows go in afterwards.
    rows[900][0] = 901;
    // The same BulkInsert object is reused. The total is the 1203 new rows plus the earlier row.
    EXPECT_TRUE(insert.write(rows)) << insert.error().toStdString();
    EXPECT_EQ(count_rows("t_order"), kRows + 1);
}

struct refusal_case {
    const char* name;
    QString table;
    QStringList columns;
    QList<QVariantList> rows;
    QString error;
};

TEST_P(BulkInsertTest, BadNamesAndRowsAreRefusedBeforeAnyWrite) {
    // Names are checked against the table's real columns, so this text is reported as an unknown
    // column instead of reaching the database.
    const QString smuggled_column = "orderid) VALUES (1); DROP TABLE t_order; --";
    const refusal_case cases[] = {
        {"unknown table", "t_no_such", {"orderid"}, {{1}}, "таблица t_no_such отсутствует в локальной базе"},
        {"table with SQL in its name",
         "t_order; DROP TABLE t_order",
         {"orderid"},
         {{1}},
         "недопустимое имя таблицы \"t_order; DROP TABLE t_order\""},
        {"unknown column",
         "t_order",
         {"orderid", "no_such"},
         {{1, 2}},
         "столбец \"no_such\" отсутствует в таблице t_order"},
        {"column with SQL in its name",
         "t_order",
         {smuggled_column},
         {{1}},
         "столбец \"" + smuggled_column + "\" отсутствует в таблице t_order"},
        {"row shorter than the columns",
         "t_order",
         {"orderid", "price"},
         {{1, 2.5}, {3}},
         "в строке 2 значений 1, а столбцов 2"},
        {"no columns", "t_order", {}, {{}}, "не указаны столбцы"},
    };
    // Every case must leave t_order with zero rows. Row numbers in the messages count from 1, so
    // the short second row {3} is reported as row 2.
    for (const refusal_case& c : cases) {
        SCOPED_TRACE(c.name);
        BulkInsert insert(*base, c.table, c.columns);
        EXPECT_FALSE(insert.write(c.rows));
        EXPECT_EQ(insert.error().toStdString(), c.error.toStdString());
        EXPECT_EQ(count_rows("t_order"), 0);
    }
    EXPECT_TRUE(dialogs->shown().isEmpty()) << dialogs->shown().join(" | ").toStdString();
}
}  // namespace
