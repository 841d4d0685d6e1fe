/*
 * Tests TFM_SELECT_ITEM_View, the dialog over the picker controller. The tests check that its grid
 * follows the controller's rows and highlight in both directions, and that run_select_item_dialog
 * returns whether an item was chosen. For the modal runs, on_picker scripts the open dialog from
 * inside its own event loop, and double_click sends the mouse sequence a real double click would.
 */
#include <gtest/gtest.h>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <functional>

#include "sales/menu_db_fixture.h"
#include "sales/tfm_select_item_view.h"

namespace {

// Plays `script` on the picker once its modal loop runs; a window the script leaves open is closed
// with a failure, so a broken script cannot hang the suite.
void on_picker(const std::function<void(TFM_SELECT_ITEM_View&)>& script) {
    // A zero timer fires only once an event loop runs, which in the modal cases is the dialog's
    // own loop, so the dialog is already the active modal widget.
    QTimer::singleShot(0, [script] {
        auto* view = qobject_cast<TFM_SELECT_ITEM_View*>(QApplication::activeModalWidget());
        if (view == nullptr) {
            ADD_FAILURE() << "no picker is open";
            return;
        }
        script(*view);
        if (view->isVisible()) {
            ADD_FAILURE() << "the picker stayed open";
            view->done(QDialog::Rejected);
        }
    });
}

void double_click(QTableWidget& grid, int row) {
    // The centre of the row's name cell, in viewport coordinates, because the viewport is what
    // receives the mouse events.
    const QPoint inside = grid.visualItemRect(grid.item(row, 1)).center();
    QWidget* surface = grid.viewport();
    const QPointF global = surface->mapToGlobal(QPointF(inside));
    // Press, release, double-click, release is the order Qt delivers for a real double click;
    // releases carry no held button.
    for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease,
                                    QEvent::MouseButtonDblClick, QEvent::MouseButtonRelease}) {
        QMouseEvent event(type, QPointF(inside), global, Qt::LeftButton,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(surface, &event);
    }
}

// A dairy group with three items for menus; the picker's rules are tested with its controller.
class SelectItemViewTest : public MenuDbTest {
protected:
    void SetUp() override {
        MenuDbTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        exec("INSERT INTO s_units_of_measurement (id, name) VALUES (2, 'кг')");
        add_item({1, "Молочные продукты", 0, 0, 1});
        add_item({201, "Молоко", 1, 520, 0, "4870001000035"});
        // A fractional price, so the grid's price format is checked beyond whole numbers.
        add_item({202, "Кефир", 1, 480.5, 0, "4870001000042"});
        add_item({203, "Сыр молочный", 1, 4200, 0, {}, "A7", {}, 1});
        exec("UPDATE s_items SET measurement = 2 WHERE id = 203");
    }

    static QStringList column(const QTableWidget* grid, int column) {
        QStringList cells;
        for (int row = 0; row < grid->rowCount(); ++row) {
            cells << grid->item(row, column)->text();
        }
        return cells;
    }
};
BRISOLA_ON_ENGINES(SelectItemViewTest);

TEST_P(SelectItemViewTest, TheListShowsThePickersRowsAndFollowsTheSearch) {
    TFM_SELECT_ITEM picker(db(), state.base_type);
    ASSERT_TRUE(picker.load());
    TFM_SELECT_ITEM_View view(picker);
    EXPECT_EQ(view.findChild<QLabel*>("lbl_search")->text(), "Поиск:");
    const struct {
        QString name;
        QString caption;
    } buttons[] = {
        {"btn_up", "Вверх"}, {"btn_down", "Вниз"}, {"btn_select", "Выбрать"}, {"btn_cancel", "Отмена"}};
    for (const auto& b : buttons) {
        ASSERT_NE(view.button(b.name), nullptr) << b.name.toStdString();
        EXPECT_EQ(view.button(b.name)->text(), b.caption);
    }

    auto* grid = view.findChild<QTableWidget*>("grid_items");
    QStringList titles;
    for (int c = 0; c < grid->columnCount(); ++c) {
        titles << grid->horizontalHeaderItem(c)->text();
    }
    EXPECT_EQ(titles, TFM_SELECT_ITEM_View::columns());
    ASSERT_EQ(grid->rowCount(), picker.rows().size());
    EXPECT_EQ(column(grid, 1), (QStringList{"Молочные продукты", "Кефир", "Молоко", "Сыр молочный"}));
    // Column 2 shows the main barcode; the group and item 203 have none and show empty.
    EXPECT_EQ(column(grid, 2), (QStringList{"", "4870001000042", "4870001000035", ""}));
    // Whole prices show without decimals, and 480.5 keeps its one place.
    EXPECT_EQ(column(grid, 4), (QStringList{"", "480.5", "520", "4200"})) << "a group has no price";
    EXPECT_EQ(column(grid, 3).last(), "кг");
    EXPECT_EQ(column(grid, 0).last(), "A7");
    // Only item 203, added with its weight flag set, shows "Да".
    EXPECT_EQ(column(grid, 5), (QStringList{"", "", "", "Да"}));

    view.findChild<QLineEdit*>("edt_search")->setText("4870001000035");
    EXPECT_EQ(column(grid, 1), QStringList{"Молоко"});
    // The edit goes through the picker: its rows narrow to one, and the grid redraws from them.
    EXPECT_EQ(picker.rows().size(), 1);
}

TEST_P(SelectItemViewTest, TouchesMoveTheHighlightAndChooseTheItem) {
    TFM_SELECT_ITEM picker(db(), state.base_type);
    ASSERT_TRUE(picker.load());
    TFM_SELECT_ITEM_View view(picker);
    auto* grid = view.findChild<QTableWidget*>("grid_items");
    EXPECT_EQ(grid->currentRow(), 0);
    view.button("btn_down")->click();
    view.button("btn_down")->click();
    EXPECT_EQ(picker.current(), 2);
    EXPECT_EQ(grid->currentRow(), 2) << "the view shows the picker's highlight";
    // Moving the grid's current cell updates the picker, the reverse direction of the buttons.
    grid->setCurrentCell(1, 0);
    EXPECT_EQ(picker.current(), 1);
    QKeyEvent up(QEvent::KeyPress, Qt::Key_Up, Qt::NoModifier);
    // Up goes to the dialog, not the grid, and still moves the picker's highlight.
    QCoreApplication::sendEvent(&view, &up);
    EXPECT_EQ(picker.current(), 0);

    TFM_SELECT_ITEM chosen(db(), state.base_type);
    ASSERT_TRUE(chosen.load());
    // A double click on row 1 chooses "Кефир" and closes the dialog, so run_select_item_dialog
    // returns true.
    on_picker(
        [](TFM_SELECT_ITEM_View& open) { double_click(*open.findChild<QTableWidget*>("grid_items"), 1); });
    EXPECT_TRUE(run_select_item_dialog(chosen));
    EXPECT_EQ(chosen.chosen_id(), 202);
    EXPECT_EQ(chosen.chosen_name(), "Кефир");

    TFM_SELECT_ITEM cancelled(db(), state.base_type);
    ASSERT_TRUE(cancelled.load());
    on_picker([](TFM_SELECT_ITEM_View& open) {
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QCoreApplication::sendEvent(&open, &escape);
    });
    // Escape rejects the dialog; the call returns false and the picker counts as finished.
    EXPECT_FALSE(run_select_item_dialog(cancelled));
    EXPECT_TRUE(cancelled.finished());
}

}  // namespace
