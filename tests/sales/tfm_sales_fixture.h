/*
 * Supports the sales-screen tests with a recorder for the screen's outside ports and a database
 * fixture with helpers to open screens, add items and store orders. The fixture's ports member
 * installs itself for its lifetime, so it serves every test. SetUp loads the tables the screen
 * reads, creates outlet 1 and installs operator rights. TearDown uninstalls the rights before the
 * base fixture tears the database down.
 */
#pragma once

#include <memory>

#include "app/digests.h"
#include "app/key_bindings.h"
#include "app/rights.h"
#include "data/settings_store.h"
#include "sales/order_db_fixture.h"
#include "sales/tfm_sales.h"

// Records what the sales screen asked of the modules it does not own; pays or refuses as told.
class RecordingSalesPorts : public SalesScreenPorts {
public:
    // Construction installs this object as the screen's ports and destruction installs null, so
    // the install lasts exactly as long as the object.
    RecordingSalesPorts() { install_sales_screen_ports(this); }
    ~RecordingSalesPorts() override { install_sales_screen_ports(nullptr); }

    // Writes the scripted received and change amounts into the out-parameters whatever pays says,
    // then reports success per pays.
    bool pay_order(TFM_SALES&, double* received, double* change) override {
        calls.append("pay_order");
        *received = received_;
        *change = change_;
        return pays;
    }
    // Each display update becomes one entry "up | down"; UnpaidOrderStaysOnTheScreen reads these
    // entries from the end.
    void show_on_display(const QString& up, const QString& down) override {
        display.append(up + " | " + down);
    }
    std::optional<int> choose_employee(const QList<int>&) override {
        calls.append("choose_employee");
        return employee;
    }
    std::optional<int> choose_table(bool hall_plan) override {
        // Records which picker was requested, the hall plan or the object list, before returning
        // the scripted table.
        calls.append(hall_plan ? "hall plan" : "objects");
        return table;
    }
    bool pays = true;
    double received_ = 0;
    double change_ = 0;
    std::optional<int> employee;
    std::optional<int> table;
    QStringList calls;
    QStringList display;
};

// An outlet with the order tables, rights, passwords, notes and key bindings the sales screen reads;
// the screen's prompts are scripted and the other modules recorded.
class SalesScreenTest : public OrderDbTest {
protected:
    void SetUp() override {
        OrderDbTest::SetUp();
        // Stops here when the base fixture skipped this engine or failed, since there is then no
        // database to fill.
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        load_tables({"t_employee_front_rights", "s_automated_point", "z_strange_actions", "c_key_bindings",
                     "s_note", "s_prices_types", "r_prices_types", "t_menu_items", "chat", "s_shtrih",
                     "d_stop_list", "s_items_plu", "s_time_price", "t_time_price_ap", "t_time_price_items"});
        exec("INSERT INTO s_automated_point (id, name) VALUES (1, 'Кафе')");
        // The rights are built from this test's base and state, then installed so the screen's
        // permission checks read them. TearDown removes them before the object is destroyed.
        rights = std::make_unique<EmployeeRights>(*base, state);
        install_operator_rights(rights.get());
    }
    void TearDown() override {
        install_operator_rights(nullptr);
        rights.reset();
        OrderDbTest::TearDown();
    }

    // A screen opened in `mode` for the working role `interface`.
    std::unique_ptr<TFM_SALES> open_screen(int interface, int mode = 0, int order_id = 0) {
        // Set before the screen is built and opened, so both see the requested role.
        state.interface = interface;
        auto screen = std::make_unique<TFM_SALES>(*work);
        sales_open_args args;
        args.mode = mode;
        args.order_id = order_id;
        screen->open(args);
        return screen;
    }
    static sales_item item(int item_id, double price, int complex = 0) {
        sales_item result;
        result.pos_id = item_id;
        result.item_id = item_id;
        result.name = "item " + QString::number(item_id);
        result.price = price;
        result.complex = complex;
        return result;
    }
    static void add(TFM_SALES& screen, int item_id, double price, double quantity = 1) {
        ASSERT_TRUE(screen.add_to_order_table(item(item_id, price), {}, QString(), 0, 0, price, quantity));
    }
    void set_outlet_password(const QString& name, const QString& password) {
        exec(QString("UPDATE s_automated_point SET %1 = ? WHERE id = 1").arg(name),
             {outlet_password_digest(password)});
    }
    void give_right(const QString& right, int value) {
        // The rights row for employee 5 is created on first use. Each call then updates one column
        // only, so other rights keep their stored values.
        if (count_rows("t_employee_front_rights") == 0) {
            exec("INSERT INTO t_employee_front_rights (empid) VALUES (5)");
        }
        exec(QString("UPDATE t_employee_front_rights SET %1 = ? WHERE empid = 5").arg(right), {value});
    }
    // A waiter's order of the given lines stored as saved; its id.
    int saved_order(const order_table_type& lines) {
        sales_order order;
        order.order_header = new_header();
        order.order_table = lines;
        order.order_header.total_sum = total_of(lines);
        order.was_modyfied_t = true;
        // Saved under role 3, then the caller's role is restored, so tests running in other roles
        // still get a waiter's stored order; the id is the one the header carries after saving.
        const int saved_as = state.interface;
        state.interface = 3;
        EXPECT_TRUE(save_order_of_btn(*work, order, 0));
        state.interface = saved_as;
        return order.order_header.id;
    }

    std::unique_ptr<EmployeeRights> rights;
    RecordingSalesPorts ports;
};
