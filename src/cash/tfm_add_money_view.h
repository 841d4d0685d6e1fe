#pragma once

#include <QDialog>

#include "cash/tfm_add_money.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The cash movement window: the article, the amount (typed on the keypad), the counterparty, the comment
// and "Принять".
class TFM_ADD_MONEY_View : public QDialog {
    Q_OBJECT
public:
    explicit TFM_ADD_MONEY_View(TFM_ADD_MONEY& controller, QWidget* parent = nullptr);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void render();

    TFM_ADD_MONEY& controller_;
    QComboBox* articles_ = nullptr;
    QPushButton* amount_ = nullptr;
    QPushButton* client_ = nullptr;
    QLineEdit* comment_ = nullptr;
    QPushButton* ok_ = nullptr;
};
