#pragma once

#include <QString>
#include <map>
#include <mutex>
#include <optional>

// Signed-in workplaces by session cookie. The cookie value is 32 random bytes in hex; it is only ever
// compared, never logged. Kept in memory: a restarted simulator forgets every session.
class SessionStore {
public:
    static constexpr const char* cookie_name = "bo_session";

    // A new session for the workplace; empty when no random value could be made.
    QString open(int wpid);
    // The workplace of a live session.
    std::optional<int> workplace(const QString& cookie) const;
    void close(const QString& cookie);
    void expire_all();

    // The session cookie's value in a "Cookie" request header ("" when there is none).
    static QString cookie_from_header(const std::string& header);

private:
    mutable std::mutex mutex_;
    std::map<QString, int> sessions_;
};
