#pragma once

#include <QString>
#include <utility>
#include <vector>

// The value of `key` in the JSON object `text` as text (empty when the key is absent). Text that is not
// a JSON object comes back as it is, with a hint to check the internet when it says the host was not
// found.
QString get_json_value(const QString& text, const QString& key);

// A compact JSON object of string members in the order given ("key":"value", no blanks), with
// standard escaping.
QString json_string_object(const std::vector<std::pair<QString, QString>>& members);
