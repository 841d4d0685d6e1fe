/*
 * Keeps the process's cookies in a libcurl share handle that shares only cookie data, so easy
 * handles on any thread see one store. The share's lock callbacks all go to the jar's recursive
 * mutex. The jar's own methods take hold() first and then open a short-lived easy handle attached
 * to the share, because libcurl reads and edits the cookie list only through an easy handle. Free
 * helpers convert libcurl's Netscape-format export lines to Set-Cookie form, add a default domain,
 * and mask values. The constructor calls ensure_transfer_library() before it creates the share.
 */
#include "cloud/cookie_jar.h"

#include <curl/curl.h>

#include <QDateTime>
#include <QLocale>
#include <memory>

namespace {
// libcurl writes this marker in front of the domain of an HttpOnly cookie when it exports the
// list.
const QString kHttpOnlyPrefix = QStringLiteral("#HttpOnly_");

struct easy_deleter {
    void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
};
using easy_handle = std::unique_ptr<CURL, easy_deleter>;

// An easy handle on the shared jar, for reading or changing it outside a request.
easy_handle jar_handle(void* share) {
    // curl_easy_init can return null, so every caller checks the handle before it uses it.
    easy_handle easy(curl_easy_init());
    if (easy) {
        curl_easy_setopt(easy.get(), CURLOPT_SHARE, share);
        // An empty cookie file turns on the cookie engine without reading any file, and COOKIELIST
        // needs that engine to act on the shared store.
        curl_easy_setopt(easy.get(), CURLOPT_COOKIEFILE, "");
    }
    return easy;
}

// One recursive lock for every kind of shared data: a thread holding the jar through hold() can still
// make requests, while the other thread's requests wait.
void lock_share(CURL*, curl_lock_data, curl_lock_access, void* user) {
    // Every data kind and every access mode map to the same mutex. It is recursive, so a thread
    // that already holds hold() can re-enter it when libcurl locks the share during that thread's
    // own calls.
    static_cast<CookieJar*>(user)->mutex().lock();
}

void unlock_share(CURL*, curl_lock_data, void* user) {
    static_cast<CookieJar*>(user)->mutex().unlock();
}

// The C locale keeps English day and month names whatever the system locale is. For example, 0
// gives "Thu, 01 Jan 1970 00:00:00 GMT".
QString http_date(qint64 unix_seconds) {
    return QLocale::c().toString(QDateTime::fromSecsSinceEpoch(unix_seconds, Qt::UTC),
                                 QStringLiteral("ddd, dd MMM yyyy HH:mm:ss 'GMT'"));
}
}  // namespace

void ensure_transfer_library() {
    static std::once_flag once;
    // call_once makes threads that race on the first call run the global init only once.
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

CookieJar::CookieJar() {
    ensure_transfer_library();
    share_ = curl_share_init();
    curl_share_setopt(share_, CURLSHOPT_LOCKFUNC, &lock_share);
    curl_share_setopt(share_, CURLSHOPT_UNLOCKFUNC, &unlock_share);
    curl_share_setopt(share_, CURLSHOPT_USERDATA, this);
    // Only cookies are shared; DNS and connection caches stay with each handle.
    curl_share_setopt(share_, CURLSHOPT_SHARE, CURL_LOCK_DATA_COOKIE);
}

CookieJar::~CookieJar() {
    curl_share_cleanup(share_);
}

QStringList CookieJar::set_cookie_lines() {
    // The lock is held across the export, so no request can change the jar partway through it.
    auto lock = hold();
    QStringList lines;
    easy_handle easy = jar_handle(share_);
    curl_slist* list = nullptr;
    // If the export fails, the result is an empty list, the same as for an empty jar.
    if (!easy || curl_easy_getinfo(easy.get(), CURLINFO_COOKIELIST, &list) != CURLE_OK) {
        return lines;
    }
    for (const curl_slist* item = list; item != nullptr; item = item->next) {
        const QString line = netscape_to_set_cookie(QString::fromUtf8(item->data));
        if (!line.isEmpty()) {
            lines.append(line);
        }
    }
    // The exported list belongs to the caller and is freed once it has been converted.
    curl_slist_free_all(list);
    return lines;
}

void CookieJar::clear() {
    auto lock = hold();
    easy_handle easy = jar_handle(share_);
    if (easy) {
        // "ALL" erases every cookie in the shared store.
        curl_easy_setopt(easy.get(), CURLOPT_COOKIELIST, "ALL");
    }
}

void CookieJar::add(const QStringList& set_cookie_lines, const QString& host) {
    auto lock = hold();
    easy_handle easy = jar_handle(share_);
    if (!easy) {
        return;
    }
    for (const QString& line : set_cookie_lines) {
        if (line.trimmed().isEmpty()) {
            continue;
        }
        // Each line goes in as a full header. A line without a domain gets the host's domain, so
        // it is stored as if that host had sent it.
        const QByteArray header = "Set-Cookie: " + with_default_domain(line, host).toUtf8();
        curl_easy_setopt(easy.get(), CURLOPT_COOKIELIST, header.constData());
    }
}

QString netscape_to_set_cookie(const QString& line) {
    QString text = line;
    // A line with the HttpOnly marker is a cookie; any other line starting with "#" is a comment
    // and is skipped.
    const bool http_only = text.startsWith(kHttpOnlyPrefix);
    if (http_only) {
        text = text.mid(kHttpOnlyPrefix.size());
    } else if (text.startsWith('#')) {
        return QString();
    }
    QStringList fields = text.split('\t');
    // A line that ends at the name and has no value field at all gets an empty value.
    if (fields.size() == 6) {
        fields.append(QString());  // a cookie with an empty value
    }
    if (fields.size() != 7) {
        return QString();
    }
    const QString& domain = fields[0];
    const bool subdomains = fields[1] == "TRUE";
    const QString& path = fields[2];
    const bool secure = fields[3] == "TRUE";
    // 0 marks a session cookie, and a non-numeric expiry also reads as 0, so no expires attribute
    // is written.
    const qint64 expires = fields[4].toLongLong();

    // For example, "example.com\tFALSE\t/\tTRUE\t0\tsid\tabc" becomes "sid=abc; path=/; secure".
    QString out = fields[5] + "=" + fields[6];
    if (expires > 0) {
        out += "; expires=" + http_date(expires);
    }
    // A host-only cookie came without a domain attribute and is written back the same way.
    if (subdomains) {
        // The leading dot is dropped, so ".example.com" becomes "domain=example.com".
        out += "; domain=" + (domain.startsWith('.') ? domain.mid(1) : domain);
    }
    if (!path.isEmpty()) {
        out += "; path=" + path;
    }
    if (secure) {
        out += "; secure";
    }
    if (http_only) {
        out += "; HttpOnly";
    }
    return out;
}

QString with_default_domain(const QString& set_cookie, const QString& host) {
    const QStringList parts = set_cookie.split(';');
    for (qsizetype i = 1; i < parts.size(); ++i) {
        // The search starts at part 1, past name=value, so a value that contains "domain=" does
        // not count. The match ignores case.
        if (parts[i].trimmed().startsWith("domain=", Qt::CaseInsensitive)) {
            return set_cookie;
        }
    }
    // When the host is empty, the line is returned unchanged.
    return host.isEmpty() ? set_cookie : set_cookie + "; domain=" + host;
}

QString masked_cookie(const QString& set_cookie) {
    // The value runs from the first "=" up to the first ";". "sid=abc; path=/" becomes "sid=***;
    // path=/", and a pair with no "=" is treated as the whole name.
    const qsizetype semicolon = set_cookie.indexOf(';');
    const QString pair = semicolon < 0 ? set_cookie : set_cookie.left(semicolon);
    const QString rest = semicolon < 0 ? QString() : set_cookie.mid(semicolon);
    const qsizetype equals = pair.indexOf('=');
    const QString name = equals < 0 ? pair : pair.left(equals);
    return name + "=***" + rest;
}
