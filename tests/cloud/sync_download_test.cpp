/*
 * Covers the download side of synchronisation against a simulated cloud on each engine: creating
 * the structure, loading tables with their stamps, removing rows the cloud no longer has, and
 * leaving everything untouched when replies fail. It also tests insertToBase directly (parsing,
 * escapes, NULLs, batching, refusing unknown names), structure scripts and their version option,
 * the stock balance update, and the removal of uploaded orders from closed shifts. SyncDbTest
 * provides the sync object, the simulator, the clock and helpers to count rows and read options
 * locally and on the cloud.
 */
#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QSqlError>

#include "data/clock.h"
#include "data/dialect.h"
#include "data/formats.h"
#include "schema_scripts.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <memory>

#include "cloud/tdm_http.h"
#include "cloud/tdm_sync.h"
#include "data/c_base.h"
#include "data/diag_log.h"
#include "support/cloud_db_fixture.h"
#include "support/db_fixture.h"
#include "support/simulator_fixture.h"

namespace {

class SyncTest : public SyncDbTest {};
BRISOLA_ON_ENGINES(SyncTest);

const QString kDataPath = "/front/php_local/getDataToLocal.php";
const QString kDeletePath = "/front/php_local/delete_.php";
// The stamp the tests expect a fully loaded table's option to hold.
const QString kStamp = "2024-03-01 00:00:00";

// The expected base_version is the number of tables the sqlite schema scripts in the default
// folder define. A load error is collected but ignored.
int structure_version() {
    QString error;
    return int(SchemaScripts::load(default_schema_folder(), "sqlite", &error).tables().size());
}

TEST_P(SyncTest, FreshDatabaseGetsStructureDemoRowsAndStamps) {
    int iteration = 0;
    sync->sync(iteration);

    // A run moves the caller's iteration counter, here from 0 to 1.
    EXPECT_EQ(iteration, 1);
    EXPECT_EQ(option("base_version"), QString::number(structure_version()));
    EXPECT_EQ(option("base_script_version"), "0");
    EXPECT_EQ(count_rows("s_automated_point"), 3);
    QSqlQuery outlet = exec("SELECT name, delete_orders FROM s_automated_point WHERE id = 1");
    ASSERT_TRUE(outlet.next());
    EXPECT_EQ(outlet.value(0).toString(), "Кафе \"Берёзка\"");
    QSqlQuery employee = exec("SELECT name FROM s_employee WHERE id = 102");
    ASSERT_TRUE(employee.next());
    EXPECT_EQ(employee.value(0).toString(), "Смирнова Анна");

    QSqlQuery cloud_items = on_cloud("SELECT count(*) FROM s_items");
    ASSERT_TRUE(cloud_items.next());
    EXPECT_EQ(count_rows("s_items"), cloud_items.value(0).toInt());
    // Every search copy is the full upper-case form of the name, Cyrillic included.
    QSqlQuery items = exec("SELECT id, name, search_item_name FROM s_items ORDER BY id");
    int cyrillic = 0;
    while (items.next()) {
        const QString name = items.value(1).toString();
        EXPECT_EQ(items.value(2).toString(), name.toUpper()) << items.value(0).toInt();
        // Counts names whose lower-case Cyrillic letters differ from their upper case. This proves
        // the check above also covered non-Latin letters.
        cyrillic += name != name.toUpper() && name.contains(QRegularExpression("[а-яё]")) ? 1 : 0;
    }
    EXPECT_GT(cyrillic, 0);

    EXPECT_EQ(option("s_items"), kStamp);
    EXPECT_EQ(option("s_employee"), kStamp);
    // The received stamp is the fixture clock's current time in the program's date-time format.
    EXPECT_EQ(option("dt_recieved"), format_date_time(clock->now()));
    // The first synchronisation leaves the clients for the next run.
    EXPECT_EQ(count_rows("s_clients"), 0);
    // The clients table stays empty and gets no stamp after the first run.
    EXPECT_EQ(option("s_clients"), "<none>");
}

TEST_P(SyncTest, LaterRunsLoadTheRestThenNothingNew) {
    int iteration = 0;
    sync->sync(iteration);
    sync->sync(iteration);
    // Two runs leave the counter at 2.
    EXPECT_EQ(iteration, 2);

    // Clients came with the second run; their search copies are taken from the named columns.
    QSqlQuery cloud_clients = on_cloud("SELECT count(*) FROM s_clients");
    ASSERT_TRUE(cloud_clients.next());
    ASSERT_GT(cloud_clients.value(0).toInt(), 0);
    EXPECT_EQ(count_rows("s_clients"), cloud_clients.value(0).toInt());
    QSqlQuery clients = exec(
        "SELECT name, phone, address, search_client_name, search_client_phone, "
        "search_client_address FROM s_clients");
    while (clients.next()) {
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(clients.value(i + 3).toString(), clients.value(i).toString().toUpper());
        }
    }

    // The request count before the third run lets the test prove that run asked for no data.
    const int loads = sim->request_count(kDataPath);
    const int items = count_rows("s_items");
    DiagList::instance().clear();
    sync->sync(iteration);
    // The third run brings the counter back to 1. It makes no data or delete requests and changes
    // no rows.
    EXPECT_EQ(iteration, 1);
    EXPECT_EQ(sim->request_count(kDataPath), loads);
    EXPECT_EQ(sim->request_count(kDeletePath), 0);
    EXPECT_EQ(count_rows("s_items"), items);
}

TEST_P(SyncTest, RowsTheCloudNoLongerHasAreRemoved) {
    int iteration = 0;
    sync->sync(iteration);
    const int items = count_rows("s_items");
    const int employees = count_rows("s_employee");
    // Two items and one employee are removed on the cloud only. The next run must notice them and
    // delete them locally.
    on_cloud("DELETE FROM s_items WHERE id IN (1101, 1199)");
    on_cloud("DELETE FROM s_employee WHERE id = 108");

    sync->sync(iteration);

    EXPECT_EQ(count_rows("s_items", "id IN (1101, 1199)"), 0);
    EXPECT_EQ(count_rows("s_items"), items - 2);
    EXPECT_EQ(count_rows("s_employee", "id = 108"), 0);
    EXPECT_EQ(count_rows("s_employee"), employees - 1);
    // Each deletion is reported in the diagnostics under the table's name.
    EXPECT_TRUE(DiagList::instance().lines().join('\n').contains("Удаление из s_items"));
}

// Whatever way the cloud fails, the terminal's copy stays as it was: no row removed, none overwritten,
// no stamp or version moved.
TEST_P(SyncTest, FailedRepliesChangeNothing) {
    int iteration = 0;
    sync->sync(iteration);
    on_cloud("DELETE FROM s_items WHERE id = 1101");
    // A local edit, an emptied stamp and a version of -1 would each visibly change if any step
    // took a failed reply as real data.
    exec("UPDATE s_items SET name = 'local' WHERE id = 1102");
    ASSERT_TRUE(set_option("s_items", "", db()));
    ASSERT_TRUE(set_option("base_version", "-1", db()));
    const int items = count_rows("s_items");

    // Every endpoint gets the same fault kind. A full run plus direct load_tables and delete_check
    // calls must then leave the data, stamps and version as they were.
    for (const auto kind : {simulator_fault::kind::drop, simulator_fault::kind::server_error,
                            simulator_fault::kind::empty_body, simulator_fault::kind::redirect}) {
        SCOPED_TRACE(int(kind));
        for (const QString& path :
             QStringList{"/front/php_local/actualBaseStruct.php", "/front/php_local/base_changes.php",
                         "/front/php_local/need_download.php", kDataPath, kDeletePath}) {
            sim->set_fault(path, {kind});
        }
        sync->sync(iteration);
        sync->load_tables("s_items;s_employee;");
        sync->delete_check("s_items;s_employee;");

        // The count stays the same although item 1101 is gone on the cloud, so a failed reply is
        // not read as the cloud lacking rows.
        EXPECT_EQ(count_rows("s_items"), items);
        EXPECT_EQ(count_rows("s_items", "id = 1102 AND name = 'local'"), 1);
        EXPECT_EQ(option("s_items"), "");
        EXPECT_EQ(option("base_version"), "-1");
    }
}

// Splits a reply text into lines at CRLF, as the cloud sends them.
QStringList reply(const QString& text) {
    return text.split("\r\n");
}

TEST_P(SyncTest, RowsAreLoadedWithEscapesNullsAndTheirStamp) {
    load_tables({"s_items"});
    exec("INSERT INTO s_items (id, name, search_item_name, price) VALUES (18, 'old', 'OLD', 5)");
    // The header names the columns. Blank and space-only lines are skipped. As the checks below
    // show, "<.,>" becomes ";" and "<enter>" becomes CRLF.
    QStringList lines{"id;parentid;isgroup;name;price;description;dt_edit",
                      "17;3;0;Чай<.,> чёрный;120.5;первая<enter>вторая;2024-03-05 09:07:02", "", "  ",
                      "18;3;0;Кофе;;;2024-03-05 09:07:05"};
    // Enough new rows to fill a batch and leave a remainder.
    for (int id = 100; id < 135; ++id) {
        // 35 rows, ids 100 to 134. "straße" becomes "STRASSE" in the search copy because
        // upper-casing turns ß into SS.
        lines.append(QString("%1;3;0;straße %1;1;x;2024-03-05 09:08:00").arg(id));
    }
    lines.append("19;3;0;Сок;7;;2024-03-05 09:09:09");
    QString error;
    ASSERT_TRUE(sync->insertToBase(lines, "s_items", &error)) << error.toStdString();

    QSqlQuery tea = exec("SELECT name, price, description, search_item_name FROM s_items WHERE id = 17");
    ASSERT_TRUE(tea.next());
    EXPECT_EQ(tea.value(0).toString(), "Чай; чёрный");
    EXPECT_DOUBLE_EQ(tea.value(1).toDouble(), 120.5);
    EXPECT_EQ(tea.value(2).toString(), "первая\r\nвторая");
    EXPECT_EQ(tea.value(3).toString(), "ЧАЙ; ЧЁРНЫЙ");
    QSqlQuery coffee = exec("SELECT name, price, description, search_item_name FROM s_items WHERE id = 18");
    ASSERT_TRUE(coffee.next());
    EXPECT_EQ(coffee.value(0).toString(), "Кофе");
    EXPECT_TRUE(coffee.value(1).isNull());
    EXPECT_TRUE(coffee.value(2).isNull());
    EXPECT_EQ(coffee.value(3).toString(), "КОФЕ");
    // 38 = 1 (row 18, overwritten, not doubled) + row 17 + 35 rows + row 19.
    EXPECT_EQ(count_rows("s_items"), 38);
    EXPECT_EQ(count_rows("s_items", "id = 134 AND search_item_name = 'STRASSE 134'"), 1);
    // The stamp becomes the newest dt_edit, carried here by the last row.
    EXPECT_EQ(option("s_items"), "2024-03-05 09:09:09");
}

TEST_P(SyncTest, AFailingRowKeepsTheWholeTableAndItsStamp) {
    // The sign-in made the table; workplaceid may not be NULL.
    ASSERT_TRUE(set_option("t_workplace", "old", db()));
    const int before = count_rows("t_workplace");
    // Row 502 has an empty workplaceid, which becomes NULL and breaks the NOT NULL rule. Row 501
    // is valid.
    const QStringList lines = reply("id;workplaceid;login;dt_edit\r\n501;11;cafe;s1\r\n502;;shop;s2");
    QString error;
    EXPECT_FALSE(sync->insertToBase(lines, "t_workplace", &error));
    // Row 501 is not kept either: one bad row rolls back the whole table load and keeps its stamp.
    EXPECT_EQ(count_rows("t_workplace"), before);
    EXPECT_EQ(option("t_workplace"), "old");
    // The error holds the failed INSERT text and ends with the table name, and the same text goes
    // to the diagnostics.
    EXPECT_TRUE(error.startsWith("Ошибка при выполнении запроса\r\nINSERT INTO `t_workplace`"))
        << error.toStdString();
    EXPECT_TRUE(error.contains("\r\n на вставку в t_workplace, ")) << error.toStdString();
    EXPECT_TRUE(DiagList::instance().lines().join('\n').contains(error));
}

TEST_P(SyncTest, NamesTheLocalSchemaLacksAreRefusedBeforeSql) {
    load_tables({"s_items"});
    ASSERT_TRUE(set_option("s_items", "old", db()));
    struct refusal {
        const char* table;
        const char* header;
        const char* named;
    };
    // An unknown column, a header piece carrying SQL text, an unknown table and a table name with
    // a backtick are all refused before any SQL runs. The error names the offending piece.
    for (const refusal& c : {refusal{"s_items", "id;name;colour;dt_edit", "colour"},
                             refusal{"s_items", "id;name=1,price;dt_edit", "name=1,price"},
                             refusal{"s_nothing", "id;name;dt_edit", "s_nothing"},
                             refusal{"s_items`;DROP TABLE s_items;--", "id;dt_edit", "s_items`"}}) {
        SCOPED_TRACE(c.header);
        QString error;
        EXPECT_FALSE(sync->insertToBase({c.header, "1;Чай;red;s9"}, c.table, &error));
        EXPECT_TRUE(error.contains(c.named)) << error.toStdString();
    }
    // No refusal inserted anything or moved the stamp.
    EXPECT_EQ(count_rows("s_items"), 0);
    EXPECT_EQ(option("s_items"), "old");
}

TEST_P(SyncTest, StructureScriptsAdvanceTheirVersion) {
    load_tables({"s_items"});
    struct script_case {
        const char* script;
        bool advances;
    };
    // "0", an already existing table and a duplicate column all count as success and advance the
    // version. A script that hits a missing table does not advance it, even when an earlier
    // statement in it succeeded.
    const script_case cases[] = {
        {"0", true},
        {"CREATE TABLE s_items (id integer)", true},                // already exists
        {"ALTER TABLE s_items ADD COLUMN name varchar(10)", true},  // duplicate column
        {"CREATE TABLE zz_one (id integer);CREATE TABLE zz_two (id integer)", true},
        {"ALTER TABLE zz_missing ADD COLUMN x integer", false},
        {"CREATE TABLE zz_three (id integer);SELECT * FROM zz_missing", false},
    };
    int version = 0;
    for (const script_case& c : cases) {
        SCOPED_TRACE(c.script);
        // Reset before each case so that an advance shows as the new number.
        ASSERT_TRUE(set_option("base_script_version", "-1", db()));
        ++version;
        EXPECT_EQ(sync->ExecBaseScript(c.script, QString::number(version), "base_script_version"),
                  c.advances);
        EXPECT_EQ(option("base_script_version"), c.advances ? QString::number(version) : "-1");
    }
    // zz_two exists and is empty, so both statements of the two-table script ran.
    EXPECT_EQ(count_rows("zz_two"), 0);
    // Failing scripts show no dialog.
    EXPECT_TRUE(dialogs->shown().isEmpty());
}

TEST_P(SyncTest, StockBalancesUpdateKnownRowsInsertNewOnesAndMoveTheStamp) {
    load_tables({"temp_remains"});
    // The local balance for item 1101 in warehouse 1 is older than the cloud's. The cloud holds
    // rows 7 and 8 for warehouse 1 and row 9 for warehouse 2.
    exec("INSERT INTO temp_remains (id, item_id, quantity, warehouseid, parentid) VALUES (1, 1101, 1, 1, 0)");
    on_cloud("DELETE FROM temp_remains");
    on_cloud(
        "INSERT INTO temp_remains (id, item_id, quantity, warehouseid, parentid) VALUES "
        "(7, 1101, 4.5, 1, 0), (8, 1102, 2, 1, 1000), (9, 1103, 9, 2, 0)");

    // With the report endpoint failing, no balance id is stored.
    sim->set_fault("/front/php_local/get_remains_report_data.php", {simulator_fault::kind::server_error});
    sync->remains_update(thread_connection.db(), 1, false);
    EXPECT_EQ(option("temp_remains_id"), "<none>");
    sim->clear_faults();

    sync->remains_update(thread_connection.db(), 1, true);
    // There are two rows because 1101's row was updated, not duplicated, 1102 was added, and
    // warehouse 2's row 9 was not loaded for warehouse 1.
    EXPECT_EQ(count_rows("temp_remains"), 2);
    EXPECT_EQ(count_rows("temp_remains", "item_id = 1101 AND warehouseid = 1 AND quantity = 4.5"), 1);
    EXPECT_EQ(count_rows("temp_remains", "item_id = 1102 AND warehouseid = 1 AND parentid = 1000"), 1);
    // The stored id is the highest loaded id, 8, and the balances are marked current.
    EXPECT_EQ(option("temp_remains_id"), "8");
    EXPECT_EQ(option("temp_remains_dt"), kStamp);
    EXPECT_EQ(option("is_remains_actual"), "1");
    // The request names warehouse 1, rid 0 and rem 1 as the simulator logged them.
    EXPECT_TRUE(sim->request_log().join('\n').contains("warehouseid=1 date=1900-06-22 08:43:31 rid=0 rem=1"));
}

TEST_P(SyncTest, UploadedOrdersOfEarlierClosedShiftsAreDeleted) {
    load_tables({"s_automated_point", "d_changes", "d_order", "t_order", "t_order_price_type"});
    const QString db_type = state.base_type;
    // Turns a text time into the engine's own datetime value for binding.
    auto at = [&db_type](const char* text) {
        return dialect_datetime(db_type, QDateTime::fromString(text, "yyyy-MM-dd HH:mm:ss"));
    };
    struct clean_up {
        int flag;
        bool old_only;
        const char* first_idlink;
        QList<int> kept;
        QString logged;
    };
    // Order 10 (shift 1, closed 2024-01-10, idlink 555) is the old uploaded order. With old_only
    // false, order 13 from the later closed shift 2 also goes. Orders with a NULL or empty idlink
    // and orders of the open shift 3 always stay. Flag 0 keeps everything. A non-numeric idlink
    // keeps order 10 and logs that it was not deleted.
    const clean_up cases[] = {
        {1, true, "555", {11, 12, 13, 14, 15}, {}},
        {1, false, "555", {11, 12, 14, 15}, {}},
        {0, false, "555", {10, 11, 12, 13, 14, 15}, {}},
        {1, false, "A-555", {10, 11, 12, 13, 14, 15}, "Счет ID 10 Не был удален"},
    };
    for (const clean_up& c : cases) {
        SCOPED_TRACE(QString("flag %1 old %2 idlink %3")
                         .arg(c.flag)
                         .arg(c.old_only)
                         .arg(c.first_idlink)
                         .toStdString());
        for (const char* table :
             {"s_automated_point", "d_changes", "d_order", "t_order", "t_order_price_type"}) {
            // Tables are emptied before each case so every case starts from the same rows.
            exec(QString("DELETE FROM ") + table);
        }
        exec("INSERT INTO s_automated_point (id, delete_orders) VALUES (1, ?)", {c.flag});
        exec(
            "INSERT INTO d_changes (id, idautomated_point, closed, dtclosed) VALUES (1, 1, 1, ?), (2, 1, 1, "
            "?), "
            "(3, 1, 0, NULL)",
            {at("2024-01-10 20:00:00"), at("2024-03-01 20:00:00")});
        exec(
            "INSERT INTO d_order (id, changeid, idlink) VALUES (10, 1, ?), (11, 1, NULL), (12, 1, ''), "
            "(13, 2, '556'), (14, 3, '557'), (15, 3, NULL)",
            {c.first_idlink});
        exec("INSERT INTO t_order (orderid) VALUES (10), (10), (11), (13), (14)");
        exec("INSERT INTO t_order_price_type (orderid) VALUES (10), (13), (14)");
        DiagList::instance().clear();

        TDM_SYNC::delete_orders(db(), state.base_type, 1, c.old_only);

        QList<int> kept;
        for (QSqlQuery q = exec("SELECT id FROM d_order ORDER BY id"); q.next();) {
            kept.append(q.value(0).toInt());
        }
        EXPECT_EQ(kept, c.kept);
        // No order line or price-type row is left pointing at a deleted order.
        EXPECT_EQ(count_rows("t_order", "orderid NOT IN (SELECT id FROM d_order)"), 0);
        EXPECT_EQ(count_rows("t_order_price_type", "orderid NOT IN (SELECT id FROM d_order)"), 0);
        if (!c.logged.isEmpty()) {
            EXPECT_TRUE(DiagList::instance().lines().join('\n').contains(c.logged));
        }
    }
}

}  // namespace
