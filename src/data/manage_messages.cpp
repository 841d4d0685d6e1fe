// Notices for the outlet's manager, uploaded to the back office with the other documents.
#include <QSqlError>
#include <QSqlQuery>

#include "data/diag_log.h"
#include "data/tdm_base.h"
#include "sales/tdm_work_base.h"

namespace {
// Empty when written, else the error text. SQLite already reports a missing table at prepare.
QString insert_message(QSqlDatabase db, int workplace_id, int change_id, const QString& title,
                       const QString& text) {
    QSqlQuery query(db);
    if (query.prepare("INSERT INTO z_manage_msg (workplace_id, change_id, title_msg, msg, dt) "
                      "VALUES (:workplace_id, :change_id, :title_msg, :msg, NOW())")) {
        query.bindValue(":workplace_id", workplace_id);
        query.bindValue(":change_id", change_id);
        query.bindValue(":title_msg", title);
        query.bindValue(":msg", text);
        if (query.exec()) {
            return QString();
        }
    }
    const QSqlError error = query.lastError();
    return error.databaseText().isEmpty() ? error.text() : error.databaseText();
}
}  // namespace

void TDM_WORK_BASE::addNewManageMsg(const QString& text) {
    QSqlDatabase db = base_.dbConnect();
    // The manager sees which outlet wrote; a missing outlet row still lets the notice through.
    const QString title = get_value_by_id("name", "s_automated_point", db, "<LOST>", state_.idap.load());
    const QString error = insert_message(db, state_.wpid.load(), base_.get_change_id(), title, text);
    if (!error.isEmpty()) {
        diag_log("Ошибка при создании для управляющего " + error);
    }
}
