/*
 * Builds and runs the SQL behind kitchen and refusal tickets, turns its rows into header values
 * and report records, picks the installed printer for a ticket and keeps the registrar's text
 * printer. Callers read the header first (no row means nothing to print), then the printers of the
 * order's unprinted lines, then per printer a batch of line ids and the grouped lines limited to
 * those ids, and finally mark exactly those ids printed. A failed query makes its reader return
 * false or no value, with error filled. The text printer is one global behind a mutex.
 */
#include "printing/ticket_queries.h"

#include <QDateTime>
#include <QMutex>
#include <QSqlQuery>

#include "data/bound_query.h"
#include "data/formats.h"
#include "sales/order_texts.h"

namespace {
// The lines a ticket may list: of this order, not yet printed, of the kind's sign.
QString unprinted_lines_of_kind(ticket_kind kind) {
    // Binds one value, the order id. Kitchen takes quantity > 0 and refusal quantity < 0, so a
    // zero-quantity line is on neither ticket.
    return QString(" t.orderid = ? AND t.printed = 0 AND t.quantity %1 0")
        .arg(kind == ticket_kind::kitchen ? ">" : "<");
}

// A combo line is printed through its elements, which carry their own subdivisions.
const char* const kNotComboLine = " AND COALESCE(t.complex, 0) <> 1";

// Null gives empty text; a QDateTime value, or a string in "yyyy-MM-dd HH:mm:ss" form, goes
// through format_date_time; anything else that does not parse is printed as stored.
QString stored_time_text(const QVariant& value) {
    if (value.isNull()) {
        return QString();
    }
    const QDateTime at = value.metaType().id() == QMetaType::QDateTime
                             ? value.toDateTime()
                             : QDateTime::fromString(value.toString(), "yyyy-MM-dd HH:mm:ss");
    return at.isValid() ? format_date_time(at) : value.toString();
}

bool run(QSqlQuery& query, const bound_sql& statement, QString* error) {
    if (exec_bound(query, statement.sql, statement.values)) {
        return true;
    }
    *error = sql_error_text(query.lastError());
    return false;
}

// A name without any backslash comes back whole, so the second lookup in choose_kitchen_printer
// then repeats the first.
QString last_path_part(const QString& name) {
    return name.section('\\', -1);
}

// Returns the first installed name equal to name ignoring case, in its installed spelling; an
// empty result is how a miss is detected.
QString installed_spelling(const QString& name, const QStringList& installed) {
    for (const QString& printer : installed) {
        if (printer.compare(name, Qt::CaseInsensitive) == 0) {
            return printer;
        }
    }
    return QString();
}

QMutex g_text_printer_mutex;
ticket_text_printer g_text_printer;
}  // namespace

ticket_kind ticket_kind_of(const QString& kind) {
    return kind == "sub" ? ticket_kind::kitchen : ticket_kind::refusal;
}

// The join to the subquery drops the order unless it has an unprinted non-combo line of the kind,
// so there is no row exactly when nothing is to print. The subquery's placeholder comes first in
// the text, so order_id is bound twice.
bound_sql build_ticket_header_query(int order_id, ticket_kind kind) {
    return {
        "SELECT c.name AS client_name, d.idout AS id_out, d.guestcount AS guest_count,"
        " o.name AS table_name, e.name AS employee_name, u.item_dt"
        " FROM d_order d"
        " JOIN (SELECT t.orderid, MAX(t.dt) AS item_dt FROM t_order t WHERE" +
            unprinted_lines_of_kind(kind) + kNotComboLine +
            " GROUP BY t.orderid) u ON u.orderid = d.id"
            " LEFT JOIN s_clients c ON c.id = d.clientid"
            " LEFT JOIN s_objects o ON o.id = d.objectid"
            " LEFT JOIN s_employee e ON e.id = d.employeeid"
            " WHERE d.id = ?",
        {order_id, order_id}};
}

// Not filtered by sign, so a printer may be listed that has only lines of the other kind; DISTINCT
// gives one row per printer even when several subdivisions lead to it.
bound_sql build_ticket_printers_query(int order_id) {
    return {QString("SELECT DISTINCT p.id, p.sysname, p.name"
                    " FROM t_order t"
                    " JOIN s_subdivision sd ON sd.id = t.printerid"
                    " JOIN s_printers p ON p.id = sd.printerid"
                    " WHERE t.orderid = ? AND t.printed = 0") +
                kNotComboLine + " ORDER BY p.id",
            {order_id}};
}

// Unlike the lines query, this keeps combo lines, so a combo line is marked printed together with
// the elements its ticket lists.
bound_sql build_ticket_line_ids_query(int order_id, int printer_id, ticket_kind kind) {
    return {
        "SELECT t.id FROM t_order t"
        " JOIN s_subdivision sd ON sd.id = t.printerid"
        " WHERE" +
            unprinted_lines_of_kind(kind) + " AND sd.printerid = ? ORDER BY t.id",
        {order_id, printer_id}};
}

bound_sql build_ticket_lines_query(int order_id, int printer_id, ticket_kind kind,
                                   const QList<int>& line_ids) {
    bound_sql statement;
    statement.values = {order_id, printer_id};
    QStringList marks;
    for (int id : line_ids) {
        marks.append("?");
        statement.values.append(id);
    }
    if (marks.isEmpty()) {
        marks.append("NULL");  // "IN ()" is not SQL; no id matches NULL
    }
    statement.sql =
        "SELECT i.name AS item_name, pi.name AS parent_name, MIN(t.price) AS price, SUM(t.quantity) AS count,"
        " sd.name AS dvs_name, sd.id AS dvs_id, MAX(t.dt) AS dt, COALESCE(t.note, '') AS note, MIN(t.id) AS first_id"
        " FROM t_order t"
        " JOIN s_subdivision sd ON sd.id = t.printerid"
        " LEFT JOIN s_items i ON i.id = t.itemid"
        " LEFT JOIN t_order pt ON pt.id = t.parentid AND t.parentid <> 0"
        " LEFT JOIN s_items pi ON pi.id = pt.itemid"
        " WHERE" +
        unprinted_lines_of_kind(kind) + kNotComboLine + " AND sd.printerid = ? AND t.id IN (" +
        marks.join(", ") +
        ")"
        " GROUP BY t.itemid, t.parentid, COALESCE(t.note, ''), sd.id, sd.name, i.name, pi.name"
        " ORDER BY sd.id, first_id";
    return statement;
}

std::optional<ticket_header> read_ticket_header(QSqlDatabase db, int order_id, ticket_kind kind,
                                                QString* error) {
    // Cleared first, because run fills it only on failure; a query that merely finds no row leaves
    // it empty.
    error->clear();
    QSqlQuery query(db);
    if (!run(query, build_ticket_header_query(order_id, kind), error) || !query.next()) {
        return std::nullopt;
    }
    ticket_header header;
    header.client_name = query.value("client_name").toString();
    header.id_out = query.value("id_out").toString();
    header.guest_count = query.value("guest_count").toInt();
    header.table_name = query.value("table_name").toString();
    header.employee_name = query.value("employee_name").toString();
    header.item_dt = stored_time_text(query.value("item_dt"));
    return header;
}

bool read_ticket_printers(QSqlDatabase db, int order_id, QList<ticket_printer>* printers, QString* error) {
    // Cleared so that a failure leaves no printers from an earlier call; columns are read by
    // position in SELECT order.
    printers->clear();
    QSqlQuery query(db);
    if (!run(query, build_ticket_printers_query(order_id), error)) {
        return false;
    }
    while (query.next()) {
        printers->append({query.value(0).toInt(), query.value(1).toString(), query.value(2).toString()});
    }
    return true;
}

bool read_ticket_batch(QSqlDatabase db, int order_id, int printer_id, ticket_kind kind, ticket_batch* batch,
                       QString* error) {
    *batch = ticket_batch();
    QSqlQuery ids(db);
    if (!run(ids, build_ticket_line_ids_query(order_id, printer_id, kind), error)) {
        return false;
    }
    while (ids.next()) {
        batch->line_ids.append(ids.value(0).toInt());
    }
    // With no ids, the empty batch is returned and the lines query is not run.
    if (batch->line_ids.isEmpty()) {
        return true;
    }
    // Only the lines read above: a line another terminal adds meanwhile waits for the next ticket
    // instead of being marked printed unseen.
    QSqlQuery lines(db);
    if (!run(lines, build_ticket_lines_query(order_id, printer_id, kind, batch->line_ids), error)) {
        return false;
    }
    while (lines.next()) {
        QString name = lines.value("item_name").toString();
        const QString parent = lines.value("parent_name").toString();
        if (!parent.isEmpty()) {
            name += " (" + parent + ")";
        }
        // A note is stored wrapped as " (note)" so that ticket_text_items can append it right
        // after the item name; an empty note stays empty.
        const QString note = lines.value("note").toString();
        batch->lines.append({{"item_name", name},
                             {"price", order_number_text(lines.value("price").toDouble())},
                             {"count", order_number_text(lines.value("count").toDouble())},
                             {"dvs_name", lines.value("dvs_name").toString()},
                             {"dvs_id", lines.value("dvs_id").toString()},
                             {"dt", stored_time_text(lines.value("dt"))},
                             {"note", note.isEmpty() ? QString() : " (" + note + ")"}});
    }
    return true;
}

bool mark_ticket_lines_printed(QSqlDatabase db, const QList<int>& line_ids, QString* error) {
    // With nothing to mark, this succeeds without a query, which also avoids an empty IN list.
    if (line_ids.isEmpty()) {
        return true;
    }
    bound_sql statement;
    QStringList marks;
    for (int id : line_ids) {
        marks.append("?");
        statement.values.append(id);
    }
    statement.sql = "UPDATE t_order SET printed = 1 WHERE id IN (" + marks.join(", ") + ")";
    QSqlQuery query(db);
    return run(query, statement, error);
}

// Diagnostic lines added: none when sysname itself matches, two when its last path part matches,
// three when the fallback is used.
printer_choice choose_kitchen_printer(const QString& sysname, const QStringList& installed,
                                      const QString& fallback) {
    printer_choice choice;
    choice.name = installed_spelling(sysname, installed);
    if (!choice.name.isEmpty()) {
        return choice;
    }
    choice.log_lines.append("Принтер: \"" + sysname + "\" не найден в системе!");
    const QString short_name = last_path_part(sysname);
    choice.log_lines.append("Попытка найти принтер:\"" + short_name + "\" системе!");
    choice.name = installed_spelling(short_name, installed);
    if (!choice.name.isEmpty()) {
        return choice;
    }
    choice.log_lines.append("Использовался принтер по умолчанию! Не найден \"" + short_name +
                            "\" в системе!");
    choice.name = fallback;
    return choice;
}

QStringList ticket_text_header(const ticket_header& header, ticket_kind kind) {
    const QString title = kind == ticket_kind::kitchen ? "Подказакник для №: " : "Отказник для №: ";
    return {title + header.id_out, "Дата: " + header.item_dt, "Сотрудник: ", " " + header.employee_name,
            "Стол: " + header.table_name};
}

QStringList ticket_text_items(const QList<report_record>& lines) {
    QStringList text;
    QString subdivision;
    int number = 0;
    for (const report_record& line : lines) {
        // number == 0 forces a rule before the first line. Because lines are ordered by
        // subdivision, each subdivision forms one block: dvs_id 5, 5, 7 gives a rule for 5, items
        // 1) and 2), then a rule for 7 and item 3); numbering runs on across blocks.
        if (number == 0 || line.value("dvs_id") != subdivision) {
            subdivision = line.value("dvs_id");
            text << "--------------" << line.value("dvs_name") << "--------------";
        }
        text << QString::number(++number) + ") " + line.value("item_name") + line.value("note");
        text << "Кол-во: " + line.value("count");
    }
    return text;
}

void install_ticket_text_printer(ticket_text_printer printer) {
    QMutexLocker lock(&g_text_printer_mutex);
    g_text_printer = std::move(printer);
}

QString print_ticket_text(const QStringList& lines) {
    // The function is copied under the lock and called outside it, so a slow device does not hold
    // the mutex and a concurrent install does not affect a call in progress.
    ticket_text_printer printer;
    {
        QMutexLocker lock(&g_text_printer_mutex);
        printer = g_text_printer;
    }
    if (!printer) {
        return "Фискальный регистратор для печати подзаказников не подключен";
    }
    return printer(lines);
}
