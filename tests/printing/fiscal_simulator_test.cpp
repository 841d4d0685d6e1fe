/*
 * These tests cover the simulator's own parts. registrar_script reads text rules and applies them
 * to a device's calls by method occurrence or by overall call number. registrar_journal appends
 * entries as JSON lines and reads them back, skipping lines it cannot parse. A driver reports a
 * failed journal write as a failed close and leaves the check open.
 */
#include <gtest/gtest.h>
#include <QFile>
#include <QTemporaryDir>

#include "printing/registrar_shtrih.h"
#include "printing/registrar_simulator.h"

namespace {
TEST(RegistrarScriptTest, ReadsEachRuleKindAndRefusesWhatItDoesNotKnow) {
    QString error;
    // Comment lines and blank lines yield no rule, so six lines give four rules. "#2" after a
    // method names its occurrence. "fail call N" targets the Nth call overall, "throw" gives the
    // raise action, and "after" sets a property once the call returns.
    const std::optional<registrar_script> script = registrar_script::parse(
        "# paper runs out at the second close\n"
        "fail CloseCheck#2 107 Нет чековой ленты\n"
        "\n"
        "fail call 5 -1 Нет связи\n"
        "throw Connect порт занят\n"
        "after GetShortECRStatus ECRMode=3\n",
        &error);
    ASSERT_TRUE(script) << error.toStdString();
    ASSERT_EQ(script->rules.size(), 4);
    EXPECT_EQ(script->rules[0].method, "CloseCheck");
    EXPECT_EQ(script->rules[0].occurrence, 2);
    EXPECT_EQ(script->rules[0].code, 107);
    EXPECT_EQ(script->rules[0].text, "Нет чековой ленты");
    EXPECT_EQ(script->rules[1].call_number, 5);
    EXPECT_EQ(script->rules[1].code, -1);
    EXPECT_EQ(script->rules[2].what, registrar_script_rule::action::raise);
    EXPECT_EQ(script->rules[2].text, "порт занят");
    EXPECT_EQ(script->rules[3].property, "ECRMode");
    EXPECT_EQ(script->rules[3].value.toString(), "3");

    for (const char* bad : {"fail CloseCheck много", "fail call 0 1 x", "after Sale ECRMode", "break Sale",
                            "fail Close-Check 1 x"}) {
        SCOPED_TRACE(bad);
        error.clear();
        EXPECT_FALSE(registrar_script::parse(QString("# ok\n") + bad, &error));
        EXPECT_TRUE(error.startsWith("строка 2: ")) << error.toStdString();
    }
}

TEST(RegistrarScriptTest, RulesHitTheirCallOnly) {
    QTemporaryDir dir;
    const QString journal = dir.filePath("j.jsonl");
    // Worked sequence: call 1 is Connect and returns 0. Call 2, the first GetShortECRStatus, sets
    // ECRMode to 12. Call 3, the second, fails with 5. Call 4 returns 0, and ECRMode is then 4.
    // Call 5, the second Connect, returns 9 through the call-number rule. Call 6, the third
    // Connect, throws.
    registrar_simulator_factory factory(journal, registrar_script()
                                                     .fail("GetShortECRStatus", 5, "Сбой", 2)
                                                     .fail_call(5, 9, "Пятый вызов")
                                                     .raise("Connect", "обрыв", 3)
                                                     .after("GetShortECRStatus", "ECRMode", 12, 1));
    shtrih_simulator& device = factory.shtrih();
    EXPECT_EQ(device.call("Connect"), 0);
    EXPECT_EQ(device.call("GetShortECRStatus"), 0);
    EXPECT_EQ(device.get("ECRMode").toInt(), 12);
    EXPECT_EQ(device.call("GetShortECRStatus"), 5);
    EXPECT_EQ(device.get("ResultDescription").toString(), "Сбой");
    // The failed call left the mode as the previous call's rule set it.
    EXPECT_EQ(device.get("ECRMode").toInt(), 12);
    EXPECT_EQ(device.call("GetShortECRStatus"), 0);
    EXPECT_EQ(device.get("ECRMode").toInt(), 4);
    EXPECT_EQ(device.call("Connect"), 9);
    EXPECT_THROW(device.call("Connect"), driver_error);
    // Failed and thrown calls are still recorded in calls().
    EXPECT_EQ(device.core().calls(), (QStringList{"Connect", "GetShortECRStatus", "GetShortECRStatus",
                                                  "GetShortECRStatus", "Connect", "Connect"}));
}

TEST(RegistrarJournalTest, EntriesReadBackAsWritten) {
    QTemporaryDir dir;
    const registrar_journal journal(dir.filePath("j.jsonl"));
    QString error;
    const registrar_journal_entry sale{QDateTime(QDate(2024, 3, 5), QTime(9, 0)),
                                       "AddIn.DrvFR",
                                       "sale",
                                       {"Чек 1 x 500", "1) \"Суп\" с гренками"},
                                       {{"Summ1", 300}, {"Summ2", 200.5}},
                                       500.5};
    // The entry includes quotes inside a line and a fractional payment of 200.5, so the round trip
    // checks both.
    ASSERT_TRUE(journal.append(sale, &error)) << error.toStdString();
    ASSERT_TRUE(journal.append({sale.at, "AddIn.FprnM45", "Z", {}, {}, 0}, &error));

    const QList<registrar_journal_entry> read = registrar_journal::read(journal.path(), &error);
    ASSERT_EQ(read.size(), 2);
    EXPECT_EQ(read[0].at, sale.at);
    EXPECT_EQ(read[0].lines, sale.lines);
    EXPECT_EQ(read[0].payments, sale.payments);
    EXPECT_EQ(read[0].total, 500.5);
    EXPECT_EQ(read[1].kind, "Z");

    QFile file(journal.path());
    ASSERT_TRUE(file.open(QIODevice::Append));
    file.write("not json\n");
    file.close();
    // An unparsable line is skipped: the two good entries still come back, and the error is set.
    EXPECT_EQ(registrar_journal::read(journal.path(), &error).size(), 2);
    EXPECT_FALSE(error.isEmpty());
}

TEST(RegistrarJournalTest, AJournalThatCannotBeWrittenFailsTheReceipt) {
    QTemporaryDir dir;
    // The journal's directory does not exist, so writing the entry at close must fail.
    registrar_simulator_factory factory(dir.filePath("missing/j.jsonl"));
    shtrih_driver device(factory.shtrih());
    device.connect();
    device.set_quantity(1);
    device.set_price(10);
    ASSERT_EQ(device.sale(), 0);
    device.set_summ(1, 10);
    // close_check returns -2, the description carries the journal-write prefix, and the check is
    // left open on the device.
    EXPECT_EQ(device.close_check(), -2);
    EXPECT_TRUE(device.result_description().startsWith("Ошибка записи журнала: "));
    EXPECT_TRUE(factory.shtrih().receipt_open());
}
}  // namespace
