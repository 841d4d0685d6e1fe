/*
 * Tests the layout of menu tiles and the paging over menu cells. The tile test feeds area and tile
 * sizes to menu_tile_rects and checks counts and first positions: tiles start at 5,5 and step by
 * the tile size plus 3 across and 5 down. The paging tests drive a menu_paging through
 * reset_menu_paging, menu_page_down and menu_page_up and check the visible cell range and the
 * "page of pages" captions.
 */
#include <gtest/gtest.h>

#include "sales/menu_paging.h"

namespace {

TEST(MenuTiles, FillTheAreaRowByRowWhileTheNextTileFits) {
    // Columns step by width plus 3 and rows by height plus 5; a row or column is kept while it
    // ends within the area, except that a first column is placed even in an area narrower than a
    // tile.
    const struct {
        const char* name;
        int width, height, button_width, button_height;
        size_t count;
        std::vector<std::pair<int, int>> first_positions;  // (left, top)
    } cases[] = {
        // 3 columns; rows at 5, 110, 215 (the fourth at 320 would end at 420 > 400).
        {"three by three", 320, 400, 100, 100, 9, {{5, 5}, {108, 5}, {211, 5}, {5, 110}}},
        {"exact height", 320, 315, 100, 100, 9, {{5, 5}, {108, 5}, {211, 5}}},
        {"one pixel short", 320, 314, 100, 100, 6, {{5, 5}}},
        {"one column", 150, 230, 100, 100, 2, {{5, 5}, {5, 110}}},
        {"narrower than a tile", 60, 230, 100, 100, 2, {{5, 5}, {5, 110}}},
        {"no room", 320, 50, 100, 100, 0, {}},
        {"no tile size", 320, 400, 0, 100, 0, {}},
        {"capped", 10000, 10000, 10, 10, kMaxMenuTiles, {{5, 5}, {18, 5}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<tile_rect> tiles =
            menu_tile_rects(c.width, c.height, c.button_width, c.button_height);
        // A zero count leaves first_positions empty, so the inner loop never indexes past the
        // result.
        ASSERT_EQ(tiles.size(), c.count);
        for (size_t i = 0; i < c.first_positions.size(); ++i) {
            EXPECT_EQ(tiles[i].left, c.first_positions[i].first) << "tile " << i;
            EXPECT_EQ(tiles[i].top, c.first_positions[i].second) << "tile " << i;
            EXPECT_EQ(tiles[i].width, c.button_width);
        }
    }
}

// The pages a walk down and back up shows, as "first-last page/pages".
std::vector<std::string> walk(int tiles, int cells) {
    // Records the start page, pages down until menu_page_down refuses, then back up until
    // menu_page_up refuses; the result lists each step, the last page once.
    menu_paging paging;
    reset_menu_paging(paging, tiles, cells, 0);
    auto seen = [&] {
        return std::to_string(paging.first_no) + "-" + std::to_string(paging.last_no) + " " +
               menu_page_caption(paging).toStdString();
    };
    std::vector<std::string> pages{seen()};
    while (menu_page_down(paging, cells)) {
        pages.push_back(seen());
    }
    while (menu_page_up(paging)) {
        pages.push_back(seen());
    }
    return pages;
}

// Consecutive pages overlap by one cell, so a page advances by tiles minus one: with 5 tiles and
// 10 cells the pages are 0-4, 4-8 and 8-12, three pages, the last reaching past the cells. With no
// cells the caption reads 0 of 0 but the range still spans the tiles.
TEST(MenuPaging, PagesShareOneCellAndEndWithTheLastCell) {
    const struct {
        int tiles;
        int cells;
        std::vector<std::string> pages;
    } cases[] = {
        {5, 10, {"0-4 1 из 3", "4-8 2 из 3", "8-12 3 из 3", "4-8 2 из 3", "0-4 1 из 3"}},
        // The last cell of page 2 is the last cell: no empty third page.
        {5, 9, {"0-4 1 из 2", "4-8 2 из 2", "0-4 1 из 2"}},
        {5, 5, {"0-4 1 из 1"}},
        {5, 3, {"0-4 1 из 1"}},
        {5, 0, {"0-4 0 из 0"}},
        {2, 3, {"0-1 1 из 2", "1-2 2 из 2", "0-1 1 из 2"}},
        // A single tile still moves on, one cell a page.
        {1, 3, {"0-0 1 из 3", "1-1 2 из 3", "2-2 3 из 3", "1-1 2 из 3", "0-0 1 из 3"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.tiles) + " tiles, " + std::to_string(c.cells) + " cells");
        EXPECT_EQ(walk(c.tiles, c.cells), c.pages);
    }
}

// After two pages down in one group, a reset for another group must return to page 1, recount the
// pages for its 7 cells and store the new parent id.
TEST(MenuPaging, AQueryStartsAgainOnTheFirstPageOfItsGroup) {
    menu_paging paging;
    reset_menu_paging(paging, 5, 20, 0);
    ASSERT_TRUE(menu_page_down(paging, 20));
    ASSERT_TRUE(menu_page_down(paging, 20));
    reset_menu_paging(paging, 5, 7, 42);
    EXPECT_EQ(paging.first_no, 0);
    EXPECT_EQ(paging.last_no, 4);
    EXPECT_EQ(paging.now_page, 1);
    EXPECT_EQ(paging.total_page, 2);
    EXPECT_EQ(paging.cur_parent_id, 42);
    // menu_page_cells clips the range to the cell count: the second page 4-8 of 7 cells lists only
    // 4, 5 and 6.
    EXPECT_EQ(menu_page_cells(paging, 7), (std::vector<int>{0, 1, 2, 3, 4}));
    ASSERT_TRUE(menu_page_down(paging, 7));
    EXPECT_EQ(menu_page_cells(paging, 7), (std::vector<int>{4, 5, 6}));
}

TEST(MenuPaging, ButtonCaptionsShowThePageOfPages) {
    menu_paging paging;
    reset_menu_paging(paging, 5, 10, 0);
    menu_page_down(paging, 10);
    EXPECT_EQ(menu_up_caption(paging), "Вверх 2 из 3");
    // The down caption holds two spaces after the word; the comparison is exact.
    EXPECT_EQ(menu_down_caption(paging), "Вниз  2 из 3");
    EXPECT_EQ(menu_page_caption(paging), "2 из 3");
}

}  // namespace
