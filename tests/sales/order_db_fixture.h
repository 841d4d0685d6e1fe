/*
 * Gives the order tests a prepared outlet database and a working module on it, plus a recorder
 * that takes the follow-up calls made by saving. OrderDbTest loads the order and catalogue tables,
 * fills the session record and opens shift 10. It creates the working module last, because that
 * module is built from the database module and the session record. Helpers build headers and
 * recalculated lines, run a save in its own transaction, and read the action log and single values
 * back. RecordingFollowUps is installed for its lifetime and answers each call from its failing
 * map or with "ok".
 */
#pragma once

#include <QSqlQuery>
#include <QStringList>
#include <memory>

#include "data/outlet_config.h"
#include "sales/order_followups.h"
#include "sales/order_records.h"
#include "sales/tdm_work_base.h"
#include "support/db_fixture.h"

// Records what saving asked of the printing, hall-plan, tariff and request modules; answers as told.
class RecordingFollowUps : public OrderFollowUps {
public:
    // Installs itself on construction and removes the installation on destruction, so calls are
    // recorded only while the object lives; as a fixture member it covers one whole test.
    RecordingFollowUps() { install_order_followups(this); }
    ~RecordingFollowUps() override { install_order_followups(nullptr); }
    QString print_sub_ord(int order_id, const QString& kind) override {
        return answer("print_sub_ord " + QString::number(order_id) + " " + kind);
    }
    QString print_order(int order_id) override { return answer("print_order " + QString::number(order_id)); }
    QString set_table_status(int object_id) override {
        return answer("set_table_status " + QString::number(object_id));
    }
    QString clear_tariff_session_end(int order_id) override {
        return answer("clear_tariff_session_end " + QString::number(order_id));
    }
    QString set_request_status(int order_id, int status) override {
        return answer("set_request_status " + QString::number(order_id) + " " + QString::number(status));
    }

    // Call texts in the order made: the call name followed by its arguments separated by spaces,
    // e.g. "print_sub_ord 4 sub".
    QStringList calls;
    // Calls whose text starts with a key get the mapped answer instead of "ok".
    std::map<QString, QString> failing;

private:
    // Each call is logged before its answer is chosen, so failing calls also appear in calls. The
    // map is scanned in its sorted key order, and the first key the call text starts with wins;
    // e.g. failing["print_order"] makes "print_order 4" return the mapped text.
    QString answer(const QString& call) {
        calls.append(call);
        for (const auto& [prefix, result] : failing) {
            if (call.startsWith(prefix)) {
                return result;
            }
        }
        return "ok";
    }
};

// An outlet (idap 1, workplace 2) with an open shift 10, waiter 5 signed in as role 3, the order tables and
// the catalogue they join, an action log and a working-base module on the test's engine.
class OrderDbTest : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        // A skipped engine or a failed base setup stops here, so the rest of the setup does not
        // run on it.
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        load_tables({"d_changes", "d_order", "t_order", "d_order_temp", "t_order_temp", "s_discount",
                     "s_clients", "s_objects", "s_employee", "s_types_of_payment", "s_certificates",
                     "r_client_sum", "s_items", "s_units_of_measurement", "temp_remains",
                     "t_discount_items"});
        // Action-log entries go to a separate logs database, which action_log reads back.
        ASSERT_TRUE(base->connectToLogsDb());
        state.idap = 1;
        state.wpid = 2;
        state.emp_id = 5;
        state.emp_name = "Анна";
        state.interface = 3;
        // Open shift 10 of outlet 1 is the shift whose id saves stamp as changeid.
        exec("INSERT INTO d_changes (id, idautomated_point, closed) VALUES (10, 1, 0)");
        exec("INSERT INTO s_employee (id, name) VALUES (5, 'Анна')");
        exec("INSERT INTO s_clients (id, name) VALUES (7, 'Гость')");
        exec(
            "INSERT INTO s_items (id, name, price) VALUES (101, 'Чай', 12.5), (102, 'Сыр', 40), "
            "(103, 'Обед', 300), (104, 'Суп', 100), (105, 'Хлеб', 5)");
        // Created only after the session record is filled, since it takes both the database module
        // and that record.
        work = std::make_unique<TDM_WORK_BASE>(*base, state);
        work->set_config(&config);
    }
    void TearDown() override {
        // The working module goes first because it was built on the database module that the base
        // teardown ends.
        work.reset();
        DbTest::TearDown();
    }

    // Matches the fixture's session: employee 5, client 7, outlet 1, workplace 2, one guest.
    order_header_struct new_header() {
        order_header_struct header;
        header.employee_id = 5;
        header.client_id = 7;
        header.guest_count = 1;
        header.idap = 1;
        header.wpid = 2;
        return header;
    }
    // A line priced and summed as the recalculation leaves it.
    static order_table_struct line(int item_id, double count, double price, double discount_sum = 0,
                                   double service_sum = 0) {
        order_table_struct result;
        result.item_id = item_id;
        result.item_name = "item " + QString::number(item_id);
        result.count = count;
        result.price = price;
        result.sum = count * price;
        result.discount_sum = discount_sum;
        result.service_sum = service_sum;
        // Example: line(101, 2, 12.5, 2.5, 1) gives sum 25 and sale_sum 25 − 2.5 + 1 = 23.5.
        result.sale_sum = result.sum - discount_sum + service_sum;
        return result;
    }
    // Sums sale_sum of the lines only; elements of a combo line are not counted.
    static double total_of(const order_table_type& lines) {
        double total = 0;
        for (const order_table_struct& line : lines) {
            total += line.sale_sum;
        }
        return total;
    }
    // save_to_base in its own transaction, committed when it succeeds.
    int save(order_header_struct header, const order_table_type& lines,
             order_target target = order_target::orders) {
        // If the transaction cannot start, the save is not attempted. On a zero id nothing is
        // committed or rolled back here, so a refused save has to end its own transaction.
        if (!base->begin_transaction()) {
            return 0;
        }
        const int id = work->save_to_base(header, lines, target);
        if (id != 0) {
            base->commit_transaction();
        }
        return id;
    }
    QStringList action_log() {
        QStringList entries;
        // Reads the logs connection, not the test's database, in insertion order; each entry reads
        // as type:front_descr.
        QSqlQuery query(base->dbLogs());
        query.exec("SELECT type, front_descr FROM z_logs ORDER BY id");
        while (query.next()) {
            entries.append(query.value(0).toString() + ":" + query.value(1).toString());
        }
        return entries;
    }
    QVariant value(const QString& sql, const QVariantList& values = {}) {
        QSqlQuery query = exec(sql, values);
        // Returns the first column of the first row, or a null QVariant when the query yields no
        // row.
        return query.next() ? query.value(0) : QVariant();
    }

    ap_config_struct config;
    std::unique_ptr<TDM_WORK_BASE> work;
};
