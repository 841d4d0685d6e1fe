#pragma once

#include <QSqlDatabase>
#include <QString>

#include "data/app_state.h"

// The identity of this workplace kept in the local database and the settings: the outlet id in
// c_base, the workplace id and login in the settings, and the t_workplace record that allows an
// offline start, and which terminal synchronises a shared database.

// idap from c_base "idap" and wpid from the setting "workplace"; each stays as it is when its value
// is missing or not a number.
void get_IDAP_WPID(QSqlDatabase db, app_state& state);

// Stores the outlet id in c_base and the workplace id in the settings, then remembers the login of
// that workplace's t_workplace row as "sqlite_base_name" (a failure to read it is shown).
void write_IDAP_WPID(QSqlDatabase db, int idap, int wpid);

struct offline_login {
    QString login;
    QString smartpay_token;  // card-terminal service token; stored sealed with the workstation key
    bool use_webkassa = false;
    int typeinoutid = 0;
    int bankid = 0;
    int cashid = 0;
    QString password;  // only its salted digest is stored
};

// Inserts or updates the t_workplace row of state.wpid, creating the table when it is missing, and
// writes the setting "workplace". False when nothing was stored.
bool save_offline_pass(QSqlDatabase db, const app_state& state, const offline_login& login);

// "pbkdf2-sha256$<iterations>$<salt hex>$<digest hex>" of the password with a fresh random salt and
// the deployment's digest salt as a pepper.
QString offline_pass_digest(const QString& password);
// Whether `password` is the one whose digest is `stored` (constant-time comparison).
bool verify_offline_pass(const QString& stored, const QString& password);

// Whether this workplace synchronises the database. The first workplace to ask claims the role.
bool is_sync_owner(QSqlDatabase db, const app_state& state);
void set_sync_owner(QSqlDatabase db, int wpid);
