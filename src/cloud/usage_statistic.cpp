// The usage statistics the synchronisation thread sends at the start of every run.
#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>

#include "cloud/form_encoding.h"
#include "cloud/json_value.h"
#include "cloud/tdm_http.h"
#include "data/bound_query.h"
#include "data/diag_log.h"

namespace {
const char* const kStatisticPath = "/front/php_local/statistic.php";
const char* const kFrontVersion = "front_version=1,1014";
const char* const kStampFormat = "yyyy-MM-dd HH:mm:ss";
const QString kFailed = QStringLiteral("Ошибка при отправке статистики... ");

// The executable's build time, as its file carries it.
QString build_time() {
    // Without an application object there is no executable path to ask for, so the build time is
    // sent empty.
    if (!QCoreApplication::instance()) {
        return QString();
    }
    return QFileInfo(QCoreApplication::applicationFilePath()).lastModified().toString(kStampFormat);
}

// MariaDB hands back a date-time, SQLite the text it stored.
QString stamp(const QVariant& value) {
    if (value.typeId() == QMetaType::QDateTime) {
        return value.toDateTime().toString(kStampFormat);
    }
    // A stored text is read in the send format first, then as ISO 8601, so an ISO text with a "T"
    // separator is sent in the same form. A text neither reading accepts is sent unchanged.
    QDateTime parsed = QDateTime::fromString(value.toString(), kStampFormat);
    if (!parsed.isValid()) {
        parsed = QDateTime::fromString(value.toString(), Qt::ISODate);
    }
    return parsed.isValid() ? parsed.toString(kStampFormat) : value.toString();
}
}  // namespace

void TDM_HTTP::send_statistic(QSqlDatabase db) {
    try {
        const cloud_identity id = identity();
        // Nothing is sent without a cloud account or when the connection check fails.
        if (id.account_id == 0 || !check_internet_connection()) {
            return;
        }
        // The identity fields go in every request, whether or not any interface rows follow.
        QStringList fields = {form_line("acid", QString::number(id.account_id)),
                              form_line("apid", QString::number(id.apid)),
                              form_line("apname", id.ap_name),
                              form_line("wpid", QString::number(id.wpid)),
                              form_line("wpname", id.wp_name),
                              form_line("base_type", state_.base_type),
                              kFrontVersion,
                              form_line("version_date", build_time())};
        QSqlQuery query(db);
        if (!exec_bound(
                query,
                "SELECT interface, interface_name, lastaction FROM p_interface_statistic ORDER BY id")) {
            // A failed read of the statistic table is logged and nothing at all is sent.
            diag_log(kFailed + sql_error_text(query.lastError()));
            return;
        }
        QStringList items;
        while (query.next()) {
            items.append(json_string_object({{"interface", query.value(0).toString()},
                                             {"interface_name", query.value(1).toString()},
                                             {"lastaction", stamp(query.value(2))}}));
        }
        // With n rows the fields gain item_count=n and interface0 through interface(n-1), each
        // holding one row's JSON object in id order. With no rows neither is added.
        if (!items.isEmpty()) {
            fields.append(form_line("item_count", QString::number(items.size())));
            for (int i = 0; i < items.size(); ++i) {
                fields.append(form_line("interface" + QString::number(i), items[i]));
            }
        }
        // The reply is not looked at; the statistic is sent once per call with no retry here.
        postQuery(kStatisticPath, fields, QString(), 10000);
    } catch (const std::exception& error) {
        // Any std::exception from these steps is only logged, not rethrown.
        diag_log(kFailed + QString::fromLocal8Bit(error.what()));
    }
}
