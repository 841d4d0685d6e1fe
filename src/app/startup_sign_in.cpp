/*
 * Signs the workplace in to the cloud, trying the remembered session and the remembered login
 * silently before falling back to the login dialog; HttpSignIn passes each attempt to TDM_HTTP
 * over the main database connection.
 */
#include "app/startup_sign_in.h"

#include "cloud/json_value.h"
#include "cloud/tdm_http.h"
#include "data/settings_store.h"
#include "data/tdm_base.h"
#include "ui/dialogs.h"
#include "ui/tfm_logo.h"

bool HttpSignIn::try_cookies() {
    return http_.tryLoginUseCookies(base_.dbConnect(), false);
}

bool HttpSignIn::try_login(const QString& login, const QString& password, bool remember, QString& response) {
    return http_.tryLogin(base_.dbConnect(), login, false, response, remember, password);
}

bool workplace_sign_in(CloudSignIn& cloud, bool interactive, TFM_LOGO* logo,
                       const login_dialog_runner& dialog) {
    QString response;
    const QString login = read_setting("login");
    if (read_setting("saveLogin") == "1" && !login.isEmpty()) {
        if (cloud.try_cookies()) {
            return true;
        }
        if (cloud.try_login(login, read_setting("pass"), true, response)) {
            return true;
        }
    }
    if (!interactive) {
        return false;
    }
    if (logo != nullptr) {
        logo->hide();
    }
    // response is filled only when the remembered login was tried and refused, so a first start
    // goes straight to the dialog.
    if (!response.isEmpty()) {
        show_message(get_json_value(response, "message"));
    }
    return dialog ? dialog() : false;
}
