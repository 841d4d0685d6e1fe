// The sales screen's order-level buttons: header fields, saving and printing, payment, leaving, and the
// tabs of deferred orders.
#include <QSqlQuery>
#include <algorithm>

#include "data/app_state.h"
#include "data/diag_log.h"
#include "data/outlet_config.h"
#include "data/settings_store.h"
#include "data/strange_actions.h"
#include "data/tdm_base.h"
#include "sales/discounts.h"
#include "sales/discounts_manual.h"
#include "sales/menu_captions.h"
#include "sales/money_display.h"
#include "sales/order_loading.h"
#include "sales/pricing.h"
#include "sales/tdm_work_base.h"
#include "sales/tfm_sales.h"
#include "ui/dialogs.h"

namespace {
bool keeps_waiter_form() {
    return read_setting("dont_close_waiter_form") == "1";
}

const char* const kCloseDeferredQuestion =
    "Вы действительно хотите закрыть отложенный счет? Данные будут потеряны!";
}  // namespace

// --- Header fields

void TFM_SALES::btn_clientClick() {
    if (!allowed("btn_client")) {
        return;
    }
    if (sales_screen_ports().choose_client(*this)) {
        recalculate();
        add_strange_action(strange_client_change, order_header.id, 0, order_header.total_sum);
        was_modyfied_h = true;
        redraw();
    }
}

void TFM_SALES::edt_clientClick() {
    if (!allowed("btn_client")) {
        return;
    }
    if (sales_screen_ports().client_by_card(*this, QString())) {
        recalculate();
        add_strange_action(strange_client_change, order_header.id, 0, order_header.total_sum);
        was_modyfied_h = true;
        redraw();
    }
}

void TFM_SALES::btn_tableClick() {
    if (!allowed("btn_table") || interface_mode() == 11) {
        return;
    }
    const std::optional<int> chosen = sales_screen_ports().choose_table(config().useTableDesign == 1);
    if (!chosen) {
        return;
    }
    int object_service = -1;
    QString error;
    if (QSqlQuery* query =
            work_.run("SELECT servicepercent FROM s_objects WHERE id = ?", {*chosen}, &error)) {
        if (query->next() && !query->value(0).isNull()) {
            object_service = query->value(0).toInt();
        }
        query->finish();
    }
    if (order_header.object_id != *chosen) {
        was_modyfied_h = true;
    }
    order_header.object_id = *chosen;
    apply_object_service(order_header, object_service, config());
    recalculate();
    redraw();
}

void TFM_SALES::btn_guest_countClick() {
    if (!allowed("btn_guest_count")) {
        return;
    }
    const QString typed =
        ask_keypad(QString::number(order_header.guest_count), false, "Введите кол-во гостей", false)
            .trimmed();
    bool whole = false;
    const int guests = typed.toInt(&whole);
    if (!whole) {
        show_message("'" + typed + "' is not a valid integer value");
        return;
    }
    order_header.guest_count = guests;
    was_modyfied_h = true;
    redraw();
}

void TFM_SALES::btn_employeeClick() {
    if (!allowed("btn_employee")) {
        return;
    }
    if (const std::optional<int> chosen = sales_screen_ports().choose_employee({6, 7, 8})) {
        order_header.employee_id = *chosen;
        was_modyfied_h = true;
        redraw();
    }
}

void TFM_SALES::btn_order_noteClick() {
    if (!allowed("btn_order_note")) {
        return;
    }
    const std::optional<QString> note = sales_screen_ports().edit_order_note(order_header.note);
    // A note cleared on the keyboard is a change too.
    if (!note || *note == order_header.note) {
        return;
    }
    order_header.note = *note;
    was_modyfied_h = true;
    redraw();
}

void TFM_SALES::btn_discountClick() {
    if (!allowed("btn_discount")) {
        return;
    }
    StoredPositionDiscounts positions(work_.base().dbConnect());
    percent_edit edit{order_header, order_table, positions};
    if (change_order_discount(edit)) {
        was_modyfied_h = true;
        redraw();
    }
}

void TFM_SALES::btn_serviceClick() {
    if (!allowed("btn_service")) {
        return;
    }
    StoredPositionDiscounts positions(work_.base().dbConnect());
    percent_edit edit{order_header, order_table, positions};
    if (change_order_service(edit)) {
        was_modyfied_h = true;
        redraw();
    }
}

// --- Lookups and the menu

void TFM_SALES::btn_shtrihClick() {
    const int mode = interface_mode();
    if (!allowed("btn_shtrih") || mode == 2 || mode == 5) {
        return;
    }
    QString text = barcode_text.trimmed();
    const bool client_card = read_setting("search_client_by_bc") == "1";
    if (text.isEmpty()) {
        text = ask_keypad(QString(), false,
                          client_card ? "Введите штрих-код клиента" : "Введите штрих-код товара")
                   .trimmed();
    }
    barcode_text.clear();
    if (!text.isEmpty()) {
        if (client_card) {
            if (sales_screen_ports().client_by_card(*this, text)) {
                recalculate();
                add_strange_action(strange_client_change, order_header.id, 0, order_header.total_sum);
                was_modyfied_h = true;
            }
        } else if (menu) {
            const barcode_result found = menu->item_bar_code(text, "barcode", menu_port());
            if (found == barcode_result::not_found && read_setting("search_in_global") == "1" &&
                sales_screen_ports().offer_global_catalogue(*this, text)) {
                menu->search(menu->search_text);
            }
        }
    }
    redraw();
}

void TFM_SALES::btn_code_searchClick() {
    const int mode = interface_mode();
    if (!allowed("btn_shtrih") || mode == 2 || mode == 5 || !menu) {
        return;
    }
    const QString code = ask_keypad(QString(), false, "Введите код").trimmed();
    if (!code.isEmpty()) {
        menu->item_bar_code(code, "code", menu_port());
    }
    redraw();
}

void TFM_SALES::search_changed(const QString& text) {
    search_text = text;
    if (allowed("pnl_search") && menu) {
        menu->search(text);
        menu_row = -1;
    }
    emit changed();
}

void TFM_SALES::set_search_type(int index) {
    if (!menu || index < 0 || index >= menu_search_type_captions().size()) {
        return;
    }
    menu->search_type = static_cast<menu_search_type>(index);
    if (!search_text.isEmpty()) {
        menu->search(search_text);
    }
    emit changed();
}

void TFM_SALES::set_menu_type(int type) {
    if (!menu || menu->menuType == type) {
        return;
    }
    menu->set_menu_type(type);
    // The search type applies to the list only, so a search shown reads again.
    if (!search_text.isEmpty()) {
        menu->search(search_text);
    }
    menu_row = -1;
    emit changed();
}

void TFM_SALES::select_menu_row(int row) {
    if (menu && row >= 0 && row < static_cast<int>(menu->menu_store.size())) {
        menu_row = row;
    }
}

void TFM_SALES::menu_page_up() {
    if (menu && menu->page_up()) {
        emit changed();
    }
}

void TFM_SALES::menu_page_down() {
    if (menu && menu->page_down()) {
        emit changed();
    }
}

void TFM_SALES::Image2Click() {
    if (!allowed("pnl_search") || !menu) {
        return;
    }
    const QString typed = ask_text();
    if (!typed.isEmpty()) {
        search_text = typed;
        menu->search(typed);
        emit changed();
    }
}

void TFM_SALES::btn_searchClick() {
    if (allowed("pnl_search") && menu) {
        search_text.clear();
        menu->clear_search();
        emit changed();
    }
}

void TFM_SALES::gridListMenuDblClickCell() {
    menu_click(menu_row);
}

// --- Buttons that open other screens

void TFM_SALES::btn_journalClick() {
    if (allowed("btn_journal")) {
        sales_screen_ports().open_journal(*this);
    }
}

void TFM_SALES::btn_giftClick() {
    if (allowed("btn_gift")) {
        sales_screen_ports().show_gifts(*this);
    }
}

void TFM_SALES::btn_requestClick() {
    if (allowed("btn_request")) {
        sales_screen_ports().send_request(*this);
    }
}

void TFM_SALES::btn_chat_saleClick() {
    if (allowed("btn_chat_sale")) {
        chat_badge.clear();
        sales_screen_ports().open_chat(*this);
        emit changed();
    }
}

// --- Saving, printing, paying, leaving

bool TFM_SALES::save_for_leaving(const QString& context) {
    saving_banner = true;
    emit changed();
    const bool saved = save_order_of_btn(work_, order, 0);
    saving_banner = false;
    if (!saved) {
        diag_log("Счет не сохранен: " + context);
    }
    redraw();
    return saved;
}

void TFM_SALES::btn_printClick() {
    if (!allowed("btn_print")) {
        return;
    }
    if (order_header.printed == 1) {
        show_message("Счет распечатан!");
        return;
    }
    if (config().rememberAboutDiscount == 1 &&
        !show_message("Вы установили скидку и количество гостей?", "dlg")) {
        return;
    }
    if (order_table.empty()) {
        show_message("Счет пуст!");
        return;
    }
    if (interface_mode() == 11 && sales_screen_ports().game_running(order_header.object_id)) {
        show_message("Нельзя распечатать счет пока не закрыта игра...", QString(), true, false, QString(),
                     30000);
        return;
    }
    saving_banner = true;
    emit changed();
    const bool printed = save_order_of_btn(work_, order, 1);
    saving_banner = false;
    if (!printed) {
        redraw();
        return;
    }
    add_strange_action(strange_bill_print, order_header.id, 0, order_header.total_sum);
    close_screen(kSalesBillPrinted);
}

void TFM_SALES::btn_payClick() {
    if (!allowed("btn_pay")) {
        return;
    }
    const ap_config_struct& c = config();
    if (c.warn_about_remains == 1) {
        QStringList short_lines;
        for (const order_table_struct& line : order_table) {
            double in_order = 0;
            for (const order_table_struct& other : order_table) {
                if (other.item_id == line.item_id) {
                    in_order += other.count;
                }
            }
            if (line.isservice != 1 && line.remain_count < in_order) {
                short_lines.append("\"" + line.item_name + "\"");
            }
        }
        if (!short_lines.isEmpty() &&
            !show_message(
                short_lines.join(", ") + " нехватает остатков на складе для продажи... Хотите продолжить?",
                "dlg")) {
            return;
        }
    }
    if (order_table.empty()) {
        show_message("Нельзя оплатить пустой счет!");
        return;
    }
    if (interface_mode() == 6 && order_header.employee_id == 0) {
        if (const std::optional<int> chosen = sales_screen_ports().choose_employee({6, 7, 8})) {
            order_header.employee_id = *chosen;
        }
        if (order_header.employee_id == 0 &&
            !show_message("Сотрудник не был выбран! Хотите продолжить?", "dlg")) {
            show_message("Выберите сотрудника!");
            redraw();
            return;
        }
    }
    if (c.rememberAboutDiscount == 1) {
        show_message("Проверьте, что установлена скидка\r\n и установлено количество гостей!");
    }
    if (c.displ_b == 1) {
        sales_screen_ports().show_on_display("Сумма к оплате:", QString::number(order_header.total_sum, 'f', 2));
    }
    double received = 0;
    double change = 0;
    if (!sales_screen_ports().pay_order(*this, &received, &change)) {
        redraw();
        return;
    }
    if (c.displ_b == 1) {
        sales_screen_ports().show_on_display("Внесено:" + QString::number(received, 'f', 2),
                                             "Сдача:" + QString::number(std::max(change, 0.0), 'f', 2));
        tmr_clear_display.start();
    }
    after_payment();
    // A guest bill that failed to print after the payment closes the screen, so the operator sees
    // the order again from the list.
    if (cur_modal_result == kSalesBillPrinted) {
        close_screen(kSalesBillPrinted);
    }
}

void TFM_SALES::btn_pay_offClick() {
    if (!allowed("btn_pay_off")) {
        return;
    }
    order_header_struct reloaded = order_header;
    if (!load_order_header(work_, order_header.id, reloaded, order_target::orders)) {
        show_message("Произошла непредвиденная ошибка при загрузке шапки счета.");
        return;
    }
    order_header = reloaded;
    if (config().displ_b == 1) {
        sales_screen_ports().show_on_display("Сумма к оплате:", QString::number(order_header.total_sum, 'f', 2));
    }
    if (!sales_screen_ports().pay_printed_order(*this)) {
        redraw();
        return;
    }
    add_strange_action(strange_payment, order_header.id, 0, order_header.total_sum);
    close_screen(keeps_waiter_form() ? kSalesLeftWithoutPrinting : kSalesBillPrinted);
}

void TFM_SALES::btn_backClick() {
    const int mode = interface_mode();
    if (!allowed("btn_back") || tag == 2 || tag == 5 || mode == 4 || mode == 6 || mode == 12) {
        return;
    }
    if (order_header.printed == 1 || save_for_leaving("btn_backClick")) {
        close_screen(kSalesLeftWithoutPrinting);
    }
}

bool TFM_SALES::closing_allowed() {
    const int mode = interface_mode();
    const bool guarded = mode == 3 || mode == 4 || mode == 6 || mode == 11;
    return !guarded || order_table.empty() ||
           rights_or_refuse("can_delete_row", "pwdDeleteFromOrder", "\"Закрытие открытого счета\"");
}

void TFM_SALES::btn_exitClick() {
    if (!allowed("btn_exit") || !closing_allowed()) {
        return;
    }
    if (tag == 2) {
        close_screen(kSalesLeftWithoutPrinting);
        return;
    }
    const int mode = interface_mode();
    if (mode == 4 || mode == 6) {
        const deferred_tab tab = tabs.empty() ? deferred_tab{} : tabs[active_tab];
        if (tab.order_id != 0) {
            if (!show_message(kCloseDeferredQuestion, "dlg")) {
                return;
            }
            Delete_temp_order(work_, tab.order_id);
        }
        if (tabs.size() < 3) {
            close_screen(kSalesLeftWithoutPrinting);
        } else {
            close_active_tab();
        }
        return;
    }
    if (order_header.printed == 0 && !save_for_leaving("btn_exitClick")) {
        return;
    }
    close_screen(keeps_waiter_form() ? kSalesLeftWithoutPrinting : kSalesBillPrinted);
}

bool TFM_SALES::close_query() {
    if (finished_) {
        return true;
    }
    if (!closing_allowed()) {
        return false;
    }
    close_screen(kSalesLeftWithoutPrinting);
    return true;
}

// --- Tabs of deferred orders

bool TFM_SALES::is_plus_tab(int index) const {
    return index >= 0 && index < static_cast<int>(tabs.size()) && tabs[index].order_id == 0 &&
           tabs[index].caption == "+";
}

void TFM_SALES::leave_tab() {
    const int id = save_order_to_temp(work_, order);
    if (id != 0) {
        tabs[active_tab] = {id, deferred_tab_caption(work_, id, order_header.employee_id)};
    }
}

void TFM_SALES::enter_tab(int index) {
    active_tab = index;
    reset_screen();
    inf_str = "Новый счет";
    const int id = tabs[index].order_id;
    if (id != 0) {
        init_form_show(id, order_target::deferred);
    }
    redraw();
}

void TFM_SALES::select_tab(int index) {
    if (!tabs_shown || index == active_tab || index < 0 || index >= static_cast<int>(tabs.size())) {
        return;
    }
    leave_tab();
    if (!is_plus_tab(index)) {
        enter_tab(index);
        return;
    }
    const int last_real = index - 1;
    if (last_real >= 0 && tabs[last_real].order_id != 0) {
        tabs.insert(tabs.begin() + index, deferred_tab{0, "Новый счет"});
        enter_tab(index);
    } else {
        enter_tab(std::max(last_real, 0));
    }
}

void TFM_SALES::close_active_tab() {
    tabs.erase(tabs.begin() + active_tab);
    int shown = std::max(active_tab - 1, 0);
    if (is_plus_tab(shown) && shown > 0) {
        --shown;
    }
    enter_tab(shown);
}

void TFM_SALES::after_payment() {
    if (tabs.empty()) {
        tabs = {deferred_tab{0, "Новый счет"}};
    }
    const int paid = tabs[active_tab].order_id;
    if (paid != 0) {
        Delete_temp_order(work_, paid);
    }
    if (tabs.size() < 3) {
        tabs[active_tab] = {0, "Новый счет"};
        enter_tab(active_tab);
    } else {
        close_active_tab();
    }
}
