/*
 * Tests that the print module fills the shipped report templates, sends each document to the
 * printer chosen by its kind, and reports printer failures. A capturing printer keeps a copy of
 * every document it is given, so the tests can read back its text and barcode image.
 * PlainDocumentTest covers documents built only from call arguments. StoredDocumentTest covers
 * documents that look up names and the order in seeded tables, and its tests run once per database
 * engine. One standalone test checks that each template, at both roll widths, wraps long values
 * instead of overflowing.
 */
#include <gtest/gtest.h>
#include <QImage>
#include <QTextDocument>
#include <QUrl>
#include <cmath>
#include <memory>

#include "data/outlet_config.h"
#include "data/settings_store.h"
#include "printing/barcode_image.h"
#include "printing/report_fixtures.h"
#include "printing/report_printer.h"
#include "printing/tdm_print.h"
#include "support/db_fixture.h"

namespace {
// Keeps every printed document whole, so a test can look at its barcodes too.
class keeping_printer : public report_printer {
public:
    // The document is held through make_shared built from the const reference, so a sheet keeps
    // its own copy of the report_document passed to print.
    struct sheet {
        QString printer;
        std::shared_ptr<report_document> document;
    };
    // When failure is non-empty, the call fails with that text and records nothing. Tests use this
    // to reach the module's error paths. Otherwise the sheet is appended.
    bool print(const report_document& report, const QString& printer_name, QString* error) override {
        if (!failure.isEmpty()) {
            *error = failure;
            return false;
        }
        sheets.push_back({printer_name, std::make_shared<report_document>(report)});
        return true;
    }
    QString failure;
    std::vector<sheet> sheets;
};

QString text_of(const report_document& document) {
    // An error is recorded as a test failure, but the text is still returned so the caller's
    // comparison still runs and shows the difference.
    QString error;
    const QString text = document.text(&error);
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    return text;
}

// The image of the document's only barcode; null when it has none.
QImage barcode_of(const report_document& document) {
    QString error;
    // The image is looked up under the "barcode:0" resource of the laid-out document. A failed
    // layout also yields a null image.
    const auto layout = document.layout(&error);
    EXPECT_TRUE(layout) << error.toStdString();
    return layout ? layout->resource(QTextDocument::ImageResource, QUrl("barcode:0")).value<QImage>()
                  : QImage();
}

QImage drawn(const QString& kind, const QString& value) {
    // This renders a reference image straight from make_barcode, so the equality checks prove the
    // document embeds exactly this rendering of the value.
    QString error;
    const std::optional<barcode_image> barcode = make_barcode(kind, value, &error);
    EXPECT_TRUE(barcode) << error.toStdString();
    return barcode ? barcode->image : QImage();
}

// Printers: "pre" → "Bills", "final" → "Receipts".
void set_printers(ap_config_struct& config) {
    config.default_printer = "Bills";
    config.default_printer_final = "Receipts";
}

std::unique_ptr<TDM_PRINT> make_module(TDM_BASE& base, app_state& state, const ap_config_struct& config,
                                       report_printer& paper) {
    // The module prints through the capturing printer and loads templates from the shipped reports
    // directory.
    print_environment env;
    env.printer = &paper;
    env.reports_dir = shipped_reports();
    return std::make_unique<TDM_PRINT>(base, state, config, env);
}

// The documents that read nothing from the database.
class PlainDocumentTest : public ProgramTest {
protected:
    void SetUp() override {
        ProgramTest::SetUp();
        set_printers(config);
        base = std::make_unique<TDM_BASE>(state);
    }
    void TearDown() override {
        // print is released before base, the object it was built from, and both are released
        // before the base fixture's teardown.
        print.reset();
        base.reset();
        ProgramTest::TearDown();
    }
    TDM_PRINT& module() {
        // Each call builds a fresh module and replaces the previous one, so a config change made
        // earlier in the test, such as paper_58, takes effect.
        print = make_module(*base, state, config, paper);
        return *print;
    }

    ap_config_struct config;
    keeping_printer paper;
    std::unique_ptr<TDM_BASE> base;
    std::unique_ptr<TDM_PRINT> print;
};

TEST_F(PlainDocumentTest, CashVouchersNameTheMovementOnTheFinalPrinter) {
    struct voucher_case {
        const char* kind;
        const char* title;
    };
    // The two voucher kinds share one template. The expected text differs only in the title
    // substituted for %1.
    for (const voucher_case& c : {voucher_case{"add", "Поступление денежных средств"},
                                  voucher_case{"remove", "Изъятие денежных средств"}}) {
        // Clearing sheets on each pass makes sheets[0] the voucher from this pass.
        paper.sheets.clear();
        EXPECT_TRUE(module().print_cash_operation(c.kind, "ООО \"Бриз\"", "Размен", "17", "на размен", "Анна",
                                                  1500, "Банк"));
        ASSERT_EQ(paper.sheets.size(), 1u);
        EXPECT_EQ(paper.sheets[0].printer, "Receipts");
        EXPECT_EQ(text_of(*paper.sheets[0].document).toStdString(),
                  QString("ООО \"Бриз\"\n%1\nДокумент №: 17\nДата: 05.03.2024 9:07:02\nВид операции: Размен\n"
                          "Сотрудник: Анна\nКонтрагент: Банк\nСумма: 1500.00\nКомментарий: на размен\n"
                          "Подпись: ____________________")
                      .arg(c.title)
                      .toStdString());
    }
    // On failure the voucher call returns false and shows no dialog, unlike the QR and deposit
    // documents below.
    paper.failure = "нет бумаги";
    EXPECT_FALSE(module().print_cash_operation("add", "", "", "1", "", "", 1, ""));
    EXPECT_TRUE(dialogs->shown().isEmpty()) << "a voucher that fails is not reported";
}

TEST_F(PlainDocumentTest, RequestDocumentsListTheRequestsLines) {
    const QList<report_record> lines = {
        {{"item_name", "Борщ"}, {"count", "2"}, {"price", "150.00"}, {"summa", "300.00"}},
        {{"item_name", "Хлеб"}, {"count", "1"}, {"price", "5.00"}, {"summa", "5.00"}},
    };
    // Each record becomes a name line followed by "count × price = summa". The waiter and total
    // come from the variables map.
    EXPECT_TRUE(
        module().print_doc_request("R-7", "Иван", lines, {{"waiter", "Анна"}, {"clearsum", "305.00"}}));
    ASSERT_EQ(paper.sheets.size(), 1u);
    EXPECT_EQ(paper.sheets[0].printer, "Receipts");
    EXPECT_EQ(
        text_of(*paper.sheets[0].document).toStdString(),
        "ЗАЯВКА № R-7\nКлиент: Иван\nСотрудник: Анна\nБорщ\n2 × 150.00 = 300.00\nХлеб\n1 × 5.00 = 5.00\n"
        "ИТОГО: 305.00");
}

TEST_F(PlainDocumentTest, QrVoucherCarriesTheQrTextOnEitherRoll) {
    const QString qr = "https://pay.example/q?order=42&sum=682.50";
    // paper_58 selects the _58 template. Both widths go to the "pre" printer, Bills.
    for (const bool narrow : {false, true}) {
        config.paper_58 = narrow;
        paper.sheets.clear();
        EXPECT_TRUE(module().print_qrcode(qr, 682.5));
        ASSERT_EQ(paper.sheets.size(), 1u);
        const report_document& voucher = *paper.sheets[0].document;
        EXPECT_EQ(paper.sheets[0].printer, "Bills");
        EXPECT_TRUE(voucher.path().endsWith(narrow ? "qrPay_58.xhtml" : "qrPay.xhtml"))
            << voucher.path().toStdString();
        EXPECT_EQ(text_of(voucher).toStdString(),
                  "СЧЕТ НА ОПЛАТУ\nОтсканируйте QR-код для оплаты\nК оплате: 682.50");
        EXPECT_EQ(barcode_of(voucher), drawn("qr", qr));
    }
    paper.failure = "нет бумаги";
    EXPECT_FALSE(module().print_qrcode(qr, 1));
    // The dialog text is the document's own message followed by the printer's error text.
    EXPECT_EQ(dialogs->shown(), QStringList{"Ошибка печати QR кода (счета на оплату)! нет бумаги"});
}

TEST(small_document_templates, LongValuesWrapWithinTheRoll) {
    const QString long_text =
        "Общество с ограниченной ответственностью \"Кафе у самого синего моря\" и партнёры";
    // Every template at both widths gets the same fixed set of variable names, one long dataset
    // row and values for both barcode names.
    for (const char* name : {"cash_in_out", "depositAdd", "doc_request", "qrPay", "tarif_barcode"}) {
        for (const paper_width paper : {paper_width::mm80, paper_width::mm58}) {
            auto report = shipped_report(name, paper);
            ASSERT_TRUE(report);
            for (const char* field : {"org", "type_in_out", "employee", "client", "comment", "fio", "employ",
                                      "wpoint", "wuser", "waiter", "note"}) {
                report->set_variable(field, long_text);
            }
            for (const char* field : {"value", "depos", "clearsum", "all_sum"}) {
                report->set_variable(field, "1234567.89");
            }
            report->add_record("f_data_set", {{"item_name", long_text},
                                              {"count", "12.345"},
                                              {"price", "12345.67"},
                                              {"summa", "152407.40"}});
            report->set_barcode("Barcode2D1", "https://pay.example/q?order=42&sum=1234567.89&" + long_text);
            report->set_barcode("BarCode", "2000000000428");
            QString error;
            const auto document = report->layout(&error);
            ASSERT_TRUE(document) << error.toStdString();
            // idealWidth above the layout width would mean some content does not wrap. textWidth
            // is rounded up so fractional widths do not fail the check.
            EXPECT_LE(document->idealWidth(), std::ceil(document->textWidth()))
                << report->path().toStdString();
        }
    }
}

// The documents that read names or the order from the database.
class StoredDocumentTest : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        // A skipped or already failed base setup returns before any table is loaded or written.
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        // The seeds match the ids the tests pass: employee 5, client 7 and order 1, whose idout is
        // "42".
        load_tables({"d_order", "s_clients", "s_employee"});
        exec("INSERT INTO s_employee (id, name) VALUES (5, 'Анна')");
        exec("INSERT INTO s_clients (id, name) VALUES (7, 'Иван Петров')");
        exec("INSERT INTO d_order (id, idout, note, barcode) VALUES (1, '42', 'Бильярд 2', '2000000000428')");
        write_setting("AP_NAME", "Кафе \"Бриз\"");
        write_setting("WP_NAME", "Касса 1");
        set_printers(config);
    }
    void TearDown() override {
        print.reset();
        DbTest::TearDown();
    }
    TDM_PRINT& module() {
        print = make_module(*base, state, config, paper);
        return *print;
    }

    ap_config_struct config;
    keeping_printer paper;
    std::unique_ptr<TDM_PRINT> print;
};

TEST_P(StoredDocumentTest, DepositReceiptNamesClientCashierOutletAndWorkplace) {
    for (const bool narrow : {false, true}) {
        // The narrow template also shortens the client signature line from 20 to 14 underscores.
        config.paper_58 = narrow;
        paper.sheets.clear();
        EXPECT_TRUE(module().print_depositadd(5, 7, db(), 1000));
        ASSERT_EQ(paper.sheets.size(), 1u);
        EXPECT_EQ(paper.sheets[0].printer, "Bills");
        EXPECT_TRUE(
            paper.sheets[0].document->path().endsWith(narrow ? "depositAdd_58.xhtml" : "depositAdd.xhtml"));
        EXPECT_EQ(text_of(*paper.sheets[0].document).toStdString(),
                  "Кафе \"Бриз\"\nПОПОЛНЕНИЕ ДЕПОЗИТА\nДата: 05.03.2024 9:07:02\nРабочее место: Касса 1\n"
                  "Кассир: Анна\nКлиент: Иван Петров\nСумма пополнения: 1000.00\nПодпись клиента: " +
                      std::string(narrow ? "______________" : "____________________"));
    }
    paper.failure = "нет бумаги";
    EXPECT_FALSE(module().print_depositadd(5, 7, db(), 1000));
    EXPECT_EQ(dialogs->shown(), QStringList{"Ошибка печати чека пополнения депозита! нет бумаги"});
}

TEST_P(StoredDocumentTest, SessionBarcodeCarriesTheOrdersBarcode) {
    // Order 1 prints its idout and note. Its stored barcode column is drawn as code128 on the
    // "final" printer.
    EXPECT_TRUE(module().print_tarif_barcode(1));
    ASSERT_EQ(paper.sheets.size(), 1u);
    const report_document& label = *paper.sheets[0].document;
    EXPECT_EQ(paper.sheets[0].printer, "Receipts");
    EXPECT_EQ(text_of(label).toStdString(), "СЕССИЯ № 42\nБильярд 2");
    EXPECT_EQ(barcode_of(label), drawn("code128", "2000000000428"));

    // An unknown order id fails before printing, adds no sheet and reports the missing order in a
    // dialog.
    EXPECT_FALSE(module().print_tarif_barcode(99));
    EXPECT_EQ(paper.sheets.size(), 1u);
    EXPECT_EQ(dialogs->shown(), QStringList{"Ошибка при печати штрихкода сессии! счет №99 не найден"});
}

BRISOLA_ON_ENGINES(StoredDocumentTest);
}  // namespace
