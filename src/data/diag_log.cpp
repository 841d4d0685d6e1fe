/*
 * Gathers diagnostic lines in a single object that lives on the application's main thread: add
 * appends directly there, and from any other thread it queues the text under a mutex and posts a
 * call that drains the queue; every append numbers the line and emits line_added.
 */
#include "data/diag_log.h"

#include <QCoreApplication>
#include <QThread>

DiagList& DiagList::instance() {
    // Created once and never deleted; when no application object exists yet, it stays on the
    // creating thread.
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
        take_handed_over();
        append_here(text);
        return;
    }
    {
        QMutexLocker lock(&handed_over_mutex_);
        handed_over_.append(text);
    }
    QMetaObject::invokeMethod(
        this, [this] { take_handed_over(); }, Qt::QueuedConnection);
}

void DiagList::take_handed_over() {
    QStringList waiting;
    {
        QMutexLocker lock(&handed_over_mutex_);
        waiting.swap(handed_over_);
    }
    for (const QString& text : waiting) {
        append_here(text);
    }
}

QStringList DiagList::lines() const {
    return lines_;
}

void DiagList::clear() {
    lines_.clear();
    emit cleared();
}

void DiagList::append_here(const QString& text) {
    // Once 1001 lines are held the list is emptied, so the next line is numbered 0 again.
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
