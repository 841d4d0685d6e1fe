#include "ui/tfm_message_view.h"

#include <QApplication>
#include <QCloseEvent>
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
    return (screen ? screen->availableGeometry().height() : 768) - 240;
}
}  // namespace

void play_message_sound(message_sound sound) {
    // The platform offers one beep; the kinds differ only where a sound theme is installed.
    if (sound != message_sound::none) {
        QApplication::beep();
    }
}

TFM_MESSAGE_View::TFM_MESSAGE_View(TFM_MESSAGE& controller, QWidget* parent)
    : QDialog(parent), controller_(controller) {
    setWindowTitle(controller.caption());

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
    layout->setSpacing(10);

    auto* text = new QLabel(controller.text(), this);
    text->setObjectName("lbl_text");
    text->setFont(touch_font(14));
    text->setWordWrap(true);
    text->setAlignment(Qt::AlignCenter);
    text->setTextFormat(Qt::PlainText);
    // Error texts can run long: the box grows with them up to the screen's height, then scrolls.
    auto* scroll = new QScrollArea(this);
    scroll->setWidget(text);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    const int text_width = kWidth - 2 * kMargin - scroll->verticalScrollBar()->sizeHint().width();
    scroll->setMinimumHeight(qMin(text->heightForWidth(text_width), max_text_height()));
    layout->addWidget(scroll, 1);

    if (controller.is_help()) {
        auto* help = new QPlainTextEdit(controller.help_text(), this);
        help->setObjectName("help_box");
        help->setReadOnly(true);
        help->setFocusPolicy(Qt::NoFocus);
        help->setFont(touch_font(12));
        layout->addWidget(help, 3);
    }

    if (!controller.sync_warning_text().isEmpty()) {
        auto* warning = new QLabel(controller.sync_warning_text(), this);
        warning->setObjectName("lbl_sync_warning");
        warning->setFont(touch_font(10));
        warning->setWordWrap(true);
        warning->setStyleSheet("color: #c00000;");
        layout->addWidget(warning);
    }

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (const QString& caption : controller.buttons()) {
        QPushButton* button = touch_button(caption, this);
        button->setMinimumWidth(kTouchButtonWidth);
        connect(button, &QPushButton::clicked, this, [this, caption] { controller_.press(caption); });
        buttons->addWidget(button);
    }
    buttons->addStretch();
    layout->addLayout(buttons);

    connect(&controller, &TFM_MESSAGE::done, this,
            [this](bool result) { done(result ? Accepted : Rejected); });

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
    if (!controller_.finished()) {
        controller_.press_close();
    }
    event->accept();
}
