/*
 * Tests the templates shipped with the program (schet, fiscschet, subschet, unsubschet) on both
 * roll widths. Each is filled as bill code would fill it. The tests check the printed lines, the
 * named objects the callers show or hide, the barcode image, and that every layout fits its roll.
 * fill_bill_header and add_bill_lines supply the variables and data-set records. text_of reads the
 * result, which the tests split into lines.
 */
#include <gtest/gtest.h>
#include <QImage>
#include <QTextDocument>
#include <QUrl>
#include <cmath>

#include "printing/report_fixtures.h"

namespace {
// Sets every header and total variable the bill templates print, so a missing line in a test
// points at the template rather than at absent data.
void fill_bill_header(report_document& bill) {
    bill.set_variable("restname", "Кафе \"Бриз\"");
    bill.set_variable("numschet", "42");
    bill.set_variable("dtdate", "14.12.2026 12:30");
    bill.set_variable("table", "5");
    bill.set_variable("waiter", "Анна Петрова");
    bill.set_variable("client", "Иван");
    bill.set_variable("clearsum", "650.00");
    bill.set_variable("servicesum", "65.00");
    bill.set_variable("servicepercent", "10%");
    bill.set_variable("discountsum", "32.50");
    bill.set_variable("discountpercent", "5%");
    bill.set_variable("totalsum", "682.50");
    bill.set_variable("infrow", "Спасибо за визит!");
}

void add_bill_lines(report_document& bill, int count = 0) {
    bill.add_record("f_data_set",
                    {{"item_name", "Борщ"}, {"count", "2"}, {"price", "150.00"}, {"summa", "300.00"}});
    bill.add_record(
        "f_data_set",
        {{"item_name", "Стейк <b>рибай</b>"}, {"count", "1"}, {"price", "350.00"}, {"summa", "350.00"}});
    for (int i = 0; i < count; ++i) {
        bill.add_record("f_data_set", {{"item_name", QString("Блюдо %1").arg(i)},
                                       {"count", "1"},
                                       {"price", "10.00"},
                                       {"summa", "10.00"}});
    }
}

QString text_of(const report_document& report) {
    QString error;
    const QString text = report.text(&error);
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    return text;
}

struct bill_case {
    const char* name;
    paper_width paper;
    QStringList lines;  // the bill's lines, beside the header and totals every bill has
};

TEST(shipped_reports, BillsPrintTheirHeaderLinesAndTotals) {
    const QStringList header = {"Кафе \"Бриз\"",          "СЧЕТ № 42",   "Дата: 14.12.2026 12:30", "Стол: 5",
                                "Официант: Анна Петрова", "Клиент: Иван"};
    const QStringList totals = {"Сумма: 650.00", "Обслуживание 10%: 65.00", "Скидка 5%: 32.50",
                                "ИТОГО: 682.50"};
    // On 80 mm a line's name and figures share one line. On 58 mm the figures go on a line of
    // their own under the name. The <b> in the item name is printed as text.
    const QStringList wide = {"Борщ 2 × 150.00 = 300.00", "Стейк <b>рибай</b> 1 × 350.00 = 350.00"};
    const QStringList narrow = {"Борщ", "2 × 150.00 = 300.00", "Стейк <b>рибай</b>", "1 × 350.00 = 350.00"};
    const bill_case cases[] = {
        {"schet", paper_width::mm80, wide},
        {"schet", paper_width::mm58, narrow},
        {"fiscschet", paper_width::mm80, wide},
        {"fiscschet", paper_width::mm58, narrow},
    };
    for (const bill_case& c : cases) {
        auto bill = shipped_report(c.name, c.paper);
        ASSERT_TRUE(bill);
        fill_bill_header(*bill);
        add_bill_lines(*bill);
        const QStringList printed = text_of(*bill).split('\n');
        // Each expected line must match a whole printed line, since QStringList::contains compares
        // entire entries.
        for (const QString& line : header + c.lines + totals + QStringList{"Спасибо за визит!"}) {
            EXPECT_TRUE(printed.contains(line))
                << bill->path().toStdString() << " lacks \"" << line.toStdString() << "\" in:\n"
                << printed.join('\n').toStdString();
        }
        // Nothing turns memo36 on here, so the guest count text must be absent.
        EXPECT_FALSE(printed.join('\n').contains("Гостей"))
            << c.name << ": the guest count shows only when asked";
    }
}

TEST(shipped_reports, BillsHideTheBlocksTheirCallerHides) {
    for (const paper_width paper : {paper_width::mm80, paper_width::mm58}) {
        auto bill = shipped_report("schet", paper);
        ASSERT_TRUE(bill);
        fill_bill_header(*bill);
        add_bill_lines(*bill);
        // Every id listed must exist in both roll variants, since set_object_visible returns false
        // for an unknown one.
        for (const char* object :
             {"memo19", "memo27", "memo1", "memo7", "memo8", "memo9", "memo10", "memo11"}) {
            EXPECT_TRUE(bill->set_object_visible(object, false)) << object;
        }
        EXPECT_TRUE(bill->set_object_visible("memo36", true));
        EXPECT_TRUE(bill->set_object_visible("memo37", true));
        bill->set_variable("guest_count", "3");
        const QString printed = text_of(*bill);
        for (const char* gone : {"Стол", "Сумма:", "Обслуживание", "Скидка"}) {
            EXPECT_FALSE(printed.contains(gone)) << gone << " in:\n" << printed.toStdString();
        }
        EXPECT_TRUE(printed.contains("Гостей: 3")) << printed.toStdString();
        // The grand total is not among the hidden objects and still prints.
        EXPECT_TRUE(printed.contains("ИТОГО: 682.50")) << printed.toStdString();
    }
}

TEST(shipped_reports, PaidBillShowsPaymentTaxAndItsBarcode) {
    auto bill = shipped_report("fiscschet", paper_width::mm80);
    ASSERT_TRUE(bill);
    fill_bill_header(*bill);
    add_bill_lines(*bill);
    bill->set_variable("typepay", "Наличные");
    bill->set_variable("sumfromclient", "700.00");
    bill->set_variable("cash", "17.50");
    bill->set_variable("tax", "73");
    bill->set_variable("tax_percent", "12");
    bill->set_variable("barcode", "2000000000428");
    // memo22 and memo29 are switched on before the payment and tax lines are expected. The fiscal
    // block stays hidden because nothing shows it.
    ASSERT_TRUE(bill->set_object_visible("memo22", true));
    ASSERT_TRUE(bill->set_object_visible("memo29", true));
    const QString printed = text_of(*bill);
    for (const char* line : {"Оплата: Наличные", "Получено: 700.00", "Сдача: 17.50", "В т.ч. НДС 12%: 73"}) {
        EXPECT_TRUE(printed.split('\n').contains(line)) << line << " not in:\n" << printed.toStdString();
    }
    EXPECT_FALSE(printed.contains("Фискальный признак")) << "the fiscal block shows only when asked";
    QString error;
    const auto document = bill->layout(&error);
    ASSERT_TRUE(document) << error.toStdString();
    // The barcode variable yields an image under barcode:0 once the report is laid out.
    EXPECT_FALSE(
        document->resource(QTextDocument::ImageResource, QUrl("barcode:0")).value<QImage>().isNull());
}

TEST(shipped_reports, TicketsListTheirPrintersLinesAndWhoOrdered) {
    struct ticket_case {
        const char* name;
        paper_width paper;
        const char* title;
    };
    const ticket_case cases[] = {
        {"subschet", paper_width::mm80, "ПОДЗАКАЗНИК № 42"},
        {"subschet", paper_width::mm58, "ПОДЗАКАЗНИК № 42"},
        {"unsubschet", paper_width::mm80, "ОТКАЗНИК № 42"},
        {"unsubschet", paper_width::mm58, "ОТКАЗНИК № 42"},
    };
    for (const ticket_case& c : cases) {
        auto ticket = shipped_report(c.name, c.paper);
        ASSERT_TRUE(ticket);
        ticket->set_variable("numschet", "42");
        ticket->set_variable("dtdate", "14.12.2026 12:31");
        ticket->set_variable("table", "5");
        ticket->set_variable("waiter", "Иван");
        // memo16's label is retyped. The line then reads the new label followed by the waiter
        // variable's value.
        ASSERT_TRUE(ticket->set_object_text("memo16", "Клиент:"));
        // The note is appended straight after the item name, leading space included. The second
        // record's empty note adds nothing.
        ticket->add_record("f_data_set", {{"item_name", "Борщ"}, {"note", " (без сметаны)"}, {"count", "2"}});
        ticket->add_record("f_data_set", {{"item_name", "Чай"}, {"note", ""}, {"count", "1"}});
        EXPECT_EQ(
            text_of(*ticket).toStdString(),
            QString("%1\nДата: 14.12.2026 12:31\nСтол: 5\nКлиент: Иван\nБорщ (без сметаны) × 2\nЧай × 1")
                .arg(c.title)
                .toStdString())
            << ticket->path().toStdString();
    }
}

TEST(shipped_reports, EveryTemplateFitsItsRoll) {
    const QString long_name = "Салат из свежих овощей с домашним сыром, оливковым маслом и зеленью";
    for (const char* name : {"schet", "fiscschet", "subschet", "unsubschet"}) {
        for (const paper_width paper : {paper_width::mm80, paper_width::mm58}) {
            auto report = shipped_report(name, paper);
            ASSERT_TRUE(report);
            fill_bill_header(*report);
            report->set_variable("barcode", "2000000000428");
            report->set_variable("typepay", "Наличные(500.0),Банковская карта(182.5)");
            // One worst-case line per template: a long name, a note, a three-decimal count and
            // six-digit sums, plus a two-share payment text.
            report->add_record("f_data_set", {{"item_name", long_name},
                                              {"note", " (без лука)"},
                                              {"count", "12.345"},
                                              {"price", "12345.67"},
                                              {"summa", "152407.40"}});
            QString error;
            const auto document = report->layout(&error);
            ASSERT_TRUE(document) << error.toStdString();
            // The ideal width of a full-width table is the text width rounded up to a whole pixel.
            EXPECT_LE(document->idealWidth(), std::ceil(document->textWidth()))
                << report->path().toStdString();
            // textWidth is in pixels at kLayoutDpi. Dividing by it and multiplying by 25.4 gives
            // millimetres, which must equal the roll's printable width within 0.01 mm.
            EXPECT_NEAR(document->textWidth() / report_document::kLayoutDpi * 25.4,
                        geometry_of(paper).printable_mm, 0.01);
        }
    }
}
}  // namespace
