/*
 * Checks the deferred orders kept in d_order_temp and t_order_temp, in sales mode. It covers
 * saving and resaving them, restoring them as tabs after a restart, reopening one and deleting
 * one. Orders are built from recalculated lines with their total set and the modified flag on,
 * then saved through save_order_to_temp. They are read back through the same loaders as stored
 * orders, using the deferred target.
 */
#include <gtest/gtest.h>

#include "sales/order_db_fixture.h"
#include "sales/order_deferred.h"
#include "sales/order_loading.h"
#include "sales/order_saving.h"

namespace {
class DeferredOrderTest : public OrderDbTest {
protected:
    void SetUp() override {
        OrderDbTest::SetUp();
        // Interface 4 replaces the 3 that the base setup sets.
        state.interface = 4;
    }
    sales_order new_order(const order_table_type& lines) {
        sales_order order;
        order.order_header = new_header();
        order.order_table = lines;
        order.order_header.total_sum = total_of(lines);
        order.was_modyfied_t = true;
        return order;
    }
    // The terminal restarted: new modules on the same database.
    void restart() {
        // The working module is dropped before the database module it was built on. It is
        // recreated only after the new connection and the logs database are up.
        work.reset();
        base.reset();
        base = std::make_unique<TDM_BASE>(state);
        base->set_quit_handler([] {});
        ASSERT_TRUE(reconnect());
        ASSERT_TRUE(base->connectToLogsDb());
        work = std::make_unique<TDM_WORK_BASE>(*base, state);
        work->set_config(&config);
    }
    // What opening a tab does.
    sales_order open_tab(int id) {
        sales_order order;
        // EXPECT rather than ASSERT because this helper returns a value; a failed load still
        // returns the partly filled order.
        EXPECT_TRUE(load_order_header(*work, id, order.order_header, order_target::deferred));
        EXPECT_TRUE(load_order_lines(*work, id, {}, order_target::deferred, &order.order_table));
        return order;
    }
};
BRISOLA_ON_ENGINES(DeferredOrderTest);

TEST_P(DeferredOrderTest, DeferredOrdersSurviveARestart) {
    sales_order first = new_order({line(101, 2, 10), line(102, 1, 40)});
    const int id = save_order_to_temp(*work, first);
    ASSERT_GT(id, 0);
    EXPECT_EQ(first.order_header.id, id);
    sales_order second = new_order({line(105, 1, 5)});
    // Employee 0, so this tab's caption names no employee.
    second.order_header.employee_id = 0;
    const int other = save_order_to_temp(*work, second);
    ASSERT_GT(other, 0);
    EXPECT_EQ(count_rows("d_order"), 0) << "deferred orders are not the shift's orders";

    restart();
    const std::vector<deferred_tab> tabs = restoreTempOrders(*work);
    // One tab per deferred order in save order, numbered from 1 in the caption, followed by an
    // extra tab with order id 0.
    ASSERT_EQ(tabs.size(), 3u);
    EXPECT_EQ(tabs[0].order_id, id);
    EXPECT_EQ(tabs[0].caption, "Отложенный счет №1 Анна");
    EXPECT_EQ(tabs[1].order_id, other);
    EXPECT_EQ(tabs[1].caption, "Отложенный счет №2 НЕ ВЫБРАНО");
    EXPECT_EQ(tabs[2].order_id, 0);
    EXPECT_EQ(tabs[2].caption, "+");

    const sales_order reopened = open_tab(id);
    EXPECT_EQ(reopened.order_header.id, id);
    // 2 × 10 + 1 × 40 = 60.
    EXPECT_DOUBLE_EQ(reopened.order_header.total_sum, 60);
    ASSERT_EQ(reopened.order_table.size(), 2u);
    EXPECT_EQ(reopened.order_table[0].item_id, 101);
    EXPECT_DOUBLE_EQ(reopened.order_table[0].count, 2);
    for (const order_table_struct& line : reopened.order_table) {
        // Deferred lines load with status 0, temp 1 and temp_status 1, unlike stored lines, which
        // load with status 1, temp 0 and temp_status -1.
        EXPECT_EQ(line.status, 0) << "a deferred order stays editable";
        EXPECT_EQ(line.temp, 1);
        EXPECT_EQ(line.temp_status, 1);
    }
}

TEST_P(DeferredOrderTest, ResavingInsertsOnlyLinesAddedSinceLoading) {
    sales_order order = new_order({line(101, 2, 10)});
    const int id = save_order_to_temp(*work, order);
    ASSERT_GT(id, 0);

    sales_order reopened = open_tab(id);
    reopened.order_table.push_back(line(105, 1, 5));
    reopened.order_header.total_sum = total_of(reopened.order_table);
    reopened.was_modyfied_t = true;
    EXPECT_EQ(save_order_to_temp(*work, reopened), id);
    EXPECT_EQ(count_rows("t_order_temp"), 2);
    // A second save with no new lines keeps the same id and adds no row.
    EXPECT_EQ(save_order_to_temp(*work, reopened), id) << "saved twice from the same screen";
    EXPECT_EQ(count_rows("t_order_temp"), 2);
    // 2 × 10 + 1 × 5 = 25.
    EXPECT_DOUBLE_EQ(value("SELECT totalsum FROM d_order_temp").toDouble(), 25);
    EXPECT_TRUE(dialogs->shown().isEmpty()) << dialogs->shown().join('|').toStdString();
}

TEST_P(DeferredOrderTest, NothingToDeferGivesZero) {
    sales_order untouched = new_order({line(101, 1, 10)});
    // An order with lines but no change gives 0, and so does a modified order without lines.
    untouched.was_modyfied_t = false;
    EXPECT_EQ(save_order_to_temp(*work, untouched), 0);
    sales_order empty = new_order({});
    EXPECT_EQ(save_order_to_temp(*work, empty), 0);
    EXPECT_EQ(count_rows("d_order_temp"), 0);
    const std::vector<deferred_tab> tabs = restoreTempOrders(*work);
    ASSERT_EQ(tabs.size(), 1u);
    EXPECT_EQ(tabs[0].order_id, 0);
    // With no deferred order, the single tab has id 0 and a caption of its own instead of the
    // extra tab's.
    EXPECT_EQ(tabs[0].caption, "Новый счет");
}

TEST_P(DeferredOrderTest, DeletingADeferredOrderTakesItsLines) {
    sales_order kept = new_order({line(101, 1, 10)});
    sales_order dropped = new_order({line(102, 1, 40), line(105, 2, 5)});
    const int kept_id = save_order_to_temp(*work, kept);
    const int dropped_id = save_order_to_temp(*work, dropped);
    // Removes the header and both lines of the dropped order only.
    Delete_temp_order(*work, dropped_id);
    EXPECT_EQ(count_rows("d_order_temp"), 1);
    EXPECT_EQ(count_rows("t_order_temp"), 1);
    EXPECT_EQ(value("SELECT id FROM d_order_temp").toInt(), kept_id);
}
}  // namespace
