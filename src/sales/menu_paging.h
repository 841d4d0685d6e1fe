#pragma once

#include <QString>
#include <vector>

#include "sales/menu_records.h"

// The tile menu: touch buttons laid out in a grid over the menu area, paged over the cells of the last
// query. A page shows the cells first_no to last_no; "Вниз" and "Вверх" move by step_menu, so the last
// cell of a page is the first of the next.

struct tile_rect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};

inline constexpr int kMaxMenuTiles = 1025;

// The tiles that fit an area: as many columns as whole button widths fit (at least one), 3 pixels
// between columns and 5 between rows, 5 from the top and left edges; tiles are added while the next
// one still fits the area's height, at most kMaxMenuTiles.
std::vector<tile_rect> menu_tile_rects(int area_width, int area_height, int button_width, int button_height);

// Back to the first page after a query or a new layout: `tile_count` tiles on a page, `cell_count`
// cells in all; the group shown becomes `parent_id`.
void reset_menu_paging(menu_paging& paging, int tile_count, int cell_count, int parent_id);
// "Вниз" while cells follow the page, "Вверх" while cells precede it; false when the page stays.
bool menu_page_down(menu_paging& paging, int cell_count);
bool menu_page_up(menu_paging& paging);
// Indexes of the cells the page shows, in order.
std::vector<int> menu_page_cells(const menu_paging& paging, int cell_count);

QString menu_up_caption(const menu_paging& paging);
QString menu_down_caption(const menu_paging& paging);
QString menu_page_caption(const menu_paging& paging);
