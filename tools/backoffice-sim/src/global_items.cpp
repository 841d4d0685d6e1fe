/*
 * Answers the cloud catalogue's two requests. find_reply looks a barcode up in a fixed in-memory
 * table. add_reply checks the submitted form, opens the account database and has new_item insert
 * the item and echo its stored row. Every value goes through field() and every refusal through
 * refusal(), so replies split back cleanly on both separators. new_item checks for a duplicate
 * before the transaction, picks the id inside it and reads the row back only after commit.
 */
#include "global_items.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <QVariant>

#include "account_connection.h"

namespace global_items {
namespace {
// Two characters, a backslash and then "n"; the backslash is doubled only in the C++ literal.
const QString kRecordSeparator = "\\n";

struct global_item {
    const char* barcode;
    const char* name;
    const char* price;
};

// Barcodes the demo account does not have; one of them is known under two names.
const global_item kCatalogue[] = {
    {"4601234567890", "Молоко 3,2% 1 л", "89.90"},
    {"4601234567890", "Молоко ультрапастеризованное 3,2% 1 л", "92.5049"},
    {"4607001234565", "Кефир 2,5% 0,9 л", "75"},
    {"4600000000017", "Печенье \"Юбилейное\" 112 г", "64.3"},
};

// A value never breaks the record format.
QString field(QString value) {
    // Turns each separator sequence into "/n" and each "~" into "-", so a name like "a~b" is sent
    // as "a-b" and cannot split a record.
    return value.replace(kRecordSeparator, "/n").replace('~', '-');
}

QString refusal(const QString& reason) {
    return "false~" + reason;
}

QString new_item(QSqlDatabase db, const QString& barcode, const QString& name, double price) {
    QSqlQuery query(db);
    query.prepare("SELECT count(*) FROM s_items WHERE mainShtrih = ?");
    query.addBindValue(barcode);
    if (!query.exec() || !query.next()) {
        return "error";
    }
    // Checked before the transaction starts, so an existing barcode gives a readable refusal and
    // not an error.
    if (query.value(0).toInt() > 0) {
        return refusal("Товар с таким штрих-кодом уже существует");
    }
    if (!db.transaction()) {
        return "error";
    }
    // The next id is the largest plus one, or 1 for an empty table, read inside the same
    // transaction as the insert.
    query.exec("SELECT COALESCE(MAX(id), 0) + 1 FROM s_items");
    // A failed read leaves id 0, which the check after the insert turns into a rollback.
    const qint64 id = query.next() ? query.value(0).toLongLong() : 0;
    query.prepare(
        "INSERT INTO s_items (id, parentid, isgroup, name, idout, mainShtrih, price, i_printer, i_useInMenu, "
        "weight, complex, isservice, mark_deleted) VALUES (?, 0, 0, ?, ?, ?, ?, 0, 1, 0, 0, 0, 0)");
    // The order follows the five placeholders: id, name, idout as the id's text, barcode and
    // price.
    for (const QVariant& value : QVariantList{id, name, QString::number(id), barcode, price}) {
        query.addBindValue(value);
    }
    if (id == 0 || !query.exec() || !db.commit()) {
        db.rollback();
        return "error";
    }
    query.prepare("SELECT * FROM s_items WHERE id = ?");
    query.addBindValue(id);
    if (!query.exec() || !query.next()) {
        return "error";
    }
    QStringList records;
    const QSqlRecord row = query.record();
    for (int i = 0; i < row.count(); ++i) {
        // The terminal keeps its own upper-case search copy; "bo_" columns are the back office's own.
        const QString column = row.fieldName(i);
        // Null columns are skipped as well, so the reply names only columns that hold a value.
        if (column.startsWith("search_") || column.startsWith("bo_") || row.isNull(i)) {
            continue;
        }
        records << column + "~" + field(row.value(i).toString());
    }
    return records.join(kRecordSeparator);
}
}  // namespace

QString find_reply(const QString& barcode) {
    QStringList records;
    for (const global_item& item : kCatalogue) {
        if (barcode == QLatin1String(item.barcode)) {
            // One barcode can appear under two names, so a single lookup may give several records.
            records << field(QString::fromUtf8(item.name)) + "~" + item.price;
        }
    }
    return records.isEmpty() ? refusal("Товар не найден в глобальной базе") : records.join(kRecordSeparator);
}

QString add_reply(const QString& account_file, const form_fields& fields) {
    const QString barcode = fields.value("mainShtrih").trimmed();
    const QString name = fields.value("name").trimmed();
    bool number = false;
    const double price = fields.value("price").trimmed().toDouble(&number);
    if (barcode.isEmpty()) {
        return refusal("Не указан штрих-код товара");
    }
    if (name.isEmpty()) {
        return refusal("Не указано название товара");
    }
    // A flag left false rejects text that is not a number, and a negative price is refused; a
    // price of 0 passes.
    if (!number || price < 0) {
        return refusal("Неверная цена товара");
    }
    account_connection account(account_file);
    if (!account.db().isOpen()) {
        return "error";
    }
    return new_item(account.db(), barcode, name, price);
}

}  // namespace global_items
