#pragma once

#include <QApplication>

// The program's application object: every event is delivered through the error hook, so an error
// that escapes a handler is written to the error log and the terminal goes on with the next event.
// Its version is the build's.
class BrisolaApplication : public QApplication {
  public:
    BrisolaApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;

    // The version in four numbers, as the main screen shows it: "1.1014.0.0".
    static QString file_version();
};
