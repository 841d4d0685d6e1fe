/*
 * Tests how scanned or typed text becomes an order line. The pure helpers that reject special
 * characters and split weight and count labels into a code and an amount are tested first. Then
 * item_bar_code runs against a shop without a menu in each database engine. The fixture's
 * RecordingOrder collects what would be added, and the dialog double supplies keypad and row
 * answers and records what was shown, so each test scans text and compares both lists. The last
 * test reads an item's unit variants straight from the data.
 */
#include <gtest/gtest.h>

#include "sales/item_lookup.h"
#include "sales/menu_db_fixture.h"

namespace {

// Backslash, slash and the symbols !@#$%^&* mark text as a bad barcode; letters, Cyrillic, spaces,
// hyphens, dots and parentheses do not.
TEST(ItemLookupText, SpecialCharactersAreNoPartOfABarcode) {
    for (const char* text : {"48700\\01", "4870/001", "!4870", "48@70", "#", "$1", "1%", "^", "4&8", "48*"}) {
        EXPECT_TRUE(has_special_characters(text)) << text;
    }
    for (const char* text : {"4870001000073", "A-130", "код 12", "12.5", "(1)"}) {
        EXPECT_FALSE(has_special_characters(text)) << text;
    }
}

// A label is exactly 13 characters and begins with the weight or count prefix. Characters 3–7 are
// the code with leading zeros dropped, characters 8–12 the amount, and the last one is left out.
// Weighed amounts are read in thousandths (01250 → 1.25), while the count label 2100012000035
// gives 00003 → 3. A non-numeric amount still yields the label but no quantity. Another prefix, a
// wrong length or empty prefixes yield no label at all.
TEST(ItemLookupText, WeightAndCountLabelsGiveTheCodeAndTheAmount) {
    const struct {
        const char* text;
        const char* prefix_w;
        const char* prefix_c;
        std::optional<QString> code;  // none: not a label
        std::optional<double> quantity;
        bool weighed = false;
    } cases[] = {
        {"2200012012507", "22", "21", "12", 1.25, true},
        {"2100012000035", "22", "21", "12", 3, false},
        {"2212345999999", "22", "21", "12345", 99.999, true},
        {"2200000001009", "22", "21", "0", 0.1, true},
        {"2700012012507", "27", "28", "12", 1.25, true},
        {"2200A12012507", "22", "21", "A12", 1.25, true},  // looked up as it stands
        {"22000120X2507", "22", "21", "12", std::nullopt, true},
        {"2300012012507", "22", "21", std::nullopt, std::nullopt},
        {"220001201250", "22", "21", std::nullopt, std::nullopt},
        {"22000120125071", "22", "21", std::nullopt, std::nullopt},
        {"2200012012507", "", "", std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const std::optional<weight_label> label = parse_weight_label(c.text, c.prefix_w, c.prefix_c);
        ASSERT_EQ(label.has_value(), c.code.has_value());
        if (!label) {
            continue;
        }
        EXPECT_EQ(label->code, *c.code);
        EXPECT_EQ(label->weighed, c.weighed);
        EXPECT_EQ(weight_label_quantity(*label), c.quantity);
    }
}

// A shop without a menu: milk with a second barcode, two goods sharing a barcode, apples weighed by the
// label (code 12, PLU 4), eggs counted by label, soup on the stop list, a combo, and a price type.
class ItemLookupTest : public MenuDbTest {
protected:
    // Labels drop leading zeros, so item 205's code 0012 is never what a label yields. Item 211's
    // barcode starts with 23, outside the label prefixes, so it is found as a plain barcode. Milk
    // gets a second barcode in s_shtrih and a stock of 10 for the stock test.
    void SetUp() override {
        MenuDbTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        config.menu_id = 0;
        add_item({201, "Молоко", 0, 520, 0, "4870001000035"});
        add_item({202, "Кефир", 0, 480, 0, "4870001000042"});
        add_item({203, "Кефир 2,5%", 0, 490, 0, "4870001000042"});
        add_item({204, "Яблоки", 0, 900, 0, {}, "12", 4, 1});
        add_item({205, "Яйца", 0, 60, 0, {}, "0012", {}, 0});  // a code with a leading zero: no label code
        add_item({206, "Груши", 0, 1100, 0, {}, "3", 12, 1});
        add_item({207, "Суп", 0, 400, 0, "4870001000059"});
        add_item({208, "Набор", 0, 2000, 0, "4870001000066", {}, {}, 0, 1});
        add_item({209, "Товар удалён", 0, 1, 0, "4870001000097", {}, {}, 0, 0, 0, 1});
        add_item({210, "Группа", 0, 0, 1, "4870001000103"});
        add_item({211, "Хлеб", 0, 250, 0, "2300012012507", {}, {}, 0, 0, 0, 0, 0});  // not for the menu
        exec("INSERT INTO s_shtrih (itemid, shtrih) VALUES (201, '4870001000080')");
        put_on_stop_list(207, 12345);
        set_stock(201, 10);
    }

    // Passes this fixture's order, so each successful lookup appears in order.added as text giving
    // item, quantity and price.
    barcode_result scan(const QString& text, const QString& kind = "barcode") {
        return item_bar_code(text, kind, context(), order);
    }

    RecordingOrder order;
};
BRISOLA_ON_ENGINES(ItemLookupTest);

// Surrounding spaces and CRLF are ignored. A code search matches item ids only, so a barcode typed
// as a code is not found. With search_by_plu set, the label's 12 is matched as a PLU, giving pears
// (PLU 12) instead of apples (code 12). Deleted items and groups are not found.
TEST_P(ItemLookupTest, BarcodesCodesAndLabelsFindTheirItem) {
    const struct {
        const char* text;
        const char* kind;
        int search_by_plu;
        barcode_result result;
        QStringList added;
    } cases[] = {
        {"4870001000035", "barcode", 0, barcode_result::found, {"found 201 x1 at 520"}},
        {"4870001000080", "barcode", 0, barcode_result::found, {"found 201 x1 at 520"}},
        {" 4870001000035\r\n", "barcode", 0, barcode_result::found, {"found 201 x1 at 520"}},
        {"202", "code", 0, barcode_result::found, {"found 202 x1 at 480"}},
        {"2200012012507", "barcode", 0, barcode_result::found, {"found 204 x1.25 at 900"}},
        {"2100012000035", "barcode", 0, barcode_result::found, {"found 204 x3 at 900"}},
        {"2200012012507", "barcode", 1, barcode_result::found, {"found 206 x1.25 at 1100"}},
        {"2300012012507", "barcode", 0, barcode_result::found, {"found 211 x1 at 250"}},
        {"4870001000035", "code", 0, barcode_result::not_found, {}},
        {"4870001000097", "barcode", 0, barcode_result::not_found, {}},  // deleted
        {"4870001000103", "barcode", 0, barcode_result::not_found, {}},  // a group
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        config.search_by_plu = c.search_by_plu;
        // A fresh order and fresh dialogs for each case, so a leftover line or message cannot
        // satisfy the next case.
        order = RecordingOrder();
        dialogs->forget();
        EXPECT_EQ(scan(c.text, c.kind), c.result);
        EXPECT_EQ(order.added, c.added);
        if (c.result == barcode_result::found) {
            EXPECT_TRUE(dialogs->shown().isEmpty()) << dialogs->shown().join(" | ").toStdString();
        }
    }
}

// The stop-listed and bad-label scans return found yet add nothing. Only the unknown barcode is
// named in a message, while 0 and empty text stay silent.
TEST_P(ItemLookupTest, WhatCannotBeAddedIsSaidAndNothingChanges) {
    const struct {
        const char* text;
        barcode_result result;
        QStringList shown;
    } cases[] = {
        {"4870001000099", barcode_result::not_found, {"\"4870001000099\" - товар НЕ найден!"}},
        {"0", barcode_result::not_found, {}},
        {"", barcode_result::not_found, {}},
        {"4870*01",
         barcode_result::refused,
         {"В штрихкоде \"4870*01\", присутствуют специальные символы! Проверьте правильность штрих-кода!"}},
        {"4870001000059", barcode_result::found, {"Товар находится в стоп-листе!"}},
        {"22000120X2507",
         barcode_result::found,
         {"Ошибка при считывании штрих-кода для супермаркета 22000120X2507"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        dialogs->forget();
        EXPECT_EQ(scan(c.text), c.result);
        EXPECT_EQ(dialogs->shown(), c.shown);
    }
    EXPECT_TRUE(order.added.isEmpty());
}

// The chooser lists the name and price of each item sharing the barcode, and answering row 1 picks
// the second, kefir 2.5 %. Cancelling still returns found but adds nothing, so order.added holds
// only 203.
TEST_P(ItemLookupTest, SeveralItemsWithTheBarcodeAreChosenAmong) {
    dialogs->answer_row(1, "Товар");
    EXPECT_EQ(scan("4870001000042"), barcode_result::found);
    ASSERT_EQ(dialogs->row_requests().size(), 1u);
    EXPECT_EQ(dialogs->row_requests()[0].columns, (QStringList{"Товар", "Цена"}));
    EXPECT_EQ(dialogs->row_requests()[0].rows, (QList<QStringList>{{"Кефир", "480"}, {"Кефир 2,5%", "490"}}));
    dialogs->answer_row(std::nullopt);
    EXPECT_EQ(scan("4870001000042"), barcode_result::found) << "found, though nothing was chosen";
    EXPECT_EQ(order.added, QStringList{"found 203 x1 at 490"});
}

// A label's amount is used as is, even when askCount is set. A failed keypad answer counts as one
// here, whereas zero or more than 1000000 adds nothing. A weighed item found by code is asked for
// a weight even with askCount off, and no answer adds nothing.
TEST_P(ItemLookupTest, TheQuantityIsTheLabelsOrAskedOrOne) {
    const struct {
        const char* name;
        const char* text;
        int ask_count;
        std::optional<QString> typed;
        QStringList added;
    } cases[] = {
        {"the label's, never asked", "2200012012507", 1, std::nullopt, {"found 204 x1.25 at 900"}},
        {"asked", "4870001000035", 1, "4", {"found 201 x4 at 520"}},
        {"a failed answer counts as one", "4870001000035", 1, "", {"found 201 x1 at 520"}},
        {"too many", "4870001000035", 1, "1000001", {}},
        {"nothing", "4870001000035", 1, "0", {}},
        {"weighed, asked", "12", 0, "0.4", {"found 204 x0.4 at 900"}},
        {"weighed, no weight typed", "12", 0, "", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        config.askCount = c.ask_count;
        order = RecordingOrder();
        dialogs->forget();
        if (c.typed) {
            dialogs->answer_keypad(*c.typed, "Введите количество");
        }
        // The two-character texts in these cases are item codes, so they are looked up as codes.
        scan(c.text, QString(c.text).size() == 2 ? "code" : "barcode");
        EXPECT_EQ(order.added, c.added);
    }
}

// Eleven typed against a stock of 10 raises the question, which names the item without quotes;
// declining adds nothing. With negative sales forbidden, the same quantity is refused outright and
// the name is quoted.
TEST_P(ItemLookupTest, TheStockQuestionNamesTheItemBare) {
    config.warn_about_remains = 1;
    config.askCount = 1;
    dialogs->answer_keypad("11");
    dialogs->answer(false, "Молоко выбрали (11) больше чем есть на складе (10) ... Хотите продолжить?");
    scan("4870001000035");
    EXPECT_EQ(dialogs->shown().last(),
              "Молоко выбрали (11) больше чем есть на складе (10) ... Хотите продолжить?");
    config.not_allow_negative_remains_sale = 1;
    dialogs->answer_keypad("11");
    scan("4870001000035");
    EXPECT_EQ(
        dialogs->shown().last(),
        "\"Молоко\" нехватает на складе! Функцию запрета продажи можно выключить в управленческой части "
        "системы, в торговой точке!");
    EXPECT_TRUE(order.added.isEmpty());
}

// Price type 1 has two prices for milk, and the scan expects 540, not 999. With no price type, the
// item's own 520 is used. With the chooser on, row 0 is the item card at 520 and row 2 gives type
// 2 at 470. Cancelling the chooser adds nothing, which leaves three lines.
TEST_P(ItemLookupTest, ThePriceIsTheOrdersPriceTypeOrTheOperatorsChoice) {
    exec("INSERT INTO s_prices_types (id, name) VALUES (1, 'Розничная'), (2, 'Оптовая')");
    exec(
        "INSERT INTO r_prices_types (pricetypeid, itemid, price, dt) VALUES "
        "(1, 201, 540, '2024-03-01 00:00:00'), (2, 201, 470, '2024-01-01 00:00:00'), "
        "(1, 201, 999, '2024-04-01 00:00:00')");
    order.header.type_price_id = 1;
    scan("4870001000035");
    order.header.type_price_id = 0;
    scan("4870001000035");
    config.choose_price_type_front = 1;
    dialogs->answer_row(2, "Тип цены");
    scan("4870001000035");
    dialogs->answer_row(std::nullopt, "Тип цены");
    scan("4870001000035");
    EXPECT_EQ(order.added,
              (QStringList{"found 201 x1 at 540", "found 201 x1 at 520", "found 201 x1 at 470"}));
    EXPECT_EQ(dialogs->row_requests()[0].rows[0], (QStringList{"520", "[Карточка товара]"}));
}

// A combo barcode is handled like a menu touch: the order is asked for the combo and gets a menu
// line at the picker's 2100. Marking the last line as a certificate then blocks any further scan
// with the single-certificate message.
TEST_P(ItemLookupTest, CombosAndCertificatesGoTheWayOfAMenuTouch) {
    order.combo = combo_pick{{}, 2100, 1};
    scan("4870001000066");
    EXPECT_EQ(order.asked, QStringList{"combo 208"});
    EXPECT_EQ(order.added, QStringList{"menu 208 x1 at 2100 unit 0  elements 0 certificate 0"});

    order.lines.back().certificate_id = 5;  // as if it were a certificate
    scan("4870001000035");
    EXPECT_EQ(dialogs->shown(), QStringList{"В счете можно продать только один сертификат..."});
    EXPECT_EQ(order.added.size(), 1);
}

// Only rows without a barcode become variants. The '' row for unit 3 is kept and the barcode row
// is dropped; the NULL row is dropped too, since unit 9 has no row in s_units_of_measurement. Item
// 201 has barcode rows only, so the call returns false and leaves the vector empty.
TEST_P(ItemLookupTest, UnitVariantsAreTheRowsWithoutABarcode) {
    exec("INSERT INTO s_units_of_measurement (id, name) VALUES (1, 'шт'), (3, 'упак')");
    exec(
        "INSERT INTO s_shtrih (itemid, shtrih, measureid, price) VALUES (202, '', 3, 2880), "
        "(202, '4870001000110', 1, 480), (202, NULL, 9, 1)");  // unit 9 does not exist
    std::vector<unit_variant> variants;
    ASSERT_TRUE(get_item_specifications(source(), 202, &variants));
    ASSERT_EQ(variants.size(), 1u);
    EXPECT_EQ(variants[0].measure_id, 3);
    EXPECT_EQ(variants[0].unit_name, "упак");
    EXPECT_EQ(variants[0].price, 2880);
    EXPECT_FALSE(get_item_specifications(source(), 201, &variants));
    EXPECT_TRUE(variants.empty());
}

}  // namespace
