/*
 * Runs the sales screen's logic without widgets: it opens one order in a mode, decides which named
 * controls are shown or enabled, loads the menu, fills the header texts and emits changed() for
 * the view to redraw. open() sets the order's state and starts the timers first. It then picks
 * new, request or existing-order setup, arranges the controls, restricts them for existing orders,
 * builds the menu and sets up the tabs of parked orders. Controls live in a hash keyed by object
 * name, where a missing or reset entry counts as visible and enabled. One screen at a time is
 * registered in a static pointer that current() returns. close_screen() stops the timers and
 * reports the result through finished_with().
 */
#include "sales/tfm_sales.h"

#include <QDateTime>
#include <QSqlQuery>
#include <algorithm>
#include <cmath>

#include "data/action_log.h"
#include "data/app_state.h"
#include "data/clock.h"
#include "data/formats.h"
#include "data/outlet_config.h"
#include "data/settings_store.h"
#include "data/tdm_base.h"
#include "sales/discounts.h"
#include "sales/menu_captions.h"
#include "sales/money.h"
#include "sales/money_display.h"
#include "sales/order_loading.h"
#include "sales/order_texts.h"
#include "sales/pricing.h"
#include "sales/tdm_work_base.h"
#include "ui/dialogs.h"

namespace {
// Function-local static pointer returned by reference, so the constructor and destructor can
// assign it and current() can read it.
TFM_SALES*& open_screen() {
    static TFM_SALES* screen = nullptr;
    return screen;
}

// Amounts this large do not fit the grid's columns and are left out rather than shown cut.
constexpr double kLargestShownAmount = 999999;

// Controls that are not buttons of the table but are shown or hidden with them.
const char* const kOtherControls[] = {"edt_shtrih", "pnl_search", "btn_search_type", "pc_orders", "pnl_menu"};

// A driver may hand back the column as a QDateTime or as text; text not matching "yyyy-MM-dd
// HH:mm:ss" gives an invalid QDateTime, which order_caption shows as "БЕЗДАТЫ".
QDateTime stored_date_time(const QVariant& value) {
    if (value.metaType().id() == QMetaType::QDateTime) {
        return value.toDateTime();
    }
    return QDateTime::fromString(value.toString(), "yyyy-MM-dd HH:mm:ss");
}
}  // namespace

// The titles are in the same order as the cells sales_grid_cells returns.
QStringList sales_grid_columns() {
    return {"№", "Наименование", "Кол-во", "Цена", "Сумма", "Ст", "Скидка Сервис"};
}

QString sales_quantity_text(double count) {
    if (count == std::trunc(count)) {
        return order_number_text(count);
    }
    return QString::number(count, 'f', 3);
}

// Builds one row's cells in column order; price and sum stay blank when above kLargestShownAmount,
// and the sum follows the configured rounding and format for the base type.
QStringList sales_grid_cells(const order_table_struct& line, int row, const ap_config_struct& config,
                             const QString& base_type) {
    const auto cents = [](double amount) { return plain_amount_text(round_to_cents(amount)); };
    const QString price = line.price > kLargestShownAmount ? QString() : plain_amount_text(line.price);
    const QString sum = line.sum > kLargestShownAmount
                            ? QString()
                            : format_sale_amount(line.sum, config.round_sale, config.format_sale, base_type);
    // Two lines in one cell, e.g. 10% discount worth 12.345 and 5% service worth 6 give "10% : "
    // plus 12.345 rounded to cents, then a line break and "5% : " plus 6 as cents.
    const QString percents = QString::number(line.discount_percent) + "%" + " : " + cents(line.discount_sum) +
                             "\r\n" + QString::number(line.service_percent) + "%" + " : " +
                             cents(line.service_sum);
    // The row number is passed in by the caller; status 0 is marked with "*" in the "Ст" column.
    return {QString::number(row),
            line.item_name,
            sales_quantity_text(line.count),
            price,
            sum,
            line.status == 0 ? QStringLiteral("*") : QString(),
            percents};
}

// Pairs an object name with its caption; the constructor also uses these names, together with
// kOtherControls, as the full set of registered controls.
const QList<QPair<QString, QString>>& TFM_SALES::control_captions() {
    static const QList<QPair<QString, QString>> captions = {
        {"btn_delete", "Удалить"},
        {"btn_repeat", "Повторить "},
        {"btn_materials", "Материалы"},
        {"btn_note", "Примечания"},
        {"btn_more_edits", "..."},
        {"pnl_manual_note", "Прим. ручные"},
        {"btn_order_note", "Прим. к счету"},
        {"btn_change_quantity", "Изм. кол-во"},
        {"btn_change_price", "Изм. цену"},
        {"btn_manual_discount", "Скидка"},
        {"btn_manual_service", "Сервис"},
        {"btn_discount", ""},
        {"btn_service", ""},
        {"btn_client", ""},
        {"btn_table", ""},
        {"btn_guest_count", ""},
        {"btn_employee", "Сотрудник"},
        {"btn_shtrih", "Штрих-код"},
        {"btn_print", "Печать счета"},
        {"btn_pay", "Оплата"},
        {"btn_pay_off", "Оплата"},
        {"btn_back", "Назад"},
        {"btn_exit", "Выход"},
        {"btn_journal", "Журнал"},
        {"btn_gift", "Подарок"},
        {"btn_request", "Заявка"},
        {"btn_chat_sale", "Чат"},
    };
    return captions;
}

// Only the first screen constructed while none is registered becomes current(); a later one is
// still built but current() keeps returning the first.
TFM_SALES::TFM_SALES(TDM_WORK_BASE& work, QObject* parent) : QObject(parent), work_(work) {
    if (!open_screen()) {
        open_screen() = this;
    }
    // The clock ticks each second, the customer display falls back to its idle text 10 s after
    // being started, and the chat count is polled every 10 s.
    tmr_time.setInterval(1000);
    tmr_clear_display.setInterval(10000);
    tmr_clear_display.setSingleShot(true);
    tmr_chat.setInterval(10000);
    tmrBot.setInterval(2000);
    connect(&tmr_time, &QTimer::timeout, this, &TFM_SALES::tmr_timeTimer);
    connect(&tmr_clear_display, &QTimer::timeout, this, &TFM_SALES::tmr_clear_displayTimer);
    connect(&tmr_chat, &QTimer::timeout, this, &TFM_SALES::tmr_chatTimer);
    // Each known control starts visible and enabled, so allowed() and control() find an entry for
    // it.
    for (const auto& [name, caption] : control_captions()) {
        controls_.insert(name, {});
    }
    for (const char* name : kOtherControls) {
        controls_.insert(name, {});
    }
}

// Unregisters only when this screen is the registered one, so destroying another screen leaves
// current() intact.
TFM_SALES::~TFM_SALES() {
    if (open_screen() == this) {
        open_screen() = nullptr;
    }
}

TFM_SALES* TFM_SALES::current() {
    return open_screen();
}

const ap_config_struct& TFM_SALES::config() const {
    return work_.config();
}
app_state& TFM_SALES::state() const {
    return work_.state();
}
int TFM_SALES::interface_mode() const {
    return work_.state().interface;
}

// A name never registered gets a default sales_control from value(), which is visible and enabled,
// so it is allowed.
bool TFM_SALES::allowed(const QString& name) const {
    const sales_control control = controls_.value(name);
    return control.visible && control.enabled;
}

// operator[] inserts the name if it is not yet in the hash, so any string becomes a control here.
void TFM_SALES::set_visible(const QString& name, bool visible) {
    controls_[name].visible = visible;
}
void TFM_SALES::set_enabled(const QString& name, bool enabled) {
    controls_[name].enabled = enabled;
}

void TFM_SALES::hide(std::initializer_list<const char*> names) {
    for (const char* name : names) {
        set_visible(name, false);
    }
}

void TFM_SALES::disable(std::initializer_list<const char*> names) {
    for (const char* name : names) {
        set_enabled(name, false);
    }
}

// --- Opening

void TFM_SALES::reset_screen() {
    // Starts a blank header tied to the current change id and drops every line, the refused lines
    // and both modified flags, so a reopened screen carries nothing from the last order.
    reset_order_header(order_header, state(), config(), work_.base().get_change_id());
    order_table.clear();
    before_refuse.clear();
    was_modyfied_h = false;
    was_modyfied_t = false;
    source_ = order_target::orders;
    selected_row = -1;
}

// The order of steps matters: controls are arranged before restrict_existing_order can hide more
// of them, and the menu is opened only afterwards because both steps may hide pnl_menu.
void TFM_SALES::open(const sales_open_args& args) {
    tag = args.mode;
    reset_screen();
    tmr_time.start();
    tmr_chat.start();
    // Ticks once at once so time_text is filled before the first one-second timeout.
    tmr_timeTimer();
    // Mode 0 is a new order, -1 a new order from a request, and any other value loads
    // args.order_id from the orders table.
    if (args.mode == 0) {
        init_form();
    } else if (args.mode == -1) {
        init_form_request(args);
    } else {
        init_form_show(args.order_id, order_target::orders);
    }
    // A table passed in overrides the one the loaded or reset header had.
    if (args.object_id != 0) {
        order_header.object_id = args.object_id;
    }
    arrange_buttons();
    if (args.mode != 0 && args.mode != -1) {
        restrict_existing_order();
    }
    open_menu();
    // tabs_shown was set by arrange_buttons and may have been cleared again by
    // restrict_existing_order.
    if (tabs_shown) {
        tabs = restoreTempOrders(work_);
        // Without a "+" tab a second customer could not be started until the first one paid.
        if (tabs.empty() || tabs.back().caption != "+") {
            tabs.push_back({0, "+"});
        }
        // The first tab is entered only when it holds a parked order; a lone "+" tab with order id
        // 0 leaves the fresh order in place.
        active_tab = 0;
        if (!tabs.empty() && tabs.front().order_id != 0) {
            enter_tab(0);
        }
    } else {
        // Without tabs a single tab stands for the order being made.
        tabs = {deferred_tab{0, "Новый счет"}};
        active_tab = 0;
    }
    // For mode -1 init_form_request has already run the prompts, so only mode 0 prompts here; both
    // modes apply the table's service percent.
    if (args.mode == 0 || args.mode == -1) {
        if (args.mode == 0) {
            new_order_prompts(args);
        }
        if (order_header.object_id != 0) {
            show_object(order_header.object_id);
        }
    }
    redraw();
}

sales_open_result TFM_SALES::result() const {
    sales_open_result result;
    result.order_id = order_header.id;
    // True only when the screen closed with the bill printed and the setting
    // "dont_close_waiter_form" is not "1".
    result.reopen_list =
        cur_modal_result == kSalesBillPrinted && read_setting("dont_close_waiter_form") != "1";
    return result;
}

void TFM_SALES::init_form() {
    inf_str = "Новый счет";
}

// Looks an item up in the configured menu when there is one, else among items marked for the menu;
// a failed query shows its error and gives nothing, as does an item with no row.
std::optional<sales_item> TFM_SALES::find_request_item(int item_id) {
    const ap_config_struct& c = config();
    QString error;
    QSqlQuery* query = nullptr;
    if (c.menu_id != 0 && !c.no_menu) {
        query = work_.run(
            "SELECT m.id, i.name, m.printer, m.price, i.weight, i.isservice FROM t_menu_items m"
            " JOIN s_items i ON i.id = m.itemid WHERE m.menuid = ? AND m.itemid = ? AND m.isgroup = 0",
            {c.menu_id, item_id}, &error);
    } else {
        query = work_.run(
            "SELECT id, name, i_printer, price, weight, isservice FROM s_items WHERE i_useInMenu = 1 AND id "
            "= ?",
            {item_id}, &error);
    }
    // On a failed query the error text filled by run is shown to the user.
    if (!query) {
        show_message(error);
        return std::nullopt;
    }
    std::optional<sales_item> found;
    if (query->next()) {
        sales_item item;
        item.pos_id = query->value(0).toInt();
        item.item_id = item_id;
        item.name = query->value(1).toString();
        item.division_id = query->value(2).toInt();
        item.price = query->value(3).toDouble();
        item.weight = query->value(4).toInt();
        item.isservice = query->value(5).toInt();
        found = item;
    }
    query->finish();
    return found;
}

// Builds a new order from request lines: each found item brings its menu data, and an unknown item
// still gets a line under a warning name with price 0, so its sum is 0.
void TFM_SALES::init_form_request(const sales_open_args& args) {
    inf_str = "Новый счет";
    on_request = true;
    new_order_prompts(args);
    if (args.client_id != 0) {
        order_header.client_id = args.client_id;
    }
    for (const sales_request_line& requested : args.request_lines) {
        order_table_struct line;
        if (const std::optional<sales_item> item = find_request_item(requested.item_id)) {
            line.pos_id = item->pos_id;
            line.item_id = item->item_id;
            line.item_name = item->name;
            line.prot_item_name = item->name;
            line.division_id = item->division_id;
            line.price = item->price;
            line.weight = item->weight;
            line.isservice = item->isservice;
        } else {
            line.item_name = "НОМЕНКЛАТУРА НЕ НАЙДЕНА!";
            line.prot_item_name = line.item_name;
        }
        line.count = requested.quantity;
        // The sum is taken before recalculate, e.g. 3 at 150 gives 450.
        line.sum = line.count * line.price;
        order_table.push_back(line);
    }
    recalculate();
    // The note keeps the request number on its first line and the request's own note below it.
    order_header.note = "Заявка № " + QString::number(args.request_id) + "\r\n" + args.request_note;
    inf_str += " Примечание: " + order_header.note;
    was_modyfied_h = true;
    was_modyfied_t = true;
}

// Reads the visible number and creation time from the header table of `source`; when the query
// fails or finds no row the number is empty and the date shows as "БЕЗДАТЫ".
QString TFM_SALES::order_caption(order_target source) {
    QString error;
    QString number;
    QDateTime created;
    if (QSqlQuery* query =
            work_.run("SELECT idout, creationdt FROM " + header_table(source) + " WHERE id = ?",
                      {order_header.id}, &error)) {
        if (query->next()) {
            number = query->value(0).toString();
            created = stored_date_time(query->value(1));
        }
        query->finish();
    }
    QString caption = "Счет № " + number + "\r\n" +
                      "От: " + (created.isValid() ? format_date_time(created) : QStringLiteral("БЕЗДАТЫ"));
    if (!order_header.note.isEmpty()) {
        caption += " Прим.:" + order_header.note;
    }
    return caption;
}

// Loads the lines into a local list first, so a failed load leaves order_table as it was, though
// the header may already have been replaced.
bool TFM_SALES::init_form_show(int order_id, order_target source, const order_table_type& extra) {
    if (source == order_target::orders) {
        // Only viewing a stored order is logged, not a parked one.
        add_action_log("Просмотр счета №" + QString::number(order_id) + " - " + state().emp_name, 3);
    }
    if (!load_order_header(work_, order_id, order_header, source)) {
        return false;
    }
    order_table_type lines;
    if (!load_order_lines(work_, order_id, extra, source, &lines)) {
        return false;
    }
    order_table = std::move(lines);
    source_ = source;
    recalculate();
    inf_str = order_caption(source);
    return true;
}

// Every control is reset to visible and enabled first, so each call starts from scratch instead of
// adding to earlier hiding.
void TFM_SALES::arrange_buttons() {
    const ap_config_struct& c = config();
    const int mode = interface_mode();
    for (sales_control& control : controls_) {
        control = {};
    }
    hide({"btn_print", "btn_pay", "btn_pay_off", "btn_back", "btn_journal", "btn_materials", "btn_employee",
          "btn_request", "btn_chat_sale", "pnl_search", "btn_search_type", "pc_orders"});
    set_visible("btn_change_price", c.useChangePrice == 1);
    set_visible("btn_gift", c.m_usegifts && c.with_gifts == 1);
    // A bill counts as open while it is neither printed nor closed; modes 3 and 5 offer printing
    // only then, while mode 11 offers it only once printed.
    const bool open_order = order_header.printed == 0 && order_header.closed == 0;
    switch (mode) {
        case 3:
        case 5:
            set_visible("btn_back", true);
            set_visible("btn_print", open_order);
            break;
        case 4:
            set_visible("btn_pay", true);
            set_visible("btn_request", read_setting("doc_request") == "1");
            break;
        case 6:
            if (read_setting("master_print_order") == "1") {
                set_visible("btn_print", open_order);
            } else {
                set_visible("btn_pay", true);
            }
            set_visible("btn_employee", true);
            set_visible("btn_journal", true);
            set_visible("btn_materials", true);
            set_visible("btn_note", false);
            break;
        case 11:
            set_visible("btn_back", true);
            set_visible("btn_print", order_header.printed == 1);
            break;
        default:
            break;
    }
    // The request button and the back button are never shown together.
    if (control("btn_request").visible) {
        set_visible("btn_back", false);
    }
    // Tabs of parked orders appear only in modes 4 and 6 and only when few_orders is 1.
    tabs_shown = (mode == 4 || mode == 6) && c.few_orders == 1;
    set_visible("pc_orders", tabs_shown);
    set_visible("pnl_search", c.search_in_menu == 1);
    set_visible("btn_search_type", c.search_in_menu == 1);
    set_visible("btn_chat_sale", c.chat);
    barcode_caption = read_setting("search_client_by_bc") == "1" ? "Штрих-код клиента" : "Штрих-код товара";
    if (c.HideBarcode) {
        hide({"edt_shtrih", "btn_shtrih"});
    }
    if (c.HideGuest) {
        hide({"btn_guest_count"});
    }
    if (c.HideObject) {
        hide({"btn_table"});
    }
    if (c.HideService) {
        hide({"btn_service"});
    }
    if (c.HideDiscount) {
        hide({"btn_discount"});
    }
    show_idle_display();
    if (c.chat) {
        // Stores the chat row count as the baseline tmr_chatTimer compares against; a failed query
        // leaves the old value.
        if (QSqlQuery* query = work_.run("SELECT COUNT(*) FROM chat", {}, nullptr)) {
            rec_chat_sales = query->next() ? query->value(0).toInt() : 0;
            query->finish();
        }
    }
}

// Narrows the controls for an existing order by opening mode: 2 only views, 5 hides editing and
// also the menu and deletion when the bill is printed or closed, and 3 locks a printed bill,
// offering payment only when waiters may take it.
void TFM_SALES::restrict_existing_order() {
    const bool locked = order_header.printed == 1 || order_header.closed == 1;
    switch (tag) {
        case 2:
            disable({"btn_client", "btn_table", "btn_guest_count", "btn_discount", "btn_service"});
            hide({"edt_shtrih",
                  "btn_shtrih",
                  "btn_pay",
                  "btn_pay_off",
                  "btn_repeat",
                  "btn_delete",
                  "btn_back",
                  "btn_note",
                  "pnl_manual_note",
                  "btn_order_note",
                  "btn_change_quantity",
                  "btn_change_price",
                  "btn_manual_discount",
                  "btn_manual_service",
                  "btn_materials",
                  "btn_employee",
                  "pnl_search",
                  "btn_search_type",
                  "btn_print",
                  "pc_orders",
                  "btn_more_edits",
                  "pnl_menu",
                  "btn_request",
                  "btn_gift"});
            tabs_shown = false;
            break;
        case 5:
            hide({"edt_shtrih", "btn_shtrih", "btn_pay", "btn_repeat", "pnl_manual_note", "btn_change_price",
                  "btn_change_quantity", "btn_manual_service", "btn_manual_discount", "btn_note",
                  "pnl_search", "btn_search_type", "pc_orders"});
            tabs_shown = false;
            if (locked) {
                hide({"pnl_menu", "btn_delete", "btn_more_edits"});
                disable({"btn_client", "btn_table", "btn_guest_count", "btn_discount", "btn_service"});
            }
            break;
        case 3:
            if (order_header.printed == 1) {
                disable({"btn_client", "edt_shtrih", "btn_shtrih", "btn_table", "btn_guest_count",
                         "btn_discount", "btn_service"});
                set_visible("btn_pay_off", config().waitercantakepayment == 1);
                hide({"btn_pay", "btn_repeat", "btn_delete", "btn_note", "pnl_manual_note", "btn_order_note",
                      "btn_change_quantity", "btn_change_price", "btn_manual_discount", "btn_manual_service",
                      "pnl_search", "btn_search_type", "btn_print", "pc_orders", "btn_more_edits",
                      "pnl_menu"});
                tabs_shown = false;
            }
            break;
        default:
            break;
    }
}

void TFM_SALES::open_menu() {
    // menu_is_drawn decides from the mode and the printed state; once pnl_menu is hidden, here or
    // earlier, no menu model exists.
    if (!menu_is_drawn(interface_mode(), order_header.printed == 1)) {
        set_visible("pnl_menu", false);
    }
    if (!control("pnl_menu").visible) {
        // Clearing the model lets code that tests `menu` treat the screen as having no menu.
        menu.reset();
        return;
    }
    // The model prices its cells by the order's price type and starts from the configured root
    // with an empty search.
    menu = std::make_unique<menu_model>(work_.base().dbConnect(), state(), config());
    menu->price_cells(order_header.type_price_id);
    menu->menu_sql(config().menu_root_id, QString());
}

void TFM_SALES::new_order_prompts(const sales_open_args& args) {
    const ap_config_struct& c = config();
    const int mode = interface_mode();
    // The table chooser opens only in modes 3 and 4 and only when neither the hall plan nor the
    // caller has already set a table.
    if (c.use_choose_table == 1 && (mode == 3 || mode == 4) && !args.from_hall_plan && args.object_id == 0) {
        btn_tableClick();
    }
    if (c.ask_guset_count == 1 && mode == 3) {
        btn_guest_countClick();
    }
    if (args.client_id != 0) {
        order_header.client_id = args.client_id;
    }
}

void TFM_SALES::show_object(int object_id) {
    QString error;
    if (QSqlQuery* query =
            work_.run("SELECT servicepercent FROM s_objects WHERE id = ?", {object_id}, &error)) {
        // Only a stored, non-null percent of zero or more replaces the header's service percent;
        // the order is recalculated either way.
        if (query->next() && !query->value(0).isNull() && query->value(0).toInt() >= 0) {
            order_header.service_percent = query->value(0).toInt();
        }
        query->finish();
    }
    recalculate();
}

// --- What the view shows

void TFM_SALES::refresh_header() {
    // Id 0 shows the placeholder without a query; other ids are looked up by name in their table,
    // with the placeholder used when the lookup returns nothing.
    QSqlDatabase db = work_.base().dbConnect();
    const auto name_of = [&](const char* table, int id, const QString& none) {
        return id == 0 ? none : work_.get_value_by_id("name", table, db, none, id);
    };
    client_text = name_of("s_clients", order_header.client_id, "НЕ ВЫБРАНО");
    table_text = name_of("s_objects", order_header.object_id, "Нет");
    employee_text = name_of("s_employee", order_header.employee_id, "НЕ ВЫБРАНО");
    guests_text = QString::number(order_header.guest_count);
    discount_text = QString::number(order_header.discount_percent) + "%";
    service_text = QString::number(order_header.service_percent) + "%";
    const ap_config_struct& c = config();
    total_text = format_sale_amount(order_header.total_sum, c.round_sale, c.format_sale, state().base_type);
    price_type_text =
        "Тип цены: " + name_of("s_prices_types", order_header.type_price_id, "[Карточка товаров]");
    // The price type is hidden in modes 2, 3 and 5.
    price_type_shown = tag != 2 && tag != 3 && tag != 5;
}

// Keeps the selection inside the lines: with 3 lines and row 5 selected, row 2 becomes selected;
// no lines means -1.
void TFM_SALES::redraw() {
    if (order_table.empty()) {
        selected_row = -1;
    } else if (selected_row < 0 || selected_row >= static_cast<int>(order_table.size())) {
        selected_row = static_cast<int>(order_table.size()) - 1;
    }
    refresh_header();
    emit changed();
}

// Rows outside the table are ignored, so Up on row 0 stays on row 0 and emits nothing.
void TFM_SALES::select_row(int row) {
    if (row >= 0 && row < static_cast<int>(order_table.size())) {
        selected_row = row;
        emit changed();
    }
}

void TFM_SALES::toggle_expanded_rows() {
    expanded_rows = !expanded_rows;
    emit changed();
}

// Totals, discounts and service are recomputed over the header and every line through the database
// connection.
void TFM_SALES::recalculate() {
    recalculate_order(order_header, order_table, work_.base().dbConnect());
}

// --- Customer display and timers

void TFM_SALES::show_idle_display() {
    // Only with the display enabled; shows the two idle texts kept in the settings.
    if (config().displ_b == 1) {
        sales_screen_ports().show_on_display(read_setting("up_default_display"),
                                             read_setting("down_default_display"));
    }
}

// E.g. 2 at 1.5 shows "2.00x1.50=3.00" under the item name.
void TFM_SALES::show_line_on_display(const order_table_struct& line) {
    if (config().displ_b != 1) {
        return;
    }
    sales_screen_ports().show_on_display(line.item_name, QString::number(line.count, 'f', 2) + "x" +
                                                             QString::number(line.price, 'f', 2) + "=" +
                                                             QString::number(line.sum, 'f', 2));
}

void TFM_SALES::tmr_timeTimer() {
    time_text = clock_now().toString("hh:mm");
    emit changed();
}

void TFM_SALES::tmr_clear_displayTimer() {
    tmr_clear_display.stop();
    show_idle_display();
}

// Polls the chat row count; a change sets the badge to the size of the difference, e.g. baseline 7
// and count 10 give "3", and moves the baseline to 10.
void TFM_SALES::tmr_chatTimer() {
    if (!config().chat) {
        return;
    }
    QString error;
    QSqlQuery* query = work_.run("SELECT COUNT(*) FROM chat", {}, &error);
    if (!query) {
        return;
    }
    const int count = query->next() ? query->value(0).toInt() : 0;
    query->finish();
    if (count != rec_chat_sales) {
        chat_badge = QString::number(std::abs(count - rec_chat_sales));
        rec_chat_sales = count;
        emit changed();
    }
}

// --- Keys

key_action_table TFM_SALES::key_actions() {
    // Maps the handler names that key bindings refer to onto this screen's methods for
    // run_key_binding.
    return {
        {"btn_payClick", [this] { btn_payClick(); }},
        {"btn_exitClick", [this] { btn_exitClick(); }},
        {"btn_backClick", [this] { btn_backClick(); }},
        {"btn_repeatMouseUp", [this] { btn_repeatMouseUp(); }},
        {"btn_deleteMouseUp", [this] { btn_deleteMouseUp(); }},
        {"btn_noteClick", [this] { btn_noteClick(); }},
        {"edt_clientClick", [this] { edt_clientClick(); }},
        {"btn_clientClick", [this] { btn_clientClick(); }},
        {"Image2Click", [this] { Image2Click(); }},
        {"btn_shtrihClick", [this] { btn_shtrihClick(); }},
        {"btn_searchClick", [this] { btn_searchClick(); }},
        {"gridListMenuDblClickCell", [this] { gridListMenuDblClickCell(); }},
    };
}

bool TFM_SALES::key_pressed(int qt_key, Qt::KeyboardModifiers modifiers) {
    // Alt+F4 always closes through close_query and is used up whatever close_query decides.
    if (qt_key == Qt::Key_F4 && modifiers.testFlag(Qt::AltModifier)) {
        close_query();
        return true;
    }
    // F1 opens help but is not used up, so the key still goes on to the checks below.
    if (qt_key == Qt::Key_F1) {
        sales_screen_ports().open_help();
    }
    // While the barcode or search field holds text, keys are left to those fields.
    if (!barcode_text.isEmpty() || !search_text.isEmpty()) {
        return false;
    }
    switch (qt_key) {
        case Qt::Key_Up:
            select_row(selected_row - 1);
            return true;
        case Qt::Key_Down:
            select_row(selected_row + 1);
            return true;
        case Qt::Key_Left:
        case Qt::Key_Right:
            // Left and Right move the list menu's row within its bounds, e.g. with 5 items row 4
            // plus Right stays 4.
            if (menu && menu->menuType == 1 && !menu->menu_store.empty()) {
                const int last = static_cast<int>(menu->menu_store.size()) - 1;
                menu_row = std::clamp(menu_row + (qt_key == Qt::Key_Left ? -1 : 1), 0, last);
                emit changed();
                return true;
            }
            break;
        default:
            break;
    }
    const QString action =
        run_key_binding(work_.base().dbConnect(), "sales_form", virtual_key_code(qt_key), key_actions());
    // Space is always reported as used, otherwise a key counts only when a binding ran an action.
    return qt_key == Qt::Key_Space || !action.isEmpty();
}

// --- Closing

void TFM_SALES::close_screen(int result) {
    cur_modal_result = result;
    // tag now holds the outcome: 1 when the bill was printed, 0 for any other result.
    tag = result == kSalesBillPrinted ? 1 : 0;
    tmr_time.stop();
    tmr_chat.stop();
    tmr_clear_display.stop();
    // finished_ is set before the signals so the view and the receivers of finished_with already
    // see the screen as finished.
    finished_ = true;
    emit changed();
    emit finished_with(result);
}
