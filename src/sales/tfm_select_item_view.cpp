/*
 * Shows TFM_SELECT_ITEM's rows in a touch table under a search field and mirrors the controller's
 * highlight. Typing in the search field reloads the controller and redraws the whole table.
 * Buttons, arrow keys and double clicks call the controller and then redraw only the selection.
 * The rendering_ flag keeps selection changes made while drawing from being sent back to the
 * controller. The controller's done signal accepts the dialog, which ends exec in
 * run_select_item_dialog.
 */
#include "sales/tfm_select_item_view.h"

#include <functional>

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "sales/money_display.h"
#include "ui/touch_style_view.h"
#include "ui/touch_table_view.h"

namespace {
constexpr int kFont = 14;
constexpr int kRowHeight = 44;
enum column { code_column, name_column, barcode_column, unit_column, price_column, weight_column };
}  // namespace

TFM_SELECT_ITEM_View::TFM_SELECT_ITEM_View(TFM_SELECT_ITEM& controller, QWidget* parent)
    : QDialog(parent), controller_(controller) {
    setObjectName("TFM_SELECT_ITEM");
    resize(860, 620);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(8);

    auto* search_row = new QHBoxLayout;
    auto* search_label = new QLabel(controller_.caption_search(), this);
    search_label->setObjectName("lbl_search");
    search_label->setFont(touch_font(kFont + 2, true));
    search_row->addWidget(search_label);
    edt_search_ = new QLineEdit(this);
    edt_search_->setObjectName("edt_search");
    edt_search_->setFont(touch_font(kFont + 2));
    edt_search_->setMinimumHeight(kTouchKeyHeight - 16);
    // Each keystroke or scan runs a new query; a failed load leaves the list empty.
    connect(edt_search_, &QLineEdit::textChanged, this, [this](const QString& text) {
        controller_.load(text);
        render();
    });
    search_row->addWidget(edt_search_, 1);
    layout->addLayout(search_row);

    // The search field keeps the keyboard, so a scanner types into it.
    grid_ = touch_pick_table("grid_items", columns(), kFont, this);
    grid_->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    grid_->horizontalHeader()->setSectionResizeMode(name_column, QHeaderView::Stretch);
    grid_->verticalHeader()->setDefaultSectionSize(kRowHeight);
    // Only the row argument of currentCellChanged is used. While rendering, selection moves come
    // from the controller itself, so they are not passed back.
    connect(grid_, &QTableWidget::currentCellChanged, this, [this](int row) {
        if (!rendering_) {
            controller_.highlight(row);
        }
    });
    // The row is highlighted first so that the double-clicked row is the one chosen. On a group
    // row btn_selectClick does nothing and the dialog stays open.
    connect(grid_, &QTableWidget::cellDoubleClicked, this, [this](int row) {
        controller_.highlight(row);
        controller_.btn_selectClick();
    });
    layout->addWidget(grid_, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(add_button("btn_up", controller_.caption_up(), &TFM_SELECT_ITEM::btn_upClick));
    buttons->addWidget(add_button("btn_down", controller_.caption_down(), &TFM_SELECT_ITEM::btn_downClick));
    buttons->addStretch();
    buttons->addWidget(
        add_button("btn_select", controller_.caption_select(), &TFM_SELECT_ITEM::btn_selectClick));
    buttons->addWidget(
        add_button("btn_cancel", controller_.caption_cancel(), &TFM_SELECT_ITEM::btn_cancelClick));
    layout->addLayout(buttons);

    // Both choosing and cancelling close the dialog through accept.
    connect(&controller_, &TFM_SELECT_ITEM::done, this, [this] { QDialog::accept(); });
    render();
    edt_search_->setFocus();
}

QStringList TFM_SELECT_ITEM_View::columns() {
    return {"Код товара", "Наименование", "Штрих-код", "Ед. Изм", "Цена", "Весовой"};
}

QPushButton* TFM_SELECT_ITEM_View::button(const QString& name) const {
    return findChild<QPushButton*>(name);
}

QPushButton* TFM_SELECT_ITEM_View::add_button(const QString& name, const QString& caption,
                                              void (TFM_SELECT_ITEM::*action)()) {
    QPushButton* result = touch_button(caption, this);
    result->setObjectName(name);
    result->setMinimumWidth(kTouchButtonWidth);
    // After every controller action only the selection is redrawn, because these actions leave the
    // rows unchanged.
    connect(result, &QPushButton::clicked, this, [this, action] {
        TFM_SELECT_ITEM& target = controller_;
        std::invoke(action, target);
        render_current();
    });
    return result;
}

void TFM_SELECT_ITEM_View::render() {
    rendering_ = true;
    const QList<TFM_SELECT_ITEM::item_row>& rows = controller_.rows();
    grid_->clearContents();
    grid_->setRowCount(rows.size());
    QFont group_font = grid_->font();
    group_font.setBold(true);
    for (int row = 0; row < rows.size(); ++row) {
        const TFM_SELECT_ITEM::item_row& item = rows.at(row);
        const bool group = item.isgroup == 1;
        // The order follows the column enum. A group shows no price, and a weighed item (weight 1)
        // shows "Да".
        const QString texts[] = {
            item.code,
            item.name,
            item.barcode,
            item.unit_name,
            group ? QString() : plain_amount_text(item.price),
            item.weight == 1 ? QStringLiteral("Да") : QString(),
        };
        for (int column = 0; column < columns().size(); ++column) {
            auto* cell = new QTableWidgetItem(texts[column]);
            // Group rows are drawn in bold.
            if (group) {
                cell->setFont(group_font);
            }
            if (column == price_column) {
                cell->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            }
            grid_->setItem(row, column, cell);
        }
    }
    rendering_ = false;
    render_current();
}

void TFM_SELECT_ITEM_View::render_current() {
    // Once the controller is finished, the dialog is closing through done, so the selection is
    // left alone.
    if (controller_.finished()) {
        return;
    }
    rendering_ = true;
    const int current = controller_.current();
    // An empty list or an out-of-range highlight clears the selection.
    if (current >= 0 && current < grid_->rowCount()) {
        grid_->selectRow(current);
        grid_->scrollToItem(grid_->item(current, 0));
    } else {
        grid_->clearSelection();
    }
    rendering_ = false;
}

void TFM_SELECT_ITEM_View::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        // Arrow keys go through the buttons, so the same controller call and redraw happen as for
        // a touch.
        case Qt::Key_Up:
            button("btn_up")->click();
            return;
        case Qt::Key_Down:
            button("btn_down")->click();
            return;
        default:
            break;
    }
    // Keys that dialog_key does not take go to QDialog's default handling.
    if (!dialog_key(
            event, [this] { button("btn_select")->click(); }, [this] { reject(); })) {
        QDialog::keyPressEvent(event);
    }
}

void TFM_SELECT_ITEM_View::reject() {
    // btn_cancelClick emits done, which accepts the dialog, so QDialog::reject itself is never
    // reached. A second Escape after finishing does nothing.
    if (!controller_.finished()) {
        controller_.btn_cancelClick();
    }
}

bool run_select_item_dialog(TFM_SELECT_ITEM& controller, QWidget* parent) {
    // A controller that has already finished shows no window, and its earlier answer is returned.
    if (!controller.finished()) {
        TFM_SELECT_ITEM_View view(controller, parent != nullptr ? parent : QApplication::activeWindow());
        view.exec();
    }
    return controller.chosen();
}
