#pragma once

#include <QMutex>
#include <QObject>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

#include "cloud/connection_reply.h"
#include "cloud/cookie_jar.h"
#include "cloud/http_transfer.h"
#include "data/app_state.h"

// How a reply read line by line ended.
struct streamed_reply {
    enum class end {
        complete,    // the whole reply arrived and every line was taken
        refused,     // the reader refused a line; the later ones were not read
        failed,      // the request failed, before or during the reply; no line was handed over
        not_stored,  // the reply could not be kept in or read back from its temporary file
    };
    end how = end::failed;
    QString answer;      // with failed: the fixed answer postQuery gives for the path and this failure
    QString error_text;  // with failed and not_stored: what went wrong
    qint64 lines = 0;    // lines of the reply that arrived whole
    QString first_line;  // the first of them
};

// The terminal's gateway to the cloud back office, used by the user-interface thread and the
// synchronisation thread at once. Requests block the calling thread within their time limits; every
// request has its own connection and only the cookie jar is shared. Failures never escape: callers
// get fixed short answers or error texts.
class TDM_HTTP : public QObject {
    Q_OBJECT
public:
    // The base address is state.cloud_base + state.cloud_suffix; TLS roots come from the deployment.
    explicit TDM_HTTP(app_state& state, QObject* parent = nullptr);
    ~TDM_HTTP() override;

    QString base_address() const;
    void set_ca_file(const QString& path);
    CookieJar& cookie_jar() { return *jar_; }
    // The identity and switches of the last successful connection check.
    cloud_identity identity() const;
    account_switches switches() const;
    // The fiscal device number as read back from "which_fr_use" by the last full check.
    int fiscal_device() const;

    // `fields` are lines "name=value"; `time_out` in ms, 0 = no limit.
    QString postQuery(const QString& path, const QStringList& fields = {}, const QString& full_url = {},
                      int time_out = 10000);
    // A form post whose reply is kept in a temporary file as it arrives and read line by line once it
    // is whole: `on_line` gets each line of a successful reply, without its line break, and may refuse
    // one. So a reply of any size is never held in memory, and whatever `on_line` opens (a transaction)
    // is never held open while the network is slow; a reply that breaks off hands over no line at all.
    // Cookies, TLS, the redirect rule and the failure log are those of postQuery. `time_out` limits
    // connecting and any silence of the server, not the whole transfer, which may take longer.
    streamed_reply postQueryLines(const QString& path, const QStringList& fields,
                                  const std::function<bool(const QString&)>& on_line, int time_out = 10000);
    QString getQuery(const QString& path);
    bool check_internet_connection();

    bool tryLoginUseCookies(QSqlDatabase db, bool not_all);
    bool tryLogin(QSqlDatabase db, const QString& sLogin, bool not_all, QString& Response, bool checkSave,
                  const QString& sPass);
    bool checkConnection(QSqlDatabase db, bool not_all);
    bool auth(QSqlDatabase db);
    void writeCookieToFile();
    void logout();
    // Empties the stored cookies (on exit, after logout).
    void forget_stored_cookies();
    void send_statistic(QSqlDatabase db);

    // Foreign services: the online cash register (JSON) and a fiscal device on the local network.
    QString postQueryWebKassa(const QString& url, const QString& json, QString& result, int time_out);
    QString postQuery_iKKM(const QString& ip, const QString& path, QString& result, int time_out,
                           const QStringList& fields);
    QString getQuery_iKKM(const QString& ip, const QString& path, QString& result);

signals:
    // The main screen's outlet and workplace labels. Connect it queued or direct, never blocking: it
    // may come from the synchronisation thread while the user-interface thread waits for the jar.
    void outlet_names_shown(const QString& outlet_name, const QString& workplace_name);

private:
    struct credentials {
        QString login;
        QString password;
    };
    struct post_outcome {
        QString text;           // what postQuery returns
        bool no_reply = false;  // the server never answered
    };

    post_outcome post_form(const QString& path, const QStringList& fields, const QString& full_url,
                           int time_out);
    http_response cloud_get(const QString& path, int time_out);
    http_request cloud_request(const QString& url, int time_out) const;
    QString base_host() const;

    bool check_connection(QSqlDatabase db, bool not_all, const credentials* login);
    QString fetch_connection_reply();
    bool apply_connection_reply(QSqlDatabase db, bool not_all, const QString& reply,
                                const credentials* login);
    void take_identity(const cloud_identity& identity);
    void apply_switches(QSqlDatabase db, const account_switches& switches);
    void store_offline_record(QSqlDatabase db, const connection_reply& reply, const credentials* login);
    bool sign_in_offline(QSqlDatabase db, const credentials& login, bool checkSave, QString& Response,
                         bool after_post);
    void remember_login(const credentials& login, bool checkSave);
    QStringList stored_cookies();

    app_state& state_;
    std::unique_ptr<CookieJar> jar_;
    QString ca_file_;
    mutable QMutex identity_mutex_;
    cloud_identity identity_;
    account_switches switches_;
    int fiscal_device_ = 0;
};
