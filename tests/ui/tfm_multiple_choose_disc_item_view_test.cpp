/*
 * Tests the grid view of the row chooser. The grid shows the controller's model and opens on the
 * requested row. Selecting a row in the grid moves the controller's selection, which the accept
 * button or Return then answers. A caller's on_key handler sees each key before the grid and the
 * view. It can accept, cancel, swallow the key, or pass it on for normal handling.
 */
#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QTableView>

#include "support/qt_printers.h"
#include "ui/tfm_multiple_choose_disc_item_view.h"
#include "ui/view_helpers.h"

namespace {
// Starts on row 1, so an accept without moving answers 1.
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
    // Selecting the grid row feeds the controller, so accepting answers 2 rather than the starting
    // row 1.
    grid->selectRow(2);
    button_with(&view, "Принять")->click();
    EXPECT_EQ(controller.result(), 2);
    EXPECT_FALSE(view.isVisible());
}

TEST(TFM_MULTIPLE_CHOOSE_DISC_ITEM_View, CallerCaptionsAndKeys) {
    row_choice_request tariffs = orders();
    tariffs.accept_caption = "Выбрать";
    // Return accepts the starting row 1 and Escape cancels. The accept button takes the caller's
    // caption, while "Отмена" stays built in.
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

// A caller's key handler (a picker's key bindings) sees every key first, the grid's included.
TEST(TFM_MULTIPLE_CHOOSE_DISC_ITEM_View, TheCallersKeyHandlerComesFirst) {
    // current is the grid row expected after the key, checked only when the chooser has not
    // finished.
    struct key_case {
        const char* name;
        int key;
        bool finished;
        std::optional<int> result;
        int current;
    };
    const key_case cases[] = {
        {"bound to choosing", Qt::Key_F6, true, 1, 1},
        {"bound to closing", Qt::Key_F7, true, std::nullopt, 1},
        {"taken and discarded", Qt::Key_Return, false, std::nullopt, 1},
        {"left to the grid", Qt::Key_Down, false, std::nullopt, 2},
    };
    for (const key_case& c : cases) {
        SCOPED_TRACE(c.name);
        row_choice_request request = orders();
        // accept and cancel answer the chooser, taken swallows the key, and pass lets the grid
        // handle it as usual.
        request.on_key = [](int key) {
            switch (key) {
                case Qt::Key_F6:
                    return row_choice_key::accept;
                case Qt::Key_F7:
                    return row_choice_key::cancel;
                case Qt::Key_Down:
                    return row_choice_key::pass;
                default:
                    return row_choice_key::taken;
            }
        };
        TFM_MULTIPLE_CHOOSE_DISC_ITEM controller(request);
        TFM_MULTIPLE_CHOOSE_DISC_ITEM_View view(controller);
        view.show();
        auto* grid = view.findChild<QTableView*>("grid_rows");
        grid->setFocus();
        QKeyEvent press(QEvent::KeyPress, c.key, Qt::NoModifier);
        // The key goes straight to the grid, which has focus, so the test proves the handler runs
        // before the grid's own key handling.
        QCoreApplication::sendEvent(grid, &press);
        EXPECT_EQ(controller.finished(), c.finished);
        EXPECT_EQ(controller.result(), c.result);
        if (!c.finished) {
            EXPECT_EQ(grid->currentIndex().row(), c.current);
        }
    }
}
}  // namespace
