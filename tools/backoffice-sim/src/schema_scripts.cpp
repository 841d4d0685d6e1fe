/*
 * Reads a dialect's structure script file and splits it into per-table blocks of statements. load
 * only opens the file and hands its text to parse. parse walks the text line by line: a marker
 * line starts a new block, blank and comment lines are skipped, and other lines pile up until one
 * ends in ";". Malformed input returns an empty set, detectable through empty(), with the reason
 * in error when a pointer is given.
 */
#include "schema_scripts.h"

#include <QFile>

SchemaScripts SchemaScripts::load(const QString& folder, const QString& dialect, QString* error) {
    QFile file(folder + "/" + dialect + ".sql");
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        if (error) {
            *error = "cannot read " + file.fileName();
        }
        return {};
    }
    return parse(QString::fromUtf8(file.readAll()), error);
}

SchemaScripts SchemaScripts::parse(const QString& text, QString* error) {
    static const QString marker = "-- table: ";
    SchemaScripts scripts;
    QString pending;
    for (const QString& raw : text.split('\n')) {
        const QString line = raw.trimmed();
        if (line.startsWith(marker)) {
            // An unfinished statement here would otherwise be joined to the next table's block.
            if (!pending.trimmed().isEmpty()) {
                if (error) {
                    *error = "statement without closing ';' before " + line;
                }
                return {};
            }
            scripts.tables_.push_back({line.mid(marker.size()).trimmed(), {}});
            continue;
        }
        // Tested after the marker, because the marker is itself a "--" line; comments count only
        // as whole lines.
        if (line.isEmpty() || line.startsWith("--")) {
            continue;
        }
        if (scripts.tables_.empty()) {
            if (error) {
                *error = "statement before the first table block";
            }
            return {};
        }
        // Lines of one statement are joined by single spaces, so "CREATE TABLE t (" and "id
        // INTEGER);" become "CREATE TABLE t ( id INTEGER)" once the ";" is chopped.
        pending += (pending.isEmpty() ? "" : " ") + line;
        if (line.endsWith(';')) {
            pending.chop(1);
            scripts.tables_.back().statements.append(pending.trimmed());
            pending.clear();
        }
    }
    if (!pending.trimmed().isEmpty()) {
        if (error) {
            *error = "last statement has no closing ';'";
        }
        return {};
    }
    return scripts;
}

// Linear search; with a duplicate table name the first block wins.
const table_script* SchemaScripts::find(const QString& table) const {
    for (const auto& script : tables_) {
        if (script.table == table) {
            return &script;
        }
    }
    return nullptr;
}

QStringList SchemaScripts::table_names() const {
    QStringList names;
    for (const auto& script : tables_) {
        names.append(script.table);
    }
    return names;
}

QString default_schema_folder() {
#ifdef BRISOLA_SCHEMA_DIR
    return QStringLiteral(BRISOLA_SCHEMA_DIR);
#else
    return "schema";
#endif
}
