#pragma once

#include <QDialog>

#include "payment/tfm_pay_form.h"

class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;

// The payment window: the type list, the amount due, the amount from the client with its keypad, the
// change and the buttons. Keys typed on the keyboard go to the controller's filter.
class TFM_PAY_FORM_View : public QDialog {
    Q_OBJECT
public:
    explicit TFM_PAY_FORM_View(TFM_PAY_FORM& controller, QWidget* parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void render();
    QPushButton* add_button(const QString& name, const QString& caption, void (TFM_PAY_FORM::*click)());
    static void show_state(QPushButton* button, const TFM_PAY_FORM::button_state& state);

    TFM_PAY_FORM& controller_;
    QComboBox* types_ = nullptr;
    QLabel* due_ = nullptr;
    QLineEdit* amount_ = nullptr;
    QLabel* change_ = nullptr;
    QLabel* wait_ = nullptr;
    QList<QPushButton*> keypad_;
    QPushButton* pay_ = nullptr;
    QPushButton* without_change_ = nullptr;
    QPushButton* divide_ = nullptr;
    QPushButton* prepay_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QGridLayout* buttons_ = nullptr;
};
