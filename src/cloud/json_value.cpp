/*
 * Reads one member of a JSON object reply as display text, and builds compact JSON objects whose
 * members are all strings. Qt's parser does the reading; nlohmann's ordered_json does the writing,
 * so members keep the order they were given in.
 */
#include "cloud/json_value.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <nlohmann/json.hpp>

QString get_json_value(const QString& text, const QString& key) {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        // A parse error or a reply that is not an object (an array or a bare value) comes back
        // unchanged. Only text containing "Host not found" gets the internet hint put in front.
        return text.contains("Host not found") ? "Проверьте подключение к интернету. " + text : text;
    }
    const QJsonValue value = document.object().value(key);
    switch (value.type()) {
        case QJsonValue::String:
            return value.toString();
        case QJsonValue::Double:
            // A bare number cannot be made into a QJsonDocument, so it goes into a one-element
            // array and the brackets are cut off: 5 becomes "[5]" and then "5".
            return QString::fromUtf8(QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact))
                .mid(1)
                .chopped(1);
        case QJsonValue::Bool:
            return value.toBool() ? "true" : "false";
        case QJsonValue::Object:
            return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
        case QJsonValue::Array:
            return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
        // A null member and an absent key (Undefined) both give an empty string.
        default:
            return QString();
    }
}

QString json_string_object(const std::vector<std::pair<QString, QString>>& members) {
    nlohmann::ordered_json object = nlohmann::ordered_json::object();
    for (const auto& [key, value] : members) {
        // When a key is repeated, the later value overwrites the earlier one, which keeps its
        // first position.
        object[key.toStdString()] = value.toStdString();
    }
    // Indent -1 gives one compact line. ensure_ascii false writes non-ASCII text as UTF-8 rather
    // than escaping it. The replace handler turns invalid UTF-8 into U+FFFD instead of throwing.
    return QString::fromStdString(
        object.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
}
