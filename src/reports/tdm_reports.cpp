/*
 * Produces the shift's total report and forwards X and Z report requests to the registrar hook.
 * total_report_figures gathers one shift's figures through a chain of bound queries, each run only
 * if the previous one succeeded, so error holds the first failure. do_total_report loads the
 * template first, fills its variables and four data sets from those figures, then previews or
 * prints the result through deliver. Template location, preview, printer and registrar are reached
 * through env_ hooks and config_ settings, and each hook is checked for absence before use.
 */
#include "reports/tdm_reports.h"

#include <QHash>
#include <QSqlQuery>
#include <cmath>
#include <map>
#include <utility>

#include "cash/cash_orders.h"
#include "data/bound_query.h"
#include "data/diag_log.h"
#include "data/outlet_config.h"
#include "data/tdm_base.h"
#include "printing/report_printer.h"
#include "printing/report_template.h"
#include "sales/money.h"

namespace {
const QString kReturnSuffix = QStringLiteral(" (Возврат)");
const QString kNoDivision = QStringLiteral("Отсутствует");

// Counts and quantities: as many digits as they have, no trailing zeros, never "-0".
QString number_text(double value) {
    // Adding 0.0 turns -0.0 into 0.0; 'g' with 15 digits drops trailing zeros, so 3.0 gives "3"
    // and 2.5 gives "2.5".
    return QString::number(value + 0.0, 'g', 15);
}

// Always two decimals, so 12.5 gives "12.50".
QString money_text(double value) {
    return QString::number(value + 0.0, 'f', 2);
}

// Whole units, halves to even, as the terminal rounds amounts to whole numbers elsewhere.
QString whole_text(double value) {
    // nearbyint under the default rounding mode: 2.5 gives "2", 3.5 gives "4", and -0.4 gives "0"
    // through number_text.
    return number_text(std::nearbyint(value));
}

// Values are bound by position; the error text carries the report's failure prefix, so every query
// failure reads the same.
bool run(QSqlQuery& query, const QString& sql, const QVariantList& values, QString* error) {
    if (exec_bound(query, sql, values)) {
        return true;
    }
    *error = "Ошибка формирования итогового отчета! " + sql_error_text(query.lastError());
    return false;
}

// A single figure of the shift (a count or a sum); 0 when there are no rows.
std::optional<double> shift_figure(QSqlDatabase db, const QString& sql, int shift_id, QString* error) {
    QSqlQuery query(db);
    if (!run(query, sql, {shift_id}, error)) {
        return std::nullopt;
    }
    return query.next() ? query.value(0).toDouble() : 0.0;
}

// Payment totals per payment type, sales and returns apart. Orders paid in several types count each
// share under its own type; orders paid in one type count their totals, a return order's apart from the
// sales so that it is named as a return.
std::optional<QList<report_record>> payment_rows(QSqlDatabase db, int shift_id, QString* error) {
    // A payment type id missing from this table yields an empty name below.
    QHash<int, QString> type_names;
    QSqlQuery types(db);
    if (!run(types, "SELECT id, name FROM s_types_of_payment", {}, error)) {
        return std::nullopt;
    }
    while (types.next()) {
        type_names.insert(types.value(0).toInt(), types.value(1).toString());
    }

    struct source_row {
        int type;
        bool from_return;  // from orders that have a parent order
        double sum;
    };
    QList<source_row> sources;
    QSqlQuery shares(db);
    // Split payments (paymentid 0): each share counts under its own type, client part included,
    // and every share counts as a sale.
    if (!run(shares,
             "SELECT p.pricetypeid, SUM(COALESCE(p.sum, 0) + COALESCE(p.sum_client, 0))"
             " FROM t_order_price_type p JOIN d_order o ON o.id = p.orderid"
             " WHERE o.changeid = ? AND o.paymentid = 0 GROUP BY p.pricetypeid",
             {shift_id}, error)) {
        return std::nullopt;
    }
    while (shares.next()) {
        sources.append({shares.value(0).toInt(), false, round_to_cents(shares.value(1).toDouble())});
    }
    QSqlQuery single(db);
    // One-type orders, grouped so that orders with a parent order give sources apart from those
    // without.
    if (!run(single,
             "SELECT paymentid, COALESCE(parentid, 0), SUM(COALESCE(totalsum, 0)) FROM d_order"
             " WHERE changeid = ? AND paymentid > 0 GROUP BY paymentid, COALESCE(parentid, 0)",
             {shift_id}, error)) {
        return std::nullopt;
    }
    while (single.next()) {
        sources.append({single.value(0).toInt(), single.value(1).toInt() != 0,
                        round_to_cents(single.value(2).toDouble())});
    }

    // Rows per type and sign, sales before returns.
    struct total {
        double sum = 0;
        bool from_return = false;
    };
    // Keyed by type and by whether the source is negative; std::map orders by type, then false
    // before true, so each type's sales row precedes its negative row. For example, type 2 with
    // sales of 500.00 and returns of -120.00 from parent orders gives the type's name with 500.00,
    // then the name with the return suffix and -120.00. A zero source goes with the sales.
    std::map<std::pair<int, bool>, total> totals;
    for (const source_row& source : sources) {
        total& row = totals[{source.type, source.sum < 0}];
        row.sum += source.sum;
        // Only a negative source from an order with a parent marks the row, so a negative split
        // share on its own gets no suffix.
        row.from_return = row.from_return || (source.sum < 0 && source.from_return);
    }
    QList<report_record> rows;
    for (const auto& [key, row] : totals) {
        QString name = type_names.value(key.first);
        if (row.sum < 0 && row.from_return) {
            name += kReturnSuffix;
        }
        rows.append({{"group_field", "1"}, {"typepayname", name}, {"summa", money_text(row.sum)}});
    }
    return rows;
}

std::optional<QList<report_record>> employee_rows(QSqlDatabase db, int shift_id, QString* error) {
    QSqlQuery query(db);
    // One row per employee id; orders without an employee fall under an empty name. handsum holds
    // the summed servicesum.
    if (!run(query,
             "SELECT e.name, COUNT(*), SUM(COALESCE(o.totalsum, 0)), SUM(COALESCE(o.servicesum, 0))"
             " FROM d_order o LEFT JOIN s_employee e ON e.id = o.employeeid"
             " WHERE o.changeid = ? GROUP BY o.employeeid, e.name ORDER BY e.name, o.employeeid",
             {shift_id}, error)) {
        return std::nullopt;
    }
    QList<report_record> rows;
    while (query.next()) {
        rows.append({{"group_field", "1"},
                     {"waitername", query.value(0).toString()},
                     {"billcount", number_text(query.value(1).toDouble())},
                     {"summa", money_text(query.value(2).toDouble())},
                     {"handsum", money_text(query.value(3).toDouble())}});
    }
    return rows;
}

// Lines of the shift by the division that cooks them (a line's printerid is its division); combo
// elements are left out, their combo line carries the sale.
std::optional<QList<report_record>> division_rows(QSqlDatabase db, int shift_id, QString* error) {
    QSqlQuery query(db);
    // parentid = 0 leaves combo elements out. Lines whose division is not found group under a null
    // name, shown as kNoDivision. avgsum carries the summed salesum.
    if (!run(query,
             "SELECT s.name, SUM(COALESCE(t.quantity, 0)), SUM(COALESCE(t.salesum, 0)),"
             " SUM(COALESCE(t.servicesum, 0))"
             " FROM t_order t JOIN d_order o ON o.id = t.orderid"
             " LEFT JOIN s_subdivision s ON s.id = t.printerid"
             " WHERE o.changeid = ? AND t.parentid = 0 GROUP BY s.id, s.name ORDER BY s.name",
             {shift_id}, error)) {
        return std::nullopt;
    }
    QList<report_record> rows;
    while (query.next()) {
        rows.append({{"group_field", "1"},
                     {"category", query.value(0).isNull() ? kNoDivision : query.value(0).toString()},
                     {"quantity", number_text(query.value(1).toDouble())},
                     {"avgsum", money_text(query.value(2).toDouble())},
                     {"servicesum", money_text(query.value(3).toDouble())}});
    }
    return rows;
}

// Orders of the shift per client; the quantities are summed per order first so that an order's totals
// count once however many lines it has.
std::optional<QList<report_record>> client_rows(QSqlDatabase db, int shift_id, QString* error) {
    QSqlQuery query(db);
    // q has one row per order, so COUNT(*) counts orders rather than lines. Both placeholders take
    // shift_id. Orders without a client group under clientid 0 with an empty name; summa2 adds the
    // discount back to the total.
    if (!run(query,
             "SELECT c.name, COUNT(*), SUM(COALESCE(q.quantity, 0)), SUM(COALESCE(o.totalsum, 0)),"
             " SUM(COALESCE(o.totalsum, 0) + COALESCE(o.discountsum, 0))"
             " FROM d_order o LEFT JOIN s_clients c ON c.id = o.clientid"
             " LEFT JOIN (SELECT t.orderid, SUM(t.quantity) AS quantity"
             "  FROM t_order t JOIN d_order s ON s.id = t.orderid WHERE s.changeid = ? GROUP BY t.orderid) q"
             " ON q.orderid = o.id"
             " WHERE o.changeid = ? GROUP BY COALESCE(o.clientid, 0), c.name ORDER BY c.name",
             {shift_id, shift_id}, error)) {
        return std::nullopt;
    }
    QList<report_record> rows;
    while (query.next()) {
        rows.append({{"group_field", "1"},
                     {"clientname", query.value(0).toString()},
                     {"billcount", number_text(query.value(1).toDouble())},
                     {"poscount", number_text(query.value(2).toDouble())},
                     {"summa", money_text(query.value(3).toDouble())},
                     {"summa2", money_text(query.value(4).toDouble())}});
    }
    return rows;
}
}  // namespace

TDM_REPORTS::TDM_REPORTS(TDM_BASE& base, app_state& state, const ap_config_struct& config,
                         reports_environment env)
    : base_(base), state_(state), config_(config), env_(std::move(env)) {}

// For "total", result is "ok" or the error, and the current shift's report is previewed rather
// than printed. X and Z reports go to the registrar hook only when which_fr_use is 0 to 3 or 99;
// any other value, or an unknown kind, leaves result empty.
void TDM_REPORTS::print_report(const QString& kind, QString& result) {
    result.clear();
    if (kind == "total") {
        QString error;
        result = do_total_report(false, 0, &error) ? QStringLiteral("ok") : error;
    } else if (kind == "x_rep" || kind == "z_rep") {
        switch (config_.which_fr_use) {
            case 0:
            case 1:
            case 2:
            case 3:
            case 99:
                result = env_.registrar_report ? env_.registrar_report(kind == "z_rep")
                                               : QStringLiteral("Фискальный регистратор не подключен");
                break;
            default:
                break;
        }
    }
}

// error may be null. A shift_id of 0 means the current shift; if there is none, every figure is
// "0", guests included, and nothing is counted.
std::optional<total_report_data> TDM_REPORTS::total_report_figures(int shift_id, QString* error) {
    QString ignored;
    if (error == nullptr) {
        error = &ignored;
    }
    total_report_data data;
    data.period = get_shift_period_text(base_);
    if (shift_id == 0) {
        shift_id = base_.get_change_id();
    }
    if (shift_id == 0) {
        // No shift has been opened yet: nothing to count.
        data.guests = "0";
        data.total_bill = data.total_order = data.total_refuse = data.sum_refuse = "0";
        return data;
    }
    const QSqlDatabase db = base_.dbConnect();

    // Guests have their own error: a failure is only logged and leaves guests unset, so
    // do_total_report leaves that variable as the template has it.
    QString guests_error;
    if (const std::optional<double> guests =
            shift_figure(db, "SELECT COALESCE(SUM(guestcount), 0) FROM d_order WHERE changeid = ?", shift_id,
                         &guests_error)) {
        data.guests = number_text(*guests);
    } else {
        diag_log(guests_error);
    }
    // Counts of orders and of top-level lines with positive quantity. The second count runs only
    // after the first succeeds, and either failure ends the call with error set.
    const std::optional<double> bills =
        shift_figure(db, "SELECT COUNT(*) FROM d_order WHERE changeid = ?", shift_id, error);
    const std::optional<double> lines = bills ? shift_figure(db,
                                                             "SELECT COUNT(*) FROM t_order t"
                                                             " JOIN d_order o ON o.id = t.orderid"
                                                             " WHERE o.changeid = ? AND t.parentid = 0"
                                                             " AND t.quantity > 0",
                                                             shift_id, error)
                                              : std::nullopt;
    if (!lines) {
        return std::nullopt;
    }
    data.total_bill = number_text(*bills);
    data.total_order = number_text(*lines);

    // Refusals: the negative lines of orders that are not returns; lines marked -1 were never printed.
    QSqlQuery refused(db);
    // Quantities are summed as stored and are therefore negative, so lines of -1 and -2 give
    // total_refuse "-3". Lines with printed = -1 are left out.
    if (!run(refused,
             "SELECT COALESCE(SUM(t.quantity), 0), COALESCE(SUM(t.salesum), 0) FROM t_order t"
             " JOIN d_order o ON o.id = t.orderid"
             " WHERE o.changeid = ? AND COALESCE(o.parentid, 0) = 0 AND t.quantity < 0 AND t.printed > -1",
             {shift_id}, error)) {
        return std::nullopt;
    }
    // An aggregate without GROUP BY returns one row even over no lines; the check also covers an
    // empty result.
    const bool has_refusals = refused.next();
    data.total_refuse = whole_text(has_refusals ? refused.value(0).toDouble() : 0);
    data.sum_refuse = whole_text(has_refusals ? refused.value(1).toDouble() : 0);

    // Same chain: each part runs only if the previous one gave a value, so error keeps the first
    // failure and the moves below happen only when all four exist.
    std::optional<QList<report_record>> payment = payment_rows(db, shift_id, error);
    std::optional<QList<report_record>> employee =
        payment ? employee_rows(db, shift_id, error) : std::nullopt;
    std::optional<QList<report_record>> divisions =
        employee ? division_rows(db, shift_id, error) : std::nullopt;
    std::optional<QList<report_record>> clients = divisions ? client_rows(db, shift_id, error) : std::nullopt;
    if (!clients) {
        return std::nullopt;
    }
    data.payment = std::move(*payment);
    data.employee = std::move(*employee);
    data.divisions = std::move(*divisions);
    data.clients = std::move(*clients);
    return data;
}

bool TDM_REPORTS::do_total_report(bool print, int shift_id, QString* error) {
    QString ignored;
    if (error == nullptr) {
        error = &ignored;
    }
    // The template is loaded first, so a missing template fails before any query runs.
    std::optional<report_document> report = load_document("total_report", error);
    if (!report) {
        return false;
    }
    const std::optional<total_report_data> data = total_report_figures(shift_id, error);
    if (!data) {
        // Figure failures are logged here, and error still reaches the caller.
        diag_log(*error);
        return false;
    }
    report->set_variable("period", data->period);
    // Set only when guests were counted; otherwise the template keeps its own value.
    if (data->guests) {
        report->set_variable("guests", *data->guests);
    }
    report->set_variable("total_bill", data->total_bill);
    report->set_variable("total_order", data->total_order);
    report->set_variable("total_refuse", data->total_refuse);
    report->set_variable("sum_refuse", data->sum_refuse);
    // The four data sets are filled in this order, each from its own list of records.
    const std::pair<const char*, const QList<report_record>*> data_sets[] = {
        {"f_data_set_payment", &data->payment},
        {"f_data_set_employee", &data->employee},
        {"f_data_set_divisions", &data->divisions},
        {"f_data_set_clients", &data->clients},
    };
    for (const auto& [name, records] : data_sets) {
        for (const report_record& record : *records) {
            report->add_record(name, record);
        }
    }
    return deliver(*report, print, error);
}

std::optional<report_document> TDM_REPORTS::load_document(const QString& name, QString* error) const {
    // A reports_dir in the environment overrides reports_folder(); paper_58 picks the 58 mm
    // template width, otherwise 80 mm.
    const QString folder = env_.reports_dir.isEmpty() ? reports_folder() : env_.reports_dir;
    std::optional<report_template> source =
        load_report_template(folder, name, config_.paper_58 ? paper_width::mm58 : paper_width::mm80, error);
    if (!source) {
        return std::nullopt;
    }
    return report_document(std::move(*source));
}

bool TDM_REPORTS::deliver(const report_document& document, bool print, QString* error) {
    // Not printing means previewing, which fails with a message when there is no preview hook.
    if (!print) {
        if (!env_.preview) {
            *error = "Просмотр отчетов недоступен";
            return false;
        }
        return env_.preview(document, error);
    }
    // The printer name comes from the printer_name hook asked for "final", otherwise from the
    // configured final printer; it also names the printer in the error when there is no printer
    // object.
    const QString printer = env_.printer_name ? env_.printer_name("final") : config_.default_printer_final;
    if (env_.printer == nullptr) {
        *error = missing_printer_text(printer);
        return false;
    }
    return env_.printer->print(document, printer, error);
}
