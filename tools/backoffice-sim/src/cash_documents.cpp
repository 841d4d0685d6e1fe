/*
 * Checks a cash-in or cash-out document uploaded for a workplace and stores it as a row of
 * bo_cash_documents in the account database. add_reply checks the kind, the JSON shape, the
 * required members and the amount before it opens the database. It then matches the document's
 * cash desk to the workplace's and inserts the row under a lock. Each refusal is a text reply
 * built by refused.
 */
#include "cash_documents.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <mutex>

#include "account_connection.h"

namespace cash_documents {

// Run before every insert: IF NOT EXISTS makes it harmless on an account that already has the
// table.
const char* const create_table =
    "CREATE TABLE IF NOT EXISTS bo_cash_documents (id integer PRIMARY KEY AUTOINCREMENT NOT NULL, "
    "received datetime, wpid integer, doc_type varchar(10), employee_id integer, organization_id integer, "
    "clientid integer, cash_id integer, amount double, note text, type_inout integer)";

namespace {
// Every one of these must be a JSON string, so an amount sent as the number 100 instead of "100"
// is refused as a missing field.
const char* const members[] = {"employee_id", "organization_id", "clientid", "cash_id", "amount",
                               "note",        "type_inout"};

QString refused(const QString& reason) {
    return "Ошибка: " + reason;
}
}  // namespace

QString add_reply(const QString& account_file, int wpid, const form_fields& fields) {
    const QString kind = fields.value("doc_type");
    if (kind != "add" && kind != "take") {
        return refused("неизвестный вид документа \"" + kind + "\"");
    }
    const QJsonDocument value = QJsonDocument::fromJson(fields.value("value").toUtf8());
    if (!value.isObject()) {
        return refused("документ не является объектом JSON");
    }
    const QJsonObject document = value.object();
    for (const char* member : members) {
        if (!document.value(member).isString()) {
            return refused(QString("нет поля %1").arg(member));
        }
    }
    bool number = false;
    // A parse failure leaves number false; !(amount > 0) also rejects NaN, zero and negative sums,
    // so "0" and "-5" are both refused.
    const double amount = document.value("amount").toString().toDouble(&number);
    if (!number || !(amount > 0)) {
        return refused("неверная сумма \"" + document.value("amount").toString() + "\"");
    }

    // One document at a time, so the number handed back is the row just added.
    static std::mutex writing;
    // The lock covers only this process; it keeps lastInsertId from reporting another caller's
    // row.
    std::lock_guard lock(writing);
    account_connection account(account_file);
    QSqlDatabase db = account.db();
    QSqlQuery query(db);
    if (!db.isOpen() || !query.exec(create_table)) {
        return refused("база недоступна");
    }
    query.prepare("SELECT cash_id FROM bo_workplaces WHERE id = ?");
    query.addBindValue(wpid);
    if (!query.exec()) {
        return refused(query.lastError().text());
    }
    // No workplace row yields 0, which is refused below like a mismatch.
    const int cash_id = query.next() ? query.value(0).toInt() : 0;
    // The desk is compared as text, so "07" for desk 7 does not match.
    if (cash_id == 0 || document.value("cash_id").toString() != QString::number(cash_id)) {
        return refused("касса " + document.value("cash_id").toString() + " не принадлежит рабочему месту");
    }
    query.prepare(
        "INSERT INTO bo_cash_documents (received, wpid, doc_type, employee_id, organization_id, clientid, "
        "cash_id, amount, note, type_inout) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    query.addBindValue(QDateTime::currentDateTime().toString("yyyy-MM-dd HH:mm:ss"));
    query.addBindValue(wpid);
    query.addBindValue(kind);
    // toLongLong gives 0 for text that is not a whole number, so such ids are stored as 0 rather
    // than refused.
    query.addBindValue(document.value("employee_id").toString().toLongLong());
    query.addBindValue(document.value("organization_id").toString().toLongLong());
    query.addBindValue(document.value("clientid").toString().toLongLong());
    query.addBindValue(cash_id);
    query.addBindValue(amount);
    query.addBindValue(document.value("note").toString());
    query.addBindValue(document.value("type_inout").toString().toLongLong());
    if (!query.exec()) {
        return refused(query.lastError().text());
    }
    return "ok\n" + query.lastInsertId().toString();
}

}  // namespace cash_documents
