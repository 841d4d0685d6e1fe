#pragma once

#include <QDialog>
#include <QHash>

#include "cash/tfm_more_options.h"

class QFormLayout;
class QLabel;
class QPushButton;

// The options window: the selected order's details above, the operation buttons below in two columns
// (one in the narrow window of viewing mode). Renders TFM_MORE_OPTIONS and forwards touches to it; it
// closes when the controller is done.
class TFM_MORE_OPTIONS_View : public QDialog {
    Q_OBJECT
public:
    explicit TFM_MORE_OPTIONS_View(TFM_MORE_OPTIONS& controller, QWidget* parent = nullptr);

    QPushButton* button(const QString& name) const { return buttons_.value(name); }

    // Escape and the window's close button act as "Закрыть".
    void reject() override;

private:
    void render();

    TFM_MORE_OPTIONS& controller_;
    QFormLayout* info_ = nullptr;
    QHash<QString, QPushButton*> buttons_;
    QList<QLabel*> values_;
};
