/*
 * Tests the error log. One part checks where Brisola_Error.log is placed for a given documents
 * folder. The other checks run_guarded, which runs a callable, returns its result, or, if it
 * throws, writes one timestamped line naming the exception type and message and returns a fallback
 * value. The fixture points the documents folder into its temporary directory through
 * BRISOLA_DOCUMENTS_DIR and uses the fixture clock for the timestamps. Errors caught on another
 * thread reach the file only once the UI thread processes events.
 */
#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <stdexcept>
#include <thread>

#include "data/error_log.h"
#include "support/db_fixture.h"

namespace {
// A root written with a backslash becomes forward-slash form, while a backslash inside a longer
// path is kept and "/" is appended. An empty folder (documents folder not found) gives the file in
// the root.
TEST(ErrorLogPath, DocumentsFolderWithFallbackAndBareRoots) {
    const struct {
        const char* documents;
        const char* file;
    } cases[] = {
        {"/home/kassa/Documents", "/home/kassa/Documents/Brisola_Error.log"},
        {"/", "/Brisola_Error.log"},
        {"D:\\", "D:/Brisola_Error.log"},
        {"D:/", "D:/Brisola_Error.log"},
        {"D:\\Docs", "D:\\Docs/Brisola_Error.log"},
        {"", "/Brisola_Error.log"},  // not found: the system drive's root
    };
    for (const auto& c : cases) {
        EXPECT_EQ(error_log_file_for(c.documents), c.file) << c.documents;
    }
}

class ErrorLogTest : public ProgramTest {
  protected:
    void SetUp() override {
        ProgramTest::SetUp();
        qputenv("BRISOLA_DOCUMENTS_DIR", (dir.path() + "/Документы").toUtf8());
    }
    void TearDown() override {
        // Queued writes from other threads are flushed while the variable still points at this
        // test's folder.
        QCoreApplication::processEvents();
        qunsetenv("BRISOLA_DOCUMENTS_DIR");
        ProgramTest::TearDown();
    }

    QString log_text() const {
        QFile file(dir.path() + "/Документы/Brisola_Error.log");
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
};

TEST_F(ErrorLogTest, HookWritesOneExactLinePerEscapedErrorAndReturnsTheFallback) {
    EXPECT_TRUE(run_guarded([] { return true; }));
    EXPECT_EQ(log_text(), "") << "nothing escaped, nothing written";

    // Without a second argument the fallback is false; the next call passes true and gets true
    // back.
    EXPECT_FALSE(run_guarded([]() -> bool { throw std::runtime_error("нет связи с сервером"); }));
    clock->advance_secs(3600);
    EXPECT_TRUE(run_guarded([]() -> bool { throw std::out_of_range("индекс 5"); }, true));
    // A thrown value that is not a std exception is logged as UnknownException with an empty
    // message.
    EXPECT_FALSE(run_guarded([]() -> bool { throw 42; }));

    // The second line is one hour later because of advance_secs(3600). Each line ends with a space
    // before the newline.
    EXPECT_EQ(log_text(),
              "05.03.2024 9:07:02: std::runtime_error исключение с сообщением \"нет связи с сервером\" \n"
              "05.03.2024 10:07:02: std::out_of_range исключение с сообщением \"индекс 5\" \n"
              "05.03.2024 10:07:02: UnknownException исключение с сообщением \"\" \n");
}

// A receiver whose handler fails on one kind of event, as a faulty screen would.
class FlakyReceiver : public QObject {
  public:
    int handled = 0;
    // Throws on QEvent::User only and counts every other event.
    bool event(QEvent* event) override {
        if (event->type() == QEvent::User) {
            throw std::logic_error("сбой обработчика");
        }
        ++handled;
        return true;
    }
};

TEST_F(ErrorLogTest, EventsAfterAFailedHandlerAreStillDelivered) {
    FlakyReceiver receiver;
    // The application's delivery as the program's application object runs it.
    auto deliver = [&](QEvent::Type type) {
        QEvent event(type);
        // Wraps notify in run_guarded, as the application object does, so a throwing handler
        // yields false instead of ending delivery.
        return run_guarded([&] { return QCoreApplication::instance()->notify(&receiver, &event); });
    };
    EXPECT_TRUE(deliver(QEvent::Type(QEvent::User + 1)));
    EXPECT_FALSE(deliver(QEvent::User));
    EXPECT_TRUE(deliver(QEvent::Type(QEvent::User + 1)));
    // Both User+1 events were handled, one before and one after the failure.
    EXPECT_EQ(receiver.handled, 2);
    EXPECT_EQ(log_text(),
              "05.03.2024 9:07:02: std::logic_error исключение с сообщением \"сбой обработчика\" \n");
}

TEST_F(ErrorLogTest, ErrorOnAnotherThreadIsWrittenByTheUiThread) {
    std::thread worker([] { run_guarded([]() -> bool { throw std::runtime_error("поток печати"); }); });
    worker.join();
    // Only the UI thread writes the file, so nothing is there until the events are processed.
    EXPECT_EQ(log_text(), "");
    QCoreApplication::processEvents();
    EXPECT_EQ(log_text(),
              "05.03.2024 9:07:02: std::runtime_error исключение с сообщением \"поток печати\" \n");
}
}  // namespace
