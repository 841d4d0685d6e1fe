// The sales screen's side of the menu: the menu and the lookups hand their items to the order here.
#include "data/app_state.h"
#include "data/outlet_config.h"
#include "data/strange_actions.h"
#include "sales/menu_captions.h"
#include "sales/tdm_work_base.h"
#include "sales/tfm_sales.h"

namespace {
// The port is a separate object: the screen's own `order_header` and `order_table` are data members
// and cannot also be the port's accessors.
class SalesMenuPort : public menu_order_port {
public:
    explicit SalesMenuPort(TFM_SALES& screen) : screen_(screen) {}

    const order_header_struct& order_header() const override { return screen_.order_header; }
    const order_table_type& order_lines() const override { return screen_.order_table; }
    bool add_to_order_table(const menu_struct& cell, const complex_array_type& elements,
                            const QString& unit_name, int unit_id, int certificate_instance, double price,
                            double quantity) override {
        return screen_.add_to_order_table(cell, elements, unit_name, unit_id, certificate_instance, price,
                                          quantity);
    }
    void add_found_line(const menu_struct& item, double quantity, double price) override {
        screen_.add_found_line(item, quantity, price);
    }

private:
    TFM_SALES& screen_;
};
}  // namespace

menu_order_port& TFM_SALES::menu_port() {
    if (!menu_port_) {
        menu_port_ = std::make_unique<SalesMenuPort>(*this);
    }
    return *menu_port_;
}

void TFM_SALES::menu_click(int index) {
    if (!menu || !allowed("pnl_menu") || index < 0 || index >= static_cast<int>(menu->menu_store.size())) {
        return;
    }
    menu->menuClick(index, menu_port());
    emit changed();
}

void TFM_SALES::add_found_line(const menu_struct& item, double quantity, double price) {
    order_table_struct line;
    line.pos_id = item.pos_id;
    line.item_id = item.item_id;
    line.item_name = item.name;
    line.prot_item_name = item.name;
    line.division_id = item.division_id;
    line.count = quantity;
    line.remain_count = item.remain_count;
    line.price = price;
    line.sum = quantity * price;
    line.weight = item.weight;
    line.isservice = item.isservice;
    order_table.push_back(line);
    selected_row = static_cast<int>(order_table.size()) - 1;
    recalculate();
    add_strange_action(strange_item_added, order_header.id, line.item_id, order_header.total_sum);
    was_modyfied_t = true;
    redraw();
    show_line_on_display(order_table.back());
    tmr_clear_display.stop();
}
