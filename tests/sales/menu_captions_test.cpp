/*
 * Tests the text helpers that caption menu tiles and list rows, decide whether the menu is drawn
 * for an interface, and show help for an empty menu. Each case builds a cell with a fixed price of
 * 12.5 and compares the helpers' strings under the outlet's stock settings.
 */
#include <gtest/gtest.h>

#include "data/outlet_config.h"
#include "sales/menu_captions.h"
#include "support/db_fixture.h"

namespace {

menu_struct cell(const QString& name, double stock, int isgroup = 0, int service = 0, int stop = 0) {
    menu_struct c;
    c.name = name;
    c.price = 12.5;
    c.remain_count = stock;
    c.isgroup = isgroup;
    c.isservice = service;
    c.in_stop_list = stop;
    return c;
}

// Stock leads the name only when the outlet warns about remains. Whole numbers show without
// decimals, 1.25 and -2 show as they are, and a missing warehouse replaces the number. Services
// and groups show the bare name. A stop-listed cell keeps its stock, gets a mark and takes no
// touch.
TEST(MenuCaptions, TilesLeadItemsWithTheirStockWhenTheOutletWarnsAboutIt) {
    const struct {
        const char* name;
        int warn;
        int warehouse;
        menu_struct shown;
        QString text;
        QString mark;
        bool touchable;
    } cases[] = {
        {"whole stock", 1, 1, cell("Чай", 12), "(12) Чай", "", true},
        {"fractional stock", 1, 1, cell("Сыр", 1.25), "(1.25) Сыр", "", true},
        {"negative stock", 1, 1, cell("Сыр", -2), "(-2) Сыр", "", true},
        {"no warehouse", 1, 0, cell("Чай", 0), "(Склад не выбран) Чай", "", true},
        {"no warning", 0, 1, cell("Чай", 12), "Чай", "", true},
        {"a service", 1, 1, cell("Стрижка", 0, 0, 1), "Стрижка", "", true},
        {"a group", 1, 1, cell("Напитки", 0, 1), "Напитки", "", true},
        {"stop-listed", 1, 1, cell("Суп", 3, 0, 0, 1), "(3) Суп", "В СТОП ЛИСТЕ", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ap_config_struct config;
        config.warn_about_remains = c.warn;
        config.warehouseid = c.warehouse;
        EXPECT_EQ(menu_tile_text(c.shown, config), c.text);
        EXPECT_EQ(menu_tile_mark(c.shown), c.mark);
        EXPECT_EQ(menu_cell_touchable(c.shown), c.touchable);
    }
}

// The stock column's title follows the warning setting. Rows put the stop list in front of the
// name and leave price and stock blank for groups.
TEST(MenuCaptions, ListRowsMarkTheStopListAndLeaveGroupsWithoutPrice) {
    ap_config_struct config;
    config.warehouseid = 1;
    EXPECT_EQ(menu_list_columns(config), (QStringList{"Наименование", "Цена", "Осталось"}));
    config.warn_about_remains = 1;
    EXPECT_EQ(menu_list_columns(config), (QStringList{"Наименование", "Цена", "Остаток на складе"}));

    EXPECT_EQ(menu_list_row(cell("Чай", 4), config), (QStringList{"Чай", "12.5", "4"}));
    EXPECT_EQ(menu_list_row(cell("Суп", 2.5, 0, 0, 1), config),
              (QStringList{"(СТОП ЛИСТ) Суп", "12.5", "2.5"}));
    EXPECT_EQ(menu_list_row(cell("Напитки", 0, 1), config), (QStringList{"Напитки", "", ""}));
    config.warehouseid = 0;
    EXPECT_EQ(menu_list_row(cell("Чай", 0), config), (QStringList{"Чай", "12.5", "(Склад не выбран)"}));
}

// Interfaces 2 and 5 never draw the menu; 3 and 11 draw it only while the order is unprinted; 4
// and 6 draw it either way.
TEST(MenuCaptions, TheMenuIsHiddenOnCashScreensAndOnPrintedWaiterOrders) {
    const struct {
        int interface;
        bool printed;
        bool drawn;
    } cases[] = {
        {2, false, false}, {5, false, false}, {3, false, true}, {3, true, false},
        {11, true, false}, {11, false, true}, {4, true, true},  {6, false, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(menu_is_drawn(c.interface, c.printed), c.drawn) << c.interface << " printed " << c.printed;
    }
}

class EmptyMenuHelp : public ProgramTest {};

// Only menu_id switches the message to the designer text. Both messages carry help that starts
// with HELP: and contains a step numbered 3 on its own CRLF line.
TEST_F(EmptyMenuHelp, TellsWhereItemsAreSetUpForTheMenuOrTheMenuDesigner) {
    ap_config_struct config;
    show_empty_menu_help(config);
    config.menu_id = 4;
    show_empty_menu_help(config);
    ASSERT_EQ(dialogs->requests().size(), 2u);
    EXPECT_EQ(dialogs->requests()[0].text, "Нет товаров для отображения");
    EXPECT_EQ(dialogs->requests()[1].text, "Нет товаров для отображения. Используется \"Дизайнер меню\"");
    for (const message_request& request : dialogs->requests()) {
        EXPECT_TRUE(request.mode.startsWith("HELP: ")) << request.mode.toStdString();
        EXPECT_TRUE(request.mode.contains("\r\n3) ")) << request.mode.toStdString();
    }
}

}  // namespace
