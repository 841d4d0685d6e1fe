/*
 * Maps session cookies to workplace ids, with every access under one mutex so request threads can
 * share the store. open makes the random cookie before taking the lock. workplace looks a cookie
 * up, and close and expire_all remove one session or all of them.
 */
#include "session_store.h"

#include <QStringList>

#include "digests.h"

QString SessionStore::open(int wpid) {
    const QString cookie = random_hex(32);
    if (cookie.isEmpty()) {
        return {};
    }
    std::lock_guard lock(mutex_);
    sessions_[cookie] = wpid;
    return cookie;
}

std::optional<int> SessionStore::workplace(const QString& cookie) const {
    std::lock_guard lock(mutex_);
    const auto found = sessions_.find(cookie);
    // An empty cookie never counts as a session.
    if (cookie.isEmpty() || found == sessions_.end()) {
        return std::nullopt;
    }
    return found->second;
}

void SessionStore::close(const QString& cookie) {
    std::lock_guard lock(mutex_);
    sessions_.erase(cookie);
}

void SessionStore::expire_all() {
    std::lock_guard lock(mutex_);
    sessions_.clear();
}

QString SessionStore::cookie_from_header(const std::string& header) {
    const QString prefix = QString(cookie_name) + "=";
    // The first "bo_session=" part wins, so "a=1; bo_session=ab" gives "ab".
    for (const QString& part : QString::fromUtf8(header.data(), qsizetype(header.size())).split(';')) {
        const QString cookie = part.trimmed();
        if (cookie.startsWith(prefix)) {
            return cookie.mid(prefix.size());
        }
    }
    return {};
}
