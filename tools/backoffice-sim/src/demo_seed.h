#pragma once

#include <QSqlDatabase>
#include <QString>

#include "sim_deployment.h"

// Fills a new account database with the demo account (ids in demo_account.h, described in README.md):
// a cafe, a fast-food counter and a shop, one workplace each (logins from the deployment, in that
// order), employees for every role with codes from the deployment, a menu, prices, barcodes, payment
// types, discounts, rooms and tables, clients. Runs inside the caller's transaction.
bool seed_demo_account(QSqlDatabase db, const sim_deployment& deployment, QString* error);
