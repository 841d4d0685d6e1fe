#pragma once

#include <QWidget>

#include "ui/tfm_logo.h"

class QLabel;

// The splash window: border-less, centred on the screen, the program's picture over one status line.
// It repaints at once on every change, since start-up blocks the event loop between its steps.
class TFM_LOGO_View : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 520;
    static constexpr int kHeight = 300;

    explicit TFM_LOGO_View(TFM_LOGO& controller, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void render();

    TFM_LOGO& controller_;
    QLabel* status_ = nullptr;
};
