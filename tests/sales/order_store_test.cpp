/*
 * Tests how the working module stores orders on each engine: new orders with lines and combos,
 * updates, per-shift numbering, sum checks, the print mark, stock and barcodes. It also covers
 * loading headers and lines back with their display texts. Saves go through the fixture's
 * transaction helper; updates use an explicit begin and commit around update_to_base. Failures are
 * forced by triggers, by dropped or renamed tables and by closed connections. Each test then
 * checks that rows, in-memory data and dialogs match a rolled-back or a still-successful save.
 */
#include <gtest/gtest.h>
#include <QSqlError>

#include "data/diag_log.h"
#include "sales/order_db_fixture.h"
#include "sales/order_loading.h"
#include "sales/order_numbering.h"
#include "sales/order_reload.h"
#include "sales/tdm_work_base.h"

namespace {
class OrderStoreTest : public OrderDbTest {
protected:
    // A trigger that refuses inserting the given item into t_order.
    void refuse_item(int item_id) {
        // Aborts inserting only the given item, so lines before it in the same save are written
        // first.
        if (on_mariadb()) {
            exec(QString("CREATE TRIGGER refuse_item BEFORE INSERT ON t_order FOR EACH ROW BEGIN IF "
                         "NEW.itemid = %1 "
                         "THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'refused item'; END IF; END")
                     .arg(item_id));
        } else {
            exec(QString("CREATE TRIGGER refuse_item BEFORE INSERT ON t_order WHEN NEW.itemid = %1 "
                         "BEGIN SELECT RAISE(ABORT, 'refused item'); END")
                     .arg(item_id));
        }
    }
};
BRISOLA_ON_ENGINES(OrderStoreTest);

TEST_P(OrderStoreTest, NewOrderRoundTripsWithEveryField) {
    // Makes 102 a weighed item, so its loaded name carries the unit.
    exec("UPDATE s_items SET weight = 1 WHERE id = 102");
    exec("INSERT INTO s_objects (id, name) VALUES (8, 'Стол 8')");
    exec("INSERT INTO s_certificates (id, sum) VALUES (4, 500)");
    // Discount 3 gives the loaded header its discount flags: position discount on, sum discount
    // NULL, sum value 15, certificate 4.
    exec(
        "INSERT INTO s_discount (id, name, usePositionDiscount, usesumdiscount, sumvalue, usecertificates, "
        "certificateid) VALUES (3, 'Карта', 1, NULL, 15, 1, 4)");
    exec("INSERT INTO s_units_of_measurement (id, name) VALUES (6, 'кг')");

    order_header_struct header = new_header();
    header.parent_id = 77;
    header.object_id = 8;
    header.discount_id = 3;
    header.service_percent = 5;
    header.discount_percent = 10;
    header.guest_count = 3;
    header.t_certificate_id = 0;
    header.note = "У окна";
    // Sale sums are 23.5, 14 − 1.4 + 0.7 = 13.3 and 300, so total_sum is 336.8; the combo's
    // elements are not part of it.
    order_table_type lines{line(101, 2, 12.5, 2.5, 1), line(102, 0.35, 40, 1.4, 0.7), line(103, 1, 300)};
    lines[0].note = "без сахара";
    lines[0].division_id = 3;
    lines[1].measure_id = 6;
    lines[1].printed = 1;
    lines[2].complex = 1;
    complex_array soup;
    soup.item_id = 104;
    soup.count = 1;
    soup.price = 100;
    soup.sum = 100;
    soup.sale_sum = 100;
    // An element's division_id is stored as its printerid; bread copies it from soup.
    soup.division_id = 4;
    complex_array bread = soup;
    bread.item_id = 105;
    bread.count = 2;
    bread.price = 5;
    bread.sum = 10;
    bread.sale_sum = 10;
    lines[2].complex_array = {soup, bread};
    header.discount_sum = 3.9;
    header.service_sum = 1.7;
    header.total_sum = total_of(lines);

    const int id = save(header, lines);
    ASSERT_GT(id, 0);

    QSqlQuery stored = exec(
        "SELECT idout, creationdt, changeid, printed, closed, barcode, idlink_online, "
        "idautomated_point, wpid FROM d_order WHERE id = ?",
        {id});
    ASSERT_TRUE(stored.next());
    // The first order of shift 10 gets visible number 1.
    EXPECT_EQ(stored.value(0).toString(), "1");
    // Normalised by replacing the 'T' separator and keeping 19 characters, so the text forms of
    // both engines compare alike.
    EXPECT_EQ(stored.value(1).toString().replace('T', ' ').left(19), "2024-03-05 09:07:02");
    EXPECT_EQ(stored.value(2).toInt(), 10);
    EXPECT_EQ(stored.value(3).toInt(), 0);
    EXPECT_EQ(stored.value(4).toInt(), 0);
    EXPECT_TRUE(stored.value(5).isNull()) << "no barcode for a waiter's order";
    EXPECT_TRUE(stored.value(6).isNull());
    EXPECT_EQ(stored.value(7).toInt(), 1);
    EXPECT_EQ(stored.value(8).toInt(), 2);
    const int combo_row = value("SELECT id FROM t_order WHERE orderid = ? AND itemid = 103", {id}).toInt();
    // Both elements are rows whose parentid is the combo row's id.
    EXPECT_EQ(count_rows("t_order", QString("parentid = %1 AND orderid = %2").arg(combo_row).arg(id)), 2);
    EXPECT_EQ(value("SELECT printerid FROM t_order WHERE itemid = 104").toInt(), 4);
    EXPECT_EQ(value("SELECT complex FROM t_order WHERE id = ?", {combo_row}).toInt(), 1);

    order_header_struct loaded;
    // Set before loading to show that fields that are not stored are left untouched.
    loaded.type_price_id = 12;
    order_header_view view;
    ASSERT_TRUE(load_order_header(*work, id, loaded, order_target::orders, &view));
    EXPECT_EQ(loaded.id, id);
    EXPECT_EQ(loaded.parent_id, 77);
    EXPECT_EQ(loaded.change_id, 10);
    EXPECT_EQ(loaded.employee_id, 5);
    EXPECT_EQ(loaded.client_id, 7);
    EXPECT_EQ(loaded.object_id, 8);
    EXPECT_EQ(loaded.discount_id, 3);
    EXPECT_EQ(loaded.payment_id, 0);
    EXPECT_EQ(loaded.service_percent, 5);
    EXPECT_EQ(loaded.discount_percent, 10);
    EXPECT_DOUBLE_EQ(loaded.discount_sum, 3.9);
    EXPECT_DOUBLE_EQ(loaded.service_sum, 1.7);
    EXPECT_DOUBLE_EQ(loaded.total_sum, header.total_sum);
    EXPECT_DOUBLE_EQ(loaded.sum_from_client, 0);
    EXPECT_EQ(loaded.guest_count, 3);
    EXPECT_EQ(loaded.printed, 0);
    EXPECT_EQ(loaded.closed, 0);
    EXPECT_EQ(loaded.t_certificate_id, 0);
    EXPECT_EQ(loaded.idap, 1);
    EXPECT_EQ(loaded.wpid, 2);
    EXPECT_EQ(loaded.use_position_discount, 1);
    EXPECT_EQ(loaded.use_sum_discount, 0) << "NULL reads as 0";
    EXPECT_DOUBLE_EQ(loaded.sum_value, 15);
    EXPECT_EQ(loaded.use_certificates, 1);
    EXPECT_EQ(loaded.certificate_id, 4);
    EXPECT_DOUBLE_EQ(loaded.certificate_sum, 500);
    EXPECT_EQ(loaded.note, "У окна\r\n77") << "the parent order follows the note";
    EXPECT_EQ(loaded.type_price_id, 12) << "not stored: kept";
    // The caption joins the visible number with the creation time; percents are shown with a %
    // sign.
    EXPECT_EQ(view.caption, "Счет №1 от 05.03.2024 9:07:02");
    EXPECT_EQ(view.employee_name, "Анна");
    EXPECT_EQ(view.client_name, "Гость");
    EXPECT_EQ(view.table_name, "Стол 8");
    EXPECT_EQ(view.discount_text, "10%");
    EXPECT_EQ(view.service_text, "5%");
    EXPECT_EQ(view.guest_count_text, "3");

    order_table_type read;
    ASSERT_TRUE(load_order_lines(*work, id, {}, order_target::orders, &read));
    ASSERT_EQ(read.size(), 3u);
    // Loaded names are the catalogue names with decorations: the note in parentheses, the unit for
    // a weighed item, or the element names for a combo, each followed by a space. prot_item_name
    // keeps the plain name.
    EXPECT_EQ(read[0].item_name, "Чай (без сахара) ");
    EXPECT_EQ(read[0].prot_item_name, "Чай");
    EXPECT_EQ(read[0].item_id, 101);
    EXPECT_DOUBLE_EQ(read[0].count, 2);
    EXPECT_DOUBLE_EQ(read[0].price, 12.5);
    EXPECT_DOUBLE_EQ(read[0].sum, 25);
    EXPECT_DOUBLE_EQ(read[0].discount_sum, 2.5);
    EXPECT_DOUBLE_EQ(read[0].service_sum, 1);
    EXPECT_DOUBLE_EQ(read[0].sale_sum, 23.5);
    // Percents are derived from the sums: 2.5 / 25 = 10% and 1 / 25 = 4%.
    EXPECT_EQ(read[0].discount_percent, 10);
    EXPECT_EQ(read[0].service_percent, 4);
    EXPECT_EQ(read[0].new_discount, 1);
    EXPECT_EQ(read[0].new_service, 1);
    EXPECT_EQ(read[0].division_id, 3);
    EXPECT_EQ(read[0].note, "без сахара");
    EXPECT_EQ(read[1].item_name, "Сыр (кг) ");
    EXPECT_EQ(read[1].weight, 1);
    EXPECT_EQ(read[1].measure_id, 6);
    EXPECT_EQ(read[1].printed, 1);
    EXPECT_DOUBLE_EQ(read[1].count, 0.35);
    EXPECT_EQ(read[2].item_name, "Обед (Суп,Хлеб) ");
    EXPECT_EQ(read[2].complex, 1);
    // The combo had no discount, so new_discount is 0.
    EXPECT_EQ(read[2].new_discount, 0);
    for (const order_table_struct& line : read) {
        // Stored lines load locked, with temp 0 and temp_status -1.
        EXPECT_EQ(line.status, 1);
        EXPECT_EQ(line.temp, 0);
        EXPECT_EQ(line.temp_status, -1);
    }

    const QStringList logged = action_log();
    ASSERT_EQ(logged.size(), 2);
    // The header entry gives the client name, discount and service as percent:sum, and the total
    // in 15 significant digits.
    EXPECT_EQ(logged[0],
              "1:Создание счета №1\r\nКлиент: Гость\r\nСкидка: 10%:3.9\r\nОбслуживание: 5%:1.7\r\nИтого: " +
                  QString::number(header.total_sum, 'g', 15));
    // The lines entry lists each line's own item_name times its count, each ended by CRLF.
    EXPECT_EQ(logged[1],
              "1:Сохранение табличной части счета №1\r\nСодержимое - item 101 X 2\r\nitem 102 X 0.35\r\n"
              "item 103 X 1\r\n");
}

TEST_P(OrderStoreTest, VisibleNumbersCountPerShiftAndTable) {
    // Rows of shift 9 and non-numeric numbers of shift 10 are ignored.
    exec("INSERT INTO d_order (idout, changeid) VALUES ('41', 9), ('x', 10), ('', 10)");
    EXPECT_EQ(work->get_id_out(), "1") << "other shifts and non-numbers do not count";
    // get_id_out gives the next number, and get_id_out_by_id reads the number a saved order got.
    EXPECT_EQ(work->get_id_out_by_id(save(new_header(), {line(101, 1, 10)})), "1");
    EXPECT_EQ(work->get_id_out_by_id(save(new_header(), {line(101, 1, 10)})), "2");
    EXPECT_EQ(work->get_id_out(), "3");
    exec("INSERT INTO d_order (idout, changeid) VALUES ('9', 10)");
    EXPECT_EQ(work->get_id_out(), "10") << "numeric, not text, order";

    const int deferred = save(new_header(), {line(101, 1, 10)}, order_target::deferred);
    // Deferred orders are numbered on their own.
    EXPECT_EQ(work->get_id_out_by_id(deferred, order_target::deferred), "1");
    // An id with no order reads as 0.
    EXPECT_EQ(work->get_id_out_by_id(999), "0");

    // Shift 11 is now open as well, and the next save is numbered within it.
    exec("INSERT INTO d_changes (id, idautomated_point, closed) VALUES (11, 1, 0)");
    EXPECT_EQ(work->get_id_out_by_id(save(new_header(), {line(101, 1, 10)})), "1")
        << "a new shift starts again";

    // A number that cannot be read is none, never "1" again.
    exec("ALTER TABLE d_order RENAME TO d_order_gone");
    EXPECT_EQ(work->get_id_out(), "");
    exec("ALTER TABLE d_order_gone RENAME TO d_order");
}

TEST_P(OrderStoreTest, OpenOrderOfTheCurrentShiftIsNoticed) {
    EXPECT_FALSE(work->check_open_order());
    // Neither shift 9's open order nor shift 10's closed one counts.
    exec("INSERT INTO d_order (changeid, closed) VALUES (9, 0), (10, 1)");
    EXPECT_FALSE(work->check_open_order()) << "an earlier shift's open order does not count";
    exec("INSERT INTO d_order (changeid, closed) VALUES (10, 0)");
    EXPECT_TRUE(work->check_open_order());
}

TEST_P(OrderStoreTest, SavingGoesOnAfterTheConnectionWasReopened) {
    // Statements stay prepared between saves; after a reconnect they must be prepared again on the new
    // connection.
    ASSERT_GT(save(new_header(), {line(101, 1, 10)}), 0);
    ASSERT_TRUE(reconnect());
    ASSERT_GT(save(new_header(), {line(101, 1, 10), line(102, 1, 40)}), 0);
    // 1 + 2 lines.
    EXPECT_EQ(count_rows("t_order"), 3);
    if (!on_mariadb()) {
        // Closing a SQLite connection finalizes every statement prepared on it, also the kept ones.
        db().close();
        ASSERT_TRUE(db().open());
        ASSERT_GT(save(new_header(), {line(101, 1, 10)}), 0);
        EXPECT_EQ(count_rows("t_order"), 4);
    }
    EXPECT_TRUE(dialogs->shown().isEmpty()) << dialogs->shown().join('|').toStdString();
}

TEST_P(OrderStoreTest, RefusedSaveWritesNothingAndEndsTheTransaction) {
    struct refusal {
        const char* name;
        int closed;
        int interface;
        int emp_id;
        const char* message;  // empty: the save goes through
    };
    // A closed shift or a missing employee refuses the save with one dialog; a salon order may
    // have no employee and goes through.
    const refusal cases[] = {
        {"closed shift", 1, 3, 5, "Нельзя сохранить счёт, если смена закрыта!"},
        {"nobody signed in", 0, 3, 0, "Не указан сотрудник при сохранении шапки счета!"},
        {"salon without employee", 0, 6, 0, ""},
    };
    for (const refusal& c : cases) {
        SCOPED_TRACE(c.name);
        exec("DELETE FROM d_order");
        exec("UPDATE d_changes SET closed = ?", {c.closed});
        state.interface = c.interface;
        state.emp_id = c.emp_id;
        // Drops the dialogs of the previous case, so each case sees only its own.
        dialogs->forget();
        const int id = save(new_header(), {line(101, 1, 10)});
        if (QString(c.message).isEmpty()) {
            EXPECT_GT(id, 0);
            continue;
        }
        EXPECT_EQ(id, 0);
        EXPECT_EQ(dialogs->shown(), QStringList{c.message});
        EXPECT_EQ(count_rows("d_order"), 0);
        EXPECT_EQ(count_rows("t_order"), 0);
        ASSERT_TRUE(base->begin_transaction()) << "the refused save left its transaction open";
        // Then rolls back what the check above began.
        ASSERT_TRUE(base->rollback_transaction());
    }
}

TEST_P(OrderStoreTest, FailedLineInsertUndoesTheWholeNewOrder) {
    refuse_item(105);
    const int id = save(new_header(), {line(101, 1, 10), line(105, 1, 5)});
    EXPECT_EQ(id, 0);
    EXPECT_EQ(count_rows("d_order"), 0);
    EXPECT_EQ(count_rows("t_order"), 0);
    ASSERT_EQ(dialogs->shown().size(), 1);
    EXPECT_TRUE(
        dialogs->shown()[0].startsWith("Ошибка выполнения запроса при сохранении табличной части счета! "));
    // The engine's error text is appended to the dialog.
    EXPECT_TRUE(dialogs->shown()[0].contains("refused item")) << dialogs->shown()[0].toStdString();
}

TEST_P(OrderStoreTest, UpdateFailingHalfWayLeavesTheStoredOrderAsItWas) {
    order_header_struct header = new_header();
    order_table_type lines{line(101, 2, 12.5)};
    header.total_sum = total_of(lines);
    header.id = save(header, lines);
    ASSERT_GT(header.id, 0);
    // An online link on the stored order shows whether the update got as far as clearing it.
    exec("UPDATE d_order SET idlink_online = 'online-1'");
    refuse_item(105);

    header.client_id = 8;
    header.discount_percent = 10;
    header.discount_sum = 2.5 + 0.5;
    header.total_sum = 22.5 + 4.5;
    ASSERT_TRUE(base->begin_transaction());
    // The trigger refuses 105 after the stored line has been re-summed, so the update returns 0.
    EXPECT_EQ(work->update_to_base(header, {line(104, 1, 5, 0.5), line(105, 1, 0)}, order_target::orders, 1),
              0);

    QSqlQuery stored = exec("SELECT clientid, discountpercent, totalsum, idlink_online FROM d_order");
    ASSERT_TRUE(stored.next());
    // The header, the link and the line all keep their values from before the update.
    EXPECT_EQ(stored.value(0).toInt(), 7);
    EXPECT_EQ(stored.value(1).toInt(), 0);
    EXPECT_DOUBLE_EQ(stored.value(2).toDouble(), 25);
    EXPECT_EQ(stored.value(3).toString(), "online-1");
    EXPECT_EQ(count_rows("t_order"), 1);
    EXPECT_DOUBLE_EQ(value("SELECT discountsum FROM t_order").toDouble(), 0)
        << "the re-summed line came back";
    ASSERT_EQ(dialogs->shown().size(), 1);
    EXPECT_TRUE(
        dialogs->shown()[0].startsWith("Ошибка выполнения запроса при сохранении табличной части счета! "));
}

TEST_P(OrderStoreTest, UpdateResumsStoredLinesAndAppendsNewOnes) {
    order_header_struct header = new_header();
    order_table_struct combo = line(103, 1, 300);
    combo.complex = 1;
    complex_array element;
    element.item_id = 104;
    element.count = 0.5;
    element.price = 12.5;
    element.sum = 6.25;
    element.sale_sum = 6.25;
    combo.complex_array = {element};
    // A refusal is a negative line: −1 × 10.
    order_table_struct refusal = line(101, -1, 10);
    order_table_type lines{line(101, 2, 10), refusal, combo};
    header.total_sum = total_of(lines);
    header.id = save(header, lines);
    ASSERT_GT(header.id, 0);
    exec("UPDATE d_order SET idlink_online = 'online-1'");

    header.discount_percent = 10;
    header.old_discount = -1;
    ASSERT_TRUE(base->begin_transaction());
    // Returns the order's id on success.
    ASSERT_EQ(work->update_to_base(header, {line(105, 1, 5, 0.5)}, order_target::orders, 1), header.id);
    ASSERT_TRUE(base->commit_transaction());

    QSqlQuery rows = exec("SELECT itemid, quantity, discountsum, salesum FROM t_order ORDER BY id");
    const std::vector<std::tuple<int, double, double, double>> expected{
        {101, 2, 2, 18}, {101, -1, -1, -9}, {103, 1, 30, 270}, {104, 0.5, 0.62, 5.63}, {105, 1, 0.5, 4.5}};
    for (const auto& [item, quantity, discount, sale] : expected) {
        ASSERT_TRUE(rows.next());
        SCOPED_TRACE(item);
        EXPECT_EQ(rows.value(0).toInt(), item);
        EXPECT_DOUBLE_EQ(rows.value(1).toDouble(), quantity) << "a stored line's quantity never changes";
        EXPECT_DOUBLE_EQ(rows.value(2).toDouble(), discount);
        EXPECT_DOUBLE_EQ(rows.value(3).toDouble(), sale);
    }
    EXPECT_FALSE(rows.next());
    EXPECT_TRUE(value("SELECT idlink_online FROM d_order").isNull()) << "a changed order is sent again";
    EXPECT_TRUE(action_log().contains(
        "1:Изменение счета №1\r\nКлиент: Гость\r\nCкидка 10%:0\r\nОбслуживание 0%:0\r\nИтого: " +
        QString::number(header.total_sum, 'g', 15)));
}

TEST_P(OrderStoreTest, EmptyNotesAreStoredAsEmptyTextOnEveryWrite) {
    // A note never set, one cleared, a kitchen note and a combo element without one, through a new
    // order, a deferred one and a line appended to a stored order.
    order_table_struct cleared = line(102, 1, 40);
    cleared.note = QString("");
    order_table_struct noted = line(104, 1, 100);
    noted.note = "без лука";
    order_table_struct combo = line(103, 1, 300);
    combo.complex = 1;
    complex_array bread;
    bread.item_id = 105;
    bread.count = 1;
    bread.price = 5;
    bread.sum = 5;
    bread.sale_sum = 5;
    combo.complex_array = {bread};
    const order_table_type lines{line(101, 1, 10), cleared, noted, combo};
    order_header_struct header = new_header();
    header.total_sum = total_of(lines);
    header.id = save(header, lines);
    ASSERT_GT(header.id, 0);
    ASSERT_GT(save(header, lines, order_target::deferred), 0);
    ASSERT_TRUE(base->begin_transaction());
    ASSERT_EQ(work->update_to_base(header, {line(101, 2, 10)}, order_target::orders, 1), header.id);
    ASSERT_TRUE(base->commit_transaction());

    // Shows each row as key:'note' or key:NULL, so an empty text and NULL differ.
    const auto notes = [this](const QString& sql) {
        QStringList stored;
        QSqlQuery rows = exec(sql);
        while (rows.next()) {
            stored.append(rows.value(0).toString() + ":" +
                          (rows.value(1).isNull() ? "NULL" : "'" + rows.value(1).toString() + "'"));
        }
        return stored;
    };
    // Item 105 is the combo's element, written right after its combo; the appended 101 comes last.
    EXPECT_EQ(notes("SELECT itemid, note FROM t_order ORDER BY id"),
              (QStringList{"101:''", "102:''", "104:'без лука'", "103:''", "105:''", "101:''"}));
    EXPECT_EQ(notes("SELECT itemid, note FROM t_order_temp ORDER BY id"),
              (QStringList{"101:''", "102:''", "104:'без лука'", "103:''", "105:''"}));
    EXPECT_EQ(notes("SELECT id, note FROM d_order"), QStringList{QString::number(header.id) + ":''"});

    // A row of an older version holds NULL for no note: it loads as one line with the new rows.
    exec(
        "INSERT INTO t_order (orderid, parentid, itemid, price, quantity, sum, salesum, note) "
        "VALUES (?, 0, 101, 10, 4, 40, 40, NULL)",
        {header.id});
    order_table_type loaded;
    // The three 101 lines, 1 + 2 + 4 = 7, load as one undecorated line whether their note is NULL
    // or empty; item 104 keeps its note decoration.
    ASSERT_TRUE(load_order_lines(*work, header.id, {}, order_target::orders, &loaded));
    ASSERT_EQ(loaded.size(), 4u);
    EXPECT_EQ(loaded[0].item_name, "Чай");
    EXPECT_DOUBLE_EQ(loaded[0].count, 7);
    EXPECT_TRUE(loaded[0].note.isEmpty());
    EXPECT_EQ(loaded[2].item_name, "Суп (без лука) ");
}

TEST_P(OrderStoreTest, SumCheckWarnsOnlyAboveOneUnitAndNeverFails) {
    struct sum_case {
        double header;
        double lines;
        const char* message;
    };
    // Only a difference above 1 warns: differences of 1 do not, and 1.01 does in both directions.
    // The message names visible number 5, not id 3.
    const sum_case cases[] = {
        {100, 99, ""},
        {10.1, 11.1, ""},
        {100, 98.99, "Сумма табличной части (98.99) и шапки (100) счета № 5 не совпадает!"},
        {100, 101.01, "Сумма табличной части (101.01) и шапки (100) счета № 5 не совпадает!"},
    };
    for (const sum_case& c : cases) {
        SCOPED_TRACE(c.lines);
        exec("DELETE FROM d_order");
        exec("DELETE FROM t_order");
        exec("INSERT INTO d_order (id, idout, totalsum) VALUES (3, '5', ?)", {c.header});
        // The child row with parentid 17 is left out of the lines' sum, and the 0 row adds
        // nothing.
        exec("INSERT INTO t_order (orderid, parentid, salesum) VALUES (3, 0, ?), (3, 0, 0), (3, 17, 50)",
             {c.lines});
        dialogs->forget();
        // check_sum returns true in every case; the outcome shows only as a dialog.
        EXPECT_TRUE(work->check_sum(3));
        EXPECT_EQ(dialogs->shown(), QString(c.message).isEmpty() ? QStringList{} : QStringList{c.message});
    }
}

TEST_P(OrderStoreTest, SumCheckOfADeferredOrderReadsTheDeferredTables) {
    exec("INSERT INTO d_order_temp (id, idout, totalsum) VALUES (3, '1', 20)");
    exec("INSERT INTO t_order_temp (orderid, parentid, salesum) VALUES (3, 0, 20)");
    // A stored order with the same id and a far larger total; it must not be read.
    exec("INSERT INTO d_order (id, idout, totalsum) VALUES (3, '8', 500)");
    EXPECT_TRUE(work->check_sum(3, order_target::deferred));
    EXPECT_TRUE(dialogs->shown().isEmpty()) << dialogs->shown().join('|').toStdString();
}

TEST_P(OrderStoreTest, SumCheckFailureIsReportedAndPasses) {
    // The query fails, yet the result is still true and the failure is reported in one dialog; the
    // SQLite text adds a further line.
    exec("DROP TABLE t_order");
    EXPECT_TRUE(work->check_sum(3));
    ASSERT_EQ(dialogs->shown().size(), 1);
    const QString expected = on_mariadb() ? "Ошибка при сравнении суммы шапки и табличной части счета... \n\r"
                                          : "Ошибка при сравнении суммы шапки и табличной части счета... \n\r"
                                            "Возможно, потеряна часть данных из-за использования SQLLite\n\r";
    EXPECT_TRUE(dialogs->shown()[0].startsWith(expected)) << dialogs->shown()[0].toStdString();
}

TEST_P(OrderStoreTest, PrintMarkLocksTheOrderAndAsksForASend) {
    RecordingFollowUps followups;
    exec("INSERT INTO d_order (id, printed, idlink_online) VALUES (4, 0, 'online-4')");
    // Sets printed, clears the online link and sets the request's status to 2.
    EXPECT_TRUE(work->set_printed_order(4, db()));
    QSqlQuery stored = exec("SELECT printed, idlink_online FROM d_order WHERE id = 4");
    ASSERT_TRUE(stored.next());
    EXPECT_EQ(stored.value(0).toInt(), 1);
    EXPECT_TRUE(stored.value(1).isNull());
    EXPECT_EQ(followups.calls, QStringList{"set_request_status 4 2"});
    EXPECT_TRUE(dialogs->shown().isEmpty());

    // Ends the open read before the same row is updated again.
    stored.finish();
    followups.failing["set_request_status"] = "нет связи";
    EXPECT_TRUE(work->set_printed_order(4, db())) << "the request's status does not undo the mark";
    EXPECT_EQ(dialogs->shown(),
              QStringList{"Произошла ошибка при установке флага статуса счета в модуле \"Доставка\""});

    dialogs->forget();
    exec("DROP TABLE d_order");
    // Only a failure to write the mark itself returns false.
    EXPECT_FALSE(work->set_printed_order(4, db()));
    EXPECT_EQ(dialogs->shown(), QStringList{"Произошла ошибка при установке флага \"Распечатан\""});
}

TEST_P(OrderStoreTest, SavedOrderLowersOnlyTheOutletsCachedStock) {
    // Both are needed: tracking on and warehouse 9 as the outlet's.
    config.warn_about_remains = 1;
    config.warehouseid = 9;
    exec(
        "INSERT INTO temp_remains (item_id, warehouseid, quantity) VALUES (101, 9, 10), (101, 8, 10), "
        "(102, 9, 0)");
    ASSERT_GT(save(new_header(), {line(101, 3, 10), line(102, 1, 40)}), 0);
    // 10 − 3 = 7 at warehouse 9, while warehouse 8 is untouched.
    EXPECT_DOUBLE_EQ(
        value("SELECT quantity FROM temp_remains WHERE item_id = 101 AND warehouseid = 9").toDouble(), 7);
    EXPECT_DOUBLE_EQ(
        value("SELECT quantity FROM temp_remains WHERE item_id = 101 AND warehouseid = 8").toDouble(), 10);
    EXPECT_DOUBLE_EQ(value("SELECT quantity FROM temp_remains WHERE item_id = 102").toDouble(), 0)
        << "an item without stock is not tracked";

    config.warn_about_remains = 0;
    // With tracking off, the same sale lowers nothing.
    ASSERT_GT(save(new_header(), {line(101, 3, 10)}), 0);
    EXPECT_DOUBLE_EQ(
        value("SELECT quantity FROM temp_remains WHERE item_id = 101 AND warehouseid = 9").toDouble(), 7);
}

TEST_P(OrderStoreTest, SalonAndTariffOrdersGetAFreeBarcode) {
    // The first draw repeats a barcode already on an order, the second is free.
    const QString taken = "123412341234" + QString::number(ean13_check_digit("123412341234"));
    exec("INSERT INTO d_order (barcode, changeid, idout) VALUES (?, 3, '1')", {taken});
    std::vector<int> digits;
    for (int draw = 0; draw < 2; ++draw) {
        for (int i = 0; i < 12; ++i) {
            // The first draw yields 1,2,3,4 repeated, which is the taken code; the second yields
            // 8,7,6,5 repeated. The modulo in the source keeps cycling through these if more
            // digits are drawn.
            digits.push_back(draw == 0 ? (i % 4) + 1 : 8 - (i % 4));
        }
    }
    size_t next = 0;
    work->set_random_source([&](int, int) { return digits.at(next++ % digits.size()); });

    // A salon order (6) gets a barcode; a sales-mode order (4) and a deferred order in interface
    // 11 get none.
    state.interface = 6;
    const int id = save(new_header(), {line(101, 1, 10)});
    const QString barcode = value("SELECT barcode FROM d_order WHERE id = ?", {id}).toString();
    EXPECT_EQ(barcode, "876587658765" + QString::number(ean13_check_digit("876587658765")));

    state.interface = 4;
    const int sale = save(new_header(), {line(101, 1, 10)});
    EXPECT_TRUE(value("SELECT barcode FROM d_order WHERE id = ?", {sale}).isNull());
    state.interface = 11;
    const int deferred = save(new_header(), {line(101, 1, 10)}, order_target::deferred);
    EXPECT_TRUE(value("SELECT barcode FROM d_order_temp WHERE id = ?", {deferred}).isNull());
}

TEST_P(OrderStoreTest, ReductionsNetOutOnLoad) {
    // Two teas and a refusal of one (a negative line with the same unit discount) make one line; a tea at
    // another price keeps its own. Lines come in the order they were first written.
    exec("INSERT INTO d_order (id, idout, changeid) VALUES (6, '1', 10)");
    exec(
        "INSERT INTO t_order (id, orderid, parentid, itemid, price, quantity, sum, discountsum, servicesum, "
        "salesum) VALUES (1, 6, 0, 101, 10, 2, 20, 2, 0, 18), (2, 6, 0, 102, 40, 1, 40, 0, 0, 40), "
        "(3, 6, 0, 101, 10, -1, -10, -1, 0, -9), (4, 6, 0, 101, 12, 1, 12, 0, 0, 12)");
    order_table_struct unsaved = line(105, 1, 5);
    unsaved.status = 1;
    order_table_type lines;
    // The unsaved line passed in is appended after the stored ones.
    ASSERT_TRUE(load_order_lines(*work, 6, {unsaved}, order_target::orders, &lines));
    ASSERT_EQ(lines.size(), 4u);
    // The merged line takes the first row's id: 2 − 1 = 1 tea, sum 10, discount 1, sale 9, and
    // 1/10 = 10%.
    EXPECT_EQ(lines[0].pos_id, 1);
    EXPECT_DOUBLE_EQ(lines[0].count, 1);
    EXPECT_DOUBLE_EQ(lines[0].sum, 10);
    EXPECT_DOUBLE_EQ(lines[0].discount_sum, 1);
    EXPECT_DOUBLE_EQ(lines[0].sale_sum, 9);
    EXPECT_EQ(lines[0].discount_percent, 10);
    EXPECT_EQ(lines[1].item_id, 102);
    EXPECT_DOUBLE_EQ(lines[2].price, 12);
    EXPECT_EQ(lines[3].item_id, 105);
    EXPECT_EQ(lines[3].status, 0) << "unsaved lines stay editable";
}

TEST_P(OrderStoreTest, LineOfADeletedItemLoadsWithItemZero) {
    // Item 999 is not in s_items; loading lines needs no d_order row.
    exec(
        "INSERT INTO t_order (orderid, parentid, itemid, price, quantity, salesum) VALUES (6, 0, 999, 3, 1, "
        "3)");
    order_table_type lines;
    ASSERT_TRUE(load_order_lines(*work, 6, {}, order_target::orders, &lines));
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].item_id, 0);
}

TEST_P(OrderStoreTest, CumulativeDiscountNeedsTheClientsPurchases) {
    struct cumulative_case {
        const char* name;
        double threshold;
        QVariant accumulated;  // null: the client has no row
        double total;
        bool keeps;
    };
    // Read together, the cases compare a client row's sum with the threshold (1000 keeps, 999
    // drops). With no row, the order total is compared instead: 0 ≥ 0 keeps and −10 < −5 drops.
    const cumulative_case cases[] = {
        {"enough bought", 1000, 1500.0, 10, true},
        {"exactly enough", 1000, 1000.0, 10, true},
        {"too little bought", 1000, 999.0, 10, false},
        {"no purchases row", 1000, QVariant(), 10, false},
        {"zero threshold, zero total", 0, QVariant(), 0, true},
        {"negative threshold above the total", -5, QVariant(), -10, false},
    };
    for (const cumulative_case& c : cases) {
        SCOPED_TRACE(c.name);
        exec("DELETE FROM s_discount");
        exec("DELETE FROM r_client_sum");
        exec("DELETE FROM d_order");
        exec("INSERT INTO s_discount (id, useCumulativeDiscount, sumForCumulativeDiscount) VALUES (3, 1, ?)",
             {c.threshold});
        if (!c.accumulated.isNull()) {
            exec("INSERT INTO r_client_sum (clientid, idap, summa) VALUES (7, 1, ?)", {c.accumulated});
        }
        exec(
            "INSERT INTO d_order (id, idout, clientid, discountid, discountpercent, servicepercent, "
            "totalsum) "
            "VALUES (6, '1', 7, 3, 15, 5, ?)",
            {c.total});
        order_header_struct header;
        ASSERT_TRUE(load_order_header(*work, 6, header, order_target::orders));
        // A failed condition zeroes both the discount and the service percent.
        EXPECT_EQ(header.discount_percent, c.keeps ? 15 : 0);
        EXPECT_EQ(header.service_percent, c.keeps ? 5 : 0);
    }
}

TEST_P(OrderStoreTest, AttachedCertificateBecomesASumDiscount) {
    exec("INSERT INTO s_certificates (id, sum) VALUES (4, 500)");
    exec(
        "INSERT INTO s_discount (id, usecertificates, certificateid, usesumdiscount, sumvalue) "
        "VALUES (3, 1, 4, 0, 0)");
    // Order 6 carries certificate 40 and order 7 none.
    exec(
        "INSERT INTO d_order (id, idout, discountid, t_certificate_id) VALUES (6, '1', 3, 40), (7, '2', 3, "
        "0)");
    order_header_struct with_certificate;
    ASSERT_TRUE(load_order_header(*work, 6, with_certificate, order_target::orders));
    // A certificate on the order turns the discount into a sum discount equal to the certificate's
    // 500.
    EXPECT_EQ(with_certificate.use_sum_discount, 1);
    EXPECT_DOUBLE_EQ(with_certificate.sum_value, 500);
    order_header_struct without;
    ASSERT_TRUE(load_order_header(*work, 7, without, order_target::orders));
    EXPECT_EQ(without.use_sum_discount, 0);
    // An unknown id loads nothing and returns false.
    EXPECT_FALSE(load_order_header(*work, 99, without, order_target::orders));
}

TEST_P(OrderStoreTest, ClosedOrderIsFoundByNumberAndClosingDayForResending) {
    // Number 12 is closed only once within the asked day. The other rows are the last second of
    // the day before, the midnight after, and number 13.
    exec(
        "INSERT INTO d_order (id, idout, dtclose, idlink) VALUES (1, '12', '2024-03-04 23:59:59', 'a'), "
        "(2, '12', '2024-03-05 08:00:00', 'b'), (3, '13', '2024-03-05 09:00:00', 'c'), "
        "(4, '12', '2024-03-06 00:00:00', 'd')");
    // The matching row gets its idlink cleared, so it is sent again.
    EXPECT_TRUE(reload_closed_order(*work, QDate(2024, 3, 5), "12"));
    EXPECT_EQ(dialogs->shown(), QStringList{"Счет был успешно перезагружен!"});
    QSqlQuery links = exec("SELECT id FROM d_order WHERE idlink IS NULL");
    ASSERT_TRUE(links.next());
    EXPECT_EQ(links.value(0).toInt(), 2);
    EXPECT_FALSE(links.next());

    dialogs->forget();
    EXPECT_TRUE(reload_closed_order(*work, QDate(2024, 3, 5), "12")) << "already waiting is still found";
    dialogs->forget();
    // On a day with no number 12 closed, the result is false with its own dialog.
    EXPECT_FALSE(reload_closed_order(*work, QDate(2024, 3, 7), "12"));
    EXPECT_EQ(dialogs->shown(), QStringList{"Счет не найден!"});
}
}  // namespace
