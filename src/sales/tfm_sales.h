#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <memory>
#include <optional>
#include <vector>

#include "app/key_bindings.h"
#include "sales/menu_model.h"
#include "sales/order_deferred.h"
#include "sales/order_saving.h"
#include "sales/order_tables.h"
#include "sales/tfm_sales_ports.h"

class TDM_WORK_BASE;
struct ap_config_struct;
struct app_state;

// How the sales screen is opened and what it hands back.
struct sales_request_line {
    int item_id = 0;
    double quantity = 0;
};

struct sales_open_args {
    // 0 new order, -1 new order from a request, 2 view only, 3 the waiter's order list, 5 the cash
    // screen's order list; any other value shows an existing order.
    int mode = 0;
    int order_id = 0;
    QString request_note;
    QList<sales_request_line> request_lines;
    int request_id = 0;
    int client_id = 0;
    int object_id = 0;
    // The hall plan has already chosen the table.
    bool from_hall_plan = false;
};

struct sales_open_result {
    int order_id = 0;
    bool reopen_list = false;  // the bill was printed and the caller's list closes
};

// An item chosen on the menu or by a lookup is a menu cell.
using sales_item = menu_struct;

// Visibility and availability of one control, by its object name.
struct sales_control {
    bool visible = true;
    bool enabled = true;
};

// The closing results.
inline constexpr int kSalesLeftWithoutPrinting = 8;
inline constexpr int kSalesBillPrinted = 13;

// The order grid's column titles, and the cells of one line (row numbers from 1).
QStringList sales_grid_columns();
QStringList sales_grid_cells(const order_table_struct& line, int row, const ap_config_struct& config,
                             const QString& base_type);
// A quantity as the grid shows it: whole numbers bare, others with three decimals.
QString sales_quantity_text(double count);

// The sales screen: one order from opening to closing, the menu beside it, every editing button and
// key. Holds no widgets; TFM_SALES_View renders its state.
class TFM_SALES : public QObject {
    Q_OBJECT
public:
    TFM_SALES(TDM_WORK_BASE& work, QObject* parent = nullptr);
    ~TFM_SALES() override;
    TFM_SALES(const TFM_SALES&) = delete;
    TFM_SALES& operator=(const TFM_SALES&) = delete;

    // The screen that is open, if any: there is only ever one.
    static TFM_SALES* current();

    // Opens the screen in `args.mode` for the working employee's role.
    void open(const sales_open_args& args);
    sales_open_result result() const;

    // --- The order and the screen's own state
    sales_order order;
    order_header_struct& order_header = order.order_header;
    order_table_type& order_table = order.order_table;
    order_table_type& before_refuse = order.before_refuse;
    bool& was_modyfied_h = order.was_modyfied_h;
    bool& was_modyfied_t = order.was_modyfied_t;
    int tag = 0;  // the opening mode; 1 after the bill was printed, 0 after leaving without printing
    int cur_modal_result = 0;
    QString inf_str;  // the order caption
    bool on_request = false;
    int rec_chat_sales = 0;
    int resize_count = 0;
    bool form_was_resize = false;
    bool is_bot = false;

    // --- What the view shows
    const QHash<QString, sales_control>& controls() const { return controls_; }
    sales_control control(const QString& name) const { return controls_.value(name); }
    static const QList<QPair<QString, QString>>& control_captions();
    bool second_row_shown = true;  // "..." toggles the second row of editing buttons
    bool expanded_rows = false;    // "Развернутый режим"
    QString barcode_caption;       // "Штрих-код товара" / "Штрих-код клиента"
    QString client_text, table_text, guests_text, discount_text, service_text, employee_text, total_text;
    QString price_type_text;
    bool price_type_shown = true;
    QString time_text;
    QString chat_badge;
    bool saving_banner = false;
    int selected_row = -1;
    // The fields the keys look at first.
    QString barcode_text;
    QString search_text;
    std::vector<deferred_tab> tabs;
    int active_tab = 0;
    bool tabs_shown = false;
    bool finished() const { return finished_; }
    // Where the screen's order is stored: its id names a row of d_order, or of d_order_temp for a
    // parked order.
    order_target order_source() const { return source_; }

    // --- Lines
    // Adds a line for a menu item at `price` and `quantity`; false when it was refused.
    bool add_to_order_table(const sales_item& item, const complex_array_type& elements,
                            const QString& unit_name, int unit_id, int certificate_instance, double price,
                            double quantity);
    // An item found by barcode, code or PLU, at the quantity and price the lookup settled.
    void add_found_line(const menu_struct& item, double quantity, double price);
    void select_row(int row);
    void redraw();

    // --- The menu half (none on screens that do not draw it)
    std::unique_ptr<menu_model> menu;
    int menu_row = -1;  // the row selected in list mode
    // Touching the cell at `index` of menu->menu_store.
    void menu_click(int index);
    // The search field changed: the menu is queried with the new text at once.
    void search_changed(const QString& text);
    // "Тип поиска": an index of menu_search_type_captions().
    void set_search_type(int index);
    // 0 tiles, 1 list; kept in the setting "menuType".
    void set_menu_type(int type);
    void select_menu_row(int row);
    // "Вверх" / "Вниз" of the tile menu.
    void menu_page_up();
    void menu_page_down();
    menu_order_port& menu_port();

    // --- Buttons
    void btn_deleteMouseUp();
    void btn_repeatMouseUp();
    void btn_materialsClick();
    void btn_noteClick();
    void btn_more_editsClick();
    void pnl_manual_noteClick();
    void btn_order_noteClick();
    void btn_change_quantityClick();
    void btn_change_priceClick();
    void btn_manual_discountClick();
    void btn_manual_serviceClick();
    void btn_discountClick();
    void btn_serviceClick();
    void btn_clientClick();
    void edt_clientClick();
    void btn_tableClick();
    void btn_guest_countClick();
    void btn_employeeClick();
    void btn_shtrihClick();
    void btn_code_searchClick();  // "Поиск по коду"
    void btn_printClick();
    void btn_payClick();
    void btn_pay_offClick();
    void btn_backClick();
    void btn_exitClick();
    void btn_journalClick();
    void btn_giftClick();
    void btn_requestClick();
    void btn_chat_saleClick();
    void Image2Click();
    void btn_searchClick();
    void gridListMenuDblClickCell();
    void toggle_expanded_rows();
    // Closing the window; false when it must stay open.
    bool close_query();

    // --- Tabs of deferred orders
    void select_tab(int index);

    // --- Keys: true when the key was used up.
    bool key_pressed(int qt_key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    key_action_table key_actions();

    // --- Timers, ticked by tests
    QTimer tmr_time;
    QTimer tmr_clear_display;
    QTimer tmr_chat;
    QTimer tmrBot;
    void tmr_timeTimer();
    void tmr_clear_displayTimer();
    void tmr_chatTimer();

    TDM_WORK_BASE& work() { return work_; }

signals:
    void changed();
    void finished_with(int result);

private:
    const ap_config_struct& config() const;
    app_state& state() const;
    int interface_mode() const;
    bool allowed(const QString& name) const;
    void set_visible(const QString& name, bool visible);
    void set_enabled(const QString& name, bool enabled);
    void hide(std::initializer_list<const char*> names);
    void disable(std::initializer_list<const char*> names);

    // Opening
    void reset_screen();
    void init_form();
    void init_form_request(const sales_open_args& args);
    bool init_form_show(int order_id, order_target source, const order_table_type& extra = {});
    void arrange_buttons();
    void restrict_existing_order();
    void new_order_prompts(const sales_open_args& args);
    void open_menu();
    void show_object(int object_id);
    void refresh_header();
    QString order_caption(order_target source);

    // Shared steps
    void recalculate();
    void close_screen(int result);
    bool current_line(order_table_struct** line);
    bool check_stock(const order_table_struct& line, double new_quantity);
    bool rights_or_refuse(const QString& right, const QString& password_name, const QString& title);
    void show_idle_display();
    void show_line_on_display(const order_table_struct& line);
    void after_lines_changed(int row);
    QString operator_suffix() const;
    void set_note(order_table_struct& line, const QString& note);
    std::optional<sales_item> find_request_item(int item_id);
    bool save_for_leaving(const QString& context);

    // Lines
    bool delete_line(int row);
    bool refuse_line(int row);
    QString delete_deferred_item(int item_id);
    complex_array_type stored_elements(int line_id, double amount);
    bool note_allowed(order_table_struct** line);
    bool choose_note(int row);

    // Tabs
    bool is_plus_tab(int index) const;
    void leave_tab();
    void enter_tab(int index);
    void close_active_tab();
    void after_payment();
    bool closing_allowed();

    TDM_WORK_BASE& work_;
    std::unique_ptr<menu_order_port> menu_port_;
    QHash<QString, sales_control> controls_;
    bool finished_ = false;
    order_target source_ = order_target::orders;
};
