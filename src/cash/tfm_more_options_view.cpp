/*
 * Builds the options dialog from a TFM_MORE_OPTIONS: value labels from info_lines, and one button
 * for each entry of control_captions, each wired to its controller handler. After construction the
 * controller drives the dialog: changed refreshes the values, closed accepts it, and reject turns
 * into btn_closeClick.
 */
#include "cash/tfm_more_options_view.h"

#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/touch_style_view.h"

namespace {
constexpr int kInfoFont = 14;
constexpr int kButtonFont = 16;

using handler = void (TFM_MORE_OPTIONS::*)();

// Maps object names to member-function pointers. The click lambda calls the pointer without
// checking it, so every name in control_captions needs an entry here.
handler handler_of(const QString& name) {
    static const QHash<QString, handler> handlers = {
        {"btn_unblock", &TFM_MORE_OPTIONS::btn_unblockClick},
        {"btn_return", &TFM_MORE_OPTIONS::btn_returnClick},
        {"btn_div_order", &TFM_MORE_OPTIONS::btn_div_orderClick},
        {"btn_change_employee", &TFM_MORE_OPTIONS::btn_change_employeeClick},
        {"btn_stop_list", &TFM_MORE_OPTIONS::btn_stop_listClick},
        {"btn_move_items", &TFM_MORE_OPTIONS::btn_move_itemsClick},
        {"btn_object_design", &TFM_MORE_OPTIONS::btn_object_designClick},
        {"btn_print_label", &TFM_MORE_OPTIONS::btn_print_labelClick},
        {"btn_close", &TFM_MORE_OPTIONS::btn_closeClick},
    };
    return handlers.value(name);
}
}  // namespace

TFM_MORE_OPTIONS_View::TFM_MORE_OPTIONS_View(TFM_MORE_OPTIONS& controller, QWidget* parent)
    : QDialog(parent), controller_(controller) {
    setObjectName("TFM_MORE_OPTIONS");
    setWindowTitle(controller.caption());
    setFixedWidth(controller.width());

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(8);

    info_ = new QFormLayout;
    info_->setLabelAlignment(Qt::AlignRight);
    // values_ keeps the value labels in info_lines order, and render writes them back by that
    // index.
    for (const auto& [caption, value] : controller.info_lines()) {
        auto* title = new QLabel(caption, this);
        title->setFont(touch_font(kInfoFont));
        auto* shown = new QLabel(value, this);
        shown->setFont(touch_font(kInfoFont, true));
        shown->setWordWrap(true);
        values_.append(shown);
        info_->addRow(title, shown);
    }
    layout->addLayout(info_);

    // Hidden buttons take no cell, so the offered ones stay packed.
    const int columns = controller.width() >= TFM_MORE_OPTIONS::kWidth ? 2 : 1;
    auto* grid = new QGridLayout;
    grid->setSpacing(6);
    // cell counts only the placed buttons other than "Закрыть".
    int cell = 0;
    for (const auto& [name, caption] : TFM_MORE_OPTIONS::control_captions()) {
        QPushButton* button = touch_button(caption, this, kButtonFont);
        button->setObjectName(name);
        button->setMinimumHeight(kTouchKeyHeight);
        const handler click = handler_of(name);
        connect(button, &QPushButton::clicked, this, [this, click] {
            TFM_MORE_OPTIONS& target = controller_;
            (target.*click)();
        });
        buttons_.insert(name, button);
        // Hidden buttons are still created, named and connected, so button(name) finds them too.
        if (!controller.control(name).visible) {
            button->hide();
            continue;
        }
        if (name == "btn_close") {
            // "Закрыть" closes the window from its own full-width row.
            grid->addWidget(button, (cell + columns - 1) / columns, 0, 1, columns);
            continue;
        }
        grid->addWidget(button, cell / columns, cell % columns);
        ++cell;
    }
    layout->addLayout(grid);

    connect(&controller_, &TFM_MORE_OPTIONS::changed, this, &TFM_MORE_OPTIONS_View::render);
    connect(&controller_, &TFM_MORE_OPTIONS::closed, this, [this] { QDialog::accept(); });
}

// Only the value texts change; the captions and the number of rows stay as built.
void TFM_MORE_OPTIONS_View::render() {
    const QList<QPair<QString, QString>> lines = controller_.info_lines();
    for (int i = 0; i < lines.size() && i < values_.size(); ++i) {
        values_[i]->setText(lines[i].second);
    }
}

// The first Escape runs btn_closeClick, whose closed signal accepts the dialog, so it ends as
// accepted. Once finished_ is set, a reject closes it directly.
void TFM_MORE_OPTIONS_View::reject() {
    if (controller_.finished()) {
        QDialog::reject();
        return;
    }
    // The controller's "closed" ends the dialog.
    controller_.btn_closeClick();
}
