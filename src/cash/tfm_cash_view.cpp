#include "cash/tfm_cash_view.h"

#include <algorithm>
#include <functional>

#include <QApplication>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>

#include "app/key_bindings.h"
#include "ui/touch_caption_button_view.h"
#include "ui/touch_style_view.h"
#include "ui/touch_table_view.h"

namespace {
constexpr int kButtonFont = 12;
constexpr int kLabelFont = 14;
constexpr int kGridFont = 12;
constexpr int kRowHeight = 40;
constexpr int kCellPadding = 10;  // air around the widest text of a column
constexpr int kActionColumns = 2;
constexpr int kActionWidth = 130;
// The screen is laid out at the smallest size the terminal runs on until it is shown at its own.
constexpr QSize kStartSize(1024, 768);

// The right column, two buttons a row, in the order the cashier works: the order, the shift, the money,
// the reports. Hidden buttons leave no gap.
const char* const kActions[] = {"btn_pay_order",   "btn_pre_pay",      "btn_show_order", "btn_options",
                                "btn_open_change", "btn_close_change", "btn_cash",       "btn_total_report",
                                "btn_x_report",    "btn_z_report",     "btn_note",       "btn_other_reports",
                                "btn_chat"};
const char* const kFilters[] = {"btn_unpaid", "btn_paid", "btn_all"};

using handler = void (TFM_CASH::*)();
const QHash<QString, handler>& handlers() {
    static const QHash<QString, handler> table = {
        {"btn_open_change", &TFM_CASH::btn_open_changeClick},
        {"btn_close_change", &TFM_CASH::btn_close_changeClick},
        {"btn_pay_order", &TFM_CASH::btn_pay_orderClick},
        {"btn_pre_pay", &TFM_CASH::btnPrePayClick},
        {"btn_cash", &TFM_CASH::btn_cashClick},
        {"btn_x_report", &TFM_CASH::btn_x_reportClick},
        {"btn_z_report", &TFM_CASH::btn_z_reportClick},
        {"btn_total_report", &TFM_CASH::btn_total_reportClick},
        {"btn_note", &TFM_CASH::btn_noteClick},
        {"btn_show_order", &TFM_CASH::btn_show_orderClick},
        {"btn_other_reports", &TFM_CASH::btn_other_reportsClick},
        {"btn_options", &TFM_CASH::btn_optionsClick},
        {"btn_chat", &TFM_CASH::btn_chatClick},
        {"btn_exit", &TFM_CASH::btn_exitClick},
    };
    return table;
}

const QHash<QString, cash_filter>& filters() {
    static const QHash<QString, cash_filter> table = {
        {"btn_unpaid", cash_filter::unpaid},
        {"btn_paid", cash_filter::paid},
        {"btn_all", cash_filter::all},
    };
    return table;
}

// A caption button of the action column: as narrow as the column allows, so that a long caption takes
// two lines rather than width from the list.
class wrapping_button : public touch_caption_button {
public:
    wrapping_button(const QString& caption, QWidget* parent) : touch_caption_button(caption, parent, kButtonFont) {}
    QSize sizeHint() const override {
        return {std::max(kActionWidth, widest_word()), QPushButton::sizeHint().height()};
    }
    QSize minimumSizeHint() const override { return {widest_word(), QPushButton::sizeHint().height()}; }
};

QString caption_of(const QString& name) {
    for (const auto& [control, caption] : TFM_CASH::control_captions()) {
        if (control == name) {
            return caption;
        }
    }
    return QString();
}

QLabel* top_label(QWidget* parent, const QString& name, Qt::Alignment alignment) {
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setFont(touch_font(kLabelFont, true));
    label->setAlignment(alignment | Qt::AlignVCenter);
    return label;
}

int column_of(const char* title) {
    return static_cast<int>(TFM_CASH::columns().indexOf(QString::fromUtf8(title)));
}

// The selected order keeps its status colour and the purple of a missing employee under a blue tint
// and a frame: a plain selection fill would hide exactly what the cashier looks for.
class tinted_selection : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        QStyleOptionViewItem item(option);
        initStyleOption(&item, index);
        if (!item.state.testFlag(QStyle::State_Selected)) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        const QBrush fill =
            item.backgroundBrush.style() != Qt::NoBrush ? item.backgroundBrush : item.palette.base();
        painter->fillRect(item.rect, fill);
        QColor tint = item.palette.color(QPalette::Highlight);
        tint.setAlpha(80);
        painter->fillRect(item.rect, tint);
        painter->save();
        painter->setPen(QPen(item.palette.color(QPalette::Highlight), 3));
        painter->drawLine(item.rect.topLeft() + QPoint(0, 1), item.rect.topRight() + QPoint(0, 1));
        painter->drawLine(item.rect.bottomLeft() - QPoint(0, 1), item.rect.bottomRight() - QPoint(0, 1));
        painter->restore();
        item.state &= ~QStyle::State_Selected;
        item.backgroundBrush = Qt::NoBrush;
        item.font.setBold(true);
        const QWidget* widget = option.widget;
        QStyle* style = widget ? widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &item, painter, widget);
    }
};
}  // namespace

QColor cash_row_colour(const cash_order_row& row) {
    static const QHash<QString, QColor> colours = {
        {QStringLiteral("Оплачен"), QColor(0xc6, 0xef, 0xc6)},
        {QStringLiteral("Распечатан"), QColor(0xff, 0xe0, 0x9e)},
        {QStringLiteral("Предоплата"), QColor(0xc4, 0xdc, 0xff)},
        {QStringLiteral("Открыт"), QColor(Qt::white)},
    };
    return colours.value(row.status);
}

QColor cash_no_employee_colour() {
    return QColor(0x80, 0x00, 0x80);
}

TFM_CASH_View::TFM_CASH_View(TFM_CASH& controller, QWidget* parent)
    : QWidget(parent), controller_(controller) {
    setObjectName("TFM_CASH");
    setWindowTitle(QStringLiteral("Касса"));
    build();
    connect(&controller_, &TFM_CASH::changed, this, &TFM_CASH_View::render);
    connect(&controller_, &TFM_CASH::clock_changed, this,
            [this] { lbl_time_->setText(controller_.time_text); });
    connect(&controller_, &TFM_CASH::closed, this, &QWidget::close);
    render();
    resize(kStartSize);
}

QPushButton* TFM_CASH_View::add_button(const QString& name, QWidget* parent) {
    QPushButton* result = new wrapping_button(caption_of(name), parent);
    result->setObjectName(name);
    connect(result, &QPushButton::clicked, this, [this, name] { press(name); });
    buttons_.insert(name, result);
    return result;
}

void TFM_CASH_View::press(const QString& name) {
    if (filters().contains(name)) {
        controller_.set_filter(filters().value(name));
    } else if (const handler action = handlers().value(name); action != nullptr) {
        std::invoke(action, controller_);
    }
    // A filter touched again stays the one checked, whether or not the list changed.
    render();
}

void TFM_CASH_View::build() {
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(8, 8, 8, 8);
    root->setSpacing(6);

    auto* top = new QHBoxLayout;
    lbl_employee_ = top_label(this, "lbl_employee", Qt::AlignLeft);
    lbl_period_ = top_label(this, "lbl_period", Qt::AlignHCenter);
    lbl_time_ = top_label(this, "lbl_time", Qt::AlignRight);
    top->addWidget(lbl_employee_, 1);
    top->addWidget(lbl_period_, 1);
    top->addWidget(lbl_time_);
    root->addLayout(top);

    auto* body = new QHBoxLayout;
    root->addLayout(body, 1);

    auto* left = new QVBoxLayout;
    body->addLayout(left, 1);
    auto* filter_row = new QHBoxLayout;
    for (const char* name : kFilters) {
        QPushButton* filter = add_button(name, this);
        filter->setCheckable(true);
        filter_row->addWidget(filter, 1);
    }
    left->addLayout(filter_row);

    grid_ = touch_pick_table("grid_orders", TFM_CASH::columns(), kGridFont, this);
    grid_->setAlternatingRowColors(false);
    grid_->verticalHeader()->setDefaultSectionSize(kRowHeight);
    grid_->setItemDelegate(new tinted_selection(grid_));
    grid_->setWordWrap(false);
    grid_->setTextElideMode(Qt::ElideRight);
    // The names share what the short columns leave, so the list never scrolls sideways; a long name is
    // cut with an ellipsis.
    for (const char* title : {"Сотрудник", "Клиент"}) {
        grid_->horizontalHeader()->setSectionResizeMode(column_of(title), QHeaderView::Stretch);
    }
    grid_->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    grid_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    connect(grid_, &QTableWidget::currentCellChanged, this, [this](int row) {
        if (!rendering_ && row >= 0) {
            controller_.select_row(row);
        }
    });
    left->addWidget(grid_, 1);

    auto* right = new QVBoxLayout;
    body->addLayout(right);
    actions_layout_ = new QGridLayout;
    actions_layout_->setSpacing(6);
    for (int column = 0; column < kActionColumns; ++column) {
        actions_layout_->setColumnStretch(column, 1);
    }
    for (const char* name : kActions) {
        QPushButton* action = add_button(name, this);
        action->setMinimumWidth(kActionWidth);
        actions_.append(action);
    }
    right->addLayout(actions_layout_);
    right->addStretch(1);
    QPushButton* exit = add_button("btn_exit", this);
    right->addWidget(exit);
}

// Visible buttons fill the column two by two, so a mode that hides some leaves no holes.
void TFM_CASH_View::place_actions() {
    for (QPushButton* action : actions_) {
        actions_layout_->removeWidget(action);
    }
    int position = 0;
    for (QPushButton* action : actions_) {
        if (action->isVisibleTo(this)) {
            actions_layout_->addWidget(action, position / kActionColumns, position % kActionColumns);
            ++position;
        }
    }
}

void TFM_CASH_View::render() {
    rendering_ = true;
    for (auto it = buttons_.cbegin(); it != buttons_.cend(); ++it) {
        const cash_control state = controller_.control(it.key());
        it.value()->setVisible(state.visible);
        it.value()->setEnabled(state.enabled);
    }
    for (const char* name : kFilters) {
        buttons_[name]->setChecked(filters().value(name) == controller_.filter());
    }
    place_actions();
    lbl_employee_->setText(controller_.employee_text);
    lbl_period_->setText(controller_.period_text);
    lbl_time_->setText(controller_.time_text);
    render_grid();
    rendering_ = false;
}

void TFM_CASH_View::render_grid() {
    const QList<cash_order_row>& rows = controller_.rows();
    const int no_employee = column_of("Сотрудник");
    const int amount = column_of("Сумма");
    grid_->setRowCount(static_cast<int>(rows.size()));
    for (int row = 0; row < rows.size(); ++row) {
        const cash_order_row& order = rows[row];
        const QStringList cells = TFM_CASH::cells(order);
        const QColor colour = cash_row_colour(order);
        for (int column = 0; column < cells.size(); ++column) {
            // A new cell is filled before it joins the grid: each change of a cell in the grid is a
            // notice to the view, and a shift may hold thousands of orders.
            QTableWidgetItem* item = grid_->item(row, column);
            const bool fresh = item == nullptr;
            if (fresh) {
                item = new QTableWidgetItem;
            }
            item->setText(cells[column]);
            if (column == amount) {
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            }
            if (column == no_employee && order.employee_id == 0) {
                item->setBackground(cash_no_employee_colour());
                item->setForeground(QColor(Qt::white));
            } else {
                item->setBackground(colour.isValid() ? QBrush(colour) : QBrush());
                item->setForeground(QBrush());
            }
            if (fresh) {
                grid_->setItem(row, column, item);
            }
        }
    }
    // The short columns as wide as their widest text and some air.
    for (int column = 0; column < grid_->columnCount(); ++column) {
        if (grid_->horizontalHeader()->sectionResizeMode(column) != QHeaderView::Stretch) {
            grid_->resizeColumnToContents(column);
            grid_->setColumnWidth(column, grid_->columnWidth(column) + kCellPadding);
        }
    }
    const int selected = controller_.selected_row();
    if (selected >= 0 && selected < grid_->rowCount()) {
        // Only a new selection moves the list: the list is read again every few seconds and must not
        // scroll back under the cashier's finger.
        if (grid_->currentRow() != selected) {
            grid_->setCurrentCell(selected, 0);
        }
        grid_->selectRow(selected);
    } else {
        grid_->setCurrentCell(-1, -1);
        grid_->clearSelection();
    }
}

void TFM_CASH_View::keyPressEvent(QKeyEvent* event) {
    const int key = virtual_key_code(event->key());
    if (key == 0) {
        QWidget::keyPressEvent(event);
        return;
    }
    controller_.key_pressed(key);
}

// Closing the window by its frame leaves the screen the way "Выход" does.
void TFM_CASH_View::closeEvent(QCloseEvent* event) {
    if (!controller_.finished()) {
        controller_.btn_exitClick();
    }
    event->accept();
}
