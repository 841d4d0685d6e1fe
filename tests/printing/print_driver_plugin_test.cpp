/*
 * Tests printOnPrintDriver. It loads PrintDriver.dll from the context's program folder, calls
 * ExtPrintDriverOperation with the receipt's text lines and settings, unloads the library and
 * keeps the returned fiscal number in d_ofd_numbers. Each test copies the sample driver into a
 * fresh program folder. The sample journals there and answers from PrintDriver.script, which
 * script() writes; journal() and journalled() read the journal back. Failures come back as message
 * strings. A number that cannot be stored is shown in a dialog while the print still returns ok.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSqlQuery>

#include "printing/print_driver_plugin.h"
#include "support/db_fixture.h"

namespace {
// The separator line the receipt text uses, 28 dashes.
const QString kDashes(28, '-');

// The total is 420.5 + 42.05 service − 21.03 discount = 441.52. The info string holds a CRLF so
// its escaping in the journal can be checked.
fiscal_receipt cash_sale() {
    fiscal_receipt receipt;
    receipt.order_id = 31;
    receipt.number = "57";
    receipt.opened = QDateTime(QDate(2024, 3, 5), QTime(9, 7, 2));
    receipt.info_string = "Спасибо!\r\nЖдём снова";
    receipt.employee = "Анна";
    receipt.client = "Гость";
    receipt.lines = {{"Кофе", 150, 2, 300}, {"Круассан", 120.5, 1, 120.5}};
    receipt.clear_sum = 420.5;
    receipt.service_percent = 10;
    receipt.service_sum = 42.05;
    receipt.discount_percent = 5;
    receipt.discount_sum = 21.03;
    receipt.total = 441.52;
    receipt.received = 500;
    receipt.payment = fiscal_payment_class::cash;
    return receipt;
}

// The sample print driver built with the tests, copied into a program folder of this test; the
// driver journals every load, call and unload beside itself and answers from a script there.
class PrintDriverPluginTest : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        // d_ofd_numbers must exist so kept fiscal numbers can be queried.
        load_tables({"d_ofd_numbers"});
        program = dir.filePath("program");
        ASSERT_TRUE(QDir().mkpath(program));
        // The sample library built with the tests is copied under the name the print path loads.
        ASSERT_TRUE(QFile::copy(BRISOLA_PRINT_DRIVER_SAMPLE, program + "/PrintDriver.dll"));
    }

    QString print(const fiscal_receipt& receipt, const QString& operation = "sale") {
        print_driver_context context;
        context.program_folder = program;
        // An arbitrary window value that the journal must echo back as window=77.
        context.main_window = 77;
        context.db = db();
        return printOnPrintDriver(receipt, operation, context);
    }
    void script(const QString& text) {
        QFile file(program + "/PrintDriver.script");
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text.toUtf8());
    }
    QStringList journal() {
        QFile file(program + "/PrintDriver.journal");
        if (!file.open(QIODevice::ReadOnly)) {
            return {};
        }
        QStringList lines = QString::fromUtf8(file.readAll()).split('\n');
        // Drops the empty entry left after the journal's final newline.
        lines.removeAll(QString());
        return lines;
    }
    // The journal lines that start with `prefix`, without it.
    QStringList journalled(const QString& prefix) {
        QStringList values;
        for (const QString& line : journal()) {
            if (line.startsWith(prefix)) {
                values += line.mid(prefix.size());
            }
        }
        return values;
    }
    QStringList kept_numbers() {
        QStringList rows;
        QSqlQuery query = exec("SELECT order_id, ofd_number, cash_type FROM d_ofd_numbers ORDER BY id");
        while (query.next()) {
            // Each row is joined with "|" so a whole row compares as one string.
            rows +=
                query.value(0).toString() + "|" + query.value(1).toString() + "|" + query.value(2).toString();
        }
        return rows;
    }

    QString program;
};

TEST_P(PrintDriverPluginTest, SaleHandsTheDriverItsLinesAndSettingsAndKeepsTheFiscalNumber) {
    ASSERT_EQ(print(cash_sale()), "ok");

    // lines=22 matches the 22 text lines listed below, and settings=5 the five setting values.
    EXPECT_EQ(journalled("call "),
              QStringList({"ExtPrintDriverOperation window=77 zero=0 lines=22 settings=5"}));
    // The settings are two flags (0 and 0 for a cash sale), the total, the amount received and the
    // info string. The driver journals the CRLF in it as the escaped text \r\n.
    EXPECT_EQ(journalled("setting="), QStringList({"0", "0", "441.52", "500", "Спасибо!\\r\\nЖдём снова"}));
    // The text opens with a single space. Service and discount each show their percent and sum.
    const QStringList lines = {
        " ",
        kDashes,
        "Счет №: 57",
        kDashes,
        "Дата: 05.03.2024 09:07:02",
        "Сотрудник: Анна",
        "Клиент: Гость",
        kDashes,
        "Товар",
        "     Цена * Кол-во = Сумма",
        kDashes,
        "1) Кофе",
        "     150 x 2 = 300",
        "2) Круассан",
        "     120.5 x 1 = 120.5",
        kDashes,
        "ВСЕГО: 420.5",
        "Обслуживание: 10%:42.05",
        "Скидка: 5%:21.03",
        kDashes,
        "ИТОГ: 441.52",
        kDashes,
    };
    EXPECT_EQ(journalled("line="), lines);
    // Order 31 is kept with the driver's number and the cash type string it is stored under.
    EXPECT_EQ(kept_numbers(), QStringList({"31|100001|PrintDriver_dt_DPG150"}));
}

TEST_P(PrintDriverPluginTest, EachReceiptLoadsTheDriverAndUnloadsItAfterwards) {
    ASSERT_EQ(print(cash_sale()), "ok");
    fiscal_receipt card_return = cash_sale();
    card_return.order_id = 32;
    card_return.payment = fiscal_payment_class::card;
    ASSERT_EQ(print(card_return, "return"), "ok");

    QStringList events;
    for (const QString& line : journal()) {
        if (line == "load" || line == "unload" || line.startsWith("call ")) {
            // Cuts a call line to its first two words so the counts after them do not matter here.
            events += line.section(' ', 0, 1);
        }
    }
    EXPECT_EQ(events, QStringList({"load", "call ExtPrintDriverOperation", "unload", "load",
                                   "call ExtPrintDriverOperation", "unload"}));
    // Positions 5 and 6 are the second receipt's two flags; both are 1 for a card-paid return.
    EXPECT_EQ(journalled("setting=").mid(5, 2), QStringList({"1", "1"}));  // a return, paid by card
    // Each receipt keeps its own number: 100001, then 100002.
    EXPECT_EQ(kept_numbers(),
              QStringList({"31|100001|PrintDriver_dt_DPG150", "32|100002|PrintDriver_dt_DPG150"}));
}

TEST_P(PrintDriverPluginTest, AReceiptTheDriverDidNotConfirmIsAnErrorAndKeepsNothing) {
    const struct {
        QString script;
        QString result;
    } cases[] = {
        {"Error\nНет бумаги\n", "Нет бумаги"},
        // Fewer than a status and a value: never a registered receipt.
        {"ok\n", "Драйвер печати PrintDriver.dll не вернул результат операции."},
        {"", "Драйвер печати PrintDriver.dll не вернул результат операции."},
    };
    for (const auto& c : cases) {
        script(c.script);
        EXPECT_EQ(print(cash_sale()), c.result) << c.script.toStdString();
    }
    // No failed case stored a fiscal number.
    EXPECT_EQ(count_rows("d_ofd_numbers"), 0);
}

TEST_P(PrintDriverPluginTest, ALibraryThatCannotBeUsedIsALoadingError) {
    const QString prefix = "Ошибка при загрузке библиотеки PrintDriver.dll\r\n";
    // With the library file gone the result is the loading message.
    ASSERT_TRUE(QFile::remove(program + "/PrintDriver.dll"));
    EXPECT_TRUE(print(cash_sale()).startsWith(prefix));

    // Any shared library without the driver's exports.
    ASSERT_TRUE(QFile::copy(BRISOLA_NOT_A_PRINT_DRIVER, program + "/PrintDriver.dll"));
    const QString result = print(cash_sale());
    EXPECT_TRUE(result.startsWith(prefix)) << result.toStdString();
    // The loading message names the export that was not found.
    EXPECT_TRUE(result.contains("ExtPrintDriverOperation")) << result.toStdString();
    EXPECT_EQ(count_rows("d_ofd_numbers"), 0);
}

TEST_P(PrintDriverPluginTest, AFiscalNumberThatCannotBeKeptIsShownButTheReceiptStands) {
    // With the table gone the number cannot be stored, yet the print returns ok and shows one
    // dialog.
    exec("DROP TABLE d_ofd_numbers");
    EXPECT_EQ(print(cash_sale()), "ok");
    ASSERT_EQ(dialogs->shown().size(), 1);
    EXPECT_TRUE(dialogs->shown()[0].startsWith("Ошибка при попытке сохранить номер ОФД в базе!\r\n"))
        << dialogs->shown()[0].toStdString();
    // The dialog carries more text after its fixed first line.
    EXPECT_GT(dialogs->shown()[0].size(),
              QString("Ошибка при попытке сохранить номер ОФД в базе!\r\n").size());
}

BRISOLA_ON_ENGINES(PrintDriverPluginTest);
}  // namespace
