#pragma once

#include <QMutex>
#include <QObject>
#include <QStringList>

// The diagnostic list: technical lines for support staff, shown on the main screen on demand.
// It holds at most 1001 lines; each is numbered with the count of lines before it.
class DiagList : public QObject {
    Q_OBJECT
  public:
    static constexpr int kMaxLines = 1000;

    static DiagList& instance();

    // Appends on the list's own (user-interface) thread; lines from other threads are handed over and
    // still appear in call order.
    void add(const QString& text);
    QStringList lines() const;
    void clear();

  signals:
    void line_added(const QString& line);
    void cleared();

  private:
    DiagList() = default;
    void append_here(const QString& text);
    void take_handed_over();

    QStringList lines_;
    // Lines from other threads not yet appended; the owning thread takes them before its own next line.
    QMutex handed_over_mutex_;
    QStringList handed_over_;
};

// Never fails and never throws.
void diag_log(const QString& text);
