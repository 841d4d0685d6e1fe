#pragma once

#include <QStringList>
#include <optional>

#include "data/outlet_config.h"
#include "sales/menu_order_port.h"
#include "sales/menu_query.h"
#include "support/db_fixture.h"

// The tables the menu reads, on the test's engine, for outlet 1 with menu 1 and warehouse 1.
class MenuDbTest : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        // Stop when the base fixture skipped or failed, so no tables are loaded on an engine that
        // isn't there.
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        // Every table the menu query joins must exist, even when a test leaves it empty; dropping
        // one makes menu_sql fail.
        load_tables({"s_items", "t_menu_items", "s_shtrih", "s_units_of_measurement", "d_stop_list",
                     "temp_remains", "s_certificates", "s_time_price", "t_time_price_ap",
                     "t_time_price_items", "r_prices_types", "s_prices_types"});
        // idap 1 is the outlet that put_on_stop_list and the time-price rows use.
        state.idap = 1;
        state.interface = 4;
        config.menu_id = 1;
        config.warehouseid = 1;
        config.prefix_w = "22";
        config.prefix_c = "21";
    }

    // Defaults describe a plain item that is not deleted and is marked for menus; aggregate order
    // matters, because tests set fields by position up to articul.
    struct item {
        int id = 0;
        QString name;
        int parent = 0;
        double price = 0;
        int isgroup = 0;
        QString barcode = QString();
        QString code = QString();
        QVariant plu = QVariant();
        int weight = 0;
        int complex = 0;
        int isservice = 0;
        int deleted = 0;
        int in_menu = 1;
        QString articul = QString();
    };
    // A null barcode, code or articul is stored as SQL NULL; a null code stores the id as text in
    // idout, so every item has a code unless one is given; an invalid plu becomes an integer NULL.
    // search_item_name is the upper-cased name, and i_printer is 7 for every item, which is the
    // division a cell gets when no menu is set.
    void add_item(const item& i) {
        // A typed null QVariant, so the bound value is NULL rather than an empty string.
        auto text = [](const QString& value) {
            return value.isNull() ? QVariant(QMetaType::fromType<QString>()) : QVariant(value);
        };
        exec(
            "INSERT INTO s_items (id, name, search_item_name, parentid, price, isgroup, mainShtrih, idout, "
            "plu, "
            "weight, complex, isservice, mark_deleted, i_useInMenu, articul, i_printer) "
            "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 7)",
            {i.id, i.name, i.name.toUpper(), i.parent, i.price, i.isgroup, text(i.barcode),
             text(i.code.isNull() ? QString::number(i.id) : i.code),
             i.plu.isValid() ? i.plu : QVariant(QMetaType::fromType<int>()), i.weight, i.complex, i.isservice,
             i.deleted, i.in_menu, text(i.articul)});
    }
    // A row of menu 1 (or of `menu`) with division 3.
    void add_menu_row(int id, int parent, int item_id, const QString& name, QVariant price, int isgroup = 0,
                      int deleted = 0, int menu = 1) {
        // price may be a null QVariant, which the query reads as 0; the printer column gives the
        // row its division.
        exec(
            "INSERT INTO t_menu_items (id, menuid, parentid, itemid, isgroup, name, price, printer, "
            "mark_deleted) VALUES (?, ?, ?, ?, ?, ?, ?, 3, ?)",
            {id, menu, parent, item_id, isgroup, name, price, deleted});
    }
    // Without a row for the item and warehouse the stock is 0.
    void set_stock(int item_id, double quantity, int warehouse = 1) {
        exec("INSERT INTO temp_remains (item_id, quantity, warehouseid) VALUES (?, ?, ?)",
             {item_id, quantity, warehouse});
    }
    // The item id goes into menu_item_id; row_id only keys the stop-list row. apid 1 matches
    // state.idap.
    void put_on_stop_list(int item_id, int row_id) {
        exec("INSERT INTO d_stop_list (id, menu_item_id, apid) VALUES (?, ?, 1)", {row_id, item_id});
    }

    // Built anew on each call from the current state and config, so a change to config takes
    // effect at the next query.
    menu_source source() const { return menu_source_for(db(), state, config); }
    // Holds a pointer to config, so the context must not outlive the fixture.
    menu_context context() const { return {source(), &config, state.interface}; }

    ap_config_struct config;
};

// The sales screen as the menu sees it: an order in memory and the lines added to it, recorded.
class RecordingOrder : public menu_order_port {
public:
    const order_header_struct& order_header() const override { return header; }
    const order_table_type& order_lines() const override { return lines; }

    // Logs quantity and price with up to 15 significant digits so tests can compare exact amounts,
    // then appends a line to the order; it returns true every time.
    bool add_to_order_table(const menu_struct& cell, const complex_array_type& elements,
                            const QString& unit_name, int unit_id, int certificate_instance, double price,
                            double quantity) override {
        added.append(QString("menu %1 x%2 at %3 unit %4 %5 elements %6 certificate %7")
                         .arg(cell.item_id)
                         .arg(quantity, 0, 'g', 15)
                         .arg(price, 0, 'g', 15)
                         .arg(unit_id)
                         .arg(unit_name)
                         .arg(elements.size())
                         .arg(certificate_instance));
        order_table_struct line;
        line.item_id = cell.item_id;
        line.count = quantity;
        line.price = price;
        line.certificate_id = certificate_instance;
        lines.push_back(line);
        return true;
    }
    void add_found_line(const menu_struct& item, double quantity, double price) override {
        added.append(
            QString("found %1 x%2 at %3").arg(item.item_id).arg(quantity, 0, 'g', 15).arg(price, 0, 'g', 15));
        order_table_struct line;
        line.item_id = item.item_id;
        line.count = quantity;
        line.price = price;
        lines.push_back(line);
    }
    // Returns the preset answer, nullopt unless the test stored one, after logging the question.
    std::optional<combo_pick> pick_combo(const menu_struct& cell) override {
        asked.append("combo " + QString::number(cell.item_id));
        return combo;
    }
    std::optional<int> sell_certificate(const menu_struct& cell) override {
        asked.append("certificate " + QString::number(cell.item_id));
        return certificate;
    }

    order_header_struct header;
    order_table_type lines;
    QStringList added;
    QStringList asked;
    std::optional<combo_pick> combo;
    std::optional<int> certificate;
};
