#pragma once

#include <QString>
#include <QStringList>

#include "sales/menu_records.h"

struct ap_config_struct;

// What the menu shows on its cells, in tile and list mode.

inline constexpr const char* kStopListMark = "В СТОП ЛИСТЕ";
inline constexpr const char* kEmptyMenuCaption = "Возможно не настроены товары для отображения!";

// The menu is hidden on the cash screens (roles 2 and 5) and on a printed order of the waiter and
// tariff roles (3 and 11).
bool menu_is_drawn(int interface, bool order_printed);

// A stock figure as cells show it: whole figures without decimals.
QString menu_stock_text(double stock);

// A tile: groups and navigation cells show their name; items their name, led by the stock in
// brackets when the outlet warns about stock and the item is no service ("(Склад не выбран) " without
// a warehouse). A stop-listed item also carries kStopListMark and does not react to touch.
QString menu_tile_text(const menu_struct& cell, const ap_config_struct& config);
// kStopListMark on a stop-listed item, else empty.
QString menu_tile_mark(const menu_struct& cell);
bool menu_cell_touchable(const menu_struct& cell);

// The list: "Наименование", "Цена" and the stock column, and one row of it per cell.
QStringList menu_list_columns(const ap_config_struct& config);
QStringList menu_list_row(const menu_struct& cell, const ap_config_struct& config);

// The choices of "Тип поиска", in the order of menu_search_type.
QStringList menu_search_type_captions();

// Touching the picture of the empty menu: where in the back office items are set up for the menu.
void show_empty_menu_help(const ap_config_struct& config);
