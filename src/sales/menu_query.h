#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QVariantList>

#include "sales/menu_records.h"
#include "sales/price_source.h"

struct app_state;
struct ap_config_struct;

// Where the menu is read: the connection, its dialect, the outlet, its menu and its warehouse.
struct menu_source {
    QSqlDatabase db;
    QString base_type;
    int idap = 0;
    int menu_id = 0;      // 0: the outlet sells straight from s_items (those with i_useInMenu = 1)
    int warehouseid = 0;  // 0: no warehouse, every stock figure is 0

    price_source prices() const { return {db, base_type, idap, menu_id}; }
};
menu_source menu_source_for(QSqlDatabase db, const app_state& state, const ap_config_struct& config);

// A search never returns more cells than this.
inline constexpr int kMenuSearchLimit = 60;

// The cells of the menu, groups first, then by name. An empty `search_text` browses the group
// `parent_id` (0 = the top level), led inside a group by "Все" and the groups from the top down to it;
// otherwise the search ignores the group. Prices are the time rule's or the menu's, stock figures those
// of the outlet's warehouse. A failing query is written to the error log and leaves no cells.
bool menu_sql(const menu_source& source, menu_store_type& cells, int parent_id, const QString& search_text,
              menu_search_type type = menu_search_type::name);

// "Все" followed by the groups from the top level down to `group_id`; empty for the top level.
bool menu_breadcrumbs(const menu_source& source, int group_id, menu_store_type* cells, QString* error);

// The cached stock of the item in the outlet's warehouse; 0 without a warehouse or a stock row.
double get_remain_count(const menu_source& source, int item_id);

// What a typed or scanned text is compared with.
enum class lookup_key { barcode, code, plu };

// Ids of the items whose main barcode or extra s_shtrih barcode (resp. code, PLU) equals `key`; every
// one of these reads an index.
bool find_item_ids(const menu_source& source, lookup_key kind, const QString& key, QList<int>* ids,
                   QString* error);

// The condition "the item's name or article holds `text`, whatever the case" over s_items aliased i,
// its values appended to *values.
QString item_name_condition(const menu_source& source, const QString& text, QVariantList* values);

// The items (never groups) of the outlet's menu, or of s_items without a menu, whose main barcode or
// extra s_shtrih barcode (resp. code, PLU) equals `key`; in the same form as menu cells.
bool lookup_items(const menu_source& source, lookup_key kind, const QString& key, menu_store_type* rows,
                  QString* error);

// The case-free name search of SQLite scans every item's upper-case name; a trigram index over those
// names (kept in step with s_items by triggers) answers it without the scan. Created once, when missing;
// nothing to do on MySQL, whose collation already compares names without case and whose search scans.
// False with *error when it could not be made: the search then scans.
bool ensure_menu_search_index(QSqlDatabase db, const QString& base_type, QString* error);
