/*
 * Builds the row-choice dialog for a TFM_MULTIPLE_CHOOSE_DISC_ITEM controller: a single-row-select
 * table over the controller's model, and accept and cancel buttons. Grid selection changes go to
 * select. Keys go first to the controller's key handler and then to dialog_key. Any done result
 * makes the dialog accept, so callers read the controller's result() rather than the dialog's
 * return code.
 */
#include "ui/tfm_multiple_choose_disc_item_view.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include "ui/touch_style_view.h"

namespace {
constexpr int kRowHeight = 48;
}  // namespace

TFM_MULTIPLE_CHOOSE_DISC_ITEM_View::TFM_MULTIPLE_CHOOSE_DISC_ITEM_View(
    TFM_MULTIPLE_CHOOSE_DISC_ITEM& controller, QWidget* parent)
    : QDialog(parent), controller_(controller) {
    setWindowTitle(controller.caption());
    resize(640, 480);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(8);

    grid_ = new QTableView(this);
    grid_->setObjectName("grid_rows");
    // The filter lets the caller's handler see keys before the table uses arrows or Enter for
    // itself.
    grid_->installEventFilter(this);
    grid_->setModel(&controller.model());
    grid_->setFont(touch_font(14));
    grid_->horizontalHeader()->setFont(touch_font(12, true));
    grid_->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    grid_->verticalHeader()->setVisible(false);
    // Rows grow to show long names whole rather than cut them.
    grid_->verticalHeader()->setMinimumSectionSize(kRowHeight);
    grid_->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->setWordWrap(true);
    layout->addWidget(grid_, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    QPushButton* accept_button = touch_button(controller.accept_caption(), this);
    QPushButton* cancel_button = touch_button(controller.cancel_caption(), this);
    for (QPushButton* button : {accept_button, cancel_button}) {
        button->setMinimumWidth(kTouchButtonWidth);
        buttons->addWidget(button);
    }
    layout->addLayout(buttons);

    connect(accept_button, &QPushButton::clicked, &controller, &TFM_MULTIPLE_CHOOSE_DISC_ITEM::accept);
    connect(cancel_button, &QPushButton::clicked, &controller, &TFM_MULTIPLE_CHOOSE_DISC_ITEM::cancel);
    // Mouse and arrow moves both update the controller. A row of -1 from a cleared index is
    // ignored by select.
    connect(grid_->selectionModel(), &QItemSelectionModel::currentRowChanged, &controller,
            [this](const QModelIndex& current) { controller_.select(current.row()); });
    connect(&controller, &TFM_MULTIPLE_CHOOSE_DISC_ITEM::done, this, [this] { accept(); });

    // Selecting the starting row also fires currentRowChanged, which select ignores because the
    // row is unchanged.
    if (const std::optional<int> row = controller.selected()) {
        grid_->selectRow(*row);
    }
    // Focus on the grid lets the arrow keys move the selection at once.
    grid_->setFocus();
}

void TFM_MULTIPLE_CHOOSE_DISC_ITEM_View::keyPressEvent(QKeyEvent* event) {
    if (controller_.key_pressed(event->key())) {
        return;
    }
    if (!dialog_key(
            event, [this] { controller_.accept(); }, [this] { controller_.cancel(); })) {
        QDialog::keyPressEvent(event);
    }
}

bool TFM_MULTIPLE_CHOOSE_DISC_ITEM_View::eventFilter(QObject* watched, QEvent* event) {
    if (watched == grid_ && event->type() == QEvent::KeyPress &&
        controller_.key_pressed(static_cast<QKeyEvent*>(event)->key())) {
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TFM_MULTIPLE_CHOOSE_DISC_ITEM_View::closeEvent(QCloseEvent* event) {
    // Closing cancels. After a result, cancel does nothing because finish ignores repeats.
    controller_.cancel();
    event->accept();
}
