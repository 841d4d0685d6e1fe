/*
 * Tests the end-of-shift total report in TDM_REPORTS. total_report_figures turns the orders, lines
 * and payment shares seeded by each test into figures and record lists. do_total_report either
 * prints that report on the final printer or hands it to a preview callback. print_report picks
 * registrar X or Z reports or the total report by kind. The fixture builds the module once, or
 * again after reports.reset, with preview, registrar and printer-name hooks that record what they
 * receive, so tests can see where output went. A last test lays out the shipped template on both
 * paper widths with long values.
 */
#include <gtest/gtest.h>
#include <QTextDocument>
#include <cmath>
#include <functional>
#include <memory>

#include "data/outlet_config.h"
#include "printing/report_fixtures.h"
#include "printing/report_printer.h"
#include "reports/tdm_reports.h"
#include "support/db_fixture.h"

namespace {
// Outlet 1 with cash (1) and card (2) payments, employees Анна (5) and Борис (6), client Иван (7), the
// divisions Кухня (11) and Бар (21). Shift 9 is closed; shift 10 is the current one. Orders are added by
// each test.
class TotalReportTest : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        // If the base fixture was skipped or failed, there is no database to seed, so setup stops
        // here.
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        load_tables({"d_changes", "d_order", "t_order", "t_order_price_type", "s_types_of_payment",
                     "s_employee", "s_clients", "s_subdivision"});
        // The outlet id matches idautomated_point on the seeded shifts and orders.
        state.idap = 1;
        exec("INSERT INTO s_types_of_payment (id, name) VALUES (1, 'Наличные'), (2, 'Карта')");
        exec("INSERT INTO s_employee (id, name) VALUES (5, 'Анна'), (6, 'Борис')");
        exec("INSERT INTO s_clients (id, name) VALUES (7, 'Иван')");
        exec("INSERT INTO s_subdivision (id, name) VALUES (11, 'Кухня'), (21, 'Бар')");
        // Printer that do_total_report is expected to use when no printer_name hook is set.
        config.default_printer_final = "Receipt";
    }
    void TearDown() override {
        reports.reset();
        DbTest::TearDown();
    }

    void open_shifts() {
        // Shift 10 has a NULL dtclosed, which is why its period ends in "--:--:--" in open_period.
        exec(
            "INSERT INTO d_changes (id, idautomated_point, dtopen, dtclosed, closed) VALUES"
            " (9, 1, '2026-12-13 09:00:00', '2026-12-13 23:00:00', 1), (10, 1, '2026-12-14 09:00:00', NULL, "
            "0)");
    }
    void add_order(int id, int shift, int employee, int client, int guests, QVariant payment, double total,
                   int parent = 0, double discount = 0, double service = 0) {
        // Every order is closed and belongs to outlet 1, and idout is the id as text. A non-zero
        // parent makes the order a return of that order. Payment 0 is used for orders paid through
        // add_share rows.
        exec(
            "INSERT INTO d_order (id, idout, changeid, employeeid, clientid, guestcount, paymentid, totalsum,"
            " parentid, discountsum, servicesum, closed, idautomated_point) VALUES (?, ?, ?, ?, ?, ?, ?, ?, "
            "?, ?,"
            " ?, 1, 1)",
            {id, QString::number(id), shift, employee, client, guests, payment, total, parent, discount,
             service});
    }
    void add_line(int id, int order, double quantity, double sale_sum, int division, int printed = 1,
                  int parent = 0, double service = 0) {
        // Every line is item 101 at price 0, with sum and salesum both set to sale_sum. printed
        // defaults to 1, and fill_shift passes -1 for a refusal never printed.
        exec(
            "INSERT INTO t_order (id, orderid, parentid, itemid, printerid, price, sum, quantity, servicesum,"
            " discountsum, salesum, printed) VALUES (?, ?, ?, 101, ?, 0, ?, ?, ?, 0, ?, ?)",
            {id, order, parent, division, sale_sum, quantity, service, sale_sum, printed});
    }
    void add_share(int order, int type, double sum, double sum_client = 0) {
        // One payment type's share of an order. Its sum and sum_client together make up the share;
        // see fill_shift's card share 70 + 5.
        exec("INSERT INTO t_order_price_type (orderid, pricetypeid, sum, sum_client) VALUES (?, ?, ?, ?)",
             {order, type, sum, sum_client});
    }
    // Shift 10: a cash order with a refused line and a combo element, an order paid half in cash and half
    // by card with a refusal never printed, and a cash return of the first order. Shift 9 has one more.
    void fill_shift() {
        // In the expected figures for shift 10, cash is 200 (order 1) plus the 75 share of order
        // 2, which gives 275. Card is 70 + 5 = 75, and guests are 2 + 1 + 0 = 3. Анна's 100 is
        // order 1's 200 minus the 100 returned by order 3, and her 30 is order 1's service.
        open_shifts();
        add_order(1, 10, 5, 7, 2, 1, 200, 0, 20, 30);
        add_line(1, 1, 3, 300, 11, 1, 0, 30);
        add_line(2, 1, -1, -100, 11);    // refused after the kitchen ticket
        add_line(3, 1, 1, 0, 11, 1, 1);  // an element of line 1's combo
        add_order(2, 10, 6, 0, 1, 0, 150);
        add_line(4, 2, 1, 150, 21);
        add_line(5, 2, -2, -50, 0, -1);  // refused before it was ever printed
        add_share(2, 1, 75);
        add_share(2, 2, 70, 5);
        add_order(3, 10, 5, 7, 0, 1, -100, 1);
        add_line(6, 3, -1, -100, 11);
        // Shift 9 is closed and only appears when figures(9) asks for it.
        add_order(4, 9, 5, 7, 4, 2, 999);
        add_line(7, 4, 5, 999, 11);
        add_line(8, 4, -3, -30, 11);
    }

    // The shift's orders once, whatever columns d_order still has.
    void fill_shift_once() {
        // The error test calls this once per case on the same database. Existing shifts mean the
        // rows are already there.
        if (count_rows("d_changes") > 0) {
            return;
        }
        open_shifts();
        for (int id : {1, 2, 3}) {
            // Only a few columns are named, so the inserts still work after the guestcount column
            // has been dropped.
            exec(
                "INSERT INTO d_order (id, changeid, employeeid, paymentid, totalsum) VALUES (?, 10, 5, 1, "
                "10)",
                {id});
        }
    }

    TDM_REPORTS& module() {
        // The module is built on first use from the current folder and printer_name. Tests reset
        // reports to make a new value take effect.
        if (!reports) {
            reports_environment env;
            env.printer = &paper;
            env.reports_dir = folder.isEmpty() ? shipped_reports() : folder;
            // Records each previewed report as name and text. When preview_failure is set, the
            // callback writes it to *error and returns false.
            env.preview = [this](const report_document& report, QString* error) {
                previewed.append(report.name() + "\n" + report.text());
                if (!preview_failure.isEmpty()) {
                    *error = preview_failure;
                    return false;
                }
                return true;
            };
            // Records "x" or "z" per registrar call and returns a text the dispatcher test expects
            // as the result.
            env.registrar_report = [this](bool z) {
                registrar_calls.append(z ? "z" : "x");
                return QString(z ? "z done" : "x done");
            };
            env.printer_name = printer_name;
            reports = std::make_unique<TDM_REPORTS>(*base, state, config, env);
        }
        return *reports;
    }
    total_report_data figures(int shift_id = 0) {
        QString error;
        // A failed read is flagged with the module's error, and an empty data set is returned so
        // the test can go on.
        const std::optional<total_report_data> data = module().total_report_figures(shift_id, &error);
        EXPECT_TRUE(data) << error.toStdString();
        return data.value_or(total_report_data{});
    }
    // Expected period of the open shift 10, which opened on 14.12.2026 at 09:00.
    static QString open_period() { return "ОТ: 14.12.2026 09:00 ДО: --:--:--"; }

    ap_config_struct config;
    recording_report_printer paper;
    QString folder;  // the templates, when not the shipped ones
    QStringList previewed;
    QString preview_failure;
    QStringList registrar_calls;
    std::function<QString(const QString&)> printer_name;  // unset: the outlet's printer of the kind
    std::unique_ptr<TDM_REPORTS> reports;
};
BRISOLA_ON_ENGINES(TotalReportTest);

// Turns records into "a | b" rows of the given fields. Every record must also carry group_field
// "1".
QStringList rows_of(const QList<report_record>& records, const QStringList& fields) {
    QStringList rows;
    for (const report_record& record : records) {
        QStringList values;
        for (const QString& field : fields) {
            values.append(record.value(field));
        }
        EXPECT_EQ(record.value("group_field"), "1");
        rows.append(values.join(" | "));
    }
    return rows;
}

TEST_P(TotalReportTest, CountsTheCurrentShiftOnly) {
    fill_shift();
    const total_report_data data = figures();

    EXPECT_EQ(data.period, open_period());
    EXPECT_EQ(data.guests.value_or("unset"), "3");
    EXPECT_EQ(data.total_bill, "3");
    EXPECT_EQ(data.total_order, "2") << "sold lines only: no refusals, returns or combo elements";
    EXPECT_EQ(data.total_refuse, "-1") << "printed refusals of orders that are not returns";
    EXPECT_EQ(data.sum_refuse, "-100");

    EXPECT_EQ(rows_of(data.payment, {"typepayname", "summa"}),
              (QStringList{"Наличные | 275.00", "Наличные (Возврат) | -100.00", "Карта | 75.00"}));
    EXPECT_EQ(rows_of(data.employee, {"waitername", "billcount", "summa", "handsum"}),
              (QStringList{"Анна | 2 | 100.00 | 30.00", "Борис | 1 | 150.00 | 0.00"}));
    EXPECT_EQ(rows_of(data.divisions, {"category", "quantity", "avgsum", "servicesum"}),
              (QStringList{"Отсутствует | -2 | -50.00 | 0.00", "Бар | 1 | 150.00 | 0.00",
                           "Кухня | 1 | 100.00 | 30.00"}));
    EXPECT_EQ(rows_of(data.clients, {"clientname", "billcount", "poscount", "summa", "summa2"}),
              (QStringList{" | 1 | -1 | 150.00 | 150.00", "Иван | 2 | 2 | 100.00 | 120.00"}));

    const total_report_data past = figures(9);
    EXPECT_EQ(past.guests.value_or("unset"), "4");
    EXPECT_EQ(past.total_bill, "1");
    EXPECT_EQ(past.total_refuse, "-3");
    EXPECT_EQ(rows_of(past.payment, {"typepayname", "summa"}), QStringList{"Карта | 999.00"});
}

TEST_P(TotalReportTest, MixedPaymentSharesAndRefusalsRound) {
    open_shifts();
    // Payment 0 means the shares below decide the payment rows.
    add_order(1, 10, 5, 7, 1, 0, 100.01);
    // A type's shares are summed, then rounded to cents: 66.667 → 66.67, 33.334 → 33.33.
    add_share(1, 1, 33.333, 0.001);
    add_share(1, 1, 33.333);
    add_share(1, 2, 33.334);
    add_line(1, 1, -0.5, -12.5, 11);
    add_line(2, 1, -2, -25.4, 11);
    const total_report_data data = figures();
    EXPECT_EQ(rows_of(data.payment, {"typepayname", "summa"}),
              (QStringList{"Наличные | 66.67", "Карта | 33.33"}));
    EXPECT_EQ(data.total_refuse, "-2") << "-2.5 rounds half to even";
    // -12.5 + -25.4 = -37.9, shown rounded to a whole "-38".
    EXPECT_EQ(data.sum_refuse, "-38");
}

TEST_P(TotalReportTest, ShiftsWithoutOrdersReportZeros) {
    struct shift_case {
        const char* name;
        bool shift;
        const char* period;
    };
    const shift_case cases[] = {
        {"no shift yet", false, "--.--.--"},
        {"a shift without orders", true, nullptr},
    };
    for (const shift_case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts with no shifts at all, and the second case then opens them again.
        exec("DELETE FROM d_changes");
        if (c.shift) {
            open_shifts();
        }
        const total_report_data data = figures();
        // With no shift at all, the period is a dash placeholder instead of a date range.
        EXPECT_EQ(data.period, c.period ? QString(c.period) : open_period());
        EXPECT_EQ((QStringList{data.guests.value_or("unset"), data.total_bill, data.total_order,
                               data.total_refuse, data.sum_refuse}),
                  (QStringList{"0", "0", "0", "0", "0"}));
        EXPECT_TRUE(data.payment.isEmpty() && data.employee.isEmpty() && data.divisions.isEmpty() &&
                    data.clients.isEmpty());
    }
}

TEST_P(TotalReportTest, PrintsOnTheFinalPrinterOrShowsThePreview) {
    fill_shift();
    struct delivery_case {
        const char* name;
        bool print;
        bool paper_58;
        QString fail_print;
        QString fail_preview;
        QString error;  // empty: succeeds
        int printed;
        int previewed;
    };
    // A failure text given to the printer or the preview becomes the returned error, and
    // do_total_report then returns false. When printing fails nothing is recorded. When the
    // preview fails, the report is still handed over once.
    const delivery_case cases[] = {
        {"print flag", true, false, {}, {}, {}, 1, 0},
        {"print flag, 58 mm roll", true, true, {}, {}, {}, 1, 0},
        {"preview", false, false, {}, {}, {}, 0, 1},
        {"printer fails", true, false, "нет бумаги", {}, "нет бумаги", 0, 0},
        {"preview fails", false, false, {}, "не показать", "не показать", 0, 1},
    };
    for (const delivery_case& c : cases) {
        SCOPED_TRACE(c.name);
        config.paper_58 = c.paper_58;
        paper = recording_report_printer();
        // An empty text leaves the printer working.
        paper.fail_with(c.fail_print);
        previewed.clear();
        preview_failure = c.fail_preview;
        QString error;
        EXPECT_EQ(module().do_total_report(c.print, 0, &error), c.error.isEmpty());
        EXPECT_EQ(error, c.error);
        ASSERT_EQ(paper.printed().size(), c.printed);
        ASSERT_EQ(previewed.size(), c.previewed);
        // Text of the printed report, or else of the first preview, or empty when neither exists.
        const QString text = c.printed ? paper.printed().first().text : previewed.value(0);
        if (c.printed) {
            EXPECT_EQ(paper.printed().first().printer, "Receipt");
            EXPECT_EQ(paper.printed().first().report, "total_report");
        }
        if (c.error.isEmpty()) {
            for (const QString& line : {open_period(), QString("Гостей: 3"), QString("Счетов: 3"),
                                        QString("Отказов на сумму: -100"), QString("Карта 75.00")}) {
                EXPECT_TRUE(text.split('\n').contains(line)) << line.toStdString() << " in:\n"
                                                             << text.toStdString();
            }
        }
    }

    // The program names the printer of the kind.
    printer_name = [](const QString& kind) { return kind == "final" ? QString("Чеки") : QString("Счета"); };
    // The module takes printer_name when it is built, so it must be rebuilt to see the new hook.
    reports.reset();
    paper = recording_report_printer();
    ASSERT_TRUE(module().do_total_report(true, 0));
    ASSERT_EQ(paper.printed().size(), 1);
    EXPECT_EQ(paper.printed().first().printer, "Чеки");

    // A missing template prints nothing and says which file.
    template_folder empty;
    // A folder with no templates. It lives until the end of the test, beyond the failing call.
    folder = empty.path();
    reports.reset();
    paper = recording_report_printer();
    QString error;
    EXPECT_FALSE(module().do_total_report(true, 0, &error));
    EXPECT_TRUE(error.contains("total_report")) << error.toStdString();
    EXPECT_TRUE(paper.printed().isEmpty());
}

TEST_P(TotalReportTest, ReadingErrorsStopTheReportExceptForTheGuestCount) {
    struct error_case {
        const char* name;
        const char* statement;
        bool printed;
    };
    // Cases run in order on one database. Rows are inserted only in the first case, after
    // guestcount is gone. When the divisions table is dropped, reading stops with the prefixed
    // error.
    const error_case cases[] = {
        {"guest count unreadable", "ALTER TABLE d_order DROP COLUMN guestcount", true},
        {"divisions unreadable", "DROP TABLE s_subdivision", false},
    };
    for (const error_case& c : cases) {
        SCOPED_TRACE(c.name);
        exec(c.statement);
        fill_shift_once();
        paper = recording_report_printer();
        QString error;
        EXPECT_EQ(module().do_total_report(true, 0, &error), c.printed) << error.toStdString();
        ASSERT_EQ(paper.printed().size(), c.printed ? 1 : 0);
        if (c.printed) {
            const QStringList lines = paper.printed().first().text.split('\n');
            // An unreadable guest count leaves "Гостей:" with no number, and the bill count still
            // prints.
            EXPECT_TRUE(lines.contains("Гостей:") && lines.contains("Счетов: 3"))
                << lines.join('\n').toStdString();
        } else {
            EXPECT_TRUE(error.startsWith("Ошибка формирования итогового отчета! ")) << error.toStdString();
        }
    }
}

TEST_P(TotalReportTest, DispatcherRunsReportsByKind) {
    fill_shift();
    struct kind_case {
        QString kind;
        int which_fr_use;
        QString result;
        QStringList registrar;
        int previewed;
    };
    // By the cases shown, x_rep calls the registrar for which_fr_use 0 to 2, and z_rep for 3 and
    // 99. Values 4, 100 and -1, as well as "salon" and unknown kinds, call nothing and leave an
    // empty result. "total" previews once and yields "ok".
    const kind_case cases[] = {
        {"x_rep", 0, "x done", {"x"}, 0}, {"x_rep", 1, "x done", {"x"}, 0},  {"x_rep", 2, "x done", {"x"}, 0},
        {"z_rep", 3, "z done", {"z"}, 0}, {"z_rep", 99, "z done", {"z"}, 0}, {"z_rep", 4, "", {}, 0},
        {"x_rep", 100, "", {}, 0},        {"x_rep", -1, "", {}, 0},          {"total", 0, "ok", {}, 1},
        {"salon", 0, "", {}, 0},          {"unknown", 0, "", {}, 0},
    };
    for (const kind_case& c : cases) {
        SCOPED_TRACE((c.kind + " on registrar " + QString::number(c.which_fr_use)).toStdString());
        config.which_fr_use = c.which_fr_use;
        registrar_calls.clear();
        previewed.clear();
        // Preset so each case shows that print_report overwrites result, even with an empty
        // string.
        QString result = "left over";
        module().print_report(c.kind, result);
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(registrar_calls, c.registrar);
        EXPECT_EQ(previewed.size(), c.previewed);
    }
    // No dispatched kind, the total report included, reaches the paper printer.
    EXPECT_TRUE(paper.printed().isEmpty());

    preview_failure = "окно занято";
    QString result;
    module().print_report("total", result);
    // A preview failure becomes the dispatcher's result text.
    EXPECT_EQ(result, "окно занято");
}

TEST(total_report_template, FitsBothRolls) {
    const QString long_name = "Кондитерский цех и холодные закуски второго этажа";
    // The same template is laid out for both roll widths.
    for (const paper_width paper : {paper_width::mm80, paper_width::mm58}) {
        auto report = shipped_report("total_report", paper);
        ASSERT_TRUE(report);
        report->set_variable("period", "ОТ: 2026-12-14 09:00:00 ДО: 2026-12-14 23:59:59");
        // Each data set gets one record with long names and large numbers, to test the widest
        // likely content.
        report->add_record("f_data_set_payment",
                           {{"typepayname", "Банковская карта (Возврат)"}, {"summa", "-123456.78"}});
        report->add_record("f_data_set_employee", {{"waitername", long_name},
                                                   {"billcount", "1234"},
                                                   {"summa", "1234567.89"},
                                                   {"handsum", "123456.78"}});
        report->add_record("f_data_set_divisions", {{"category", long_name},
                                                    {"quantity", "12345.678"},
                                                    {"avgsum", "1234567.89"},
                                                    {"servicesum", "123456.78"}});
        report->add_record("f_data_set_clients", {{"clientname", long_name},
                                                  {"billcount", "1234"},
                                                  {"poscount", "12345.678"},
                                                  {"summa", "1234567.89"},
                                                  {"summa2", "1234567.89"}});
        QString error;
        const auto document = report->layout(&error);
        ASSERT_TRUE(document) << error.toStdString();
        // If the ideal width is at most the rounded-up text width, no line is wider than the page,
        // so nothing wraps or spills past the roll.
        EXPECT_LE(document->idealWidth(), std::ceil(document->textWidth())) << report->path().toStdString();
        const QString text = report->text();
        // Title and long numbers must survive layout whole in the plain text.
        for (const QString& part : {QString("ИТОГОВЫЙ ОТЧЕТ"), QString("-123456.78"), QString("12345.678")}) {
            EXPECT_TRUE(text.contains(part))
                << report->path().toStdString() << " lacks " << part.toStdString();
        }
    }
}
}  // namespace
