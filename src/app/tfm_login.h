#pragma once

#include <QObject>
#include <QString>

class CloudSignIn;

// The workplace login dialog shown when the remembered sign-in fails. The cloud login is
// "<workplace>.<account>" with the workplace password.
class TFM_LOGIN : public QObject {
    Q_OBJECT
public:
    explicit TFM_LOGIN(CloudSignIn& cloud, QObject* parent = nullptr);

    QString workplace_login;
    QString account_login;
    QString workplace_password;
    bool remember = false;  // "Запомнить"

    bool enter_enabled() const { return enter_enabled_; }
    // "Вход" (and Enter). True when signed in; the dialog then closes with success.
    bool press_enter();
    // "Выход".
    void press_exit();

signals:
    void finished(bool success);
    void changed();

private:
    CloudSignIn& cloud_;
    bool enter_enabled_ = true;
};
