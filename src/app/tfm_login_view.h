#pragma once

#include <QDialog>

#include "app/tfm_login.h"

class QCheckBox;
class QLineEdit;
class QPushButton;

// The login dialog's window: three fields, "Запомнить", "Вход", "Выход" and "Поддержка".
class TFM_LOGIN_View : public QDialog {
    Q_OBJECT
public:
    explicit TFM_LOGIN_View(TFM_LOGIN& controller, QWidget* parent = nullptr);

signals:
    void support_requested();

private:
    void take_fields();

    TFM_LOGIN& controller_;
    QLineEdit* workplace_login_ = nullptr;
    QLineEdit* account_login_ = nullptr;
    QLineEdit* workplace_password_ = nullptr;
    QCheckBox* remember_ = nullptr;
    QPushButton* enter_ = nullptr;
};

// Shows the dialog modally; true when it closed signed in.
bool run_login_dialog(CloudSignIn& cloud, QWidget* parent = nullptr);
