#pragma once

#include <QSqlDatabase>
#include <QString>

// Owns one named Qt SQL connection and removes it from the process registry when it goes. A connection
// is used by the thread that opened it only.
class DbConnection {
public:
    DbConnection() = default;
    explicit DbConnection(QString name) : name_(std::move(name)) {}
    ~DbConnection();
    DbConnection(DbConnection&& other) noexcept;
    DbConnection& operator=(DbConnection&& other) noexcept;
    DbConnection(const DbConnection&) = delete;
    DbConnection& operator=(const DbConnection&) = delete;

    QString name() const { return name_; }
    QSqlDatabase db() const;
    bool isOpen() const;
    void reset();

private:
    QString name_;
};
