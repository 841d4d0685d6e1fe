#include "payment/closing_sequence.h"

#include <QSqlError>
#include <QSqlQuery>
#include <optional>

#include "data/app_state.h"
#include "data/diag_log.h"
#include "data/outlet_config.h"
#include "data/tdm_base.h"
#include "payment/payment_recovery.h"
#include "printing/fiscal_registrar.h"
#include "sales/tdm_work_base.h"
#include "ui/dialogs.h"

namespace {
payment_settlement g_default_settlement;
payment_settlement* g_settlement = &g_default_settlement;
bool g_paying = false;
}  // namespace

payment_lock::payment_lock() {
    if (!g_paying) {
        g_paying = true;
        held_ = true;
    }
}

payment_lock::~payment_lock() {
    if (held_) {
        g_paying = false;
    }
}

bool payment_lock::taken() {
    return g_paying;
}

void install_payment_settlement(payment_settlement* settlement) {
    g_settlement = settlement != nullptr ? settlement : &g_default_settlement;
}

payment_settlement& current_payment_settlement() {
    return *g_settlement;
}

bool closing_sequence::write_payment_note(const payment_notes& notes, const order_header_struct& header,
                                          double handed_over) {
    payment_note note;
    note.order_id = header.id;
    note.payment_id = header.payment_id;
    note.sum_from_client = handed_over;
    note.total_sum = header.total_sum;
    note.employee_id = work_.state().emp_id;
    note.shares = header.payTypes;
    QString error;
    if (notes.receipts() != nullptr) {
        const std::optional<int> last = notes.receipts()->last_document(&error);
        if (!last) {
            diag_log("Счет #" + QString::number(header.id) +
                     ": номер последнего документа регистратора не получен. " + error);
            error.clear();
        }
        note.document_before = last.value_or(-1);
    }
    if (notes.write(note, &error)) {
        return true;
    }
    show_message("Счет не оплачен: не удалось записать файл восстановления оплаты " +
                 notes.path_of(header.id) + ". " + error);
    return false;
}

closing_sequence::closing_sequence(TDM_WORK_BASE& work, fiscal_check_fn fiscal)
    : work_(work), fiscal_(std::move(fiscal)) {}

bool closing_sequence::run(order_header_struct& header, const order_table_type& lines, closing_steps steps,
                           double* received, const payment_lock* lock) {
    failed_ = closing_step::none;
    std::optional<payment_lock> own;
    if (lock == nullptr || !lock->held()) {
        own.emplace();
        if (!own->held()) {
            diag_log("Оплата счета #" + QString::number(header.id) + " не начата: идет оплата другого счета");
            failed_ = closing_step::locked;
            return false;
        }
    }
    // A header already marked paid in memory belongs to an order this screen has paid: saving it again
    // would make a second order with a second payment.
    if (steps.mark_header && header.closed == 1) {
        show_message("Счет оплачен!");
        failed_ = closing_step::payment;
        return false;
    }
    const order_header_struct before = header;
    saved_id_ = 0;
    order_saved_ = false;
    failed_ = close(header, lines, steps, received);
    if (failed_ == closing_step::none) {
        return true;
    }
    header = before;
    // A receipt may exist for a failed commit: the order stays for the recovery, and the header keeps
    // its id, so paying again pays it. Before the receipt the saved order goes again.
    if (saved_id_ != 0 && (failed_ == closing_step::commit || !discard_saved_order())) {
        header.id = saved_id_;
    }
    return false;
}

bool closing_sequence::discard_saved_order() {
    TDM_BASE& base = work_.base();
    const QVariantList id{saved_id_};
    QString error = base.begin_transaction() ? QString() : QStringLiteral("транзакция не начата");
    if (error.isEmpty() && work_.config().warn_about_remains == 1) {
        // The stock the save took comes back (the cached stock is the cloud's until its next download).
        error = work_.write(
            "UPDATE temp_remains SET quantity = quantity + (SELECT COALESCE(SUM(t.quantity), 0) FROM t_order t "
            "WHERE t.orderid = ? AND t.parentid = 0 AND t.itemid = temp_remains.item_id) WHERE warehouseid = ? "
            "AND item_id IN (SELECT itemid FROM t_order WHERE orderid = ? AND parentid = 0)",
            {saved_id_, work_.config().warehouseid, saved_id_});
    }
    // Its payment rows went with the payment's rollback: the save wrote only the header and the lines.
    for (const char* sql : {"DELETE FROM t_order WHERE orderid = ?", "DELETE FROM d_order WHERE id = ?"}) {
        if (error.isEmpty()) {
            error = work_.write(QString::fromLatin1(sql), id);
        }
    }
    if (error.isEmpty() && base.commit_transaction()) {
        saved_id_ = 0;
        order_saved_ = false;
        return true;
    }
    roll_back_payment(base);
    diag_log("Счет #" + QString::number(saved_id_) + " сохранен для оплаты, но не удален после ее отмены: " +
             error);
    return false;
}

closing_step closing_sequence::save_new_order(order_header_struct& header, const order_table_type& lines) {
    TDM_BASE& base = work_.base();
    if (!base.begin_transaction()) {
        return closing_step::begin;
    }
    // On failure the save has rolled back and told the operator.
    const int id = work_.save_to_base(header, lines, order_target::orders);
    if (id == 0) {
        return closing_step::save;
    }
    if (!base.commit_transaction()) {
        roll_back_payment(base);
        return closing_step::save;
    }
    header.id = id;
    saved_id_ = id;
    order_saved_ = true;
    return closing_step::none;
}

closing_step closing_sequence::save_changes(const order_header_struct& header, const order_table_type& lines) {
    order_table_type added;
    for (const order_table_struct& line : lines) {
        if (line.status == 0) {
            added.push_back(line);
        }
    }
    TDM_BASE& base = work_.base();
    if (!base.begin_transaction()) {
        return closing_step::begin;
    }
    // On failure the update has rolled back and told the operator.
    if (work_.update_to_base(header, added, order_target::orders, added.empty() ? 0 : 1) == 0) {
        return closing_step::save;
    }
    if (!base.commit_transaction()) {
        roll_back_payment(base);
        return closing_step::save;
    }
    order_saved_ = true;
    return closing_step::none;
}

bool closing_sequence::remove_parked(int parked_id) {
    if (parked_id == 0) {
        return true;
    }
    QString error = work_.write("DELETE FROM t_order_temp WHERE orderid = ?", {parked_id});
    if (error.isEmpty()) {
        error = work_.write("DELETE FROM d_order_temp WHERE id = ?", {parked_id});
    }
    if (!error.isEmpty()) {
        show_message("Ошибка при удалении отложенного счета #" + QString::number(parked_id) + " " + error);
        return false;
    }
    return true;
}

closing_step closing_sequence::close(order_header_struct& header, const order_table_type& lines,
                                     closing_steps steps, double* received) {
    // The new order is committed before the payment's transaction begins: a receipt printed before a
    // stop then always has a stored order for the recovery to pay. A header with an id was saved by an
    // earlier attempt that did not pay.
    if (steps.save_order) {
        const closing_step saved = header.id == 0 ? save_new_order(header, lines) : save_changes(header, lines);
        if (saved != closing_step::none) {
            return saved;
        }
    }
    TDM_BASE& base = work_.base();
    if (!base.begin_transaction()) {
        return closing_step::begin;
    }
    if (!work_.pay_order(header, 1)) {
        roll_back_payment(base);
        return closing_step::payment;
    }
    const double handed_over = header.sum_from_client;
    if (steps.mark_header) {
        header.closed = 1;
        header.sum_from_client = 0;
    }
    payment_settlement& settlement = current_payment_settlement();
    if (!work_.check_sum(header.id) || !settlement.update_t_certificates(header, lines, header.id) ||
        !settlement.update_d_balance(header) || !remove_parked(steps.parked_id)) {
        roll_back_payment(base);
        return closing_step::checks;
    }
    // The receipt is printed before the commit: the note written first lets a terminal stopped between
    // the two record the payment again at its next start (payment_recovery.h).
    const payment_notes* notes = fiscal_ ? current_payment_notes() : nullptr;
    if (fiscal_) {
        if (notes != nullptr && !write_payment_note(*notes, header, handed_over)) {
            roll_back_payment(base);
            return closing_step::fiscal;
        }
        const QString fiscal = fiscal_(header.id, QStringLiteral("sale"));
        if (fiscal != "ok") {
            diag_log("Счет #" + QString::number(header.id) + " не оплачен: фискальный чек не напечатан. " +
                     fiscal);
            roll_back_payment(base);
            if (notes != nullptr) {
                notes->remove(header.id);
            }
            return closing_step::fiscal;
        }
    }
    if (!base.commit_transaction()) {
        roll_back_payment(base);
        // A receipt was printed for the payment that did not commit: its note stays for the recovery.
        return closing_step::commit;
    }
    if (notes != nullptr) {
        QString error;
        if (!notes->remove(header.id, &error)) {
            diag_log("Счет #" + QString::number(header.id) +
                     " оплачен, но файл восстановления оплаты не удален: " + error);
        }
    }
    if (received != nullptr) {
        *received = handed_over;
    }
    settlement.after_commit(header, lines, header.id);
    return closing_step::none;
}

void roll_back_payment(TDM_BASE& base) {
    QSqlQuery query(base.dbConnect());
    if (!query.exec(QStringLiteral("ROLLBACK"))) {
        const QString error = query.lastError().text();
        if (!error.contains("no transaction", Qt::CaseInsensitive)) {
            diag_log("Ошибка выполнения запроса при Rollback! " + error);
        }
    }
}
