/*
 * Runs the simulator program's --generate-catalogue command on a fresh data folder and inspects
 * the SQLite file it writes. Each generated good must carry a group, a main barcode and a second
 * barcode, a price for price type 1 and stock in warehouse 3. All barcodes must be valid and
 * distinct EAN-13 codes, written under one stamp. A second run with a smaller count must replace
 * the generated goods and their groups while leaving the demo rows untouched.
 */
#include <gtest/gtest.h>

#include <QProcess>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QVariant>

#include "catalogue.h"
#include "support/qt_printers.h"
#include "support/simulator_fixture.h"

namespace {

// Waits up to 120 seconds and returns -1 on timeout. Otherwise it returns the exit code and, when
// asked, the trimmed standard output.
int run_program(const QStringList& arguments, QString* output = nullptr) {
    QProcess program;
    program.start(BRISOLA_SIM_PROGRAM, arguments);
    if (!program.waitForFinished(120000)) {
        return -1;
    }
    if (output) {
        *output = QString::fromUtf8(program.readAllStandardOutput()).trimmed();
    }
    return program.exitCode();
}

// Weights the digits 1,3,1,3 and so on from the first, and the weighted sum must be a multiple of
// 10. For "4006381333931" the sum is 4+0+0+18+3+24+1+9+3+9+9+9+1 = 90, so the code is valid.
bool valid_ean13(const QString& code) {
    if (code.size() != 13) {
        return false;
    }
    int sum = 0;
    for (int i = 0; i < 13; ++i) {
        if (!code[i].isDigit()) {
            return false;
        }
        sum += code[i].digitValue() * (i % 2 == 0 ? 1 : 3);
    }
    return sum % 10 == 0;
}

// The command writes goods with their barcodes, prices and stock beside the demo account, all as one
// change, and a second run replaces them.
TEST(SimulatorCatalogue, ProgramWritesAndReplacesAGeneratedCatalogue) {
    ASSERT_TRUE(QFile::exists(BRISOLA_SIM_PROGRAM)) << "build the backoffice-sim target";
    QTemporaryDir dir;
    const QStringList base{"--data", dir.path(), "--deploy", SimulatorFixture::deployment_file()};
    // A count that is not a number is refused with exit code 2.
    EXPECT_EQ(run_program(base + QStringList{"--generate-catalogue", "many"}), 2);
    QString output;
    ASSERT_EQ(run_program(base + QStringList{"--generate-catalogue", "2500"}, &output), 0);
    EXPECT_EQ(output, "backoffice-sim: catalogue of 2500 goods in " + dir.path() + "/backoffice.db");

    const QString connection = "catalogue_test";
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", connection);
        db.setDatabaseName(dir.path() + "/backoffice.db");
        ASSERT_TRUE(db.open());
        auto value = [&db](const QString& sql) {
            QSqlQuery query(db);
            return query.exec(sql) && query.next() ? query.value(0) : QVariant();
        };
        // Generated goods have ids above catalogue::first_item_id, while the demo's seeded items
        // stay below 100000.
        const QString goods = QString("id > %1").arg(catalogue::first_item_id);
        const int demo_items = value("SELECT count(*) FROM s_items WHERE id < 100000").toInt();
        EXPECT_GT(demo_items, 0);
        EXPECT_EQ(value("SELECT count(*) FROM s_items WHERE " + goods).toInt(), 2500);
        EXPECT_EQ(value("SELECT count(*) FROM s_items WHERE isgroup = 1 AND id > 100000").toInt(), 3);
        // Every good: its group, a barcode of its own, a second one, its price and stock in the shop.
        EXPECT_EQ(
            value("SELECT count(*) FROM s_items i JOIN s_items g ON g.id = i.parentid AND g.isgroup = 1 "
                  "JOIN s_shtrih b ON b.itemid = i.id AND b.shtrih <> i.mainShtrih "
                  "JOIN r_prices_types p ON p.itemid = i.id AND p.pricetypeid = 1 AND p.price = i.price "
                  "JOIN temp_remains r ON r.item_id = i.id AND r.warehouseid = 3 WHERE i." +
                  goods)
                .toInt(),
            2500);
        QSet<QString> barcodes;
        QSqlQuery codes(db);
        // UNION ALL keeps repeats so the set below can expose them. A repeated barcode shrinks the
        // set under the expected 2 × 2500 main and second codes plus the demo's one extra barcode.
        codes.exec("SELECT mainShtrih FROM s_items WHERE " + goods +
                   " UNION ALL SELECT shtrih FROM s_shtrih");
        while (codes.next()) {
            const QString code = codes.value(0).toString();
            if (code.isEmpty()) {
                continue;  // the demo's unit variant
            }
            EXPECT_TRUE(valid_ean13(code)) << code.toStdString();
            barcodes.insert(code);
        }
        EXPECT_EQ(barcodes.size(), 2 * 2500 + 1);  // and the demo's extra barcode of milk
        // One change: one stamp, later than the seeded rows'.
        EXPECT_EQ(value("SELECT count(DISTINCT bo_stamp) FROM s_items WHERE id > 100000").toInt(), 1);
        // The stamps are compared as text, which orders correctly for this fixed-width date
        // format.
        EXPECT_GT(value("SELECT MAX(bo_stamp) FROM s_items").toString(), "2024-03-01 00:00:00");

        // Reruns while this connection is still open; the queries below read the replaced
        // contents.
        ASSERT_EQ(run_program(base + QStringList{"--generate-catalogue", "1000"}), 0);
        EXPECT_EQ(value("SELECT count(*) FROM s_items WHERE " + goods).toInt(), 1000);
        EXPECT_EQ(value("SELECT count(*) FROM s_items WHERE isgroup = 1 AND id > 100000").toInt(), 1);
        EXPECT_EQ(value("SELECT count(*) FROM temp_remains WHERE " + goods).toInt(), 1000);
        EXPECT_EQ(value("SELECT count(*) FROM s_items WHERE id < 100000").toInt(), demo_items);
    }
    QSqlDatabase::removeDatabase(connection);
}

}  // namespace
