/*
 * Builds the large catalogue for the menu benchmarks, where every value of item n is computed from
 * n alone, so benchmarks can rebuild ids, names, barcodes and groups through the public functions
 * instead of reading them back. fill creates the tables and then writes them in a chain: groups
 * and items with their menu rows, then barcodes, stock, stop list, certificates and time prices,
 * then the time rule, and last the menu search index. Each table is written with one BulkInsert.
 * The first failure ends the chain with the table's name in the error.
 */
#include "catalogue.h"

#include <QList>
#include <QStringList>
#include <QVariantList>

#include "bench_database.h"
#include "data/bulk_insert.h"
#include "sales/menu_query.h"

namespace bench_catalogue {
namespace {
const char* const kWords[] = {
    "Молоко", "Кефир",    "Сыр",      "Хлеб",    "Батон",     "Колбаса",  "Сосиски", "Чай",
    "Кофе",   "Сок",      "Вода",     "Печенье", "Конфеты",   "Шоколад",  "Масло",   "Йогурт",
    "Творог", "Сметана",  "Пельмени", "Рис",     "Гречка",    "Макароны", "Сахар",   "Соль",
    "Мука",   "Яблоки",   "Бананы",   "Груши",   "Картофель", "Морковь",  "Лук",     "Капуста",
    "Курица", "Говядина", "Рыба",     "Икра",    "Мёд",       "Варенье",  "Орехи",   "Изюм",
};
const char* const kKinds[] = {"свежий",      "домашний", "отборный", "классический", "фермерский", "нежный",
                              "деревенский", "детский",  "особый",   "столичный",    "лесной",     "южный"};
// Element counts of the two arrays: 40 words and 12 kinds.
constexpr int kWordCount = sizeof kWords / sizeof *kWords;
constexpr int kKindCount = sizeof kKinds / sizeof *kKinds;
// Item ids start far above the group ids, so groups and items share s_items and t_menu_items
// without clashing ids.
constexpr int kFirstItemId = 100001;
// Leaf groups follow the top groups, so with 30 top groups they start at id 31.
constexpr int kFirstLeafGroup = kTopGroups + 1;

// Rounds up: 300 000 items need 1500 groups, and 201 items need 2.
int leaf_groups(int items) {
    return (items + kItemsPerGroup - 1) / kItemsPerGroup;
}

// Pads the body to 12 digits and appends the EAN-13 check digit, with weights 1 and 3 alternating
// from the left. Example: body 1 gives a sum of 3 from the weight-3 last digit, a check digit of
// (10 - 3) % 10 = 7, and the code 0000000000017.
QString ean13(qint64 body) {
    QString digits = QString("%1").arg(body, 12, 10, QChar('0'));
    int sum = 0;
    for (int i = 0; i < 12; ++i) {
        sum += (digits.at(i).digitValue()) * (i % 2 == 0 ? 1 : 3);
    }
    return digits + QString::number((10 - sum % 10) % 10);
}

bool write(BenchDatabase& database, const QString& table, const QStringList& columns,
           const QList<QVariantList>& rows, QString* error) {
    BulkInsert insert(database.base(), table, columns);
    if (!insert.write(rows)) {
        *error = table + ": " + insert.error();
        return false;
    }
    return true;
}

bool fill_items(BenchDatabase& database, int items, QString* error) {
    QList<QVariantList> rows;
    QList<QVariantList> menu;
    const int groups = leaf_groups(items);
    rows.reserve(items + kTopGroups + groups);
    menu.reserve(items + kTopGroups + groups);
    // Each group gets a group row in s_items and a menu row whose id and item id are both the
    // group's id.
    auto group = [&](int id, int parent, const QString& name) {
        rows.append({id, parent, 1, name, name.toUpper(), QVariant(), QString::number(id), 0, 1, 0, 0});
        menu.append({id, kMenuId, parent, id, 1, name, QVariant(), 0, 0});
    };
    for (int top = 1; top <= kTopGroups; ++top) {
        group(top, 0, QString("Отдел %1").arg(top));
    }
    for (int leaf = 0; leaf < groups; ++leaf) {
        // Leaf groups are spread round-robin over the top groups: leaf 0 and leaf 30 both hang
        // under top group 1.
        group(kFirstLeafGroup + leaf, 1 + leaf % kTopGroups, QString("Группа %1").arg(leaf + 1));
    }
    for (int n = 0; n < items; ++n) {
        const QString name = item_name(n);
        // Example: n = 200 gives 50 + 7400 % 5000 = 2450; prices stay between 50 and 5049.
        const double price = 50 + (n * 37) % 5000;
        rows.append({item_id(n), leaf_group(n), 0, name, name.toUpper(), main_barcode(n),
                     QString::number(item_id(n)), price, 1, n % 50 == 7 ? 1 : 0, 1 + n % 2});
        // The menu price is 5 above the item's price in s_items, and the printer alternates
        // between 1 and 2.
        menu.append({item_id(n), kMenuId, leaf_group(n), item_id(n), 0, name, price + 5, 1 + n % 2, 0});
    }
    return write(database, "s_items",
                 {"id", "parentid", "isgroup", "name", "search_item_name", "mainShtrih", "idout", "price",
                  "i_useInMenu", "weight", "i_printer"},
                 rows, error) &&
           write(
               database, "t_menu_items",
               {"id", "menuid", "parentid", "itemid", "isgroup", "name", "price", "printer", "mark_deleted"},
               menu, error);
}

bool fill_item_figures(BenchDatabase& database, int items, QString* error) {
    QList<QVariantList> barcodes, stock, stopped, certificates, time_prices;
    for (int n = 0; n < items; ++n) {
        // Only every fifth item gets a second barcode, the same rule extra_barcode is valid for.
        if (n % 5 == 0) {
            barcodes.append({item_id(n), extra_barcode(n), 1, QVariant()});
        }
        // (n * 13) % 200 lies from 0 to 199, so balances run from -10 to 189 and some are
        // negative.
        stock.append({item_id(n), kWarehouseId, double((n * 13) % 200) - 10});
        if (n % 997 == 0) {
            stopped.append({item_id(n), 1, kOutletId});
        }
        // With 300 000 items this gives 30 certificates: items 0, 10007, … 290203.
        if (n % 10007 == 0) {
            certificates.append({item_id(n), 1000});
        }
        if (n % 100 == 0) {
            // The time-price rule 1 prices every hundredth item at 42.
            time_prices.append({1, item_id(n), 42.0});
        }
    }
    return write(database, "s_shtrih", {"itemid", "shtrih", "measureid", "price"}, barcodes, error) &&
           write(database, "temp_remains", {"item_id", "warehouseid", "quantity"}, stock, error) &&
           write(database, "d_stop_list", {"menu_item_id", "employeeid", "apid"}, stopped, error) &&
           write(database, "s_certificates", {"itemid", "sum"}, certificates, error) &&
           write(database, "t_time_price_items", {"timepriceid", "itemid", "price"}, time_prices, error);
}

// In force all day, every day, during the years the benchmarks run.
bool fill_time_rule(BenchDatabase& database, QString* error) {
    // A single rule, id 1, on every weekday, tied to the outlet through t_time_price_ap.
    return write(database, "s_time_price",
                 {"id", "datebegin", "dateend", "timestart", "timeend", "one", "two", "three", "four", "five",
                  "six", "seven"},
                 {{1, "2000-01-01 00:00:00", "2099-12-31 23:59:59", "00:00:00", "23:59:59", 1, 1, 1, 1, 1, 1,
                   1}},
                 error) &&
           write(database, "t_time_price_ap", {"timepriceid", "idautomatedpoint"}, {{1, kOutletId}}, error);
}
}  // namespace

// Item 0 has id 100001.
int item_id(int number) {
    return kFirstItemId + number;
}

// The word is number % 40, the kind is (number / 40) % 12 and the weight is 100 + number % 900.
// Word and kind repeat every 480 numbers, so a full name repeats every 7200 items.
QString item_name(int number) {
    return QString("%1 %2 %3 г")
        .arg(kWords[number % kWordCount], kKinds[(number / kWordCount) % kKindCount])
        .arg(100 + number % 900);
}

QString main_barcode(int number) {
    return ean13(460000000000LL + number);
}

QString extra_barcode(int number) {
    return ean13(487000000000LL + number);
}

// Example: items 0 to 199 lie in group 31 and item 200 in group 32.
int leaf_group(int number) {
    return kFirstLeafGroup + number / kItemsPerGroup;
}

bool fill(BenchDatabase& database, int items, QString* error) {
    if (!database.create_tables({"s_items", "t_menu_items", "s_shtrih", "s_units_of_measurement",
                                 "d_stop_list", "temp_remains", "s_certificates", "s_time_price",
                                 "t_time_price_ap", "t_time_price_items", "r_prices_types", "s_prices_types"},
                                error)) {
        return false;
    }
    // The search index is made last, after all rows are written.
    return fill_items(database, items, error) && fill_item_figures(database, items, error) &&
           fill_time_rule(database, error) &&
           ensure_menu_search_index(database.db(), database.base_type(), error);
}

}  // namespace bench_catalogue
