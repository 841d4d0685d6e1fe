/*
 * Drives the flow that follows an unknown barcode. It asks whether to add the item, searches the
 * global catalogue over HTTP, and lets the user pick a found item and edit its name and price. It
 * then adds the item to the catalogue and writes the returned row into the local s_items. open
 * resets the state and shows the question panel; each button moves panel_ and emits changed so a
 * view can redraw, and every path ends in finish, which emits done. Replies are lines of fields
 * separated by '~', and a first field of "false" marks a refusal with its text in the second
 * field.
 */
#include "sales/tfm_strihform.h"

#include <QSqlQuery>

#include "cloud/form_encoding.h"
#include "cloud/tdm_http.h"
#include "data/bound_query.h"
#include "data/diag_log.h"
#include "data/schema_guard.h"
#include "ui/dialogs.h"

namespace {
const char* const kFindPath = "/front/php_local/global_items/find_in_global.php";
const char* const kAddPath = "/front/php_local/global_items/add_in_back.php";
constexpr int kLimitMs = 10000;
constexpr int kDictionaryGroup = 5;
const char* const kItemsTable = "s_items";

const char* built_in_text(TFM_STRIHFORM::text_entry entry) {
    switch (entry) {
        case TFM_STRIHFORM::question_text:
            return "Товар не найден хотите добавить?";
        case TFM_STRIHFORM::yes_caption:
            return "Да";
        case TFM_STRIHFORM::read_caption:
            return "Прочитано";
        case TFM_STRIHFORM::no_caption:
            return "Нет";
        case TFM_STRIHFORM::searching_text:
            return "Поиск...";
        case TFM_STRIHFORM::choose_text:
            return "Выберите товар и нажмите добавить";
        case TFM_STRIHFORM::name_column:
            return "Наименование";
        case TFM_STRIHFORM::price_column:
            return "Цена";
        case TFM_STRIHFORM::add_caption:
            return "Добавить";
        case TFM_STRIHFORM::cancel_caption:
            return "Отменить";
        case TFM_STRIHFORM::set_price_text:
            return "Установите Вашу цену товара";
        case TFM_STRIHFORM::name_label:
            return "Название:";
        case TFM_STRIHFORM::price_label:
            return "Цена:";
        case TFM_STRIHFORM::save_caption:
            return "Сохранить";
        case TFM_STRIHFORM::close_caption:
            return "Закрыть";
        case TFM_STRIHFORM::error_prefix:
            return "Ошибка: ";
        case TFM_STRIHFORM::keypad_title:
            return "Введите цену товара";
        case TFM_STRIHFORM::general_error_text:
            return "Не удалось получить ответ сервера. Повторите попытку позже.";
        case TFM_STRIHFORM::success_text:
            return "Товар успешно добавлен!";
        case TFM_STRIHFORM::insert_failure_text:
            return "Товар создан в облаке, но не записан на этом компьютере. Выполните синхронизацию.";
    }
    return "";
}

// An empty text becomes a null QString variant, so the bound column gets NULL rather than an empty
// string.
QVariant bound_text(const QString& value) {
    return value.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : QVariant(value);
}
}  // namespace

QStringList global_catalogue_records(const QString& reply) {
    QStringList records;
    // Splits on the two characters backslash and n as they appear in the reply text, not on a
    // newline; blank records are dropped.
    for (const QString& record : reply.split("\\n")) {
        const QString trimmed = record.trimmed();
        if (!trimmed.isEmpty()) {
            records << trimmed;
        }
    }
    return records;
}

// Keeps at most two digits after the first point: "12.3456" becomes "12.34", while "12.3" and "12"
// stay as they are.
QString global_catalogue_price(const QString& price) {
    const qsizetype point = price.indexOf('.');
    return point < 0 ? price : price.left(point + 3);
}

TFM_STRIHFORM::TFM_STRIHFORM(TDM_HTTP& http, QSqlDatabase db, QString base_type,
                             const interface_dictionary* dictionary, QObject* parent)
    : QObject(parent), http_(http), db_(db), base_type_(std::move(base_type)), dictionary_(dictionary) {}

QString TFM_STRIHFORM::text(text_entry entry) const {
    return dictionary_caption(dictionary_, kDictionaryGroup, entry, QString::fromUtf8(built_in_text(entry)));
}

bool TFM_STRIHFORM::open(const QString& barcode) {
    barcode_ = barcode.trimmed();
    // A blank barcode returns false and leaves the previous state untouched.
    if (barcode_.isEmpty()) {
        return false;
    }
    items_.clear();
    current_row_ = -1;
    edt_name.clear();
    edt_price.clear();
    result_text_.clear();
    finished_ = false;
    added_ = false;
    show_panel(panel::question);
    return true;
}

void TFM_STRIHFORM::show_panel(panel shown) {
    panel_ = shown;
    emit changed();
}

void TFM_STRIHFORM::show_result(const QString& text) {
    result_text_ = text;
    show_panel(panel::result);
}

void TFM_STRIHFORM::finish() {
    finished_ = true;
    // Only a result equal to the success text counts as added, so an error, a cancel or a cleared
    // result all report false.
    added_ = !result_text_.isEmpty() && result_text_ == text(success_text);
    emit done(added_);
}

void TFM_STRIHFORM::btn_yesClick() {
    show_panel(panel::search);
    search();
}

void TFM_STRIHFORM::btn_noClick() {
    finish();
}

void TFM_STRIHFORM::btn_readClick() {
    // Clearing the result first makes finish report false even after a successful add;
    // btn_closeClick keeps the result.
    result_text_.clear();
    finish();
}

void TFM_STRIHFORM::search() {
    // A failed authorisation shows the general error and sends no request.
    if (!http_.auth(db_)) {
        show_result(text(general_error_text));
        return;
    }
    const QStringList records = global_catalogue_records(
        http_.postQuery(kFindPath, {form_line("mainShtrih", barcode_)}, {}, kLimitMs));
    if (records.isEmpty()) {
        show_result(text(general_error_text));
        return;
    }
    const QStringList first = records.first().split('~');
    // The refusal's text is value(1), which is empty when the reply has no second field.
    if (first.first() == "false") {
        show_result(text(error_prefix) + first.value(1));
        return;
    }
    QList<found_item> found;
    for (const QString& record : records) {
        const QStringList fields = record.split('~');
        // Anything else is a failure text of the transport, not a catalogue record.
        if (fields.size() < 2) {
            diag_log("Ошибка при поиске товара в глобальной базе... " + record);
            show_result(text(general_error_text));
            return;
        }
        found.append({fields.at(0), global_catalogue_price(fields.at(1))});
    }
    items_ = found;
    // The first found item is preselected, so the save panel always starts with a name and a
    // price.
    select_row(0);
    show_panel(panel::items);
}

void TFM_STRIHFORM::select_row(int row) {
    if (row < 0 || row >= items_.size()) {
        return;
    }
    current_row_ = row;
    edt_name = items_.at(row).name;
    edt_price = items_.at(row).price;
    emit changed();
}

void TFM_STRIHFORM::btn_addClick() {
    // With no selected row, the save panel is not shown.
    if (current_row_ < 0 || current_row_ >= items_.size()) {
        return;
    }
    show_panel(panel::save);
}

void TFM_STRIHFORM::btn_cancel_itemsClick() {
    finish();
}

void TFM_STRIHFORM::edt_nameClick() {
    const QString typed = ask_text(text(name_label));
    // An empty answer restores the selected item's name; value() gives an empty name when no row
    // is selected.
    edt_name = typed.isEmpty() ? items_.value(current_row_).name : typed;
    emit changed();
}

void TFM_STRIHFORM::edt_priceClick() {
    const QString row_price = items_.value(current_row_).price;
    // As with the name, an empty keypad answer falls back to the catalogue price.
    const QString typed = ask_keypad(row_price, false, text(keypad_title), true);
    edt_price = typed.isEmpty() ? row_price : typed;
    emit changed();
}

void TFM_STRIHFORM::btn_saveClick() {
    const QStringList records = global_catalogue_records(http_.postQuery(
        kAddPath,
        {form_line("mainShtrih", barcode_), form_line("name", edt_name), form_line("price", edt_price)}, {},
        kLimitMs));
    if (records.isEmpty()) {
        show_result(text(general_error_text));
        return;
    }
    const QStringList first = records.first().split('~');
    // A refusal is shown as a message and the save panel stays open, so the user can change the
    // fields and save again.
    if (first.first() == "false") {
        show_message(text(error_prefix) + first.value(1));
        return;
    }
    // The reply carries the created row. If the local insert fails, the result still tells the
    // user to synchronise.
    show_result(text(insert_item(records) ? success_text : insert_failure_text));
}

void TFM_STRIHFORM::btn_cancel_saveClick() {
    show_panel(panel::items);
}

void TFM_STRIHFORM::btn_closeClick() {
    finish();
}

bool TFM_STRIHFORM::insert_item(const QStringList& records) {
    QStringList columns;
    QVariantList values;
    QString name;
    for (const QString& record : records) {
        // Each record must be "column~value" with a non-empty column before the first '~'; the
        // value may contain further '~'.
        const qsizetype tilde = record.indexOf('~');
        const QString column = tilde > 0 ? record.left(tilde).trimmed() : QString();
        // A record without a column, or a column given twice in any letter case, rejects the whole
        // reply.
        if (column.isEmpty() || columns.contains(column, Qt::CaseInsensitive)) {
            diag_log("Ошибка в ответе при добавлении товара... " + record);
            return false;
        }
        columns << column;
        values << bound_text(record.mid(tilde + 1));
        if (column.compare("name", Qt::CaseInsensitive) == 0) {
            name = record.mid(tilde + 1);
        }
    }
    // check_columns names the columns it refuses, and any refusal stops the insert.
    const QString refused = check_columns(db_, base_type_, kItemsTable, columns);
    if (!refused.isEmpty()) {
        diag_log("Ошибка при добавлении товара... " + refused);
        return false;
    }
    // The local upper-case copy the name search reads.
    const QString search_column = "search_item_name";
    // The search column is added only when the reply did not set it and the local table has it.
    // Its value is the upper-cased name, which is empty when the reply had no name column and is
    // then bound as NULL.
    if (!columns.contains(search_column, Qt::CaseInsensitive) &&
        table_columns(db_, base_type_, kItemsTable).contains(search_column, Qt::CaseInsensitive)) {
        columns << search_column;
        values << bound_text(name.toUpper());
    }
    QStringList quoted;
    for (const QString& column : columns) {
        // Column names come from the server reply and are wrapped in backticks; each value gets
        // its own placeholder, in the same order.
        quoted << "`" + column + "`";
    }
    const QString sql = QString("INSERT INTO `%1` (%2) VALUES (%3)")
                            .arg(kItemsTable, quoted.join(", "), QStringList(columns.size(), "?").join(", "));
    QSqlQuery query(db_);
    if (!exec_bound(query, sql, values)) {
        diag_log("Ошибка при добавлении товара... " + sql_error_text(query.lastError()));
        return false;
    }
    return true;
}
