#pragma once

#include <QString>
#include <QStringList>
#include <mutex>

// The process's one cloud cookie store, shared by every request of every thread. The transfer
// library reaches it through its share handle, which takes the jar's lock for every read and change;
// callers that must run several steps without another thread's request in between (emptying the jar,
// loading it from the settings and checking the session) hold the same lock with hold().
class CookieJar {
public:
    CookieJar();
    ~CookieJar();
    CookieJar(const CookieJar&) = delete;
    CookieJar& operator=(const CookieJar&) = delete;

    // The transfer library's share handle (CURLSH*) that requests attach.
    void* share() const { return share_; }
    std::unique_lock<std::recursive_mutex> hold() { return std::unique_lock(mutex_); }
    // Taken by the share handle's lock callbacks.
    std::recursive_mutex& mutex() { return mutex_; }

    // Every cookie in the form a server sends it in its Set-Cookie header.
    QStringList set_cookie_lines();
    void clear();
    // Adds cookies given in Set-Cookie form as if `host` had sent them; lines the transfer library
    // refuses are left out.
    void add(const QStringList& set_cookie_lines, const QString& host);

private:
    void* share_ = nullptr;
    std::recursive_mutex mutex_;
};

// A cookie line of the transfer library's export ("domain, subdomains, path, secure, expiry, name,
// value" separated by tabs, "#HttpOnly_" before the domain of an HttpOnly cookie) in Set-Cookie form;
// empty for a line that is not a cookie.
QString netscape_to_set_cookie(const QString& line);

// The Set-Cookie line given a domain attribute of `host` when it has none, so that it is stored as
// one the cloud sent.
QString with_default_domain(const QString& set_cookie, const QString& host);

// The line with its value hidden: cookies are bearer secrets and never reach a log.
QString masked_cookie(const QString& set_cookie);

// Makes sure the transfer library is initialised once per process, before any thread uses it.
void ensure_transfer_library();
