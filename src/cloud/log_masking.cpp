/*
 * Masks secrets in reply text before it goes to the diagnostic list: one field of the connection
 * check record, the string values of JSON members with secret-like names, and a device's numeric
 * key reply.
 */
#include "cloud/log_masking.h"

#include <QRegularExpression>
#include <QStringList>

namespace {
const QString kMask = QStringLiteral("***");
constexpr int kTokenField = 20;

QString without_check_token(const QString& reply) {
    if (!reply.startsWith("ConnectionSuccessfull;")) {
        return reply;
    }
    // The field at index 20 is replaced only when the record has that many fields and the field is
    // not empty; shorter records pass through unchanged.
    QStringList fields = reply.split(';');
    if (fields.size() > kTokenField && !fields[kTokenField].isEmpty()) {
        fields[kTokenField] = kMask;
    }
    return fields.join(';');
}

QString without_json_secrets(const QString& reply) {
    // "name":"value" where the name speaks of a secret; the value may hold escaped quotes.
    static const QRegularExpression member(
        R"re(("(?:[A-Za-z_]*(?:token|password|passwd|secret|cookie|api_?key)[A-Za-z_]*|pass)"\s*:\s*")(?:[^"\\]|\\.)*")re",
        QRegularExpression::CaseInsensitiveOption);
    QString text = reply;
    // \1 keeps the name, the colon and the opening quote: "api_key":"a\"b" becomes
    // "api_key":"***". Values that are not strings, such as numbers, do not match.
    text.replace(member, "\\1" + kMask + "\"");
    return text;
}
}  // namespace

QString reply_for_log(const QString& reply) {
    return without_json_secrets(without_check_token(reply));
}

QString device_reply_for_log(const QString& path, const QString& reply) {
    bool number = false;
    const qlonglong value = reply.trimmed().toLongLong(&number);
    // " 42 " is masked after trimming. "0", negative numbers, other text and any other path pass
    // through unchanged.
    return path.endsWith("/api") && number && value >= 1 ? kMask : reply;
}
