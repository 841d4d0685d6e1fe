#pragma once

#include <QString>
#include <QStringList>

class QTableWidget;
class QWidget;

// A table the operator picks a row of by touch: whole rows, one at a time, read-only, no row numbers, and
// never the keyboard focus, so a search field or the dialog keeps the keys. `point_size` is the cells'
// font; the column headers are bold, 12 points.
QTableWidget* touch_pick_table(const QString& name, const QStringList& headers, int point_size,
                               QWidget* parent);
