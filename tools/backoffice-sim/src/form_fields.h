#pragma once

#include <QString>
#include <utility>
#include <vector>

// The fields of a request in the order they were sent (a query string or an URL-encoded form body).
class form_fields {
public:
    static form_fields parse(const std::string& encoded);

    void append(const form_fields& more);
    // The first value of `name`; empty when absent.
    QString value(const QString& name) const;
    bool has(const QString& name) const;
    const std::vector<std::pair<QString, QString>>& pairs() const { return pairs_; }

    // "name=value name=value" with the values of secret-looking fields (and secret-looking members of
    // JSON values) replaced by "***".
    QString masked() const;
    // One field's value as masked() shows it.
    static QString masked_value(const QString& name, const QString& value);

private:
    std::vector<std::pair<QString, QString>> pairs_;
};

// True for field and member names whose values must never reach a log: passwords, tokens, cookies.
bool is_secret_name(const QString& name);

// `text` as a JSON string literal, quotes included.
QString json_string(const QString& text);
