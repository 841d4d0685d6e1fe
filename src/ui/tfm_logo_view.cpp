/*
 * Draws the splash window for a TFM_LOGO controller. Each changed signal copies the status line
 * and visibility across and paints at once. paintEvent draws a gradient with two text lines over
 * the area left above the status strip.
 */
#include "ui/tfm_logo_view.h"

#include <QGuiApplication>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QScreen>
#include <QVBoxLayout>

#include "ui/touch_style_view.h"

namespace {
constexpr int kStatusHeight = 56;
}  // namespace

TFM_LOGO_View::TFM_LOGO_View(TFM_LOGO& controller, QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint), controller_(controller) {
    setFixedSize(kWidth, kHeight);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The stretch above the label pushes the status strip to the bottom edge of the window.
    layout->addStretch();
    status_ = new QLabel(this);
    status_->setObjectName("lbl_status");
    status_->setFont(touch_font(14, true));
    status_->setAlignment(Qt::AlignCenter);
    status_->setFixedHeight(kStatusHeight);
    status_->setStyleSheet("color: #ffffff; background: rgba(0, 0, 0, 60);");
    layout->addWidget(status_);

    // Centres the window on the primary screen; with no screen it stays where Qt puts it.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->geometry();
        move(area.center() - rect().center());
    }
    connect(&controller, &TFM_LOGO::changed, this, &TFM_LOGO_View::render);
    render();
}

void TFM_LOGO_View::render() {
    status_->setText(controller_.status());
    setVisible(controller_.visible());
    // repaint paints synchronously, where update would wait for an event loop.
    if (isVisible()) {
        repaint();
    }
}

void TFM_LOGO_View::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    QLinearGradient background(0, 0, 0, height());
    background.setColorAt(0, QColor("#5b86b8"));
    background.setColorAt(1, QColor("#2f4f75"));
    painter.fillRect(rect(), background);

    // For example, with a height of 300 the picture is 244 high. The large line sits on the bottom
    // of the top 163 pixels. The smaller line starts at 162.
    const QRect picture(0, 0, width(), height() - kStatusHeight);
    painter.setPen(Qt::white);
    painter.setFont(touch_font(40, true));
    painter.drawText(picture.adjusted(0, 0, 0, -picture.height() / 3), Qt::AlignHCenter | Qt::AlignBottom,
                     QStringLiteral("Brisola"));
    painter.setFont(touch_font(20));
    painter.drawText(picture.adjusted(0, picture.height() * 2 / 3, 0, 0), Qt::AlignHCenter | Qt::AlignTop,
                     QStringLiteral("Фронт-Офис"));
}
