#pragma once

#include <QSqlDatabase>
#include <QString>
#include <atomic>

// A connection of its own to the account file, for one reply or one command: the server's threads
// never share a connection.
class account_connection {
public:
    explicit account_connection(const QString& file) {
        static std::atomic<int> counter{0};
        name_ = QString("backoffice_account_%1").arg(counter++);
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", name_);
        db.setDatabaseName(file);
        db.setConnectOptions("QSQLITE_BUSY_TIMEOUT=5000");
        db.open();
    }
    ~account_connection() {
        QSqlDatabase::database(name_, false).close();
        QSqlDatabase::removeDatabase(name_);
    }
    account_connection(const account_connection&) = delete;
    account_connection& operator=(const account_connection&) = delete;
    QSqlDatabase db() const { return QSqlDatabase::database(name_, false); }

private:
    QString name_;
};
