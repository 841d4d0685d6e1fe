/*
 * Finds the time-of-day price rule in force at the outlet with one query. It filters s_time_price
 * by date range, daily time window and a weekday flag column chosen from the local date.
 */
#include "sales/price_time_rule.h"

#include "data/bound_query.h"
#include "data/clock.h"
#include "data/diag_log.h"
#include "data/dialect.h"

namespace {
// Weekday flag columns by QDate::dayOfWeek() - 1.
const char* const kDayColumns[] = {"one", "two", "three", "four", "five", "six", "seven"};
}  // namespace

int active_time_price_rule(const price_source& source) {
    const QDateTime now = clock_now();
    // dayOfWeek() runs from 1 (Monday) to 7 (Sunday), so a Wednesday picks kDayColumns[2], the
    // column three.
    const QString day = kDayColumns[now.date().dayOfWeek() - 1];
    const QVariant at = bound_now(source.base_type);
    // MySQL gets a QTime and SQLite the same time as HH:mm:ss text, in step with bound_now for the
    // two date bounds.
    const QVariant time =
        is_mysql(source.base_type) ? QVariant(now.time()) : QVariant(now.toString("HH:mm:ss"));
    QSqlQuery query(source.db);
    query.setForwardOnly(true);
    const QString sql =
        "SELECT tp.id FROM s_time_price tp JOIN t_time_price_ap ap ON ap.timepriceid = tp.id "
        "WHERE ap.idautomatedpoint = ? AND tp.datebegin <= ? AND tp.dateend >= ? "
        "AND tp.timestart <= ? AND tp.timeend >= ? AND tp." +
        day + " = 1 ORDER BY tp.id LIMIT 1";
    if (!exec_bound(query, sql, {source.idap, at, at, time, time})) {
        diag_log("Ошибка при выборе цены по времени... " + sql_error_text(query.lastError()));
        return 0;
    }
    return query.next() ? query.value(0).toInt() : 0;
}
