#include <QFileInfo>
#include <QMessageBox>
#include <memory>

#include "app/gui/brisola_application.h"
#include "app/instance_lock.h"
#include "app/operator_login.h"
#include "app/rights.h"
#include "app/sessions.h"
#include "app/startup_sign_in.h"
#include "app/tfm_login_view.h"
#include "app/tfm_main.h"
#include "app/tfm_main_view.h"
#include "app/window_mode_view.h"
#include "cloud/tdm_http.h"
#include "data/app_state.h"
#include "data/deployment.h"
#include "data/formats.h"
#include "data/settings_store.h"
#include "data/tdm_base.h"
#include "sales/pricing_rights.h"
#include "sales/tdm_work_base.h"
#include "ui/tfm_logo.h"
#include "ui/tfm_logo_view.h"
#include "ui/widget_dialogs_view.h"

namespace {
QString file_version() {
    const QStringList parts = QCoreApplication::applicationVersion().split('.');
    QStringList four;
    for (int i = 0; i < 4; ++i) {
        four << QString::number(i < parts.size() ? parts[i].toUInt() : 0u);
    }
    return four.join('.');
}
}  // namespace

int main(int argc, char** argv) {
    BrisolaApplication app(argc, argv);
    app_state& state = current_app_state();
    state.exe_dir = QCoreApplication::applicationDirPath();
    set_deployment(Deployment(deployment_file_path(state.exe_dir)));
    install_settings_store(
        std::make_shared<SettingsStore>(default_settings_folder(), deployment().scramble_key()));

    InstanceLock lock;
    switch (lock.acquire(default_settings_folder(),
                         QFileInfo(QCoreApplication::applicationFilePath()).fileName())) {
        case InstanceLock::result::cannot_create:
            QMessageBox::critical(nullptr, "Ошибка", "Невозможно создать мьютекс");
            return 0;
        case InstanceLock::result::already_running:
            QMessageBox::critical(nullptr, "Ошибка", "Программа уже запущена");
            return 0;
        case InstanceLock::result::acquired:
            break;
    }

    WidgetDialogs dialogs;
    install_dialog_service(&dialogs);
    set_format_settings();
    state.file_version = file_version();

    TFM_LOGO logo;
    TDM_BASE base(state);
    base.set_quit_handler([] { QCoreApplication::exit(0); });
    TDM_HTTP http(state);
    TDM_WORK_BASE work_base(base, state);
    install_employee_rights(base, state);
    HttpSignIn cloud(http, base);

    // The code entry acts on the main screen, so it is made after it; the hooks reach it through this.
    std::unique_ptr<OperatorLogin> operator_login;
    main_screen_services services;
    services.base = &base;
    services.logo = &logo;
    services.sign_in = [&] {
        return workplace_sign_in(cloud, true, &logo, [&] { return run_login_dialog(cloud); });
    };
    services.check_password = [&](const QString& code) { return operator_login->checkPassword(code); };
    services.open_interface = [&](int code) { operator_login->open_Interface(code); };
    services.check_cloud = [&] { return http.check_internet_connection(); };
    services.cloud_logout = [&] {
        http.logout();
        http.forget_stored_cookies();
    };
    services.ask_exit_password = [] { return get_pwd_result("pwdexit", "\"Выход\""); };
    services.quit = [] { QCoreApplication::exit(0); };
    TFM_MAIN main_screen(state, current_ap_config(), services);
    operator_login = std::make_unique<OperatorLogin>(base, state, current_ap_config(), main_screen);

    TFM_MAIN_View view(main_screen);
    dialogs.set_main_window(&view);
    TFM_LOGO_View logo_view(logo);
    QObject::connect(&logo, &TFM_LOGO::changed, &logo_view, [&] { logo_view.setVisible(logo.visible()); });
    QObject::connect(&http, &TDM_HTTP::outlet_names_shown, &main_screen, &TFM_MAIN::set_outlet_names,
                     Qt::QueuedConnection);

    main_screen.FormCreate();
    if (!main_screen.FormShow()) {
        return 0;
    }
    apply_window_mode(&view);

    // Online marks: the workplace every minute, the employee every two minutes while a role is open.
    QObject::connect(&base.tmr_update_w_session, &QTimer::timeout, &base,
                     [&] { create_workplace_session(base.dbConnect(), state); });
    QObject::connect(&base.tmr_upd_emp, &QTimer::timeout, &base, [&] {
        if (state.interface > 0) {
            create_employee_session(base.dbConnect(), state);
        }
    });
    base.tmr_update_w_session.start();
    base.tmr_upd_emp.start();

    const int code = app.exec();
    base.disconnectDB();
    return code;
}
