/*
 * Builds and runs the SQL behind the menu: browsing a group, searches by name, articul, barcode,
 * PLU or code, item lookups, breadcrumbs, stock reads and the SQLite trigram search index. Every
 * cell query has two layers. inner_select picks the rows and their order, from a menu's
 * t_menu_items when menu_id is set and from s_items otherwise. cell_select wraps it and adds
 * flags, time price, certificate, stop list and stock for those rows only. Bound values are
 * appended in the same order as the ? marks in the final SQL, and failures clear the result and
 * are logged.
 */
#include "sales/menu_query.h"

#include <QSet>
#include <QSqlQuery>
#include <QStringList>

#include "data/app_state.h"
#include "data/bound_query.h"
#include "data/dialect.h"
#include "data/error_log.h"
#include "data/outlet_config.h"
#include "data/schema_guard.h"
#include "sales/price_time_rule.h"

namespace {
// The FTS5 table that ensure_menu_search_index creates; its rowid is the item's id.
const char* const kSearchIndex = "s_items_search";
// The trigram index matches fragments of at least three characters.
constexpr int kIndexedFragment = 3;
// A group tree deeper than this is taken to loop.
constexpr int kMaxGroupDepth = 64;

// Describes which rows a query picks. inner_select reads every field, and the condition's values
// go after the index phrase and the menu id.
struct row_filter {
    QString condition;  // over i (s_items) and, with a menu, m (t_menu_items); empty: none
    QVariantList values;
    QString index_match;          // a phrase the search index matches; the rows start from its hits
    bool items_only = false;      // searches and lookups: rows with an item behind them
    bool needs_menu_flag = true;  // without a menu, only items marked for use in menus
    bool limited = false;
};

// The rows and their order, with the columns the menu row gives a cell.
QString inner_select(const menu_source& source, const row_filter& filter, QVariantList* values) {
    QString sql;
    QString order;
    // The MATCH value goes first because MATCH ? comes before every other mark of the inner SQL in
    // both the menu and the items form.
    const bool indexed = !filter.index_match.isEmpty();
    if (indexed) {
        values->append(filter.index_match);
    }
    // A menu is in use: rows come from that menu's t_menu_items and carry the menu row's own name,
    // price and printer.
    if (source.menu_id != 0) {
        sql =
            "SELECT m.id AS pos_id, m.itemid AS item_id, m.name AS name, COALESCE(m.isgroup, 0) AS isgroup, "
            "m.price AS price, m.printer AS division_id ";
        // Searches start from the items they match, the browse from the menu rows of the group. The
        // search index holds no deleted item.
        if (indexed) {
            // A menu row comes back only when its itemid is one of the index hits, so a search
            // through a menu never returns a row without an item.
            sql += QString(
                       "FROM %1 f CROSS JOIN t_menu_items m ON m.itemid = f.rowid WHERE %1 MATCH ? "
                       "AND m.menuid = ? AND COALESCE(m.mark_deleted, 0) = 0")
                       .arg(kSearchIndex);
        } else if (filter.items_only) {
            // Both engines are told the order: left to itself each would walk the whole menu instead.
            const QString join = is_mysql(source.base_type) ? "STRAIGHT_JOIN" : "CROSS JOIN";
            sql += "FROM s_items i " + join +
                   " t_menu_items m ON m.itemid = i.id WHERE m.menuid = ? "
                   "AND COALESCE(m.mark_deleted, 0) = 0 AND COALESCE(i.mark_deleted, 0) = 0";
        } else {
            // A browse keeps groups even when they have no item, and drops item rows whose item is
            // missing or deleted.
            sql +=
                "FROM t_menu_items m LEFT JOIN s_items i ON i.id = m.itemid WHERE m.menuid = ? "
                "AND COALESCE(m.mark_deleted, 0) = 0 AND (COALESCE(m.isgroup, 0) = 1 OR "
                "(i.id IS NOT NULL AND COALESCE(i.mark_deleted, 0) = 0))";
        }
        values->append(source.menu_id);
        // Groups sort before items, and each part sorts by name.
        order = " ORDER BY COALESCE(m.isgroup, 0) DESC, m.name";
    } else {
        sql =
            "SELECT i.id AS pos_id, i.id AS item_id, i.name AS name, COALESCE(i.isgroup, 0) AS isgroup, "
            "i.price AS price, i.i_printer AS division_id ";
        // Without a menu the rows are the items themselves, so pos_id and item_id are both the
        // item id.
        sql += indexed ? QString(
                             "FROM %1 f CROSS JOIN s_items i ON i.id = f.rowid WHERE %1 MATCH ? AND "
                             "COALESCE(i.mark_deleted, 0) = 0")
                             .arg(kSearchIndex)
                       : QString("FROM s_items i WHERE COALESCE(i.mark_deleted, 0) = 0");
        // Rows read straight from s_items need i_useInMenu unless the filter clears
        // needs_menu_flag, as lookup_items does.
        if (filter.needs_menu_flag) {
            sql += " AND i.i_useInMenu = 1";
        }
        order = " ORDER BY COALESCE(i.isgroup, 0) DESC, i.name";
    }
    if (!filter.condition.isEmpty()) {
        // The condition lands after the menu and deletion tests, so its values are appended after
        // theirs.
        sql += " AND " + filter.condition;
        values->append(filter.values);
    }
    sql += order;
    if (filter.limited) {
        // Searches are capped at kMenuSearchLimit rows, taken in the inner order.
        sql += " LIMIT " + QString::number(kMenuSearchLimit);
    }
    return sql;
}

// The rows with what each cell needs besides: the item's flags, the price in force, certificate, stop
// list, stock. Read for the chosen rows only.
QString cell_select(const menu_source& source, int time_rule, const row_filter& filter,
                    QVariantList* values) {
    QString price = "c.price";
    // The time price is the first row by id of the active rule for the item, or else the row's own
    // price; a rule id of 0 means no rule.
    if (time_rule != 0) {
        price =
            "COALESCE((SELECT t.price FROM t_time_price_items t WHERE t.timepriceid = ? AND t.itemid = "
            "c.item_id ORDER BY t.id LIMIT 1), c.price)";
        values->append(time_rule);
    }
    QString stock = "0";
    // Without a warehouse the stock column is the literal 0. With one, a missing temp_remains row
    // gives NULL, which cell_of reads as 0.
    if (source.warehouseid != 0) {
        stock = "(SELECT r.quantity FROM temp_remains r WHERE r.item_id = c.item_id AND r.warehouseid = ?)";
        values->append(source.warehouseid);
    }
    // inner_select runs after the price and stock values are appended because those subqueries
    // come before the FROM clause, and the values must follow the ? marks in text order.
    const QString inner = inner_select(source, filter, values);
    // SQL does not carry an ORDER BY inside a derived table through to the outer result, so the
    // outer query sorts again. Joining s_items as x gives the flags, so a row without an item gets
    // NULL flags that read as 0.
    return "SELECT c.pos_id, c.item_id, c.name, c.isgroup, " + price +
           ", c.division_id, x.weight, x.complex, x.isservice, "
           "(SELECT MIN(s.id) FROM s_certificates s WHERE s.itemid = c.item_id), "
           "EXISTS (SELECT 1 FROM d_stop_list d WHERE d.menu_item_id = c.item_id), " +
           stock + " FROM (" + inner +
           ") c LEFT JOIN s_items x ON x.id = c.item_id ORDER BY c.isgroup DESC, c.name";
}

// Reads the columns by position, so the order here must match cell_select's select list.
menu_struct cell_of(const QSqlQuery& row) {
    menu_struct cell;
    cell.pos_id = row.value(0).toInt();
    cell.item_id = row.value(1).toInt();
    cell.name = row.value(2).toString();
    cell.isgroup = row.value(3).toInt();
    cell.price = row.value(4).toDouble();  // NULL reads as 0
    cell.division_id = row.value(5).toInt();
    cell.weight = row.value(6).toInt();
    cell.complex = row.value(7).toInt();
    cell.isservice = row.value(8).toInt();
    cell.certificate_id = row.value(9).toInt();
    // certificate is derived from the smallest s_certificates id for the item; any nonzero id
    // marks the item as a certificate.
    cell.certificate = cell.certificate_id != 0 ? 1 : 0;
    cell.in_stop_list = row.value(10).toInt() != 0 ? 1 : 0;
    cell.remain_count = row.value(11).toDouble();
    return cell;
}

bool read_cells(const menu_source& source, const row_filter& filter, menu_store_type* cells, QString* error) {
    QVariantList values;
    // The active time-price rule is read on every query, so a rule that starts or ends between
    // queries takes effect on the next browse or search.
    const QString sql = cell_select(source, active_time_price_rule(source.prices()), filter, &values);
    QSqlQuery query(source.db);
    query.setForwardOnly(true);
    if (!exec_bound(query, sql, values)) {
        *error = sql_error_text(query.lastError());
        return false;
    }
    while (query.next()) {
        cells->push_back(cell_of(query));
    }
    return true;
}

// Builds one ? per id. Both callers return before this when no ids were found.
QString id_condition(const QList<int>& ids, QVariantList* values) {
    QStringList marks;
    for (const int id : ids) {
        marks << "?";
        values->append(id);
    }
    return "i.id IN (" + marks.join(", ") + ")";
}

bool search_index_ready(const menu_source& source) {
    // The index is used only on SQLite; other engines never see it.
    return is_sqlite(source.base_type) && table_exists(source.db, source.base_type, kSearchIndex);
}

// LIKE pattern of a contained fragment, its wildcards taken literally.
QString contained_pattern(const QString& text) {
    QString escaped = text;
    // '!' is the escape named in the ESCAPE '!' clauses, so it is doubled first; "50%" becomes
    // "%50!%%".
    escaped.replace("!", "!!").replace("%", "!%").replace("_", "!_");
    return "%" + escaped + "%";
}

// A fragment the search index can match, as its phrase; empty when the index cannot be used.
QString index_phrase(const menu_source& source, const QString& text) {
    // Fragments under three code points are left to the string matching because the trigram index
    // cannot match them. toUcs4 counts a surrogate pair once, so a three-letter word passes and a
    // two-letter one does not.
    if (!is_sqlite(source.base_type) || text.toUcs4().size() < kIndexedFragment ||
        !search_index_ready(source)) {
        return QString();
    }
    QString phrase = text;
    // The text is quoted as an FTS5 string, with inner quotes doubled, so it is matched as a
    // phrase and not read as query syntax.
    return "\"" + phrase.replace("\"", "\"\"") + "\"";
}

row_filter name_filter(const menu_source& source, const QString& text) {
    row_filter filter;
    filter.index_match = index_phrase(source, text);
    // Without an index phrase the search falls back to item_name_condition's LIKE or instr
    // condition.
    if (filter.index_match.isEmpty()) {
        filter.condition = item_name_condition(source, text, &filter.values);
    }
    return filter;
}

row_filter articul_filter(const menu_source& source, const QString& text) {
    row_filter filter;
    if (is_mysql(source.base_type)) {
        // MySQL finds the articul anywhere with LIKE; SQLite looks for the upper-cased text in the
        // upper-cased articul. Both forms leave groups out.
        filter.condition = "i.articul LIKE ? ESCAPE '!' AND COALESCE(i.isgroup, 0) = 0";
        filter.values = {contained_pattern(text)};
    } else {
        filter.condition = "instr(upper(i.articul), ?) > 0 AND COALESCE(i.isgroup, 0) = 0";
        filter.values = {text.toUpper()};
    }
    return filter;
}

// The filter of a search; false with *error when the keys could not be read. *none: nothing can match.
bool search_filter(const menu_source& source, const QString& text, menu_search_type type, row_filter* filter,
                   bool* none, QString* error) {
    *none = false;
    if (type == menu_search_type::name) {
        *filter = name_filter(source, text);
    } else if (type == menu_search_type::articul) {
        *filter = articul_filter(source, text);
    } else {
        // Barcode, PLU and code searches first resolve the key to item ids and then select those
        // items; every other type is treated as code.
        const lookup_key kind = type == menu_search_type::barcode ? lookup_key::barcode
                                : type == menu_search_type::plu   ? lookup_key::plu
                                                                  : lookup_key::code;
        QList<int> ids;
        if (!find_item_ids(source, kind, text, &ids, error)) {
            return false;
        }
        // No ids means nothing can match, so menu_sql skips the cell query and returns true with
        // an empty menu.
        if (ids.isEmpty()) {
            *none = true;
            return true;
        }
        filter->condition = id_condition(ids, &filter->values);
        if (type == menu_search_type::code) {
            // Only the code search leaves groups out; barcode and PLU ids are taken as found.
            filter->condition += " AND COALESCE(i.isgroup, 0) = 0";
        }
    }
    // Every search keeps only rows with an item behind them and is capped at kMenuSearchLimit
    // rows.
    filter->items_only = true;
    filter->limited = true;
    return true;
}

void browse_filter(int parent_id, row_filter* filter, bool with_menu) {
    const QString column = with_menu ? "m.parentid" : "i.parentid";
    // Rows loaded from the cloud keep an empty parent as NULL: they belong to the top level.
    filter->condition = parent_id == 0 ? "(" + column + " = 0 OR " + column + " IS NULL)" : column + " = ?";
    // The top level binds no value, so filter->values stays empty for parent 0.
    if (parent_id != 0) {
        filter->values = {parent_id};
    }
}

bool run_statement(QSqlDatabase db, const QString& sql, QString* error) {
    QSqlQuery query(db);
    if (!query.exec(sql)) {
        *error = sql_error_text(query.lastError());
        return false;
    }
    return true;
}
}  // namespace

menu_source menu_source_for(QSqlDatabase db, const app_state& state, const ap_config_struct& config) {
    // The source copies the base type, idap, menu id and warehouse at this moment; later changes
    // to state or config do not reach it.
    return {db, state.base_type, state.idap.load(), config.menu_id, config.warehouseid};
}

bool find_item_ids(const menu_source& source, lookup_key kind, const QString& key, QList<int>* ids,
                   QString* error) {
    QString sql;
    QVariantList values;
    switch (kind) {
        case lookup_key::barcode:
            // A barcode matches the item's main barcode or any barcode in s_shtrih, and UNION
            // drops an id found both ways.
            sql =
                "SELECT id FROM s_items WHERE mainShtrih = ? UNION SELECT itemid FROM s_shtrih WHERE shtrih "
                "= ?";
            values = {key, key};
            break;
        case lookup_key::code:
            sql = "SELECT id FROM s_items WHERE idout = ?";
            values = {key};
            break;
        case lookup_key::plu: {
            // A text that is no number would compare equal to 0 on MySQL.
            bool number = false;
            // A PLU that is no integer finds nothing: the function returns true with ids empty.
            const int plu = key.trimmed().toInt(&number);
            if (!number) {
                return true;
            }
            sql = "SELECT id FROM s_items WHERE plu = ?";
            values = {plu};
            break;
        }
    }
    QSqlQuery query(source.db);
    query.setForwardOnly(true);
    if (!exec_bound(query, sql, values)) {
        *error = sql_error_text(query.lastError());
        return false;
    }
    while (query.next()) {
        // NULL ids are skipped instead of being read as 0.
        if (!query.value(0).isNull()) {
            ids->append(query.value(0).toInt());
        }
    }
    return true;
}

QString item_name_condition(const menu_source& source, const QString& text, QVariantList* values) {
    if (is_mysql(source.base_type)) {
        // The columns' collation compares without case.
        values->append({contained_pattern(text), contained_pattern(text)});
        return "(i.name LIKE ? ESCAPE '!' OR i.articul LIKE ? ESCAPE '!')";
    }
    // On SQLite the index is used through a rowid subquery when it can be. Otherwise instr looks
    // for the upper-cased text in search_item_name or in the upper-cased articul.
    const QString phrase = index_phrase(source, text);
    if (!phrase.isEmpty()) {
        values->append(phrase);
        return QString("i.id IN (SELECT rowid FROM %1 WHERE %1 MATCH ?)").arg(kSearchIndex);
    }
    const QString upper = text.toUpper();
    values->append({upper, upper});
    return "(instr(i.search_item_name, ?) > 0 OR instr(upper(i.articul), ?) > 0)";
}

bool menu_breadcrumbs(const menu_source& source, int group_id, menu_store_type* cells, QString* error) {
    cells->clear();
    // Group 0 is the top level, which has no path and not even the "Все" cell.
    if (group_id == 0) {
        return true;
    }
    const QString sql = source.menu_id != 0
                            ? "SELECT id, parentid, name, itemid FROM t_menu_items WHERE id = ? "
                              "AND menuid = ?"
                            : "SELECT id, parentid, name, id FROM s_items WHERE id = ?";
    QSqlQuery query(source.db);
    query.setForwardOnly(true);
    QSet<int> seen;
    menu_store_type path;
    // Walks parentid upward until it reaches the top (0), meets a group already visited, or has
    // taken kMaxGroupDepth steps. A looping tree therefore ends with a partial path and does not
    // hang.
    for (int id = group_id; id != 0 && !seen.contains(id) && seen.size() < kMaxGroupDepth;) {
        seen.insert(id);
        QVariantList values{id};
        if (source.menu_id != 0) {
            values.append(source.menu_id);
        }
        if (!exec_bound(query, sql, values)) {
            *error = sql_error_text(query.lastError());
            return false;
        }
        if (!query.next()) {
            // A missing row ends the walk, and the path read so far is kept.
            break;
        }
        menu_struct cell;
        cell.pos_id = query.value(0).toInt();
        cell.name = query.value(2).toString();
        cell.item_id = query.value(3).toInt();
        cell.isgroup = 1;
        cell.division_id = -1;
        // Each parent is inserted in front, so the path reads from the top level down to group_id.
        path.insert(path.begin(), cell);
        id = query.value(1).toInt();
    }
    menu_struct all;
    all.name = "Все";
    all.isgroup = 1;
    all.division_id = -1;
    // The result is the "Все" cell followed by the path, for example Все, Drinks, Tea; every cell
    // is a group, so touching it browses there.
    cells->push_back(all);
    cells->insert(cells->end(), path.begin(), path.end());
    return true;
}

bool menu_sql(const menu_source& source, menu_store_type& cells, int parent_id, const QString& search_text,
              menu_search_type type) {
    // The result is cleared first and again on any failure, so callers never see a partial menu.
    cells.clear();
    QString error;
    bool ok = true;
    if (search_text.isEmpty()) {
        row_filter filter;
        browse_filter(parent_id, &filter, source.menu_id != 0);
        ok =
            menu_breadcrumbs(source, parent_id, &cells, &error) && read_cells(source, filter, &cells, &error);
    } else {
        row_filter filter;
        bool none = false;
        ok = search_filter(source, search_text, type, &filter, &none, &error) &&
             (none || read_cells(source, filter, &cells, &error));
    }
    if (!ok) {
        cells.clear();
        append_error_log("QSqlError", "Ошибка выполнения запроса при выборе меню! " + error);
    }
    return ok;
}

double get_remain_count(const menu_source& source, int item_id) {
    // No warehouse, a failed query and a missing row all give 0, so a 0 cannot tell an empty stock
    // from missing data.
    if (source.warehouseid == 0) {
        return 0;
    }
    QSqlQuery query(source.db);
    query.setForwardOnly(true);
    if (!exec_bound(query, "SELECT quantity FROM temp_remains WHERE item_id = ? AND warehouseid = ?",
                    {item_id, source.warehouseid})) {
        append_error_log("QSqlError",
                         "Ошибка при выборе остатков для товара... " + sql_error_text(query.lastError()));
        return 0;
    }
    return query.next() ? query.value(0).toDouble() : 0;
}

bool lookup_items(const menu_source& source, lookup_key kind, const QString& key, menu_store_type* rows,
                  QString* error) {
    rows->clear();
    QList<int> ids;
    if (!find_item_ids(source, kind, key, &ids, error)) {
        return false;
    }
    // No ids found: true, with rows empty.
    if (ids.isEmpty()) {
        return true;
    }
    row_filter filter;
    // Lookups take items only, never groups, and ignore i_useInMenu. With a menu, they still need
    // a row of that menu, because items_only joins t_menu_items.
    filter.condition = id_condition(ids, &filter.values) + " AND COALESCE(i.isgroup, 0) = 0";
    filter.items_only = true;
    filter.needs_menu_flag = false;
    return read_cells(source, filter, rows, error);
}

bool ensure_menu_search_index(QSqlDatabase db, const QString& base_type, QString* error) {
    // Only SQLite gets the index, and an existing s_items_search table is left as it is.
    if (!is_sqlite(base_type) || table_exists(db, base_type, kSearchIndex)) {
        return true;
    }
    if (!table_exists(db, base_type, "s_items")) {
        *error = "таблица s_items отсутствует в локальной базе";
        return false;
    }
    // The index keeps its own copy of the texts of the items that are not deleted, so that a search
    // never reads the items it does not show; the triggers tell it of every change, whoever writes.
    const QStringList statements = {
        "CREATE VIRTUAL TABLE s_items_search USING fts5(search_item_name, articul, tokenize='trigram')",
        "CREATE TRIGGER s_items_search_insert AFTER INSERT ON s_items BEGIN "
        "DELETE FROM s_items_search WHERE rowid = new.id; "
        "INSERT INTO s_items_search (rowid, search_item_name, articul) SELECT new.id, new.search_item_name, "
        "new.articul WHERE COALESCE(new.mark_deleted, 0) = 0; END",
        "CREATE TRIGGER s_items_search_delete AFTER DELETE ON s_items BEGIN "
        "DELETE FROM s_items_search WHERE rowid = old.id; END",
        "CREATE TRIGGER s_items_search_update AFTER UPDATE OF id, search_item_name, articul, mark_deleted "
        "ON s_items BEGIN "
        "DELETE FROM s_items_search WHERE rowid = old.id; "
        "INSERT INTO s_items_search (rowid, search_item_name, articul) SELECT new.id, new.search_item_name, "
        "new.articul WHERE COALESCE(new.mark_deleted, 0) = 0; END",
        "INSERT INTO s_items_search (rowid, search_item_name, articul) SELECT id, search_item_name, articul "
        "FROM s_items WHERE COALESCE(mark_deleted, 0) = 0",
    };
    // The table, the three triggers and the first fill run in one transaction. A failure rolls
    // back to no index, and the next call tries again.
    if (!run_statement(db, sql_begin_transaction(base_type), error)) {
        return false;
    }
    for (const QString& sql : statements) {
        if (!run_statement(db, sql, error)) {
            QString ignored;
            // The rollback's own error is dropped, so *error keeps the failing statement's
            // message.
            run_statement(db, "ROLLBACK", &ignored);
            return false;
        }
    }
    return run_statement(db, "COMMIT", error);
}
