#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QTableWidget>

#include "sales/tfm_sales_fixture.h"
#include "sales/tfm_sales_view.h"

namespace {

class SalesScreenViewTest : public SalesScreenTest {};
BRISOLA_ON_ENGINES(SalesScreenViewTest);

TEST_P(SalesScreenViewTest, ControlsCarryTheirCaptionsAndReachTheirActions) {
    std::unique_ptr<TFM_SALES> screen = open_screen(4);
    TFM_SALES_View view(*screen);
    add(*screen, 101, 12.5, 2);

    for (const auto& [name, caption] : TFM_SALES::control_captions()) {
        SCOPED_TRACE(name.toStdString());
        QPushButton* button = view.findChild<QPushButton*>(name);
        ASSERT_NE(button, nullptr);
        if (!caption.isEmpty() && name != "btn_employee" && name != "btn_chat_sale") {
            EXPECT_EQ(button->text(), caption);
        }
        EXPECT_EQ(button->isVisibleTo(&view), screen->control(name).visible);
    }

    auto* grid = view.findChild<QTableWidget*>("grid_order");
    ASSERT_NE(grid, nullptr);
    QStringList titles;
    for (int column = 0; column < grid->columnCount(); ++column) {
        titles.append(grid->horizontalHeaderItem(column)->text());
    }
    EXPECT_EQ(titles, sales_grid_columns());
    ASSERT_EQ(grid->rowCount(), 1);
    EXPECT_EQ(grid->item(0, 2)->text(), "2");
    EXPECT_EQ(grid->item(0, 5)->text(), "*");

    view.button("btn_pay")->click();
    EXPECT_EQ(ports.calls, QStringList{"pay_order"});
    EXPECT_EQ(grid->rowCount(), 0);
}

TEST_P(SalesScreenViewTest, KeysReachTheScreenBeforeItsControls) {
    insert_default_key_bindings(db());
    std::unique_ptr<TFM_SALES> screen = open_screen(4);
    TFM_SALES_View view(*screen);
    add(*screen, 101, 10);
    QWidget* barcode = view.findChild<QWidget*>("edt_shtrih");
    ASSERT_NE(barcode, nullptr);
    QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
    QCoreApplication::sendEvent(barcode, &del);
    EXPECT_TRUE(screen->order_table.empty());

    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(&view, &escape);
    EXPECT_TRUE(screen->finished());
    EXPECT_EQ(screen->cur_modal_result, kSalesLeftWithoutPrinting);
}

}  // namespace
