#pragma once

#include <QSqlDatabase>
#include <QString>
#include <vector>

#include "sales/item_lookup.h"
#include "sales/menu_order_port.h"
#include "sales/menu_records.h"

struct app_state;
struct ap_config_struct;

// What touching a cell did.
enum class menu_click_outcome { ignored, group_opened, added, refused };

// The menu half of the sales screen without its widgets: the cells of the last query, the pages of the
// tile mode, the search field and the lookups. The screen draws menu_store (all of it in list mode,
// the cells of menu_page_cells() in tile mode) and passes touches and typed texts here.
class menu_model {
public:
    menu_model(QSqlDatabase db, const app_state& state, const ap_config_struct& config);

    menu_store_type menu_store;        // the cells drawn, priced for the order's price type
    menu_store_type proto_menu_store;  // the cells as the last query read them
    menu_paging paging;
    int menuType = 0;  // 0 tiles, 1 list
    menu_search_type search_type = menu_search_type::name;
    QString search_text;

    // Queries the cells (browsing `parent_id` when `search` is empty) and goes back to the first page.
    bool menu_sql(int parent_id, const QString& search);
    // The search field changed (or Enter): an empty text shows the group browsed before.
    bool search(const QString& text);
    // The clear button: the search is emptied and the menu's top level shown.
    bool clear_search();

    // The cells take the prices of this price type (0: the menu's and time prices), now and after
    // every query.
    void price_cells(int type_price_id);

    // The tiles the view could lay out; paging starts again from the first page.
    void set_tile_count(int tiles);
    int tile_count() const { return tile_count_; }
    bool page_down();
    bool page_up();
    std::vector<int> page_cells() const;

    // Switching between tiles and list; stored in the local setting "menuType".
    void set_menu_type(int type);

    // Touching (or double-clicking) the cell at `index` of menu_store.
    menu_click_outcome menuClick(int index, menu_order_port& port);
    // The barcode field, "Поиск по коду" and the scanner: kind "barcode" or "code".
    barcode_result item_bar_code(const QString& text, const QString& kind, menu_order_port& port);

    const menu_context& context();

private:
    void apply_prices();

    const app_state& state_;
    menu_context context_;
    int browsed_parent_ = 0;
    int type_price_id_ = 0;
    int tile_count_ = 0;
};
