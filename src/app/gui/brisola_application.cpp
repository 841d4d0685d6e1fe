/*
 * The application object takes the build's version and routes every event through the error guard.
 */
#include "app/gui/brisola_application.h"

#include "data/error_log.h"

#include <QStringList>

BrisolaApplication::BrisolaApplication(int& argc, char** argv) : QApplication(argc, argv) {
    setApplicationVersion(QStringLiteral(BRISOLA_VERSION));
}

QString BrisolaApplication::file_version() {
    const QStringList parts = applicationVersion().split('.');
    QStringList four;
    for (int i = 0; i < 4; ++i) {
        // Missing parts become 0 and parts past the fourth are dropped; a part toUInt cannot read
        // also gives 0.
        four << QString::number(i < parts.size() ? parts[i].toUInt() : 0u);
    }
    return four.join('.');
}

bool BrisolaApplication::notify(QObject* receiver, QEvent* event) {
    return run_guarded([&] { return QApplication::notify(receiver, event); });
}
