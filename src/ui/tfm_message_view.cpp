/*
 * Builds the frameless message box for a TFM_MESSAGE controller. It shows a title bar, the
 * scrollable text, an optional help box and sync warning, and one button per caption. showEvent
 * plays the sound and starts the controller's auto-close timer. Buttons, keys and closing all go
 * to the controller. Its done signal ends the dialog as Accepted or Rejected.
 */
#include "ui/tfm_message_view.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include "ui/touch_style_view.h"

namespace {
constexpr int kWidth = 560;
constexpr int kMargin = 16;

int max_text_height() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    // The available screen height less 240 pixels; with no screen, 768 is assumed, giving 528.
    return (screen ? screen->availableGeometry().height() : 768) - 240;
}
}  // namespace

void play_message_sound(message_sound sound) {
    // The platform offers one beep; the kinds differ only where a sound theme is installed.
    if (sound != message_sound::none) {
        // Every kind but none gives the same platform beep.
        QApplication::beep();
    }
}

TFM_MESSAGE_View::TFM_MESSAGE_View(TFM_MESSAGE& controller, QWidget* parent)
    : QDialog(parent), controller_(controller) {
    setWindowTitle(controller.caption());
    // A kiosk has no window manager to draw a title and a border: the box draws its own, so that it
    // stands out from the screen behind it.
    setWindowFlag(Qt::FramelessWindowHint);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* frame = new QFrame(this);
    frame->setObjectName("frm_message");
    // The selector names the frame, so child widgets do not take on the border.
    frame->setStyleSheet("#frm_message { border: 3px solid #1f3864; background: palette(window); }");
    outer->addWidget(frame);
    auto* title = new QLabel(controller.caption(), frame);
    title->setObjectName("lbl_caption");
    title->setFont(touch_font(12, true));
    title->setAlignment(Qt::AlignCenter);
    title->setStyleSheet("background: #1f3864; color: white; padding: 6px;");

    auto* frame_layout = new QVBoxLayout(frame);
    // Margins of 3 match the 3-pixel border, so the title bar sits inside it.
    frame_layout->setContentsMargins(3, 3, 3, 3);
    frame_layout->setSpacing(0);
    frame_layout->addWidget(title);
    auto* layout = new QVBoxLayout;
    layout->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
    layout->setSpacing(10);
    frame_layout->addLayout(layout, 1);

    auto* text = new QLabel(controller.text(), frame);
    text->setObjectName("lbl_text");
    text->setFont(touch_font(14));
    text->setWordWrap(true);
    text->setAlignment(Qt::AlignCenter);
    // Plain text keeps markup characters in error messages from being read as rich text.
    text->setTextFormat(Qt::PlainText);
    // Error texts can run long: the box grows with them up to the screen's height, then scrolls.
    auto* scroll = new QScrollArea(frame);
    scroll->setWidget(text);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The label's width inside the scroll area: 560 less two 16-pixel margins, the frame's 3-pixel
    // margins on both sides and the scroll bar. With a 16-pixel bar this is 496.
    const int text_width = kWidth - 2 * kMargin - 6 - scroll->verticalScrollBar()->sizeHint().width();
    // The text gets as much height as it needs at that width, capped by max_text_height; past the
    // cap it scrolls.
    scroll->setMinimumHeight(qMin(text->heightForWidth(text_width), max_text_height()));
    layout->addWidget(scroll, 1);

    if (controller.is_help()) {
        auto* help = new QPlainTextEdit(controller.help_text(), frame);
        help->setObjectName("help_box");
        help->setReadOnly(true);
        help->setFocusPolicy(Qt::NoFocus);
        help->setFont(touch_font(12));
        // The help box takes three parts of any spare height for the text's one.
        layout->addWidget(help, 3);
    }

    if (!controller.sync_warning_text().isEmpty()) {
        auto* warning = new QLabel(controller.sync_warning_text(), frame);
        warning->setObjectName("lbl_sync_warning");
        warning->setFont(touch_font(10));
        warning->setWordWrap(true);
        warning->setStyleSheet("color: #c00000;");
        layout->addWidget(warning);
    }

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (const QString& caption : controller.buttons()) {
        QPushButton* button = touch_button(caption, frame);
        button->setMinimumWidth(kTouchButtonWidth);
        // Each button sends its own caption; the controller decides what it means.
        connect(button, &QPushButton::clicked, this, [this, caption] { controller_.press(caption); });
        buttons->addWidget(button);
    }
    buttons->addStretch();
    layout->addLayout(buttons);

    connect(&controller, &TFM_MESSAGE::done, this,
            [this](bool result) { done(result ? Accepted : Rejected); });

    // A help box has a fixed 530-pixel height. Other messages start at 300 and adjustSize grows
    // them to fit the text.
    if (controller.is_help()) {
        setFixedSize(kWidth, controller.height());
    } else {
        setFixedWidth(kWidth);
        setMinimumHeight(controller.height());
        adjustSize();
    }
}

void TFM_MESSAGE_View::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The sound plays before the auto-close timer starts.
    play_message_sound(controller_.sound());
    controller_.shown();
}

void TFM_MESSAGE_View::keyPressEvent(QKeyEvent* event) {
    if (!dialog_key(
            event, [this] { controller_.press_enter(); }, [this] { controller_.press_escape(); })) {
        QDialog::keyPressEvent(event);
    }
}

void TFM_MESSAGE_View::closeEvent(QCloseEvent* event) {
    // Closing after an answer leaves the result as it is.
    if (!controller_.finished()) {
        controller_.press_close();
    }
    event->accept();
}
