#pragma once

#include <QString>
#include <vector>

// One cell of the sales menu: a group, an item, or a navigation cell ("Все" and the groups above the
// one shown). The barcode lookups return their rows in the same form.
struct menu_struct {
    int pos_id = 0;        // t_menu_items.id, or s_items.id when the outlet has no menu; 0 on "Все"
    int item_id = 0;       // s_items.id
    int in_stop_list = 0;  // 1: a d_stop_list row names the item
    QString name;
    double price = 0;
    int isgroup = 0;
    int division_id = 0;  // kitchen division of the item; -1 on navigation cells
    int weight = 0;
    int complex = 0;
    int certificate = 0;
    int certificate_id = 0;  // s_certificates.id
    double remain_count = 0;
    int isservice = 0;
    int has_specification = 0;  // set once the item was found to have unit variants
    int measure_id = 0;
};
using menu_store_type = std::vector<menu_struct>;

// How the list menu's search field matches ("Тип поиска"); the tile menu always searches by name.
enum class menu_search_type { name, barcode, plu, code, articul };

// Paging of the tile menu over the cells of the last query.
struct menu_paging {
    int step_menu = 0;  // cells one "Вниз" moves on: tiles on a page minus one
    int first_no = 0;   // index range of the cells on the page, both included
    int last_no = 0;
    int now_page = 0;  // from 1; 0 when there are no cells
    int total_page = 0;
    int cur_parent_id = 0;  // the group shown
};

// A unit variant of an item: an s_shtrih row without a barcode.
struct unit_variant {
    int measure_id = 0;
    QString unit_name;
    double price = 0;
};
