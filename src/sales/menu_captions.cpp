/*
 * Turns a menu cell and the outlet settings into what the menu shows: tile captions and marks,
 * list columns and rows, stock figures and the search-type choices. It also decides whether the
 * menu is drawn at all. Each function maps fields of menu_struct and ap_config_struct to text or a
 * flag, except show_empty_menu_help, which opens a message dialog.
 */
#include "sales/menu_captions.h"

#include <cmath>

#include "data/outlet_config.h"
#include "sales/money_display.h"
#include "ui/dialogs.h"

namespace {
const char* const kNoWarehouse = "(Склад не выбран)";
const char* const kStopListPrefix = "(СТОП ЛИСТ) ";

// Stock is shown only when warn_about_remains is exactly 1 and the cell is neither a group nor a
// service; any other value of that flag hides it.
bool shows_stock(const menu_struct& cell, const ap_config_struct& config) {
    return config.warn_about_remains == 1 && cell.isgroup == 0 && cell.isservice == 0;
}
}  // namespace

bool menu_is_drawn(int interface, bool order_printed) {
    if (interface == 2 || interface == 5) {
        return false;
    }
    // With a printed order, interfaces 3 and 11 hide the menu; every other interface except 2 and
    // 5 draws it whatever order_printed is.
    return !(order_printed && (interface == 3 || interface == 11));
}

QString menu_stock_text(double stock) {
    // Whole, finite figures print with no decimals, so 12.0 gives "12". Adding 0.0 turns -0.0 into
    // 0.0, so a zero stock never prints as "-0". Fractions, NaN and infinities go through
    // plain_amount_text.
    if (std::isfinite(stock) && stock == std::trunc(stock)) {
        return QString::number(stock + 0.0, 'f', 0);
    }
    return plain_amount_text(stock);
}

QString menu_tile_text(const menu_struct& cell, const ap_config_struct& config) {
    if (!shows_stock(cell, config)) {
        return cell.name;
    }
    // warehouseid 0 means no warehouse is chosen, so there is no stock figure to show and the
    // caption says so instead.
    if (config.warehouseid == 0) {
        return QString(kNoWarehouse) + " " + cell.name;
    }
    // Example: remain_count 3 and the name Tea give "(3) Tea"; a stock of 2.5 shows its
    // plain_amount_text form inside the brackets.
    return "(" + menu_stock_text(cell.remain_count) + ") " + cell.name;
}

QString menu_tile_mark(const menu_struct& cell) {
    return cell.isgroup == 0 && cell.in_stop_list == 1 ? kStopListMark : QString();
}

bool menu_cell_touchable(const menu_struct& cell) {
    // Groups stay touchable even when their in_stop_list flag is set; items are touchable only
    // when that flag is 0.
    return cell.isgroup == 1 || cell.in_stop_list == 0;
}

QStringList menu_list_columns(const ap_config_struct& config) {
    return {"Наименование", "Цена", config.warn_about_remains == 1 ? "Остаток на складе" : "Осталось"};
}

QStringList menu_list_row(const menu_struct& cell, const ap_config_struct& config) {
    if (cell.isgroup == 1) {
        // Group rows keep the three-column shape, with empty price and stock, so the list stays
        // aligned.
        return {cell.name, QString(), QString()};
    }
    const QString name = cell.in_stop_list == 1 ? kStopListPrefix + cell.name : cell.name;
    // Unlike the tile, the list shows the stock column whatever warn_about_remains and isservice
    // say; only warehouseid decides between the figure and the no-warehouse caption.
    const QString stock = config.warehouseid == 0 ? kNoWarehouse : menu_stock_text(cell.remain_count);
    return {name, plain_amount_text(cell.price), stock};
}

QStringList menu_search_type_captions() {
    return {"Наименование", "Штрих-код", "PLU-код", "Код товара", "Артикул"};
}

void show_empty_menu_help(const ap_config_struct& config) {
    // menu_id 0 means the cells come straight from s_items, so the help points at the item's menu
    // option; otherwise a designed menu is in use and the help points there.
    if (config.menu_id == 0) {
        show_message("Нет товаров для отображения",
                     "HELP: Чтобы товары появились в меню, нужно:\r\n1) Зайти в личный кабинет;\r\n"
                     "2) На рабочем столе выбрать справочник \"Товары\";\r\n3) Открыть нужный товар и на "
                     "вкладке \"Основное\" включить опцию \"Использовать в меню\".");
        return;
    }
    show_message("Нет товаров для отображения. Используется \"Дизайнер меню\"",
                 "HELP: Чтобы товары появились в меню, нужно:\r\n1) Зайти в личный кабинет;\r\n"
                 "2) На рабочем столе открыть \"Дизайнер меню\" и выбрать меню этой торговой точки;\r\n"
                 "3) Перенести нужные товары и группы в меню и сохранить его.");
}
