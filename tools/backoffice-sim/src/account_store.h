#pragma once

#include <QString>
#include <QStringList>
#include <mutex>
#include <optional>

#include "form_fields.h"

// Who a signed-in workplace is: everything the connection check reports about it.
struct workplace_identity {
    int apid = 0;
    int wpid = 0;
    QString outlet_name;
    QString workplace_name;
    int cash_id = 0;
    int bank_id = 0;
    int type_inout = 0;
    int account_id = 0;
    QString server_version;
    QString account_name;
    QString partner_name;
    QString partner_contact_1;
    QString partner_contact_2;
    QString web_cash;     // "1": the online cash register is the fiscal device
    QString loyalty;      // "1": loyalty plug-in
    QString spos;         // "1": SPOS card-terminal plug-in
    QString spos_token;   // the SPOS plug-in's access token
    QString senim;        // "1": Senim plug-in
    QStringList modules;  // the eight account modules, "0"/"1", in the order the terminal stores them
};

// The connection check's record for a workplace: "ConnectionSuccessfull;<apid>;<wpid>;-;..." with all
// 30 fields; ";" and line breaks inside names are replaced so the record stays one line of fields.
QString connection_record(const workplace_identity& who);

// The simulator's account database, an SQLite file: the reference tables the terminal downloads
// (built from the terminal's own structure scripts) plus the back office's accounts, workplaces and
// usage statistics. Each call opens a connection of its own, so any server thread may call it.
class AccountStore {
public:
    explicit AccountStore(QString file) : file_(std::move(file)) {}

    QString file() const { return file_; }
    // Creates the tables and seeds the demo account from the deployment file when the database is new.
    bool prepare(const QString& deployment_file, QString* error);
    // The workplace whose full login ("<workplace>.<account>") and password match.
    std::optional<workplace_identity> sign_in(const QString& login, const QString& password, QString* error);
    std::optional<workplace_identity> identity(int wpid, QString* error);
    // Keeps one usage-statistics upload (the fields as logged, secrets masked).
    bool store_statistic(int wpid, const form_fields& fields, QString* error);

private:
    QString file_;
    std::mutex mutex_;  // one writer at a time on the file
};
