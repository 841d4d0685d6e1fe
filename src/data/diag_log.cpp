#include "data/diag_log.h"

#include <QCoreApplication>
#include <QThread>

DiagList& DiagList::instance() {
    static DiagList* list = [] {
        auto* created = new DiagList;
        if (QCoreApplication::instance()) {
            created->moveToThread(QCoreApplication::instance()->thread());
        }
        return created;
    }();
    return *list;
}

void DiagList::add(const QString& text) {
    if (QThread::currentThread() == thread()) {
        append_here(text);
        return;
    }
    QMetaObject::invokeMethod(this, [this, text] { append_here(text); }, Qt::QueuedConnection);
}

QStringList DiagList::lines() const { return lines_; }

void DiagList::clear() {
    lines_.clear();
    emit cleared();
}

void DiagList::append_here(const QString& text) {
    if (lines_.size() > kMaxLines) {
        lines_.clear();
    }
    const QString line = QString::number(lines_.size()) + ") " + text;
    lines_.append(line);
    emit line_added(line);
}

void diag_log(const QString& text) {
    try {
        DiagList::instance().add(text);
    } catch (...) {
        // Logging never stops the caller.
    }
}
