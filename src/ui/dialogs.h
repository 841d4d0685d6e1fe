#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

// The shared prompts every screen uses. They forward to the installed dialog service: the real
// modal dialogs in the program, a scripted double in tests. Asked from another thread, a prompt is
// handed to the user-interface thread and the caller waits for the answer.
struct message_request {
    QString text = QString();
    QString mode = QString();  // "dlg" asks yes/no; a mode containing "HELP" shows a help box
    bool auto_close = false;
    bool sync_warning = false;
    QString sound =
        QString();  // "0" error, "1"/"4" information, "2" warning, "5" question, "6" beep, else none
    int close_after_ms = 0;
};

struct keypad_request {
    QString initial = QString();  // the answer when cancelled, or confirmed empty in number mode
    bool password = false;
    QString prompt = QString();
    bool decimals = false;
};

// A text typed on the on-screen keyboard, starting from `initial`; a password is shown masked.
struct text_request {
    QString title = QString();
    QString initial = QString();
    bool password = false;
    // The keyboard's own button captions when empty ("Принять", "Закрыть").
    QString accept_caption = QString();
    QString close_caption = QString();
};

// What a key pressed in a row choice did, as the caller's key handler answers.
enum class row_choice_key {
    pass,    // the choice handles the key itself (Enter accepts, Escape cancels, arrows move)
    accept,  // the selected row is the answer
    cancel,  // the choice closes without one
    taken,   // the handler used the key; it goes no further
};

// A result set shown in a grid of one to three titled columns; the answer is the chosen row.
struct row_choice_request {
    QString caption = QString();
    QStringList columns = QStringList();
    QList<QStringList> rows = QList<QStringList>();
    QString accept_caption = QStringLiteral("Принять");
    QString cancel_caption = QStringLiteral("Отмена");
    int current = 0;  // the row selected when the choice opens
    // Sees every key (its Qt code) before the choice does: a picker runs its screen's key bindings.
    std::function<row_choice_key(int key)> on_key = {};
};

class DialogService {
public:
    virtual ~DialogService() = default;
    // True only when a "dlg" question was answered "Да"; plain messages return true when read.
    virtual bool show_message(const message_request& request) = 0;
    virtual QString ask_keypad(const keypad_request& request) = 0;
    // The text accepted on the on-screen keyboard; empty when closed.
    virtual QString ask_text(const QString& title) = 0;
    // The text accepted on the on-screen keyboard, which may be empty; nothing when it was closed. A
    // service that cannot tell the two apart takes an empty text for "closed".
    virtual std::optional<QString> edit_text(const text_request& request);
    virtual std::optional<int> choose_row(const row_choice_request& request) = 0;
    // A small notice that hides itself; the caller does not wait for it.
    virtual void show_popup(const QString& title, const QString& text) = 0;
};

// Installs the service used by the free functions; nullptr installs one that answers "Нет" to every
// question, cancels every prompt and only records texts in the diagnostic list (a process with no
// screens).
void install_dialog_service(DialogService* service);
DialogService& dialog_service();

bool show_message(const QString& text, const QString& mode = QString(), bool auto_close = false,
                  bool sync_warning = false, const QString& sound = QString(), int close_after_ms = 0);
QString ask_keypad(const QString& initial, bool password = false, const QString& prompt = QString(),
                   bool decimals = false);
QString ask_text(const QString& title = QString());
std::optional<QString> edit_text(const text_request& request);
std::optional<int> choose_row(const row_choice_request& request);
void show_popup(const QString& title, const QString& text);
// Tells the operator that the screen or function `what` (its caption) does not exist in this version
// yet, rather than leaving a button that does nothing.
void tell_not_built(const QString& what);
QString not_built_text(const QString& what);
