/*
 * Tests menu_sql, the search index and get_remain_count against a small menu written by the
 * fixture. Browsing by parent returns the path to the group first, then its groups, then its
 * items, each sorted by name; searching by name, barcode, plu, code or articul ignores the group.
 * The tests cover both menu mode and menu_id 0, where the items marked for menus are the cells.
 * They also check the time price, stock, stop list and certificate fields of each cell, and that a
 * failed query empties the result and writes the error log.
 */
#include <gtest/gtest.h>
#include <QFile>

#include "sales/menu_db_fixture.h"
#include "sales/menu_query.h"

namespace {

// Cells as "pos_id name price", the way the tests compare them.
QStringList listed(const menu_store_type& cells) {
    QStringList rows;
    for (const menu_struct& c : cells) {
        rows << QString("%1 %2 %3").arg(c.pos_id).arg(c.name).arg(c.price);
    }
    return rows;
}

// The pointer points into cells and stays valid only while that vector is neither changed nor
// destroyed.
const menu_struct* find_cell(const menu_store_type& cells, int pos_id) {
    for (const menu_struct& c : cells) {
        if (c.pos_id == pos_id) {
            return &c;
        }
    }
    return nullptr;
}

// Menu 1: "Напитки" (1) holding "Горячие напитки" (2), and "Десерты" (3), with a few items; menu 2 holds
// tea as well.
class MenuQueryTest : public MenuDbTest {
protected:
    void SetUp() override {
        MenuDbTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        // Item 106 has its twelfth field, deleted, set to 1; the others use the defaults past the
        // price.
        for (const item& i :
             {item{10, "Напитки", 0, 0, 1}, item{11, "Горячие напитки", 10, 0, 1},
              item{12, "Десерты", 0, 0, 1}, item{101, "Чай чёрный", 11, 100},
              item{102, "Кофе латте", 11, 200}, item{103, "Сок яблочный", 10, 150},
              item{104, "Морс клюквенный", 10, 90}, item{105, "Подарочный сертификат", 0, 1000},
              item{106, "Сироп", 10, 20, 0, {}, {}, {}, 0, 0, 0, 1}, item{107, "Торт", 12, 300}}) {
            add_item(i);
        }
        // Menu row ids are the cells' pos_id values, distinct from the item ids, so a listing
        // shows which of the two sources fed it.
        add_menu_row(1, 0, 10, "Напитки", {}, 1);
        add_menu_row(2, 1, 11, "Горячие напитки", {}, 1);
        add_menu_row(3, 0, 12, "Десерты", {}, 1);
        add_menu_row(11, 1, 103, "Сок яблочный", 155);
        // A typed null price, shown as 0 in listings.
        add_menu_row(12, 1, 104, "Морс клюквенный", QVariant(QMetaType::fromType<double>()));
        add_menu_row(13, 1, 106, "Сироп", 25);  // its item is deleted
        add_menu_row(14, 2, 101, "Чай чёрный", 110);
        add_menu_row(15, 2, 102, "Кофе латте", 210);
        add_menu_row(16, 1, 107, "Торт", 310, 0, 1);  // a deleted row
        add_menu_row(17, 0, 105, "Подарочный сертификат", 1000);
        add_menu_row(21, 0, 101, "Чай (меню 2)", 120, 0, 0, 2);
        // Warehouse 2 holds a different quantity, so a cell showing 7 proves only the outlet's
        // warehouse was read.
        set_stock(103, 7);
        set_stock(103, 99, 2);
        put_on_stop_list(104, 555);
        exec("INSERT INTO s_certificates (id, itemid, sum) VALUES (31, 105, 1000)");
    }

    // Browsing passes an empty search text, so the parent picks the group.
    menu_store_type browse(int parent) {
        menu_store_type cells;
        EXPECT_TRUE(menu_sql(source(), cells, parent, QString()));
        return cells;
    }
    // Passes group 2 on purpose: results from outside that group show the search ignores it.
    menu_store_type search(const QString& text, menu_search_type type = menu_search_type::name) {
        menu_store_type cells;
        EXPECT_TRUE(menu_sql(source(), cells, 2, text, type));
        return cells;
    }
};
BRISOLA_ON_ENGINES(MenuQueryTest);

// The top level has no path cells. Inside a group the path comes first as "Все" and each group
// down to the current one, then child groups, then items by name. The deleted row 16 and the row
// of deleted item 106 never appear.
TEST_P(MenuQueryTest, BrowsingShowsTheGroupsRowsGroupsFirstLedByThePathToTheGroup) {
    EXPECT_EQ(listed(browse(0)),
              (QStringList{"3 Десерты 0", "1 Напитки 0", "17 Подарочный сертификат 1000"}));
    EXPECT_EQ(listed(browse(1)), (QStringList{"0 Все 0", "1 Напитки 0", "2 Горячие напитки 0",
                                              "12 Морс клюквенный 0", "11 Сок яблочный 155"}));
    EXPECT_EQ(listed(browse(2)), (QStringList{"0 Все 0", "1 Напитки 0", "2 Горячие напитки 0",
                                              "15 Кофе латте 210", "14 Чай чёрный 110"}));
}

TEST_P(MenuQueryTest, CellsCarryTheirDivisionStockStopListAndCertificate) {
    // Path cells are groups with division -1; row cells take division 3 from the menu row.
    const menu_store_type drinks = browse(1);
    for (int path_cell : {0, 1}) {
        EXPECT_EQ(drinks[path_cell].isgroup, 1);
        EXPECT_EQ(drinks[path_cell].division_id, -1);
    }
    const menu_struct* juice = find_cell(drinks, 11);
    ASSERT_NE(juice, nullptr);
    EXPECT_EQ(juice->item_id, 103);
    EXPECT_EQ(juice->division_id, 3);
    EXPECT_EQ(juice->remain_count, 7) << "the outlet's warehouse only";
    EXPECT_EQ(juice->in_stop_list, 0);
    const menu_struct* morse = find_cell(drinks, 12);
    ASSERT_NE(morse, nullptr);
    EXPECT_EQ(morse->in_stop_list, 1) << "whatever the id of the stop-list row";
    EXPECT_EQ(morse->remain_count, 0);

    const auto top = browse(0);
    const menu_struct* certificate = find_cell(top, 17);
    ASSERT_NE(certificate, nullptr);
    EXPECT_EQ(certificate->certificate, 1);
    EXPECT_EQ(certificate->certificate_id, 31);

    // The next browse builds a new source, so warehouse 0 is already in effect.
    config.warehouseid = 0;
    EXPECT_EQ(find_cell(browse(1), 11)->remain_count, 0) << "no warehouse, no stock";
}

// The window covers the test clock's time and lists item 101 for outlet 1, so tea shows 99. At
// 13:00, after the window's end time, the menu price 110 returns.
TEST_P(MenuQueryTest, TheTimePriceInForceReplacesTheMenuPrice) {
    // The test clock stands at Tuesday 2024-03-05 09:07:02.
    exec(
        "INSERT INTO s_time_price (id, datebegin, dateend, timestart, timeend, two) "
        "VALUES (1, '2024-03-01 00:00:00', '2024-03-31 23:59:59', '08:00:00', '12:00:00', 1)");
    exec("INSERT INTO t_time_price_ap (timepriceid, idautomatedpoint) VALUES (1, 1)");
    exec("INSERT INTO t_time_price_items (timepriceid, itemid, price) VALUES (1, 101, 99)");
    // mid(3) drops the three path cells.
    EXPECT_EQ(listed(browse(2)).mid(3), (QStringList{"15 Кофе латте 210", "14 Чай чёрный 99"}));
    clock->set(QDateTime(QDate(2024, 3, 5), QTime(13, 0)));
    EXPECT_EQ(listed(browse(2)).mid(3), (QStringList{"15 Кофе латте 210", "14 Чай чёрный 110"}));
}

TEST_P(MenuQueryTest, WithoutAMenuTheItemsMarkedForMenusAreTheCells) {
    // With no menu the cells come from s_items: pos_id is the item id, the price is the item's
    // own, and groups are browsed by item id, as with 11 below.
    config.menu_id = 0;
    exec("UPDATE s_items SET i_useInMenu = 0 WHERE id = 102");
    EXPECT_EQ(listed(browse(0)),
              (QStringList{"12 Десерты 0", "10 Напитки 0", "105 Подарочный сертификат 1000"}));
    const menu_store_type hot = browse(11);
    EXPECT_EQ(listed(hot),
              (QStringList{"0 Все 0", "10 Напитки 0", "11 Горячие напитки 0", "101 Чай чёрный 100"}));
    // Division comes from i_printer, which add_item sets to 7.
    EXPECT_EQ(hot.back().division_id, 7) << "the item's own printer";
    EXPECT_EQ(listed(search("сироп")), QStringList()) << "deleted items are never cells";
}

// A NULL parent counts as top level, like parent 0.
TEST_P(MenuQueryTest, TopLevelRowsWithoutAParentAreShownAtTheTop) {
    exec("UPDATE t_menu_items SET parentid = NULL WHERE id = 3");
    EXPECT_EQ(listed(browse(0)),
              (QStringList{"3 Десерты 0", "1 Напитки 0", "17 Подарочный сертификат 1000"}));
}

// Runs each search twice, first without and then with the search index, which stays made for the
// second pass; results must agree either way.
TEST_P(MenuQueryTest, NameSearchIsCaseFreeIgnoresTheGroupAndStopsAtSixty) {
    // articul "tea-g" lets the article search below match "A-G" regardless of case.
    add_item({120, "ЧАЙ ЗЕЛЁНЫЙ", 12, 80, 0, {}, {}, {}, 0, 0, 0, 0, 1, "tea-g"});
    add_menu_row(30, 3, 120, "ЧАЙ ЗЕЛЁНЫЙ", 85);
    // Seventy pies exceed kMenuSearchLimit, so the search must stop at the first sixty by name.
    for (int n = 1; n <= 70; ++n) {
        add_item({1000 + n, QString("Пирожок №%1").arg(n, 2, 10, QChar('0')), 12, 50});
        add_menu_row(1000 + n, 3, 1000 + n, QString("Пирожок №%1").arg(n, 2, 10, QChar('0')), 55);
    }
    for (const bool indexed : {false, true}) {
        SCOPED_TRACE(indexed ? "with the search index" : "scanning");
        if (indexed) {
            QString error;
            ASSERT_TRUE(ensure_menu_search_index(db(), state.base_type, &error)) << error.toStdString();
        }
        EXPECT_EQ(listed(search("чай")), (QStringList{"30 ЧАЙ ЗЕЛЁНЫЙ 85", "14 Чай чёрный 110"}));
        EXPECT_EQ(listed(search("ча")), (QStringList{"30 ЧАЙ ЗЕЛЁНЫЙ 85", "14 Чай чёрный 110"}))
            << "shorter than the indexed fragments";
        EXPECT_EQ(listed(search("зелёный")), QStringList{"30 ЧАЙ ЗЕЛЁНЫЙ 85"});
        EXPECT_EQ(listed(search("A-G")), QStringList{"30 ЧАЙ ЗЕЛЁНЫЙ 85"}) << "by article";
        EXPECT_EQ(listed(search("клюкв")).join(","), "12 Морс клюквенный 0") << "stop-listed items are found";
        // The wildcard characters match only themselves, and no name holds them.
        for (const char* wildcards : {"%", "_", "_%_"}) {
            EXPECT_EQ(listed(search(wildcards)), QStringList()) << "plain characters: " << wildcards;
        }
        const menu_store_type pies = search("пирожок");
        ASSERT_EQ(pies.size(), size_t(kMenuSearchLimit));
        EXPECT_EQ(pies.front().name, "Пирожок №01");
        EXPECT_EQ(pies.back().name, "Пирожок №60");
    }
}

// Barcodes match whole, on the item's main barcode or an extra s_shtrih row; plu needs a number;
// code matches idout; articul matches case-free as a fragment.
TEST_P(MenuQueryTest, ListSearchesByBarcodePluCodeAndArticle) {
    add_item({130, "Вода", 0, 60, 0, "4870001000073", "A-130", 5, 0, 0, 0, 0, 1, "wat-1"});
    add_item({131, "Вода с газом", 0, 70, 0, {}, "131", {}, 0, 0, 0, 0, 1, "wat-2"});
    add_menu_row(40, 0, 130, "Вода", 65);
    add_menu_row(41, 0, 131, "Вода с газом", 75);
    exec("INSERT INTO s_shtrih (itemid, shtrih) VALUES (131, '4870001000080')");
    const struct {
        menu_search_type type;
        QString text;
        QStringList found;
    } cases[] = {
        {menu_search_type::barcode, "4870001000073", {"40 Вода 65"}},
        {menu_search_type::barcode, "4870001000080", {"41 Вода с газом 75"}},
        {menu_search_type::barcode, "487000100007", {}},
        {menu_search_type::plu, "5", {"40 Вода 65"}},
        {menu_search_type::plu, "пять", {}},
        {menu_search_type::code, "A-130", {"40 Вода 65"}},
        {menu_search_type::code, "10", {}},  // a group's code
        {menu_search_type::articul, "WAT", {"40 Вода 65", "41 Вода с газом 75"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(listed(search(c.text, c.type)), c.found) << c.text.toStdString();
    }
}

// The index must track inserts, renames, deletes and restores of items without being rebuilt.
TEST_P(MenuQueryTest, TheSearchIndexFollowsEveryChangeOfTheItems) {
    QString error;
    ASSERT_TRUE(ensure_menu_search_index(db(), state.base_type, &error)) << error.toStdString();
    // A second call must succeed on an index that already exists.
    ASSERT_TRUE(ensure_menu_search_index(db(), state.base_type, &error)) << "a second call finds it made";
    add_item({140, "Лимонад", 0, 90});
    add_menu_row(50, 0, 140, "Лимонад", 95);
    EXPECT_EQ(listed(search("лимон")), QStringList{"50 Лимонад 95"});
    exec("UPDATE s_items SET name = 'Квас', search_item_name = 'КВАС' WHERE id = 140");
    EXPECT_EQ(listed(search("лимон")), QStringList());
    // Search matches the item's name, but the cell keeps the menu row's name.
    EXPECT_EQ(listed(search("квас")), QStringList{"50 Лимонад 95"}) << "the menu row keeps its name";
    exec("UPDATE s_items SET mark_deleted = 1 WHERE id = 140");
    EXPECT_EQ(listed(search("квас")), QStringList()) << "deleted";
    exec("UPDATE s_items SET mark_deleted = 0 WHERE id = 140");
    EXPECT_EQ(listed(search("квас")), QStringList{"50 Лимонад 95"}) << "restored";
    exec("DELETE FROM s_items WHERE id = 140");
    EXPECT_EQ(listed(search("квас")), QStringList());
    // In no-menu mode an item deleted before the index was made must stay unfound, while live
    // items are found with their item id and price.
    config.menu_id = 0;
    EXPECT_EQ(listed(search("сироп")), QStringList()) << "deleted before the index was made";
    EXPECT_EQ(listed(search("латте")), QStringList{"102 Кофе латте 200"});
}

// Stock is read from the config's warehouse on each call; no row or warehouse 0 gives 0.
TEST_P(MenuQueryTest, StockIsTheRowOfTheOutletsWarehouse) {
    EXPECT_EQ(get_remain_count(source(), 103), 7);
    EXPECT_EQ(get_remain_count(source(), 101), 0) << "no row";
    config.warehouseid = 2;
    EXPECT_EQ(get_remain_count(source(), 103), 99);
    config.warehouseid = 0;
    EXPECT_EQ(get_remain_count(source(), 103), 0);
}

TEST_P(MenuQueryTest, AFailingQueryIsLoggedAndLeavesNoCells) {
    // Sends the error log to the test's directory, where the log file is then opened.
    qputenv("BRISOLA_DOCUMENTS_DIR", dir.path().toUtf8());
    // Dropping a joined table makes the menu query fail on every engine.
    exec("DROP TABLE d_stop_list");
    // One cell beforehand shows a failed query clears cells rather than leaving old ones.
    menu_store_type cells(1);
    EXPECT_FALSE(menu_sql(source(), cells, 1, QString()));
    EXPECT_TRUE(cells.empty());
    qunsetenv("BRISOLA_DOCUMENTS_DIR");
    QFile log(dir.path() + "/Brisola_Error.log");
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(log.readAll()).contains("Ошибка выполнения запроса при выборе меню! "));
}

}  // namespace
