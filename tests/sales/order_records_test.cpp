/*
 * Tests two pure pieces of order handling without a database. The first is how reset_order_header
 * prepares a new order's header for each role of the session. The second is how order barcodes are
 * drawn and given their check digit. The barcode tests pass a random source that records the
 * ranges asked and returns a chosen end, so the drawn codes are predictable.
 */
#include <gtest/gtest.h>
#include <vector>

#include "data/app_state.h"
#include "data/outlet_config.h"
#include "sales/order_numbering.h"
#include "sales/order_records.h"

namespace {
TEST(ResetOrderHeader, NewOrderDefaultsPerRole) {
    struct reset_case {
        int interface;
        int use_service_percent;
        int service_before;
        int expected_service;
        int expected_employee;
    };
    // interface picks the role. Service comes from config.service_percent (12) for 3 and 11
    // always, and for 4 only when use_service_percent is on. It is kept from before for 6 and 2,
    // and only 6 leaves the employee at 0.
    const reset_case cases[] = {
        {3, 0, 7, 12, 5},   // waiter: the outlet's service
        {11, 0, 7, 12, 5},  // tariffed objects: the same
        {4, 1, 7, 12, 5},   // sales mode with service switched on
        {4, 0, 7, 0, 5},    // sales mode without it
        {6, 1, 7, 7, 0},    // salon: no employee yet, service kept
        {2, 1, 7, 7, 5},    // cashier: kept
    };
    app_state state;
    state.emp_id = 5;
    state.idap = 3;
    state.wpid = 4;
    ap_config_struct config;
    config.cash_client_id = 9;
    config.service_percent = 12;
    config.sell_price_id = 2;
    for (const reset_case& c : cases) {
        SCOPED_TRACE(c.interface);
        state.interface = c.interface;
        config.use_service_percent = c.use_service_percent;
        order_header_struct header;
        header.id = 40;
        header.parent_id = 41;
        header.payment_id = 1;
        header.discount_id = 2;
        header.use_position_discount = 1;
        header.use_sum_discount = 1;
        header.sum_value = 50;
        header.use_certificates = 1;
        header.certificate_id = 3;
        header.certificate_sum = 500;
        header.t_certificate_id = 4;
        header.object_id = 8;
        header.guest_count = 4;
        header.printed = 1;
        header.closed = 1;
        header.discount_percent = 10;
        header.service_percent = c.service_before;
        // All fields below get nonzero values, so a reset shows as zero.
        header.service_sum = header.discount_sum = header.total_sum = header.sum_from_client = 99;
        header.gift_count = 2;
        header.note = "старое";
        header.payTypes = {{1, 10, 10}};
        header.old_discount = -1;

        // 17 becomes change_id.
        reset_order_header(header, state, config, 17);
        EXPECT_EQ(header.service_percent, c.expected_service);
        EXPECT_EQ(header.employee_id, c.expected_employee);
        EXPECT_EQ(header.id, 0);
        EXPECT_EQ(header.parent_id, 0);
        EXPECT_EQ(header.change_id, 17);
        // Counters and ids are checked as one sum; all were set positive above, so 0 expects each
        // of them cleared.
        EXPECT_EQ(header.payment_id + header.discount_id + header.use_position_discount +
                      header.use_sum_discount + header.use_certificates + header.certificate_id +
                      header.t_certificate_id + header.object_id + header.printed + header.closed +
                      header.discount_percent + header.gift_count,
                  0);
        EXPECT_EQ(header.sum_value + header.certificate_sum + header.service_sum + header.discount_sum +
                      header.total_sum + header.sum_from_client,
                  0);
        // Taken from config and state: client 9, price type 2, outlet 3, workplace 4.
        EXPECT_EQ(header.client_id, 9);
        EXPECT_EQ(header.guest_count, 1);
        EXPECT_EQ(header.type_price_id, 2);
        EXPECT_EQ(header.idap, 3);
        EXPECT_EQ(header.wpid, 4);
        EXPECT_TRUE(header.payTypes.empty());
        EXPECT_TRUE(header.note.isEmpty());
        EXPECT_EQ(header.old_discount, -1) << "the previous percents are not the new order's business";
    }
    config.sell_price_id = -1;
    order_header_struct header;
    reset_order_header(header, state, config, 17);
    EXPECT_EQ(header.type_price_id, 0) << "a negative price type reads as none";
}

TEST(OrderBarcode, CheckDigitOfKnownCodes) {
    // EAN-13 check digit: the 12 digits are weighted 1, 3, 1, 3… from the left, then (10 − total
    // mod 10) mod 10. For 590123412345: 5+0+2+4+2+4 = 17 and 3 × (9+1+3+1+3+5) = 66, total 83,
    // check 7.
    EXPECT_EQ(ean13_check_digit("400638133393"), 1);
    EXPECT_EQ(ean13_check_digit("590123412345"), 7);
    EXPECT_EQ(ean13_check_digit("000000000000"), 0);
}

TEST(OrderBarcode, GroupsStartWithOneToEightAndUseNoNine) {
    std::vector<std::pair<int, int>> asked;
    // The source returns the upper end of each range it is asked for, giving the largest possible
    // code.
    const QString highest = draw_order_barcode([&](int low, int high) {
        asked.emplace_back(low, high);
        return high;
    });
    EXPECT_EQ(highest, "888888888888" + QString::number(ean13_check_digit("888888888888")));
    ASSERT_EQ(asked.size(), 12u);
    for (size_t i = 0; i < asked.size(); ++i) {
        // Twelve digits in three groups of four. The first digit of each group is drawn from 1 to
        // 8 and the others from 0 to 8, so 9 never appears and no group starts with 0.
        EXPECT_EQ(asked[i], (i % 4 == 0 ? std::pair{1, 8} : std::pair{0, 8})) << i;
    }
    // Returning the lower end gives 1 followed by three zeros in each group.
    const QString lowest = draw_order_barcode([](int low, int) { return low; });
    EXPECT_EQ(lowest, "100010001000" + QString::number(ean13_check_digit("100010001000")));
}
}  // namespace
