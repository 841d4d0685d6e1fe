/*
 * Fills an account database with a generated catalogue of groups and goods, each good with a
 * barcode, a package barcode, a retail price and a stock quantity. generate opens the account and
 * checks that it is installed, then runs write_catalogue in one transaction and rolls back on any
 * failure. write_catalogue takes a change stamp, deletes earlier generated rows and writes the new
 * ones through one table_insert per table. The rows are a pure function of their index n, so the
 * same size always gives the same catalogue.
 */
#include "catalogue.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>

#include "account_connection.h"
#include "change_stamps.h"

namespace catalogue {
namespace {

constexpr int shop_warehouse = 3;
constexpr int retail_price_type = 1;
constexpr int piece_unit = 1;
constexpr int package_unit = 3;

const char* const nouns[] = {"Молоко", "Кефир",  "Сыр",   "Хлеб",   "Печенье", "Сок",  "Чай",      "Кофе",
                             "Рис",    "Гречка", "Масло", "Йогурт", "Шоколад", "Вода", "Макароны", "Сахар"};
const char* const kinds[] = {"домашний", "фермерский", "классический", "отборный", "лёгкий", "премиум",
                             "детский",  "эко",        "столичный",    "степной",  "горный"};

// One prepared insert per table, reused for every row.
class table_insert {
public:
    // The statement gets one placeholder per column; write binds its values by position, so each
    // value list must follow the column order given here.
    table_insert(QSqlDatabase db, const QString& table, const QStringList& columns)
        : query_(db), table_(table) {
        query_.prepare("INSERT INTO " + table + " (" + columns.join(", ") + ") VALUES (" +
                       QStringList(columns.size(), "?").join(", ") + ")");
    }
    bool write(const QVariantList& values, QString* error) {
        for (int i = 0; i < values.size(); ++i) {
            query_.bindValue(i, values[i]);
        }
        if (!query_.exec()) {
            *error = table_ + ": " + query_.lastError().text();
            return false;
        }
        return true;
    }

private:
    QSqlQuery query_;
    QString table_;
};

// Spreads prices over 50.00 to 549.99: n = 1 gives 7919 % 50000 = 7919, so 50 + 79.19 = 129.19.
double price_of(qint64 number) {
    return 50 + double((number * 7919) % 50000) / 100;
}

QString description_of(qint64 number) {
    // Some descriptions hold what the reply format has to escape.
    if (number % 7 != 0) {
        return QString();
    }
    return QString("Упаковка: 6 шт; срок годности %1 мес\r\nХранить при +4").arg(3 + number % 10);
}

// Generated ids all lie above these bounds, so only rows from an earlier run are removed. The
// barcode, price and stock rows reuse the item's id.
bool remove_earlier(QSqlDatabase db, QString* error) {
    const QList<std::pair<QString, qint64>> ranges = {{"s_items", first_group_id},
                                                      {"s_shtrih", first_item_id},
                                                      {"r_prices_types", first_item_id},
                                                      {"temp_remains", first_item_id}};
    for (const auto& [table, above] : ranges) {
        QSqlQuery query(db);
        query.prepare("DELETE FROM " + table + " WHERE id > ?");
        query.addBindValue(above);
        if (!query.exec()) {
            *error = table + ": " + query.lastError().text();
            return false;
        }
    }
    return true;
}

bool write_catalogue(QSqlDatabase db, int items, QString* error) {
    // An empty stamp means failure, with error already set by take_stamp; the same stamp marks
    // every row written below.
    const QString stamp = change_stamps::take_stamp(db, error);
    if (stamp.isEmpty() || !remove_earlier(db, error)) {
        return false;
    }
    table_insert goods(
        db, "s_items",
        {"id", "parentid", "isgroup", "name", "articul", "idout", "mainShtrih", "price", "i_useInMenu",
         "weight", "mark_deleted", "description", "critical_min", "measurement", "bo_stamp"});
    table_insert barcodes(db, "s_shtrih", {"id", "itemid", "shtrih", "measureid", "price", "bo_stamp"});
    table_insert prices(db, "r_prices_types", {"id", "pricetypeid", "itemid", "price", "dt", "bo_stamp"});
    table_insert stock(db, "temp_remains",
                       {"id", "item_id", "quantity", "warehouseid", "parentid", "bo_stamp"});

    // Rounds up, so a last, partly filled group holds the remainder, and 0 items give no groups.
    const int groups = (items + items_per_group - 1) / items_per_group;
    for (int g = 0; g < groups; ++g) {
        const qint64 id = first_group_id + 1 + g;
        if (!goods.write({id, 0, 1, QString("Каталог, группа %1").arg(g + 1), QVariant(), QString::number(id),
                          QVariant(), QVariant(), 0, 0, 0, QVariant(), QVariant(), 0, stamp},
                         error)) {
            return false;
        }
    }
    constexpr auto noun_count = qint64(std::size(nouns));
    constexpr auto kind_count = qint64(std::size(kinds));
    // Names cycle through the nouns, then step to the next kind every 16 goods: n = 17 gives noun
    // 1, kind 1 and the number 18.
    for (qint64 n = 0; n < items; ++n) {
        const qint64 id = first_item_id + 1 + n;
        const qint64 group = first_group_id + 1 + n / items_per_group;
        const double price = price_of(n);
        const QString name =
            QString("%1 %2 №%3").arg(nouns[n % noun_count], kinds[(n / noun_count) % kind_count]).arg(n + 1);
        const QVariant description = n % 7 == 0 ? QVariant(description_of(n)) : QVariant();
        // The main barcode takes even numbers and the package barcode odd ones, so no two codes
        // repeat. The package price is six times the unit price. Odd n get a half unit of stock,
        // for example n = 3 gives 111.5.
        if (!goods.write({id, group, 0, name, QString("ART-%1").arg(n + 1), QString::number(id),
                          barcode(2 * n), price, 0, 0, 0, description, 5, piece_unit, stamp},
                         error) ||
            !barcodes.write({id, id, barcode(2 * n + 1), package_unit, price * 6, stamp}, error) ||
            !prices.write({id, retail_price_type, id, price, "2024-01-01 00:00:00", stamp}, error) ||
            !stock.write({id, id, double((n * 37) % 500) + (n % 2 ? 0.5 : 0), shop_warehouse, group, stamp},
                         error)) {
            return false;
        }
    }
    return true;
}

}  // namespace

// The number is zero-padded to 10 digits after the prefix, making 12 digits, then a check digit
// weighted 1, 3 from the left is appended. For example, barcode(0) is "290000000000": the sum is 2
// + 27 = 29, so the check digit is 1.
QString barcode(qint64 number) {
    // Prefix 29: in-store numbering, never a real manufacturer's code.
    const QString digits = "29" + QString::number(number).rightJustified(10, '0');
    int sum = 0;
    for (int i = 0; i < 12; ++i) {
        sum += digits[i].digitValue() * (i % 2 == 0 ? 1 : 3);
    }
    return digits + QString::number((10 - sum % 10) % 10);
}

bool generate(const QString& account_file, int items, QString* error) {
    // Item ids start at first_item_id + 1; this bound keeps the size range that generate accepts.
    if (items < 0 || qint64(items) >= first_item_id) {
        *error = "the catalogue size must be between 0 and " + QString::number(first_item_id - 1);
        return false;
    }
    account_connection link(account_file);
    QSqlDatabase db = link.db();
    if (!db.isOpen()) {
        *error = "cannot open " + account_file + ": " + db.lastError().text();
        return false;
    }
    if (!change_stamps::installed(db)) {
        *error = account_file + " holds no account";
        return false;
    }
    // All tables are rewritten together, so a failed run leaves the earlier catalogue in place.
    if (!db.transaction()) {
        *error = db.lastError().text();
        return false;
    }
    if (!write_catalogue(db, items, error)) {
        db.rollback();
        return false;
    }
    if (!db.commit()) {
        *error = db.lastError().text();
        return false;
    }
    return true;
}

}  // namespace catalogue
