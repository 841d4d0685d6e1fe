/*
 * Writes operator action lines into z_logs and picks the connection by the calling thread. The
 * interface thread uses the insert query the base module supplies. Any other thread prepares the
 * insert on the connection its thread_action_log named, so that object must be made on the writing
 * thread and outlive its writes. write_line binds the text, employee and type and runs the insert;
 * each failure goes to the diagnostic log and the call returns.
 */
#include "data/action_log.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>

#include "data/diag_log.h"
#include "data/tdm_base.h"

namespace {
const QString kInsert =
    "INSERT INTO z_logs (dt, front_descr, userid, type) VALUES (NOW(), :front_descr, :userid, :type)";

// The log connection of a thread other than the interface's, while its thread_action_log lives.
thread_local QString t_log_connection;

void write_line(QSqlQuery& query, const QString& text, int type, int employee_id) {
    QString descr = text;
    // Double quotes are dropped before binding: He said "yes" is stored as He said yes.
    descr.remove('"');
    query.bindValue(":front_descr", descr);
    query.bindValue(":userid", employee_id);
    query.bindValue(":type", type);
    if (!query.exec()) {
        diag_log("Ошибка при добавлении в журнал действий... " + query.lastError().text() + " " + kInsert);
    }
    // finish() tells the driver nothing more will be fetched, leaving the query inactive until its
    // next exec.
    query.finish();
}
}  // namespace

thread_action_log::thread_action_log(const QString& connection_name) {
    t_log_connection = connection_name;
}

thread_action_log::~thread_action_log() {
    // Once it is cleared, later calls on this thread are refused with a logged message.
    t_log_connection.clear();
}

void add_action_log(const QString& text, int type) {
    TDM_BASE* base = TDM_BASE::current();
    // Without a base module there is no employee and no connection, so nothing is written.
    if (!base) {
        diag_log("Ошибка при добавлении в журнал действий... нет модуля базы " + kInsert);
        return;
    }
    // The employee is read at call time, so a line carries whoever is working at that moment.
    const int employee_id = base->state().emp_id;
    if (QThread::currentThread() != base->thread()) {
        // Each thread writes on its own connection: a connection belongs to the thread that opened it.
        if (t_log_connection.isEmpty() || !QSqlDatabase::contains(t_log_connection)) {
            diag_log("Ошибка при добавлении в журнал действий... у потока нет подключения к логам " + kInsert);
            return;
        }
        QSqlQuery query(QSqlDatabase::database(t_log_connection, false));
        if (!query.prepare(kInsert)) {
            diag_log("Ошибка при добавлении в журнал действий... " + query.lastError().text() + " " + kInsert);
            return;
        }
        write_line(query, text, type, employee_id);
        return;
    }
    QString error;
    // On the interface thread the base module supplies the prepared insert, or null with the
    // reason in error.
    QSqlQuery* query = base->action_log_insert(&error);
    if (!query) {
        diag_log("Ошибка при добавлении в журнал действий... " + error + " " + kInsert);
        return;
    }
    write_line(*query, text, type, employee_id);
}

QString action_log_type_name(int type) {
    static const char* const names[] = {"Система",
                                        "Создание",
                                        "Изменение",
                                        "Просмотр",
                                        "Отказ",
                                        "Удаление позиции в счете",
                                        "Разблокировка счета",
                                        "Оплата счета",
                                        "Печать счета на оплату",
                                        "Печать подзаказника",
                                        "Начисленно баллов",
                                        "Снято баллов",
                                        "Печать счета об оплате",
                                        "Открытие смены",
                                        "Закрытие смены",
                                        "Вход в интерфейс",
                                        "Выход из интерфеса",
                                        "Ввод пароля",
                                        "Удаление",
                                        "Возврат",
                                        "Регистрация чека",
                                        "Смена сотрудника"};
    // 22 names, so types 0-21 map in order and any other number, negative included, gives an empty
    // caption.
    return type >= 0 && type < 22 ? QString::fromUtf8(names[type]) : QString();
}
