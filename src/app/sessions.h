#pragma once

#include <QSqlDatabase>

#include "data/app_state.h"

// Online marks. Workplace marks are kept on both engines; employee marks only on MySQL, where several
// terminals share s_employee and the marks keep one employee out of two terminals at once. The marks
// are advisory: read, then written, without a lock.

// Marks the workplace wpid online with the time now; failures are ignored.
void create_workplace_session(QSqlDatabase db, const app_state& state);
void kill_workplace_session(QSqlDatabase db, const app_state& state);

// Marks the employee emp_id online (MySQL only); a failure is shown to the operator.
void create_employee_session(QSqlDatabase db, const app_state& state);
void kill_employee_session(QSqlDatabase db, const app_state& state);

// Whether employee emp_id works on another terminal now: refreshed less than two minutes ago and not
// left over from this terminal's own unclean exit. SQLite: never busy; an unknown dialect: busy.
bool check_status_employee_session(QSqlDatabase db, const app_state& state);
