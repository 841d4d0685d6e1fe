/*
 * Decodes an application/x-www-form-urlencoded body into ordered name/value pairs, keeping
 * duplicates in the order received, and renders fields for logs with secret-looking names or JSON
 * members hidden. value and has scan the pairs linearly and the first match wins; append adds
 * another body's pairs after these. json_string quotes text as a JSON string literal.
 */
#include "form_fields.h"

#include <QRegularExpression>
#include <QStringList>

namespace {

int hex_digit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Form decoding: "+" is a blank, "%XX" a byte; a malformed escape is kept as it stands.
QString decode(const std::string& text) {
    // Bytes are collected first and converted once, so a multi-byte escape such as "%C3%A9"
    // becomes one character.
    std::string bytes;
    bytes.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '+') {
            bytes += ' ';
        } else if (c == '%' && i + 2 < text.size() && hex_digit(text[i + 1]) >= 0 &&
                   hex_digit(text[i + 2]) >= 0) {
            // "%2B" gives "+", while a literal "+" has already become a blank.
            bytes += char(hex_digit(text[i + 1]) * 16 + hex_digit(text[i + 2]));
            i += 2;
        } else {
            bytes += c;
        }
    }
    return QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
}

QString mask_json_members(QString value) {
    static const QRegularExpression member(
        R"re("(\w*(?:pass|pwd|token|secret|cookie|session)\w*)"\s*:\s*"(?:[^"\\]|\\.)*")re",
        QRegularExpression::CaseInsensitiveOption);
    // Only string-valued members whose name contains a marker are hidden, so {"user_pass" :
    // "a\"b"} becomes {"user_pass":"***"}.
    return value.replace(member, R"("\1":"***")");
}

}  // namespace

form_fields form_fields::parse(const std::string& encoded) {
    form_fields fields;
    size_t start = 0;
    // The "<=" lets a last pair with no trailing "&" be read; empty pairs from "&&" or an empty
    // body are skipped, so "" yields no fields.
    while (start <= encoded.size()) {
        size_t end = encoded.find('&', start);
        if (end == std::string::npos) {
            end = encoded.size();
        }
        const std::string pair = encoded.substr(start, end - start);
        if (!pair.empty()) {
            const size_t eq = pair.find('=');
            // A name without "=" gets a null value, which has() still reports as present.
            fields.pairs_.emplace_back(decode(pair.substr(0, eq)),
                                       eq == std::string::npos ? QString() : decode(pair.substr(eq + 1)));
        }
        start = end + 1;
    }
    return fields;
}

void form_fields::append(const form_fields& more) {
    pairs_.insert(pairs_.end(), more.pairs_.begin(), more.pairs_.end());
}

QString form_fields::value(const QString& name) const {
    for (const auto& [key, value] : pairs_) {
        if (key == name) {
            return value;
        }
    }
    return {};
}

bool form_fields::has(const QString& name) const {
    for (const auto& pair : pairs_) {
        if (pair.first == name) {
            return true;
        }
    }
    return false;
}

QString form_fields::masked() const {
    QStringList parts;
    for (const auto& [key, value] : pairs_) {
        parts.append(key + "=" + masked_value(key, value));
    }
    return parts.join(' ');
}

QString form_fields::masked_value(const QString& name, const QString& value) {
    // The name is checked first; under a name that is not secret, the value's JSON members are
    // still masked.
    return is_secret_name(name) ? QStringLiteral("***") : mask_json_members(value);
}

// This is a substring match on the lower-cased name, so "PassWord" and "x_token_id" both count.
bool is_secret_name(const QString& name) {
    static const char* const markers[] = {"pass", "pwd", "token", "secret", "cookie", "session"};
    const QString lower = name.toLower();
    for (const char* marker : markers) {
        if (lower.contains(QLatin1String(marker))) {
            return true;
        }
    }
    return false;
}

QString json_string(const QString& text) {
    QString out = "\"";
    for (const QChar c : text) {
        switch (c.unicode()) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (c.unicode() < 0x20) {
                    out += QString("\\u%1").arg(c.unicode(), 4, 16, QChar('0'));
                } else {
                    out += c;
                }
        }
    }
    return out + "\"";
}
