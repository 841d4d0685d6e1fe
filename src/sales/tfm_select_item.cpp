/*
 * Loads the picker's item list from s_items and keeps the highlighted row and the answer. load
 * replaces the rows and puts the highlight on the first row. Up, down and highlight move it only
 * within the rows. Select and cancel set finished and the answer, then emit done, which the view
 * waits for. Captions come from dictionary group 12, with the built-in Russian texts as fallbacks.
 */
#include "sales/tfm_select_item.h"

#include <QSqlQuery>
#include <algorithm>

#include "data/bound_query.h"
#include "data/diag_log.h"
#include "sales/menu_query.h"

namespace {
constexpr int kDictionaryGroup = 12;
}  // namespace

TFM_SELECT_ITEM::TFM_SELECT_ITEM(QSqlDatabase db, QString base_type, const interface_dictionary* dictionary,
                                 QObject* parent)
    : QObject(parent), db_(db), base_type_(std::move(base_type)), dictionary_(dictionary) {}

QString TFM_SELECT_ITEM::caption(int index, const char* built_in) const {
    return dictionary_caption(dictionary_, kDictionaryGroup, index, QString::fromUtf8(built_in));
}

QString TFM_SELECT_ITEM::caption_cancel() const {
    return caption(1, "Отмена");
}
QString TFM_SELECT_ITEM::caption_select() const {
    return caption(2, "Выбрать");
}
QString TFM_SELECT_ITEM::caption_up() const {
    return caption(3, "Вверх");
}
QString TFM_SELECT_ITEM::caption_down() const {
    return caption(4, "Вниз");
}
QString TFM_SELECT_ITEM::caption_search() const {
    return caption(5, "Поиск:");
}

bool TFM_SELECT_ITEM::load(const QString& search_text) {
    // The list is cleared before any query runs, so a failed load leaves an empty list rather than
    // the previous one.
    rows_.clear();
    current_ = 0;
    const menu_source source{db_, base_type_, 0, 0, 0};
    QString sql =
        "SELECT i.id, i.idout, i.mainShtrih, u.name, i.price, i.weight, COALESCE(i.isgroup, 0), i.name "
        "FROM s_items i LEFT JOIN s_units_of_measurement u ON u.id = i.measurement "
        "WHERE i.i_useInMenu = 1 AND COALESCE(i.mark_deleted, 0) = 0";
    QVariantList values;
    // With no search text the list holds every menu item, up to 1000 rows; a search switches to
    // kMenuSearchLimit.
    int limit = kMaxUnfilteredRows;
    const QString text = search_text.trimmed();
    if (!text.isEmpty()) {
        QList<int> ids;
        QString error;
        if (!find_item_ids(source, lookup_key::barcode, text, &ids, &error)) {
            diag_log("Ошибка выполнения запроса " + error);
            return false;
        }
        QString condition = item_name_condition(source, text, &values);
        // Barcode hits are joined to the name match with OR, so an item is found either by a
        // fragment of its name or by one of its barcodes. Each id adds one bound placeholder.
        for (const int id : ids) {
            condition += " OR i.id = ?";
            values << id;
        }
        sql += " AND (" + condition + ")";
        limit = kMenuSearchLimit;
    }
    // Groups (isgroup 1) sort ahead of items, and each part is sorted by name.
    sql += " ORDER BY COALESCE(i.isgroup, 0) DESC, i.name LIMIT " + QString::number(limit);
    QSqlQuery query(db_);
    query.setForwardOnly(true);
    if (!exec_bound(query, sql, values)) {
        diag_log("Ошибка выполнения запроса " + sql_error_text(query.lastError()));
        return false;
    }
    while (query.next()) {
        // The fields follow the SELECT's column order: idout becomes code, mainShtrih becomes
        // barcode and the unit's name becomes unit_name.
        rows_.append({query.value(0).toInt(), query.value(1).toString(), query.value(2).toString(),
                      query.value(3).toString(), query.value(4).toDouble(), query.value(5).toInt(),
                      query.value(6).toInt(), query.value(7).toString()});
    }
    return true;
}

void TFM_SELECT_ITEM::highlight(int row) {
    // Rows out of range are ignored, so "Вниз" on the last row, or any move on an empty list,
    // keeps the highlight where it is.
    if (row >= 0 && row < rows_.size()) {
        current_ = row;
    }
}

void TFM_SELECT_ITEM::btn_upClick() {
    highlight(std::max(current_ - 1, 0));
}

void TFM_SELECT_ITEM::btn_downClick() {
    highlight(current_ + 1);
}

void TFM_SELECT_ITEM::btn_selectClick() {
    // On an empty list or a group row nothing happens and the picker stays open.
    if (current_ < 0 || current_ >= rows_.size() || rows_.at(current_).isgroup == 1) {
        return;
    }
    chosen_ = true;
    chosen_id_ = rows_.at(current_).id;
    chosen_name_ = rows_.at(current_).name;
    finished_ = true;
    emit done(true);
}

void TFM_SELECT_ITEM::btn_cancelClick() {
    chosen_ = false;
    finished_ = true;
    emit done(false);
}
