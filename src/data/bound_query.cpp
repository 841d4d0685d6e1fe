#include "data/bound_query.h"

bool exec_bound(QSqlQuery& query, const QString& sql, const QVariantList& values) {
    // Running a statement that failed to prepare would replace the reason with "Parameter count mismatch".
    if (!query.prepare(sql)) {
        return false;
    }
    for (const QVariant& value : values) {
        query.addBindValue(value);
    }
    return query.exec();
}

QString sql_error_text(const QSqlError& error) {
    const QString db_text = error.databaseText();
    return db_text.isEmpty() ? error.text() : db_text;
}
