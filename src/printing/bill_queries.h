#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QVariantList>
#include <optional>

#include "printing/report_fill.h"

// A statement and the values bound to its placeholders, in order.
struct bound_sql {
    QString sql;
    QVariantList values;
};

// What shapes the bill's data sets: the dialect, the outlet and the printing settings.
struct bill_query_options {
    QString base_type;
    int idap = 0;
    int round_sale = 0;                  // amounts in whole units
    int format_sale = 0;                 // fixed decimals on MySQL
    bool print_note_in_order = false;    // the line note after the item's name
    bool not_print_combo_staff = false;  // no combo components after the item's name
    int not_print_null_pos = 0;          // 1: groups whose quantity is not above 0 are left out
};

// One row per order: barcode, client_name, client_id, adr, tel, client_info, id_out, printed, closed,
// discount_percent, service_percent, service_sum, guest_count, table_name, total_sum, employee_name,
// dt_open, dt_close, note, dt_close2, ofd_number, pay_name, type_pay, rest_name, sum_from_client,
// discount_sum, clear_sum, cash, info_string (plus payment_id). pay_name is the payment type's name, or
// for an order paid (or prepaid) in shares the shares as " name(amount)" joined by ",".
bound_sql build_bill_header_query(int order_id, const bill_query_options& options);

// One row per group of the order's top-level lines with the same item, combo composition, note and
// price, in order of the group's first line: item_name, combo, line_note, price, count, summa,
// salesum_inf, dvs_name, dvs_id, d_inf, s_inf.
bound_sql build_bill_lines_query(int order_id, const bill_query_options& options);

// The header row as the bill prints it: dates as text, the money columns service_sum, total_sum,
// sum_from_client, clear_sum and cash in whole units with round_sale = 1, with 2 decimals with
// format_sale = 1 on MySQL, else as stored. Nothing when the order does not exist or the query fails
// (*error then says why).
std::optional<report_record> read_bill_header(QSqlDatabase db, int order_id,
                                              const bill_query_options& options, QString* error);

// The bill's lines as printed: item_name with the note and combo components as the options say, count,
// price, summa, salesum_inf, dvs_name, dvs_id, d_inf, s_inf, and disc_p and serv_p (discount and service
// as whole percents of the group's sum). With round_sale = 1 the sums are whole units; on MySQL without
// it, price, count, summa and salesum_inf have 2, 3, 2 and 0 decimals.
std::optional<QList<report_record>> read_bill_lines(QSqlDatabase db, int order_id,
                                                    const bill_query_options& options, QString* error);

// A figure of a data-set field ("," or "." as the separator); 0 for empty or unreadable text.
double field_amount(const report_record& record, const QString& field);
