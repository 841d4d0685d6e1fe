/*
 * Provides the two query helpers the price readers share: the clock's current time bound in the
 * form the dialect expects, and a runner that splits an id list into IN-lists, running one
 * statement per chunk and passing every row to the caller's callback.
 */
#include "sales/price_source.h"

#include <QStringList>

#include "data/bound_query.h"
#include "data/clock.h"
#include "data/dialect.h"

namespace {
// The largest number of ids in one statement: 1,200 ids run as chunks of 500, 500 and 200.
constexpr qsizetype kIdsPerStatement = 500;
}  // namespace

QVariant bound_now(const QString& base_type) {
    const QDateTime now = clock_now();
    if (is_mysql(base_type)) {
        return now;
    }
    return sqlite_datetime(now);
}

bool select_by_ids(QSqlDatabase db, const QString& sql, const QVariantList& values, const QList<int>& ids,
                   const std::function<void(const QSqlQuery&)>& row, QString* error) {
    // An empty id list runs no statement and returns true.
    for (qsizetype from = 0; from < ids.size(); from += kIdsPerStatement) {
        const QList<int> chunk = ids.mid(from, kIdsPerStatement);
        QStringList marks;
        // Each chunk starts from a fresh copy of the shared values, so its ids always follow them
        // in binding order.
        QVariantList bound = values;
        for (int id : chunk) {
            marks << "?";
            bound << id;
        }
        QString statement = sql;
        statement.replace("%IDS%", marks.join(", "));
        QSqlQuery query(db);
        query.setForwardOnly(true);
        if (!exec_bound(query, statement, bound)) {
            *error = sql_error_text(query.lastError());
            return false;
        }
        while (query.next()) {
            row(query);
        }
    }
    return true;
}
