#pragma once

#include <QDialog>

#include "payment/tfm_divide_pay.h"

class QLabel;
class QLineEdit;
class QPushButton;

// The mixed-payment window: one button per offered type, the totals, the amount field (a touch opens
// the keypad), the notice line and the warning about a cut-back entry.
class TFM_DIVIDE_PAY_View : public QDialog {
    Q_OBJECT
public:
    explicit TFM_DIVIDE_PAY_View(TFM_DIVIDE_PAY& controller, QWidget* parent = nullptr);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void render();
    QLabel* add_label(const QString& name, int point_size);

    TFM_DIVIDE_PAY& controller_;
    QList<QPushButton*> type_buttons_;
    QLabel* total_ = nullptr;
    QLabel* remaining_ = nullptr;
    QLabel* from_client_ = nullptr;
    QLabel* change_ = nullptr;
    QLabel* share_ = nullptr;
    QLabel* notice_ = nullptr;
    QLabel* warning_ = nullptr;
    QLineEdit* amount_ = nullptr;
};
