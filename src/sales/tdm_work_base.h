#pragma once

#include <QObject>
#include <QPointer>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QString>
#include <QVariantList>
#include <functional>
#include <map>
#include <memory>

#include "data/app_state.h"
#include "sales/order_records.h"
#include "sales/order_tables.h"

class TDM_BASE;
struct ap_config_struct;

// The working-base module: order, payment and shift persistence, and the small look-ups and notes the
// whole terminal uses.
class TDM_WORK_BASE : public QObject {
    Q_OBJECT
public:
    TDM_WORK_BASE(TDM_BASE& base, app_state& state, QObject* parent = nullptr);
    ~TDM_WORK_BASE() override;

    TDM_BASE& base() { return base_; }
    app_state& state() { return state_; }
    // The outlet configuration read by the order operations; the program's own unless replaced.
    const ap_config_struct& config() const { return *config_; }
    void set_config(const ap_config_struct* config);

    // The column of the row whose id is given, as text; `fallback` when no row matches or the statement
    // fails. Table and column are fixed names chosen by the caller; the id is bound.
    QString get_value_by_id(const QString& column, const QString& table, QSqlDatabase connection,
                            const QString& fallback, qint64 id);

    // A notice for the outlet's manager in z_manage_msg.
    void addNewManageMsg(const QString& text);

    // --- Numbering
    // The next visible number of the current shift in the header table of `target`: "1" for the first.
    QString get_id_out(order_target target = order_target::orders);
    // The visible number of an order, "0" when there is none.
    QString get_id_out_by_id(int id, order_target target = order_target::orders);
    // A 13-digit barcode not yet on an order (three draws at most).
    QString order_barcode();
    // Whether the current shift has an order that is not paid.
    bool check_open_order();
    // The source of random digits of order barcodes: a number from `low` to `high` inclusive.
    void set_random_source(std::function<int(int low, int high)> random);

    // --- Writing orders, inside a transaction the caller has begun.
    // Inserts the order and its lines; the new id, or 0. On 0 the transaction has been rolled back and the
    // operator told why: the caller only abandons its work.
    int save_to_base(order_header_struct header, const order_table_type& lines,
                     order_target target = order_target::orders);
    // Rewrites the stored lines' sums for the header's current percents, updates the header and appends
    // `new_lines` when `has_new_lines` is 1; the order id, or 0 (rolled back and told, as above).
    int update_to_base(order_header_struct header, const order_table_type& new_lines,
                       order_target target = order_target::orders, int has_new_lines = 1);
    // Inserts lines with their combo elements; the error text, empty on success. Writes no message.
    QString save_to_base_table(const order_table_type& lines, int order_id,
                               order_target target = order_target::orders);
    QString save_to_base_table_combo(const complex_array_type& elements, int parent_line_id,
                                     order_target target, int order_id);
    // Recomputes the discount, service and sale sums of every stored line and element; false with a
    // message on failure.
    bool reSum_table(const order_header_struct& header, order_target target = order_target::orders);
    // Marks the bill printed (and asks for a re-send); false with a message on failure.
    bool set_printed_order(int order_id, QSqlDatabase connection);
    // Compares the header total with the lines' sale sums and tells the operator about a difference of
    // more than one unit. Never fails the caller's transaction: true in every case.
    bool check_sum(int order_id, order_target target = order_target::orders);
    // Lowers the cached stock of the outlet's warehouse by the lines' quantities; the error text.
    QString conduct_order(const order_table_type& lines);

    // --- Payment, inside the caller's transaction.
    // Records the payment the header describes: closed = 1 pays the order, 2 records a prepayment and
    // leaves it open. An order already paid is refused. False with the operator told; on a database error
    // the transaction has been rolled back.
    bool pay_order(const order_header_struct& header, int closed);
    // The amount of the order's first payment share, 0 when it has none.
    double get_prepaid_sum(const order_header_struct& header);

    // --- Prepayment (payment/prepayment.cpp)
    // The payment window in "prePay" mode: true when the header now describes the prepayment.
    using prepay_window = std::function<bool(order_header_struct& header, order_table_type& lines)>;
    // Records a prepayment of the order a list is positioned on (0: none) in its own transaction and
    // prints its receipt after the commit. Refused with the operator told for a paid, printed or already
    // prepaid order. True when the prepayment was committed.
    bool prePayOrder(int order_id, const prepay_window& pay_window);

    // Runs a bound statement on the main connection with a statement kept prepared for the next call.
    // Returns the query (positioned before its first row) or nullptr with `error` set.
    QSqlQuery* run(const QString& sql, const QVariantList& values, QString* error);
    // Runs a bound statement that returns no rows on the main connection, also kept prepared; the error
    // text, empty on success. `new_id` takes the id of an inserted row.
    QString write(const QString& sql, const QVariantList& values, qint64* new_id = nullptr);

private:
    // The statement prepared on the main connection, prepared afresh after the connection was reopened.
    QSqlQuery* prepared(const QString& sql, QString* error);
    // Reads the current shift and holds it until the transaction ends, so that saves from several
    // connections number their orders one after the other.
    QString take_current_shift(int* change_id, int* closed);
    QString insert_header(const order_header_struct& header, order_target target, int change_id,
                          const QString& barcode, int* new_id, QString* idout);
    QString next_id_out(order_target target, int change_id);
    QString insert_lines(const order_table_type& lines, int order_id, order_target target,
                         const QString& idout);
    QString insert_line(const order_table_struct& line, int order_id, order_target target, const QString& now,
                        int* new_id);
    QString update_header(const order_header_struct& header, order_target target);
    QString read_stored_lines(int order_id, order_target target, order_table_type* lines);
    QString write_back_sums(const order_table_type& lines, order_target target);
    QString client_name(int client_id);
    // Rolls back, writes the message with the error to the error log and shows it.
    void fail_write(const QString& message, const QString& error);

    TDM_BASE& base_;
    app_state& state_;
    const ap_config_struct* config_;
    std::function<int(int, int)> random_;
    // Prepared look-ups by connection, table and column: the same few are asked for thousands of times.
    std::map<QString, std::unique_ptr<QSqlQuery>> lookups_;
    // Prepared statements of the order operations on the main connection, by text.
    QString statements_connection_;
    QPointer<QSqlDriver> statements_driver_;
    std::map<QString, std::unique_ptr<QSqlQuery>> statements_;
};
