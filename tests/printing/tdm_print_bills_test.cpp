/*
 * Tests TDM_PRINT, which prints guest bills, paid bills and prepayment receipts for an order. It
 * is first run against a real database on each engine the fixture is instantiated for, then as
 * plain rules without one. BillTest seeds one order with its outlet, staff, client and table, and
 * each test adds its own lines and totals. module() builds TDM_PRINT once over the shipped
 * templates, a fixed printer catalog and barcode_aware_printer, which records reports instead of
 * printing them. Tests read back the printed text, the chosen printer and report, the dialogs
 * shown and the z_logs entries.
 */
#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QTextDocument>
#include <algorithm>
#include <functional>
#include <memory>

#include "data/c_base.h"
#include "data/diag_log.h"
#include "data/outlet_config.h"
#include "data/settings_store.h"
#include "printing/report_fixtures.h"
#include "printing/report_printer.h"
#include "printing/tdm_print.h"
#include "support/db_fixture.h"

namespace {
// Keeps what was printed, and whether the printed report drew its barcode.
class barcode_aware_printer : public recording_report_printer {
public:
    // The base class records the report first, and only a recorded print goes on to be laid out. A
    // layout error leaves barcode_drawn false.
    bool print(const report_document& report, const QString& printer_name, QString* error) override {
        if (!recording_report_printer::print(report, printer_name, error)) {
            return false;
        }
        QString layout_error;
        const std::unique_ptr<QTextDocument> laid_out = report.layout(&layout_error);
        barcode_drawn =
            laid_out && !laid_out->resource(QTextDocument::ImageResource, QUrl("barcode:0")).isNull();
        // Keeps the barcode variable as the module set it, beside whether it was drawn.
        barcode_value = report.variable("barcode");
        return true;
    }
    bool barcode_drawn = false;
    QString barcode_value;
};

// Order 1, number "15", opened at 9:00 on table "Стол 5" by Анна for the client Иван at outlet 1 ("Кафе
// Бриз", cash type 1, card type 2). Lines are added by each test.
class BillTest : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        // Returns early when the engine is skipped or setup already failed fatally, leaving the
        // rest of the setup undone.
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        load_tables({"d_order", "t_order", "t_order_price_type", "d_ofd_numbers", "s_clients", "s_objects",
                     "s_employee", "s_automated_point", "s_types_of_payment", "r_client_sum", "s_items",
                     "s_subdivision"});
        ASSERT_NE(checkConfigTable(db(), state.base_type), config_table_state::failed);
        ASSERT_TRUE(base->connectToLogsDb());
        // This workplace name ends each log entry, as in "- Касса 1".
        ASSERT_TRUE(write_setting("WP_NAME", "Касса 1"));
        // idap 1 matches the s_automated_point row inserted below. Its nameForPrint and infostring
        // head and close the bills.
        state.idap = 1;
        state.interface = 3;
        exec(
            "INSERT INTO s_automated_point (id, name, nameForPrint, infostring, cashid, slipid)"
            " VALUES (1, 'Точка', 'Кафе Бриз', 'Спасибо за визит!', 1, 2)");
        // A third payment type lets the split-payment test list a zero share.
        exec("INSERT INTO s_types_of_payment (id, name) VALUES (1, 'Наличные'), (2, 'Карта'), (3, 'Бонусы')");
        exec("INSERT INTO s_employee (id, name) VALUES (5, 'Анна')");
        exec(
            "INSERT INTO s_clients (id, name, address, phone, info)"
            " VALUES (7, 'Иван', 'ул. Мира, 1', '555-12-12', 'аллергия на орехи')");
        exec("INSERT INTO s_objects (id, name) VALUES (3, 'Стол 5')");
        exec("INSERT INTO s_subdivision (id, name) VALUES (11, 'Кухня'), (21, 'Бар')");
        exec(
            "INSERT INTO s_items (id, name) VALUES (101, 'Чай'), (102, 'Сыр'), (103, 'Обед'), (104, 'Суп'),"
            " (105, 'Хлеб')");
        // guestcount 2 and this barcode are what the guest-count line and the paid bill's barcode
        // print.
        exec(
            "INSERT INTO d_order (id, idout, creationdt, employeeid, clientid, objectid, guestcount, barcode)"
            " VALUES (1, '15', '2024-03-05 09:00:00', 5, 7, 3, 2, '2000000000015')");
        // Bill is the guest-bill printer and Receipt the final one. Both exist in the catalog that
        // module() builds.
        config.default_printer = "Bill";
        config.default_printer_final = "Receipt";
        // Clears diagnostics left by setup, so tests see only their own.
        DiagList::instance().clear();
    }
    void TearDown() override {
        // The module was built over *base and the fixture's state, so it is destroyed before
        // DbTest tears them down.
        print.reset();
        DbTest::TearDown();
    }

    void add_line(int id, int item, double quantity, double price, double discount = 0, double service = 0,
                  const QString& note = QString(), int parent = 0, int subdivision = 11) {
        // The line's sum is quantity × price, and salesum subtracts discount and adds service: 2 ×
        // 50 with 10 off and 5 service stores sum 100 and salesum 95. parent links a combo element
        // to its combo line, and subdivision is stored as printerid.
        const double sum = quantity * price;
        exec(
            "INSERT INTO t_order (id, dt, orderid, parentid, itemid, note, printerid, price, sum, quantity,"
            " discountsum, servicesum, salesum) VALUES (?, '2024-03-05 09:01:00', 1, ?, ?, ?, ?, ?, ?, ?, ?, "
            "?, ?)",
            {id, parent, item, note, subdivision, price, sum, quantity, discount, service,
             sum - discount + service});
    }
    // The order's totals as the sales screen saves them.
    void set_totals(double total, double discount = 0, int discount_percent = 0, double service = 0,
                    int service_percent = 0, double from_client = 0) {
        // Overwrites the order's totals only. Nothing here derives them from the lines, so each
        // test passes figures that match its lines.
        exec(
            "UPDATE d_order SET totalsum = ?, discountsum = ?, discountpercent = ?, servicesum = ?,"
            " servicepercent = ?, sumfromclient = ? WHERE id = 1",
            {total, discount, discount_percent, service, service_percent, from_client});
    }
    void pay(int payment_id) {
        // Closes the order with a single payment type. The split-payment test calls pay(0) and
        // then lists the payment through t_order_price_type shares.
        exec("UPDATE d_order SET closed = 1, paymentid = ? WHERE id = 1", {payment_id});
    }
    void add_share(int type, double sum) {
        exec("INSERT INTO t_order_price_type (orderid, pricetypeid, sum, sum_client) VALUES (1, ?, ?, 0)",
             {type, sum});
    }

    TDM_PRINT& module() {
        // Built on first use and kept for the test. The catalog offers Bill and Receipt with Bill
        // as the system default, and templates come from the shipped reports folder.
        if (!print) {
            catalog = std::make_unique<fixed_printer_catalog>(QStringList{"Bill", "Receipt"}, "Bill");
            print_environment env;
            env.printer = &paper;
            env.catalog = catalog.get();
            env.reports_dir = shipped_reports();
            env.documents_dir = dir.filePath("Documents");
            print = std::make_unique<TDM_PRINT>(*base, state, config, env);
        }
        return *print;
    }
    QStringList guest_bill() {
        // Counts printed reports first, so last_printed can require exactly one new one. On
        // failure, the shown dialogs explain why.
        const int before = static_cast<int>(paper.printed().size());
        EXPECT_TRUE(module().print_order(1, db(), false)) << dialogs->shown().join(" | ").toStdString();
        return last_printed(before, "schet");
    }
    QStringList paid_bill(const QString& points = QString()) {
        const int before = static_cast<int>(paper.printed().size());
        QString error;
        EXPECT_TRUE(module().print_ord_pay(1, db(), false, points, &error)) << error.toStdString();
        return last_printed(before, "fiscschet");
    }
    QStringList last_printed(int before, const QString& report) {
        // Anything but exactly one new report is a failure and yields no lines, so later line
        // checks fail instead of reading an older report.
        if (paper.printed().size() != before + 1) {
            ADD_FAILURE() << "expected one more printed report";
            return {};
        }
        EXPECT_EQ(paper.printed().last().report, report);
        return paper.printed().last().text.split('\n');
    }
    QStringList action_log() {
        QStringList entries;
        QSqlQuery query(base->dbLogs());
        // Each entry reads as type:description, in insertion order.
        query.exec("SELECT type, front_descr FROM z_logs ORDER BY id");
        while (query.next()) {
            entries.append(query.value(0).toString() + ":" + query.value(1).toString());
        }
        return entries;
    }
    // Sales figures as this engine's bill prints them without round_sale: MySQL gives fixed decimals.
    QString line_text(const QString& name, const QString& count, const QString& price, const QString& sum) {
        if (!on_mariadb()) {
            return name + " " + count + " × " + price + " = " + sum;
        }
        // On MariaDB the bill prints fixed decimals: 3 for a count and 2 for money, so 3, 12.5 and
        // 37.5 become 3.000, 12.50 and 37.50.
        const auto fixed = [](const QString& text, int decimals) {
            return QString::number(text.toDouble(), 'f', decimals);
        };
        return name + " " + fixed(count, 3) + " × " + fixed(price, 2) + " = " + fixed(sum, 2);
    }

    ap_config_struct config;
    barcode_aware_printer paper;
    std::unique_ptr<fixed_printer_catalog> catalog;
    std::unique_ptr<TDM_PRINT> print;
};
BRISOLA_ON_ENGINES(BillTest);

::testing::AssertionResult has_lines(const QStringList& printed, const QStringList& expected) {
    // Stops at the first missing line and reports it together with the whole printed text.
    for (const QString& line : expected) {
        if (!printed.contains(line)) {
            return ::testing::AssertionFailure() << "no line \"" << line.toStdString() << "\" in:\n"
                                                 << printed.join('\n').toStdString();
        }
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult lacks_text(const QStringList& printed, const QString& text) {
    // Looks for text anywhere in the joined lines, so a fragment inside a longer line also counts
    // as printed.
    if (printed.join('\n').contains(text)) {
        return ::testing::AssertionFailure() << "\"" << text.toStdString() << "\" printed in:\n"
                                             << printed.join('\n').toStdString();
    }
    return ::testing::AssertionSuccess();
}

TEST_P(BillTest, GuestBillGroupsLinesOfOneItemNoteAndPriceInOrderOfTheirFirstLine) {
    add_line(1, 101, 2, 12.5);
    add_line(2, 102, 1, 40);
    add_line(3, 101, 1, 12.5);                      // joins line 1
    add_line(4, 101, 1, 12.5, 0, 0, "без сахара");  // another note
    add_line(5, 101, 1, 15);                        // another price
    add_line(6, 103, 1, 300);                       // a combo of soup and bread
    add_line(7, 104, 1, 0, 0, 0, QString(), 6);
    add_line(8, 105, 1, 0, 0, 0, QString(), 6);
    add_line(9, 103, 1, 300);  // a combo with nothing chosen
    // 705 = 37.5 + 40 + 12.5 + 15 + 300 + 300.
    set_totals(705);

    const QStringList printed = guest_bill();
    const QStringList lines = {line_text("Чай", "3", "12.5", "37.5"),
                               line_text("Сыр", "1", "40", "40"),
                               line_text("Чай", "1", "12.5", "12.5"),
                               line_text("Чай", "1", "15", "15"),
                               line_text("Обед (Суп, Хлеб)", "1", "300", "300"),
                               line_text("Обед", "1", "300", "300")};
    ASSERT_TRUE(has_lines(printed, lines));
    // Each expected line's index in the print. Sorted indexes mean the groups keep the order of
    // their first lines.
    QList<qsizetype> positions;
    for (const QString& line : lines) {
        positions.append(printed.indexOf(line));
    }
    EXPECT_TRUE(std::is_sorted(positions.begin(), positions.end())) << printed.join('\n').toStdString();
    EXPECT_TRUE(has_lines(printed, {"Кафе Бриз", "СЧЕТ № 15", "Дата: 05.03.2024 9:00:00", "Стол: Стол 5",
                                    "Официант: Анна", "Клиент: Иван", "ИТОГО: 705", "Спасибо за визит!"}));
    // No discount and no service: neither they nor the sum before them are printed.
    EXPECT_TRUE(lacks_text(printed, "Сумма:"));
    EXPECT_TRUE(lacks_text(printed, "Скидка"));
    EXPECT_TRUE(lacks_text(printed, "Обслуживание"));
    // The guest bill goes to the pre printer, Bill.
    EXPECT_EQ(paper.printed().last().printer, "Bill");

    // The log keeps no double quotes.
    const auto count = [this](const char* text) { return QString(on_mariadb() ? "%1.000" : "%1").arg(text); };
    // A single type 8 entry: the title with the order number and workplace, then one CRLF-ended
    // "name X count" per printed line, with combos named as on the bill.
    EXPECT_EQ(action_log(),
              QStringList{"8:Печать счета на оплату №15 - Касса 1\r\nСодержимое:\r\nЧай X " + count("3") +
                          "\r\nСыр X " + count("1") + "\r\nЧай X " + count("1") + "\r\nЧай X " + count("1") +
                          "\r\nОбед (Суп, Хлеб) X " + count("1") + "\r\nОбед X " + count("1") + "\r\n"});
}

TEST_P(BillTest, LineNamesFollowTheNoteComboAndEmptyGroupSettings) {
    add_line(1, 101, 1, 12.5, 0, 0, "без сахара");
    add_line(2, 103, 1, 300);
    add_line(3, 104, 1, 0, 0, 0, QString(), 2);
    add_line(4, 102, 1, 40);
    add_line(5, 102, -1, 40);  // refused
    struct option_case {
        const char* name;
        std::function<void(ap_config_struct&)> set;
        QStringList printed_names;
        QStringList absent;
    };
    // By default the note is not printed, and print_note_in_order joins it with " - ".
    // not_print_combo_staff drops element names. not_print_null_pos = 1 drops the item that nets
    // to zero.
    const option_case cases[] = {
        {"defaults", [](ap_config_struct&) {}, {"Чай", "Обед (Суп)", "Сыр"}, {"без сахара"}},
        {"notes", [](ap_config_struct& c) { c.print_note_in_order = true; }, {"Чай - без сахара"}, {}},
        {"no combo elements", [](ap_config_struct& c) { c.not_print_combo_staff = true; }, {"Обед"}, {"Суп"}},
        {"no empty groups", [](ap_config_struct& c) { c.not_print_null_pos = 1; }, {"Чай"}, {"Сыр"}},
    };
    for (const option_case& c : cases) {
        SCOPED_TRACE(c.name);
        // Resets config per case and restores the printer, so one option does not carry into the
        // next.
        config = ap_config_struct();
        config.default_printer = "Bill";
        config.round_sale = 1;  // the same figures on both engines
        c.set(config);
        const QStringList printed = guest_bill();
        QStringList names;
        for (const QString& line : printed) {
            if (line.contains(" × ")) {
                // Drops the last five space-separated fields (count, ×, price, =, sum) and leaves
                // the printed name: "Чай - без сахара 1 × 12.5 = 12" gives "Чай - без сахара".
                names.append(line.section(" ", 0, -6));
            }
        }
        for (const QString& name : c.printed_names) {
            EXPECT_TRUE(names.contains(name))
                << name.toStdString() << " not in " << names.join(" | ").toStdString();
        }
        for (const QString& text : c.absent) {
            EXPECT_TRUE(lacks_text(names, text));
        }
    }

    // The caller's note flag asks for the line notes as the setting does.
    config = ap_config_struct();
    config.default_printer = "Bill";
    config.round_sale = 1;
    ASSERT_TRUE(module().print_order(1, db(), true));
    // With round_sale, 12.5 rounds half to even and prints as 12.
    EXPECT_TRUE(has_lines(paper.printed().last().text.split('\n'), {"Чай - без сахара 1 × 12.5 = 12"}));
}

TEST_P(BillTest, PercentsPrintOnlyWhenEveryLineHasTheSameOne) {
    struct percent_case {
        const char* name;
        double second_discount;
        double second_service;
        QString discount_line;
        QString service_line;
    };
    // The first line: 100 with 10 off and 5 service; the second: 200 with the given sums.
    const percent_case cases[] = {
        {"same percents", 20, 10, "Скидка 10%: 30", "Обслуживание 5%: 15"},
        {"discounts differ", 40, 10, "Скидка : 50", "Обслуживание 5%: 15"},
        {"services differ", 20, 20, "Скидка 10%: 30", "Обслуживание : 25"},
    };
    for (const percent_case& c : cases) {
        SCOPED_TRACE(c.name);
        exec("DELETE FROM t_order");
        add_line(1, 101, 1, 100, 10, 5);
        add_line(2, 102, 1, 200, c.second_discount, c.second_service);
        const double discount = 10 + c.second_discount;
        const double service = 5 + c.second_service;
        // The total is 300 less the discounts plus the services, e.g. 300 − 30 + 15 = 285 in the
        // first case.
        set_totals(300 - discount + service, discount, 10, service, 5);
        config.round_sale = 1;
        EXPECT_TRUE(has_lines(guest_bill(), {c.discount_line, c.service_line, "Сумма: 300"}));
    }
}

TEST_P(BillTest, RoundSalePrintsWholeAmountsAndFormatSaleFixedDecimalsOnMysql) {
    // The sum before discount is 3 × 12.5 + 40.25 = 77.75.
    add_line(1, 101, 3, 12.5, 0, 0);
    add_line(2, 102, 1, 40.25);
    set_totals(73.72, 4.03, 10);
    config.round_sale = 1;
    // 37.5 and 73.72 round to whole units, halves to even on the line.
    EXPECT_TRUE(
        has_lines(guest_bill(), {"Чай 3 × 12.5 = 38", "Сыр 1 × 40.25 = 40", "ИТОГО: 74", "Скидка 10%: 4"}));

    // With format_sale, MariaDB prints fixed decimals, while the other engine prints the figures
    // as stored.
    config.round_sale = 0;
    config.format_sale = 1;
    const QStringList printed = guest_bill();
    if (on_mariadb()) {
        EXPECT_TRUE(has_lines(printed, {"Чай 3.000 × 12.50 = 37.50", "ИТОГО: 73.72", "Сумма: 77.75"}));
    } else {
        EXPECT_TRUE(has_lines(printed, {"Чай 3 × 12.5 = 37.5", "ИТОГО: 73.72", "Сумма: 77.75"}));
    }
}

TEST_P(BillTest, PaidBillNamesThePaymentTypeOrEveryShare) {
    add_line(1, 101, 4, 125);
    // The client paid 500 for a 500 bill, so the change is 0, and payment type 2 is named from
    // s_types_of_payment.
    set_totals(500, 0, 0, 0, 0, 500);
    pay(2);
    EXPECT_TRUE(has_lines(paid_bill(), {"Оплата: Карта", "Получено: 500", "Сдача: 0"}));

    pay(0);
    // With no single payment type, each share is listed with one decimal, zero shares included,
    // and 199.96 prints as 200.0.
    add_share(1, 300);
    add_share(2, 199.96);
    add_share(3, 0);
    EXPECT_TRUE(has_lines(paid_bill(), {"Оплата: Наличные(300.0), Карта(200.0), Бонусы(0.0)"}));
}

TEST_P(BillTest, PaidBillPrintsTaxOfdBlockAndBarcodeAsTheOutletIsSet) {
    add_line(1, 101, 4, 140);
    // 1000 received for 560 gives change 440.
    set_totals(560, 0, 0, 0, 0, 1000);
    pay(1);
    exec("INSERT INTO d_ofd_numbers (order_id, ofd_number) VALUES (1, '778899')");
    // These options stay off the bill until the tax and registrar settings below are turned on.
    ASSERT_TRUE(set_option("web_kassa_last_time", "05.03.2024 9:30:00", db()));
    ASSERT_TRUE(set_option("web_kassa_bin", "123456789012", db()));

    QStringList printed = paid_bill();
    EXPECT_TRUE(has_lines(printed, {"Оплата: Наличные", "Получено: 1000", "Сдача: 440"}));
    EXPECT_TRUE(lacks_text(printed, "НДС"));
    EXPECT_TRUE(lacks_text(printed, "Фискальный признак"));
    // The order's barcode from d_order reaches the report and is drawn, and the paid bill goes to
    // the final printer, Receipt.
    EXPECT_TRUE(paper.barcode_drawn);
    EXPECT_EQ(paper.barcode_value, "2000000000015");
    EXPECT_EQ(paper.printed().last().printer, "Receipt");

    // print_tax with tax_percent adds the included-tax line. use_FR with which_fr_use 99 adds the
    // fiscal number, time and ИИН/БИН lines. The points argument 120 is printed as the points
    // written off.
    config.print_tax = 1;
    config.tax_percent = 12;
    config.use_FR = 1;
    config.which_fr_use = 99;
    printed = paid_bill("120");
    // 560 × 12 / 112 = 60
    EXPECT_TRUE(has_lines(printed, {"В т.ч. НДС 12%: 60", "Фискальный признак: 778899",
                                    "Дата и время: 05.03.2024 9:30:00", "Списано баллов: 120"}));
    EXPECT_TRUE(printed.join('\n').contains("ИИН/БИН: 123456789012"));
    const QStringList log = action_log();
    // Two paid bills were printed, so there are two entries, and the second is type 12 with the
    // paid-bill title.
    ASSERT_EQ(log.size(), 2);
    EXPECT_EQ(log[1], "12:Печать счета об оплате №15 - Касса 1\r\nСодержимое:\r\nЧай X " +
                          QString(on_mariadb() ? "4.000" : "4") + "\r\n");
}

TEST_P(BillTest, ShippedBillsOfBothRollsHaveEveryObjectTheBillsShowOrHide) {
    // 2 × 50 with 10 off and 5 service gives total 95, and 100 was received.
    add_line(1, 101, 2, 50, 10, 5);
    set_totals(95, 10, 10, 5, 5, 100);
    // Turns on every optional block. The DiagList check below then requires that none of the three
    // prints on either roll leaves a diagnostic.
    config.print_guest_count = 1;
    config.preorder_client_inf = true;
    config.print_tax = 1;
    config.tax_percent = 12;
    config.use_FR = 1;
    config.which_fr_use = 99;
    config.loyalty_plg = true;
    module().set_loyalty_system("Бонус+");
    for (const bool narrow : {false, true}) {
        SCOPED_TRACE(narrow ? "58 mm" : "80 mm");
        config.paper_58 = narrow;
        DiagList::instance().clear();
        const QStringList guest = guest_bill();
        const QStringList paid = paid_bill("7");
        // Clearing objectid prints the prepayment without a table, and the last check confirms no
        // table line. The value is restored for the next roll width.
        exec("UPDATE d_order SET objectid = 0 WHERE id = 1");
        ASSERT_TRUE(module().printPrepay(1, db()));
        exec("UPDATE d_order SET objectid = 3 WHERE id = 1");
        EXPECT_TRUE(DiagList::instance().lines().isEmpty())
            << DiagList::instance().lines().join('\n').toStdString();
        EXPECT_TRUE(has_lines(guest, {"Гостей: 2", "Адрес: ул. Мира, 1"}));
        EXPECT_TRUE(has_lines(
            paid, {narrow ? "Лояльность: Бонус+" : "Система лояльности: Бонус+", "Списано баллов: 7"}));
        // The narrow roll prints a line's figures under its name.
        EXPECT_EQ(guest.contains("Чай"), narrow);
        EXPECT_TRUE(lacks_text(paper.printed().last().text.split('\n'), "Стол"));
    }
}

TEST_P(BillTest, ClientBlockShowsTheClientDetailsAndAccumulatedSumWhenAsked) {
    add_line(1, 101, 1, 100);
    set_totals(100);
    // Client 7's sums at outlet 1 add up to 250 + 50 = 300. The 1000 at outlet 2 is left out
    // because state.idap is 1.
    exec("INSERT INTO r_client_sum (clientid, idap, summa) VALUES (7, 1, 250), (7, 1, 50), (7, 2, 1000)");
    struct client_case {
        const char* name;
        bool details;
        bool accumulated;
        QStringList lines;
    };
    const client_case cases[] = {
        {"nothing asked", false, false, {}},
        {"details",
         true,
         false,
         {"Адрес: ул. Мира, 1", "Телефон: 555-12-12", "Доп. инф.: аллергия на орехи"}},
        {"accumulated sum of this outlet", false, true, {"Сумма накоплений клиента: 300"}},
        {"both",
         true,
         true,
         {"Адрес: ул. Мира, 1", "Доп. инф.: аллергия на орехи", "Сумма накоплений клиента: 300"}},
    };
    for (const client_case& c : cases) {
        SCOPED_TRACE(c.name);
        config.preorder_client_inf = c.details;
        config.preorder_client_sum = c.accumulated;
        const QStringList printed = guest_bill();
        EXPECT_TRUE(has_lines(printed, c.lines));
        if (c.lines.isEmpty()) {
            EXPECT_TRUE(lacks_text(printed, "Адрес"));
            EXPECT_TRUE(lacks_text(printed, "Сумма накоплений"));
            EXPECT_FALSE(printed.contains("_"));
        }
    }
}

TEST_P(BillTest, LocalCopyOfABillGoesToAPdfFileWhenThePrinterIsAPdfOne) {
    add_line(1, 101, 1, 100);
    set_totals(100);
    const QString folder = dir.filePath("Documents/Brisola_Check");
    struct copy_case {
        const char* name;
        int save_loc_check;
        QString printer;
        bool copied;
    };
    // Printer names that contain pdf in any case, or the XPS writer, get a PDF file instead of a
    // printed report. A paper printer, or save_loc_check 0, gets no file.
    const copy_case cases[] = {
        {"pdf printer", 1, "Microsoft Print to PDF", true},
        {"lower-case pdf", 1, "cups-pdf", true},
        {"xps printer", 1, "Microsoft XPS Document Writer", true},
        {"paper printer", 1, "Bill", false},
        {"copies off", 0, "PDF", false},
    };
    for (const copy_case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removes copies from the previous case, so QFile::exists reflects only this one.
        QDir(folder).removeRecursively();
        config.save_loc_check = c.save_loc_check;
        config.default_printer = c.printer;
        paper.set_installed({"Bill", "PDF"});
        const int before = static_cast<int>(paper.printed().size());
        EXPECT_TRUE(module().print_order(1, db(), false)) << dialogs->shown().join(" | ").toStdString();
        const QString file = folder + "/_2024.03.05_09.07.02_PrePay.pdf";
        EXPECT_EQ(QFile::exists(file), c.copied);
        if (c.copied) {
            QFile pdf(file);
            ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
            EXPECT_TRUE(pdf.read(5) == "%PDF-");
            // A copied bill does not also reach the printer.
            EXPECT_EQ(paper.printed().size(), before);
        }
    }
}

TEST_P(BillTest, GuestBillFailureIsShownWhilePaidBillFailureIsReturned) {
    add_line(1, 101, 1, 100);
    set_totals(100);
    // Every print fails with this message from now on.
    paper.fail_with("Нет бумаги");
    EXPECT_FALSE(module().print_order(1, db(), false));
    // The guest bill reports its failure through a dialog prefixed with the job's title and
    // returns false.
    EXPECT_EQ(dialogs->shown(), QStringList{"Печать счета на оплату! Нет бумаги"});

    dialogs->forget();
    QString error;
    // The paid bill returns its failure in error, without a dialog and without a log entry.
    EXPECT_FALSE(module().print_ord_pay(1, db(), false, QString(), &error));
    EXPECT_EQ(error, "Нет бумаги");
    // An unknown order number fails with its own message.
    EXPECT_FALSE(module().print_ord_pay(99, db(), false, QString(), &error));
    EXPECT_EQ(error, "Счет №99 не найден");
    EXPECT_TRUE(dialogs->shown().isEmpty());
    EXPECT_TRUE(action_log().isEmpty());

    // Sales mode with the guest bill switched off prints nothing and reports no failure.
    state.interface = 4;
    config.not_print_precheck_ff = true;
    // Returns true and shows no dialog although the printer still fails, because nothing is
    // printed.
    EXPECT_TRUE(module().print_order(1, db(), false));
    EXPECT_TRUE(dialogs->shown().isEmpty());
}

TEST_P(BillTest, RegistrarThatDoublesAsPrinterGetsTheBillAsText) {
    add_line(1, 101, 2, 50);
    set_totals(100, 0, 0, 0, 0, 100);
    // useFRLikePrinter with which_fr_use 2 sends both bills to print_order_on_ATOL as bill_text
    // instead of to paper, and the answer "ok" counts as success.
    ASSERT_TRUE(set_option("useFRLikePrinter", "1", db()));
    config.which_fr_use = 2;
    QList<bill_text> sent;
    QString answer = "ok";
    // Captures each bill_text sent and replies with whatever answer holds at call time, so the
    // test can change the reply later.
    module().print_order_on_ATOL = [&](const bill_text& bill) {
        sent.append(bill);
        return answer;
    };
    EXPECT_TRUE(module().print_order(1, db(), false));
    QString error;
    EXPECT_TRUE(module().print_ord_pay(1, db(), false, QString(), &error));
    ASSERT_EQ(sent.size(), 2);
    EXPECT_EQ(sent[0].kind, "pre");
    EXPECT_EQ(sent[1].kind, "post");
    // The header carries the order's outer number, and each line carries its item name.
    EXPECT_EQ(sent[0].header.value("id_out"), "15");
    ASSERT_EQ(sent[0].lines.size(), 1);
    EXPECT_EQ(sent[0].lines[0].value("item_name"), "Чай");
    EXPECT_TRUE(paper.printed().isEmpty());

    // This answer becomes the failure message shown in the guest bill's dialog.
    answer = "Нет связи с ФР";
    EXPECT_FALSE(module().print_order(1, db(), false));
    EXPECT_EQ(dialogs->shown(), QStringList{"Печать счета на оплату! Нет связи с ФР"});

    // Another registrar kind keeps printing on paper.
    dialogs->forget();
    // which_fr_use 0 sends the bill to paper despite the option.
    config.which_fr_use = 0;
    EXPECT_TRUE(module().print_order(1, db(), false));
    EXPECT_EQ(paper.printed().size(), 1);
}

TEST_P(BillTest, PrepaymentReceiptPrintsTheSharesAndTheSumPaid) {
    add_line(1, 101, 4, 125);
    set_totals(500, 0, 0, 0, 0, 200);
    // 200 paid in advance through one share of type 1.
    add_share(1, 200);
    config.print_guest_count = 1;
    ASSERT_TRUE(module().printPrepay(1, db()));
    ASSERT_EQ(paper.printed().size(), 1);
    // The prepayment uses the prePay template, goes to the final printer Receipt and logs a type 8
    // entry.
    EXPECT_EQ(paper.printed()[0].report, "prePay");
    EXPECT_EQ(paper.printed()[0].printer, "Receipt");
    EXPECT_TRUE(has_lines(paper.printed()[0].text.split('\n'),
                          {"Кафе Бриз", "ПРЕДОПЛАТА ПО СЧЕТУ № 15", "Стол: Стол 5", "Гостей: 2",
                           "Оплата: Наличные(200.0)", "Внесено: 200"}));
    EXPECT_EQ(action_log(), QStringList{"8:Печать чека об предоплате №15 - Касса 1"});

    paper.fail_with("Принтер занят");
    // A failure shows a dialog prefixed with the receipt's title and returns false.
    EXPECT_FALSE(module().printPrepay(1, db()));
    EXPECT_EQ(dialogs->shown(), QStringList{"Печать чека об предоплате! Принтер занят"});
}

// --- Without a database

class PrintRulesTest : public ProgramTest {
protected:
    // Builds a fresh module per call over one shared TDM_BASE, so each case reads config and state
    // as just set; env carries only the catalog.
    TDM_PRINT module(const printer_catalog* catalog) {
        print_environment env;
        env.catalog = catalog;
        return TDM_PRINT(base_module(), state, config, env);
    }
    TDM_BASE& base_module() {
        if (!base) {
            // Created once, on first use, from state.
            base = std::make_unique<TDM_BASE>(state);
        }
        return *base;
    }
    ap_config_struct config;
    std::unique_ptr<TDM_BASE> base;
};

TEST_F(PrintRulesTest, PrinterOfAKindIsItsSettingOrTheSystemDefault) {
    // The system default is given as a comma-separated spec, and only its first part is expected
    // as the name.
    const fixed_printer_catalog catalog({"Bar", "Kitchen", "HP LaserJet"}, "HP LaserJet,winspool,Ne00:");
    struct printer_case {
        QString kind;
        QString pre, final_, sub;
        const printer_catalog* catalog;
        QString expected;
    };
    // Each kind takes its own setting (pre, final, sub). An empty setting, or an unknown kind such
    // as post, falls back to the system default, and with no catalog the name is empty.
    const printer_case cases[] = {
        {"pre", "Bar", "Office", "Kitchen", &catalog, "Bar"},
        {"final", "Bar", "Office", "Kitchen", &catalog, "Office"},
        {"sub", "Bar", "Office", "Kitchen", &catalog, "Kitchen"},
        {"pre", "", "Office", "Kitchen", &catalog, "HP LaserJet"},
        {"final", "Bar", "", "", &catalog, "HP LaserJet"},
        {"post", "Bar", "Office", "Kitchen", &catalog, "HP LaserJet"},
        {"pre", "", "", "", nullptr, ""},
    };
    for (const printer_case& c : cases) {
        config.default_printer = c.pre;
        config.default_printer_final = c.final_;
        config.default_printer_sub = c.sub;
        EXPECT_EQ(module(c.catalog).get_printer_name(c.kind), c.expected)
            << c.kind.toStdString() << " pre=" << c.pre.toStdString() << " final=" << c.final_.toStdString();
    }
}

TEST_F(PrintRulesTest, MoneyTextRoundsOrFixesDecimalsAsTheOutletIsSet) {
    struct money_case {
        int round_sale;
        int format_sale;
        const char* base_type;
        QString text;
        QString expected;
    };
    // round_sale rounds halves to even (12.5 to 12, 13.5 to 14, -2.5 to -2), shows -0.4 as 0 and
    // accepts a comma as the decimal point. format_sale on mysql pads to two decimals (150.5 to
    // 150.50, 0.126 to 0.13) but drops them from whole amounts (150.00 to 150). Text passes
    // unchanged on sqlite, or when neither option formats it, and empty text stays empty.
    const money_case cases[] = {
        {1, 0, "sqlite", "12.5", "12"},
        {1, 0, "sqlite", "13.5", "14"},
        {1, 1, "mysql", "-2.5", "-2"},
        {1, 0, "sqlite", "-0.4", "0"},
        {1, 0, "sqlite", "1234567.6", "1234568"},
        {1, 0, "sqlite", "99,5", "100"},
        {0, 1, "mysql", "150", "150"},
        {0, 1, "mysql", "150.5", "150.50"},
        {0, 1, "mysql", "150.00", "150"},
        {0, 1, "mysql", "0.126", "0.13"},
        {0, 1, "sqlite", "150.5", "150.5"},
        {0, 0, "mysql", "150.50", "150.50"},
        {0, 0, "sqlite", "abc", "abc"},
        {1, 0, "sqlite", "", ""},
    };
    for (const money_case& c : cases) {
        config.round_sale = c.round_sale;
        config.format_sale = c.format_sale;
        state.base_type = c.base_type;
        EXPECT_EQ(module(nullptr).format_money_text(c.text), c.expected)
            << c.round_sale << c.format_sale << c.base_type << " " << c.text.toStdString();
    }

    DiagList::instance().clear();
    config.round_sale = 1;
    // Text that round_sale cannot parse comes back unchanged and leaves exactly one diagnostic
    // that quotes it.
    EXPECT_EQ(module(nullptr).format_money_text("12 руб"), "12 руб");
    ASSERT_EQ(DiagList::instance().lines().size(), 1);
    EXPECT_TRUE(
        DiagList::instance().lines()[0].contains("Произошла ошибка при форматировании чисел! \"12 руб\""));
}

TEST(local_copies, FolderIsBrisolaCheckInTheDocumentsOrTheSystemRoot) {
    // The folder name is appended to the documents path. A root path gets no doubled separator,
    // backslashes become slashes, and an empty path falls back to the system root without its
    // trailing separator.
    EXPECT_EQ(local_copy_folder("/home/anna/Documents"), "/home/anna/Documents/Brisola_Check");
    EXPECT_EQ(local_copy_folder("/"), "/Brisola_Check");
    EXPECT_EQ(local_copy_folder("D:\\"), "D:/Brisola_Check");
    EXPECT_EQ(local_copy_folder(""), QDir::rootPath().chopped(1) + "/Brisola_Check");
    // File names follow _yyyy.MM.dd_hh.mm.ss, then the suffix and .pdf.
    EXPECT_EQ(local_copy_file_name(QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5)), "_Pay"),
              "_2026.01.02_03.04.05_Pay.pdf");
}
}  // namespace
