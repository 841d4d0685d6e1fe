#pragma once

#include <QString>
#include <QStringList>
#include <optional>

#include "sales/order_records.h"

class TDM_WORK_BASE;
class registrar_receipt_journal;

// The registrar prints a receipt before the payment's transaction commits. A terminal stopped between the
// two (power cut, killed process) leaves a receipt for an order the database does not have as paid. So
// before the registrar is asked, the closing writes a note outside the transaction, with what is needed
// to record the payment again; the note goes once the payment is committed or rolled back. Notes found at
// start-up belong to payments cut short and are settled against the registrar's receipts.
struct payment_note {
    int order_id = 0;
    bool new_order = false;  // only in notes of terminals that saved a new order in the payment's transaction
    int payment_id = 0;
    double sum_from_client = 0;
    double total_sum = 0;
    int employee_id = 0;
    arr_pay_type shares;
    int document_before = -1;  // the registrar's last document before the receipt; -1 unknown
};

// The folder of the notes (one file per order, beside the database) and the registrar that answers for
// its receipts (may be null: the receipt's document is then unknown).
class payment_notes {
public:
    payment_notes(QString folder, registrar_receipt_journal* receipts);

    const QString& folder() const { return folder_; }
    registrar_receipt_journal* receipts() const { return receipts_; }

    // Writes the note for its order, flushed to the disk and replacing a previous one whole or not at
    // all. False with the reason.
    bool write(const payment_note& note, QString* error) const;
    // Removes the order's note; false with the reason when it stays.
    bool remove(int order_id, QString* error = nullptr) const;
    QString path_of(int order_id) const;
    // The notes waiting, by file path.
    QStringList pending() const;
    static std::optional<payment_note> read(const QString& path, QString* error);

private:
    QString folder_;
    registrar_receipt_journal* receipts_;
};

// The notes the closing writes; nullptr (the default) writes none.
void install_payment_notes(const payment_notes* notes);
const payment_notes* current_payment_notes();

// How the notes found were settled.
struct payment_recovery_result {
    int already_paid = 0;  // the payment had committed: the note dropped
    int recorded = 0;      // a receipt was printed and the payment recorded again
    int no_receipt = 0;    // no receipt: the order stays unpaid, the note dropped
    int kept = 0;          // could not be settled (unreadable note, registrar can't tell, database error,
                           // a receipt for an order that was never saved): kept and logged
};

// Settles every note left by a payment cut short. Run once the database is open, before any payment.
// Each settled payment is its own transaction; what is kept is written to the diagnostic log with the
// reason. An unreadable note is moved aside to "<name>.broken"; one that can't be settled ever (a receipt
// for an order that is not stored, which only a note of an older terminal can name, since the closing now
// commits a new order before its payment; no receipt journal or none when it was written) to
// "<name>.unsettled"; a registrar or database that can't answer now leaves the note for the next start.
payment_recovery_result recover_interrupted_payments(TDM_WORK_BASE& work, const payment_notes& notes);
