/*
 * Builds a row-picking table with no rows and one column per header; the caller fills in the rows
 * and reads the single selected row. Editing is off, so a touch on a cell selects its whole row
 * instead of opening an editor.
 */
#include "ui/touch_table_view.h"

#include <QHeaderView>
#include <QTableWidget>

#include "ui/touch_style_view.h"

QTableWidget* touch_pick_table(const QString& name, const QStringList& headers, int point_size,
                               QWidget* parent) {
    auto* table = new QTableWidget(0, headers.size(), parent);
    table->setObjectName(name);
    table->setHorizontalHeaderLabels(headers);
    table->setFont(touch_font(point_size));
    table->horizontalHeader()->setFont(touch_font(12, true));
    table->verticalHeader()->hide();
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setFocusPolicy(Qt::NoFocus);
    return table;
}
