#pragma once

#include <QString>
#include <QStringList>

// Who this terminal is, as the cloud's connection check tells it.
struct cloud_identity {
    int apid = 0;  // outlet
    int wpid = 0;  // workplace
    QString ap_name;
    QString wp_name;
    int cash_id = 0;
    int bank_id = 0;
    int type_inout = 0;  // cash in/out type
    int account_id = 0;
    QString server_version;
    QString account_name;
    QString partner_name;
    QString partner_contact1;
    QString partner_contact2;
};

// The plug-ins and account modules the cloud switches on for this workplace.
struct account_switches {
    bool web_kassa = false;  // the online cash-register service is the fiscal device
    bool loyalty = false;
    bool spos_terminal = false;
    QString spos_token;  // the card-terminal plug-in's access token (a secret)
    bool senim = false;
    QStringList modules;  // values for module_keys(), in that order
};

// The c_base keys of the account modules, in the order the cloud sends them.
const QStringList& module_keys();

enum class connection_status { confirmed, refused, malformed };

struct connection_reply {
    connection_status status = connection_status::refused;
    QString error;  // with malformed
    cloud_identity identity;
    account_switches switches;
};

// Reads the ";"-separated record. An empty reply counts as "empty"; a first field other than
// "ConnectionSuccessfull" is a refusal; a confirmation whose outlet, workplace or account id is not a
// whole number is malformed. Switch fields that are missing or not numbers count as "0".
connection_reply parse_connection_reply(const QString& reply);
