#include "app/gui/brisola_application.h"

#include "data/error_log.h"

BrisolaApplication::BrisolaApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool BrisolaApplication::notify(QObject* receiver, QEvent* event) {
    return run_guarded([&] { return QApplication::notify(receiver, event); });
}
