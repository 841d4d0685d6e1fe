/*
 * Loads an outlet's objects from the database and lets the operator pick one in a single-column
 * row-choice window. read_outlet_objects fills the list sorted by room name, object name and id.
 * select_object shows that list and maps the chosen row index back to the object's id. It tells
 * the operator when loading fails or the outlet has no objects.
 */
#include "hall/object_pickers.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include "data/bound_query.h"
#include "data/diag_log.h"
#include "ui/dialogs.h"

bool read_outlet_objects(QSqlDatabase db, int outlet_id, QList<outlet_object>* objects, QString* error) {
    // The list is cleared first, so a failed query leaves it empty instead of holding an earlier
    // call's objects.
    objects->clear();
    QSqlQuery query(db);
    if (!exec_bound(query,
                    "SELECT o.id, l.name, o.name FROM s_objects o JOIN s_location l ON l.id = o.locationid "
                    "WHERE l.pointid = ? ORDER BY l.name, o.name, o.id",
                    {outlet_id})) {
        *error = sql_error_text(query.lastError());
        return false;
    }
    while (query.next()) {
        // Caption example: room "Hall" and object "T1" give "[Hall]-T1"; the row's position in the
        // list is what the picker later maps back to this id.
        objects->append({query.value(0).toInt(), "[" + query.value(1).toString() + "]-" + query.value(2).toString()});
    }
    return true;
}

std::optional<int> select_object(QSqlDatabase db, int outlet_id) {
    QList<outlet_object> objects;
    QString error;
    if (!read_outlet_objects(db, outlet_id, &objects, &error)) {
        diag_log("Ошибка при загрузке объектов " + error);
        show_message("Ошибка при загрузке объектов " + error);
        return std::nullopt;
    }
    if (objects.isEmpty()) {
        show_message("В заведении нет объектов!");
        return std::nullopt;
    }
    row_choice_request request;
    request.caption = QStringLiteral("Выбор объекта");
    request.columns = QStringList{QStringLiteral("Объект")};
    for (const outlet_object& object : objects) {
        request.rows.append(QStringList{object.caption});
    }
    request.accept_caption = QStringLiteral("Выбрать");
    const std::optional<int> chosen = choose_row(request);
    // The index is checked against the list, so an out-of-range answer from the window gives
    // nothing instead of a wrong id.
    if (!chosen || *chosen < 0 || *chosen >= objects.size()) {
        return std::nullopt;
    }
    return objects.at(*chosen).id;
}
