// Writing orders: the header insert with its visible number, the lines with their combo elements, the
// update of a stored order, the print mark and the stock decrement.
#include <QSqlError>

#include "data/action_log.h"
#include "data/bound_query.h"
#include "data/clock.h"
#include "data/diag_log.h"
#include "data/dialect.h"
#include "data/error_log.h"
#include "data/outlet_config.h"
#include "data/tdm_base.h"
#include "sales/order_followups.h"
#include "sales/order_numbering.h"
#include "sales/order_texts.h"
#include "sales/tdm_work_base.h"
#include "ui/dialogs.h"

namespace {
// These are the message prefixes handed to fail_write together with the engine's error text.
const QString kHeaderFailed = "Ошибка выполнения запроса при сохранении шапки счета! ";
const QString kLinesFailed = "Ошибка выполнения запроса при сохранении табличной части счета! ";
const QString kUpdateFailed = "Ошибка выполнения запроса при обновлении табличной части счета! ";

// This is a null QVariant that keeps the string type, so the column is written as NULL while the
// value still reads as text.
QVariant null_text() {
    return QVariant(QMetaType::fromType<QString>());
}

// An empty note is written as empty text on both engines (the MySQL driver would write a null string as
// NULL, the SQLite writer as ''), so lines with and without a note group alike in every query. Rows
// written before may still hold NULL: readers take it for an empty note.
QString stored_note(const QString& note) {
    return note.isNull() ? QString("") : note;
}

// Gives the current clock time as date text, in the form the given base type's dialect expects.
QString now_text(const QString& base_type) {
    return dialect_datetime(base_type, clock_now());
}

// Line and element inserts run ten times a save: their texts are made once.
QString line_insert_text(const QString& table) {
    // There are fifteen placeholders, and insert_line binds them in exactly this column order.
    return "INSERT INTO " + table +
           " (dt, orderid, itemid, note, printerid, complex, price, sum, quantity, servicesum, discountsum,"
           " printed, measure_id, salesum, coocked) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";
}

// The texts are built on the first call and kept in function statics. Any target other than orders
// gets the deferred table's text.
const QString& line_insert_sql(order_target target) {
    static const QString orders = line_insert_text(lines_table(order_target::orders));
    static const QString deferred = line_insert_text(lines_table(order_target::deferred));
    return target == order_target::orders ? orders : deferred;
}

// There are thirteen placeholders, bound by save_to_base_table_combo in this column order;
// elements link to their line through parentid.
QString element_insert_text(const QString& table) {
    return "INSERT INTO " + table +
           " (dt, orderid, parentid, itemid, note, printerid, price, sum, quantity, servicesum, discountsum,"
           " measure_id, salesum) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";
}

const QString& element_insert_sql(order_target target) {
    static const QString orders = element_insert_text(lines_table(order_target::orders));
    static const QString deferred = element_insert_text(lines_table(order_target::deferred));
    return target == order_target::orders ? orders : deferred;
}

// Example: take discount 10% of 25, service 5% of 12.5 and total 137.5, with the captions "Скидка:
// " and "Обслуживание: ". They give "Скидка: 10%:25", "Обслуживание: 5%:12.5" and "Итого: 137.5",
// joined by CRLF.
QString sums_text(const order_header_struct& header, const QString& discount_caption,
                  const QString& service_caption) {
    return discount_caption + QString::number(header.discount_percent) +
           "%:" + order_number_text(header.discount_sum) + "\r\n" + service_caption +
           QString::number(header.service_percent) + "%:" + order_number_text(header.service_sum) +
           "\r\nИтого: " + order_number_text(header.total_sum);
}
}  // namespace

// Creates an order in one pass. It reads the current shift and refuses a closed shift or a missing
// employee. It then writes the header, then the lines, and then the stock decrement when the
// outlet warns about remains. Returns the new row id, or 0 after any failure; the header is taken
// by copy and is not changed here.
int TDM_WORK_BASE::save_to_base(order_header_struct header, const order_table_type& lines,
                                order_target target) {
    int change_id = 0;
    // Starts as closed, so a shift read that leaves the flag unset refuses the save.
    int closed = 1;
    QString error = take_current_shift(&change_id, &closed);
    if (!error.isEmpty()) {
        fail_write(kHeaderFailed, error);
        return 0;
    }
    // The rollback runs before the message is shown, so the transaction is not left open behind
    // it.
    if (closed != 0) {
        base_.rollback_transaction();
        show_message("Нельзя сохранить счёт, если смена закрыта!");
        return 0;
    }
    // Interface 6 is the only one that may save without an employee.
    if (state_.interface != 6 && state_.emp_id == 0) {
        base_.rollback_transaction();
        show_message("Не указан сотрудник при сохранении шапки счета!");
        return 0;
    }

    // Only real orders on interfaces 6 and 11 get a barcode. An empty barcode is written as NULL
    // by insert_header.
    const bool with_barcode =
        target == order_target::orders && (state_.interface == 6 || state_.interface == 11);
    const QString barcode = with_barcode ? order_barcode() : QString();
    int id = 0;
    QString idout;
    error = insert_header(header, target, change_id, barcode, &id, &idout);
    if (!error.isEmpty()) {
        fail_write(kHeaderFailed, error);
        return 0;
    }
    add_action_log("Создание счета №" + idout + "\r\nКлиент: " + client_name(header.client_id) + "\r\n" +
                       sums_text(header, "Скидка: ", "Обслуживание: "),
                   1);

    // The decrement runs only after every line and its combo elements are written. Both kinds of
    // failure report with the lines message.
    error = insert_lines(lines, id, target, idout);
    if (error.isEmpty() && config_->warn_about_remains == 1) {
        error = conduct_order(lines);
    }
    if (!error.isEmpty()) {
        fail_write(kLinesFailed, error);
        return 0;
    }
    return id;
}

// Writes the header with printed and closed fixed at 0, and gives back the new row id and the
// visible number. The number is made in one of two ways. On SQLite it is read first with
// next_id_out and bound like any other value. On MySQL it is computed by the insert's own select
// and read back by id.
QString TDM_WORK_BASE::insert_header(const order_header_struct& header, order_target target, int change_id,
                                     const QString& barcode, int* new_id, QString* idout) {
    const QString table = header_table(target);
    const bool orders = target == order_target::orders;
    const QString columns =
        " (idout, creationdt, t_certificate_id, parentid, changeid, employeeid, clientid, objectid,"
        " discountid, servicepercent, discountpercent, discountsum, printed, closed, guestcount, totalsum,"
        " idautomated_point, wpid, note, barcode, servicesum" +
        QString(orders ? ", idlink_online" : "") + ") ";
    // Eleven placeholders come first, then the zeros for printed and closed, then seven more.
    // These eighteen values match bound one to one, and the real-orders table also gets
    // idlink_online as NULL.
    const QString values =
        "?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0, 0, ?, ?, ?, ?, ?, ?, ?" + QString(orders ? ", NULL" : "");
    QVariantList bound{now_text(state_.base_type),
                       header.t_certificate_id,
                       header.parent_id,
                       change_id,
                       header.employee_id,
                       header.client_id,
                       header.object_id,
                       header.discount_id,
                       header.service_percent,
                       header.discount_percent,
                       header.discount_sum,
                       header.guest_count,
                       header.total_sum,
                       state_.idap.load(),
                       state_.wpid.load(),
                       stored_note(header.note),
                       barcode.isEmpty() ? null_text() : QVariant(barcode),
                       header.service_sum};
    qint64 id = 0;
    if (!is_mysql(state_.base_type)) {
        // This transaction holds SQLite's write lock since take_current_shift: the number read here stays
        // free until commit.
        *idout = next_id_out(target, change_id);
        if (idout->isEmpty()) {
            return QStringLiteral("не удалось получить номер счета");
        }
        // Prepended so that it binds to the leading ? of VALUES, ahead of the creation time.
        bound.prepend(*idout);
        const QString error =
            write("INSERT INTO " + table + columns + "VALUES (?, " + values + ")", bound, &id);
        *new_id = static_cast<int>(id);
        return error;
    }
    // MySQL: the number is computed inside the insert, whose select reads the latest committed orders,
    // and is read back afterwards.
    bound.append(change_id);
    QString error =
        write("INSERT INTO " + table + columns + "SELECT " + next_idout_expression(state_.base_type) + ", " +
                  values + " FROM " + table + " WHERE changeid = ?",
              bound, &id);
    if (!error.isEmpty()) {
        return error;
    }
    *new_id = static_cast<int>(id);
    QSqlQuery* number = run("SELECT idout FROM " + table + " WHERE id = ?", {*new_id}, &error);
    if (!number) {
        return error;
    }
    *idout = number->next() ? number->value(0).toString() : QString();
    number->finish();
    return QString();
}

// The fifteen values follow line_insert_text's column order. complex is written as 1 only when it
// is exactly 1, and as 0 otherwise.
QString TDM_WORK_BASE::insert_line(const order_table_struct& line, int order_id, order_target target,
                                   const QString& now, int* new_id) {
    qint64 id = 0;
    const QString error =
        write(line_insert_sql(target),
              {now, order_id, line.item_id, stored_note(line.note), line.division_id,
               line.complex == 1 ? 1 : 0, line.price, line.sum, line.count, line.service_sum,
               line.discount_sum, line.printed, line.measure_id, line.sale_sum,
               // A refusal line carries minus the id of the line it cancels; other lines start uncooked.
               line.coocked < 0 ? line.coocked : 0},
              &id);
    *new_id = static_cast<int>(id);
    return error;
}

// The order's visible number is looked up only for the action-log entry.
QString TDM_WORK_BASE::save_to_base_table(const order_table_type& lines, int order_id, order_target target) {
    return insert_lines(lines, order_id, target, get_id_out_by_id(order_id, target));
}

// Writes each line in list order, and for combo lines its elements too, all with one timestamp. It
// stops at the first failure without writing a log entry. Otherwise it logs one entry listing
// every line: a line named Чай with count 2 appears as "Чай" X 2 followed by CRLF.
QString TDM_WORK_BASE::insert_lines(const order_table_type& lines, int order_id, order_target target,
                                    const QString& idout) {
    const QString now = now_text(state_.base_type);
    QString contents;
    for (const order_table_struct& line : lines) {
        int line_id = 0;
        QString error = insert_line(line, order_id, target, now, &line_id);
        // Elements are written right after their line because they need the line's new row id as
        // parentid.
        if (error.isEmpty() && line.complex == 1) {
            error = save_to_base_table_combo(line.complex_array, line_id, target, order_id);
        }
        if (!error.isEmpty()) {
            return error;
        }
        contents.append(u'"').append(line.item_name).append(u"\" X ").append(order_number_text(line.count));
        contents.append(u"\r\n");
    }
    add_action_log("Сохранение табличной части счета №" + idout + "\r\nСодержимое - " + contents, 1);
    return QString();
}

// Takes its own timestamp, so the elements' dt can differ from their line's. Stops at the first
// failing element.
QString TDM_WORK_BASE::save_to_base_table_combo(const complex_array_type& elements, int parent_line_id,
                                                order_target target, int order_id) {
    const QString& sql = element_insert_sql(target);
    const QString now = now_text(state_.base_type);
    for (const complex_array& element : elements) {
        const QString error =
            write(sql, {now, order_id, parent_line_id, element.item_id, stored_note(element.note),
                        element.division_id, element.price, element.sum, element.count, element.service_sum,
                        element.discount_sum, element.measure_id, element.sale_sum});
        if (!error.isEmpty()) {
            return error;
        }
    }
    return QString();
}

// Updates a stored order in this order: reSum_table, then the header, then the log entry, then the
// added lines when has_new_lines is exactly 1. Returns the order's id, or 0 after any failure.
int TDM_WORK_BASE::update_to_base(order_header_struct header, const order_table_type& new_lines,
                                  order_target target, int has_new_lines) {
    if (!reSum_table(header, target)) {
        // reSum_table gives no error text, so the message goes out with an empty one.
        fail_write(kUpdateFailed, QString());
        return 0;
    }
    QString error = update_header(header, target);
    if (!error.isEmpty()) {
        fail_write(kHeaderFailed, error);
        return 0;
    }
    const QString idout = get_id_out_by_id(header.id, target);
    add_action_log("Изменение счета №" + idout + "\r\nКлиент: " + client_name(header.client_id) + "\r\n" +
                       // The first letter of "Cкидка" has always been a Latin C in this entry.
                       sums_text(header, "Cкидка ", "Обслуживание "),
                   1);
    if (has_new_lines == 1) {
        error = insert_lines(new_lines, header.id, target, idout);
        if (!error.isEmpty()) {
            fail_write(kLinesFailed, error);
            return 0;
        }
    }
    return header.id;
}

// There are thirteen values: the twelve SET columns in order, then the id for the WHERE.
QString TDM_WORK_BASE::update_header(const order_header_struct& header, order_target target) {
    // A changed open order must be sent to the cloud again: its online link is cleared.
    return write(
        "UPDATE " + header_table(target) +
            " SET clientid = ?, t_certificate_id = ?, objectid = ?, discountid = ?, servicepercent = ?,"
            " discountpercent = ?, discountsum = ?, guestcount = ?, totalsum = ?, servicesum = ?, employeeid "
            "= ?,"
            " note = ?" +
            (target == order_target::orders ? ", idlink_online = NULL" : "") + " WHERE id = ?",
        {header.client_id, header.t_certificate_id, header.object_id, header.discount_id,
         header.service_percent, header.discount_percent, header.discount_sum, header.guest_count,
         header.total_sum, header.service_sum, header.employee_id, stored_note(header.note), header.id});
}

// Marks a real order as printed on the connection the caller passes, and clears its online link as
// update_header does. Only a failed update returns false. A follow-up status that does not come
// back as the text "ok" is logged and shown, and the call still returns true.
bool TDM_WORK_BASE::set_printed_order(int order_id, QSqlDatabase connection) {
    QSqlQuery query(connection);
    if (!exec_bound(query, "UPDATE d_order SET printed = 1, idlink_online = NULL WHERE id = ?", {order_id})) {
        const QString message = "Произошла ошибка при установке флага \"Распечатан\"";
        append_error_log("QSqlError", message + " " + sql_error_text(query.lastError()));
        show_message(message);
        return false;
    }
    const QString result = order_followups().set_request_status(order_id, 2);
    if (result != "ok") {
        diag_log("Ошибка при установке статуса заявки счета #" + QString::number(order_id) + " " + result);
        show_message("Произошла ошибка при установке флага статуса счета в модуле \"Доставка\"");
    }
    return true;
}

// Runs one update per top-level line, by that line's own item id; combo elements are not
// decremented. Only a positive remain changes, and it may go below zero. For example, a remain of
// 3 with a line of 5 becomes -2, and a second line of the same item then leaves it alone. Stops at
// the first failing update.
QString TDM_WORK_BASE::conduct_order(const order_table_type& lines) {
    for (const order_table_struct& line : lines) {
        // Only the outlet's own warehouse is cached stock of this terminal, and only a positive remain is
        // tracked.
        const QString error = write(
            "UPDATE temp_remains SET quantity = quantity - ? WHERE item_id = ? AND "
            "warehouseid = ? AND quantity > 0",
            {line.count, line.item_id, config_->warehouseid});
        if (!error.isEmpty()) {
            return error;
        }
    }
    return QString();
}
