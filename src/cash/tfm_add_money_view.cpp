/*
 * Shows the cash movement controller's state as touch widgets and passes each widget's action to
 * the controller, keeping nothing of its own but the widget pointers. A press calls a controller
 * method, the controller emits changed, and render copies the controller's whole state back into
 * the widgets. The controller's done ends the dialog with the controller's result, and closing the
 * window by its frame goes the same way as "Отмена".
 */
#include "cash/tfm_add_money_view.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "ui/touch_style_view.h"

namespace {
QLabel* caption_label(const QString& text, const QString& name, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setFont(touch_font(14, true));
    return label;
}
}  // namespace

TFM_ADD_MONEY_View::TFM_ADD_MONEY_View(TFM_ADD_MONEY& controller, QWidget* parent)
    : QDialog(parent), controller_(controller) {
    setWindowTitle(controller.caption());
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(8);

    auto* title = caption_label(controller.caption(), "lbl_title", this);
    title->setFont(touch_font(18, true));
    layout->addWidget(title);

    auto* form = new QFormLayout;
    articles_ = new QComboBox(this);
    articles_->setObjectName("cmb_article");
    articles_->setFont(touch_font(16));
    articles_->setMinimumHeight(48);
    // Items are added in the order of articles(), so a combo index is the same index into the
    // controller's list; select_article and render both rely on that.
    for (const TFM_ADD_MONEY::article& article : controller.articles()) {
        articles_->addItem(article.name);
    }
    // activated is emitted only for the user's choice, not for setCurrentIndex, so render setting
    // the index never calls back into the controller.
    connect(articles_, &QComboBox::activated, this, [this](int index) { controller_.select_article(index); });
    form->addRow(caption_label(controller.article_label(), "lbl_article", this), articles_);

    // Empty until render, which fills the text from amount_text.
    amount_ = touch_button(QString(), this);
    amount_->setObjectName("btn_amount");
    amount_->setMinimumHeight(48);
    connect(amount_, &QPushButton::clicked, this, [this] { controller_.btn_amountClick(); });
    form->addRow(caption_label(QStringLiteral("Сумма:"), "lbl_amount", this), amount_);

    client_ = touch_button(QString(), this);
    client_->setObjectName("btn_client");
    client_->setMinimumHeight(48);
    connect(client_, &QPushButton::clicked, this, [this] { controller_.btn_clientClick(); });
    form->addRow(caption_label(QStringLiteral("Контрагент:"), "lbl_client", this), client_);

    comment_ = new QLineEdit(this);
    comment_->setObjectName("edt_comment");
    comment_->setFont(touch_font(16));
    comment_->setMinimumHeight(48);
    // textEdited, unlike textChanged, is not emitted by setText, so render writing the comment
    // back does not feed it to set_comment again.
    connect(comment_, &QLineEdit::textEdited, this,
            [this](const QString& text) { controller_.set_comment(text); });
    form->addRow(caption_label(QStringLiteral("Комментарий:"), "lbl_comment", this), comment_);
    layout->addLayout(form);

    auto* buttons = new QHBoxLayout;
    ok_ = touch_button(QStringLiteral("Принять"), this);
    ok_->setObjectName("btn_ok");
    ok_->setMinimumHeight(kTouchKeyHeight);
    connect(ok_, &QPushButton::clicked, this, [this] { controller_.btn_okClick(); });
    QPushButton* cancel = touch_button(QStringLiteral("Отмена"), this);
    cancel->setObjectName("btn_cancel");
    cancel->setMinimumHeight(kTouchKeyHeight);
    connect(cancel, &QPushButton::clicked, this, [this] { controller_.btn_cancelClick(); });
    buttons->addWidget(ok_);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);

    // Every change redraws the whole window from the controller.
    connect(&controller, &TFM_ADD_MONEY::changed, this, &TFM_ADD_MONEY_View::render);
    // QDialog::done hides the dialog and ends its exec with the controller's code (kNoMovement,
    // kVoucherPrinted or kOnRegistrar).
    connect(&controller, &TFM_ADD_MONEY::done, this, [this](int result) { done(result); });
    // The first render shows the state the controller had before the window was built.
    render();
}

void TFM_ADD_MONEY_View::render() {
    // -1 means no article is chosen, and the combo keeps what it shows; the blocker keeps the
    // combo's signals quiet while the index is set.
    if (controller_.current_article() >= 0) {
        const QSignalBlocker blocker(articles_);
        articles_->setCurrentIndex(controller_.current_article());
    }
    amount_->setText(controller_.amount_text());
    client_->setText(controller_.counterparty() ? controller_.counterparty()->name : QString());
    // Replaced only when it differs, so text the operator is typing, which the controller already
    // holds, is not reset and the cursor is not moved.
    if (comment_->text() != controller_.comment()) {
        comment_->setText(controller_.comment());
    }
    // btn_ok is hidden and disabled by the controller while a movement runs, so a second press
    // cannot start another.
    ok_->setVisible(controller_.btn_ok.visible);
    ok_->setEnabled(controller_.btn_ok.enabled);
}

void TFM_ADD_MONEY_View::closeEvent(QCloseEvent* event) {
    // The close event is always accepted after the cancel, so the frame's close never leaves the
    // window open.
    controller_.btn_cancelClick();
    event->accept();
}
