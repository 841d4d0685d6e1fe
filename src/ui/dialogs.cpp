/*
 * Routes the shared prompts to one replaceable DialogService, falling back to a built-in headless
 * service while none is installed. Each free function packs its arguments into a request and makes
 * the service call through on_ui_thread, so it runs on the application's thread and a caller on
 * another thread waits for it. The headless service only writes texts to the diagnostic log and
 * gives the answers a process without screens needs.
 */
#include "ui/dialogs.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

#include "data/diag_log.h"

namespace {
class HeadlessDialogs : public DialogService {
public:
    bool show_message(const message_request& request) override {
        diag_log(request.text);
        // Headless: a "dlg" question counts as answered "Нет" (false), and any other message
        // counts as read (true).
        return request.mode != "dlg";
    }
    QString ask_keypad(const keypad_request& request) override {
        diag_log(request.prompt);
        // Returning the initial text is the same answer keypad_result gives for a cancelled
        // keypad.
        return request.initial;
    }
    QString ask_text(const QString& title) override {
        if (!title.isEmpty()) {
            diag_log(title);
        }
        return QString();
    }
    std::optional<int> choose_row(const row_choice_request& request) override {
        diag_log(request.caption);
        return std::nullopt;
    }
    void show_popup(const QString& title, const QString& text) override { diag_log(title + " " + text); }
};

// The slot lives in a function-local static, so it exists before the first install; the pointer is
// stored but not owned.
DialogService*& installed() {
    static DialogService* service = nullptr;
    return service;
}

// Dialogs live on the user-interface thread: a call from any other thread is handed over and waited
// for, so that thread must be running its event loop meanwhile. Without an application object there
// is no such thread and the call runs where it is.
template <typename Ask>
auto on_ui_thread(Ask ask) -> decltype(ask()) {
    QCoreApplication* application = QCoreApplication::instance();
    // Runs the call directly when there is no application object or the caller is already on the
    // application's thread.
    if (application == nullptr || QThread::currentThread() == application->thread()) {
        return ask();
    }
    // The blocking call overwrites this value, so the result type must be default-constructible
    // and assignable.
    decltype(ask()) answer{};
    QMetaObject::invokeMethod(
        application, [&] { answer = ask(); }, Qt::BlockingQueuedConnection);
    return answer;
}
}  // namespace

void install_dialog_service(DialogService* service) {
    installed() = service;
}

DialogService& dialog_service() {
    static HeadlessDialogs headless;
    DialogService* service = installed();
    // An installed nullptr falls back to the headless service, which is created on the first call.
    return service ? *service : headless;
}

bool show_message(const QString& text, const QString& mode, bool auto_close, bool sync_warning,
                  const QString& sound, int close_after_ms) {
    const message_request request{text, mode, auto_close, sync_warning, sound, close_after_ms};
    return on_ui_thread([&] { return dialog_service().show_message(request); });
}

QString ask_keypad(const QString& initial, bool password, const QString& prompt, bool decimals) {
    const keypad_request request{initial, password, prompt, decimals};
    return on_ui_thread([&] { return dialog_service().ask_keypad(request); });
}

QString ask_text(const QString& title) {
    return on_ui_thread([&] { return dialog_service().ask_text(title); });
}

QString not_built_text(const QString& what) {
    return "Раздел \"" + what + "\" пока не доступен в этой версии программы.";
}

void tell_not_built(const QString& what) {
    // Sound "1" and an empty mode make this a plain information message rather than a yes/no
    // question.
    show_message(not_built_text(what), QString(), false, false, "1");
}

std::optional<QString> DialogService::edit_text(const text_request& request) {
    // The default passes on only the title, and it maps an empty text to "closed", so such a
    // service cannot return an accepted empty text.
    const QString typed = ask_text(request.title);
    return typed.isEmpty() ? std::nullopt : std::optional<QString>(typed);
}

std::optional<QString> edit_text(const text_request& request) {
    return on_ui_thread([&] { return dialog_service().edit_text(request); });
}

std::optional<int> choose_row(const row_choice_request& request) {
    return on_ui_thread([&] { return dialog_service().choose_row(request); });
}

void show_popup(const QString& title, const QString& text) {
    on_ui_thread([&] {
        // The true exists only so on_ui_thread has a non-void result to hold in its answer
        // variable.
        dialog_service().show_popup(title, text);
        return true;
    });
}
