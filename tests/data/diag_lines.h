#pragma once

#include <QRegularExpression>
#include <QStringList>

#include "data/diag_log.h"

// The diagnostic list's lines without their "N) " numbering.
inline QStringList diag_texts() {
    static const QRegularExpression number("^[0-9]+\\) ");
    QStringList texts;
    for (QString line : DiagList::instance().lines()) {
        texts.append(line.remove(number));
    }
    return texts;
}
