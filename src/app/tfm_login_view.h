#pragma once

#include <QDialog>
#include <QHash>
#include <functional>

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

protected:
    // A touch on a field opens the on-screen keyboard for it: a touch terminal may have no other.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void take_fields();
    void type_on_keyboard(QLineEdit* field, const QString& title);

    TFM_LOGIN& controller_;
    QLineEdit* workplace_login_ = nullptr;
    QLineEdit* account_login_ = nullptr;
    QLineEdit* workplace_password_ = nullptr;
    QCheckBox* remember_ = nullptr;
    QPushButton* enter_ = nullptr;
    QHash<QObject*, QString> field_captions_;
};

// Shows the dialog modally; true when it closed signed in. "Поддержка" runs `open_support` over it.
bool run_login_dialog(CloudSignIn& cloud, QWidget* parent = nullptr,
                      const std::function<void(QWidget* parent)>& open_support = {});
