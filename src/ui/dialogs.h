#pragma once

#include <QString>

// The shared prompts every screen uses. They forward to the installed dialog service: the real
// modal dialogs in the program, a scripted double in tests.
struct message_request {
    QString text;
    QString mode;           // "dlg" asks yes/no; a mode containing "HELP" shows a help box
    bool auto_close = false;
    bool sync_warning = false;
    QString sound;
    int close_after_ms = 0;
};

class DialogService {
public:
    virtual ~DialogService() = default;
    // True only when a "dlg" question was answered "Да"; plain messages return true when read.
    virtual bool show_message(const message_request& request) = 0;
};

// Installs the service used by the free functions; nullptr installs one that answers "Нет" to every
// question and only records messages in the diagnostic list (for a process with no screens).
void install_dialog_service(DialogService* service);
DialogService& dialog_service();

bool show_message(const QString& text, const QString& mode = QString(), bool auto_close = false,
                  bool sync_warning = false, const QString& sound = QString(), int close_after_ms = 0);
