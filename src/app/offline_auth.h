#pragma once

#include <QSqlDatabase>
#include <QString>
#include <functional>

#include "data/app_state.h"

// Shows the outlet and workplace names on the main screen.
using outlet_names_sink = std::function<void(const QString& outlet_name, const QString& workplace_name)>;

// Signs the workplace in without the cloud against the offline record kept in t_workplace by the last
// online sign-in. "ok" sets state.wpid and shows the remembered outlet and workplace names; any other
// answer is the message for the operator.
QString offline_auth(QSqlDatabase db, app_state& state, const QString& login, const QString& password,
                     const outlet_names_sink& show_names = {});
