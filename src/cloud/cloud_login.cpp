// Signing the workplace in to the cloud: password and cookie logins, the connection check that tells
// the terminal who it is, and keeping the session cookies.
#include "app/offline_auth.h"
#include "cloud/form_encoding.h"
#include "cloud/tdm_http.h"
#include "data/c_base.h"
#include "data/diag_log.h"
#include "data/settings_store.h"
#include "data/workplace.h"

namespace {
const char* const kCheckPath = "/front/php_local/answerToCheckConnection.php";
const char* const kLoginPath = "/login_ajax.php";
// The limit passed with every request of this file.
constexpr int kLimitMs = 10000;
const QString kCheckFailed = QStringLiteral("Ошибка при проверке соединения с аккаунтом... ");
const char* const kNoOfflineData =
    "Нет сохранённых данных рабочего места! Для входа необходимо подключение к интернету.";

// what() is decoded with the local 8-bit codec before logging.
QString what(const std::exception& error) {
    return QString::fromLocal8Bit(error.what());
}

// Lets offline_auth report the names through this object's outlet_names_shown signal. The lambda
// holds the raw pointer, so it must not outlive http.
outlet_names_sink names_shown_by(TDM_HTTP* http) {
    return [http](const QString& outlet, const QString& workplace) {
        emit http->outlet_names_shown(outlet, workplace);
    };
}

// An empty or "0" version never overwrites the stored server_version.
void write_server_version(const QString& version) {
    if (!version.isEmpty() && version != "0") {
        write_setting("server_version", version);
    }
}
}  // namespace

// Passes no credentials, so store_offline_record falls back to the remembered login, and only when
// it was saved on purpose.
bool TDM_HTTP::checkConnection(QSqlDatabase db, bool not_all) {
    return check_connection(db, not_all, nullptr);
}

// Fetching and applying are separate steps, so tryLoginUseCookies can fetch while it holds the jar
// and apply after releasing it.
bool TDM_HTTP::check_connection(QSqlDatabase db, bool not_all, const credentials* login) {
    return apply_connection_reply(db, not_all, fetch_connection_reply(), login);
}

QString TDM_HTTP::fetch_connection_reply() {
    return postQuery(kCheckPath, {}, {}, kLimitMs);
}

// Malformed replies only log. A refusal shows the names of the identity already held and stores
// its server version, then returns false. A full check runs its steps in order: cookies first,
// then identity, account id, names, switches, the offline record, the ids and the version.
bool TDM_HTTP::apply_connection_reply(QSqlDatabase db, bool not_all, const QString& reply,
                                      const credentials* login) {
    try {
        const connection_reply parsed = parse_connection_reply(reply);
        if (parsed.status == connection_status::malformed) {
            diag_log(kCheckFailed + parsed.error + " TryLoginUseCookies");
            return false;
        }
        if (parsed.status == connection_status::refused) {
            const cloud_identity known = identity();
            emit outlet_names_shown(known.ap_name, known.wp_name);
            diag_log(kCheckFailed);
            write_server_version(known.server_version);
            return false;
        }
        const cloud_identity& id = parsed.identity;
        if (not_all) {
            // Identity refresh of the synchronisation thread: nothing else is stored.
            take_identity(id);
            set_option("account_id", QString::number(id.account_id), db);
            return true;
        }
        writeCookieToFile();
        take_identity(id);
        set_option("account_id", QString::number(id.account_id), db);
        // Empty names leave the stored ones as they are.
        if (!id.ap_name.isEmpty()) {
            write_setting("AP_NAME", id.ap_name);
        }
        if (!id.wp_name.isEmpty()) {
            write_setting("WP_NAME", id.wp_name);
        }
        apply_switches(db, parsed.switches);
        emit outlet_names_shown(id.ap_name, id.wp_name);
        store_offline_record(db, parsed, login);
        write_IDAP_WPID(db, id.apid, id.wpid);
        write_server_version(id.server_version);
        return true;
    } catch (const std::exception& error) {
        diag_log(kCheckFailed + what(error) + " TryLoginUseCookies");
        return false;
    }
}

// identity_ and the ids in state_ change together under identity_mutex_, the same mutex
// apply_switches uses.
void TDM_HTTP::take_identity(const cloud_identity& identity) {
    QMutexLocker lock(&identity_mutex_);
    identity_ = identity;
    state_.idap = identity.apid;
    state_.wpid = identity.wpid;
    state_.cloud_account_id = identity.account_id;
}

// web_kassa can only set which_fr_use, never reset it. Module options are written by their
// position in module_keys(), and a missing position is written as "0". The kept copy takes loyalty
// from the setting just written, and fiscal_device_ from which_fr_use, read before the lock is
// taken.
void TDM_HTTP::apply_switches(QSqlDatabase db, const account_switches& switches) {
    if (switches.web_kassa) {
        write_setting("which_fr_use", "99");
    }
    write_setting("loyalty_plg", switches.loyalty ? "1" : "0");
    write_setting("sposterminal_plg", switches.spos_terminal ? "1" : "0");
    write_setting("senim_plg", switches.senim ? "1" : "0");
    for (int i = 0; i < module_keys().size(); ++i) {
        set_option(module_keys()[i], switches.modules.value(i, "0"), db);
    }
    account_switches kept = switches;
    kept.loyalty = read_setting("loyalty_plg") == "1";
    const int device = read_setting_int("which_fr_use", 0);
    QMutexLocker lock(&identity_mutex_);
    switches_ = kept;
    fiscal_device_ = device;
}

// The offline record takes the credentials of the login in progress. A cookie login has none of its
// own and uses the remembered ones only when they were remembered on purpose: stale or empty settings
// would otherwise replace the offline password.
void TDM_HTTP::store_offline_record(QSqlDatabase db, const connection_reply& reply,
                                    const credentials* login) {
    credentials remembered;
    if (!login) {
        remembered = {read_setting("login"), read_setting("pass")};
        if (read_setting("saveLogin") != "1" || remembered.login.isEmpty() || remembered.password.isEmpty()) {
            return;
        }
        login = &remembered;
    }
    // The record combines the login's credentials with the account values from the reply.
    offline_login record;
    record.login = login->login;
    record.smartpay_token = reply.switches.spos_token;
    record.use_webkassa = reply.switches.web_kassa;
    record.typeinoutid = reply.identity.type_inout;
    record.bankid = reply.identity.bank_id;
    record.cashid = reply.identity.cash_id;
    record.password = login->password;
    save_offline_pass(db, state_, record);
}

// Writes each line as cookie_0, cookie_1 and so on, then the count, all under the jar lock. If 5
// were stored and 3 are written now, cookie_3 and cookie_4 stay, but stored_cookies stops at the
// count of 3.
void TDM_HTTP::writeCookieToFile() {
    auto held = jar_->hold();
    const QStringList cookies = jar_->set_cookie_lines();
    for (int i = 0; i < cookies.size(); ++i) {
        write_setting("cookie_" + QString::number(i), cookies[i]);
    }
    write_setting("cookie_count", QString::number(cookies.size()));
}

// A count that is not a number reads no cookies at all; a missing entry comes back empty.
QStringList TDM_HTTP::stored_cookies() {
    bool ok = false;
    const int count = read_setting("cookie_count", "0").trimmed().toInt(&ok);
    QStringList cookies;
    for (int i = 0; ok && i < count; ++i) {
        cookies.append(read_setting("cookie_" + QString::number(i), QString()));
    }
    return cookies;
}

// stored_cookies takes no jar lock itself, so it is called while held here; it blanks exactly as
// many entries as the old count.
void TDM_HTTP::forget_stored_cookies() {
    auto held = jar_->hold();
    const int count = stored_cookies().size();
    for (int i = 0; i < count; ++i) {
        write_setting("cookie_" + QString::number(i), QString());
    }
    write_setting("cookie_count", "0");
}

// With no internet it returns false before touching the jar. Otherwise the jar is replaced by the
// stored cookies for base_host(), and the reply is applied after the lock is released, with no
// credentials.
bool TDM_HTTP::tryLoginUseCookies(QSqlDatabase db, bool not_all) {
    try {
        if (!check_internet_connection()) {
            return false;
        }
        diag_log("Попытка авторизации по печенью...");
        QString reply;
        {
            // Loading and checking is one step: the other thread's requests wait rather than run with
            // a half-loaded jar.
            auto held = jar_->hold();
            const QStringList cookies = stored_cookies();
            for (const QString& cookie : cookies) {
                // Only masked forms of the cookies reach the log.
                diag_log(masked_cookie(cookie));
            }
            jar_->clear();
            jar_->add(cookies, base_host());
            reply = fetch_connection_reply();
        }
        if (apply_connection_reply(db, not_all, reply, nullptr)) {
            diag_log("Авторизация по печенью Удалась...");
            return true;
        }
        diag_log("Авторизация по печенью НЕ удалась...");
    } catch (const std::exception& error) {
        diag_log("Ошибка при загрузке печенек..." + what(error));
    }
    return false;
}

// Without internet it goes straight to the offline record. A reply containing "type":"login" means
// the cloud accepted the password; if the following connection check fails, the cookies are still
// saved and offline auth is tried, which needs a stored wpid. Response keeps the cloud's text on a
// refusal and is cleared on success.
bool TDM_HTTP::tryLogin(QSqlDatabase db, const QString& sLogin, bool not_all, QString& Response,
                        bool checkSave, const QString& sPass) {
    const credentials login{sLogin, sPass};
    try {
        diag_log("Попытка авторизации по логину и паролю...");
        if (!check_internet_connection()) {
            return sign_in_offline(db, login, checkSave, Response, false);
        }
        const post_outcome reply = post_form(
            kLoginPath,
            {form_line("login", sLogin), form_line("password", sPass), checkSave ? "chk=1" : "chk=0"},
            QString(), kLimitMs);
        Response = reply.text;
        if (reply.text.contains(R"("type":"login")")) {
            Response.clear();
            remember_login(login, checkSave);
            bool signed_in = check_connection(db, not_all, &login);
            if (!signed_in) {
                writeCookieToFile();
                get_IDAP_WPID(db, state_);
                // A wpid of 0 after get_IDAP_WPID means no workplace is stored, so offline auth is
                // not attempted.
                if (state_.wpid == 0) {
                    Response = kNoOfflineData;
                    return false;
                }
                signed_in = offline_auth(db, state_, sLogin, sPass, names_shown_by(this)) == "ok";
                Response.clear();
            }
            diag_log("Авторизация прошла успешно! Аккаунт: " + sLogin);
            return signed_in;
        }
        // Only a request that never got an answer falls back to the offline record: a refusal is the
        // cloud's decision, whatever words its message happens to contain.
        if (reply.no_reply) {
            return sign_in_offline(db, login, checkSave, Response, true);
        }
        diag_log("Авторизация провалилась! Аккаунт: " + sLogin);
        return false;
    } catch (const std::exception& error) {
        diag_log("Не удалось авторизоваться! " + what(error));
        return false;
    }
}

// Response takes offline_auth's answer, and only "ok" signs in and remembers the login. After a
// post that got no reply the "ok" is cleared; without internet the caller receives it as it is.
bool TDM_HTTP::sign_in_offline(QSqlDatabase db, const credentials& login, bool checkSave, QString& Response,
                               bool after_post) {
    get_IDAP_WPID(db, state_);
    Response = offline_auth(db, state_, login.login, login.password, names_shown_by(this));
    if (Response != "ok") {
        return false;
    }
    remember_login(login, checkSave);
    if (after_post) {
        Response.clear();
    }
    return true;
}

// With checkSave off only the flag changes. The old login and pass stay in the settings, but
// store_offline_record ignores them unless saveLogin is "1".
void TDM_HTTP::remember_login(const credentials& login, bool checkSave) {
    if (!checkSave) {
        write_setting("saveLogin", "0");
        return;
    }
    write_setting("saveLogin", "1");
    write_setting("login", login.login);
    write_setting("pass", login.password);
}

// Cookies are tried first with not_all true, so that path only refreshes the identity and account
// id. Otherwise a full login runs with the remembered login, pass and saveLogin.
bool TDM_HTTP::auth(QSqlDatabase db) {
    if (tryLoginUseCookies(db, true)) {
        return true;
    }
    QString response;
    return tryLogin(db, read_setting("login"), false, response, read_setting("saveLogin") == "1",
                    read_setting("pass"));
}
