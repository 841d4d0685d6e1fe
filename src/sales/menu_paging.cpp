/*
 * Lays tile buttons out over the menu area and pages the last query's cells across them.
 * reset_menu_paging sets the window first_no..last_no to cover tile_count cells and counts the
 * pages. page_down and page_up slide that window by step_menu, which is one less than the tile
 * count, so neighbouring pages share a cell. menu_page_cells turns the window into cell indexes,
 * and the captions show now_page of total_page.
 */
#include "sales/menu_paging.h"

#include <algorithm>

namespace {
constexpr int kEdge = 5;
constexpr int kColumnGap = 3;
constexpr int kRowGap = 5;

// One tile on a page still has to move on by a cell.
int page_move(const menu_paging& paging) {
    // With one tile step_menu is 0; moving by 1 keeps paging from standing still.
    return std::max(paging.step_menu, 1);
}

int pages_for(int cell_count, int tiles_per_page, int move) {
    if (cell_count <= 0) {
        return 0;
    }
    if (cell_count <= tiles_per_page) {
        return 1;
    }
    // Example: 10 cells, 4 tiles and a move of 3. The first page holds 4 cells, and the 6 left
    // need ceil(6/3) = 2 more pages, 3 in all.
    return 1 + (cell_count - tiles_per_page + move - 1) / move;
}

QString of_pages(const menu_paging& paging) {
    return QString::number(paging.now_page) + " из " + QString::number(paging.total_page);
}
}  // namespace

std::vector<tile_rect> menu_tile_rects(int area_width, int area_height, int button_width, int button_height) {
    std::vector<tile_rect> tiles;
    if (button_width <= 0 || button_height <= 0) {
        return tiles;
    }
    // Example: a 500-pixel-wide area with 120-pixel buttons gives 4 columns; an area narrower than
    // one button still gets one column.
    const int columns = std::max(area_width / button_width, 1);
    for (int n = 0; n < kMaxMenuTiles; ++n) {
        const int row = n / columns;
        const int column = n % columns;
        const int top = row * (button_height + kRowGap) + kEdge;
        // Rows fill from the top down, so the first tile that would pass the area's height ends
        // the layout.
        if (top + button_height > area_height) {
            break;
        }
        const int left = columns == 1 ? kEdge : column * (button_width + kColumnGap) + kEdge;
        tiles.push_back({left, top, button_width, button_height});
    }
    return tiles;
}

void reset_menu_paging(menu_paging& paging, int tile_count, int cell_count, int parent_id) {
    // A tile count of 0 gives step 0 and total_page 0, while now_page is still 1 when there are
    // cells.
    paging.step_menu = std::max(tile_count - 1, 0);
    paging.first_no = 0;
    paging.last_no = paging.step_menu;
    paging.now_page = cell_count > 0 ? 1 : 0;
    paging.total_page = tile_count > 0 ? pages_for(cell_count, tile_count, page_move(paging)) : 0;
    paging.cur_parent_id = parent_id;
}

bool menu_page_down(menu_paging& paging, int cell_count) {
    // Stops once the page already reaches the last cell. With 0 cells the test is last_no >= -1,
    // so the page stays.
    if (paging.last_no >= cell_count - 1) {
        return false;
    }
    paging.first_no += page_move(paging);
    paging.last_no = paging.first_no + paging.step_menu;
    ++paging.now_page;
    return true;
}

bool menu_page_up(menu_paging& paging) {
    if (paging.first_no <= 0) {
        return false;
    }
    // first_no is held at 0 and now_page at 1, so paging up never goes before the first page.
    paging.first_no = std::max(paging.first_no - page_move(paging), 0);
    paging.last_no = paging.first_no + paging.step_menu;
    paging.now_page = std::max(paging.now_page - 1, 1);
    return true;
}

std::vector<int> menu_page_cells(const menu_paging& paging, int cell_count) {
    std::vector<int> cells;
    // The window's end is clamped to the last cell, so the final page may show fewer cells than
    // there are tiles.
    for (int i = paging.first_no; i <= std::min(paging.last_no, cell_count - 1); ++i) {
        cells.push_back(i);
    }
    return cells;
}

QString menu_up_caption(const menu_paging& paging) {
    return "Вверх " + of_pages(paging);
}

QString menu_down_caption(const menu_paging& paging) {
    return "Вниз  " + of_pages(paging);
}

QString menu_page_caption(const menu_paging& paging) {
    return of_pages(paging);
}
