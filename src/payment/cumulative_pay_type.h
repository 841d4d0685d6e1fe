#pragma once

#include <QSqlDatabase>

// The outlet's deposit payment type (s_automated_point.cumulativeTypePay of outlet `idap`): paying with
// it draws on the client's deposit held in the cloud. -1 when it can't be read.
int get_cumulative_pay_type(QSqlDatabase db, int idap);
bool is_cumulative_pay_type(QSqlDatabase db, int idap, int type_id);
