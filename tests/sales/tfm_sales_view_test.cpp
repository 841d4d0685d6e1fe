/*
 * Drives the Qt view of the sales screen against a live TFM_SALES model from SalesScreenTest,
 * checking that widgets mirror the model and that clicks, keys and text edits land in it. Each
 * test opens a screen, wraps it in TFM_SALES_View and acts on child widgets found by object name.
 * It then reads back either widget state or the screen's order_table, ports.calls and dialogs.
 * SalesMenuViewTest seeds a menu tree and a stop list in SetUp, before any test opens a screen.
 * Most checks use isVisibleTo(&view), so they hold whether or not the view has been shown.
 */
#include <gtest/gtest.h>
#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

#include "data/settings_store.h"
#include "sales/menu_captions.h"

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
        // Buttons with an empty caption, and btn_employee and btn_chat_sale, are exempt from the
        // caption match; the visibility check below still covers all of them.
        if (!caption.isEmpty() && name != "btn_employee" && name != "btn_chat_sale") {
            EXPECT_EQ(button->text(), caption);
        }
        // isVisibleTo answers for the unshown view, so this compares what the button would show
        // once the view appears with the visible flag in the screen's control model.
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
    // Column 2 holds the last argument given to add, 2, and column 5 holds the mark "*" for that
    // same line.
    EXPECT_EQ(grid->item(0, 2)->text(), "2");
    EXPECT_EQ(grid->item(0, 5)->text(), "*");

    view.button("btn_pay")->click();
    // Pay reaches the port exactly once, and the grid empties afterwards, so the view redraws from
    // the model after the action.
    EXPECT_EQ(ports.calls, QStringList{"pay_order"});
    EXPECT_EQ(grid->rowCount(), 0);
}

TEST_P(SalesScreenViewTest, KeysReachTheScreenBeforeItsControls) {
    // Without the default bindings neither Delete nor Escape maps to an action, and both checks
    // below would fail.
    insert_default_key_bindings(db());
    std::unique_ptr<TFM_SALES> screen = open_screen(4);
    TFM_SALES_View view(*screen);
    add(*screen, 101, 10);
    QWidget* barcode = view.findChild<QWidget*>("edt_shtrih");
    ASSERT_NE(barcode, nullptr);
    QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
    // Delete goes to the barcode field, not the view; the order emptying shows the screen's
    // binding runs even when a line edit has the key.
    QCoreApplication::sendEvent(barcode, &del);
    EXPECT_TRUE(screen->order_table.empty());

    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(&view, &escape);
    EXPECT_TRUE(screen->finished());
    // Escape both finishes the screen and sets its modal result to kSalesLeftWithoutPrinting.
    EXPECT_EQ(screen->cur_modal_result, kSalesLeftWithoutPrinting);
}

// The outlet sells from its items: the group "Напитки" holding "Чай", and four items at the top, "Сыр"
// on the stop list.
class SalesMenuViewTest : public SalesScreenTest {
protected:
    void SetUp() override {
        SalesScreenTest::SetUp();
        // When the base fixture skipped or failed, none of the statements below run.
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        exec("INSERT INTO s_items (id, name, isgroup, i_useInMenu) VALUES (50, 'Напитки', 1, 1)");
        exec("UPDATE s_items SET i_useInMenu = 1");
        exec("UPDATE s_items SET parentid = 50 WHERE id = 101");
        // Stop-list row for item 102 under apid 1; the tiles below show it as "Сыр" with
        // kStopListMark on a second line.
        exec("INSERT INTO d_stop_list (id, menu_item_id, apid) VALUES (1, 102, 1)");
        config.search_in_menu = 1;
    }
    // menu_tiles() can hold hidden tiles, as the list-mode test shows, so only visible ones are
    // collected, in the order menu_tiles() gives them.
    static QStringList tile_texts(const TFM_SALES_View& view) {
        QStringList texts;
        for (const QPushButton* tile : view.menu_tiles()) {
            if (tile->isVisibleTo(&view)) {
                texts.append(tile->text());
            }
        }
        return texts;
    }
    // Returns the first visible tile whose whole text matches, including any stop-list second
    // line, or nullptr when none does.
    static QPushButton* tile(const TFM_SALES_View& view, const QString& text) {
        for (QPushButton* tile : view.menu_tiles()) {
            if (tile->isVisibleTo(&view) && tile->text() == text) {
                return tile;
            }
        }
        return nullptr;
    }
    // Reads the column's text row by row; every row must have an item in that column.
    static QStringList column(const QTableWidget* grid, int column) {
        QStringList cells;
        for (int row = 0; row < grid->rowCount(); ++row) {
            cells.append(grid->item(row, column)->text());
        }
        return cells;
    }
};
BRISOLA_ON_ENGINES(SalesMenuViewTest);

TEST_P(SalesMenuViewTest, TilesWalkTheGroupsAndAddTheTouchedItem) {
    std::unique_ptr<TFM_SALES> screen = open_screen(4);
    TFM_SALES_View view(*screen);
    // The top level lists the group and the four top items in name order; item 101 sits inside the
    // group and so is absent here.
    EXPECT_EQ(tile_texts(view),
              (QStringList{"Напитки", "Обед", "Суп", "Сыр\n" + QString(kStopListMark), "Хлеб"}));
    // A stop-listed tile stays on the page but disabled, so touching it cannot add the item.
    EXPECT_FALSE(tile(view, "Сыр\n" + QString(kStopListMark))->isEnabled());
    EXPECT_EQ(view.findChild<QPushButton*>("btn_up")->text(), "Вверх 1 из 1");
    // The down caption has two spaces after its word, unlike the up caption; the paging loop in
    // the next test matches this exact form.
    EXPECT_EQ(view.findChild<QPushButton*>("btn_down")->text(), "Вниз  1 из 1");
    EXPECT_EQ(view.findChild<QLabel*>("lbl_page")->text(), "1 из 1");
    EXPECT_FALSE(view.findChild<QLabel*>("lbl_empty_menu")->isVisibleTo(&view));

    tile(view, "Напитки")->click();
    // Inside a group the tiles are "Все", then the group's own tile, then its children.
    EXPECT_EQ(tile_texts(view), (QStringList{"Все", "Напитки", "Чай"}));
    tile(view, "Чай")->click();
    ASSERT_EQ(screen->order_table.size(), 1u);
    EXPECT_EQ(screen->order_table[0].item_name, "Чай");
    EXPECT_EQ(view.findChild<QTableWidget*>("grid_order")->item(0, 1)->text(), "Чай");

    // "Все" returns to the top level, where the group's tile is first again.
    tile(view, "Все")->click();
    EXPECT_EQ(tile_texts(view).first(), "Напитки");
}

TEST_P(SalesMenuViewTest, ResizedMenuPagesByTheTilesThatFit) {
    QStringList cells{"Напитки", "Обед", "Суп", "Сыр\n" + QString(kStopListMark)};
    // Forty extra items, numbered with two zero-padded digits so name order follows number order:
    // "Товар 02" sorts before "Товар 10", where "Товар 2" would sort after it. All forty fall
    // between "Сыр" and "Хлеб", which is why "Хлеб" is appended last.
    for (int n = 1; n <= 40; ++n) {
        const QString name = QString("Товар %1").arg(n, 2, 10, QChar('0'));
        exec("INSERT INTO s_items (id, name, i_useInMenu) VALUES (?, ?, 1)", {1000 + n, name});
        cells.append(name);
    }
    cells.append("Хлеб");
    std::unique_ptr<TFM_SALES> screen = open_screen(4);
    TFM_SALES_View view(*screen);
    // Shown, so each resize gives the tile area real geometry and the number of tiles per page
    // follows from it.
    view.show();
    auto* down = view.findChild<QPushButton*>("btn_down");

    QList<int> tiles_per_page;
    for (const QSize size : {QSize(1366, 768), QSize(1024, 768)}) {
        SCOPED_TRACE(size.width());
        view.resize(size);
        const QStringList first_page = tile_texts(view);
        EXPECT_EQ(screen->menu->tile_count(), first_page.size()) << "the model pages by the tiles shown";
        for (const QPushButton* tile : view.menu_tiles()) {
            if (tile->isVisibleTo(&view)) {
                // Each visible tile must lie wholly inside the tile area, so none is clipped at
                // either size.
                EXPECT_TRUE(view.tile_area()->rect().contains(tile->geometry()))
                    << tile->text().toStdString();
            }
        }
        // Down to the last page: every cell shows, and the captions count the pages walked.
        QStringList seen = first_page;
        int page = 1;
        // The loop stops once the caption reads "N из N" for the page reached; with 45 cells, the
        // ASSERT_LT ends a caption that never reaches its last page instead of looping forever.
        while (down->text() != "Вниз  " + QString::number(page) + " из " + QString::number(page)) {
            ASSERT_LT(page, cells.size());
            down->click();
            ++page;
            seen.append(tile_texts(view));
        }
        EXPECT_EQ(view.findChild<QLabel*>("lbl_page")->text(), QString("%1 из %1").arg(page));
        // Duplicates are dropped so a tile seen on two pages counts once; what remains must equal
        // every cell in name order, so no cell is skipped.
        seen.removeDuplicates();
        EXPECT_EQ(seen, cells);
        tiles_per_page.append(first_page.size());
    }
    EXPECT_GT(tiles_per_page[0], tiles_per_page[1]) << "a wider menu holds more tiles";
}

TEST_P(SalesMenuViewTest, EmptyMenuShowsItsCaption) {
    // Every item leaves the menu, so no tile shows and the empty-menu caption takes their place.
    exec("UPDATE s_items SET i_useInMenu = 0");
    std::unique_ptr<TFM_SALES> screen = open_screen(4);
    TFM_SALES_View view(*screen);
    EXPECT_TRUE(tile_texts(view).isEmpty());
    auto* caption = view.findChild<QLabel*>("lbl_empty_menu");
    EXPECT_TRUE(caption->isVisibleTo(&view));
    EXPECT_EQ(caption->text(), kEmptyMenuCaption);
    // Touching the empty-menu image raises exactly one message.
    view.findChild<QPushButton*>("img_empty_menu")->click();
    EXPECT_EQ(dialogs->shown().size(), 1);
    EXPECT_TRUE(dialogs->shown().first().startsWith("Нет товаров для отображения"));
}

TEST_P(SalesMenuViewTest, ListSearchesAsTypedByTheChosenType) {
    // Item 104 gets the search name "СУП" and item 105 the code 77; the list shows them as "Суп"
    // and "Хлеб".
    exec("UPDATE s_items SET search_item_name = ? WHERE id = 104", {"СУП"});
    exec("UPDATE s_items SET idout = '77' WHERE id = 105");
    std::unique_ptr<TFM_SALES> screen = open_screen(4);
    TFM_SALES_View view(*screen);
    view.findChild<QPushButton*>("btn_menu_type")->click();
    // Switching to the list stores menuType 1 in the settings.
    EXPECT_EQ(read_setting("menuType"), "1");
    auto* list = view.findChild<QTableWidget*>("grid_menu");
    ASSERT_TRUE(list->isVisibleTo(&view));
    EXPECT_FALSE(view.menu_tiles().first()->isVisibleTo(&view));
    QStringList titles;
    for (int index = 0; index < list->columnCount(); ++index) {
        titles.append(list->horizontalHeaderItem(index)->text());
    }
    EXPECT_EQ(titles, (QStringList{"Наименование", "Цена", "Осталось"}));
    // In the list a stop-listed item is prefixed "(СТОП ЛИСТ) " instead of getting a second line.
    EXPECT_EQ(column(list, 0), (QStringList{"Напитки", "Обед", "Суп", "(СТОП ЛИСТ) Сыр", "Хлеб"}));

    auto* search = view.findChild<QLineEdit*>("edt_search");
    search->setText("с");
    // Two edits in a row show the list refilters on each change; "су" leaves only "Суп".
    search->setText("су");
    EXPECT_EQ(column(list, 0), QStringList{"Суп"});

    auto* type = view.findChild<QComboBox*>("btn_search_type");
    ASSERT_TRUE(type->isEnabled());
    type->setCurrentIndex(3);  // "Код товара"
    search->setText("77");
    EXPECT_EQ(column(list, 0), QStringList{"Хлеб"});
    // The signal is emitted directly, without mouse events; row 0 is the filtered "Хлеб", item
    // 105.
    emit list->cellDoubleClicked(0, 0);
    ASSERT_EQ(screen->order_table.size(), 1u);
    EXPECT_EQ(screen->order_table[0].item_id, 105);

    // The search button clears the field, and the list returns to all five rows.
    view.button("btn_search")->click();
    EXPECT_TRUE(search->text().isEmpty());
    EXPECT_EQ(list->rowCount(), 5);

    dialogs->answer_text("77");
    // Image2 asks for text; the answer "77" goes into the field, and the code search type chosen
    // earlier still applies.
    view.button("Image2")->click();
    EXPECT_EQ(search->text(), "77");
    EXPECT_EQ(column(list, 0), QStringList{"Хлеб"});
}

TEST_P(SalesMenuViewTest, CodeAndBarcodeFieldAddTheirItems) {
    exec("UPDATE s_items SET idout = '77' WHERE id = 105");
    exec("UPDATE s_items SET mainShtrih = '4600000000017' WHERE id = 104");
    std::unique_ptr<TFM_SALES> screen = open_screen(4);
    TFM_SALES_View view(*screen);
    EXPECT_EQ(view.button("btn_code_search")->text(), "Поиск по коду");
    // The keypad prompt "Введите код" is answered with 77, so the click adds "Хлеб".
    dialogs->answer_keypad("77", "Введите код");
    view.button("btn_code_search")->click();

    auto* barcode = view.findChild<QLineEdit*>("edt_shtrih");
    barcode->setText("4600000000017");
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    // Return in the barcode field adds the item whose main barcode matches, 104, and clears the
    // field for the next scan.
    QCoreApplication::sendEvent(barcode, &enter);
    EXPECT_TRUE(barcode->text().isEmpty());

    QStringList added;
    for (const order_table_struct& line : screen->order_table) {
        added.append(line.item_name);
    }
    EXPECT_EQ(added, (QStringList{"Хлеб", "Суп"}));
    // Only the keypad prompt appears; the barcode path adds its item without a dialog.
    EXPECT_EQ(dialogs->shown(), QStringList{"Введите код"});
}

}  // namespace
