#include "sales/order_numbering.h"

#include "data/diag_log.h"
#include "data/dialect.h"
#include "data/tdm_base.h"
#include "sales/tdm_work_base.h"

int ean13_check_digit(const QString& twelve_digits) {
    int total = 0;
    for (int i = 0; i < twelve_digits.size(); ++i) {
        total += twelve_digits.at(i).digitValue() * (i % 2 == 0 ? 1 : 3);
    }
    return (10 - total % 10) % 10;
}

QString draw_order_barcode(const std::function<int(int, int)>& random) {
    QString digits;
    for (int group = 0; group < 3; ++group) {
        digits += QString::number(random(1, 8));
        for (int i = 0; i < 3; ++i) {
            digits += QString::number(random(0, 8));
        }
    }
    return digits + QString::number(ean13_check_digit(digits));
}

QString next_idout_expression(const QString& base_type) {
    // MySQL in strict mode refuses an insert whose select casts a non-number: such numbers are left out.
    const QString as_number = is_mysql(base_type)
                                  ? "CAST(CASE WHEN idout REGEXP '^-?[0-9]+$' THEN idout END AS SIGNED)"
                                  : "CAST(idout AS INTEGER)";
    return "COALESCE(MAX(" + as_number + "), 0) + 1";
}

QString TDM_WORK_BASE::get_id_out(order_target target) {
    return next_id_out(target, base_.get_change_id());
}

QString TDM_WORK_BASE::next_id_out(order_target target, int change_id) {
    QString error;
    QSqlQuery* query = run("SELECT " + next_idout_expression(state_.base_type) + " FROM " +
                               header_table(target) + " WHERE changeid = ?",
                           {change_id}, &error);
    if (!query || !query->next()) {
        // No number rather than a guess: "1" would repeat a number the shift already has.
        diag_log("Ошибка при получении номера счета " + error);
        return QString();
    }
    const QString number = query->value(0).toString();
    query->finish();
    return number;
}

QString TDM_WORK_BASE::get_id_out_by_id(int id, order_target target) {
    const QString number = get_value_by_id("idout", header_table(target), base_.dbConnect(), "0", id);
    return number.isEmpty() ? QStringLiteral("0") : number;
}

QString TDM_WORK_BASE::order_barcode() {
    QString barcode;
    for (int attempt = 0; attempt < 3; ++attempt) {
        barcode = draw_order_barcode(random_);
        QString error;
        QSqlQuery* query = run("SELECT id FROM d_order WHERE barcode = ? LIMIT 1", {barcode}, &error);
        if (!query) {
            break;
        }
        const bool taken = query->next();
        query->finish();
        if (!taken) {
            break;
        }
    }
    return barcode;
}

bool TDM_WORK_BASE::check_open_order() {
    QString error;
    QSqlQuery* query = run("SELECT id FROM d_order WHERE changeid = ? AND closed = 0 LIMIT 1",
                           {base_.get_change_id()}, &error);
    const bool open = query && query->next();
    if (query) {
        query->finish();
    }
    return open;
}

QString TDM_WORK_BASE::take_current_shift(int* change_id, int* closed) {
    QString error;
    const bool mysql = is_mysql(state_.base_type);
    // SQLite: take the database's write lock before reading anything. A transaction that read first could
    // not write once another connection had committed, and would fail instead of waiting its turn.
    if (!mysql && !(error = write("UPDATE d_changes SET closed = closed WHERE 0", {})).isEmpty()) {
        return error;
    }
    QSqlQuery* shift =
        run("SELECT id, closed FROM d_changes WHERE idautomated_point = ? ORDER BY id DESC LIMIT 1",
            {state_.idap.load()}, &error);
    if (!shift) {
        return error;
    }
    *change_id = shift->next() ? shift->value(0).toInt() : 0;
    *closed = *change_id != 0 ? shift->value(1).toInt() : 1;
    shift->finish();
    // MySQL: the shift row stays locked until commit; its state is read again under the lock, which also
    // makes the next visible number a read of the latest committed orders.
    if (mysql && *change_id != 0) {
        QSqlQuery* locked = run("SELECT closed FROM d_changes WHERE id = ? FOR UPDATE", {*change_id}, &error);
        if (!locked) {
            return error;
        }
        *closed = locked->next() ? locked->value(0).toInt() : 1;
        locked->finish();
    }
    return QString();
}
