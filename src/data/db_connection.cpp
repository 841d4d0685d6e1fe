/*
 * Ties a named Qt SQL connection's lifetime to one object: moves hand the name over and empty the
 * source, and reset closes the connection and then unregisters it.
 */
#include "data/db_connection.h"

DbConnection::~DbConnection() { reset(); }

DbConnection::DbConnection(DbConnection&& other) noexcept : name_(std::move(other.name_)) {
    other.name_.clear();
}

DbConnection& DbConnection::operator=(DbConnection&& other) noexcept {
    if (this != &other) {
        reset();
        name_ = std::move(other.name_);
        other.name_.clear();
    }
    return *this;
}

QSqlDatabase DbConnection::db() const {
    return name_.isEmpty() ? QSqlDatabase() : QSqlDatabase::database(name_, false);
}

bool DbConnection::isOpen() const { return db().isOpen(); }

void DbConnection::reset() {
    if (name_.isEmpty()) {
        return;
    }
    {
        // The handle lives in its own block so that it is gone before removeDatabase, which
        // expects no copies of the connection to remain.
        QSqlDatabase db = QSqlDatabase::database(name_, false);
        if (db.isOpen()) {
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(name_);
    name_.clear();
}
