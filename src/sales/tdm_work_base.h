#pragma once

#include <QObject>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <map>
#include <memory>

#include "data/app_state.h"

class TDM_BASE;

// The working-base module: order, payment and shift persistence, and the small look-ups and notes the
// whole terminal uses.
class TDM_WORK_BASE : public QObject {
    Q_OBJECT
public:
    TDM_WORK_BASE(TDM_BASE& base, app_state& state, QObject* parent = nullptr);
    ~TDM_WORK_BASE() override;

    // The column of the row whose id is given, as text; `fallback` when no row matches or the statement
    // fails. Table and column are fixed names chosen by the caller; the id is bound.
    QString get_value_by_id(const QString& column, const QString& table, QSqlDatabase connection,
                            const QString& fallback, qint64 id);

    // A notice for the outlet's manager in z_manage_msg.
    void addNewManageMsg(const QString& text);

private:
    TDM_BASE& base_;
    app_state& state_;
    // Prepared look-ups by connection, table and column: the same few are asked for thousands of times.
    std::map<QString, std::unique_ptr<QSqlQuery>> lookups_;
};
