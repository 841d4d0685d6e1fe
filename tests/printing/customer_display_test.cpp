/*
 * Tests customer_display against a simulated display from display_simulator_factory. Each test
 * compares the exact trace of calls made on the simulated screen with the expected sequence.
 * Driver failures are checked to end up only in the diagnostic log, never as a dialog or an
 * exception.
 */
#include <gtest/gtest.h>

#include "data/diag_log.h"
#include "printing/customer_display.h"
#include "support/db_fixture.h"

namespace {
class CustomerDisplayTest : public ProgramTest {
protected:
    void SetUp() override {
        ProgramTest::SetUp();
        // Cleared so that the filter counts in ADisplayThatFailsIsOnlyLogged see only lines
        // written by the current test.
        DiagList::instance().clear();
    }
    // The trace is read from the factory's shared screen, so it holds the calls made by any driver
    // the factory created.
    QStringList trace() const { return drivers.screen->trace; }

    display_simulator_factory drivers;
};

TEST_F(CustomerDisplayTest, AnOutletWithoutADisplayMakesNoDriver) {
    // With 0 as the second argument no driver is made at all: created stays 0 and nothing reaches
    // the screen.
    customer_display display(drivers, 0);
    display.show_on_display("Сумма к оплате:", "1500", 1);
    EXPECT_EQ(drivers.created, 0);
    EXPECT_TRUE(trace().isEmpty());
}

TEST_F(CustomerDisplayTest, RunningLinesShowEachLineOnItsOwnRow) {
    // Mode 1 gives one FRunStr per line, with the row number as its second argument. These calls
    // sit between enabling the display, clearing it and disabling it again.
    customer_display display(drivers, 1);
    display.show_on_display("Сумма к оплате:", "1500", 1);
    EXPECT_EQ(trace(), QStringList({"Enable=1", "ClearDispl()", "FRunStr(Сумма к оплате:,1)",
                                    "FRunStr(1500,2)", "Enable=0"}));
    EXPECT_EQ(drivers.screen->line1, "Сумма к оплате:");
    EXPECT_EQ(drivers.screen->line2, "1500");
    EXPECT_EQ(drivers.created, 1);
}

// Mode 0 sends a single EnterStr. In it, line1 is padded or cut to exactly 20 characters and line2
// is cut to at most 20. For example, "Внесено:2000" is 12 characters, so 8 spaces come before
// "Сдача:500". Two empty lines give 20 spaces.
TEST_F(CustomerDisplayTest, OneTextKeepsTwentyCharactersOfTheFirstLine) {
    const struct {
        QString line1;
        QString line2;
        QString text;
    } cases[] = {
        {"Внесено:2000", "Сдача:500", "Внесено:2000        Сдача:500"},
        {"Круассан с шоколадом и миндалём", "1.00x120.5", "Круассан с шоколадом1.00x120.5"},
        {"Кофе", "Капучино большой с сиропом и корицей", "Кофе                Капучино большой с с"},
        {"", "", "                    "},
    };
    for (const auto& c : cases) {
        // The screen is shared by every display made from the factory, so its trace is cleared for
        // each case.
        drivers.screen->trace.clear();
        customer_display(drivers, 1).show_on_display(c.line1, c.line2, 0);
        EXPECT_EQ(trace(), QStringList({"Enable=1", "ClearDispl()", "EnterStr(" + c.text + ")", "Enable=0"}))
            << c.line1.toStdString();
        EXPECT_LE(c.text.size(), 40);
        // The screen splits the entered text at character 20 into its two rows.
        EXPECT_EQ(drivers.screen->line1, c.text.left(20));
        EXPECT_EQ(drivers.screen->line2, c.text.mid(20));
    }
}

// A display whose link breaks while it shows something.
class broken_display : public display_simulator {
public:
    using display_simulator::display_simulator;
    // Only EnterStr throws, so the enable and clear calls succeed and the failure happens partway
    // through a show.
    int call(const QString& method, const QVariantList& args) override {
        if (method == "EnterStr") {
            throw driver_error("порт закрыт");
        }
        return display_simulator::call(method, args);
    }
};

class broken_display_factory : public driver_factory {
public:
    std::unique_ptr<driver_object> create(const QString&, QString*) override {
        // Each driver gets its own new screen, so nothing here touches the fixture's trace.
        return std::make_unique<broken_display>(std::make_shared<display_screen>());
    }
};

TEST_F(CustomerDisplayTest, ADisplayThatFailsIsOnlyLogged) {
    // With refuse set, making the driver fails, and exactly one log line naming DrvDspl.v1_2 is
    // expected.
    drivers.refuse = true;
    customer_display(drivers, 1).show_on_display("Сумма к оплате:", "1500", 0);
    EXPECT_EQ(DiagList::instance().lines().filter("Ошибка при обращении к объекту DrvDspl.v1_2.").size(), 1);

    broken_display_factory broken;
    // The driver_error from EnterStr must not escape show_on_display. Its message is logged once
    // and no dialog appears.
    EXPECT_NO_THROW(customer_display(broken, 1).show_on_display("Сумма к оплате:", "1500", 0));
    EXPECT_EQ(DiagList::instance().lines().filter("порт закрыт").size(), 1);
    EXPECT_TRUE(dialogs->shown().isEmpty());
}
}  // namespace
