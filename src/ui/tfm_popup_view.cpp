/*
 * Draws one pop-up as a white, bordered, always-on-top tool window with a title and a wrapped
 * text. The window takes no focus. It starts the controller's timer when shown and closes itself
 * when the controller emits expired.
 */
#include "ui/tfm_popup_view.h"

#include <QLabel>
#include <QVBoxLayout>

#include "ui/touch_style_view.h"

namespace {
QLabel* popup_label(const QString& text, int point_size, const char* colour, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setFont(touch_font(point_size, true));
    // The colour goes into a style sheet. Plain-text format keeps the notice's characters from
    // being read as markup.
    label->setStyleSheet(QStringLiteral("color: %1;").arg(QLatin1String(colour)));
    label->setTextFormat(Qt::PlainText);
    return label;
}
}  // namespace

TFM_POPUP_View::TFM_POPUP_View(TFM_POPUP& controller, QWidget* parent)
    : QWidget(parent,
              Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus),
      controller_(controller) {
    // Showing without activation leaves keyboard focus on the window the user is working in.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFixedSize(popup_stack::kWidth, popup_stack::kHeight);
    setAutoFillBackground(true);
    setStyleSheet("TFM_POPUP_View { background: #ffffff; border: 1px solid #466e9b; }");
    // A plain QWidget subclass draws its style-sheet background and border only with this
    // attribute.
    setAttribute(Qt::WA_StyledBackground);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 4, 8, 4);
    layout->setSpacing(0);
    QLabel* title = popup_label(controller.title(), 12, TFM_POPUP::kTitleColour, this);
    title->setObjectName("lbl_title");
    QLabel* text = popup_label(controller.text(), 10, TFM_POPUP::kTextColour, this);
    text->setObjectName("lbl_text");
    text->setWordWrap(true);
    text->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    layout->addWidget(title);
    layout->addWidget(text, 1);

    connect(&controller, &TFM_POPUP::expired, this, &QWidget::close);
}

void TFM_POPUP_View::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The hide time counts from showing, not from construction.
    controller_.shown();
}
