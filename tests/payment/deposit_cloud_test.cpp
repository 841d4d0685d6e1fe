/*
 * Tests check_deposit through CloudDepositSource against the simulated cloud. SetUp adds discount
 * 20 with the cumulative system on and gives client 3 a deposit of 150.75 and client 4 zero. A
 * positive deposit is allowed; a zero deposit or an unknown client gives no_money with balance 0.
 * Dropped or empty replies must not be read as a balance.
 */
#include <gtest/gtest.h>

#include "payment/deposit_lookup.h"
#include "support/cloud_db_fixture.h"

namespace {
const QString kDepositPath = "/front/php_local/get_deposit.php";

// The cafe's terminal signed in to the simulated cloud, which holds deposits of clients 3 and 4.
class DepositCloudTest : public SyncDbTest {
protected:
    void SetUp() override {
        SyncDbTest::SetUp();
        // ready() false means the base fixture did not set up, so nothing is added.
        if (!ready()) {
            return;
        }
        load_tables({"s_discount"});
        exec("INSERT INTO s_discount (id, name, useCumulativeSystemInCafe) VALUES (20, 'Депозитная', 1)");
        on_cloud("INSERT INTO d_balance_total (clientid, points, deposit) VALUES (3, 0, 150.75), (4, 0, 0)");
    }
};
BRISOLA_ON_ENGINES(DepositCloudTest);

TEST_P(DepositCloudTest, TheCloudAnswersTheClientsBalance) {
    CloudDepositSource source(*http, db());
    const struct {
        int client_id;
        deposit_check::status result;
        double balance;
    } cases[] = {
        {3, deposit_check::status::allowed, 150.75},
        {4, deposit_check::status::no_money, 0},
        {99, deposit_check::status::no_money, 0},
    };
    for (const auto& c : cases) {
        // Discount 20 is the one SetUp inserted; client 99 has no cloud row.
        const deposit_check check = check_deposit(source, db(), 20, c.client_id, 3, {2, 4, 6});
        EXPECT_EQ(check.result, c.result) << c.client_id << " " << check.reply.toStdString();
        EXPECT_DOUBLE_EQ(check.balance, c.balance);
    }
    EXPECT_TRUE(sim->request_log().join("\n").contains("clientid=3"));
}

TEST_P(DepositCloudTest, ABrokenReplyIsNotABalance) {
    CloudDepositSource source(*http, db());
    sim->set_fault(kDepositPath, {simulator_fault::kind::drop});
    deposit_check check = check_deposit(source, db(), 20, 3, 3, {2, 4, 6});
    // A dropped reply may come back as either bad or empty; both are accepted.
    EXPECT_TRUE(check.result == deposit_check::status::bad_reply ||
                check.result == deposit_check::status::empty_reply)
        << check.reply.toStdString();
    sim->set_fault(kDepositPath, {simulator_fault::kind::empty_body});
    check = check_deposit(source, db(), 20, 3, 3, {2, 4, 6});
    EXPECT_EQ(check.result, deposit_check::status::empty_reply);
    // The error quotes the body that could not be read as a number.
    EXPECT_EQ(check.error, "\"\" не является числом");
}

}  // namespace
