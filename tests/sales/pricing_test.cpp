/*
 * Checks recalculate_order, which fills each order line's discount, service and sale sums and the
 * header totals. The inputs are the header's percents, a fixed discount sum, or per-item percents
 * looked up through a PositionDiscounts source. Table cases build a header and lines from short
 * setups, run one pass, and compare every line with its expected amounts. The header totals must
 * equal the plain sums of those expected amounts. Separate tests check when the per-item source is
 * asked, that hand-set flags are recomputed on each pass, how combo elements are priced apart from
 * the totals, and which working roles get the total sent to a display callback.
 */
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

#include "sales/money.h"
#include "sales/pricing.h"

namespace {

// Per-item percents by item id; records what it was asked.
class TablePositions : public PositionDiscounts {
public:
    explicit TablePositions(std::map<int, position_discount> rows = {}) : rows_(std::move(rows)) {}
    // Every call is recorded in asked before the lookup, so a test can check which item and
    // discount id were requested. An item with no row yields a default-constructed
    // position_discount.
    position_discount find(int item_id, int discount_id) override {
        asked.push_back({item_id, discount_id});
        const auto found = rows_.find(item_id);
        return found == rows_.end() ? position_discount{} : found->second;
    }
    std::vector<std::pair<int, int>> asked;

private:
    std::map<int, position_discount> rows_;
};

// The defaults of -1 for old_discount and old_service make every line follow the order's percents,
// as the client-chosen case shows. In the cases using -2, a line's own non-zero percent is kept
// while lines at 0 still take the order's or the item's value.
struct order_setup {
    int discount = 0;
    int service = 0;
    int old_discount = -1;
    int old_service = -1;
    int use_sum = 0;
    double sum_value = 0;
    int use_position = 0;
};

// count may be negative for a refused part. item_id 1 matches no per-item row in any case here, so
// such lines fall back to the order's percents.
struct line_setup {
    double count;
    double price;
    int discount = 0;  // the line's percents as they stand before the pass
    int service = 0;
    int item_id = 1;
};

// Expected state of one line after the pass; the two percents are the values the line ends with,
// not the ones it started with.
struct line_amounts {
    double sum;
    double discount_sum;
    double service_sum;
    double sale_sum;
    int discount_percent;
    int service_percent;
};

struct recalc_case {
    const char* name;
    order_setup order;
    std::vector<line_setup> lines;
    std::vector<line_amounts> expected;
    std::map<int, position_discount> positions = {};
};

// discount_id is fixed at 3, the id that AskForTheOrdersKindOnlyWhenItUsesThem expects in every
// per-item lookup.
order_header_struct header_of(const order_setup& setup) {
    order_header_struct header;
    header.discount_id = 3;
    header.discount_percent = setup.discount;
    header.service_percent = setup.service;
    header.old_discount = setup.old_discount;
    header.old_service = setup.old_service;
    header.use_sum_discount = setup.use_sum;
    header.sum_value = setup.sum_value;
    header.use_position_discount = setup.use_position;
    return header;
}

// Lines as the sales screen holds them after adding: sums already count x price.
order_table_type lines_of(const std::vector<line_setup>& setups) {
    order_table_type lines;
    for (const line_setup& setup : setups) {
        order_table_struct line;
        line.item_id = setup.item_id;
        line.count = setup.count;
        line.price = setup.price;
        // Rounded to cents before the pass, so recalculation starts from amounts such as 2 x 12.50
        // = 25.00 and 1 x 33.33 = 33.33.
        line.sum = round_to_cents(setup.count * setup.price);
        line.discount_percent = setup.discount;
        line.service_percent = setup.service;
        lines.push_back(line);
    }
    return lines;
}

// The found row for item 7. In the expectations its second value is applied as the service percent
// (0) and its third as the discount percent (20).
const position_discount kItem7{true, 0, 20};

// Rounded sums are compared exactly; sale sums and totals are plain sums of them and carry the
// doubles' representation error.
constexpr double kCentFraction = 1e-9;

// Fixed-sum cases spread sum_value by sum_value / order sum, truncate each share to a whole amount
// and give the last line the remainder. For example, 10 over three lines of 10 gives 3.33, kept as
// 3, twice, and then 10 - 6 = 4. When sum_value reaches the order sum, each line loses its whole
// amount but only in whole units, so 33.33 gets 33. Service is still added: 50 - 50 + 5 = 5.
const recalc_case kRecalculations[] = {
    {"order-wide percents on one line",
     {.discount = 10, .service = 5},
     {{2, 12.50}},
     {{25.00, 2.50, 1.25, 23.75, 10, 5}}},
    {"fixed sum spread exactly, last line takes the remainder",
     {.use_sum = 1, .sum_value = 100},
     {{1, 30}, {1, 30}, {1, 40}},
     {{30, 30, 0, 0, 0, 0}, {30, 30, 0, 0, 0, 0}, {40, 40, 0, 0, 0, 0}}},
    {"fixed sum of 50 over 33.33 and 66.67: whole share 16, remainder 34",
     {.use_sum = 1, .sum_value = 50},
     {{1, 33.33}, {1, 66.67}},
     {{33.33, 16, 0, 17.33, 0, 0}, {66.67, 34, 0, 32.67, 0, 0}}},
    {"fixed sum of 10 over three tens: truncated ratio, remainder on the last",
     {.use_sum = 1, .sum_value = 10},
     {{1, 10}, {1, 10}, {1, 10}},
     {{10, 3, 0, 7, 0, 0}, {10, 3, 0, 7, 0, 0}, {10, 4, 0, 6, 0, 0}}},
    {"fixed sum larger than the order discounts every line fully; service still charged",
     {.service = 10, .use_sum = 1, .sum_value = 100},
     {{1, 50}, {1, 30}},
     {{50, 50, 5, 5, 0, 0}, {30, 30, 3, 3, 0, 0}}},
    {"a full discount of a fixed sum is a whole amount",
     {.use_sum = 1, .sum_value = 100},
     {{1, 33.33}, {1, 33.33}, {1, 33.33}},
     {{33.33, 33, 0, 0.33, 0, 0}, {33.33, 33, 0, 0.33, 0, 0}, {33.33, 33, 0, 0.33, 0, 0}}},
    {"a refusal line with negated hand-set percents gets negative sums",
     {.discount = 10, .service = 5, .old_discount = -2, .old_service = -2},
     {{2, 12.50}, {-2, 12.50, -10, -5}},
     {{25, 2.50, 1.25, 23.75, 10, 5}, {-25, -2.50, -1.25, -23.75, -10, -5}}},
    {"order discount changed from 10 to 15: followers move, a hand-set 5 % and an unset line follow rules",
     {.discount = 15, .old_discount = 10},
     {{1, 100, 10}, {1, 100, 5}, {1, 100, 0}},
     {{100, 15, 0, 85, 15, 0}, {100, 5, 0, 95, 5, 0}, {100, 15, 0, 85, 15, 0}}},
    {"order service changed from 5 to 10: a hand-set 7 % stays",
     {.service = 10, .old_service = 5},
     {{1, 100, 0, 5}, {1, 100, 0, 7}},
     {{100, 0, 10, 110, 0, 10}, {100, 0, 7, 107, 0, 7}}},
    {"after a client was chosen (old -1) every line follows the order",
     {.discount = 15, .service = 10},
     {{1, 100, 5, 7}},
     {{100, 15, 10, 95, 15, 10}}},
    {"per-item percents: found by item, else the order's, hand-set still wins",
     {.discount = 10, .service = 5, .old_discount = -2, .use_position = 1},
     {{1, 100, 0, 0, 7}, {1, 100, 0, 0, 8}, {1, 100, 50, 0, 7}},
     {{100, 20, 0, 80, 20, 0}, {100, 10, 5, 95, 10, 5}, {100, 50, 0, 50, 50, 0}},
     {{7, kItem7}}},
    {"a fixed sum ignores per-item and hand-set percents",
     {.discount = 10, .old_discount = -2, .use_sum = 1, .sum_value = 20, .use_position = 1},
     {{1, 100, 50, 0, 7}},
     {{100, 20, 0, 80, 50, 0}},
     {{7, kItem7}}},
};

class Recalculation : public ::testing::TestWithParam<recalc_case> {};

TEST_P(Recalculation, GivesLineAmountsAndTotals) {
    const recalc_case& c = GetParam();
    order_header_struct header = header_of(c.order);
    order_table_type lines = lines_of(c.lines);
    TablePositions positions(c.positions);

    // The pass fills the line sums in place and the header totals; for a percent line the sale is
    // sum - discount + service, e.g. 25.00 - 2.50 + 1.25 = 23.75. When the order discount moves
    // from 10 to 15, lines at 10 or at 0 follow to 15 while a hand-set 5 stays.
    recalculate_order(header, lines, positions);

    ASSERT_EQ(lines.size(), c.expected.size());
    double service = 0;
    double discount = 0;
    double total = 0;
    // Totals are checked against sums of the expected line values rather than the computed ones,
    // so a wrong line amount cannot be hidden by an equally wrong total.
    for (size_t i = 0; i < lines.size(); ++i) {
        const line_amounts& want = c.expected[i];
        const order_table_struct& got = lines[i];
        SCOPED_TRACE(std::string(c.name) + ", line " + std::to_string(i + 1));
        EXPECT_DOUBLE_EQ(got.sum, want.sum);
        EXPECT_DOUBLE_EQ(got.discount_sum, want.discount_sum);
        EXPECT_DOUBLE_EQ(got.service_sum, want.service_sum);
        // The sale sum is derived from rounded parts, so it gets the small tolerance instead of
        // exact equality.
        EXPECT_NEAR(got.sale_sum, want.sale_sum, kCentFraction);
        EXPECT_EQ(got.discount_percent, want.discount_percent);
        EXPECT_EQ(got.service_percent, want.service_percent);
        service += want.service_sum;
        discount += want.discount_sum;
        total += want.sale_sum;
    }
    EXPECT_NEAR(header.service_sum, service, kCentFraction) << c.name;
    EXPECT_NEAR(header.discount_sum, discount, kCentFraction) << c.name;
    EXPECT_NEAR(header.total_sum, total, kCentFraction) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Pricing, Recalculation, ::testing::ValuesIn(kRecalculations));

TEST(RecalculationPositions, AskForTheOrdersKindOnlyWhenItUsesThem) {
    // With use_position_discount set, the source is asked once per line with the header's
    // discount_id 3. Once the flag is cleared, a second pass over the same lines must not ask at
    // all.
    order_header_struct header = header_of({.discount = 10, .use_position = 1});
    order_table_type lines = lines_of({{1, 10, 0, 0, 7}, {1, 10, 0, 0, 8}});
    TablePositions positions;
    recalculate_order(header, lines, positions);
    EXPECT_EQ(positions.asked, (std::vector<std::pair<int, int>>{{7, 3}, {8, 3}}));

    header.use_position_discount = 0;
    positions.asked.clear();
    recalculate_order(header, lines, positions);
    EXPECT_TRUE(positions.asked.empty());
}

TEST(RecalculationFlags, AreDerivedFromThePercentsOnEveryPass) {
    // A flag left set on a line that now holds the order's percent must not keep it from following.
    order_header_struct header = header_of({.discount = 10, .old_discount = 5});
    order_table_type lines = lines_of({{1, 100, 10}, {1, 100, 7}});
    lines[0].new_discount = 1;
    TablePositions positions;
    recalculate_order(header, lines, positions);
    EXPECT_EQ(lines[0].new_discount, 0);
    EXPECT_EQ(lines[1].new_discount, 1);

    header.discount_percent = 20;
    header.old_discount = 10;
    recalculate_order(header, lines, positions);
    EXPECT_DOUBLE_EQ(lines[0].discount_sum, 20);
    EXPECT_DOUBLE_EQ(lines[1].discount_sum, 7);
}

TEST(RecalculationCombo, ElementsAreRecalculatedButStayOutOfTheTotals) {
    order_header_struct header =
        header_of({.discount = 10, .service = 5, .old_discount = -2, .use_position = 1});
    order_table_type lines = lines_of({{1, 100, 0, 0, 40}});
    order_table_struct& combo = lines[0];
    combo.complex = 1;
    complex_array first;
    first.item_id = 41;
    first.count = 1;
    first.price = 60;
    complex_array second = first;
    second.item_id = 42;
    second.price = 40;
    // Hand-set on an element is used as stored, and cleared afterwards.
    second.new_discount = 1;
    second.discount_percent = -50;
    combo.complex_array = {first, second};
    // Item 40's row gives the combo a 30 % discount and a 5 % service in place of the order's 10
    // and 5.
    TablePositions positions({{40, {true, 5, 30}}});

    recalculate_order(header, lines, positions);

    EXPECT_DOUBLE_EQ(header.total_sum, 75);  // 100 - 30 + 5: the combo line alone
    const complex_array& a = combo.complex_array[0];
    const complex_array& b = combo.complex_array[1];
    EXPECT_DOUBLE_EQ(a.discount_sum, 18);  // the combo item's 30 %
    EXPECT_DOUBLE_EQ(a.service_sum, 3);
    // 60 - 18 + 3 = 45.
    EXPECT_DOUBLE_EQ(a.sale_sum, 45);
    // The stored -50 % of 40 gives -20, and 5 % service adds 2, so the sale is 40 + 20 + 2 = 62.
    EXPECT_DOUBLE_EQ(b.discount_sum, -20);
    EXPECT_DOUBLE_EQ(b.sale_sum, 62);
    EXPECT_EQ(b.new_discount, 0);
    // Elements are looked up by the combo's item, never their own.
    for (const auto& [item, kind] : positions.asked) {
        EXPECT_EQ(item, 40);
    }
}

TEST(RecalculationCombo, FixedSumIsSpreadOverTheCombosOwnElements) {
    order_header_struct header = header_of({.use_sum = 1, .sum_value = 10});
    order_table_type lines = lines_of({{1, 50}, {1, 50}});
    lines[1].complex = 1;
    complex_array element;
    element.count = 1;
    element.price = 15;
    element.sum = 15;
    lines[1].complex_array = {element, element};
    TablePositions positions;

    recalculate_order(header, lines, positions);

    // Each 50 line takes half of the fixed 10.
    EXPECT_DOUBLE_EQ(lines[0].discount_sum, 5);
    EXPECT_DOUBLE_EQ(lines[1].discount_sum, 5);
    EXPECT_DOUBLE_EQ(lines[1].complex_array[0].discount_sum, 5);  // 10 over the elements' 30
    EXPECT_DOUBLE_EQ(lines[1].complex_array[1].discount_sum, 5);
    // Element discounts are not added again, so the header keeps only the two lines' 5 + 5.
    EXPECT_DOUBLE_EQ(header.discount_sum, 10);
}

// empty means the order has no lines; shown is whether the callback is expected to fire once.
struct display_case {
    int interface;
    bool empty;
    bool shown;
};

class RecalculationDisplay : public ::testing::TestWithParam<display_case> {};

TEST_P(RecalculationDisplay, ShowsTheTotalInTheRolesThatDisplayIt) {
    const display_case& c = GetParam();
    order_header_struct header = header_of({});
    // A stale total of 99 makes sure the value shown is the recomputed one: 12.5, or 0 for an
    // empty order.
    header.total_sum = 99;
    order_table_type lines = c.empty ? order_table_type{} : lines_of({{1, 12.5}});
    std::vector<double> shown;
    const total_display display{c.interface, [&](double total) { shown.push_back(total); }};
    TablePositions positions;

    recalculate_order(header, lines, positions, &display);

    if (c.shown) {
        EXPECT_EQ(shown, std::vector<double>{c.empty ? 0.0 : 12.5}) << "role " << c.interface;
    } else {
        EXPECT_TRUE(shown.empty()) << "role " << c.interface;
    }
}

// Roles 3, 4, 6 and 11 get the total. Role 5 gets it only for an empty order, and role 2 with an
// empty order gets nothing.
INSTANTIATE_TEST_SUITE_P(Pricing, RecalculationDisplay,
                         ::testing::Values(display_case{3, false, true}, display_case{4, false, true},
                                           display_case{6, true, true}, display_case{11, false, true},
                                           display_case{5, false, false}, display_case{5, true, true},
                                           display_case{2, true, false}));

}  // namespace
