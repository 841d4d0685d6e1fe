#pragma once

#include <QApplication>

// The program's application object: every event is delivered through the error hook, so an error
// that escapes a handler is written to the error log and the terminal goes on with the next event.
class BrisolaApplication : public QApplication {
  public:
    BrisolaApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;
};
