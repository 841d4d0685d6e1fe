#include <QFileInfo>
#include <QMessageBox>

#include "app/gui/brisola_application.h"
#include "app/gui/stop_signals.h"
#include "app/gui/terminal.h"
#include "app/instance_lock.h"
#include "app/tfm_main.h"
#include "data/app_state.h"
#include "data/deployment.h"
#include "data/formats.h"
#include "data/settings_store.h"

// Runs one terminal per workstation: it sets up the deployment and the settings, takes the
// single-instance lock, starts the terminal, and then runs the event loop until it ends.
int main(int argc, char** argv) {
    BrisolaApplication app(argc, argv);
    app_state& state = current_app_state();
    state.exe_dir = QCoreApplication::applicationDirPath();
    // The deployment has to be set before the settings store, which takes its scramble key from
    // it.
    set_deployment(Deployment(deployment_file_path(state.exe_dir)));
    install_settings_store(
        std::make_shared<SettingsStore>(default_settings_folder(), deployment().scramble_key()));

    // The lock lives until main returns, so it is held for the whole run; both failure cases below
    // exit with code 0.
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

    set_format_settings();
    state.file_version = BrisolaApplication::file_version();

    // Empty options mean the real dialogs, the real sign-in and the real quit.
    Terminal terminal(state, {});
    if (!terminal.start()) {
        return 0;
    }
    // Connected only after a successful start, so a stop request always ends the work through the
    // main screen.
    StopSignals stop_signals;
    QObject::connect(&stop_signals, &StopSignals::stop_requested, &app,
                     [&terminal] { terminal.main_screen().end_by_system(); });
    const int code = app.exec();
    terminal.stop();
    return code;
}
