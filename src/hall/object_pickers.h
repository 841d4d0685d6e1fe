#pragma once

#include <QList>
#include <QString>
#include <optional>

class QSqlDatabase;

// An object (a table, a chair, a billiard table) of the outlet, as the pickers list it.
struct outlet_object {
    int id = 0;
    QString caption;  // "[" + room + "]-" + object
};

// The outlet's objects (rooms of s_location with pointid = `outlet_id`, their s_objects), by caption;
// false with *error when they cannot be read.
bool read_outlet_objects(QSqlDatabase db, int outlet_id, QList<outlet_object>* objects, QString* error);

// TFM_SELECT_OBJECT: the outlet's objects in a list; the chosen object's id, nothing when cancelled or
// when the outlet has none (the operator is told).
std::optional<int> select_object(QSqlDatabase db, int outlet_id);
