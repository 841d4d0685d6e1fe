/*
 * Checks that the application's event loop logs an exception thrown from a timer handler to the
 * error log in a temporary documents directory and goes on to run later events. Also checks that
 * the reported file version has four numbers and starts with the application version.
 */
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>
#include <stdexcept>

#include "app/gui/brisola_application.h"
#include "data/error_log.h"

namespace {
TEST(BrisolaApplication, AnErrorInAHandlerIsLoggedAndTheLoopGoesOn) {
    QTemporaryDir documents;
    ASSERT_TRUE(documents.isValid());
    // The error log is written into this fresh directory, so the test reads only this run's lines.
    qputenv("BRISOLA_DOCUMENTS_DIR", documents.path().toUtf8());

    int later_ticks = 0;
    // The handlers run in order at 0, 10 and 20 ms: the throw, then the counter, then the exit.
    QTimer::singleShot(0, [] { throw std::runtime_error("сбой обработчика"); });
    QTimer::singleShot(10, [&] { ++later_ticks; });
    QTimer::singleShot(20, [] { QCoreApplication::exit(0); });
    EXPECT_EQ(QCoreApplication::exec(), 0);
    EXPECT_EQ(later_ticks, 1) << "the next event still runs";

    QFile log(documents.path() + "/Brisola_Error.log");
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(log.readAll());
    // Only the fragment naming the exception type and message is matched, so other parts of the
    // line may vary.
    EXPECT_TRUE(text.contains(": std::runtime_error исключение с сообщением \"сбой обработчика\" ")) << text.toStdString();
    qunsetenv("BRISOLA_DOCUMENTS_DIR");
}

// The main screen's version label shows the build's version, never "0.0.0.0".
TEST(BrisolaApplication, ItsVersionIsTheBuildsInFourNumbers) {
    const QString version = BrisolaApplication::file_version();
    EXPECT_NE(version, "0.0.0.0");
    EXPECT_EQ(version.split('.').size(), 4) << version.toStdString();
    EXPECT_TRUE(version.startsWith(QCoreApplication::applicationVersion())) << version.toStdString();
}
}  // namespace
