/*
 * Tests the free prompt functions (show_message, ask_keypad, ask_text, choose_row, show_popup)
 * against three backends: the ScriptedDialogs double, a service that records the thread of each
 * call, and no service at all. ScriptedDialogs takes queued answers per kind, each with an
 * optional text its prompt must contain, and records every dialog shown; unexpected prompts and
 * answers left unasked become non-fatal gtest failures. The thread test shows the prompts run on
 * the application thread while the caller waits, so the main thread must run an event loop
 * meanwhile.
 */
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

#include "data/diag_log.h"
#include "support/qt_printers.h"
#include "support/scripted_dialogs.h"
#include "ui/dialogs.h"

namespace {
// Two-row, two-column request; without a caption it is recorded under its columns joined by " | ".
row_choice_request clients() {
    row_choice_request request;
    request.columns = {"№", "Клиент"};
    request.rows = {{"1", "Иванов"}, {"2", "Петров"}};
    return request;
}

// Answers are queued per kind, so the two keypad answers go to the two keypads in order although a
// message, a row choice and a text come between them. Only the dlg question consumes the queued
// yes; the plain message after it takes none. shown() keeps titles in call order but leaves the
// popup out, which appears only in popups().
TEST(ScriptedDialogs, EachKindTakesItsOwnAnswersInOrderAndEveryDialogIsRecorded) {
    ScriptedDialogs dialogs;
    dialogs.answer_keypad("3", "количество");
    dialogs.answer_keypad("", "пароль");
    dialogs.answer(true, "сохранить");
    dialogs.answer_text("заметка");
    dialogs.answer_row(1, "Клиент");
    dialogs.answer_row(std::nullopt);

    EXPECT_TRUE(show_message("Хотите сохранить изменения?", "dlg"));
    EXPECT_EQ(ask_keypad("1", false, "Введите количество", true), "3");
    show_message("Сохранено");
    EXPECT_EQ(choose_row(clients()), 1);
    EXPECT_EQ(ask_text("Примечание"), "заметка");
    EXPECT_EQ(ask_keypad("7", true, "Введите пароль", false), "");
    row_choice_request titled = clients();
    titled.caption = "Выбор клиента";
    EXPECT_EQ(choose_row(titled), std::nullopt);
    show_popup("Время вышло!", "Бильярд 1");

    EXPECT_EQ(dialogs.shown(), QStringList({"Хотите сохранить изменения?", "Введите количество", "Сохранено",
                                            "№ | Клиент", "Примечание", "Введите пароль", "Выбор клиента"}));
    ASSERT_EQ(dialogs.keypad_requests().size(), 2u);
    const keypad_request& quantity = dialogs.keypad_requests()[0];
    EXPECT_EQ(quantity.initial, "1");
    EXPECT_FALSE(quantity.password);
    EXPECT_EQ(quantity.prompt, "Введите количество");
    EXPECT_TRUE(quantity.decimals);
    EXPECT_TRUE(dialogs.keypad_requests()[1].password);
    EXPECT_FALSE(dialogs.keypad_requests()[1].decimals);
    ASSERT_EQ(dialogs.row_requests().size(), 2u);
    EXPECT_EQ(dialogs.row_requests()[0].rows.size(), 2);
    ASSERT_EQ(dialogs.popups().size(), 1u);
    EXPECT_EQ(dialogs.popups()[0].title, "Время вышло!");
    EXPECT_EQ(dialogs.popups()[0].text, "Бильярд 1");
    EXPECT_EQ(dialogs.requests().size(), 2u) << "requests() keeps messages only";
}

// Every show_message argument lands in the recorded message_request, and the queued false becomes
// the result.
TEST(ScriptedDialogs, MessageArgumentsReachTheServiceAsGiven) {
    ScriptedDialogs dialogs;
    dialogs.answer(false);
    EXPECT_FALSE(show_message("Будет проведена синхронизация", "dlg", true, true, "5", 2500));
    ASSERT_EQ(dialogs.requests().size(), 1u);
    const message_request& request = dialogs.requests()[0];
    EXPECT_EQ(request.mode, "dlg");
    EXPECT_TRUE(request.auto_close);
    EXPECT_TRUE(request.sync_warning);
    EXPECT_EQ(request.sound, "5");
    EXPECT_EQ(request.close_after_ms, 2500);
}

// With nothing queued each prompt fails with its kind and text and returns a cancel value: the
// keypad gives back its initial "4", text gives "", a row nullopt and a question false. A queued
// keypad answer whose text is not in the prompt fails as well.
TEST(ScriptedDialogs, UnexpectedPromptsFailWithTheirTextAndAnswerAsCancelled) {
    ScriptedDialogs dialogs;
    QString keypad = "not asked";
    EXPECT_NONFATAL_FAILURE(keypad = ask_keypad("4", false, "Введите сумму", true),
                            "unexpected keypad: Введите сумму");
    EXPECT_EQ(keypad, "4");
    QString text = "not asked";
    EXPECT_NONFATAL_FAILURE(text = ask_text("Поиск"), "unexpected text keyboard: Поиск");
    EXPECT_EQ(text, "");
    std::optional<int> row = 0;
    EXPECT_NONFATAL_FAILURE(row = choose_row(clients()), "unexpected row choice: № | Клиент");
    EXPECT_EQ(row, std::nullopt);
    bool yes = true;
    EXPECT_NONFATAL_FAILURE(yes = show_message("Удалить?", "dlg"), "unexpected question: Удалить?");
    EXPECT_FALSE(yes);

    dialogs.answer_keypad("9", "пароль");
    EXPECT_NONFATAL_FAILURE(ask_keypad("", false, "Введите количество", false),
                            "keypad \"Введите количество\" does not contain \"пароль\"");
}

// The check runs when ScriptedDialogs is destroyed, so the inner block makes that failure land
// inside EXPECT_NONFATAL_FAILURE.
TEST(ScriptedDialogs, AnAnswerNeverAskedForFailsTheTest) {
    EXPECT_NONFATAL_FAILURE(
        {
            ScriptedDialogs dialogs;
            dialogs.answer_row(0, "Тип цены");
        },
        "a queued row choice answer was never asked for: Тип цены");
}

TEST(ScriptedDialogs, ForgetClearsEveryRecord) {
    ScriptedDialogs dialogs;
    dialogs.answer_keypad("1");
    show_message("Текст");
    ask_keypad("", false, "Введите количество", false);
    show_popup("Заголовок", "Текст");
    dialogs.forget();
    EXPECT_TRUE(dialogs.shown().isEmpty());
    EXPECT_TRUE(dialogs.requests().empty());
    EXPECT_TRUE(dialogs.keypad_requests().empty());
    EXPECT_TRUE(dialogs.popups().empty());
}

// Records the thread each prompt ran on.
class ThreadRecordingDialogs : public DialogService {
public:
    // Each override answers with a value built from its input, e.g. keypad initial "5" gives "50",
    // so the test can see the answer reached the caller.
    bool show_message(const message_request&) override { return record(true); }
    QString ask_keypad(const keypad_request& request) override { return record(request.initial + "0"); }
    QString ask_text(const QString& title) override { return record(title + "!"); }
    std::optional<int> choose_row(const row_choice_request&) override {
        return record(std::optional<int>(1));
    }
    void show_popup(const QString&, const QString&) override { record(0); }

    // Read by the test only after the worker thread has finished.
    QList<QThread*> threads;

private:
    template <typename T>
    T record(T answer) {
        threads.append(QThread::currentThread());
        return answer;
    }
};

// The worker's calls block it until the service answers on the interface thread, so the main
// thread runs loop, which ends when the worker finishes or after 10 s. wait(1000) then separates a
// finished worker from a timeout.
TEST(Dialogs, PromptsFromAnotherThreadRunOnTheInterfaceThreadAndTheCallerGetsTheAnswer) {
    ThreadRecordingDialogs service;
    install_dialog_service(&service);
    bool yes = false;
    QString keypad;
    QString text;
    std::optional<int> row;
    std::unique_ptr<QThread> worker(QThread::create([&] {
        yes = show_message("Удалить?", "dlg");
        keypad = ask_keypad("5");
        text = ask_text("Поиск");
        row = choose_row(row_choice_request{});
        show_popup("Время вышло!", "Стол 1");
    }));
    QEventLoop loop;
    QObject::connect(worker.get(), &QThread::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    worker->start();
    loop.exec();
    ASSERT_TRUE(worker->wait(1000)) << "the worker is still waiting for an answer";
    // Uninstalling leaves no pointer to the stack-local service for later tests.
    install_dialog_service(nullptr);

    EXPECT_TRUE(yes);
    EXPECT_EQ(keypad, "50");
    EXPECT_EQ(text, "Поиск!");
    EXPECT_EQ(row, 1);
    // Five calls give five records, each on the QCoreApplication thread.
    ASSERT_EQ(service.threads.size(), 5);
    for (QThread* thread : service.threads) {
        EXPECT_EQ(thread, QCoreApplication::instance()->thread());
    }
}

// Without a service a dlg question answers false, a plain message true, the keypad its initial
// text, text input "" and a row choice nullopt; each text goes to DiagList, cleared first so only
// these calls are searched.
TEST(Dialogs, WithoutAServiceQuestionsAreRefusedPromptsCancelledAndTextsLogged) {
    install_dialog_service(nullptr);
    DiagList::instance().clear();
    EXPECT_FALSE(show_message("Удалить счет?", "dlg"));
    EXPECT_TRUE(show_message("Готово"));
    EXPECT_EQ(ask_keypad("2", false, "Введите количество"), "2");
    EXPECT_EQ(ask_text("Поиск"), "");
    EXPECT_EQ(choose_row(clients()), std::nullopt);
    const QString log = DiagList::instance().lines().join("\n");
    for (const char* text : {"Удалить счет?", "Готово", "Введите количество", "Поиск"}) {
        EXPECT_TRUE(log.contains(QString::fromUtf8(text))) << text;
    }
}
}  // namespace
