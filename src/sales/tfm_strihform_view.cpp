/*
 * Builds the modal window for TFM_STRIHFORM as a stack of five pages, one per controller panel,
 * added in the enum's order so a panel's value is its page index. The controller holds all state:
 * each changed signal re-runs render, which picks the page and copies the items, both fields and
 * the result text into the widgets, while rendering_ keeps the grid's own selection signals from
 * going back to the controller. Buttons call controller methods through member pointers; touches
 * on the read-only fields, Enter and Escape are turned into controller calls as well. The
 * controller's done signal closes the dialog, and run_strihform_dialog reads the answer from
 * added().
 */
#include "sales/tfm_strihform_view.h"

#include <functional>

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include "ui/touch_style_view.h"
#include "ui/touch_table_view.h"

namespace {
constexpr int kTextFont = 18;
constexpr int kGridFont = 14;
// Minimum height of an items row in pixels; a wrapped name can make a row taller than this.
constexpr int kRowHeight = 48;

// Every panel text uses this centered, bold, wrapped label, the result label too, which starts
// empty and is filled on each render.
QLabel* text_label(QWidget* parent, const QString& name, const QString& text) {
    auto* result = new QLabel(text, parent);
    result->setObjectName(name);
    result->setFont(touch_font(kTextFont, true));
    result->setAlignment(Qt::AlignCenter);
    result->setWordWrap(true);
    return result;
}

// A row of buttons, right-aligned as on the other dialogs.
QHBoxLayout* button_row(std::initializer_list<QPushButton*> buttons) {
    auto* row = new QHBoxLayout;
    // The stretch before the buttons takes all spare width, which is what pushes them to the right
    // edge.
    row->addStretch();
    for (QPushButton* button : buttons) {
        button->setMinimumWidth(kTouchButtonWidth);
        row->addWidget(button);
    }
    return row;
}
}  // namespace

TFM_STRIHFORM_View::TFM_STRIHFORM_View(TFM_STRIHFORM& controller, QWidget* parent)
    : QDialog(parent), controller_(controller) {
    setObjectName("TFM_STRIHFORM");
    setWindowTitle(controller.caption());
    resize(760, 560);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 16);
    pages_ = new QStackedWidget(this);
    // In the order of TFM_STRIHFORM::panel.
    pages_->addWidget(build_question());
    pages_->addWidget(build_search());
    pages_->addWidget(build_items());
    pages_->addWidget(build_save());
    pages_->addWidget(build_result());
    layout->addWidget(pages_);

    // Every controller change redraws the whole window; render is also called once below so the
    // right panel is filled before exec shows it.
    connect(&controller_, &TFM_STRIHFORM::changed, this, &TFM_STRIHFORM_View::render);
    // The bool carried by done is dropped: the dialog always accepts, and run_strihform_dialog
    // reads added() from the controller instead of the exec result.
    connect(&controller_, &TFM_STRIHFORM::done, this, [this] { QDialog::accept(); });
    render();
}

// The cast holds only while pages stay in enum order: question 0, search 1, items 2, save 3,
// result 4.
QWidget* TFM_STRIHFORM_View::page(TFM_STRIHFORM::panel panel) const {
    return pages_->widget(static_cast<int>(panel));
}

// The caption comes from the controller's dictionary text; a click runs `action` on the
// controller. The button is kept in buttons_ under its object name so button() and the Enter key
// can find it; a repeated name would replace the earlier entry.
QPushButton* TFM_STRIHFORM_View::add_button(const QString& name, TFM_STRIHFORM::text_entry caption,
                                            void (TFM_STRIHFORM::*action)(), QWidget* parent) {
    QPushButton* result = touch_button(controller_.text(caption), parent);
    result->setObjectName(name);
    connect(result, &QPushButton::clicked, this, [this, action] {
        TFM_STRIHFORM& target = controller_;
        std::invoke(action, target);
    });
    buttons_.insert(name, result);
    return result;
}

QLineEdit* TFM_STRIHFORM_View::add_field(const QString& name, QWidget* parent) {
    auto* field = new QLineEdit(parent);
    field->setObjectName(name);
    field->setFont(touch_font(kTextFont));
    field->setMinimumHeight(kTouchKeyHeight);
    // Typed on the on-screen keyboard or keypad the controller opens on a touch.
    field->setReadOnly(true);
    field->setFocusPolicy(Qt::NoFocus);
    // The view filters the field's events so a mouse release becomes the controller's click
    // handler; nothing else makes the field react.
    field->installEventFilter(this);
    return field;
}

QWidget* TFM_STRIHFORM_View::build_question() {
    auto* page = new QWidget(pages_);
    page->setObjectName("pnl_question");
    auto* layout = new QVBoxLayout(page);
    layout->addStretch();
    layout->addWidget(text_label(page, "lbl_question", controller_.text(TFM_STRIHFORM::question_text)));
    layout->addStretch();
    // On screen the order is Да, Нет, Прочитано; Enter presses btn_yes, and Escape goes to
    // btn_readClick, not to btn_noClick.
    layout->addLayout(button_row({
        add_button("btn_yes", TFM_STRIHFORM::yes_caption, &TFM_STRIHFORM::btn_yesClick, page),
        add_button("btn_no", TFM_STRIHFORM::no_caption, &TFM_STRIHFORM::btn_noClick, page),
        add_button("btn_read", TFM_STRIHFORM::read_caption, &TFM_STRIHFORM::btn_readClick, page),
    }));
    return page;
}

// The search page has only its text and no buttons, so Enter and Escape do nothing while it is
// shown.
QWidget* TFM_STRIHFORM_View::build_search() {
    auto* page = new QWidget(pages_);
    page->setObjectName("pnl_search");
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(text_label(page, "lbl_search", controller_.text(TFM_STRIHFORM::searching_text)));
    return page;
}

QWidget* TFM_STRIHFORM_View::build_items() {
    auto* page = new QWidget(pages_);
    page->setObjectName("pnl_items");
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(text_label(page, "lbl_choose", controller_.text(TFM_STRIHFORM::choose_text)));

    grid_ = touch_pick_table(
        "grid_items",
        {controller_.text(TFM_STRIHFORM::name_column), controller_.text(TFM_STRIHFORM::price_column)},
        kGridFont, page);
    // The name column takes the remaining width; the price column is only as wide as its contents.
    grid_->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    grid_->horizontalHeader()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    // Rows grow to show long names whole rather than cut them.
    grid_->verticalHeader()->setMinimumSectionSize(kRowHeight);
    grid_->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    grid_->setWordWrap(true);
    // Only the new current row is used, which can be -1 when no cell is current. The rendering_
    // guard lets only the operator's touches reach select_row, not the row changes that
    // render_items' setRowCount or selectRow cause.
    connect(grid_, &QTableWidget::currentCellChanged, this, [this](int row) {
        if (!rendering_) {
            controller_.select_row(row);
        }
    });
    layout->addWidget(grid_, 1);
    layout->addLayout(button_row({
        add_button("btn_add", TFM_STRIHFORM::add_caption, &TFM_STRIHFORM::btn_addClick, page),
        add_button("btn_cancel_items", TFM_STRIHFORM::cancel_caption, &TFM_STRIHFORM::btn_cancel_itemsClick,
                   page),
    }));
    return page;
}

QWidget* TFM_STRIHFORM_View::build_save() {
    auto* page = new QWidget(pages_);
    page->setObjectName("pnl_save");
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(text_label(page, "lbl_set_price", controller_.text(TFM_STRIHFORM::set_price_text)));
    layout->addStretch();

    auto* fields = new QGridLayout;
    // Column 1 holds the fields, so they take the extra width and the labels keep theirs.
    fields->setColumnStretch(1, 1);
    edt_name_ = add_field("edt_name", page);
    edt_price_ = add_field("edt_price", page);
    int row = 0;
    // Each pair puts its label in column 0 and its field in column 1, name on row 0 and price on
    // row 1.
    for (const auto& [caption, field] : {std::pair{TFM_STRIHFORM::name_label, edt_name_},
                                         std::pair{TFM_STRIHFORM::price_label, edt_price_}}) {
        auto* label = new QLabel(controller_.text(caption), page);
        label->setFont(touch_font(kTextFont, true));
        fields->addWidget(label, row, 0);
        fields->addWidget(field, row, 1);
        ++row;
    }
    // The labels are named by grid position afterwards, so these two lines follow the pair order
    // above: swapping the pairs would give each label the other's name.
    fields->itemAtPosition(0, 0)->widget()->setObjectName("lbl_name");
    fields->itemAtPosition(1, 0)->widget()->setObjectName("lbl_price");
    layout->addLayout(fields);
    layout->addStretch();
    layout->addLayout(button_row({
        add_button("btn_save", TFM_STRIHFORM::save_caption, &TFM_STRIHFORM::btn_saveClick, page),
        add_button("btn_cancel_save", TFM_STRIHFORM::cancel_caption, &TFM_STRIHFORM::btn_cancel_saveClick,
                   page),
    }));
    return page;
}

QWidget* TFM_STRIHFORM_View::build_result() {
    auto* page = new QWidget(pages_);
    page->setObjectName("pnl_result");
    auto* layout = new QVBoxLayout(page);
    layout->addStretch();
    lbl_result_ = text_label(page, "lbl_result", QString());
    layout->addWidget(lbl_result_);
    layout->addStretch();
    layout->addLayout(button_row(
        {add_button("btn_close", TFM_STRIHFORM::close_caption, &TFM_STRIHFORM::btn_closeClick, page)}));
    return page;
}

void TFM_STRIHFORM_View::render() {
    // Set while widgets are filled, so signals raised by those updates are not mistaken for
    // operator input.
    rendering_ = true;
    const TFM_STRIHFORM::panel shown = controller_.current_panel();
    pages_->setCurrentIndex(static_cast<int>(shown));
    // All pages are refreshed on every render, not only the one shown, so hidden pages never keep
    // stale items or field texts.
    render_items();
    edt_name_->setText(controller_.edt_name);
    edt_price_->setText(controller_.edt_price);
    lbl_result_->setText(controller_.result_text());
    rendering_ = false;
    // The search holds the event loop until the cloud answers: paint its text now.
    if (shown == TFM_STRIHFORM::panel::search && isVisible()) {
        repaint();
    }
}

void TFM_STRIHFORM_View::render_items() {
    const QList<TFM_STRIHFORM::found_item>& items = controller_.items();
    // Setting the count drops surplus rows or adds empty ones: after five items a list of three
    // keeps rows 0 to 2 and overwrites their texts, while rows 3 and 4 go.
    grid_->setRowCount(items.size());
    for (int row = 0; row < items.size(); ++row) {
        // Reuses the cell when the row already has one and creates it otherwise, so the item call
        // for column 1 below always finds a cell.
        const auto set = [this, row](int column, const QString& text) {
            QTableWidgetItem* cell = grid_->item(row, column);
            if (cell == nullptr) {
                cell = new QTableWidgetItem;
                grid_->setItem(row, column, cell);
            }
            cell->setText(text);
        };
        set(0, items.at(row).name);
        set(1, items.at(row).price);
        grid_->item(row, 1)->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
    // The controller's row is shown only when it is in range; the initial -1, or a row beyond the
    // list, clears the selection instead.
    if (controller_.current_row() >= 0 && controller_.current_row() < items.size()) {
        grid_->selectRow(controller_.current_row());
    } else {
        grid_->clearSelection();
    }
}

bool TFM_STRIHFORM_View::eventFilter(QObject* watched, QEvent* event) {
    // Only a mouse release on one of the two fields is taken; returning true consumes it, and
    // every other event goes on to QDialog.
    if (event->type() == QEvent::MouseButtonRelease && (watched == edt_name_ || watched == edt_price_)) {
        if (watched == edt_name_) {
            controller_.edt_nameClick();
        } else {
            controller_.edt_priceClick();
        }
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// dialog_key is handed the Enter action and the way back; a key it does not take (false) goes on
// to QDialog's own handling.
void TFM_STRIHFORM_View::keyPressEvent(QKeyEvent* event) {
    // Enter presses the panel's first button.
    const auto enter = [this] {
        QString name;
        switch (controller_.current_panel()) {
            case TFM_STRIHFORM::panel::question:
                name = "btn_yes";
                break;
            case TFM_STRIHFORM::panel::items:
                name = "btn_add";
                break;
            case TFM_STRIHFORM::panel::save:
                name = "btn_save";
                break;
            case TFM_STRIHFORM::panel::result:
                name = "btn_close";
                break;
            case TFM_STRIHFORM::panel::search:
                // The search page has no button to press, so Enter is ignored there.
                return;
        }
        // click() emits clicked, so Enter runs exactly the same controller call as a touch on the
        // button.
        button(name)->click();
    };
    if (!dialog_key(event, enter, [this] { reject(); })) {
        QDialog::keyPressEvent(event);
    }
}

// Escape and the close button never close the window here: each maps to the shown panel's way
// back, and the dialog closes only when the controller emits done.
void TFM_STRIHFORM_View::reject() {
    switch (controller_.current_panel()) {
        case TFM_STRIHFORM::panel::question:
            controller_.btn_readClick();
            break;
        case TFM_STRIHFORM::panel::items:
            controller_.btn_cancel_itemsClick();
            break;
        case TFM_STRIHFORM::panel::save:
            controller_.btn_cancel_saveClick();
            break;
        case TFM_STRIHFORM::panel::result:
            controller_.btn_closeClick();
            break;
        // While the cloud search runs, the way back does nothing and the window stays.
        case TFM_STRIHFORM::panel::search:
            break;
    }
}

bool run_strihform_dialog(TFM_STRIHFORM& controller, QWidget* parent) {
    // A controller that is already finished is not shown again; its recorded answer is returned
    // straight away.
    if (controller.finished()) {
        return controller.added();
    }
    TFM_STRIHFORM_View view(controller, parent != nullptr ? parent : QApplication::activeWindow());
    // exec blocks until the done signal accepts the dialog; its return code is ignored because the
    // answer lives in the controller.
    view.exec();
    return controller.added();
}
