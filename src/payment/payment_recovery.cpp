/*
 * Keeps one JSON note per order in a folder so that a payment cut short between the registrar's
 * receipt and the database commit can be settled at the next start. The closing saves a note with
 * write(), which replaces the file whole and flushes both the file and its folder, and drops it
 * with remove(). At start-up recover_interrupted_payments() walks pending() and parses each note
 * with read(). It then compares the order's stored paid flag with the registrar's receipt journal.
 * Depending on the result it drops the note, records the payment again through record_again(),
 * leaves the note for the next start, or renames it aside. One shared pointer, set by
 * install_payment_notes(), holds the installed notes.
 */
#include "payment/payment_recovery.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QSqlError>
#include <QSqlQuery>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <unistd.h>
#endif

#include "data/app_state.h"
#include "data/diag_log.h"
#include "data/dialect.h"
#include "data/tdm_base.h"
#include "payment/closing_sequence.h"
#include "printing/fiscal_registrar.h"
#include "sales/tdm_work_base.h"

namespace {
// Not owned: the object passed to install_payment_notes must outlive every use made through
// current_payment_notes().
const payment_notes* g_notes = nullptr;

// A note is named prefix + order id + suffix, and pending() matches on the same two parts, so a
// note renamed aside (payment_note_17.json.broken) no longer matches and is never read again.
const QString kPrefix = QStringLiteral("payment_note_");
const QString kSuffix = QStringLiteral(".json");

// One line of compact JSON ending in a newline; read() insists on every numeric field written
// here, while new_order and shares may be missing there and read as false and empty.
QByteArray note_json(const payment_note& note) {
    QJsonArray shares;
    for (const pay_type_sum& share : note.shares) {
        shares.append(
            QJsonObject{{"id_pay", share.id_pay}, {"sum_pay", share.sum_pay}, {"cash_pay", share.cash_pay}});
    }
    const QJsonObject object{{"order_id", note.order_id},
                             {"new_order", note.new_order},
                             {"payment_id", note.payment_id},
                             {"sum_from_client", note.sum_from_client},
                             {"total_sum", note.total_sum},
                             {"employee_id", note.employee_id},
                             {"shares", shares},
                             {"document_before", note.document_before}};
    return QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n';
}

#ifdef Q_OS_UNIX
// The rename itself reaches the disk only with its folder.
void sync_folder(const QString& folder) {
    // Syncing the folder makes durable the rename done by QSaveFile::commit; a folder that cannot
    // be opened is skipped and write() still reports success.
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}
#endif

// The order's paid flag: nothing when the order is not stored, or on a database error (with `error`).
// `lock`: read for update on MySQL, inside the caller's transaction.
std::optional<int> stored_closed(TDM_BASE& base, const QString& base_type, int order_id, bool lock,
                                 QString* error) {
    QSqlQuery query(base.dbConnect());
    // FOR UPDATE is added only when locking on MySQL; on other dialects the locked re-read in
    // record_again adds nothing to the query.
    query.prepare(QStringLiteral("SELECT closed FROM d_order WHERE id = ?") +
                  (lock && is_mysql(base_type) ? QStringLiteral(" FOR UPDATE") : QString()));
    query.addBindValue(order_id);
    // A failed query sets `error`, while a missing row returns nullopt with `error` untouched,
    // which is how recover_interrupted_payments tells a database error from an order that is not
    // stored; `error` must not be null.
    if (!query.exec()) {
        *error = query.lastError().text();
        return std::nullopt;
    }
    if (!query.next()) {
        return std::nullopt;
    }
    return query.value(0).toInt();
}

// Moves a note out of the pending ones, under a name no earlier note set aside has taken; the new path.
QString set_aside(const QString& path, const QString& suffix) {
    // Tries path + suffix first, then adds ".2", ".3" and so on; for example, a second broken note
    // for order 17 becomes payment_note_17.json.broken.2.
    QString aside = path + suffix;
    for (int n = 2; QFile::exists(aside); ++n) {
        aside = path + suffix + "." + QString::number(n);
    }
    // When the rename fails, the original path is returned, so the note stays pending and the log
    // names where it still is.
    if (!QFile::rename(path, aside)) {
        return path;
    }
    return aside;
}

// Outcome of record_again: already_paid when the locked re-read finds the order paid, failed on
// any database or payment error.
enum class recording { recorded, already_paid, failed };

// Records the note's payment in its own transaction, by the employee who took it. The order is read again
// under the lock: a commit of the stopped terminal the server finished meanwhile is not paid twice.
recording record_again(TDM_WORK_BASE& work, const payment_note& note) {
    TDM_BASE& base = work.base();
    app_state& state = work.state();
    if (!base.begin_transaction()) {
        return recording::failed;
    }
    QString error;
    const std::optional<int> closed = stored_closed(base, state.base_type, note.order_id, true, &error);
    // Here a missing order counts as failed just like a query error, since both come back as
    // nullopt.
    if (!closed) {
        roll_back_payment(base);
        return recording::failed;
    }
    if (*closed == 1) {
        roll_back_payment(base);
        return recording::already_paid;
    }
    // Only the note's fields are set; the rest of the header keeps the defaults of
    // order_header_struct.
    order_header_struct header;
    header.id = note.order_id;
    header.payment_id = note.payment_id;
    header.sum_from_client = note.sum_from_client;
    header.total_sum = note.total_sum;
    header.payTypes = note.shares;
    // state.emp_id holds the note's employee only for the pay_order call and is restored before
    // the result is looked at, so the running operator is back whether the payment succeeded or
    // not.
    const int operator_id = state.emp_id;
    state.emp_id = note.employee_id;
    const bool paid = work.pay_order(header, 1);
    state.emp_id = operator_id;
    // A failed commit is rolled back too; the caller then keeps the note for the next start.
    if (!paid || !base.commit_transaction()) {
        roll_back_payment(base);
        return recording::failed;
    }
    return recording::recorded;
}
}  // namespace

payment_notes::payment_notes(QString folder, registrar_receipt_journal* receipts)
    : folder_(std::move(folder)), receipts_(receipts) {}

QString payment_notes::path_of(int order_id) const {
    return QDir(folder_).filePath(kPrefix + QString::number(order_id) + kSuffix);
}

bool payment_notes::write(const payment_note& note, QString* error) const {
    // QSaveFile writes to a temporary file that only commit() puts in place, so a write stopped
    // halfway leaves the previous note whole, or no note at all.
    QSaveFile file(path_of(note.order_id));
    if (!file.open(QIODevice::WriteOnly)) {
        *error = file.errorString();
        return false;
    }
    const QByteArray data = note_json(note);
    // A short write or failed flush discards the temporary file with cancelWriting, leaving any
    // earlier note untouched.
    if (file.write(data) != data.size() || !file.flush()) {
        *error = file.errorString();
        file.cancelWriting();
        return false;
    }
#ifdef Q_OS_UNIX
    // The data is synced before commit renames it into place, so the new name never points at
    // unwritten data.
    if (::fsync(file.handle()) != 0) {
        *error = QStringLiteral("fsync");
        file.cancelWriting();
        return false;
    }
#endif
    if (!file.commit()) {
        *error = file.errorString();
        return false;
    }
#ifdef Q_OS_UNIX
    sync_folder(folder_);
#endif
    return true;
}

bool payment_notes::remove(int order_id, QString* error) const {
    QFile file(path_of(order_id));
    // A note already absent counts as removed, so removing twice, or for an order that never had a
    // note, returns true.
    if (!file.exists() || file.remove()) {
        return true;
    }
    // `error` is optional here, unlike the other methods.
    if (error != nullptr) {
        *error = file.errorString();
    }
    return false;
}

QStringList payment_notes::pending() const {
    const QDir dir(folder_);
    QStringList paths;
    // QDir::Name sorts names as text, so payment_note_10.json comes before payment_note_9.json;
    // notes are not settled in order-id order.
    for (const QString& name : dir.entryList({kPrefix + "*" + kSuffix}, QDir::Files, QDir::Name)) {
        paths.append(dir.filePath(name));
    }
    return paths;
}

std::optional<payment_note> payment_notes::read(const QString& path, QString* error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = file.errorString();
        return std::nullopt;
    }
    QJsonParseError parse_error;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &parse_error);
    // Broken JSON reports the parser's message; valid JSON that is not an object, such as an
    // array, reports its own text, since the parse error is then NoError.
    if (!document.isObject()) {
        *error = parse_error.error != QJsonParseError::NoError ? parse_error.errorString()
                                                               : QStringLiteral("не объект JSON");
        return std::nullopt;
    }
    const QJsonObject object = document.object();
    // These six must be JSON numbers; a string such as "17" for order_id fails here, although
    // toInt would have given 0.
    for (const char* key :
         {"order_id", "payment_id", "sum_from_client", "total_sum", "employee_id", "document_before"}) {
        if (!object.value(key).isDouble()) {
            *error = QStringLiteral("нет поля ") + key;
            return std::nullopt;
        }
    }
    payment_note note;
    note.order_id = object["order_id"].toInt();
    note.new_order = object["new_order"].toBool();
    note.payment_id = object["payment_id"].toInt();
    note.sum_from_client = object["sum_from_client"].toDouble();
    note.total_sum = object["total_sum"].toDouble();
    note.employee_id = object["employee_id"].toInt();
    note.document_before = object["document_before"].toInt();
    // A share entry that is not an object becomes a share of zeros, from toObject's empty object.
    for (const QJsonValue& value : object["shares"].toArray()) {
        const QJsonObject share = value.toObject();
        note.shares.push_back(
            {share["id_pay"].toInt(), share["sum_pay"].toDouble(), share["cash_pay"].toDouble()});
    }
    // Checked after the fields are read: notes are keyed by order id, so zero or a negative id is
    // refused.
    if (note.order_id <= 0) {
        *error = QStringLiteral("неверный номер счета");
        return std::nullopt;
    }
    return note;
}

void install_payment_notes(const payment_notes* notes) {
    g_notes = notes;
}

const payment_notes* current_payment_notes() {
    return g_notes;
}

payment_recovery_result recover_interrupted_payments(TDM_WORK_BASE& work, const payment_notes& notes) {
    payment_recovery_result result;
    for (const QString& path : notes.pending()) {
        QString error;
        const std::optional<payment_note> note = payment_notes::read(path, &error);
        if (!note) {
            const QString aside = set_aside(path, ".broken");
            diag_log("Незавершенная оплата: файл " + path + " не прочитан (" + error + "), перенесен в " +
                     aside + ". Проверьте оплату по журналу фискального регистратора.");
            ++result.kept;
            continue;
        }
        const QString order = "Незавершенная оплата счета #" + QString::number(note->order_id) + ": ";
        // Read without a lock. For an order that is not stored, `error` stays empty and `closed`
        // is nullopt, so such a note goes on to the registrar checks.
        const std::optional<int> closed =
            stored_closed(work.base(), work.state().base_type, note->order_id, false, &error);
        // Tested on the text, not on the optional, because nullopt also means the order is not
        // stored.
        if (!error.isEmpty()) {
            diag_log(order + "ошибка базы данных, оставлена до следующего запуска. " + error);
            ++result.kept;
            continue;
        }
        // The optional compares false both for a missing order and for an order stored unpaid.
        if (closed == 1) {
            notes.remove(note->order_id);
            ++result.already_paid;
            continue;
        }
        // document_before keeps -1 when the closing did not learn the registrar's last document.
        if (notes.receipts() == nullptr || note->document_before < 0) {
            // Nothing will tell later either: the note is set aside once for the manager to check.
            const QString aside = set_aside(path, ".unsettled");
            diag_log(order +
                     "регистратор не сообщает о своих чеках. Проверьте по отчету регистратора чек на " +
                     QString::number(note->total_sum, 'f', 2) + "; данные оплаты в " + aside);
            ++result.kept;
            continue;
        }
        // The three outcomes are handled in turn below: no answer, no receipt, a receipt.
        const std::optional<bool> printed =
            notes.receipts()->sale_closed_after(note->document_before, note->total_sum, &error);
        if (!printed && !closed) {
            // The next order may take the id of an order that went with the rollback (older notes): no
            // waiting.
            const QString aside = set_aside(path, ".unsettled");
            diag_log(order + "счет не сохранен, а напечатан ли чек, не удалось узнать. " + error +
                     " Данные оплаты в " + aside);
            ++result.kept;
            continue;
        }
        // The registrar gave no answer, but the order is stored unpaid, so the note stays pending
        // and the journal is asked again at the next start.
        if (!printed) {
            diag_log(order + "не удалось узнать, напечатан ли чек, оставлена до следующего запуска. " +
                     error);
            ++result.kept;
            continue;
        }
        // No receipt was printed: the order stays as it is stored and the note is dropped.
        if (!*printed) {
            notes.remove(note->order_id);
            ++result.no_receipt;
            continue;
        }
        if (!closed) {
            // A note of an older terminal that saved the order in the payment's transaction: the order went
            // with the rollback, there is nothing to pay, and its id may be taken by the next order. Set
            // aside for the manager.
            const QString aside = set_aside(path, ".unsettled");
            diag_log(order + "чек на " + QString::number(note->total_sum, 'f', 2) +
                     " напечатан, а счет не сохранен. Данные оплаты в " + aside);
            ++result.kept;
            continue;
        }
        // Reached only when a receipt was printed and the order is stored unpaid.
        const recording recorded = record_again(work, *note);
        if (recorded == recording::failed) {
            diag_log(order + "чек напечатан, оплата не записана, оставлена до следующего запуска.");
            ++result.kept;
            continue;
        }
        // Removed both when recorded and when already paid. If the removal fails, the next start
        // finds the order paid and drops the note then.
        notes.remove(note->order_id);
        if (recorded == recording::already_paid) {
            ++result.already_paid;
            continue;
        }
        ++result.recorded;
        diag_log(order + "чек был напечатан, оплата записана заново.");
    }
    return result;
}
