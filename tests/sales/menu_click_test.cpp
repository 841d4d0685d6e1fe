/*
 * Tests menu_model::menuClick on a one-level menu built from the fixture's items, in each database
 * engine. A touch finds the cell of an item id and clicks it with a RecordingOrder. The test then
 * compares the outcome, what the order recorded as added or asked, and the dialogs shown; queued
 * dialog answers stand in for the keypad and row choosers. Cases that change the interface or the
 * menu data call model.reset(), since menu() builds the model once and keeps it.
 */
#include <gtest/gtest.h>

#include "sales/menu_db_fixture.h"
#include "sales/menu_model.h"

namespace {

// Menu 1 at the top level: juice (stock 7), water with a pack-of-six variant, apples sold by weight, a
// massage (a service), a lunch combo, a gift certificate, and soup on the stop list.
class MenuClickTest : public MenuDbTest {
protected:
    // Menu rows are added with a price of 0 and then copied from s_items, so each cell's price is
    // the item's own. Water gets variants at 359.6 and 60 without a barcode, plus a barcode row
    // the chooser must not show. The certificate item 108 gets certificate 31 worth 1000.
    void SetUp() override {
        MenuDbTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        add_item({103, "Сок яблочный", 0, 150});
        add_item({104, "Вода", 0, 60});
        add_item({105, "Яблоки", 0, 900, 0, {}, {}, {}, 1});
        add_item({106, "Массаж", 0, 5000, 0, {}, {}, {}, 0, 0, 1});
        add_item({107, "Обед", 0, 1200, 0, {}, {}, {}, 0, 1});
        add_item({108, "Сертификат", 0, 1000});
        add_item({109, "Суп", 0, 400});
        int row = 10;
        for (int item_id : {103, 104, 105, 106, 107, 108, 109}) {
            add_menu_row(row++, 0, item_id, exec_name(item_id), 0);
        }
        exec(
            "UPDATE t_menu_items SET price = (SELECT price FROM s_items WHERE s_items.id = "
            "t_menu_items.itemid)");
        set_stock(103, 7);
        exec("INSERT INTO s_units_of_measurement (id, name) VALUES (1, 'шт'), (3, 'упак')");
        exec(
            "INSERT INTO s_shtrih (itemid, shtrih, measureid, price) VALUES (104, '', 3, 359.6), "
            "(104, NULL, 1, 60), (104, '4870001000080', 1, 60)");
        exec("INSERT INTO s_certificates (id, itemid, sum) VALUES (31, 108, 1000)");
        put_on_stop_list(109, 900);
    }

    QString exec_name(int item_id) {
        QSqlQuery query = exec("SELECT name FROM s_items WHERE id = ?", {item_id});
        return query.next() ? query.value(0).toString() : QString();
    }

    // The menu at the top level; the cell of an item by its id.
    menu_model& menu() {
        // Built on first use and reused afterwards; tests that change the interface or the menu
        // rows reset it so the cells are read again.
        if (!model) {
            model = std::make_unique<menu_model>(db(), state, config);
            EXPECT_TRUE(model->menu_sql(0, QString()));
        }
        return *model;
    }
    // Returns -1 with a recorded failure when the item has no cell.
    int cell_of(int item_id) {
        const menu_store_type& cells = menu().menu_store;
        for (size_t i = 0; i < cells.size(); ++i) {
            if (cells[i].item_id == item_id) {
                return static_cast<int>(i);
            }
        }
        ADD_FAILURE() << "no cell for item " << item_id;
        return -1;
    }
    menu_click_outcome touch(int item_id) { return menu().menuClick(cell_of(item_id), order); }

    std::unique_ptr<menu_model> model;
    RecordingOrder order;
};
BRISOLA_ON_ENGINES(MenuClickTest);

// A plain item is added once at the cell's price of 150 and shows nothing.
TEST_P(MenuClickTest, AnItemIsAddedOnceAtItsCellPrice) {
    EXPECT_EQ(touch(103), menu_click_outcome::added);
    EXPECT_EQ(order.added, QStringList{"menu 103 x1 at 150 unit 0  elements 0 certificate 0"});
    EXPECT_TRUE(dialogs->shown().isEmpty());
}

// A stop-listed touch is ignored silently. After a group row is added, the model is rebuilt with
// four tiles a page, and the group sorts first. Opening it goes to parent 2, page 1, with soup in
// the third cell; cell 0 there is the "Все" entry leading back to parent 0.
TEST_P(MenuClickTest, StopListedCellsDoNotReactAndGroupsOpen) {
    EXPECT_EQ(touch(109), menu_click_outcome::ignored);
    EXPECT_TRUE(order.added.isEmpty());
    EXPECT_TRUE(dialogs->shown().isEmpty());

    add_item({20, "Супы", 0, 0, 1});
    add_menu_row(2, 0, 20, "Супы", {}, 1);
    add_menu_row(30, 2, 109, "Суп", 400);
    model.reset();
    menu().set_tile_count(4);
    ASSERT_EQ(menu().menuClick(0, order), menu_click_outcome::group_opened) << "groups come first";
    EXPECT_EQ(menu().paging.cur_parent_id, 2);
    EXPECT_EQ(menu().paging.now_page, 1);
    ASSERT_EQ(menu().menu_store.size(), 3u);
    EXPECT_EQ(menu().menu_store[2].name, "Суп");
    EXPECT_EQ(menu().menuClick(0, order), menu_click_outcome::group_opened) << "\"Все\"";
    EXPECT_EQ(menu().paging.cur_parent_id, 0);
}

// Interfaces 4 and 6 sell a certificate with the instance number from order.certificate (77, 78);
// cancelling adds nothing, and interface 3 refuses. The certificate must be alone: other lines
// block it, and an existing certificate line blocks both a second certificate and any other item.
TEST_P(MenuClickTest, CertificatesAreSoldAloneInSalesRolesOnly) {
    order_table_struct certificate_line;
    certificate_line.item_id = 108;
    certificate_line.certificate_id = 55;
    order_table_struct juice_line;
    juice_line.item_id = 103;
    juice_line.count = 1;
    const struct {
        const char* name;
        int interface;
        order_table_type lines;
        std::optional<int> instance;
        int touched;
        QString message;
        QStringList added;
    } cases[] = {
        {"sold", 4, {}, 77, 108, {}, {"menu 108 x1 at 1000 unit 0  elements 0 certificate 77"}},
        {"salon", 6, {}, 78, 108, {}, {"menu 108 x1 at 1000 unit 0  elements 0 certificate 78"}},
        {"dialog cancelled", 4, {}, std::nullopt, 108, {}, {}},
        {"waiter", 3, {}, 77, 108, "Сертификат нельзя продать в текущем интерфейсе...", {}},
        {"other lines",
         4,
         {juice_line},
         77,
         108,
         "Нельзя продать сертификат если в счете имеются другие позиции...",
         {}},
        {"a second certificate",
         4,
         {certificate_line},
         77,
         108,
         "В счете можно продать только один сертификат...",
         {}},
        {"anything after a certificate",
         4,
         {certificate_line},
         77,
         103,
         "В счете можно продать только один сертификат...",
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        state.interface = c.interface;
        model.reset();
        order = RecordingOrder();
        order.lines = c.lines;
        order.certificate = c.instance;
        dialogs->forget();
        touch(c.touched);
        EXPECT_EQ(dialogs->shown(), c.message.isEmpty() ? QStringList() : QStringList{c.message});
        EXPECT_EQ(order.added, c.added);
    }
}

// Without a picker, the combo is refused after the order is asked. A picked quantity of 0 is
// rejected with a message. Quantity 2 adds one line at the picked 1350, with both elements.
TEST_P(MenuClickTest, ACombosQuantityAndPriceComeFromItsPicker) {
    EXPECT_EQ(touch(107), menu_click_outcome::refused) << "no picker installed: cancelled";
    EXPECT_EQ(order.asked, QStringList{"combo 107"});

    order.combo = combo_pick{{complex_array{}, complex_array{}}, 1350, 0};
    touch(107);
    EXPECT_EQ(dialogs->shown(), QStringList{"Нельзя добавить нулевое количество товара!"});

    order.combo->quantity = 2;
    EXPECT_EQ(touch(107), menu_click_outcome::added);
    EXPECT_EQ(order.added, QStringList{"menu 107 x2 at 1350 unit 0  elements 2 certificate 0"});
}

// Choosing row 0, the pack at 359.6, adds it at 360 with unit 3, and the cell is marked as having
// variants. Cancelling the chooser still adds the item, at the cell's 60 and with no unit.
TEST_P(MenuClickTest, UnitVariantsGiveTheUnitAndAWholePrice) {
    dialogs->answer_row(0, "Ед. Изм");
    EXPECT_EQ(touch(104), menu_click_outcome::added);
    ASSERT_EQ(dialogs->row_requests().size(), 1u);
    EXPECT_EQ(dialogs->row_requests()[0].columns, (QStringList{"Ед. Изм", "Цена"}));
    EXPECT_EQ(dialogs->row_requests()[0].rows, (QList<QStringList>{{"упак", "359.6"}, {"шт", "60"}}))
        << "rows without a barcode only";
    EXPECT_EQ(menu().menu_store[cell_of(104)].has_specification, 1);

    dialogs->answer_row(std::nullopt);
    touch(104);
    EXPECT_EQ(order.added, (QStringList{"menu 104 x1 at 360 unit 3 упак elements 0 certificate 0",
                                        "menu 104 x1 at 60 unit 0  elements 0 certificate 0"}))
        << "cancelled: the cell's price and no unit";
}

// Weighed apples are always asked for a quantity, with decimals allowed; other items are asked
// only with askCount 1, and without decimals. 1000000 is the largest quantity accepted. Zero, a
// negative number, a comma decimal and a cancelled keypad add nothing, unlike a scan, where a
// failed answer counts as one.
TEST_P(MenuClickTest, TheQuantityIsAskedForWeighedItemsOrWhenTheOutletAsks) {
    const struct {
        const char* name;
        int ask_count;
        int item;
        QString typed;  // empty: not asked
        QStringList added;
    } cases[] = {
        {"one piece", 0, 103, {}, {"menu 103 x1 at 150 unit 0  elements 0 certificate 0"}},
        {"weighed", 0, 105, "0.75", {"menu 105 x0.75 at 900 unit 0  elements 0 certificate 0"}},
        {"asked", 1, 103, "3", {"menu 103 x3 at 150 unit 0  elements 0 certificate 0"}},
        {"the largest", 1, 103, "1000000", {"menu 103 x1000000 at 150 unit 0  elements 0 certificate 0"}},
        {"too many", 1, 103, "1000001", {}},
        {"nothing", 1, 103, "0", {}},
        {"negative", 0, 105, "-1", {}},
        {"not a number", 1, 103, "1,5", {}},
        {"cancelled", 1, 103, "", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        config.askCount = c.ask_count;
        order = RecordingOrder();
        dialogs->forget();
        // Item 105 is the weighed one, so it is asked even when askCount is 0.
        const bool asked = c.ask_count == 1 || c.item == 105;
        if (asked) {
            dialogs->answer_keypad(c.typed, "Введите количество");
        }
        touch(c.item);
        EXPECT_EQ(order.added, c.added);
        ASSERT_EQ(dialogs->keypad_requests().size(), asked ? 1u : 0u);
        if (asked) {
            EXPECT_EQ(dialogs->keypad_requests()[0].decimals, c.item == 105);
        }
    }
}

// The order already holds 5 juices against a stock of 7. Typing 2 reaches 7 and passes, while
// typing 3 reaches 8 and raises the question, which quotes the typed 3, not the total. With sales
// below stock forbidden, 3 is refused without a question, but 2 still goes through.
TEST_P(MenuClickTest, StockBelowTheOrderedQuantityIsQuestionedOrRefused) {
    config.warn_about_remains = 1;
    order_table_struct juice_line;
    juice_line.item_id = 103;
    juice_line.count = 5;
    const QString question =
        "\"Сок яблочный\" выбрали (3) больше чем есть на складе (7) ... Хотите продолжить?";
    const QString refusal =
        "\"Сок яблочный\" нехватает на складе! Функцию запрета продажи можно выключить в управленческой "
        "части "
        "системы, в торговой точке!";
    const struct {
        const char* name;
        int forbid;
        QString typed;
        std::optional<bool> answer;
        QStringList shown;
        bool added;
    } cases[] = {
        {"enough", 0, "2", {}, {"Введите количество"}, true},
        {"confirmed", 0, "3", true, {"Введите количество", question}, true},
        {"declined", 0, "3", false, {"Введите количество", question}, false},
        {"forbidden", 1, "3", {}, {"Введите количество", refusal}, false},
        {"enough although forbidden", 1, "2", {}, {"Введите количество"}, true},
    };
    config.askCount = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        config.not_allow_negative_remains_sale = c.forbid;
        order = RecordingOrder();
        order.lines = {juice_line};
        dialogs->forget();
        dialogs->answer_keypad(c.typed);
        if (c.answer) {
            dialogs->answer(*c.answer, "Хотите продолжить?");
        }
        touch(103);
        EXPECT_EQ(dialogs->shown(), c.shown);
        EXPECT_EQ(order.added.size(), c.added ? 1 : 0);
    }
}

// With no warehouse the stock counts as 0, so even one juice raises the question, and declining
// refuses it. The massage, a service, is added without a question. Forbidding negative sales turns
// the question into a refusal.
TEST_P(MenuClickTest, WithoutAWarehouseEveryItemButServicesIsQuestioned) {
    config.warn_about_remains = 1;
    config.warehouseid = 0;
    dialogs->answer(false, "\"Сок яблочный\" выбрали (1) больше чем есть на складе (0)");
    EXPECT_EQ(touch(103), menu_click_outcome::refused);
    EXPECT_EQ(touch(106), menu_click_outcome::added) << "a service";
    config.not_allow_negative_remains_sale = 1;
    EXPECT_EQ(touch(103), menu_click_outcome::refused);
    EXPECT_EQ(
        dialogs->shown().last(),
        "\"Сок яблочный\" нехватает на складе! Функцию запрета продажи можно выключить в управленческой "
        "части системы, в торговой точке!");
}

}  // namespace
