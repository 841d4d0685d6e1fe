#include "data/action_log.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QThread>

#include "data/diag_log.h"
#include "data/tdm_base.h"

void add_action_log(const QString& text, int type) {
    static const QString sql =
        "INSERT INTO z_logs (dt, front_descr, userid, type) VALUES (NOW(), :front_descr, :userid, :type)";
    TDM_BASE* base = TDM_BASE::current();
    if (!base) {
        diag_log("Ошибка при добавлении в журнал действий... нет модуля базы " + sql);
        return;
    }
    if (QThread::currentThread() != base->thread()) {
        diag_log("Ошибка при добавлении в журнал действий... запись не из основного потока " + sql);
        return;
    }
    QString error;
    QSqlQuery* query = base->action_log_insert(&error);
    if (!query) {
        diag_log("Ошибка при добавлении в журнал действий... " + error + " " + sql);
        return;
    }
    QString descr = text;
    descr.remove('"');
    query->bindValue(":front_descr", descr);
    query->bindValue(":userid", base->state().emp_id);
    query->bindValue(":type", type);
    if (!query->exec()) {
        diag_log("Ошибка при добавлении в журнал действий... " + query->lastError().text() + " " + sql);
    }
    query->finish();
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
    return type >= 0 && type < 22 ? QString::fromUtf8(names[type]) : QString();
}
