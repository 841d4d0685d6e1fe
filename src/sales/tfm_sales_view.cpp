#include "sales/tfm_sales_view.h"

#include <QCheckBox>
#include <QCloseEvent>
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
#include "sales/menu_captions.h"
#include "sales/menu_paging.h"
#include "sales/tdm_work_base.h"
#include "ui/touch_style_view.h"

namespace {
constexpr int kCollapsedRowHeight = 30;
constexpr int kButtonFont = 12;
constexpr int kMenuColumns = 4;
constexpr int kMenuRows = 6;

// The buttons of each row, in the order shown.
const char* const kEditRow[] = {"btn_delete", "btn_repeat", "btn_note", "btn_materials", "btn_more_edits"};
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
    build();
    connect(&controller_, &TFM_SALES::changed, this, &TFM_SALES_View::render);
    render();
}

QPushButton* TFM_SALES_View::add_button(const QString& name, const QString& caption, QWidget* parent) {
    QPushButton* result = touch_button(caption, parent, kButtonFont);
    result->setObjectName(name);
    const handler action = handlers().value(name);
    connect(result, &QPushButton::clicked, this, [this, action] {
        (controller_.*action)();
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
    grid_->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    grid_->setFocusPolicy(Qt::NoFocus);
    connect(grid_, &QTableWidget::currentCellChanged, this, [this](int row) {
        if (!rendering_) {
            controller_.select_row(row);
        }
    });
    left->addWidget(grid_, 1);

    chk_expanded_ = new QCheckBox(this);
    chk_expanded_->setObjectName("chk_expanded");
    chk_expanded_->setFocusPolicy(Qt::NoFocus);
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
    lbl_saving_ = label(this, "lbl_saving", "СЧЕТ СОХРАНЯЕТСЯ. ОЖИДАЙТЕ.");
    lbl_saving_->setFont(touch_font(18, true));
    lbl_saving_->setAlignment(Qt::AlignCenter);
    left->addWidget(lbl_saving_);

    auto* right = new QVBoxLayout;
    root->addLayout(right, 1);
    auto* barcode_row = new QHBoxLayout;
    lbl_barcode_ = label(this, "lbl_shtrih");
    barcode_row->addWidget(lbl_barcode_);
    edt_shtrih_ = new QLineEdit(this);
    edt_shtrih_->setObjectName("edt_shtrih");
    edt_shtrih_->setFont(touch_font(14));
    edt_shtrih_->installEventFilter(this);
    connect(edt_shtrih_, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (!rendering_) {
            controller_.barcode_text = text;
        }
    });
    barcode_row->addWidget(edt_shtrih_, 1);
    barcode_row->addWidget(add_button("btn_shtrih", caption_of("btn_shtrih"), this));
    right->addLayout(barcode_row);
    pnl_search_ = new QFrame(this);
    pnl_search_->setObjectName("pnl_search");
    auto* search_row = new QHBoxLayout(pnl_search_);
    search_row->setContentsMargins(0, 0, 0, 0);
    edt_search_ = new QLineEdit(pnl_search_);
    edt_search_->setObjectName("edt_search");
    edt_search_->setFont(touch_font(14));
    edt_search_->installEventFilter(this);
    connect(edt_search_, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (!rendering_) {
            controller_.search_text = text;
        }
    });
    search_row->addWidget(edt_search_, 1);
    right->addWidget(pnl_search_);
    // The menu is placed here by its own widget.
    pnl_menu_ = new QFrame(this);
    pnl_menu_->setObjectName("pnl_menu");
    pnl_menu_->setFrameShape(QFrame::StyledPanel);
    pnl_menu_->setLayout(new QGridLayout);
    right->addWidget(pnl_menu_, 1);
}

void TFM_SALES_View::render() {
    rendering_ = true;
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
    buttons_["btn_employee"]->setText(caption_of("btn_employee") + ": " + controller_.employee_text);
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
    if (edt_shtrih_->text() != controller_.barcode_text) {
        edt_shtrih_->setText(controller_.barcode_text);
    }
    if (edt_search_->text() != controller_.search_text) {
        edt_search_->setText(controller_.search_text);
    }
    pnl_search_->setVisible(controller_.control("pnl_search").visible);
    pnl_menu_->setVisible(controller_.control("pnl_menu").visible);
    pnl_second_row_->setVisible(controller_.second_row_shown);
    chk_expanded_->setChecked(controller_.expanded_rows);
    chk_expanded_->setText(controller_.expanded_rows ? "Развернутый режим" : "Свернутый режим");
    render_tabs();
    render_grid();
    render_menu();
    rendering_ = false;
}

void TFM_SALES_View::render_tabs() {
    pc_orders_->setVisible(controller_.tabs_shown);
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
    pc_orders_->setCurrentIndex(controller_.active_tab);
}

void TFM_SALES_View::render_grid() {
    const order_table_type& lines = controller_.order_table;
    TDM_WORK_BASE& work = controller_.work();
    grid_->setRowCount(static_cast<int>(lines.size()));
    for (int row = 0; row < static_cast<int>(lines.size()); ++row) {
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
    if (controller_.selected_row >= 0) {
        grid_->setCurrentCell(controller_.selected_row, 0);
    }
}

void TFM_SALES_View::render_menu() {
    // Buttons go later, not now: the click being handled may be one of them.
    for (QPushButton* tile : menu_tiles_) {
        tile->hide();
        tile->deleteLater();
    }
    menu_tiles_.clear();
    if (!controller_.menu) {
        return;
    }
    menu_model& menu = *controller_.menu;
    if (menu.tile_count() == 0) {
        menu.set_tile_count(kMenuColumns * kMenuRows);
    }
    auto* grid = static_cast<QGridLayout*>(pnl_menu_->layout());
    const ap_config_struct& config = controller_.work().config();
    int position = 0;
    for (const int index : menu.page_cells()) {
        const menu_struct& cell = menu.menu_store[index];
        const QString mark = menu_tile_mark(cell);
        QPushButton* tile = touch_button(menu_tile_text(cell, config) + (mark.isEmpty() ? "" : "\n" + mark),
                                         pnl_menu_, kButtonFont);
        tile->setEnabled(menu_cell_touchable(cell));
        connect(tile, &QPushButton::clicked, &controller_, [this, index] { controller_.menu_click(index); });
        grid->addWidget(tile, position / kMenuColumns, position % kMenuColumns);
        menu_tiles_.append(tile);
        ++position;
    }
    const int pager_row = kMenuRows + 1;
    QPushButton* up = touch_button(menu_up_caption(menu.paging), pnl_menu_, kButtonFont);
    connect(up, &QPushButton::clicked, this, [this] {
        if (controller_.menu && controller_.menu->page_up()) {
            render();
        }
    });
    QPushButton* down = touch_button(menu_down_caption(menu.paging), pnl_menu_, kButtonFont);
    connect(down, &QPushButton::clicked, this, [this] {
        if (controller_.menu && controller_.menu->page_down()) {
            render();
        }
    });
    grid->addWidget(up, pager_row, 0, 1, kMenuColumns / 2);
    grid->addWidget(down, pager_row, kMenuColumns / 2, 1, kMenuColumns / 2);
    menu_tiles_.append(up);
    menu_tiles_.append(down);
}

bool TFM_SALES_View::forward_key(QKeyEvent* event) {
    return controller_.key_pressed(event->key(), event->modifiers());
}

bool TFM_SALES_View::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (watched == edt_shtrih_ && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            !edt_shtrih_->text().isEmpty()) {
            controller_.btn_shtrihClick();
            return true;
        }
        return forward_key(key);
    }
    return QWidget::eventFilter(watched, event);
}

void TFM_SALES_View::keyPressEvent(QKeyEvent* event) {
    if (!forward_key(event)) {
        QWidget::keyPressEvent(event);
    }
}

void TFM_SALES_View::closeEvent(QCloseEvent* event) {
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
    if (TFM_SALES::current() != nullptr) {
        return {};
    }
    TFM_SALES controller(work);
    TFM_SALES_View view(controller);
    controller.open(args);
    if (!controller.finished()) {
        QEventLoop loop;
        QObject::connect(&controller, &TFM_SALES::finished_with, &loop, [&loop] { loop.quit(); });
        apply_window_mode(&view);
        loop.exec();
    }
    view.hide();
    if (modal_result) {
        *modal_result = controller.cur_modal_result;
    }
    return controller.result();
}
