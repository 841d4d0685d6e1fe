#include "sales/tdm_work_base.h"

#include <QSqlError>

#include "data/schema_guard.h"
#include "data/tdm_base.h"

TDM_WORK_BASE::TDM_WORK_BASE(TDM_BASE& base, app_state& state, QObject* parent)
    : QObject(parent), base_(base), state_(state) {}

TDM_WORK_BASE::~TDM_WORK_BASE() = default;

QString TDM_WORK_BASE::get_value_by_id(const QString& column, const QString& table, QSqlDatabase connection,
                                       const QString& fallback, qint64 id) {
    if (!is_plain_identifier(column) || !is_plain_identifier(table) || !connection.isOpen()) {
        return fallback;
    }
    const QString key = connection.connectionName() + '\x1f' + table + '\x1f' + column;
    // A cached statement may belong to a connection that was since reopened: then prepare it afresh once.
    for (int attempt = 0; attempt < 2; ++attempt) {
        auto found = lookups_.find(key);
        if (found == lookups_.end()) {
            auto query = std::make_unique<QSqlQuery>(connection);
            query->setForwardOnly(true);
            if (!query->prepare("SELECT " + column + " FROM " + table + " WHERE id = ?")) {
                return fallback;
            }
            found = lookups_.emplace(key, std::move(query)).first;
        } else if (attempt > 0) {
            break;
        }
        QSqlQuery& query = *found->second;
        query.bindValue(0, id);
        if (!query.exec()) {
            lookups_.erase(found);
            continue;
        }
        QString value = fallback;
        if (query.next()) {
            value = query.value(0).toString();
        }
        query.finish();
        return value;
    }
    return fallback;
}
