#pragma once

#include <QString>
#include <functional>

#include "sales/order_records.h"

class TDM_BASE;
class TDM_WORK_BASE;
class payment_notes;

// The fiscal receipt of a paid order: "ok", or the error the registrar layer has already shown.
using fiscal_check_fn = std::function<QString(int order_id, const QString& operation)>;

// Certificates and the client's balance settled with a payment. The clients module installs its own;
// until then nothing is settled and every step succeeds.
//
// The work is split so that no money moves in the cloud for a payment that does not commit: the two
// update_* steps write local rows inside the payment's transaction (a false answer rolls the payment
// back with them); anything that reaches the cloud belongs in after_commit, which runs only once the
// payment is committed and can no longer be undone.
class payment_settlement {
public:
    virtual ~payment_settlement() = default;
    virtual bool update_t_certificates(const order_header_struct& header, const order_table_type& lines,
                                       int order_id) {
        (void)header;
        (void)lines;
        (void)order_id;
        return true;
    }
    virtual bool update_d_balance(const order_header_struct& header) {
        (void)header;
        return true;
    }
    // Failures here are the implementation's to report and retry; the payment stands.
    virtual void after_commit(const order_header_struct& header, const order_table_type& lines,
                              int order_id) {
        (void)header;
        (void)lines;
        (void)order_id;
    }
};

// nullptr installs the default that settles nothing.
void install_payment_settlement(payment_settlement* settlement);
payment_settlement& current_payment_settlement();

// Held while a payment is recorded. A registrar, plug-in or window may spin an event loop while it works;
// a second payment started from there (a double press) is refused instead of interleaving with the
// first. Screens and devices live on the user-interface thread only.
class payment_lock {
public:
    payment_lock();  // takes the lock when it is free
    ~payment_lock();
    payment_lock(const payment_lock&) = delete;
    payment_lock& operator=(const payment_lock&) = delete;
    // Whether this instance took the lock (false: another payment holds it).
    bool held() const { return held_; }
    static bool taken();

private:
    bool held_ = false;
};

// Rolls the payment's transaction back. Steps that fail on a database error have rolled back already;
// a second rollback then is harmless and not reported.
void roll_back_payment(TDM_BASE& base);

// Which of the optional steps a payment takes.
struct closing_steps {
    // The order is the sales screen's: it is saved and committed on its own before the payment. A new
    // order is inserted and the header takes its id; an order stored already (an earlier attempt saved
    // it) gets the screen's header and its new lines (status 0).
    bool save_order = false;
    // The header is the screen's order in memory: it is marked paid and its received amount cleared.
    bool mark_header = false;
    // The parked order (d_order_temp) the screen's order came from: it is paid as a new order, and its
    // parked rows go in the payment's transaction, so it can be paid only once.
    int parked_id = 0;
};

// The step a closing stopped at.
enum class closing_step { none, locked, begin, save, payment, checks, fiscal, commit };

// Closes a paid order: a new order is first saved in its own transaction; then, in one transaction,
// record the payment, check the sums, settle certificates and the client's balance, register the fiscal
// receipt, commit. Any failed step rolls the payment back and leaves `header` as it was before the call;
// the operator has been told by the step that failed. A new order saved on the way is removed again,
// so that no unpaid order is left behind that nothing settles, unless a receipt may have been printed
// for it (the commit failed): it then stays stored, unpaid, for the payment's recovery, and the header
// keeps its id. Refused while another payment holds the payment lock, unless the caller holds it.
class closing_sequence {
public:
    // `fiscal` empty: no receipt is registered (the outlet has no registrar).
    closing_sequence(TDM_WORK_BASE& work, fiscal_check_fn fiscal);

    // True when committed; `received` then takes the amount the customer handed over. `lock`: the
    // payment lock the caller already holds for its whole action (window and closing).
    bool run(order_header_struct& header, const order_table_type& lines, closing_steps steps,
             double* received = nullptr, const payment_lock* lock = nullptr);
    // Where the last run failed (the cash screen locks an unlocked bill again after checks or fiscal
    // failures); none after a success.
    closing_step failed_step() const { return failed_; }
    // Whether the last run left the screen's order stored (its lines are stored now, even when the
    // payment then failed).
    bool order_saved() const { return order_saved_; }

private:
    closing_step close(order_header_struct& header, const order_table_type& lines, closing_steps steps,
                       double* received);

    // Saves and commits the new order; the header takes its id. none, or the failed step (rolled back,
    // the operator told).
    closing_step save_new_order(order_header_struct& header, const order_table_type& lines);
    // Writes the screen's header and its new lines to the stored order and commits.
    closing_step save_changes(const order_header_struct& header, const order_table_type& lines);
    // Removes the order the run saved for a payment that did not happen, with the stock it took; false
    // when it could not (it then stays stored).
    bool discard_saved_order();
    // Removes the parked order's rows; false with the operator told.
    bool remove_parked(int parked_id);
    // False with the operator told.
    bool write_payment_note(const payment_notes& notes, const order_header_struct& header, double handed_over);

    TDM_WORK_BASE& work_;
    fiscal_check_fn fiscal_;
    closing_step failed_ = closing_step::none;
    int saved_id_ = 0;  // the new order the last run saved, 0 when none
    bool order_saved_ = false;
};
