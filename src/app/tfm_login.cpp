/*
 * Controller behind the workplace login dialog: press_enter checks the fields, tries saved cookies
 * first and then the combined login, disabling Enter during the attempt, and finished reports the
 * outcome.
 */
#include "app/tfm_login.h"

#include "app/startup_sign_in.h"
#include "cloud/json_value.h"
#include "data/settings_store.h"
#include "ui/dialogs.h"

TFM_LOGIN::TFM_LOGIN(CloudSignIn& cloud, QObject* parent) : QObject(parent), cloud_(cloud) {
    remember = read_setting("saveLogin") == "1";
}

bool TFM_LOGIN::press_enter() {
    // remember is optional; an empty required field shows a message and the cloud is never called.
    if (workplace_login.isEmpty() || workplace_password.isEmpty() || account_login.isEmpty()) {
        show_message("Неверно введены логины или пароль!");
        return false;
    }
    enter_enabled_ = false;
    emit changed();
    QString response;
    bool signed_in = cloud_.try_cookies();
    if (!signed_in) {
        // For example, workplace "shop" and account "acme" sign in as "shop.acme".
        signed_in =
            cloud_.try_login(workplace_login + "." + account_login, workplace_password, remember, response);
    }
    enter_enabled_ = true;
    emit changed();
    if (signed_in) {
        emit finished(true);
        return true;
    }
    // A failure with no response text shows no message.
    if (!response.isEmpty()) {
        show_message(get_json_value(response, "message"));
    }
    return false;
}

void TFM_LOGIN::press_exit() {
    emit finished(false);
}
