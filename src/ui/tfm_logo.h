#pragma once

#include <QObject>
#include <QString>

// The start-up splash: the program's picture with one status line, shown while the database is
// connected and the workplace signs in.
class TFM_LOGO : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    QString status() const { return status_; }
    bool visible() const { return visible_; }
    // Shows the splash with this status line (or changes the line while it is shown).
    void show_status(const QString& status);
    void hide();

signals:
    void changed();

private:
    QString status_;
    bool visible_ = false;
};
