#pragma once

#include <QDate>
#include <QString>

class TDM_WORK_BASE;

// "Перезагрузка счета": the closed order with the visible number `number` whose closing time falls on
// `closed_on` is marked for sending to the cloud again. Tells the operator the outcome; true when an
// order was found.
bool reload_closed_order(TDM_WORK_BASE& work, const QDate& closed_on, const QString& number);
