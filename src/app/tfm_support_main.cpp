/*
 * Backs the support screen with a fixed list of three remote-help tools, a support text read from
 * the deployment settings, and a way to start a tool. start_tool looks for the tool's program in
 * the executable's folder and runs it through the starter given at construction. When the file is
 * missing or the start fails, it logs the problem and tells the operator.
 */
#include "app/tfm_support_main.h"

#include <QFileInfo>

#include "data/deployment.h"
#include "data/diag_log.h"
#include "ui/dialogs.h"

TFM_SUPPORT_MAIN::TFM_SUPPORT_MAIN(QString exe_dir, std::function<bool(const QString&)> start_program)
    : exe_dir_(std::move(exe_dir)), start_program_(std::move(start_program)) {}

const QList<TFM_SUPPORT_MAIN::tool>& TFM_SUPPORT_MAIN::tools() {
    // Built once on first call and shared by all callers. Its positions are the indexes the view
    // passes to start_tool.
    static const QList<tool> list = {{"TeamViewerQS (Тимвивер)", "TeamViewerQS.exe"},
                                     {"Ammy (Эмми)", "ammy.exe"},
                                     {"Supremo (Супремо)", "Supremo.exe"}};
    return list;
}

QString TFM_SUPPORT_MAIN::help_text() const {
    QString text = deployment().value("support/help");
    if (text.isEmpty()) {
        text = deployment().value("support/contacts");
    }
    // The setting stores line breaks as the two characters backslash and n, so "Tel\nMail" stored
    // that way shows as two lines.
    return text.replace("\\n", "\n");
}

void TFM_SUPPORT_MAIN::start_tool(int index) {
    if (index < 0 || index >= tools().size()) {
        return;
    }
    // Tools are installed beside the program; nothing downloaded is ever started unchecked.
    const QString path = exe_dir_ + "/" + tools()[index].file;
    if (!QFileInfo::exists(path)) {
        diag_log("Нет программы удаленной поддержки " + path);
        show_message("Программа " + tools()[index].file + " не установлена на этом рабочем месте");
        return;
    }
    // An empty starter counts as a failed start, so the operator gets the same message as when the
    // program refused to run.
    if (!start_program_ || !start_program_(path)) {
        diag_log("Не удалось запустить " + path);
        show_message("Не удалось запустить " + tools()[index].file);
    }
}
