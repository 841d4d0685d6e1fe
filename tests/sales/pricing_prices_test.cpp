/*
 * Tests price selection against seeded tables: which timed price rule is in force for the outlet,
 * how menu cells and order lines are repriced by a price type, the price-choice dialog, position
 * discounts by item or parent group, and the zero-price block. The PriceTables fixture sets outlet
 * 7, loads the pricing tables, and builds each price_source from the database, base type, outlet
 * and a menu id. add_rule and add_menu seed rows that the tests then query against the test clock.
 * ZeroPriceBlock reads no tables and checks only the config flag and the message shown.
 */
#include <gtest/gtest.h>
#include <vector>

#include "data/outlet_config.h"
#include "sales/discounts_position.h"
#include "sales/price_choice.h"
#include "sales/price_repricing.h"
#include "sales/price_time_rule.h"
#include "sales/price_types.h"
#include "sales/price_zero_block.h"
#include "sales/pricing.h"
#include "support/db_fixture.h"

namespace {

// The test clock stands at Tuesday 2024-03-05 09:07:02; the outlet is 7.
class PriceTables : public DbTest {
protected:
    void SetUp() override {
        // Outlet 7 is set so that source() and the default outlet of rule_row agree; load_tables
        // names every table the tests below write or read.
        DbTest::SetUp();
        state.idap = 7;
        load_tables({"s_items", "t_menu_items", "r_prices_types", "s_prices_types", "s_time_price",
                     "t_time_price_ap", "t_time_price_items", "t_discount_items"});
    }

    // A menu_id of 0 prices rows as bare items, as the repricing test shows.
    price_source source(int menu_id = 1) const { return {db(), state.base_type, state.idap.load(), menu_id}; }

    // One s_time_price row plus its outlet link; outlet defaults to 7 so that a rule belongs to
    // the fixture's outlet unless a case says otherwise.
    struct rule_row {
        int id;
        const char* begin;
        const char* end;
        const char* start;
        const char* finish;
        const char* day;  // the one weekday flag set
        int outlet = 7;
    };

    void add_rule(const rule_row& rule) {
        // The weekday is a column name, so it is spliced in with arg rather than bound; only that
        // flag is set to 1. In these tests "two" matches the Tuesday clock and "seven" a Sunday.
        exec(QString("INSERT INTO s_time_price (id, datebegin, dateend, timestart, timeend, %1) "
                     "VALUES (?, ?, ?, ?, ?, 1)")
                 .arg(rule.day),
             {rule.id, rule.begin, rule.end, rule.start, rule.finish});
        // Without this link the rule belongs to no outlet, which the "another outlet's" case
        // relies on.
        exec("INSERT INTO t_time_price_ap (timepriceid, idautomatedpoint) VALUES (?, ?)",
             {rule.id, rule.outlet});
    }

    // Three items on menu 1 (rows 101-103), a time rule in force giving item 3 a price of 42, and price
    // type 5 ("Оптовая") with three dated prices of item 1, the last not yet in force. Type 6 ("VIP")
    // prices only an item that is not on the menu.
    void add_menu() {
        // Base prices in s_items are what cells get when there is no menu: 50, 30 and 40.
        for (const QVariantList& item : {QVariantList{1, "Кофе", 50}, {2, "Чай", 30}, {3, "Сок", 40}}) {
            exec("INSERT INTO s_items (id, name, price) VALUES (?, ?, ?)", item);
        }
        for (const QVariantList& row : {QVariantList{101, 1, 55}, {102, 2, 35}, {103, 3, 45}}) {
            exec("INSERT INTO t_menu_items (id, menuid, itemid, price) VALUES (?, 1, ?, ?)", row);
        }
        // Rule 1 covers the test clock: March, 08:00 to 12:00, Tuesday.
        add_rule({1, "2024-03-01 00:00:00", "2024-03-31 23:59:59", "08:00:00", "12:00:00", "two"});
        exec("INSERT INTO t_time_price_items (timepriceid, itemid, price) VALUES (1, 3, 42)");
        exec("INSERT INTO s_prices_types (id, name) VALUES (5, 'Оптовая'), (6, 'VIP')");
        // At the clock's 2024-03-05, the in-force price of item 1 is 65, dated 2024-03-01. The 70
        // price starts in April, and 60 applies only before March.
        for (const QVariantList& row : {QVariantList{1, 60, "2024-01-01 00:00:00"},
                                        {1, 65, "2024-03-01 00:00:00"},
                                        {1, 70, "2024-04-01 00:00:00"}}) {
            exec("INSERT INTO r_prices_types (pricetypeid, itemid, price, dt) VALUES (5, ?, ?, ?)", row);
        }
        exec(
            "INSERT INTO r_prices_types (pricetypeid, itemid, price, dt) VALUES (6, 9, 1, '2024-01-01 "
            "00:00:00')");
    }
};
// Instantiates the parameterised fixture so that each TEST_P below runs.
BRISOLA_ON_ENGINES(PriceTables);

TEST_P(PriceTables, TheTimeRuleInForceIsTheFirstMatchingOneOfTheOutlet) {
    const struct {
        const char* name;
        std::vector<rule_row> rules;
        int expected;
    } cases[] = {
        {"in force", {{3, "2024-03-01 00:00:00", "2024-03-31 00:00:00", "08:00:00", "12:00:00", "two"}}, 3},
        {"bounds included",
         {{3, "2024-03-05 09:07:02", "2024-03-05 09:07:02", "09:07:02", "09:07:02", "two"}},
         3},
        {"starts tomorrow",
         {{3, "2024-03-06 00:00:00", "2024-03-31 00:00:00", "08:00:00", "12:00:00", "two"}},
         0},
        {"ended yesterday",
         {{3, "2024-02-01 00:00:00", "2024-03-04 23:59:59", "08:00:00", "12:00:00", "two"}},
         0},
        {"starts later today",
         {{3, "2024-03-01 00:00:00", "2024-03-31 00:00:00", "10:00:00", "12:00:00", "two"}},
         0},
        {"ended this morning",
         {{3, "2024-03-01 00:00:00", "2024-03-31 00:00:00", "07:00:00", "09:00:00", "two"}},
         0},
        {"not on Tuesdays",
         {{3, "2024-03-01 00:00:00", "2024-03-31 00:00:00", "08:00:00", "12:00:00", "one"}},
         0},
        {"Sunday flag",
         {{3, "2024-03-01 00:00:00", "2024-03-31 00:00:00", "08:00:00", "12:00:00", "seven"}},
         0},
        {"another outlet's",
         {{3, "2024-03-01 00:00:00", "2024-03-31 00:00:00", "08:00:00", "12:00:00", "two", 8}},
         0},
        {"the lower id of two",
         {{4, "2024-03-01 00:00:00", "2024-03-31 00:00:00", "08:00:00", "12:00:00", "two"},
          {3, "2024-03-01 00:00:00", "2024-03-31 00:00:00", "09:00:00", "10:00:00", "two"}},
         3},
    };
    for (const auto& c : cases) {
        // Both tables are cleared so that no case sees the rules of the one before it.
        exec("DELETE FROM s_time_price");
        exec("DELETE FROM t_time_price_ap");
        for (const rule_row& rule : c.rules) {
            add_rule(rule);
        }
        // 0 means that no rule is in force.
        EXPECT_EQ(active_time_price_rule(source()), c.expected) << c.name;
    }
    // The rules left by the last case carry the Tuesday flag, so none is in force on this Sunday.
    clock->set(QDateTime(QDate(2024, 3, 10), QTime(11, 0)));  // a Sunday
    EXPECT_EQ(active_time_price_rule(source()), 0) << "Sunday flag, on a Sunday";
}

// Stands for one row of the menu query: position id, item id and current price.
struct cell {
    int pos_id;
    int item_id;
    double price;
};

std::vector<double> prices_of(const std::vector<cell>& cells) {
    std::vector<double> prices;
    for (const cell& c : cells) {
        prices.push_back(c.price);
    }
    return prices;
}

TEST_P(PriceTables, CellsTakeTheMostRecentPriceOfTheTypeOrTheirMenuPriceAgain) {
    add_menu();
    const int rule = active_time_price_rule(source());
    ASSERT_EQ(rule, 1);
    // As the menu query leaves them: menu prices, the time price for item 3.
    std::vector<cell> cells{{101, 1, 55}, {102, 2, 35}, {103, 3, 42}};

    // Type 5: item 1 takes its latest in-force price, 65. Item 2 has no type-5 price and keeps its
    // menu 35. Item 3 keeps the time price 42.
    ASSERT_TRUE(reprice_cells(cells, source(), rule, 5));
    EXPECT_EQ(prices_of(cells), (std::vector<double>{65, 35, 42}))
        << "type 5: item 1's latest price in force";

    // Type 6 prices only item 9, so item 1 falls back to its menu 55 instead of keeping 65.
    // Repricing recomputes from the menu and time rule rather than only overwriting.
    ASSERT_TRUE(reprice_cells(cells, source(), rule, 6));
    EXPECT_EQ(prices_of(cells), (std::vector<double>{55, 35, 42}))
        << "type 6 prices none: menu or time again";

    // Without a menu the rows are the items themselves.
    std::vector<cell> items{{1, 1, 0}, {2, 2, 0}, {3, 3, 0}};
    // Menu 0 with type 0 gives the s_items prices, while the time rule still sets item 3 to 42.
    ASSERT_TRUE(reprice_cells(items, source(0), rule, 0));
    EXPECT_EQ(prices_of(items), (std::vector<double>{50, 30, 42}));
}

TEST_P(PriceTables, BarcodeLookupAgreesWithTheCells) {
    add_menu();
    // The last argument is the fallback price, returned when the type has no price for the item.
    EXPECT_EQ(item_type_price(source(), 5, 1, 50), 65);
    EXPECT_EQ(item_type_price(source(), 5, 2, 30), 30) << "no price of the type: the default";
    // On 2024-02-01 the 65 price is not yet dated in force, so the 60 of January applies.
    clock->set(QDateTime(QDate(2024, 2, 1), QTime(12, 0)));
    EXPECT_EQ(item_type_price(source(), 5, 1, 50), 60);
}

TEST_P(PriceTables, RepricingLinesSparesSavedAndComboLines) {
    add_menu();
    auto line = [](int pos, int item, double count, double price, int status, int complex) {
        order_table_struct result;
        result.pos_id = pos;
        result.item_id = item;
        result.count = count;
        result.price = price;
        result.sum = count * price;
        result.status = status;
        result.complex = complex;
        return result;
    };
    // The third line has status 1 and the fourth has complex 1; both keep their prices. The first
    // two start at price 1 to show that they are overwritten.
    order_table_type lines{line(101, 1, 2, 1, 0, 0), line(103, 3, 1, 1, 0, 0), line(102, 2, 1, 99, 1, 0),
                           line(103, 3, 1, 77, 0, 1)};

    ASSERT_TRUE(reprice_order_lines(lines, source(), 5));

    std::vector<double> prices, sums;
    for (const order_table_struct& l : lines) {
        prices.push_back(l.price);
        sums.push_back(l.sum);
    }
    EXPECT_EQ(prices, (std::vector<double>{65, 42, 99, 77}));
    // Sums are recomputed as count times the new price, so 2 × 65 = 130.
    EXPECT_EQ(sums, (std::vector<double>{130, 42, 99, 77}));
}

TEST_P(PriceTables, PriceChoiceOffersTheCardPriceAndEveryTypedPrice) {
    add_menu();
    ap_config_struct config;
    // A nonzero flag is what lets the dialog appear at all, as the last call shows.
    config.choose_price_type_front = 1;

    // Row 2, counted from 0, is {"65", "Оптовая"}. The list offers the card price first, then
    // every dated price of each type, including the April 70 that is not yet in force.
    dialogs->answer_row(2, "Тип цены");
    const std::optional<price_choice> chosen = choose_line_price(source(), config, 1, 50);
    ASSERT_TRUE(chosen.has_value());
    EXPECT_EQ(chosen->price, 65);
    EXPECT_EQ(chosen->type_name, "Оптовая");
    ASSERT_EQ(dialogs->row_requests().size(), 1u);
    EXPECT_EQ(dialogs->row_requests()[0].columns, (QStringList{"Цена", "Тип цены"}));
    EXPECT_EQ(dialogs->row_requests()[0].rows,
              (QList<QStringList>{
                  {"50", "[Карточка товара]"}, {"60", "Оптовая"}, {"65", "Оптовая"}, {"70", "Оптовая"}}));

    // Cancelling the dialog yields no price at all.
    dialogs->answer_row(std::nullopt);
    EXPECT_FALSE(choose_line_price(source(), config, 1, 50).has_value()) << "cancelled";

    // Clears recorded requests so that the final check sees only the next two calls.
    dialogs->forget();
    // Item 2 has only its card price, so it is returned without asking.
    EXPECT_EQ(choose_line_price(source(), config, 2, 30)->price, 30) << "a single entry is not offered";
    config.choose_price_type_front = 0;
    EXPECT_EQ(choose_line_price(source(), config, 1, 50)->price, 50) << "the outlet does not offer choices";
    EXPECT_TRUE(dialogs->row_requests().empty());
}

TEST_P(PriceTables, PositionDiscountsByItemOrGroupFirstRowWins) {
    for (const QVariantList& item : {QVariantList{20, 0}, {21, 20}, {22, 20}, {23, 0}}) {
        exec("INSERT INTO s_items (id, parentid) VALUES (?, ?)", item);
    }
    for (const QVariantList& row :
         {QVariantList{1, 3, 22, 2, 12}, {2, 3, 20, 0, 15}, {3, 4, 23, 1, 1}, {4, 3, 21, 5, 5}}) {
        exec(
            "INSERT INTO t_discount_items (id, discountid, itemid, servicepercent, discountpercent) "
            "VALUES (?, ?, ?, ?, ?)",
            row);
    }
    const struct {
        int item;
        int kind;
        position_discount expected;
    } cases[] = {
        {22, 3, {true, 2, 12}},  // its own row comes before its group's
        {21, 3, {true, 0, 15}},  // by its group, whose row comes before the item's own
        {23, 3, {false, 0, 0}},  // no group, and only another kind's row
        {23, 4, {true, 1, 1}},
    };
    order_header_struct header;
    for (const auto& c : cases) {
        header.discount_id = c.kind;
        // The discount kind is read from header.discount_id.
        const position_discount found = find_position_discount(db(), c.item, header);
        EXPECT_EQ(found.found, c.expected.found) << "item " << c.item << " kind " << c.kind;
        EXPECT_EQ(found.service_percent, c.expected.service_percent) << "item " << c.item;
        EXPECT_EQ(found.discount_percent, c.expected.discount_percent) << "item " << c.item;
    }

    // The recalculation reads the same rows.
    header.discount_id = 3;
    header.discount_percent = 10;
    header.use_position_discount = 1;
    header.old_discount = -1;
    order_table_type lines(2);
    lines[0].item_id = 21;
    lines[1].item_id = 23;
    for (order_table_struct& l : lines) {
        l.count = 1;
        l.price = 100;
    }
    // Item 21 takes its group's 15% of 100, which is 15. Item 23 has no kind-3 row and takes the
    // header's 10%. The total is 200 − 25 = 175.
    recalculate_order(header, lines, db());
    EXPECT_EQ(lines[0].discount_sum, 15);
    EXPECT_EQ(lines[1].discount_sum, 10);
    EXPECT_EQ(header.total_sum, 175);
}

class ZeroPriceBlock : public ProgramTest {};

TEST_F(ZeroPriceBlock, RefusesOnlyNonComboItemsAtZeroWhenTheOutletBlocksThem) {
    const struct {
        int block;
        double price;
        bool combo;
        bool allowed;
    } cases[] = {
        {1, 0, false, false},
        {1, 0, true, true},
        {1, 0.01, false, true},
        {0, 0, false, true},
    };
    for (const auto& c : cases) {
        // Clears shown messages so that each case checks only its own.
        dialogs->forget();
        ap_config_struct config;
        config.block_zero_sale = c.block;
        EXPECT_EQ(zero_price_allowed(config, c.price, c.combo), c.allowed)
            << "block " << c.block << " price " << c.price << " combo " << c.combo;
        // A refusal shows exactly this one message, and an allowed sale shows none.
        EXPECT_EQ(dialogs->shown(),
                  c.allowed ? QStringList() : QStringList{"Нельзя совершить продажу по цене НОЛЬ (0)!"});
    }
}

}  // namespace
