#pragma once

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "cloud/sync_thread.h"

class TDM_HTTP;

// The upload half of the synchronisation: what the terminal itself produced goes to the cloud as
// documents, one kind after the other (shifts, paid orders, suspicious actions, open orders, action-log
// lines, messages for the manager, time-tracking records). A row whose link column is NULL has not been
// uploaded; the cloud's id is written into it only after the cloud answered with one, each write on its
// own and never inside a transaction that waits for the network, so a run cut off anywhere resumes with
// the remaining rows next time. A shift or open order that changed while its document was on its way stays
// pending and goes again as it is now. Runs on the synchronisation thread with that thread's connections.
class document_upload {
public:
    // `db` is the thread's connection, `logs` its connection to the log database (always SQLite);
    // `base_type` is "sqlite" or "mysql".
    document_upload(TDM_HTTP& http, QSqlDatabase db, QSqlDatabase logs, QString base_type);

    // The whole upload. False when it ended early because the internet check failed too often; "dt_send"
    // is then left as it was.
    bool reverseSync();

private:
    using members = std::vector<std::pair<QString, QString>>;
    enum class step_end { done, give_up };

    step_end send_shifts();
    step_end send_paid_orders();
    step_end send_strange_actions();
    step_end send_open_orders();
    step_end send_logs();
    step_end send_manager_messages();
    step_end send_time_records();

    // A shift's document as it stands now; nullopt when it can't be read.
    std::optional<QString> shift_document(qint64 id, QString* error);
    // An open order's fields (after "type=") as it stands now; empty when it can't be read.
    QStringList open_order_document(qint64 id, QString* error);
    // The select of order headers: the common members, then `tail` (more members), from d_order `o` with
    // its shift `c`, its parent `p` and `joins`.
    QString order_select(const QString& tail, const QString& joins, const QString& where) const;
    // One order (paid or open) as its form fields, after "type=".
    QStringList order_fields(const members& header, qint64 order_id, bool with_price_types, QString* error);
    // Runs the internet check before a request. False when it failed; *give_up when that was once too often.
    bool online(bool* give_up);
    QString post(const QString& kind, const QStringList& fields);
    // Writes `id` into the link column of one row; logs `failure` + the error when that fails.
    bool store_link(QSqlDatabase db, const QString& table, const QString& column, const QString& row_id,
                    qint64 id, const QString& failure);
    // Gives the i-th row of `row_ids` the i-th id of a batch reply, in one transaction. True when any row
    // got one.
    bool store_batch_links(QSqlDatabase db, const QString& base_type, const QString& table,
                           const QStringList& row_ids, const QString& reply, const QString& failure);
    // A statement on `db_` run once per document, prepared on first use and kept for the run: on MariaDB
    // every prepare is a round trip to the server. Null with *error when it does not prepare.
    QSqlQuery* statement(const QString& sql, QString* error);
    // The rows of such a select; nullopt with *error on failure.
    std::optional<std::vector<members>> document_rows(const QString& sql, const QVariantList& values,
                                                      QString* error);
    // `expression` as the engine's "YYYY-MM-DD HH:MM:SS" text.
    QString date_text(const QString& expression) const;

    TDM_HTTP& http_;
    QSqlDatabase db_;
    QSqlDatabase logs_;
    QString base_type_;
    int failures_ = 0;
    bool sent_data_ = false;
    std::map<QString, std::unique_ptr<QSqlQuery>> statements_;
};

// The cloud id in one ";"-part of a reply: a positive integer, nothing else (not an artificial answer
// such as "timeout" or "no_internet", not "empty", "err" or an error text).
std::optional<qint64> cloud_id_of(const QString& part);

// The id of a single document's reply: its first ";"-part, when that is a cloud id.
std::optional<qint64> document_id_of(const QString& reply);

// Every line break (CR LF, LF or CR) of `text` replaced by `with`.
QString replace_line_breaks(const QString& text, const QString& with);

// The upload as the synchronisation thread calls it (SyncScheduler::set_upload).
sync_upload make_document_upload();
