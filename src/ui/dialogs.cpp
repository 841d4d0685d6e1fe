#include "ui/dialogs.h"

#include "data/diag_log.h"

namespace {
class HeadlessDialogs : public DialogService {
public:
    bool show_message(const message_request& request) override {
        diag_log(request.text);
        return request.mode != "dlg";
    }
};

DialogService*& installed() {
    static DialogService* service = nullptr;
    return service;
}
}  // namespace

void install_dialog_service(DialogService* service) { installed() = service; }

DialogService& dialog_service() {
    static HeadlessDialogs headless;
    DialogService* service = installed();
    return service ? *service : headless;
}

bool show_message(const QString& text, const QString& mode, bool auto_close, bool sync_warning,
                  const QString& sound, int close_after_ms) {
    return dialog_service().show_message({text, mode, auto_close, sync_warning, sound, close_after_ms});
}
