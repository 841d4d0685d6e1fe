/*
 * Tests the row chooser controller. It holds a grid of rows, keeps the selected row inside the
 * set, and answers the row index on accept or nothing on cancel; the first answer is final.
 */
#include <gtest/gtest.h>

#include "support/qt_printers.h"
#include "ui/tfm_multiple_choose_disc_item.h"

namespace {
// The third row has only one cell, so the grid shows an empty string for its second column.
row_choice_request prices(int current = 0) {
    row_choice_request request;
    request.columns = {"Цена", "Тип цены"};
    request.rows = {{"120.00", "Розничная"}, {"100.00", "Оптовая"}, {"90.00"}};
    request.current = current;
    return request;
}

TEST(TFM_MULTIPLE_CHOOSE_DISC_ITEM, AcceptGivesTheSelectedRowAndCancelGivesNone) {
    TFM_MULTIPLE_CHOOSE_DISC_ITEM accepted(prices());
    accepted.select(2);
    // 7 is outside the three rows, so the selection is ignored and stays at 2.
    accepted.select(7);
    accepted.accept();
    EXPECT_EQ(accepted.result(), 2) << "a row outside the set is not selected";

    TFM_MULTIPLE_CHOOSE_DISC_ITEM cancelled(prices(1));
    cancelled.cancel();
    // Cancel has already finished the chooser, so the later accept cannot turn the empty answer
    // into a row.
    cancelled.accept();
    EXPECT_TRUE(cancelled.finished());
    EXPECT_EQ(cancelled.result(), std::nullopt);

    row_choice_request empty = prices();
    empty.rows.clear();
    TFM_MULTIPLE_CHOOSE_DISC_ITEM nothing(empty);
    nothing.accept();
    EXPECT_EQ(nothing.result(), std::nullopt) << "an empty set has nothing to choose";
}

TEST(TFM_MULTIPLE_CHOOSE_DISC_ITEM, OpensOnTheGivenRowKeptInsideTheSet) {
    // The starting row is clamped into the set: 9 becomes the last row, 2, and -3 becomes row 0.
    for (const auto& [current, selected] : {std::pair{1, 1}, std::pair{9, 2}, std::pair{-3, 0}}) {
        EXPECT_EQ(TFM_MULTIPLE_CHOOSE_DISC_ITEM(prices(current)).selected(), selected) << current;
    }
}

TEST(TFM_MULTIPLE_CHOOSE_DISC_ITEM, GridShowsTheColumnsAndEmptyCellsForShortRows) {
    TFM_MULTIPLE_CHOOSE_DISC_ITEM choice(prices());
    const row_choice_model& model = choice.model();
    EXPECT_EQ(model.rowCount(), 3);
    EXPECT_EQ(model.columnCount(), 2);
    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), "Тип цены");
    EXPECT_EQ(model.data(model.index(1, 1)).toString(), "Оптовая");
    EXPECT_EQ(model.data(model.index(2, 1)).toString(), "");
}
}  // namespace
