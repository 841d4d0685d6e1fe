/*
 * Holds the state behind the sales screen's menu. menu_sql fills proto_menu_store from the
 * database, then apply_prices copies it into menu_store and reprices it for the chosen price type,
 * and paging is reset over the result. Searches, clearing, group touches and price changes all go
 * through menu_sql or apply_prices, so menu_store and paging always follow the latest query. Item
 * touches and the barcode field are handed to add_menu_item and item_bar_code, with a context
 * whose interface is refreshed from app_state on each call.
 */
#include "sales/menu_model.h"

#include "data/app_state.h"
#include "data/diag_log.h"
#include "data/outlet_config.h"
#include "data/settings_store.h"
#include "sales/menu_click.h"
#include "sales/menu_paging.h"
#include "sales/price_repricing.h"
#include "sales/price_time_rule.h"

menu_model::menu_model(QSqlDatabase db, const app_state& state, const ap_config_struct& config)
    : menuType(config.menuType), state_(state), context_{menu_source_for(db, state, config), &config, 0} {
    QString error;
    // A failed index build is only logged. Name searches then fall back to string matching,
    // because index_phrase checks that the table exists.
    if (!ensure_menu_search_index(db, state.base_type, &error)) {
        diag_log("Не удалось создать индекс поиска товаров... " + error);
    }
    browsed_parent_ = config.menu_root_id;
}

bool menu_model::menu_sql(int parent_id, const QString& search) {
    // Only list mode (menuType 1) uses the chosen search type; tiles always search by name.
    const menu_search_type type = menuType == 1 ? search_type : menu_search_type::name;
    const bool ok = ::menu_sql(context_.source, proto_menu_store, parent_id, search, type);
    // Only a browse remembers its parent, so search("") returns to the group browsed last.
    if (search.isEmpty()) {
        browsed_parent_ = parent_id;
    }
    // Prices are applied again after every query because menu_store is rebuilt from
    // proto_menu_store.
    apply_prices();
    // Paging restarts at the first page even when the query failed and the store is empty.
    reset_menu_paging(paging, tile_count_, static_cast<int>(menu_store.size()), parent_id);
    return ok;
}

bool menu_model::search(const QString& text) {
    search_text = text;
    return menu_sql(browsed_parent_, text);
}

bool menu_model::clear_search() {
    search_text.clear();
    return menu_sql(context_.config->menu_root_id, QString());
}

void menu_model::price_cells(int type_price_id) {
    type_price_id_ = type_price_id;
    apply_prices();
}

void menu_model::apply_prices() {
    // menu_store is always rebuilt from the unpriced copy, so repeated price changes never stack
    // on each other.
    menu_store = proto_menu_store;
    // Price type 0 keeps the query's prices, which already include any active time price.
    if (type_price_id_ == 0 || menu_store.empty()) {
        return;
    }
    const price_source prices = context_.source.prices();
    reprice_cells(menu_store, prices, active_time_price_rule(prices), type_price_id_);
}

void menu_model::set_tile_count(int tiles) {
    tile_count_ = tiles;
    // The group shown is kept; only the page layout starts again.
    reset_menu_paging(paging, tile_count_, static_cast<int>(menu_store.size()), paging.cur_parent_id);
}

bool menu_model::page_down() {
    return menu_page_down(paging, static_cast<int>(menu_store.size()));
}

bool menu_model::page_up() {
    return menu_page_up(paging);
}

std::vector<int> menu_model::page_cells() const {
    return menu_page_cells(paging, static_cast<int>(menu_store.size()));
}

void menu_model::set_menu_type(int type) {
    menuType = type;
    // The setting is written on every call, even when the type does not change.
    write_setting("menuType", QString::number(type));
}

menu_click_outcome menu_model::menuClick(int index, menu_order_port& port) {
    // An index outside menu_store, such as one left over from before a query shrank it, is
    // ignored.
    if (index < 0 || index >= static_cast<int>(menu_store.size())) {
        return menu_click_outcome::ignored;
    }
    menu_struct& cell = menu_store[static_cast<size_t>(index)];
    if (cell.isgroup == 1) {
        search_text.clear();
        // Opening a group drops any search and queries again, which rebuilds menu_store; the cell
        // reference above and every earlier index no longer apply afterwards.
        menu_sql(cell.pos_id, QString());
        return menu_click_outcome::group_opened;
    }
    // Stop-listed items are refused here as well as in the view, so no line is added even when a
    // touch reaches the model.
    if (cell.in_stop_list == 1) {
        return menu_click_outcome::ignored;
    }
    return add_menu_item(cell, context(), port) ? menu_click_outcome::added : menu_click_outcome::refused;
}

barcode_result menu_model::item_bar_code(const QString& text, const QString& kind, menu_order_port& port) {
    return ::item_bar_code(text, kind, context(), port);
}

const menu_context& menu_model::context() {
    // The working role is read where it is kept, never copied.
    context_.interface = state_.interface;
    return context_;
}
