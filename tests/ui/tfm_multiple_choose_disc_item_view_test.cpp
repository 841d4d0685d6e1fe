#include <gtest/gtest.h>
#include <QHeaderView>
#include <QTableView>

#include "support/qt_printers.h"
#include "ui/tfm_multiple_choose_disc_item_view.h"
#include "ui/view_helpers.h"

namespace {
row_choice_request orders() {
    row_choice_request request;
    request.columns = {"Счет №", "Гостей"};
    request.rows = {{"101", "2"}, {"102", "4"}, {"103", "1"}};
    request.current = 1;
    return request;
}

TEST(TFM_MULTIPLE_CHOOSE_DISC_ITEM_View, GridShowsTheSetAndTheChosenRowIsAccepted) {
    TFM_MULTIPLE_CHOOSE_DISC_ITEM controller(orders());
    TFM_MULTIPLE_CHOOSE_DISC_ITEM_View view(controller);
    view.show();
    auto* grid = view.findChild<QTableView*>("grid_rows");
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->model()->rowCount(), 3);
    EXPECT_EQ(grid->model()->headerData(0, Qt::Horizontal).toString(), "Счет №");
    EXPECT_EQ(grid->currentIndex().row(), 1) << "opens on the given row";
    EXPECT_EQ(visible_captions(&view), QStringList({"Принять", "Отмена"}));
    grid->selectRow(2);
    button_with(&view, "Принять")->click();
    EXPECT_EQ(controller.result(), 2);
    EXPECT_FALSE(view.isVisible());
}

TEST(TFM_MULTIPLE_CHOOSE_DISC_ITEM_View, CallerCaptionsAndKeys) {
    row_choice_request tariffs = orders();
    tariffs.accept_caption = "Выбрать";
    for (const int key : {Qt::Key_Return, Qt::Key_Escape}) {
        TFM_MULTIPLE_CHOOSE_DISC_ITEM controller(tariffs);
        TFM_MULTIPLE_CHOOSE_DISC_ITEM_View view(controller);
        view.show();
        EXPECT_EQ(visible_captions(&view), QStringList({"Выбрать", "Отмена"}));
        press_key(&view, key);
        EXPECT_TRUE(controller.finished());
        EXPECT_EQ(controller.result(), key == Qt::Key_Return ? std::optional<int>(1) : std::nullopt);
    }
}
}  // namespace
