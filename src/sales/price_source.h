#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <functional>

// Where prices are read: the connection, its dialect, the outlet and its menu.
struct price_source {
    QSqlDatabase db;
    QString base_type;
    int idap = 0;
    int menu_id = 0;  // 0: the outlet sells from s_items without a menu; menu rows are then s_items rows
};

// The clock's now as a bound value of the dialect: date-time text on SQLite, a date-time on MySQL.
QVariant bound_now(const QString& base_type);

// Runs `sql` once per chunk of `ids` (a statement takes a bounded number of parameters): "%IDS%" in
// `sql` stands for the chunk's placeholders, bound after `values`. `row` sees every row read, chunk by
// chunk. False with *error set when a statement fails.
bool select_by_ids(QSqlDatabase db, const QString& sql, const QVariantList& values, const QList<int>& ids,
                   const std::function<void(const QSqlQuery&)>& row, QString* error);
