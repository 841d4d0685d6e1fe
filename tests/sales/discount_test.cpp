/*
 * Tests the percent buttons and discount-kind helpers of the sales screen against a small two-line
 * order. A scripted rights object answers the operator's password checks and records each call. A
 * table of percent changes drives one engine-parametrised test: it presses a button, answers the
 * keypad, then compares the header, the lines, the recalculated total, the log row and the
 * watched-action row. A second table checks that each refusal leaves the order untouched and shows
 * one message. The last tests call apply_discount_kind and apply_object_service directly on a
 * header whose starting values must be overwritten.
 */
#include <gtest/gtest.h>
#include <QSqlQuery>
#include <optional>
#include <string>

#include "data/outlet_config.h"
#include "data/strange_actions.h"
#include "sales/discounts.h"
#include "sales/discounts_manual.h"
#include "sales/pricing_rights.h"
#include "support/db_fixture.h"

namespace {

// Rights and outlet passwords answered by the test; every check is recorded.
class ScriptedRights : public OperatorRights {
public:
    // Registers itself as the rights check while alive and clears the registration with nullptr
    // when destroyed; the refusal test keeps it in an empty optional to press buttons with no
    // check registered.
    ScriptedRights() { install_operator_rights(this); }
    ~ScriptedRights() override { install_operator_rights(nullptr); }
    // Both checks record their arguments in call order and return the same allow flag, so a test
    // can assert exactly which check a button used and with which title.
    bool check_right(const QString& right, const QString& password_name, const QString& title) override {
        calls << "check_right " + right + " " + password_name + " " + title;
        return allow;
    }
    bool get_pwd_result(const QString& password_name, const QString& title) override {
        calls << "get_pwd_result " + password_name + " " + title;
        return allow;
    }
    bool allow = true;
    QStringList calls;
};

using percent_button = bool (*)(percent_edit&, int row);
// The order-wide changes take no row, so these adapters drop it. That gives them the same
// signature as the line changes, and both tables can then hold any of the four buttons.
const percent_button kOrderDiscount = [](percent_edit& edit, int) { return change_order_discount(edit); };
const percent_button kOrderService = [](percent_edit& edit, int) { return change_order_service(edit); };
const percent_button kLineDiscount = change_line_discount;
const percent_button kLineService = change_line_service;

// A stored order (id 5) at 10 % discount and 5 % service with one line following the order ("Пицца",
// item 11) and one with percents set by hand ("Суп", item 12: 5 % and 7 %), 100 each.
struct sample_order {
    // Both header old values start at -2. The tables expect an order-wide change to put the
    // previous percent (10 or 5) into the matching old value, and line changes to leave both at
    // -2.
    sample_order() {
        header.id = 5;
        header.discount_percent = 10;
        header.service_percent = 5;
        header.old_discount = -2;
        header.old_service = -2;
        lines = {line(11, "Пицца", 10, 5), line(12, "Суп", 5, 7)};
        // Sets the starting totals from the two lines before any case changes a percent. The
        // table's totals fit a line value of 100 − discount + service: pizza 100 − 10 + 5 = 95 and
        // soup 100 − 5 + 7 = 102, 197 in all.
        recalculate_order(header, lines, positions);
    }
    static order_table_struct line(int item, const char* name, int discount, int service) {
        order_table_struct result;
        result.item_id = item;
        result.prot_item_name = name;
        result.item_name = name;
        result.count = 1;
        result.price = 100;
        result.discount_percent = discount;
        result.service_percent = service;
        return result;
    }
    // The test reads header and lines back from this struct after pressing, so the edit must reach
    // these members and not copies of them.
    percent_edit edit() { return percent_edit{header, lines, positions}; }

    order_header_struct header;
    order_table_type lines;
    NoPositionDiscounts positions;
};

// One row per button press. typed is the keypad answer; initial is the text the keypad must open
// with, the current percent; message is a second dialog shown after the prompt. Then come the
// expected header, per-line percents, total, log text and watched row
// (descr|orderid|itemid|value|action); an empty string means no row is expected.
struct percent_case {
    const char* name;
    percent_button press;
    int row;
    int order_id;
    const char* typed;
    const char* check;  // the rights call
    const char* initial;
    const char* prompt;
    const char* message;  // shown besides the keypad, or empty
    int discount, old_discount, service, old_service;
    int line_discounts[2];
    int line_services[2];
    double total;
    const char* log;
    const char* strange;
};

// Worked totals: raising the order discount to 15 moves only the pizza, 90 + 102 = 192. An order
// service of 150 is stored as 0 and the pizza service drops to 0, again 90 + 102. A line discount
// of 101 becomes 0, which lets the pizza take the order's 10 back, 95 + 102 = 197. Discounts are
// watched with action 3 and services with action 4; a line change names its item id, an order
// change uses 0.
const percent_case kPercentChanges[] = {
    {"order discount 10 -> 15: the follower moves, the hand-set line stays",
     kOrderDiscount,
     0,
     5,
     "15",
     "get_pwd_result pwdDiscount \"Скидки\"",
     "10",
     "Введите процент скидки",
     "",
     15,
     10,
     5,
     -2,
     {15, 5},
     {5, 7},
     192,
     "Изменение скидки\r\nСтарая: 10\r\nНовая: 15 Сумма:192",
     "Скидка|5|0|192|3"},
    {"order service above 100 counts as 0",
     kOrderService,
     0,
     5,
     "150",
     "get_pwd_result pwdservicepercent \"Сервиса\"",
     "5",
     "Введите процент сервиса",
     "Неправильно ввели сервис...",
     10,
     -2,
     0,
     5,
     {10, 5},
     {0, 7},
     192,
     "Изменение обслуживания\r\nСтарый: 5\r\nНовый: 0 Сумма:192",
     "Обслуживание|5|0|192|4"},
    {"order discount of a new order is neither logged nor watched",
     kOrderDiscount,
     0,
     0,
     "20",
     "get_pwd_result pwdDiscount \"Скидки\"",
     "10",
     "Введите процент скидки",
     "",
     20,
     10,
     5,
     -2,
     {20, 5},
     {5, 7},
     187,
     "",
     ""},
    {"line discount set by hand",
     kLineDiscount,
     0,
     5,
     "25",
     "check_right can_discount pwdDiscount \"Скидки\"",
     "10",
     "Введите скидку",
     "",
     10,
     -2,
     5,
     -2,
     {25, 5},
     {5, 7},
     182,
     "Изменение скидки: Пицца\r\nСтарое: 10\r\nНовое: 25 Сумма: 182",
     "Скидка|5|11|182|3"},
    {"line service set by hand",
     kLineService,
     1,
     5,
     "3",
     "check_right can_service pwdservicepercent \"Сервиса\"",
     "7",
     "Введите сервис",
     "",
     10,
     -2,
     5,
     -2,
     {10, 5},
     {5, 3},
     193,
     "Изменение сервиса: Суп\r\nСтарое: 7\r\nНовое: 3 Сумма: 193",
     "Обслуживание|5|12|193|4"},
    {"line discount above 100 counts as 0, and a line at 0 follows the order",
     kLineDiscount,
     0,
     5,
     "101",
     "check_right can_discount pwdDiscount \"Скидки\"",
     "10",
     "Введите скидку",
     "Неправильно ввели скидку...",
     10,
     -2,
     5,
     -2,
     {10, 5},
     {5, 7},
     197,
     "Изменение скидки: Пицца\r\nСтарое: 10\r\nНовое: 0 Сумма: 197",
     "Скидка|5|11|197|3"},
};

// Shift 31 of outlet 7 with employee 42; order 5 was unlocked before, so its changes are watched.
class PercentButtonsOnEngines : public DbTest {
protected:
    // Opens shift 31 for outlet 7 and records an unlock for order 5 before any press. The cases
    // for order 5 expect a watched row and the case for order 0 expects none. The logs database
    // must connect, since logged() reads z_logs from it.
    void SetUp() override {
        DbTest::SetUp();
        state.idap = 7;
        state.emp_id = 42;
        load_tables({"z_strange_actions", "s_automated_point", "d_changes"});
        exec("INSERT INTO d_changes (id, idautomated_point, closed) VALUES (?, ?, ?)", {31, 7, 0});
        ASSERT_TRUE(base->connectToLogsDb());
        add_strange_action(strange_unlock, 5, 0, 0);
    }

    // Reads rows in id order as front_descr|type, to be compared with the table's log text plus
    // the type appended by the test.
    QStringList logged() {
        QStringList rows;
        QSqlQuery query(base->dbLogs());
        EXPECT_TRUE(query.exec("SELECT front_descr, type FROM z_logs ORDER BY id"));
        while (query.next()) {
            rows << query.value(0).toString() + "|" + query.value(1).toString();
        }
        return rows;
    }

    QStringList watched() {
        QStringList rows;
        QSqlQuery query = exec(
            "SELECT descr, orderid, itemid, order_value, action FROM z_strange_actions "
            "WHERE action <> 1 ORDER BY id");
        while (query.next()) {
            rows << QStringList{query.value(0).toString(), query.value(1).toString(),
                                query.value(2).toString(), QString::number(query.value(3).toDouble()),
                                query.value(4).toString()}
                        .join('|');
        }
        return rows;
    }

    // Kept as a member so the scripted check stays registered for the whole test body.
    ScriptedRights rights;
};
BRISOLA_ON_ENGINES(PercentButtonsOnEngines);

TEST_P(PercentButtonsOnEngines, SetThePercentRecalculateLogAndWatch) {
    for (const percent_case& c : kPercentChanges) {
        SCOPED_TRACE(c.name);
        // Clears only rows whose action is not 1, the same rows watched() reads. Rows of action 1
        // from SetUp therefore survive between cases, while each case starts with no watched rows
        // and no log rows.
        exec("DELETE FROM z_strange_actions WHERE action <> 1");
        QSqlQuery(base->dbLogs()).exec("DELETE FROM z_logs");
        rights.calls.clear();
        dialogs->forget();
        // A fresh order for each case, since every press changes it. Only the id is then swapped,
        // which is what makes the third case a new, unwatched order.
        sample_order order;
        order.header.id = c.order_id;
        percent_edit edit = order.edit();
        // Queues the single keypad answer for this case's prompt before the press; the press must
        // make exactly one keypad request.
        dialogs->answer_keypad(c.typed, c.prompt);

        EXPECT_TRUE(c.press(edit, c.row));

        // Order-wide buttons go through get_pwd_result with a password name, line buttons through
        // check_right with a right name; exactly one call is expected.
        EXPECT_EQ(rights.calls, QStringList{c.check});
        ASSERT_EQ(dialogs->keypad_requests().size(), 1u);
        EXPECT_EQ(dialogs->keypad_requests()[0].initial, c.initial);
        EXPECT_FALSE(dialogs->keypad_requests()[0].password);
        QStringList shown{c.prompt};
        // An empty message string means only the prompt was shown; the out-of-range cases add the
        // correction message after it.
        if (*c.message) {
            shown << c.message;
        }
        EXPECT_EQ(dialogs->shown(), shown);
        const order_header_struct& h = order.header;
        EXPECT_EQ((std::vector<int>{h.discount_percent, h.old_discount, h.service_percent, h.old_service}),
                  (std::vector<int>{c.discount, c.old_discount, c.service, c.old_service}));
        for (int i = 0; i < 2; ++i) {
            EXPECT_EQ(order.lines[i].discount_percent, c.line_discounts[i]) << "line " << i + 1;
            EXPECT_EQ(order.lines[i].service_percent, c.line_services[i]) << "line " << i + 1;
        }
        EXPECT_DOUBLE_EQ(h.total_sum, c.total);
        // The z_logs rows for these changes carry type 2, so the table leaves it out and it is
        // appended here.
        EXPECT_EQ(logged(), *c.log ? QStringList{QString(c.log) + "|2"} : QStringList());
        EXPECT_EQ(watched(), *c.strange ? QStringList{c.strange} : QStringList());
    }
}

// saved_line marks a line as already stored by setting its status to 1, and line_count shrinks the
// order to test a press with no lines. shown is the single expected message; no keypad may be
// opened.
struct refusal_case {
    const char* name;
    percent_button press;
    int row;
    bool rights_installed;
    bool allow;
    int saved_line;  // index of a line already stored, or -1
    int line_count;
    const char* shown;
};

// Each refusal happens before the keypad: a failed or absent password check, an empty order, or a
// stored line. A stored line is refused with a message that names either discount or service.
const refusal_case kRefusals[] = {
    {"order discount, wrong password", kOrderDiscount, 0, true, false, -1, 2, "Не верный пароль!"},
    {"order service with no password check installed", kOrderService, 0, false, true, -1, 2,
     "Не верный пароль!"},
    {"line discount, wrong or cancelled password", kLineDiscount, 0, true, false, -1, 2, "Не верный пароль!"},
    {"line service with no right check installed", kLineService, 0, false, true, -1, 2, "Не верный пароль!"},
    {"line discount on an empty order", kLineDiscount, 0, true, true, -1, 0, "Не выбрана позиция!"},
    {"line discount on a saved line", kLineDiscount, 1, true, true, 1, 2,
     "На сохраненную позицию нельзя установить скидку!"},
    {"line service on a saved line", kLineService, 0, true, true, 0, 2,
     "На сохраненную позицию нельзя установить обслуживание!"},
};

class PercentRefusals : public ProgramTest, public ::testing::WithParamInterface<refusal_case> {};

TEST_P(PercentRefusals, ChangeNothing) {
    const refusal_case& c = GetParam();
    // Left empty when the case models no installed check; the table expects that to be refused
    // like a wrong password.
    std::optional<ScriptedRights> rights;
    if (c.rights_installed) {
        rights.emplace();
        rights->allow = c.allow;
    }
    sample_order order;
    // resize(0) empties the order; resize(2) keeps both sample lines.
    order.lines.resize(c.line_count);
    if (c.saved_line >= 0) {
        order.lines[c.saved_line].status = 1;
    }
    // Copied before the press so each percent field can be compared afterwards.
    const order_header_struct before = order.header;
    const order_table_type lines_before = order.lines;
    percent_edit edit = order.edit();

    // Each refusal returns false, while every press in the success table returns true.
    EXPECT_FALSE(c.press(edit, c.row));

    EXPECT_EQ(dialogs->shown(), *c.shown ? QStringList{c.shown} : QStringList()) << c.name;
    EXPECT_TRUE(dialogs->keypad_requests().empty()) << c.name;
    EXPECT_EQ(order.header.discount_percent, before.discount_percent);
    EXPECT_EQ(order.header.old_discount, before.old_discount);
    EXPECT_EQ(order.header.service_percent, before.service_percent);
    for (size_t i = 0; i < order.lines.size(); ++i) {
        EXPECT_EQ(order.lines[i].discount_percent, lines_before[i].discount_percent);
        EXPECT_EQ(order.lines[i].new_discount, lines_before[i].new_discount);
        EXPECT_EQ(order.lines[i].service_percent, lines_before[i].service_percent);
    }
}

INSTANTIATE_TEST_SUITE_P(Discounts, PercentRefusals, ::testing::ValuesIn(kRefusals));

// The header percents and fixed-sum fields expected after a discount kind is applied at a given
// interface number.
struct kind_case {
    const char* name;
    int interface;
    discount_struct kind;
    int discount;
    int service;
    int use_sum;
    double sum_value;
};

// Every kind gets id 9, so the test can check that the header takes the kind's id even when
// nothing else is applied. The first row expects a service percent of -1 to yield the outlet's 10.
discount_struct kind_of(int percent, int discounts_cafe, int discounts_fast_food, int service_cafe,
                        int service_fast_food, int service_percent) {
    discount_struct kind;
    kind.discount_id = 9;
    kind.percentvalue = percent;
    kind.usediscountsincafe = discounts_cafe;
    kind.usediscountsinfastfood = discounts_fast_food;
    kind.useserviceincafe = service_cafe;
    kind.useserviceinfastfood = service_fast_food;
    kind.servicepercent = service_percent;
    return kind;
}

discount_struct with_sum(discount_struct kind, double sum) {
    kind.usesumdiscount = 1;
    kind.sumvalue = sum;
    return kind;
}

// Sets a certificate id and face value. The table expects the face value to become the fixed sum
// only when the kind has no fixed sum of its own: 500 on its own, but 300 kept over 500.
discount_struct certificate(discount_struct kind, double face_value) {
    kind.usecertificates = 1;
    kind.certificateid = 4;
    kind.certificate_sum = face_value;
    return kind;
}

// The header starts at 33 %, 44 % and a fixed sum of 77, so a zero in a row proves that field was
// cleared. For these kinds, interfaces 3, 5 and 6 apply the kind, while 4 and 11 clear both
// percents and the fixed sum.
const kind_case kKinds[] = {
    {"cafe kind in a waiter's order, the outlet's service", 3, kind_of(15, 1, 0, 1, 0, -1), 15, 10, 0, 0},
    {"cafe kind at the sales counter gives nothing", 4, kind_of(15, 1, 0, 1, 0, -1), 0, 0, 0, 0},
    {"fast-food kind in a salon with its own service", 6, kind_of(15, 0, 1, 0, 1, 3), 15, 3, 0, 0},
    {"fast-food kind on the tariffed objects gives nothing", 11, kind_of(15, 0, 1, 0, 1, 3), 0, 0, 0, 0},
    {"discount without service", 5, kind_of(7, 1, 1, 0, 0, 20), 7, 0, 0, 0},
    {"fixed sum kind keeps its cents", 3, with_sum(kind_of(0, 1, 0, 0, 0, 0), 50.5), 0, 0, 1, 50.5},
    {"fixed sum of a kind not allowed here is cleared", 4, with_sum(kind_of(0, 1, 0, 0, 0, 0), 50), 0, 0, 0,
     0},
    {"certificate kind becomes a fixed sum of its face value", 3, certificate(kind_of(0, 1, 0, 0, 0, 0), 500),
     0, 0, 1, 500},
    {"certificate kind with its own fixed sum keeps that sum", 3,
     certificate(with_sum(kind_of(0, 1, 0, 0, 0, 0), 300), 500), 0, 0, 1, 300},
};

class DiscountKinds : public ::testing::TestWithParam<kind_case> {};

TEST_P(DiscountKinds, SetTheOrderWidePercents) {
    const kind_case& c = GetParam();
    ap_config_struct config;
    config.service_percent = 10;
    order_header_struct header;
    header.discount_percent = 33;
    header.service_percent = 44;
    header.use_sum_discount = 1;
    header.sum_value = 77;
    header.old_discount = -2;
    header.old_service = -2;

    // Both old values go from -2 to -1 in every row, whatever the kind gives.
    apply_discount_kind(header, c.kind, c.interface, config);

    EXPECT_EQ(header.discount_id, 9) << c.name;
    EXPECT_EQ(header.discount_percent, c.discount) << c.name;
    EXPECT_EQ(header.service_percent, c.service) << c.name;
    EXPECT_EQ(header.use_sum_discount, c.use_sum) << c.name;
    EXPECT_DOUBLE_EQ(header.sum_value, c.sum_value) << c.name;
    EXPECT_EQ(header.old_discount, -1) << c.name;
    EXPECT_EQ(header.old_service, -1) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Discounts, DiscountKinds, ::testing::ValuesIn(kKinds));

// The header is reset to 99 before each call so a kept value cannot pass. 15 and 0 replace it,
// while -1 falls back to the outlet's 10.
TEST(ObjectService, ReplacesTheOrdersServiceOnlyWhenTheObjectHasOne) {
    ap_config_struct config;
    config.service_percent = 10;
    order_header_struct header;
    for (const auto& [object_percent, expected] : {std::pair{15, 15}, {0, 0}, {-1, 10}}) {
        header.service_percent = 99;
        apply_object_service(header, object_percent, config);
        EXPECT_EQ(header.service_percent, expected) << "object percent " << object_percent;
    }
}

}  // namespace
