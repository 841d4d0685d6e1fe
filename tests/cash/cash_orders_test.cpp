#include <gtest/gtest.h>

#include <QRegularExpression>
#include <iterator>

#include "cash/cash_orders.h"
#include "cash/shift.h"
#include "sales/order_db_fixture.h"

namespace {
// The outlet's current shift is 10 (from the order fixture); the outlet also has an older shift 8, and
// outlet 9 has a newer shift 20. Tables, payment types and a second employee and client are known.
class CashOrdersTest : public OrderDbTest {
protected:
    void SetUp() override {
        OrderDbTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        load_tables({"t_order_price_type", "z_manage_msg"});
        exec("INSERT INTO d_changes (id, idautomated_point, closed) VALUES (8, 1, 1), (20, 9, 0)");
        exec("INSERT INTO s_employee (id, name) VALUES (6, 'Борис')");
        exec("INSERT INTO s_clients (id, name) VALUES (8, 'Вера')");
        exec("INSERT INTO s_objects (id, name) VALUES (3, 'Стол 3'), (4, 'Бильярд')");
        exec("INSERT INTO s_types_of_payment (id, name) VALUES (1, 'Наличные'), (2, 'Карта')");
    }

    struct order {
        int id;
        QString idout;
        int printed;
        int closed;
        QVariant employee;
        QVariant client;
        QVariant object;
        QVariant payment;
        int shares;  // rows in t_order_price_type
        double sumfromclient;
        double total;
        int discount;
    };
    void add(const order& o, int change_id = 10) {
        exec(
            "INSERT INTO d_order (id, idout, changeid, idautomated_point, printed, closed, employeeid, "
            "clientid, objectid, paymentid, sumfromclient, totalsum, discountid) "
            "VALUES (?, ?, ?, 1, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
            {o.id, o.idout, change_id, o.printed, o.closed, o.employee, o.client, o.object, o.payment,
             o.sumfromclient, o.total, o.discount});
        for (int share = 1; share <= o.shares; ++share) {
            exec("INSERT INTO t_order_price_type (orderid, pricetypeid, sum, sum_client) VALUES (?, ?, 1, 1)",
                 {o.id, share});
        }
    }
    // The rows as one line each: id, number, printed, closed, employee, client, status, payment, table,
    // total as shown, money from the client, discount.
    QStringList listed(cash_filter filter) {
        QList<cash_order_row> rows;
        QString error;
        EXPECT_TRUE(query_order(*work, filter, &rows, &error)) << error.toStdString();
        QStringList lines;
        for (const cash_order_row& r : rows) {
            lines.append(QStringList{
                QString::number(r.order_id), r.visible_id, QString::number(r.printed),
                QString::number(r.closed), QString::number(r.employee_id) + " " + r.emp_name,
                QString::number(r.client_id) + " " + r.client_name, r.status, r.pay_name, r.table_name,
                r.total_sum, QString::number(r.sumfromclient), QString::number(r.discount_id)}
                             .join("|"));
        }
        return lines;
    }
    QStringList ids(cash_filter filter) {
        QStringList result;
        for (const QString& line : listed(filter)) {
            result.append(line.section('|', 0, 0));
        }
        return result;
    }
};
BRISOLA_ON_ENGINES(CashOrdersTest);

TEST_P(CashOrdersTest, EachOrderOfTheShiftAsTheCashierSeesIt) {
    const QVariant none;
    struct Case {
        order o;
        const char* line;
    };
    // Listed newest first; the visible numbers sort otherwise as text, and a shift's rows are inserted
    // oldest first.
    const Case cases[] = {
        // Prepaid in shares before printing: still unpaid, no payment name.
        {{7, "11", 0, 0, 5, 7, 0, none, 2, 150, 300, 0},
         "7|11|0|0|5 Анна|7 Гость|Предоплата||Не выбран|300|150|0"},
        // Employee, client and table that are gone.
        {{6, "14", 1, 1, 77, 55, 33, none, 3, 40, 40, 0},
         "6|14|1|1|0 |55 |Оплачен|Смешанный|Не выбран|40|40|0"},
        {{5, "12", 1, 0, 5, 7, 3, none, 0, 150, 300, 0},
         "5|12|1|0|5 Анна|7 Гость|Распечатан||Стол 3|300|150|0"},
        // No employee, client or table at all.
        {{4, "13", 1, 1, 0, none, none, 0, 2, 99.9, 99.9, 0},
         "4|13|1|1|0 |0 |Оплачен|Смешанный|Не выбран|99.9|99.9|0"},
        // Paid without a printed bill is paid, not a prepayment.
        {{3, "9", 0, 1, 5, 7, 3, 1, 0, 500, 480, 0},
         "3|9|0|1|5 Анна|7 Гость|Оплачен|Наличные|Стол 3|480|500|0"},
        {{2, "15", 1, 1, none, 7, 4, 2, 0, 70, 70, 0}, "2|15|1|1|0 |7 Гость|Оплачен|Карта|Бильярд|70|70|0"},
        {{1, "10", 0, 0, 6, 8, 4, none, 0, 0, 12.5, 2}, "1|10|0|0|6 Борис|8 Вера|Открыт||Бильярд|12.5|0|2"},
    };
    QStringList expected;
    for (auto c = std::rbegin(cases); c != std::rend(cases); ++c) {
        add(c->o);
    }
    for (const Case& c : cases) {
        expected.append(c.line);
    }
    // Orders of the outlet's older shift and of another outlet's newer shift stay out.
    add({50, "1", 0, 0, 5, 7, 3, none, 0, 0, 10, 0}, 8);
    add({51, "1", 0, 0, 5, 7, 3, none, 0, 0, 10, 0}, 20);

    EXPECT_EQ(listed(cash_filter::all), expected);
}

TEST_P(CashOrdersTest, FiltersKeepNewestFirst) {
    const QVariant none;
    for (int id : {2, 5, 1, 4, 3}) {
        // Odd ids are paid.
        add({id, QString::number(10 - id), 0, id % 2, 5, 7, 3, id % 2 ? QVariant(1) : none, 0, 0, 10, 0});
    }
    struct Case {
        cash_filter filter;
        QStringList ids;
    };
    const Case cases[] = {
        {cash_filter::unpaid, {"4", "2"}},
        {cash_filter::paid, {"5", "3", "1"}},
        {cash_filter::all, {"5", "4", "3", "2", "1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.filter));
        EXPECT_EQ(ids(c.filter), c.ids);
    }
}

TEST_P(CashOrdersTest, TotalIsShownWithTheOutletsMoneyFormat) {
    struct Case {
        double total;
        int format_sale;
        const char* on_sqlite;
        const char* on_mariadb;
    };
    // Fixed decimals are a MySQL-dialect setting; SQLite terminals show the amount as computed.
    const Case cases[] = {
        {12.5, 1, "12.5", "12.50"}, {100, 1, "100", "100"}, {1234.567, 1, "1234.567", "1234.57"},
        {12.5, 0, "12.5", "12.5"},  {0, 1, "0", "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.total);
        SCOPED_TRACE(c.format_sale);
        exec("DELETE FROM d_order");
        add({1, "1", 0, 0, 5, 7, 3, QVariant(), 0, 0, c.total, 0});
        config.format_sale = c.format_sale;
        const QStringList lines = listed(cash_filter::all);
        ASSERT_EQ(lines.size(), 1);
        EXPECT_EQ(lines[0].section('|', 9, 9), on_mariadb() ? c.on_mariadb : c.on_sqlite);
    }
}

TEST_P(CashOrdersTest, NoShiftGivesAnEmptyListAndAFailedReadAnError) {
    add({1, "1", 0, 0, 5, 7, 3, QVariant(), 0, 0, 10, 0}, 8);
    exec("DELETE FROM d_changes WHERE idautomated_point = 1");
    QList<cash_order_row> rows{cash_order_row{}};
    QString error;
    EXPECT_TRUE(query_order(*work, cash_filter::all, &rows, &error));
    EXPECT_TRUE(rows.isEmpty());
    EXPECT_TRUE(error.isEmpty());

    exec("INSERT INTO d_changes (id, idautomated_point, closed) VALUES (10, 1, 0)");
    exec("DROP TABLE s_objects");
    rows = {cash_order_row{}};
    EXPECT_FALSE(query_order(*work, cash_filter::unpaid, &rows, &error));
    EXPECT_TRUE(rows.isEmpty());
    EXPECT_TRUE(error.contains("s_objects")) << error.toStdString();
}

TEST_P(CashOrdersTest, ShiftPeriodText) {
    struct Case {
        const char* name;
        QVariant closed;  // null: the outlet has no shift
        QVariant dtclosed;
        QString text;
    };
    const Case cases[] = {
        {"no shift", QVariant(), QVariant(), "--.--.--"},
        {"open", 0, QVariant(), "ОТ: 14.12.2026 09:30 ДО: --:--:--"},
        {"closed", 1, "2026-12-15 01:02:03", "ОТ: 14.12.2026 09:30 ДО: 15.12.2026 01:02"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Only outlet 9's shift is left; the outlet's own row, when there is one, is its newest.
        exec("DELETE FROM d_changes WHERE idautomated_point = 1");
        if (!c.closed.isNull()) {
            exec(
                "INSERT INTO d_changes (id, idautomated_point, closed, dtopen, dtclosed) "
                "VALUES (10, 1, ?, '2026-12-14 09:30:05', ?)",
                {c.closed, c.dtclosed});
        }
        EXPECT_EQ(get_shift_period_text(*base), c.text);
    }
}

TEST_P(CashOrdersTest, ShiftOpenedByTheTerminalReadsAlikeOnBothEngines) {
    exec("DELETE FROM d_changes WHERE idautomated_point = 1");
    dialogs->answer(true, "Хотите открыть смену?");
    ASSERT_TRUE(open_change(*work));
    const QString text = get_shift_period_text(*base);
    EXPECT_TRUE(QRegularExpression("^ОТ: \\d{1,2}\\.\\d{1,2}\\.\\d{4} \\d\\d:\\d\\d ДО: --:--:--$")
                    .match(text)
                    .hasMatch())
        << text.toStdString();
    if (!on_mariadb()) {  // MariaDB's NOW() is the server's time
        EXPECT_EQ(text, "ОТ: 5.3.2024 09:07 ДО: --:--:--");
    }
}
}  // namespace
