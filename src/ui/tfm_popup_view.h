#pragma once

#include <QWidget>

#include "ui/tfm_popup.h"

// One pop-up window: always on top, never takes the focus, 300 × 60, and deletes itself when its
// controller's time is up.
class TFM_POPUP_View : public QWidget {
    Q_OBJECT
public:
    explicit TFM_POPUP_View(TFM_POPUP& controller, QWidget* parent = nullptr);

protected:
    void showEvent(QShowEvent* event) override;

private:
    TFM_POPUP& controller_;
};
