/*
 * Tests TFM_SELECT_ITEM, the item picker's controller, directly against a seeded database with no
 * widgets. The fixture adds one group, three menu items, one deleted item and one item kept out of
 * menus, so the tests can check which rows load() hides. The click handlers are then driven to see
 * which row becomes the answer and what done() reports.
 */
#include <gtest/gtest.h>

#include "sales/menu_db_fixture.h"
#include "sales/tfm_select_item.h"

namespace {

class SelectItemTest : public MenuDbTest {
protected:
    void SetUp() override {
        MenuDbTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        exec("INSERT INTO s_units_of_measurement (id, name) VALUES (2, 'кг')");
        add_item({1, "Молочные продукты", 0, 0, 1});
        add_item({201, "Молоко", 1, 520, 0, "4870001000035"});
        add_item({202, "Кефир", 1, 480, 0, "4870001000042"});
        add_item({203, "Сыр молочный", 1, 4200, 0, {}, "A7", {}, 1});
        add_item({204, "Молоко козье", 1, 900, 0, {}, {}, {}, 0, 0, 0, 1});        // deleted
        add_item({205, "Молоко топлёное", 1, 600, 0, {}, {}, {}, 0, 0, 0, 0, 0});  // not for menus
        exec("UPDATE s_items SET measurement = 2 WHERE id = 203");
        // A second barcode for Кефир in s_shtrih, so a search can match more than the main
        // barcode.
        exec("INSERT INTO s_shtrih (itemid, shtrih) VALUES (202, '4870001000080')");
    }

    QStringList names(const TFM_SELECT_ITEM& picker) {
        QStringList listed;
        for (const auto& row : picker.rows()) {
            listed << row.name;
        }
        return listed;
    }
};
BRISOLA_ON_ENGINES(SelectItemTest);

TEST_P(SelectItemTest, ListsItemsForMenusGroupsFirstFilteredByNameOrBarcode) {
    // Names match on any part and regardless of case ("молоч" finds "Молочные продукты" and "Сыр
    // молочный"); a barcode matches the main or an extra one; no match still loads, with no rows.
    const struct {
        QString search;
        QStringList listed;
    } cases[] = {
        {"", {"Молочные продукты", "Кефир", "Молоко", "Сыр молочный"}},
        {"молоч", {"Молочные продукты", "Сыр молочный"}},
        {"4870001000035", {"Молоко"}},
        {"4870001000080", {"Кефир"}},
        {"творог", {}},
    };
    // A new picker per case, so rows from an earlier search cannot carry over.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.search.toStdString());
        TFM_SELECT_ITEM picker(db(), state.base_type);
        ASSERT_TRUE(picker.load(c.search));
        EXPECT_EQ(names(picker), c.listed);
    }
    TFM_SELECT_ITEM picker(db(), state.base_type);
    ASSERT_TRUE(picker.load("сыр"));
    ASSERT_EQ(picker.rows().size(), 1);
    const TFM_SELECT_ITEM::item_row& cheese = picker.rows().first();
    EXPECT_EQ(cheese.code, "A7");
    // The unit name is looked up in s_units_of_measurement through item 203's measurement 2.
    EXPECT_EQ(cheese.unit_name, "кг");
    EXPECT_EQ(cheese.price, 4200);
    EXPECT_EQ(cheese.weight, 1);
}

TEST_P(SelectItemTest, TheHighlightedItemIsTheAnswerAndAGroupIsNone) {
    TFM_SELECT_ITEM picker(db(), state.base_type);
    ASSERT_TRUE(picker.load());
    QList<bool> done;
    QObject::connect(&picker, &TFM_SELECT_ITEM::done, [&done](bool chosen) { done << chosen; });
    picker.btn_selectClick();
    // Row 0 is the group, so select leaves the picker open.
    EXPECT_FALSE(picker.finished()) << "the group row";
    picker.btn_downClick();
    picker.btn_downClick();
    // Down twice and up once leaves row 1, "Кефир", id 202.
    picker.btn_upClick();
    picker.btn_selectClick();
    EXPECT_TRUE(picker.chosen());
    EXPECT_EQ(picker.chosen_id(), 202);
    EXPECT_EQ(picker.chosen_name(), "Кефир");

    TFM_SELECT_ITEM cancelled(db(), state.base_type);
    QObject::connect(&cancelled, &TFM_SELECT_ITEM::done, [&done](bool chosen) { done << chosen; });
    // Cancel works without load() and emits done(false), after the first picker's done(true).
    cancelled.btn_cancelClick();
    EXPECT_TRUE(cancelled.finished());
    EXPECT_FALSE(cancelled.chosen());
    EXPECT_EQ(done, (QList<bool>{true, false}));
}

}  // namespace
