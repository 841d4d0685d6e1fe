/*
 * Turns the cloud's semicolon-separated connection-check reply into a connection_reply. The local
 * record wrapper reads fields by index, and a missing field reads as empty, so a short reply
 * leaves the later fields at their defaults instead of failing. Only the first field and the three
 * ids can stop parsing: a first field other than the success tag gives a refusal, and a
 * non-numeric id gives a malformed result with an error. The module flags are read in
 * module_keys() order, starting at a fixed field position.
 */
#include "cloud/connection_reply.h"

namespace {
// Positions in the split reply. Position 0 holds the status tag, and positions 3, 9 and 13 are not
// read here.
enum field : int {
    kApid = 1,
    kWpid = 2,
    kApName = 4,
    kWpName = 5,
    kCashId = 6,
    kBankId = 7,
    kTypeInout = 8,
    kAccountId = 10,
    kServerVersion = 11,
    kAccountName = 12,
    kPartnerName = 14,
    kPartnerContact1 = 15,
    kPartnerContact2 = 16,
    kWebKassa = 17,
    kLoyalty = 18,
    kSposTerminal = 19,
    kSposToken = 20,
    kSenim = 21,
    // Module i is read at 22 + i, so the eight module keys take fields 22 to 29.
    kFirstModule = 22,
};

class record {
public:
    explicit record(QStringList fields) : fields_(std::move(fields)) {}

    // An index past the end of the split list gives an empty string, which makes every optional
    // field tolerate a reply that is too short.
    QString text(int index) const { return index < fields_.size() ? fields_[index] : QString(); }
    // Strips both quote kinds anywhere in the text, not only at the ends. text() returns a copy,
    // so fields_ is untouched.
    QString without_quotes(int index) const { return text(index).remove('\'').remove('"'); }
    // A failed conversion gives 0, so "" or "abc" reads as 0 and " 7 " reads as 7.
    int number_or_zero(int index) const { return text(index).trimmed().toInt(); }
    // Only exactly 1 switches a feature on; "2" counts as off.
    bool is_on(int index) const { return number_or_zero(index) == 1; }
    // Writes *value even on failure (as 0) and replaces *error with a message that names the index
    // and the raw text.
    bool number(int index, int* value, QString* error) const {
        bool ok = false;
        *value = text(index).trimmed().toInt(&ok);
        if (!ok) {
            *error =
                QString("поле %1 ответа проверки соединения не число: \"%2\"").arg(index).arg(text(index));
        }
        return ok;
    }

private:
    QStringList fields_;
};
}  // namespace

const QStringList& module_keys() {
    static const QStringList keys = {"m_usediscount", "m_usedeposit", "m_usegifts", "m_usecertificate",
                                     "m_usetarifs",   "m_usechats",   "m_useurvr",  "m_useegais"};
    return keys;
}

connection_reply parse_connection_reply(const QString& reply) {
    connection_reply parsed;
    // A blank reply becomes "empty", which is not the success tag, so it takes the refusal path.
    const QString text = reply.trimmed().isEmpty() ? QStringLiteral("empty") : reply.trimmed();
    const record fields(text == "error" ? QStringList{text} : text.split(';'));
    // The result keeps its default refused status and an empty error.
    if (fields.text(0) != "ConnectionSuccessfull") {
        return parsed;
    }
    cloud_identity& id = parsed.identity;
    // Short-circuits at the first bad id, so the error names only that field. For
    // "ConnectionSuccessfull;x" the check fails at field 1.
    if (!fields.number(kApid, &id.apid, &parsed.error) || !fields.number(kWpid, &id.wpid, &parsed.error) ||
        !fields.number(kAccountId, &id.account_id, &parsed.error)) {
        parsed.status = connection_status::malformed;
        return parsed;
    }
    id.ap_name = fields.without_quotes(kApName);
    id.wp_name = fields.without_quotes(kWpName);
    id.cash_id = fields.number_or_zero(kCashId);
    id.bank_id = fields.number_or_zero(kBankId);
    id.type_inout = fields.number_or_zero(kTypeInout);
    id.server_version = fields.text(kServerVersion);
    id.account_name = fields.without_quotes(kAccountName);
    id.partner_name = fields.text(kPartnerName);
    id.partner_contact1 = fields.text(kPartnerContact1);
    id.partner_contact2 = fields.text(kPartnerContact2);

    account_switches& on = parsed.switches;
    on.web_kassa = fields.is_on(kWebKassa);
    on.loyalty = fields.is_on(kLoyalty);
    on.spos_terminal = fields.is_on(kSposTerminal);
    on.spos_token = fields.text(kSposToken);
    on.senim = fields.is_on(kSenim);
    // The modules list always gets one entry per key; a missing or non-numeric field adds "0".
    for (int i = 0; i < module_keys().size(); ++i) {
        on.modules.append(QString::number(fields.number_or_zero(kFirstModule + i)));
    }
    parsed.status = connection_status::confirmed;
    return parsed;
}
