/*
 * Tests save_order_of_btn, the save started from the order screen, with and without printing. Each
 * test builds an order from recalculated lines, and RecordingFollowUps answers the table-status,
 * printing, tariff and request calls. The tests check the rows written, the in-memory order
 * afterwards, the calls made and their order, and the dialogs shown. A trigger can refuse the
 * print mark, which shows that the whole save is undone when the mark fails.
 */
#include <gtest/gtest.h>

#include "sales/order_db_fixture.h"
#include "sales/order_saving.h"

namespace {
class OrderSavingTest : public OrderDbTest {
protected:
    sales_order new_order(const order_table_type& lines) {
        sales_order order;
        order.order_header = new_header();
        order.order_table = lines;
        order.order_header.total_sum = total_of(lines);
        // An order with no lines counts as unchanged.
        order.was_modyfied_t = !lines.empty();
        return order;
    }
    // A trigger that refuses marking orders printed.
    void refuse_print_mark() {
        // Each engine needs its own trigger syntax; both abort an update that sets printed to 1.
        if (on_mariadb()) {
            exec(
                "CREATE TRIGGER refuse_mark BEFORE UPDATE ON d_order FOR EACH ROW BEGIN IF NEW.printed = 1 "
                "THEN "
                "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'refused mark'; END IF; END");
        } else {
            exec(
                "CREATE TRIGGER refuse_mark BEFORE UPDATE ON d_order WHEN NEW.printed = 1 "
                "BEGIN SELECT RAISE(ABORT, 'refused mark'); END");
        }
    }

    // Being a fixture member, it is installed for each test; tests read its calls and set its
    // failing map.
    RecordingFollowUps followups;
};
BRISOLA_ON_ENGINES(OrderSavingTest);

TEST_P(OrderSavingTest, WhatASaveWithoutPrintingWrites) {
    struct save_case {
        const char* name;
        int interface;
        int object_id;
        bool with_lines;
        bool modified;
        int orders_written;
    };
    // Only a changed order with lines writes a header, except interface 11 with an object, which
    // writes one even without lines. Every case still returns true.
    const save_case cases[] = {
        {"waiter, lines", 3, 0, true, true, 1},
        {"waiter, no lines", 3, 0, false, true, 0},
        {"waiter, nothing changed", 3, 0, true, false, 0},
        {"tariffed object, no lines", 11, 8, false, false, 1},
        {"tariff mode without an object", 11, 0, false, false, 0},
    };
    for (const save_case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the previous case's order so the count is per case.
        exec("DELETE FROM d_order");
        state.interface = c.interface;
        sales_order order = new_order(c.with_lines ? order_table_type{line(101, 1, 10)} : order_table_type{});
        order.order_header.object_id = c.object_id;
        order.was_modyfied_t = c.modified;
        EXPECT_TRUE(save_order_of_btn(*work, order, 0));
        EXPECT_EQ(count_rows("d_order"), c.orders_written);
        // The in-memory header gets the new id only when a row was written.
        EXPECT_EQ(order.order_header.id != 0, c.orders_written == 1);
        EXPECT_TRUE(dialogs->shown().isEmpty()) << dialogs->shown().join('|').toStdString();
    }
}

TEST_P(OrderSavingTest, SavedNewOrderTakesItsIdAndLocksItsLines) {
    // With both flags on, the table is marked and the sub-order printed after the save.
    config.printsubord = 1;
    config.useTableDesign = 1;
    sales_order order = new_order({line(101, 2, 10), line(102, 1, 40)});
    order.order_header.object_id = 8;
    ASSERT_TRUE(save_order_of_btn(*work, order, 0));
    const int id = order.order_header.id;
    ASSERT_GT(id, 0);
    EXPECT_EQ(count_rows("t_order", QString("orderid = %1").arg(id)), 2);
    for (const order_table_struct& line : order.order_table) {
        // Saved lines are locked in memory with status 1.
        EXPECT_EQ(line.status, 1);
    }
    // The table status call comes before the sub-order print.
    EXPECT_EQ(followups.calls, (QStringList{"set_table_status 8", QString("print_sub_ord %1 sub").arg(id)}));

    // Later only the lines added since go in; the stored ones are re-summed, never inserted again.
    order.order_table.push_back(line(105, 3, 5));
    ASSERT_TRUE(save_order_of_btn(*work, order, 0));
    EXPECT_EQ(count_rows("t_order", QString("orderid = %1").arg(id)), 3);
    EXPECT_EQ(count_rows("d_order"), 1);
}

TEST_P(OrderSavingTest, LineOfADeletedItemNeedsTheOperatorsYes) {
    // Item 0 marks a line whose item no longer exists; the question names row 5, one more than
    // pos_id 4.
    order_table_struct lost = line(0, 1, 10);
    lost.pos_id = 4;
    sales_order order = new_order({line(101, 1, 10), lost});

    dialogs->answer(false, "НЕСУЩЕСТВУЮЩАЯ НОМЕНКЛАТУРНАЯ ПОЗИЦИЯ. НОМЕР СТРОКИ 5. ПРОДОЛЖИТЬ?");
    // Declining aborts the whole save: no header is written and the id stays 0.
    EXPECT_FALSE(save_order_of_btn(*work, order, 0));
    EXPECT_EQ(count_rows("d_order"), 0);
    EXPECT_EQ(order.order_header.id, 0);

    dialogs->answer(true, "НЕСУЩЕСТВУЮЩАЯ НОМЕНКЛАТУРНАЯ ПОЗИЦИЯ. НОМЕР СТРОКИ 5. ПРОДОЛЖИТЬ?");
    EXPECT_TRUE(save_order_of_btn(*work, order, 0));
    EXPECT_EQ(count_rows("t_order"), 2);
}

TEST_P(OrderSavingTest, SaveAndPrintLocksTheOrderThenPrints) {
    config.printsubord = 1;
    config.printorder = 1;
    sales_order order = new_order({line(101, 2, 10)});
    // Argument 1 saves and then prints.
    ASSERT_TRUE(save_order_of_btn(*work, order, 1));
    const int id = order.order_header.id;
    ASSERT_GT(id, 0);
    EXPECT_EQ(order.order_header.printed, 1);
    EXPECT_EQ(order.order_table[0].status, 1);
    EXPECT_EQ(value("SELECT printed FROM d_order WHERE id = ?", {id}).toInt(), 1);
    const QString n = QString::number(id);
    // Follow-ups run in this order: request status 2, tariff session end, sub-order print, then
    // the order print.
    EXPECT_EQ(followups.calls, (QStringList{"set_request_status " + n + " 2", "clear_tariff_session_end " + n,
                                            "print_sub_ord " + n + " sub", "print_order " + n}));
    EXPECT_TRUE(dialogs->shown().isEmpty()) << dialogs->shown().join('|').toStdString();
}

TEST_P(OrderSavingTest, PrintingFailuresDoNotUndoTheSave) {
    config.printsubord = 1;
    config.printorder = 1;
    // Keys match by prefix, so these three calls fail while set_request_status still answers "ok".
    followups.failing["print_sub_ord"] = "принтер кухни не отвечает";
    followups.failing["print_order"] = "нет бумаги";
    followups.failing["clear_tariff_session_end"] = "нет сессии";
    sales_order order = new_order({line(101, 2, 10)});
    // The save still succeeds, and the order stays marked printed.
    EXPECT_TRUE(save_order_of_btn(*work, order, 1));
    EXPECT_EQ(value("SELECT printed FROM d_order").toInt(), 1);
    // One dialog per failed follow-up, in call order; the request status is not in failing and
    // shows none.
    EXPECT_EQ(dialogs->shown(),
              (QStringList{"Ошибка при удалении флага об окончании сессии тарифа... нет сессии",
                           "Счет был сохранен, но произошла ошибка при печати подзаказника!",
                           "Счет был сохранен, но произошла ошибка при печати счета!"}));
}

TEST_P(OrderSavingTest, FailedPrintMarkUndoesTheSaveAndKeepsTheScreensOrder) {
    // The trigger refuses only the update that sets printed, so the order is inserted first and
    // must then be undone.
    refuse_print_mark();
    sales_order order = new_order({line(101, 2, 10)});
    EXPECT_FALSE(save_order_of_btn(*work, order, 1));
    EXPECT_EQ(count_rows("d_order"), 0);
    EXPECT_EQ(count_rows("t_order"), 0);
    EXPECT_EQ(order.order_header.id, 0) << "the operator retries with the same order";
    EXPECT_EQ(order.order_header.printed, 0);
    EXPECT_EQ(order.order_table[0].status, 0);
    EXPECT_EQ(dialogs->shown(), (QStringList{"Произошла ошибка при установке флага \"Распечатан\"",
                                             "Ошибка сохранения счета при печати! "}));
    // No follow-up runs, since they all come after the mark.
    EXPECT_TRUE(followups.calls.isEmpty());
}

TEST_P(OrderSavingTest, PrintingAStoredUnchangedOrderOnlyMarksIt) {
    sales_order order = new_order({line(101, 2, 10)});
    ASSERT_TRUE(save_order_of_btn(*work, order, 0));
    // The order is now unchanged, so the print save only sets the mark and inserts no line.
    order.was_modyfied_t = false;
    ASSERT_TRUE(save_order_of_btn(*work, order, 1));
    EXPECT_EQ(value("SELECT printed FROM d_order").toInt(), 1);
    EXPECT_EQ(count_rows("t_order"), 1);
}
}  // namespace
