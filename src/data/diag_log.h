#pragma once

#include <QObject>
#include <QStringList>

// The diagnostic list: technical lines for support staff, shown on the main screen on demand.
// It holds at most 1001 lines; each is numbered with the count of lines before it.
class DiagList : public QObject {
    Q_OBJECT
public:
    static constexpr int kMaxLines = 1000;

    static DiagList& instance();

    // Appends on the list's own (user-interface) thread; lines from other threads are handed over.
    void add(const QString& text);
    QStringList lines() const;
    void clear();

signals:
    void line_added(const QString& line);
    void cleared();

private:
    DiagList() = default;
    void append_here(const QString& text);

    QStringList lines_;
};

// Never fails and never throws.
void diag_log(const QString& text);
