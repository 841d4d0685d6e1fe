/*
 * Drives the back-office simulator from SimulatorFixture over real HTTP and HTTPS with a small
 * httplib client, checking sign-in, the connection-check record, session life, fault injection,
 * request logging and the statistics table. Each test starts the simulator in SetUp and talks to
 * it through sim_client, while behaviour is changed through calls on sim-> (refusal message,
 * faults, session expiry) rather than over HTTP. sim_client turns every reply into an answer, so a
 * missing response and an HTTP status are checked the same way. Faults and the refusal message
 * persist on the running simulator, so tests clear them before checking normal answers again.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStringList>
#include <QUrl>

#include <chrono>
#include <initializer_list>
#include <utility>

#include "support/simulator_fixture.h"

namespace {

using ::testing::HasSubstr;
using ::testing::MatchesRegex;
using ::testing::Not;

const std::string login_path = "/login_ajax.php";
const std::string check_path = "/front/php_local/answerToCheckConnection.php";
const std::string test_path = "/front/php_local/get_test.php";
const std::string statistic_path = "/front/php_local/statistic.php";
// Exact body sent for a refused login while no refusal message is set; tests compare it byte for
// byte.
const char* const default_refusal = R"({"type":"error","message":"Неверный логин или пароль"})";

// Builds a form-encoded body by percent-encoding each name and value on its own, so '&', '=' and
// '+' inside a value stay part of it, then joins the pairs with '&' in the given order. For
// {{"chk","0"},{"login","a b"}} the result is "chk=0&login=a%20b"; an empty list gives "".
std::string form(std::initializer_list<std::pair<QString, QString>> fields) {
    QStringList pairs;
    for (const auto& [name, value] : fields) {
        pairs.append(
            QString::fromLatin1(QUrl::toPercentEncoding(name) + "=" + QUrl::toPercentEncoding(value)));
    }
    return pairs.join('&').toStdString();
}

// Form of a correct sign-in for the given demo workplace, with chk sent as "0".
std::string sign_in_form(const demo_login& who) {
    return form({{"login", who.login}, {"password", who.password}, {"chk", "0"}});
}

// Everything a test reads from one reply. When received is false the other fields keep their
// defaults (status 0, empty strings) and only error says why, e.g. httplib::Error::Read after a
// read timeout.
struct answer {
    bool received = false;  // false: no HTTP answer at all (see error)
    httplib::Error error = httplib::Error::Success;
    int status = 0;
    std::string body;
    std::string set_cookie;
    std::string location;

    // "bo_session=<value>" of a Set-Cookie header, ready for a Cookie header.
    std::string cookie() const { return set_cookie.substr(0, set_cookie.find(';')); }
};

// A plain client of the simulator: the terminal's own client is tested elsewhere against it.
class sim_client {
public:
    // The default ca_file is a marker string: passing it uses the fixture's CA, any other value is
    // used as the CA path, and an empty result sets no CA path at all. Verification is switched on
    // and both timeouts are 5 s, so a hung simulator fails the test instead of blocking it.
    explicit sim_client(const SimulatorFixture& sim, const QString& ca_file = "use the fixture's")
        : client_(sim.base_url().toStdString()) {
        const QString ca = ca_file == "use the fixture's" ? sim.ca_file() : ca_file;
        if (!ca.isEmpty()) {
            client_.set_ca_cert_path(ca.toStdString().c_str());
        }
        client_.enable_server_certificate_verification(true);
        client_.set_connection_timeout(std::chrono::seconds(5));
        client_.set_read_timeout(std::chrono::seconds(5));
    }

    // Lets a test set the read limit below a fault's delay, so the delayed reply ends in a read
    // error rather than an answer.
    void set_read_timeout(std::chrono::milliseconds limit) { client_.set_read_timeout(limit); }

    // Every POST is sent as form data; with the defaults it carries an empty body and no Cookie
    // header.
    answer post(const std::string& path, const std::string& body = {}, const std::string& cookie = {}) {
        return read(client_.Post(path.c_str(), headers(cookie), body, "application/x-www-form-urlencoded"));
    }
    answer get(const std::string& path, const std::string& cookie = {}) {
        return read(client_.Get(path.c_str(), headers(cookie)));
    }
    // Signs a demo workplace in and returns its session cookie ("" on failure).
    std::string sign_in(const demo_login& who) { return post(login_path, sign_in_form(who)).cookie(); }

private:
    // An empty cookie sends no Cookie header at all, which the simulator answers as an anonymous
    // request.
    static httplib::Headers headers(const std::string& cookie) {
        return cookie.empty() ? httplib::Headers{} : httplib::Headers{{"Cookie", cookie}};
    }
    // error is copied even on success (Error::Success); status, body and the two headers are read
    // only when a response exists, and an absent header reads as an empty string.
    static answer read(const httplib::Result& result) {
        answer a;
        a.error = result.error();
        if (result) {
            a.received = true;
            a.status = result->status;
            a.body = result->body;
            a.set_cookie = result->get_header_value("Set-Cookie");
            a.location = result->get_header_value("Location");
        }
        return a;
    }

    httplib::Client client_;
};

// Splits the connection-check record on ';' without unescaping, so a ';' inside a value would
// shift later fields; an "error" body gives a single field, which is why tests check the size or
// use value() before indexing.
QStringList record_fields(const std::string& body) {
    return QString::fromStdString(body).split(';');
}

// Starts a fresh simulator for each test on the fixture's default transport; a failed start stops
// the test with the fixture's error text.
class SimulatorTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(sim.start()) << sim.error().toStdString(); }

    SimulatorFixture sim;
};

// Same, with the transport taken from the suite parameter, so each TEST_P runs once over http and
// once over https.
class SimulatorTransportTest : public ::testing::TestWithParam<SimulatorFixture::transport> {
protected:
    void SetUp() override { ASSERT_TRUE(sim.start(GetParam())) << sim.error().toStdString(); }

    SimulatorFixture sim;
};

// ---- sign-in and the connection check ----

TEST_P(SimulatorTransportTest, SignsTheWorkplaceInAndReportsWhoItIs) {
    sim_client client(sim);
    // A wrong password is refused without a cookie, and a check with no session answers plain
    // "error".
    const answer refused = client.post(
        login_path, form({{"login", demo_account::cafe().login}, {"password", "wrong"}, {"chk", "0"}}));
    EXPECT_EQ(refused.body, default_refusal);
    EXPECT_EQ(refused.set_cookie, "");
    EXPECT_EQ(client.post(check_path).body, "error");

    const answer signed_in = client.post(login_path, sign_in_form(demo_account::cafe()));
    EXPECT_EQ(signed_in.status, 200);
    EXPECT_EQ(signed_in.body, R"({"type":"login"})");
    // Secure is expected only over https; for http the regex must end right after HttpOnly.
    const std::string attributes =
        GetParam() == SimulatorFixture::https ? "; path=/; HttpOnly; Secure" : "; path=/; HttpOnly";
    EXPECT_THAT(signed_in.set_cookie, MatchesRegex("bo_session=[0-9a-f]{64}" + attributes));

    // The record comes from the session the cookie names, so it describes the cafe workplace.
    const answer check = client.post(check_path, {}, signed_in.cookie());
    EXPECT_EQ(check.body,
              "ConnectionSuccessfull;1;11;-;Кафе \"Берёзка\";Касса кафе;21;31;41;-;501;1,1014;"
              "Демонстрационный аккаунт;-;ТОО \"Демо-Партнёр\";+7 727 000 00 00;support@partner.demo.invalid;"
              "0;0;0;;0;1;1;1;1;1;1;0;0");
    // The count is checked on its own because the next test reads fields by position up to index
    // 26.
    EXPECT_EQ(record_fields(check.body).size(), 30);

    if (GetParam() == SimulatorFixture::https) {
        // Only the private CA vouches for the server: a client trusting the system's roots refuses it.
        sim_client untrusting(sim, "/nonexistent/ca.pem");
        EXPECT_FALSE(untrusting.post(login_path, sign_in_form(demo_account::cafe())).received);
    }
}

// Signs each demo workplace in on one client and reads its check record by position: indexes 1 and
// 2 against apid and wpid, 4 to 8 against outlet, workplace and the three ids, 10 against the
// "501" all three share, and 26 against tariffs.
TEST_F(SimulatorTest, EachDemoWorkplaceIsTheWorkplaceOfItsOwnOutlet) {
    struct expected {
        demo_login who;
        QString apid, wpid, outlet, workplace, cash, bank, type_inout, tariffs;
    };
    const expected cases[] = {
        {demo_account::cafe(), "1", "11", "Кафе \"Берёзка\"", "Касса кафе", "21", "31", "41", "1"},
        {demo_account::fastfood(), "2", "12", "Фастфуд \"Шаурма №1\"", "Касса фастфуда", "22", "32", "41",
         "0"},
        {demo_account::shop(), "3", "13", "Магазин \"Продукты у дома\"", "Касса магазина", "23", "33", "42",
         "0"},
    };
    sim_client client(sim);
    for (const expected& c : cases) {
        SCOPED_TRACE(c.who.login.toStdString());
        // sign_in returns "" on a refused login, which sends no Cookie, so a refusal shows here as
        // a one-field "error" record and stops at the size assertion.
        const QStringList fields = record_fields(client.post(check_path, {}, client.sign_in(c.who)).body);
        ASSERT_EQ(fields.size(), 30);
        EXPECT_EQ(fields[0], "ConnectionSuccessfull");
        EXPECT_EQ(fields[1], c.apid);
        EXPECT_EQ(fields[2], c.wpid);
        EXPECT_EQ(fields[4], c.outlet);
        EXPECT_EQ(fields[5], c.workplace);
        EXPECT_EQ(fields[6], c.cash);
        EXPECT_EQ(fields[7], c.bank);
        EXPECT_EQ(fields[8], c.type_inout);
        EXPECT_EQ(fields[10], "501");
        EXPECT_EQ(fields[26], c.tariffs);
    }
}

// Every near miss must get the same answer as a wrong password: status 200, the default refusal
// body and no Set-Cookie.
TEST_F(SimulatorTest, RefusesEveryLoginThatIsNotExactlyAWorkplaceOfTheAccount) {
    const demo_login cafe = demo_account::cafe();
    // section('.', 0, 0) keeps the login up to its first dot and section('.', 1) keeps what
    // follows, so these cases drop, replace or swap one part of a valid dotted login; the SQL case
    // puts quote characters into both fields.
    const std::pair<const char*, std::string> cases[] = {
        {"wrong password", form({{"login", cafe.login}, {"password", cafe.password + "x"}, {"chk", "1"}})},
        {"no password", form({{"login", cafe.login}, {"chk", "0"}})},
        {"password of another case", form({{"login", cafe.login}, {"password", cafe.password.toUpper()}})},
        {"login of another case", form({{"login", cafe.login.toUpper()}, {"password", cafe.password}})},
        {"workplace without account",
         form({{"login", cafe.login.section('.', 0, 0)}, {"password", cafe.password}})},
        {"other account",
         form({{"login", cafe.login.section('.', 0, 0) + ".other"}, {"password", cafe.password}})},
        {"unknown workplace",
         form({{"login", "bar9." + cafe.login.section('.', 1)}, {"password", cafe.password}})},
        {"SQL in the login", form({{"login", "' OR '1'='1"}, {"password", "' OR '1'='1"}})},
    };
    sim_client client(sim);
    for (const auto& [name, body] : cases) {
        SCOPED_TRACE(name);
        const answer refused = client.post(login_path, body);
        EXPECT_EQ(refused.status, 200);
        EXPECT_EQ(refused.body, default_refusal);
        EXPECT_EQ(refused.set_cookie, "");
    }
}

TEST_F(SimulatorTest, RefusalMessageReplacesEveryAnswerToALoginUntilCleared) {
    const std::pair<QString, std::string> cases[] = {
        {"Рабочее место заблокировано", R"({"type":"error","message":"Рабочее место заблокировано"})"},
        // Words the terminal must not mistake for a lost connection.
        {"Сеанс истёк: log out и войдите снова",
         R"({"type":"error","message":"Сеанс истёк: log out и войдите снова"})"},
        {"Аккаунт в режиме read only", R"({"type":"error","message":"Аккаунт в режиме read only"})"},
        {"Тариф \"Старт\" истёк\\", R"({"type":"error","message":"Тариф \"Старт\" истёк\\"})"},
    };
    sim_client client(sim);
    for (const auto& [message, reply] : cases) {
        SCOPED_TRACE(message.toStdString());
        sim->set_refusal_message(message);
        const answer refused = client.post(login_path, sign_in_form(demo_account::cafe()));
        EXPECT_EQ(refused.body, reply);
        EXPECT_EQ(refused.set_cookie, "");
    }
    // An empty message restores normal sign-in for the same credentials.
    sim->set_refusal_message("");
    EXPECT_EQ(client.post(login_path, sign_in_form(demo_account::cafe())).body, R"({"type":"login"})");
}

// ---- sessions ----

TEST_F(SimulatorTest, SessionsEndByLogoutByExpiryAndByRestart) {
    sim_client client(sim);
    // Each sign-in opens its own session even from one client, so the two cookies must differ.
    const std::string first = client.sign_in(demo_account::cafe());
    const std::string second = client.sign_in(demo_account::shop());
    ASSERT_NE(first, "");
    ASSERT_NE(first, second);
    EXPECT_EQ(client.post(test_path, {}, first).body, "ok");
    EXPECT_EQ(client.post(test_path).body, "error");
    EXPECT_EQ(client.post(test_path, {}, "bo_session=" + std::string(64, '0')).body, "error");

    // Logout answers with a redirect and a Set-Cookie that expires the cookie, while the shop's
    // session keeps working: value(2) of its record is its wpid "13".
    const answer logout = client.get("/login.php?do=logout", first);
    EXPECT_EQ(logout.status, 302);
    EXPECT_EQ(logout.set_cookie, "bo_session=deleted; path=/; Max-Age=0; HttpOnly");
    EXPECT_EQ(client.post(check_path, {}, first).body, "error");
    // value() gives an empty string rather than failing when the body is a single "error" field.
    EXPECT_EQ(record_fields(client.post(check_path, {}, second).body).value(2), "13");

    // Expiry ends the remaining session too; both the check and the test path then answer "error".
    sim->expire_sessions();
    EXPECT_EQ(client.post(check_path, {}, second).body, "error");
    EXPECT_EQ(client.post(test_path, {}, second).body, "error");

    // Sessions do not survive a restart: the cookie taken before stop() is refused, while a new
    // sign-in works.
    const std::string third = client.sign_in(demo_account::fastfood());
    sim.stop();
    ASSERT_TRUE(sim.start()) << sim.error().toStdString();
    // A new client is built because a client takes its base URL from the fixture when it is
    // constructed.
    sim_client after_restart(sim);
    EXPECT_EQ(after_restart.post(check_path, {}, third).body, "error");
    EXPECT_EQ(record_fields(
                  after_restart.post(check_path, {}, after_restart.sign_in(demo_account::fastfood())).body)
                  .value(2),
              "12");
}

// Twenty quick start/stop rounds must each leave the simulator stopped, and the final start must
// still serve inet_status.
TEST(SimulatorLifecycle, StopsRightAfterStartingAndServesAfterARestart) {
    // A stop that came before the server's accept loop ran used to leave stop() waiting for ever.
    SimulatorFixture sim;
    for (int round = 0; round < 20; ++round) {
        ASSERT_TRUE(sim.start()) << sim.error().toStdString();
        sim.stop();
        EXPECT_FALSE(sim.running());
    }
    ASSERT_TRUE(sim.start()) << sim.error().toStdString();
    EXPECT_EQ(sim_client(sim).get("/front/php_local/inet_status.php").body, "ok");
}

// ---- failure knobs ----

TEST_P(SimulatorTransportTest, FaultsHitTheirPathOnlyUntilCleared) {
    using kind = simulator_fault::kind;
    // Pairs a fault with the check of what the client sees when it hits; the same check serves the
    // path-only and the all-paths runs.
    struct fault_case {
        const char* name;
        simulator_fault fault;
        std::function<void(const answer&)> expect;
    };
    // 1000 ms is well past the 300 ms read limit set below, so this delay must end in a read
    // error.
    simulator_fault delay{kind::delay, 1000};
    simulator_fault redirect{kind::redirect, 0, "/login.php?from=test"};
    const fault_case cases[] = {
        {"delay beyond the read limit", delay,
         [](const answer& a) {
             EXPECT_FALSE(a.received);
             EXPECT_EQ(a.error, httplib::Error::Read);
         }},
        {"drop", {kind::drop}, [](const answer& a) { EXPECT_FALSE(a.received); }},
        {"redirect", redirect,
         [](const answer& a) {
             EXPECT_EQ(a.status, 302);
             EXPECT_EQ(a.location, "/login.php?from=test");
             EXPECT_EQ(a.body, "");
         }},
        {"server error", {kind::server_error}, [](const answer& a) { EXPECT_EQ(a.status, 500); }},
        {"empty body",
         {kind::empty_body},
         [](const answer& a) {
             EXPECT_EQ(a.status, 200);
             EXPECT_EQ(a.body, "");
         }},
    };
    sim_client client(sim);
    client.set_read_timeout(std::chrono::milliseconds(300));
    // The session is opened before any fault is set, and every later request reuses this cookie.
    const std::string cookie = client.sign_in(demo_account::cafe());
    for (const fault_case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fault keyed by test_path hits only that path; inet_status must still answer "ok".
        sim->set_fault(QString::fromStdString(test_path), c.fault);
        c.expect(client.post(test_path, {}, cookie));
        EXPECT_EQ(client.get("/front/php_local/inet_status.php").body, "ok");  // other paths answer as usual

        // A default-constructed fault clears the path, and the session must have survived the
        // fault.
        sim->set_fault(QString::fromStdString(test_path), {});
        EXPECT_EQ(client.post(test_path, {}, cookie).body, "ok");

        // An empty path applies the fault to every request, checked here on a GET and a POST of
        // other paths; clear_faults removes it.
        sim->set_fault("", c.fault);  // every path
        c.expect(client.get("/front/php_local/inet_status.php"));
        c.expect(client.post(check_path, {}, cookie));
        sim->clear_faults();
        EXPECT_EQ(client.get("/front/php_local/inet_status.php").body, "ok");
    }
    // A delay shorter than the client's patience only slows the answer down.
    sim->set_fault(QString::fromStdString(test_path), {kind::delay, 100});
    EXPECT_EQ(client.post(test_path, {}, cookie).body, "ok");
}

// The fault key includes the query, so only GET /login.php?do=logout fails; plain /login.php still
// answers 200, and because the failed logout never ran, the session still checks in. Counting by
// the key with its query gives 1, while the bare path counts both requests, giving 2.
TEST_F(SimulatorTest, FaultOnAPathWithItsQueryHitsOnlyThatRequest) {
    sim_client client(sim);
    const std::string cookie = client.sign_in(demo_account::cafe());
    sim->set_fault("/login.php?do=logout", {simulator_fault::kind::server_error});
    EXPECT_EQ(client.get("/login.php?do=logout", cookie).status, 500);
    EXPECT_EQ(client.get("/login.php").status, 200);
    EXPECT_EQ(client.post(check_path, {}, cookie).body.substr(0, 21),
              "ConnectionSuccessfull");  // not logged out
    EXPECT_EQ(sim->request_count("/login.php?do=logout"), 1);
    EXPECT_EQ(sim->request_count("/login.php"), 2);
}

// ---- what the simulator writes down ----

TEST_F(SimulatorTest, LogsEveryRequestWithSecretsMaskedAndKeepsStatistics) {
    sim_client client(sim);
    const demo_login cafe = demo_account::cafe();
    const std::string cookie = client.sign_in(cafe);
    // The upload mixes characters that form encoding has to protect (&, =, +, %, quotes, a
    // newline) with secrets in plain fields and inside a JSON value.
    client.post(statistic_path,
                form({{"acid", "501"},
                      {"apname", "Кафе & бар = \"Берёзка\" + 100%"},
                      {"wpname", "Касса\nкафе"},
                      {"spos_token", "tok-123"},
                      {"interface0", R"({"interface":"2","token":"tok-456","Password":"p\"w"})"}}),
                cookie);
    client.get("/login.php?do=logout", cookie);
    client.post("/no/such/page.php", form({{"pass", "x1"}}));

    // Each log line is method, path, then the decoded name=value pairs joined by spaces; login is
    // kept, while password, spos_token, pass and the token and Password keys inside the JSON value
    // become ***. The newline in wpname is logged as it is.
    const QStringList expected = {
        "POST /login_ajax.php login=" + cafe.login + " password=*** chk=0",
        "POST /front/php_local/statistic.php acid=501 apname=Кафе & бар = \"Берёзка\" + 100% "
        "wpname=Касса\nкафе "
        "spos_token=*** interface0={\"interface\":\"2\",\"token\":\"***\",\"Password\":\"***\"}",
        "GET /login.php do=logout",
        "POST /no/such/page.php pass=***",
    };
    EXPECT_EQ(sim->request_log(), expected);
    const QString everything = sim->request_log().join('\n');
    // No secret may appear anywhere in the log, including the bare session value after
    // "bo_session=".
    for (const QString& secret : {cafe.password, QString::fromStdString(cookie.substr(cookie.find('=') + 1)),
                                  QString("tok-123"), QString("tok-456"), QString("x1")}) {
        EXPECT_THAT(everything.toStdString(), Not(HasSubstr(secret.toStdString())));
    }
    EXPECT_EQ(sim->request_count("/login_ajax.php"), 1);
    EXPECT_EQ(sim->request_count(QString::fromStdString(statistic_path)), 1);
    EXPECT_EQ(sim->request_count("/no/such/page.php"), 1);

    // The upload is kept with the workplace of its session and the same masking.
    QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "simulator_statistics");
    {
        // A separately named connection opens backoffice.db under data_dir without touching Qt's
        // default connection.
        db.setDatabaseName(sim.data_dir() + "/backoffice.db");
        ASSERT_TRUE(db.open());
        QSqlQuery rows(db);
        ASSERT_TRUE(rows.exec("SELECT wpid, fields FROM bo_statistics"));
        ASSERT_TRUE(rows.next());
        EXPECT_EQ(rows.value(0).toInt(), demo_account::cafe_wpid);
        // section(' ', 2) drops the method and path, so the stored fields must equal the masked
        // text logged for the upload, and the row belongs to the cafe workplace whose session sent
        // it.
        EXPECT_EQ(rows.value(1).toString(), expected[1].section(' ', 2));
        EXPECT_FALSE(rows.next());
        db.close();
    }
    // The handle is released before removeDatabase, since Qt warns about a connection still in use
    // while a QSqlDatabase copy refers to it.
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase("simulator_statistics");
}

// Routing depends on method as well as path: inet_status answers only GET, login_ajax only POST,
// and unknown pages get 404.
TEST_F(SimulatorTest, AnswersTheFixedPathsAndNothingElse) {
    sim_client client(sim);
    EXPECT_EQ(client.get("/front/php_local/inet_status.php").body, "ok");
    EXPECT_EQ(client.post("/front/php_local/inet_status.php").status, 404);
    EXPECT_EQ(client.get(login_path).status, 404);
    EXPECT_EQ(client.post("/front/php_local/unknown.php").status, 404);
    EXPECT_EQ(client.post("/__sim/fault", form({{"kind", "clear"}})).status,
              404);  // control is the program's
}

// The name generator puts http and https into test names in place of parameter indexes.
INSTANTIATE_TEST_SUITE_P(Transports, SimulatorTransportTest,
                         ::testing::Values(SimulatorFixture::http, SimulatorFixture::https),
                         [](const auto& info) {
                             return info.param == SimulatorFixture::http ? "http" : "https";
                         });

}  // namespace
