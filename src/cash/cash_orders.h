#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

class TDM_WORK_BASE;

// One order of the cash screen's list.
struct cash_order_row {
    int printed = 0;
    int closed = 0;
    int order_id = 0;
    QString visible_id;
    int employee_id = 0;  // 0 when the order has no employee (or the employee is gone)
    double sumfromclient = 0;
    int client_id = 0;
    // "Оплачен", "Предоплата", "Открыт" or "Распечатан".
    QString status;
    // The payment type's name; "Смешанный" for an order paid in shares; empty while unpaid.
    QString pay_name;
    QString table_name;  // "Не выбран" without a table
    double total = 0;
    QString total_sum;  // the total as the list shows it
    QString emp_name;
    QString client_name;
    int discount_id = 0;
};

// Which orders of the shift the list shows.
enum class cash_filter { unpaid, paid, all };

// The orders of the outlet's current shift passing `filter`, newest first. False with `error` set
// when they can't be read; no shift gives an empty list.
bool query_order(TDM_WORK_BASE& work, cash_filter filter, QList<cash_order_row>* rows, QString* error);

class TDM_BASE;
// A time as the cash screen shows it, in its clock and in the shift's period: "d.M.yyyy hh:mm".
QString cash_screen_time_text(const QDateTime& time);
// The current shift's period: "ОТ: " + opened + " ДО: " + closed for a closed shift, "ОТ: " + opened +
// " ДО: --:--:--" for an open one, "--.--.--" without a shift. Both engines' times read alike.
QString get_shift_period_text(TDM_BASE& base);
