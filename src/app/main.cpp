#include <QLabel>

#include "app/gui/brisola_application.h"
#include "data/app_state.h"
#include "data/deployment.h"
#include "data/formats.h"
#include "ui/widget_dialogs_view.h"

int main(int argc, char** argv) {
    BrisolaApplication app(argc, argv);
    WidgetDialogs dialogs;
    install_dialog_service(&dialogs);
    app_state& state = current_app_state();
    state.exe_dir = QCoreApplication::applicationDirPath();
    set_deployment(Deployment(deployment_file_path(state.exe_dir)));
    set_format_settings();

    QLabel window("Brisola Фронт-Офис");
    window.setWindowTitle("Brisola Фронт-Офис");
    window.setAlignment(Qt::AlignCenter);
    window.resize(1024, 768);
    window.show();
    return app.exec();
}
