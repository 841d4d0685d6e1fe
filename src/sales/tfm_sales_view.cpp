/*
 * Builds the sales screen's widgets once and mirrors a TFM_SALES controller into them. Each change
 * signal from the controller triggers a full render, and each button, tab, grid, edit and key
 * press goes back to a controller slot or method. Buttons are registered by object name, so the
 * row lists, the handler table, the caption list and the controller's control() states all rely on
 * the same strings. While render copies state into the widgets, the rendering_ flag is raised so
 * the widgets' own change signals do not echo back into the controller. Menu tiles are placed by
 * hand inside a tile area: its resize recounts how many fit and renders the menu again when that
 * count changes. run_sales_screen creates the controller and view on the stack, opens the order
 * and runs a local event loop until the controller reports it has finished.
 */
#include "sales/tfm_sales_view.h"

#include <algorithm>
#include <functional>

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QEventLoop>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTableWidget>
#include <QVBoxLayout>

#include "app/window_mode_view.h"
#include "data/app_state.h"
#include "data/outlet_config.h"
#include "sales/menu_captions.h"
#include "sales/menu_paging.h"
#include "sales/tdm_work_base.h"
#include "ui/touch_caption_button_view.h"
#include "ui/touch_style_view.h"

namespace {
// Fixed height of every order row in collapsed mode; expanded mode sizes rows to their contents
// instead.
constexpr int kCollapsedRowHeight = 30;
constexpr int kButtonFont = 12;
// Tile size and font when the outlet's settings give none.
constexpr int kDefaultTileWidth = 125;
constexpr int kDefaultTileHeight = 80;
constexpr int kDefaultTileFont = 12;
// The screen is laid out at the smallest size the terminal runs on until it is shown at its own.
constexpr QSize kStartSize(1024, 768);

// A zero or negative setting counts as unset, so a btn_w of 0 in the outlet config gives the
// 125-pixel default.
int or_default(int value, int fallback) {
    return value > 0 ? value : fallback;
}

// A narrow screen may squeeze a button; its caption then wraps and, at the last, shrinks.
QPushButton* fitted_touch_button(const QString& caption, QWidget* parent, int point_size) {
    return new touch_caption_button(caption, parent, point_size);
}

// The grid counts columns by whole button widths and then adds the gaps, so the last column can reach
// past the right edge; such a column is left out rather than shown cut.
std::vector<tile_rect> tiles_inside(int area_width, int area_height, int button_width, int button_height) {
    // Each pass asks for the grid at one tile width less, but always checks the rects against the
    // real area width. For example, with an area of 520 and tiles of 125, if the rects for 520
    // reach past 520, the next try uses 395.
    for (int width = area_width;; width -= button_width) {
        std::vector<tile_rect> rects = menu_tile_rects(width, area_height, button_width, button_height);
        const bool fits = std::all_of(rects.begin(), rects.end(), [&](const tile_rect& rect) {
            return rect.left + rect.width <= area_width;
        });
        // Once the trial width is no more than one tile, the rects are returned even if one still
        // overflows; this also ends the loop at once for a zero-width area.
        if (fits || width <= button_width) {
            return rects;
        }
    }
}

// The buttons of each row, in the order shown.
const char* const kEditRow[] = {"btn_delete", "btn_repeat", "btn_note", "btn_materials", "btn_more_edits"};
// Shown in its own frame, so the whole row can be hidden as one.
const char* const kSecondRow[] = {"pnl_manual_note",  "btn_order_note",      "btn_change_quantity",
                                  "btn_change_price", "btn_manual_discount", "btn_manual_service"};
const char* const kHeaderButtons[] = {"btn_client",   "btn_table",   "btn_guest_count",
                                      "btn_discount", "btn_service", "btn_employee"};
const char* const kBottomRow[] = {"btn_print", "btn_pay",     "btn_pay_off", "btn_back",     "btn_exit",
                                  "btn_gift",  "btn_journal", "btn_request", "btn_chat_sale"};

QLabel* label(QWidget* parent, const QString& name, const QString& text = QString()) {
    auto* result = new QLabel(text, parent);
    result->setObjectName(name);
    return result;
}

// The slots of the controller each button runs.
using handler = void (TFM_SALES::*)();
// Built once on first use. A name missing from the table makes value() give a null member pointer,
// and the click then runs no slot.
const QHash<QString, handler>& handlers() {
    static const QHash<QString, handler> table = {
        {"btn_delete", &TFM_SALES::btn_deleteMouseUp},
        {"btn_repeat", &TFM_SALES::btn_repeatMouseUp},
        {"btn_materials", &TFM_SALES::btn_materialsClick},
        {"btn_note", &TFM_SALES::btn_noteClick},
        {"btn_more_edits", &TFM_SALES::btn_more_editsClick},
        {"pnl_manual_note", &TFM_SALES::pnl_manual_noteClick},
        {"btn_order_note", &TFM_SALES::btn_order_noteClick},
        {"btn_change_quantity", &TFM_SALES::btn_change_quantityClick},
        {"btn_change_price", &TFM_SALES::btn_change_priceClick},
        {"btn_manual_discount", &TFM_SALES::btn_manual_discountClick},
        {"btn_manual_service", &TFM_SALES::btn_manual_serviceClick},
        {"btn_discount", &TFM_SALES::btn_discountClick},
        {"btn_service", &TFM_SALES::btn_serviceClick},
        {"btn_client", &TFM_SALES::btn_clientClick},
        {"btn_table", &TFM_SALES::btn_tableClick},
        {"btn_guest_count", &TFM_SALES::btn_guest_countClick},
        {"btn_employee", &TFM_SALES::btn_employeeClick},
        {"btn_shtrih", &TFM_SALES::btn_shtrihClick},
        {"btn_code_search", &TFM_SALES::btn_code_searchClick},
        {"Image2", &TFM_SALES::Image2Click},
        {"btn_search", &TFM_SALES::btn_searchClick},
        {"btn_print", &TFM_SALES::btn_printClick},
        {"btn_pay", &TFM_SALES::btn_payClick},
        {"btn_pay_off", &TFM_SALES::btn_pay_offClick},
        {"btn_back", &TFM_SALES::btn_backClick},
        {"btn_exit", &TFM_SALES::btn_exitClick},
        {"btn_journal", &TFM_SALES::btn_journalClick},
        {"btn_gift", &TFM_SALES::btn_giftClick},
        {"btn_request", &TFM_SALES::btn_requestClick},
        {"btn_chat_sale", &TFM_SALES::btn_chat_saleClick},
    };
    return table;
}

// Linear search of the controller's caption list; an unknown name gives an empty caption.
QString caption_of(const QString& name) {
    for (const auto& [control, caption] : TFM_SALES::control_captions()) {
        if (control == name) {
            return caption;
        }
    }
    return QString();
}
}  // namespace

TFM_SALES_View::TFM_SALES_View(TFM_SALES& controller, QWidget* parent)
    : QWidget(parent), controller_(controller) {
    setObjectName("TFM_SALES");
    // build must come first: render and the layouts below touch every member it creates.
    build();
    // Connected before the first direct render, so every later controller change redraws the whole
    // screen.
    connect(&controller_, &TFM_SALES::changed, this, &TFM_SALES_View::render);
    render();
    // A hidden window lays nothing out by itself: the tiles are counted, with the panels the first render
    // left visible, before the window shows.
    resize(kStartSize);
    // Activating the three layouts gives pnl_tile_area_ a real size while the window is still
    // hidden, so the tile count is not worked out against a zero area.
    for (QLayout* pending : {layout(), pnl_menu_->layout(), pnl_tiles_->layout()}) {
        pending->activate();
    }
    // Called directly because the hidden area's resize events may not reach the filter before the
    // window shows.
    layout_menu_tiles();
}

// Creates a named touch button and registers it in buttons_, which render walks to apply each
// control's visible and enabled state.
QPushButton* TFM_SALES_View::add_button(const QString& name, const QString& caption, QWidget* parent) {
    QPushButton* result = fitted_touch_button(caption, parent, kButtonFont);
    result->setObjectName(name);
    // The name is captured by value and looked up at click time. Every button shares this lambda
    // shape, whether or not a handler exists.
    connect(result, &QPushButton::clicked, this, [this, name] {
        TFM_SALES& target = controller_;
        const handler action = handlers().value(name);
        if (action != nullptr) {
            std::invoke(action, target);
        }
        // After any button, focus goes back to the barcode edit unless it or the search edit
        // already holds it, so scanned input keeps landing in the barcode field.
        if (edt_shtrih_ && !edt_shtrih_->hasFocus() && !edt_search_->hasFocus()) {
            edt_shtrih_->setFocus();
        }
    });
    buttons_.insert(name, result);
    return result;
}

void TFM_SALES_View::build() {
    auto* root = new QHBoxLayout(this);
    auto* left = new QVBoxLayout;
    root->addLayout(left, 1);

    // Row 0 holds the caption across three columns and the time. Rows 1 and 2 take the six header
    // buttons, three to a row. The total spans rows 1 and 2 in column 3, and the price type spans
    // all of row 3.
    auto* header = new QGridLayout;
    left->addLayout(header);
    lbl_caption_ = label(this, "lbl_inf_str");
    lbl_caption_->setFont(touch_font(12, true));
    header->addWidget(lbl_caption_, 0, 0, 1, 3);
    lbl_time_ = label(this, "lbl_time");
    header->addWidget(lbl_time_, 0, 3);
    int column = 0;
    for (const char* name : kHeaderButtons) {
        const QString caption = caption_of(name);
        // column / 3 and column % 3 lay the six buttons out three by two: the fourth name,
        // btn_discount at index 3, lands in row 2, column 0.
        header->addWidget(add_button(name, caption, this), 1 + column / 3, column % 3);
        ++column;
    }
    lbl_total_ = label(this, "lbl_total");
    lbl_total_->setFont(touch_font(18, true));
    header->addWidget(lbl_total_, 1, 3, 2, 1);
    lbl_price_type_ = label(this, "lbl_price_type");
    header->addWidget(lbl_price_type_, 3, 0, 1, 4);

    pc_orders_ = new QTabBar(this);
    pc_orders_->setObjectName("pc_orders");
    // The guard keeps render's own setCurrentIndex from calling select_tab again.
    connect(pc_orders_, &QTabBar::currentChanged, this, [this](int index) {
        if (!rendering_) {
            controller_.select_tab(index);
        }
    });
    left->addWidget(pc_orders_);

    grid_ = new QTableWidget(0, sales_grid_columns().size(), this);
    grid_->setObjectName("grid_order");
    grid_->setHorizontalHeaderLabels(sales_grid_columns());
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->verticalHeader()->hide();
    // The figures take what they need, the names the rest.
    grid_->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // Column 1 stretches, so it takes whatever width the content-sized columns leave.
    grid_->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    // The grid never takes keyboard focus, so key presses keep reaching the edits and their event
    // filter.
    grid_->setFocusPolicy(Qt::NoFocus);
    // Only the new row is taken from the signal; its column and the previous cell are ignored.
    connect(grid_, &QTableWidget::currentCellChanged, this, [this](int row) {
        if (!rendering_) {
            controller_.select_row(row);
        }
    });
    left->addWidget(grid_, 1);

    chk_expanded_ = new QCheckBox(this);
    chk_expanded_->setObjectName("chk_expanded");
    chk_expanded_->setFocusPolicy(Qt::NoFocus);
    // The click goes straight to the controller; render then sets the box's checked state and
    // caption from expanded_rows.
    connect(chk_expanded_, &QCheckBox::clicked, &controller_, &TFM_SALES::toggle_expanded_rows);
    left->addWidget(chk_expanded_);

    auto* edit_row = new QHBoxLayout;
    for (const char* name : kEditRow) {
        edit_row->addWidget(add_button(name, caption_of(name), this));
    }
    left->addLayout(edit_row);
    pnl_second_row_ = new QFrame(this);
    pnl_second_row_->setObjectName("pnl_second_row");
    auto* second_row = new QHBoxLayout(pnl_second_row_);
    second_row->setContentsMargins(0, 0, 0, 0);
    for (const char* name : kSecondRow) {
        second_row->addWidget(add_button(name, caption_of(name), pnl_second_row_));
    }
    left->addWidget(pnl_second_row_);
    auto* bottom_row = new QHBoxLayout;
    for (const char* name : kBottomRow) {
        bottom_row->addWidget(add_button(name, caption_of(name), this));
    }
    left->addLayout(bottom_row);
    // Starts visible with a fixed text; render shows it only while the controller's saving_banner
    // is set.
    lbl_saving_ = label(this, "lbl_saving", "СЧЕТ СОХРАНЯЕТСЯ. ОЖИДАЙТЕ.");
    lbl_saving_->setFont(touch_font(18, true));
    lbl_saving_->setAlignment(Qt::AlignCenter);
    left->addWidget(lbl_saving_);

    auto* right = new QVBoxLayout;
    root->addLayout(right, 1);
    build_menu(right);
}

void TFM_SALES_View::build_menu(QVBoxLayout* right) {
    auto* barcode_row = new QHBoxLayout;
    lbl_barcode_ = label(this, "lbl_shtrih");
    barcode_row->addWidget(lbl_barcode_);
    edt_shtrih_ = new QLineEdit(this);
    edt_shtrih_->setObjectName("edt_shtrih");
    edt_shtrih_->setFont(touch_font(14));
    edt_shtrih_->installEventFilter(this);
    // Writes the controller's field directly rather than calling a slot. During render the guard
    // keeps render's own setText from writing it back.
    connect(edt_shtrih_, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (!rendering_) {
            controller_.barcode_text = text;
        }
    });
    barcode_row->addWidget(edt_shtrih_, 1);
    barcode_row->addWidget(add_button("btn_shtrih", caption_of("btn_shtrih"), this));
    // Registered like any button, but render then overrides its visibility and enabled state from
    // btn_shtrih.
    barcode_row->addWidget(add_button("btn_code_search", "Поиск по коду", this));
    right->addLayout(barcode_row);

    auto* search_row = new QHBoxLayout;
    pnl_search_ = new QFrame(this);
    pnl_search_->setObjectName("pnl_search");
    auto* search_panel = new QHBoxLayout(pnl_search_);
    search_panel->setContentsMargins(0, 0, 0, 0);
    edt_search_ = new QLineEdit(pnl_search_);
    edt_search_->setObjectName("edt_search");
    edt_search_->setFont(touch_font(14));
    edt_search_->installEventFilter(this);
    connect(edt_search_, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (!rendering_) {
            controller_.search_changed(text);
        }
    });
    search_panel->addWidget(edt_search_, 1);
    search_panel->addWidget(add_button("Image2", "Клавиатура", pnl_search_));
    search_panel->addWidget(add_button("btn_search", "Х", pnl_search_));
    // The search type's caption sits over its choice: the row stays narrow enough for a 1024-pixel screen.
    auto* search_type = new QVBoxLayout;
    search_type->setSpacing(2);
    search_type->addWidget(label(pnl_search_, "lbl_search_type", "Тип поиска"));
    cmb_search_type_ = new QComboBox(pnl_search_);
    // Named after the control whose visibility render reads, so
    // controller_.control("btn_search_type") drives it.
    cmb_search_type_->setObjectName("btn_search_type");
    cmb_search_type_->addItems(menu_search_type_captions());
    cmb_search_type_->setFocusPolicy(Qt::NoFocus);
    connect(cmb_search_type_, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (!rendering_) {
            controller_.set_search_type(index);
        }
    });
    search_type->addWidget(cmb_search_type_);
    search_panel->addLayout(search_type);
    search_row->addWidget(pnl_search_, 1);
    // Not created through add_button, so it is not in buttons_: render_menu alone sets its
    // visibility and checked state.
    btn_menu_type_ = fitted_touch_button("Список", this, kButtonFont);
    btn_menu_type_->setObjectName("btn_menu_type");
    btn_menu_type_->setCheckable(true);
    btn_menu_type_->setFocusPolicy(Qt::NoFocus);
    // Checked selects menu type 1, the list, and unchecked selects 0, the tiles, matching the test
    // in render_menu. The handler is not guarded by rendering_, because clicked fires only on user
    // action, not on setChecked.
    connect(btn_menu_type_, &QPushButton::clicked, this,
            [this](bool checked) { controller_.set_menu_type(checked ? 1 : 0); });
    search_row->addWidget(btn_menu_type_);
    right->addLayout(search_row);

    pnl_menu_ = new QFrame(this);
    pnl_menu_->setObjectName("pnl_menu");
    pnl_menu_->setFrameShape(QFrame::StyledPanel);
    auto* menu_layout = new QVBoxLayout(pnl_menu_);
    right->addWidget(pnl_menu_, 1);

    build_tiles();
    menu_layout->addWidget(pnl_tiles_, 1);

    grid_menu_ = new QTableWidget(0, 3, pnl_menu_);
    grid_menu_->setObjectName("grid_menu");
    grid_menu_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_menu_->setSelectionMode(QAbstractItemView::SingleSelection);
    grid_menu_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_menu_->verticalHeader()->hide();
    grid_menu_->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    grid_menu_->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    grid_menu_->setFocusPolicy(Qt::NoFocus);
    connect(grid_menu_, &QTableWidget::currentCellChanged, this, [this](int row) {
        if (!rendering_) {
            controller_.select_menu_row(row);
        }
    });
    // Selecting the row first makes the double-click act on the clicked row, whatever the current
    // cell was.
    connect(grid_menu_, &QTableWidget::cellDoubleClicked, this, [this](int row) {
        controller_.select_menu_row(row);
        controller_.gridListMenuDblClickCell();
    });
    menu_layout->addWidget(grid_menu_, 1);

    lbl_empty_menu_ = label(pnl_menu_, "lbl_empty_menu", kEmptyMenuCaption);
    lbl_empty_menu_->setAlignment(Qt::AlignCenter);
    menu_layout->addWidget(lbl_empty_menu_);
    // Kept in no member; render_menu finds it by its object name to show it together with the
    // empty-menu caption.
    QPushButton* help = touch_button("?", pnl_menu_, kButtonFont);
    help->setObjectName("img_empty_menu");
    connect(help, &QPushButton::clicked, this, [this] { show_empty_menu_help(controller_.work().config()); });
    menu_layout->addWidget(help, 0, Qt::AlignHCenter);
}

void TFM_SALES_View::build_tiles() {
    pnl_tiles_ = new QFrame(pnl_menu_);
    pnl_tiles_->setObjectName("pnl_tiles");
    auto* tiles = new QVBoxLayout(pnl_tiles_);
    tiles->setContentsMargins(0, 0, 0, 0);
    // Tiles sit where menu_tile_rects puts them; the area's resize lays them out again.
    pnl_tile_area_ = new QWidget(pnl_tiles_);
    pnl_tile_area_->setObjectName("pnl_tile_area");
    pnl_tile_area_->installEventFilter(this);
    tiles->addWidget(pnl_tile_area_, 1);

    btn_up_ = touch_button(QString(), pnl_tiles_, kButtonFont);
    btn_up_->setObjectName("btn_up");
    btn_up_->setFocusPolicy(Qt::NoFocus);
    connect(btn_up_, &QPushButton::clicked, &controller_, &TFM_SALES::menu_page_up);
    lbl_page_ = label(pnl_tiles_, "lbl_page");
    lbl_page_->setAlignment(Qt::AlignCenter);
    btn_down_ = touch_button(QString(), pnl_tiles_, kButtonFont);
    btn_down_->setObjectName("btn_down");
    btn_down_->setFocusPolicy(Qt::NoFocus);
    connect(btn_down_, &QPushButton::clicked, &controller_, &TFM_SALES::menu_page_down);
    auto* pager = new QHBoxLayout;
    // Stretch factors 2:1:2 give each paging button twice the page label's share of the row.
    pager->addWidget(btn_up_, 2);
    pager->addWidget(lbl_page_, 1);
    pager->addWidget(btn_down_, 2);
    tiles->addLayout(pager);
}

// Tiles stay for the screen's life, a smaller area only hides the last ones: a touched tile may be the
// one the touch redraws.
QPushButton* TFM_SALES_View::add_menu_tile() {
    const ap_config_struct& config = controller_.work().config();
    // Taken before the append, so a tile's position always equals its index in menu_tiles_ and in
    // tile_cells_.
    const int position = static_cast<int>(menu_tiles_.size());
    QPushButton* tile =
        fitted_touch_button(QString(), pnl_tile_area_, or_default(config.btn_size, kDefaultTileFont));
    if (!config.btn_font.isEmpty()) {
        QFont font = tile->font();
        font.setFamily(config.btn_font);
        tile->setFont(font);
    }
    tile->setObjectName("menu_tile_" + QString::number(position));
    tile->setMinimumHeight(0);  // the outlet's tile height holds, however small
    tile->hide();
    // The cell is read from tile_cells_ at click time, so a tile reused on another page sends the
    // cell it now shows. A position past the current page's cells sends nothing.
    connect(tile, &QPushButton::clicked, this, [this, position] {
        if (position < static_cast<int>(tile_cells_.size())) {
            controller_.menu_click(tile_cells_[position]);
        }
    });
    menu_tiles_.append(tile);
    return tile;
}

void TFM_SALES_View::layout_menu_tiles() {
    const ap_config_struct& config = controller_.work().config();
    const std::vector<tile_rect> rects = tiles_inside(pnl_tile_area_->width(), pnl_tile_area_->height(),
                                                      or_default(config.btn_w, kDefaultTileWidth),
                                                      or_default(config.btn_h, kDefaultTileHeight));
    const int count = static_cast<int>(rects.size());
    // Tiles are only ever added. When fewer fit, the surplus stays in menu_tiles_ and
    // render_menu_tiles hides it.
    while (menu_tiles_.size() < count) {
        add_menu_tile();
    }
    // Only the first count tiles get new geometry; the rest keep their old places but are hidden.
    for (int position = 0; position < count; ++position) {
        const tile_rect& rect = rects[static_cast<size_t>(position)];
        menu_tiles_[position]->setGeometry(rect.left, rect.top, rect.width, rect.height);
    }
    // With the same count the tiles have only moved, and the page holds the same cells, so no new
    // render is needed.
    if (count == laid_tiles_) {
        return;
    }
    laid_tiles_ = count;
    // Saved and restored rather than cleared, so a call made while render is running leaves
    // render's guard in place.
    const bool was_rendering = rendering_;
    rendering_ = true;
    render_menu();
    rendering_ = was_rendering;
}

// Copies the whole controller state on every change; only the two edit texts are compared before
// being written.
void TFM_SALES_View::render() {
    rendering_ = true;
    // Applies control(name) to each registered button; the header, chat and code-search buttons
    // then get further treatment below.
    for (auto it = buttons_.cbegin(); it != buttons_.cend(); ++it) {
        const sales_control state = controller_.control(it.key());
        it.value()->setVisible(state.visible);
        it.value()->setEnabled(state.enabled);
    }
    buttons_["btn_client"]->setText(controller_.client_text);
    buttons_["btn_table"]->setText(controller_.table_text);
    buttons_["btn_guest_count"]->setText(controller_.guests_text);
    buttons_["btn_discount"]->setText(controller_.discount_text);
    buttons_["btn_service"]->setText(controller_.service_text);
    // The employee button reads as its caption, a colon, then the controller's employee text.
    buttons_["btn_employee"]->setText(caption_of("btn_employee") + ": " + controller_.employee_text);
    // A non-empty badge is appended in brackets; for example, a badge of "3" gives the chat
    // caption followed by " (3)".
    buttons_["btn_chat_sale"]->setText(controller_.chat_badge.isEmpty() ? caption_of("btn_chat_sale")
                                                                        : caption_of("btn_chat_sale") + " (" +
                                                                              controller_.chat_badge + ")");
    lbl_caption_->setText(controller_.inf_str);
    lbl_total_->setText(controller_.total_text);
    lbl_time_->setText(controller_.time_text);
    lbl_price_type_->setText(controller_.price_type_text);
    lbl_price_type_->setVisible(controller_.price_type_shown);
    lbl_saving_->setVisible(controller_.saving_banner);
    lbl_barcode_->setText(controller_.barcode_caption);
    const sales_control barcode = controller_.control("edt_shtrih");
    lbl_barcode_->setVisible(barcode.visible);
    edt_shtrih_->setVisible(barcode.visible);
    edt_shtrih_->setEnabled(barcode.enabled);
    // Text is set only when it differs, since setText clears the edit's undo history and moves the
    // cursor while the user may be typing.
    if (edt_shtrih_->text() != controller_.barcode_text) {
        edt_shtrih_->setText(controller_.barcode_text);
    }
    if (edt_search_->text() != controller_.search_text) {
        edt_search_->setText(controller_.search_text);
    }
    pnl_search_->setVisible(controller_.control("pnl_search").visible);
    pnl_menu_->setVisible(controller_.control("pnl_menu").visible);
    // Uses isVisibleTo(this) so the check works even before the window is shown, when isVisible
    // would be false for every child.
    buttons_["btn_code_search"]->setVisible(barcode.visible && buttons_["btn_shtrih"]->isVisibleTo(this));
    buttons_["btn_code_search"]->setEnabled(buttons_["btn_shtrih"]->isEnabled());
    cmb_search_type_->setVisible(controller_.control("btn_search_type").visible);
    pnl_second_row_->setVisible(controller_.second_row_shown);
    chk_expanded_->setChecked(controller_.expanded_rows);
    chk_expanded_->setText(controller_.expanded_rows ? "Развернутый режим" : "Свернутый режим");
    // Tabs, then grid, then menu, all under the same rendering_ guard raised at the top.
    render_tabs();
    render_grid();
    render_menu();
    rendering_ = false;
}

void TFM_SALES_View::render_tabs() {
    pc_orders_->setVisible(controller_.tabs_shown);
    // Surplus tabs are removed from the end and the rest renamed in place. For example, 3 tabs and
    // 2 captions remove index 2, then rename tabs 0 and 1.
    while (pc_orders_->count() > static_cast<int>(controller_.tabs.size())) {
        pc_orders_->removeTab(pc_orders_->count() - 1);
    }
    for (int index = 0; index < static_cast<int>(controller_.tabs.size()); ++index) {
        const QString& caption = controller_.tabs[index].caption;
        if (index < pc_orders_->count()) {
            pc_orders_->setTabText(index, caption);
        } else {
            pc_orders_->addTab(caption);
        }
    }
    // Runs under the rendering_ guard, so the currentChanged this may emit does not go back to
    // select_tab.
    pc_orders_->setCurrentIndex(controller_.active_tab);
}

void TFM_SALES_View::render_grid() {
    const order_table_type& lines = controller_.order_table;
    TDM_WORK_BASE& work = controller_.work();
    // Shrinking drops the items of removed rows; kept rows reuse their items, which are created
    // only where missing.
    grid_->setRowCount(static_cast<int>(lines.size()));
    for (int row = 0; row < static_cast<int>(lines.size()); ++row) {
        // Row numbers passed to the cell formatter start at 1, so the first line is numbered 1.
        const QStringList cells =
            sales_grid_cells(lines[row], row + 1, work.config(), work.state().base_type);
        for (int column = 0; column < cells.size(); ++column) {
            auto* item = grid_->item(row, column);
            if (!item) {
                item = new QTableWidgetItem;
                grid_->setItem(row, column, item);
            }
            item->setText(cells[column]);
        }
    }
    if (controller_.expanded_rows) {
        grid_->resizeRowsToContents();
    } else {
        for (int row = 0; row < grid_->rowCount(); ++row) {
            grid_->setRowHeight(row, kCollapsedRowHeight);
        }
    }
    // A negative selected_row leaves the grid's current cell as it was.
    if (controller_.selected_row >= 0) {
        grid_->setCurrentCell(controller_.selected_row, 0);
    }
}

void TFM_SALES_View::render_menu() {
    menu_model* menu = controller_.menu.get();
    // A missing menu counts as the tile view and as empty, so the empty caption and help button
    // show.
    const bool list = menu && menu->menuType == 1;
    const bool empty = !menu || menu->menu_store.empty();
    btn_menu_type_->setVisible(menu != nullptr);
    btn_menu_type_->setChecked(list);
    cmb_search_type_->setEnabled(list);
    if (menu) {
        cmb_search_type_->setCurrentIndex(static_cast<int>(menu->search_type));
    }
    lbl_empty_menu_->setVisible(empty);
    // Looked up by the name set in build_menu, because the help button is kept in no member.
    pnl_menu_->findChild<QPushButton*>("img_empty_menu")->setVisible(empty);
    pnl_tiles_->setVisible(!list);
    grid_menu_->setVisible(list);
    if (!menu) {
        // Clearing the cells makes any tile click a no-op until a menu exists again.
        tile_cells_.clear();
        return;
    }
    if (list) {
        render_menu_list();
    } else {
        render_menu_tiles();
    }
}

void TFM_SALES_View::render_menu_tiles() {
    menu_model& menu = *controller_.menu;
    // Hands the laid-out count to the model before reading the page, so the page's cells match the
    // tiles that fit.
    if (menu.tile_count() != laid_tiles_) {
        menu.set_tile_count(laid_tiles_);
    }
    const ap_config_struct& config = controller_.work().config();
    // tile_cells_ maps each tile position to an index into menu_store.
    tile_cells_ = menu.page_cells();
    for (int position = 0; position < menu_tiles_.size(); ++position) {
        QPushButton* tile = menu_tiles_[position];
        // Tiles beyond either the laid count or the page's cells are hidden. For example, with 12
        // laid and 5 cells, positions 5 to 11 hide, along with any older tiles past 12.
        if (position >= std::min(laid_tiles_, static_cast<int>(tile_cells_.size()))) {
            tile->hide();
            continue;
        }
        const menu_struct& cell = menu.menu_store[static_cast<size_t>(tile_cells_[position])];
        const QString mark = menu_tile_mark(cell);
        // A non-empty mark goes on a second line under the tile text.
        tile->setText(menu_tile_text(cell, config) + (mark.isEmpty() ? "" : "\n" + mark));
        tile->setEnabled(menu_cell_touchable(cell));
        tile->show();
    }
    btn_up_->setText(menu_up_caption(menu.paging));
    btn_down_->setText(menu_down_caption(menu.paging));
    lbl_page_->setText(menu_page_caption(menu.paging));
}

// The list shows every menu_store entry at once; paging applies only to the tile view.
void TFM_SALES_View::render_menu_list() {
    const menu_model& menu = *controller_.menu;
    const ap_config_struct& config = controller_.work().config();
    grid_menu_->setHorizontalHeaderLabels(menu_list_columns(config));
    grid_menu_->setRowCount(static_cast<int>(menu.menu_store.size()));
    for (int row = 0; row < grid_menu_->rowCount(); ++row) {
        const QStringList cells = menu_list_row(menu.menu_store[static_cast<size_t>(row)], config);
        for (int column = 0; column < cells.size(); ++column) {
            auto* item = grid_menu_->item(row, column);
            if (!item) {
                item = new QTableWidgetItem;
                grid_menu_->setItem(row, column, item);
            }
            item->setText(cells[column]);
        }
    }
    // An out-of-range menu_row, such as -1 or a row past a shortened list, clears the selection
    // instead.
    if (controller_.menu_row >= 0 && controller_.menu_row < grid_menu_->rowCount()) {
        grid_menu_->setCurrentCell(controller_.menu_row, 0);
    } else {
        grid_menu_->clearSelection();
    }
}

// True when the controller handled the key, which tells the callers to consume the event.
bool TFM_SALES_View::forward_key(QKeyEvent* event) {
    return controller_.key_pressed(event->key(), event->modifiers());
}

bool TFM_SALES_View::eventFilter(QObject* watched, QEvent* event) {
    if (watched == pnl_tile_area_) {
        if (event->type() == QEvent::Resize) {
            layout_menu_tiles();
        }
        // The tile area's events are never consumed; only its resize triggers a new layout.
        return false;
    }
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Enter in a non-empty barcode edit runs the barcode lookup and is consumed. With the edit
        // empty, Enter goes to the controller like any other key.
        if (watched == edt_shtrih_ && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            !edt_shtrih_->text().isEmpty()) {
            controller_.btn_shtrihClick();
            return true;
        }
        // Every other key press in either edit goes to the controller first; returning true keeps
        // the key from the edit.
        return forward_key(key);
    }
    return QWidget::eventFilter(watched, event);
}

void TFM_SALES_View::keyPressEvent(QKeyEvent* event) {
    // Keys the controller does not handle get QWidget's default handling.
    if (!forward_key(event)) {
        QWidget::keyPressEvent(event);
    }
}

void TFM_SALES_View::closeEvent(QCloseEvent* event) {
    // The controller decides whether the window may close; an ignored event keeps the screen open.
    if (controller_.close_query()) {
        event->accept();
    } else {
        event->ignore();
    }
}

sales_open_result run_sales_screen(TDM_WORK_BASE& work, const sales_open_args& args, int* modal_result) {
    if (modal_result) {
        *modal_result = 0;
    }
    // Only one sales screen may exist at a time: a second call returns a default result and leaves
    // modal_result at 0.
    if (TFM_SALES::current() != nullptr) {
        return {};
    }
    TFM_SALES controller(work);
    TFM_SALES_View view(controller);
    // Opened after the view exists, so the changes open signals are already rendered.
    controller.open(args);
    // When open finishes at once, no loop runs and the window is never given its window mode.
    if (!controller.finished()) {
        QEventLoop loop;
        // The loop runs until the controller emits finished_with; the view's widgets keep working
        // meanwhile.
        QObject::connect(&controller, &TFM_SALES::finished_with, &loop, [&loop] { loop.quit(); });
        // Opened over a modal window (the cash screen's "Просмотр"), the screen is modal too: otherwise
        // the window under it keeps every touch and key.
        if (QApplication::activeModalWidget() != nullptr) {
            view.setWindowModality(Qt::ApplicationModal);
        }
        apply_window_mode(&view);
        loop.exec();
    }
    // Hidden before returning, since the view and controller are destroyed as the function's stack
    // unwinds.
    view.hide();
    if (modal_result) {
        *modal_result = controller.cur_modal_result;
    }
    return controller.result();
}
