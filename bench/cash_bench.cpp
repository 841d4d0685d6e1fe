// The speed targets of the cash screen at the end of a busy day: closing a shift that holds 10 000 paid
// orders, and loading the screen's list of that shift's orders: read and drawn in its grid.

#include <benchmark/benchmark.h>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QVariantList>
#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "bench_database.h"
#include "cash/cash_orders.h"
#include "cash/shift.h"
#include "cash/tfm_cash.h"
#include "cash/tfm_cash_view.h"
#include "data/app_state.h"
#include "data/outlet_config.h"
#include "data/tdm_base.h"
#include "sales/tdm_work_base.h"
#include "summary.h"
#include "ui/dialogs.h"

namespace {
// cash_summary looks up the results by these same names, so the registered names and the summary
// names must match.
const char* const kCloseSqlite = "cash/close a shift of 10000 paid orders/sqlite";
const char* const kCloseMariadb = "cash/close a shift of 10000 paid orders/mariadb";
const char* const kListSqlite = "cash/list of a 10000-order shift read and drawn/sqlite";
const char* const kListMariadb = "cash/list of a 10000-order shift read and drawn/mariadb";
constexpr int kScreenWidth = 1366;
constexpr int kScreenHeight = 768;
// Targets in seconds against the median: at most 1 s to close the shift and at most 200 ms for the
// list.
constexpr double kMaxCloseSeconds = 1.0;
constexpr double kMaxListSeconds = 200e-3;
constexpr int kOrders = 10000;
// With kOrders orders this gives 30 000 t_order rows.
constexpr int kLinesPerOrder = 3;
constexpr int kTables = 20;  // hall tables linked to orders when the shift is closed
constexpr int kOutletId = 1;
constexpr int kShiftId = 1;
// Rows per insert statement while the shift is filled; keeps the bound values under SQLite's limit.
constexpr int kRowsPerInsert = 100;

// The tables the outlet needs, created in this order from the engine's structure scripts.
const char* const kSchema[] = {"d_changes",
                               "d_order",
                               "t_order",
                               "t_order_price_type",
                               "s_employee",
                               "s_clients",
                               "s_objects",
                               "s_types_of_payment",
                               "s_automated_point",
                               "z_manage_msg",
                               "t_object_design_link"};

// Answers yes to the closing question; any other prompt means the close was refused.
class YesDialogs : public DialogService {
public:
    // Confirms only requests of mode "dlg". Every shown text is recorded, so close_shift can check
    // that the closing question was the only prompt.
    bool show_message(const message_request& request) override {
        shown << request.text;
        return request.mode == "dlg";
    }
    // Accepts the keypad's initial value unchanged.
    QString ask_keypad(const keypad_request& request) override {
        shown << request.prompt;
        return request.initial;
    }
    // Enters no text.
    QString ask_text(const QString& title) override {
        shown << title;
        return {};
    }
    // Chooses no row.
    std::optional<int> choose_row(const row_choice_request& request) override {
        shown << request.caption;
        return std::nullopt;
    }
    void show_popup(const QString& title, const QString&) override { shown << title; }

    // Every text the dialogs showed, in order; it is cleared before each timed round.
    QStringList shown;
};

// Runs one statement with bound values; the error text, empty on success.
QString run(QSqlDatabase db, const QString& sql, const QVariantList& values = {}) {
    // The statement is prepared with positional ? placeholders, so the values bind in list order.
    QSqlQuery query(db);
    if (!query.prepare(sql)) {
        return query.lastError().text();
    }
    for (const QVariant& value : values) {
        query.addBindValue(value);
    }
    return query.exec() ? QString() : query.lastError().text();
}

// Inserts `rows` into `table`, many rows per statement.
QString insert_rows(QSqlDatabase db, const QString& table, const QStringList& columns,
                    const std::vector<QVariantList>& rows) {
    // Example: three columns give "(?, ?, ?)".
    const QString one_row = "(" + QStringList(columns.size(), "?").join(", ") + ")";
    for (size_t first = 0; first < rows.size(); first += kRowsPerInsert) {
        // The last batch may be short. For example, 250 rows give statements of 100, 100 and 50
        // rows, and 10 000 orders give 100 full statements.
        const size_t count = std::min(rows.size() - first, static_cast<size_t>(kRowsPerInsert));
        QVariantList values;
        for (size_t i = first; i < first + count; ++i) {
            // Each row's values are appended in column order, so they line up with the repeated
            // placeholders.
            values += rows[i];
        }
        const QString sql = "INSERT INTO " + table + " (" + columns.join(", ") + ") VALUES " +
                            QStringList(static_cast<int>(count), one_row).join(", ");
        const QString error = run(db, sql, values);
        // Stops at the first failing batch; earlier batches stay written unless the caller rolls
        // back, as prepare_outlet does.
        if (!error.isEmpty()) {
            return table + ": " + error;
        }
    }
    return QString();
}

// A shift of a busy day: every order printed and paid, most in cash or by card, every fourth in two
// shares, each with three lines; a few orders without a table.
QString fill_shift(QSqlDatabase db) {
    std::vector<QVariantList> orders;
    std::vector<QVariantList> lines;
    std::vector<QVariantList> shares;
    // Example: order 8 is mixed, so it has payment 0 and total 150 + 8 * 10 = 230, with two shares
    // of 115. Order 7 has payment 2, total 220 and table 8. Order 25 has no table.
    for (int id = 1; id <= kOrders; ++id) {
        const bool mixed = id % 4 == 0;
        const int payment = mixed ? 0 : 1 + id % 2;
        const double total = 150 + id % 37 * 10;
        // Values are in the column order of the d_order insert below. The table is 0 for every
        // 25th order and otherwise 1 to kTables, and the sum from the client is the total plus 50.
        orders.push_back({id, QString::number(id), kShiftId, kOutletId, 5 + id % 2, 7,
                          id % 25 == 0 ? 0 : 1 + id % kTables, payment, total, total + 50, 1, 1, 1 + id % 9});
        for (int line = 1; line <= kLinesPerOrder; ++line) {
            // Each line carries a third of the total, so the three lines add back up to the
            // order's total.
            lines.push_back({id, line, 1, total / kLinesPerOrder, total / kLinesPerOrder, 1, 1});
        }
        if (mixed) {
            shares.push_back({id, 1, total / 2, total / 2});
            shares.push_back({id, 2, total / 2, total / 2});
        }
    }
    // Orders first, then lines, then shares; the first error skips the rest.
    QString error =
        insert_rows(db, "d_order",
                    {"id", "idout", "changeid", "idautomated_point", "employeeid", "clientid", "objectid",
                     "paymentid", "totalsum", "sumfromclient", "printed", "closed", "wpid"},
                    orders);
    if (error.isEmpty()) {
        error =
            insert_rows(db, "t_order",
                        {"orderid", "itemid", "quantity", "price", "salesum", "printed", "coocked"}, lines);
    }
    if (error.isEmpty()) {
        error =
            insert_rows(db, "t_order_price_type", {"orderid", "pricetypeid", "sum", "sum_client"}, shares);
    }
    return error;
}

// Creates the tables and opens the log database. It then writes the reference rows, the hall
// tables and the whole shift in one transaction, so a failure rolls back and leaves no half-filled
// shift. Finally it points the module's state at the outlet, workplace and cashier those rows
// describe.
QString prepare_outlet(BenchDatabase& database) {
    QString error;
    QStringList tables;
    for (const char* table : kSchema) {
        tables << table;
    }
    if (!database.create_tables(tables, &error)) {
        return error;
    }
    if (!database.base().connectToLogsDb()) {
        return "the log database did not open";
    }
    QSqlDatabase db = database.db();
    // Outlet, open shift, employees 5 and 6, client 7 and payment types 1 and 2: the ids that
    // fill_shift's orders refer to.
    const std::vector<std::pair<QString, QVariantList>> reference = {
        {"INSERT INTO s_automated_point (id, name) VALUES (?, ?)", {kOutletId, "Кафе"}},
        {"INSERT INTO d_changes (id, idautomated_point, idworkplace, employeeid, dtopen, closed) "
         "VALUES (?, ?, 2, 5, NOW(), 0)",
         {kShiftId, kOutletId}},
        {"INSERT INTO s_employee (id, name) VALUES (5, ?), (6, ?)", {"Анна", "Борис"}},
        {"INSERT INTO s_clients (id, name) VALUES (7, ?)", {"Гость"}},
        {"INSERT INTO s_types_of_payment (id, name) VALUES (1, ?), (2, ?)", {"Наличные", "Карта"}},
    };
    if (!database.base().begin_transaction()) {
        return "the transaction did not begin";
    }
    for (const auto& [sql, values] : reference) {
        if (!(error = run(db, sql, values)).isEmpty()) {
            database.base().rollback_transaction();
            return error;
        }
    }
    // Hall tables 1 to kTables, the ids that the orders and reopen_shift's links point to.
    for (int table = 1; table <= kTables; ++table) {
        if (!(error = run(db, "INSERT INTO s_objects (id, name) VALUES (?, ?)",
                          {table, QString("Стол %1").arg(table)}))
                 .isEmpty()) {
            database.base().rollback_transaction();
            return error;
        }
    }
    if (!(error = fill_shift(db)).isEmpty()) {
        database.base().rollback_transaction();
        return error;
    }
    if (!database.base().commit_transaction()) {
        return "the shift was not committed";
    }
    app_state& state = database.base().state();
    state.idap = kOutletId;
    state.wpid = 2;
    state.emp_id = 5;
    state.emp_name = "Анна";
    state.interface = 2;
    return QString();
}

// The outlet of one engine with its full shift, made once for both benchmarks and all repetitions.
struct outlet {
    std::unique_ptr<BenchDatabase> database;
    std::unique_ptr<ap_config_struct> config;
    std::unique_ptr<TDM_WORK_BASE> work;
    // Set when the outlet could not be made; open_once then returns nullptr for this engine
    // without trying again.
    std::string error;
};

std::map<BenchEngine, outlet>& outlets() {
    // Made on first use; cash_summary clears it, which destroys both engines' databases.
    static std::map<BenchEngine, outlet> made;
    return made;
}

// The first call per engine fills the database through prepare_outlet, then builds the config and
// the work module; later calls return the same entry.
outlet* outlet_of(BenchEngine engine, std::string* error) {
    return open_once(
        outlets(), engine, "outlet", prepare_outlet,
        [](outlet& entry) {
            entry.config = std::make_unique<ap_config_struct>();
            // The day closes on the registrar with the shift; the report hooks answer at once.
            entry.config->use_FR = 1;
            entry.config->zreportonclose = 1;
            entry.config->format_sale = 1;
            // Members are destroyed in reverse order, so work goes before the config it was given
            // and before the database whose base it uses.
            entry.work =
                std::make_unique<TDM_WORK_BASE>(entry.database->base(), entry.database->base().state());
            entry.work->set_config(entry.config.get());
        },
        error);
}

// Opens the shift again and links the hall tables to orders, as a day leaves them before closing.
QString reopen_shift(QSqlDatabase db) {
    // The previous round closed the shift, so each round starts again from an open shift.
    QString error = run(db, "UPDATE d_changes SET closed = 0, dtclosed = NULL WHERE id = ?", {kShiftId});
    if (error.isEmpty()) {
        // Old links are removed first, so each round starts with exactly kTables links.
        error = run(db, "DELETE FROM t_object_design_link");
    }
    std::vector<QVariantList> links;
    for (int table = 1; table <= kTables; ++table) {
        // Example: table 1 is linked to order 9999 and table 20 to order 9980.
        links.push_back({table, kOrders - table});
    }
    return error.isEmpty() ? insert_rows(db, "t_object_design_link", {"objectid", "orderid"}, links) : error;
}

void close_shift(benchmark::State& state, BenchEngine engine) {
    std::string error;
    // The filled shift is made on the first call only and is reused by both benchmarks and all
    // repetitions.
    outlet* shop = outlet_of(engine, &error);
    if (!shop) {
        state.SkipWithError(error.c_str());
        return;
    }
    YesDialogs dialogs;
    // Removed again after the loop so no later code reaches this stack object through the service.
    install_dialog_service(&dialogs);
    close_change_hooks hooks;
    // Both report hooks answer at once, so the measured time covers the close itself and no report
    // printing.
    hooks.registrar_report = [](bool) { return QString("ok"); };
    hooks.total_report = [] { return QString("ok"); };
    // The only prompt the close may show; any other or further text counts as a refused close.
    const QStringList asked = {"Хотите закрыть смену?"};
    for (auto _ : state) {
        // Reopening is kept outside the measured time.
        state.PauseTiming();
        const QString reopened = reopen_shift(shop->database->db());
        dialogs.shown.clear();
        state.ResumeTiming();
        if (!reopened.isEmpty()) {
            state.SkipWithError(("the shift was not reopened: " + reopened).toStdString().c_str());
            break;
        }
        if (!close_change(*shop->work, hooks) || dialogs.shown != asked) {
            state.SkipWithError(
                ("the shift was not closed: " + dialogs.shown.join(" | ")).toStdString().c_str());
            break;
        }
    }
    install_dialog_service(nullptr);
}

// The cashier touches "Все": the screen reads the shift's orders and fills its grid, which held the
// empty unpaid list before.
void list_shift(benchmark::State& state, BenchEngine engine) {
    std::string error;
    outlet* shop = outlet_of(engine, &error);
    if (!shop) {
        state.SkipWithError(error.c_str());
        return;
    }
    // The screen and its view live across all rounds; the view is shown at the target screen size,
    // so drawing the grid is part of the measured time.
    TFM_CASH screen(*shop->work);
    TFM_CASH_View view(screen);
    view.resize(kScreenWidth, kScreenHeight);
    view.show();
    screen.open(true);
    for (auto _ : state) {
        state.PauseTiming();
        // Switched back to unpaid outside the timing, so every timed switch to all reads and draws
        // the full list again.
        screen.set_filter(cash_filter::unpaid);
        state.ResumeTiming();
        screen.set_filter(cash_filter::all);
        // Every order of the shift must appear, or the round is reported as failed.
        if (screen.rows().size() != kOrders) {
            state.SkipWithError(
                ("the list has " + QString::number(screen.rows().size()) + " orders").toStdString().c_str());
            break;
        }
    }
    screen.btn_exitClick();
}

void cash_summary(const SummaryReporter& results, const std::string& mariadb_missing,
                  std::vector<std::string>* lines, bool* all_met) {
    // Destroying the outlets removes their SQLite files and drops their MariaDB schemas before the
    // results are summarised.
    outlets().clear();
    // Each target pairs a description with the two engines' benchmark names and the maximum median
    // in seconds.
    const std::vector<engine_target> targets = {
        {"shift of 10000 paid orders closed with the Z report answering at once (median)", kCloseSqlite,
         kCloseMariadb, kMaxCloseSeconds},
        {"cash screen's list of a 10000-order shift read and drawn (median)", kListSqlite, kListMariadb,
         kMaxListSeconds},
    };
    engine_target_lines(results, mariadb_missing, targets, "%.1f ms", lines, all_met);
}

bool register_cash_benchmarks() {
    const struct {
        BenchEngine engine;
        const char* close;
        const char* list;
    } engines[] = {{BenchEngine::sqlite, kCloseSqlite, kListSqlite},
                   {BenchEngine::mariadb, kCloseMariadb, kListMariadb}};
    for (const auto& e : engines) {
        // MariaDB benchmarks are registered only when its host variable is set; each runs 10
        // iterations in each of the default 5 repetitions.
        if (bench_engine_available(e.engine)) {
            register_engine_benchmark(e.close, close_shift, e.engine, 10);
            register_engine_benchmark(e.list, list_shift, e.engine, 10);
        }
    }
    return add_summary_section(cash_summary);
}

// Initialising this constant registers the benchmarks and the summary section during static
// initialisation, before main runs.
[[maybe_unused]] const bool registered = register_cash_benchmarks();
}  // namespace
