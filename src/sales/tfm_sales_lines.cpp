// The sales screen's line editing: adding, deleting and refusing, repeating, quantity, price, notes,
// materials and the line percents.
#include <QSqlQuery>
#include <algorithm>

#include "data/action_log.h"
#include "data/app_state.h"
#include "data/diag_log.h"
#include "data/error_log.h"
#include "data/formats.h"
#include "data/outlet_config.h"
#include "data/strange_actions.h"
#include "data/tdm_base.h"
#include "sales/discounts_manual.h"
#include "sales/order_followups.h"
#include "sales/order_texts.h"
#include "sales/price_choice.h"
#include "sales/price_zero_block.h"
#include "sales/pricing.h"
#include "sales/pricing_rights.h"
#include "sales/tdm_work_base.h"
#include "sales/tfm_sales.h"
#include "ui/dialogs.h"

namespace {
constexpr int kRemovalLogType = 5;
constexpr int kRefusalLogType = 4;

// A positive amount typed on the keypad; nothing for anything else (a cancelled prompt answers the
// initial "0").
std::optional<double> typed_amount(const QString& prompt, bool decimals, const QString& initial = "0") {
    bool ok = false;
    const double amount = str_to_float_any(ask_keypad(initial, false, prompt, decimals).trimmed(), &ok);
    if (!ok || amount <= 0) {
        return std::nullopt;
    }
    return amount;
}

QString display_name_with_note(const order_table_struct& line) {
    return line.note.isEmpty() ? line.prot_item_name : line.prot_item_name + "(" + line.note + ")";
}
}  // namespace

bool TFM_SALES::rights_or_refuse(const QString& right, const QString& password_name, const QString& title) {
    if (check_right(right, password_name, title)) {
        return true;
    }
    show_message("Не верный пароль!", QString(), true, false, QString(), 1500);
    return false;
}

QString TFM_SALES::operator_suffix() const {
    return " - " + state().emp_name;
}

bool TFM_SALES::current_line(order_table_struct** line) {
    if (order_table.empty()) {
        show_message("Не выбрана позиция!");
        return false;
    }
    selected_row = std::clamp(selected_row, 0, static_cast<int>(order_table.size()) - 1);
    *line = &order_table[selected_row];
    return true;
}

void TFM_SALES::after_lines_changed(int row) {
    was_modyfied_h = true;
    was_modyfied_t = true;
    selected_row = row;
    redraw();
    if (order_table.empty()) {
        tmr_clear_display.start();
    }
}

bool TFM_SALES::check_stock(const order_table_struct& line, double new_quantity) {
    if (config().warn_about_remains != 1 || line.isservice == 1) {
        return true;
    }
    double in_order = new_quantity;
    for (int row = 0; row < static_cast<int>(order_table.size()); ++row) {
        if (row != selected_row && order_table[row].item_id == line.item_id) {
            in_order += order_table[row].count;
        }
    }
    if (line.remain_count >= in_order) {
        return true;
    }
    if (config().not_allow_negative_remains_sale == 1) {
        show_message(line.prot_item_name + " нехватает на складе!");
        return false;
    }
    return show_message(line.prot_item_name + " выбрали (" + order_number_text(new_quantity) +
                            ") больше чем есть на складе (" + order_number_text(line.remain_count) +
                            ") ... Хотите продолжить?",
                        "dlg");
}

// --- Adding

bool TFM_SALES::add_to_order_table(const sales_item& item, const complex_array_type& elements,
                                   const QString& unit_name, int unit_id, int certificate_instance,
                                   double price, double quantity) {
    if (!allowed("pnl_menu") && !allowed("btn_shtrih")) {
        return false;
    }
    const ap_config_struct& c = config();
    if (!zero_price_allowed(c, item.price, item.complex == 1)) {
        return false;
    }
    double line_price = price;
    if (item.complex != 1 && unit_id < 1) {
        const price_source source{work_.base().dbConnect(), state().base_type, state().idap.load(),
                                  c.menu_id};
        const std::optional<price_choice> chosen = choose_line_price(source, c, item.item_id, item.price);
        if (!chosen) {
            return false;
        }
        line_price = chosen->price;
    }

    order_table_struct line;
    line.pos_id = item.pos_id;
    line.item_id = item.item_id;
    line.item_name = item.name;
    if (item.complex == 1) {
        QStringList names;
        for (const complex_array& element : elements) {
            names.append(element.item_name);
        }
        line.item_name += " (" + names.join(",") + ")";
    } else if (!unit_name.isEmpty()) {
        line.item_name += " (" + unit_name + ")";
    }
    line.prot_item_name = item.name;
    line.division_id = item.division_id;
    line.weight = item.weight;
    line.complex = item.complex;
    line.isservice = item.isservice;
    line.count = quantity;
    line.price = line_price;
    line.sum = quantity * line_price;
    line.certificate_id = certificate_instance;
    line.remain_count = item.remain_count;
    line.measure_id = unit_id >= 1 ? unit_id : 0;
    for (int index = 0; index < static_cast<int>(elements.size()); ++index) {
        complex_array element = elements[index];
        element.pos_id = index;
        element.parent_id = 0;
        element.printed = 0;
        element.status = 0;
        element.measure_id = 0;
        line.complex_array.push_back(element);
    }
    order_table.push_back(line);
    selected_row = static_cast<int>(order_table.size()) - 1;

    if (c.alwaysUseNote == 1 && line.complex != 1 && line.certificate_id == 0) {
        choose_note(selected_row);
    }
    recalculate();
    add_strange_action(strange_item_added, order_header.id, line.item_id, order_header.total_sum);
    was_modyfied_t = true;
    redraw();
    show_line_on_display(order_table.back());
    tmr_clear_display.stop();
    return true;
}

// --- Deleting and refusing

void TFM_SALES::btn_deleteMouseUp() {
    if (tag == 2 || !allowed("btn_delete")) {
        return;
    }
    order_table_struct* line = nullptr;
    if (!current_line(&line)) {
        return;
    }
    const int row = selected_row;
    const bool done = line->status == 0 ? delete_line(row) : refuse_line(row);
    if (done) {
        after_lines_changed(std::min(row, static_cast<int>(order_table.size()) - 1));
    }
}

bool TFM_SALES::delete_line(int row) {
    if (!rights_or_refuse("can_delete_row", "pwdDeleteFromOrder", "\"удаления из счета\"")) {
        return false;
    }
    const order_table_struct line = order_table[row];
    if (line.temp == 1 && order_header.id != 0) {
        const QString error = delete_deferred_item(line.item_id);
        if (!error.isEmpty()) {
            show_message("Произошла ошибка при удалении позиции в отложенном счете... " + error);
            return false;
        }
    }
    order_table.erase(order_table.begin() + row);
    add_action_log("Удаление позиции " + line.item_name + " в счете №" + QString::number(order_header.id) +
                       operator_suffix(),
                   kRemovalLogType);
    recalculate();
    add_strange_action(strange_item_removed, order_header.id, line.item_id, order_header.total_sum);
    return true;
}

QString TFM_SALES::delete_deferred_item(int item_id) {
    TDM_BASE& base = work_.base();
    if (!base.begin_transaction()) {
        return "BEGIN";
    }
    QList<int> rows;
    QString error;
    if (QSqlQuery* query =
            work_.run("SELECT id FROM t_order_temp WHERE orderid = ? AND itemid = ? AND parentid = 0",
                      {order_header.id, item_id}, &error)) {
        while (query->next()) {
            rows.append(query->value(0).toInt());
        }
        query->finish();
    }
    // Combo elements go with their line.
    for (int id : rows) {
        if (error.isEmpty()) {
            error = work_.write("DELETE FROM t_order_temp WHERE parentid = ?", {id});
        }
        if (error.isEmpty()) {
            error = work_.write("DELETE FROM t_order_temp WHERE id = ?", {id});
        }
    }
    if (error.isEmpty() && !base.commit_transaction()) {
        error = "COMMIT";
    }
    if (!error.isEmpty()) {
        base.rollback_transaction();
    }
    return error;
}

complex_array_type TFM_SALES::stored_elements(int line_id, double amount) {
    complex_array_type elements;
    QString error;
    QSqlQuery* query = work_.run(
        "SELECT t.itemid, t.printerid, t.price, t.note, t.measure_id, i.name FROM t_order t"
        " LEFT JOIN s_items i ON i.id = t.itemid WHERE t.parentid = ? ORDER BY t.id",
        {line_id}, &error);
    if (!query) {
        diag_log("Ошибка при чтении состава комбо " + error);
        return elements;
    }
    while (query->next()) {
        complex_array element;
        element.item_id = query->value(0).toInt();
        element.division_id = query->value(1).toInt();
        element.price = static_cast<int>(query->value(2).toDouble());
        element.note = query->value(3).toString();
        element.measure_id = query->value(4).toInt();
        element.item_name = query->value(5).toString();
        element.prot_item_name = element.item_name;
        element.count = amount;
        element.sum = element.count * element.price;
        elements.push_back(element);
    }
    query->finish();
    return elements;
}

bool TFM_SALES::refuse_line(int row) {
    if (!rights_or_refuse("can_refuse_row", "pwdrefuse", "\"Отказа\"")) {
        return false;
    }
    if (!show_message("Вы уверены, что хотите сделать отказ?", "dlg")) {
        return false;
    }
    const order_table_struct refused = order_table[row];
    if (refused.count == 0) {
        show_message("Эту позицию невозможно отказать!");
        return false;
    }
    double amount = 1;
    if (refused.count != 1) {
        const std::optional<double> typed =
            typed_amount("Введите кол-во отказываемых позиций", refused.weight == 1);
        if (!typed) {
            return false;
        }
        amount = *typed;
    }
    if (amount > refused.count) {
        show_message("Нельзя отказать большее количество товара чем есть на самом деле!");
        return false;
    }

    // The refusal cancels part of the stored line: its own row with the negated amount, percents and
    // proportional sums, pointing at the row it cancels.
    order_table_struct refusal;
    refusal.pos_id = refused.pos_id;
    refusal.item_id = refused.item_id;
    refusal.measure_id = refused.measure_id;
    refusal.item_name = refused.item_name;
    refusal.prot_item_name = refused.prot_item_name;
    refusal.note = refused.note;
    refusal.division_id = refused.division_id;
    refusal.complex = refused.complex;
    refusal.weight = refused.weight;
    refusal.isservice = refused.isservice;
    refusal.price = refused.price;
    refusal.count = -amount;
    refusal.sum = refusal.count * refusal.price;
    refusal.coocked = -refused.pos_id;
    refusal.discount_percent = -refused.discount_percent;
    refusal.service_percent = -refused.service_percent;
    refusal.new_discount = 1;
    refusal.new_service = 1;
    refusal.discount_sum = refused.discount_sum / refused.count * refusal.count;
    refusal.service_sum = refused.service_sum / refused.count * refusal.count;
    if (refused.complex == 1) {
        refusal.complex_array = stored_elements(refused.pos_id, refusal.count);
    }
    QSqlDatabase db = work_.base().dbConnect();
    order_header_struct refusal_header = order_header;
    order_table_type refusal_lines{refusal};
    recalculate_order(refusal_header, refusal_lines, db);

    // The screen's order stays as it was until the refusal is stored. The stored header totals only
    // what is stored: lines not yet saved stay out of it.
    order_header_struct header = order_header;
    order_table_type lines;
    for (int index = 0; index < static_cast<int>(order_table.size()); ++index) {
        if (order_table[index].status == 1) {
            lines.push_back(order_table[index]);
            if (index == row) {
                lines.back().count -= amount;
            }
        }
    }
    recalculate_order(header, lines, db);
    TDM_BASE& base = work_.base();
    if (!base.begin_transaction()) {
        return false;
    }
    if (work_.update_to_base(header, refusal_lines, order_target::orders, 1) == 0) {
        return false;
    }
    if (!base.commit_transaction()) {
        base.rollback_transaction();
        return false;
    }

    if (config().printsubord == 1) {
        const QString printed = order_followups().print_sub_ord(header.id, "refuse");
        if (printed != "ok") {
            const QString message =
                "Отказ произошел, но не распечатался чек, предупредите повара! " + printed;
            append_error_log("PrintError", message);
            show_message(message);
        }
    }
    add_strange_action(strange_refuse, header.id, refused.item_id, header.total_sum);
    add_action_log("Отказ от позиции " + refused.item_name + ", в количестве " + order_number_text(amount) +
                       ", в счете №" + QString::number(header.id) + operator_suffix(),
                   kRefusalLogType);

    // Lines not yet saved are not in the database: they are put back after the reload.
    before_refuse.clear();
    for (const order_table_struct& line : order_table) {
        if (line.status == 0) {
            before_refuse.push_back(line);
        }
    }
    init_form_show(header.id, order_target::orders, before_refuse);
    return true;
}

// --- Repeat, quantity, price

void TFM_SALES::btn_repeatMouseUp() {
    if (tag == 2 || tag == 5 || !allowed("btn_repeat")) {
        return;
    }
    order_table_struct* line = nullptr;
    if (!current_line(&line)) {
        return;
    }
    if (line->certificate_id != 0 || line->complex == 1) {
        return;
    }
    const std::optional<double> amount = typed_amount("Введите повторяемое количество", line->weight == 1);
    if (!amount) {
        return;
    }
    int row = selected_row;
    if (line->status == 1 || line->temp == 1) {
        order_table_struct repeated;
        repeated.pos_id = line->pos_id;
        repeated.item_id = line->item_id;
        repeated.division_id = line->division_id;
        repeated.item_name = line->item_name;
        repeated.prot_item_name = line->prot_item_name;
        repeated.note = line->note;
        repeated.price = line->price;
        repeated.weight = line->weight;
        repeated.measure_id = line->measure_id;
        repeated.isservice = line->isservice;
        repeated.remain_count = line->remain_count;
        repeated.count = *amount;
        repeated.sum = repeated.count * repeated.price;
        add_action_log("Повтор позиции " + line->item_name + " в количестве " + order_number_text(*amount) +
                           " в счете №" + QString::number(order_header.id) + operator_suffix(),
                       kRemovalLogType);
        order_table.push_back(repeated);
        row = static_cast<int>(order_table.size()) - 1;
    } else {
        if (!check_stock(*line, line->count + *amount)) {
            return;
        }
        line->count += *amount;
    }
    recalculate();
    was_modyfied_t = true;
    selected_row = row;
    redraw();
}

void TFM_SALES::btn_change_quantityClick() {
    if (!allowed("btn_change_quantity")) {
        return;
    }
    order_table_struct* line = nullptr;
    if (!current_line(&line)) {
        return;
    }
    if (line->status == 1) {
        show_message("Нельзя изменит количество у сохраненного товара!");
        return;
    }
    if (line->complex == 1) {
        show_message(
            "Нельзя изменять количество у комбо блюда! Количество выбирается при формировании кобмо-заказа с "
            "помощью кнопки \"Количество\"");
        return;
    }
    const std::optional<double> quantity =
        typed_amount("Введите кол-во", line->weight == 1, order_number_text(line->count));
    if (!quantity || !check_stock(*line, *quantity)) {
        return;
    }
    line->count = *quantity;
    recalculate();
    was_modyfied_t = true;
    redraw();
}

void TFM_SALES::btn_change_priceClick() {
    if (!allowed("btn_change_price")) {
        return;
    }
    order_table_struct* line = nullptr;
    if (!current_line(&line)) {
        return;
    }
    if (line->status == 1) {
        show_message("Нельзя изменить цену у сохраненного товара!");
        return;
    }
    if (!get_pwd_result("pwdChangePrice", "\"Изменение цены\"")) {
        show_message("Не верный пароль!", QString(), true, false, QString(), 1500);
        return;
    }
    bool ok = false;
    const double price = str_to_float_any(
        ask_keypad(order_number_text(line->price), false, "Введите цену", true).trimmed(), &ok);
    if (!ok || price < 0) {
        return;
    }
    // A typed price of nothing is a zero sale like any other.
    if (!zero_price_allowed(config(), price, line->complex == 1)) {
        return;
    }
    line->price = price;
    recalculate();
    was_modyfied_t = true;
    redraw();
}

// --- Notes

bool TFM_SALES::note_allowed(order_table_struct** line) {
    if (tag == 2 || tag == 5) {
        return false;
    }
    if (!current_line(line) || !check_right("can_change_note")) {
        return false;
    }
    if ((*line)->status == 1) {
        show_message("Позиция сохранена, установить примечание невозможно!");
        return false;
    }
    if ((*line)->complex == 1) {
        show_message("Нельзя установить примечание к комбо!");
        return false;
    }
    return true;
}

void TFM_SALES::set_note(order_table_struct& line, const QString& note) {
    line.note = note;
    line.item_name = display_name_with_note(line);
}

void TFM_SALES::btn_noteClick() {
    if (!allowed("btn_note")) {
        return;
    }
    order_table_struct* line = nullptr;
    if (!note_allowed(&line)) {
        return;
    }
    if (choose_note(selected_row)) {
        was_modyfied_t = true;
        redraw();
    }
}

bool TFM_SALES::choose_note(int row) {
    order_table_struct& line = order_table[row];
    const QString group =
        work_.get_value_by_id("parentid", "s_items", work_.base().dbConnect(), "0", line.item_id);
    row_choice_request request;
    request.columns = {"№", "Примечание"};
    request.rows.append(QStringList{"0", "Убрать примечания"});
    QList<QString> notes{QString()};
    QString error;
    if (QSqlQuery* query =
            work_.run("SELECT id, name FROM s_note WHERE itemid IN (?, 0, -2, ?) ORDER BY id DESC",
                      {line.item_id, group.toInt()}, &error)) {
        while (query->next()) {
            request.rows.append(QStringList{query->value(0).toString(), query->value(1).toString()});
            notes.append(query->value(1).toString());
        }
        query->finish();
    } else {
        diag_log("Ошибка при выборе примечаний " + error);
    }
    if (request.rows.size() == 1) {
        show_message("Нет примечаний!");
        return false;
    }
    const std::optional<int> chosen = choose_row(request);
    if (!chosen || *chosen < 0 || *chosen >= notes.size()) {
        return false;
    }
    if (*chosen == 0) {
        set_note(line, QString());
    } else {
        set_note(line, line.note.isEmpty() ? notes[*chosen] : line.note + ", " + notes[*chosen]);
    }
    return true;
}

void TFM_SALES::pnl_manual_noteClick() {
    if (!allowed("pnl_manual_note")) {
        return;
    }
    order_table_struct* line = nullptr;
    if (!note_allowed(&line)) {
        return;
    }
    // Closing the keyboard answers nothing: the note stays.
    const QString typed = ask_text();
    if (typed.isEmpty()) {
        return;
    }
    set_note(*line, typed);
    was_modyfied_t = true;
    redraw();
}

// --- Materials and line percents

void TFM_SALES::btn_materialsClick() {
    if (!allowed("btn_materials")) {
        return;
    }
    order_table_struct* line = nullptr;
    if (!current_line(&line)) {
        return;
    }
    if (line->complex == 1) {
        show_message("Вы пытаетесь добавить материалы в комбо позицию...");
        return;
    }
    if (line->isservice != 1) {
        show_message("Материалы можно добавить только в услугу...");
        return;
    }
    if (sales_screen_ports().choose_materials(*this, selected_row)) {
        recalculate();
        was_modyfied_t = true;
        redraw();
    }
}

void TFM_SALES::btn_manual_discountClick() {
    if (!allowed("btn_manual_discount")) {
        return;
    }
    StoredPositionDiscounts positions(work_.base().dbConnect());
    percent_edit edit{order_header, order_table, positions};
    if (change_line_discount(edit, order_table.empty() ? -1 : std::max(selected_row, 0))) {
        was_modyfied_t = true;
        redraw();
    }
}

void TFM_SALES::btn_manual_serviceClick() {
    if (!allowed("btn_manual_service")) {
        return;
    }
    StoredPositionDiscounts positions(work_.base().dbConnect());
    percent_edit edit{order_header, order_table, positions};
    if (change_line_service(edit, order_table.empty() ? -1 : std::max(selected_row, 0))) {
        was_modyfied_t = true;
        redraw();
    }
}

void TFM_SALES::btn_more_editsClick() {
    if (!allowed("btn_more_edits")) {
        return;
    }
    second_row_shown = !second_row_shown;
    emit changed();
}
