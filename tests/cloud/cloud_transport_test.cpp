#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <QElapsedTimer>
#include <vector>

#include "cloud/tdm_http.h"
#include "data/diag_lines.h"
#include "support/db_fixture.h"
#include "support/simulator_fixture.h"

namespace {
const QString kDeposit = "/front/php_local/get_deposit.php";
const QString kNeedDownload = "/front/php_local/need_download.php";
const QString kInetStatus = "/front/php_local/inet_status.php";

// A loopback port whose listen queue is full: a connection to it is never accepted, so connecting
// runs into the time limit as it would with a server that does not answer.
class silent_port {
public:
    silent_port() {
        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof(address);
        if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
            ::listen(listener_, 0) != 0 ||
            ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
            return;
        }
        port_ = ntohs(address.sin_port);
        for (int i = 0; i < 4; ++i) {
            const int filler = ::socket(AF_INET, SOCK_STREAM, 0);
            ::fcntl(filler, F_SETFL, O_NONBLOCK);
            ::connect(filler, reinterpret_cast<sockaddr*>(&address), size);
            fillers_.push_back(filler);
        }
        ::usleep(100000);
    }
    ~silent_port() {
        for (int filler : fillers_) {
            ::close(filler);
        }
        ::close(listener_);
    }
    int port() const { return port_; }

private:
    int listener_ = -1;
    int port_ = 0;
    std::vector<int> fillers_;
};

class CloudTransportTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        install_test_environment(dir.path(), std::make_shared<FixedClock>(test_start_time()));
        DiagList::instance().clear();
    }
    void TearDown() override {
        http.reset();
        sim.stop();
        remove_test_environment();
    }

    void start(SimulatorFixture::transport how) {
        ASSERT_TRUE(sim.start(how)) << sim.error().toStdString();
        state.cloud_base = sim.base_url();
        http = std::make_unique<TDM_HTTP>(state);
        http->set_ca_file(sim.ca_file());
    }

    QString url(const QString& path) const { return sim.base_url() + path; }

    QTemporaryDir dir;
    ScriptedDialogs dialogs;
    app_state state;
    SimulatorFixture sim;
    std::unique_ptr<TDM_HTTP> http;
};

// The same over plain HTTP and over HTTPS.
class CloudTransportBothTest : public CloudTransportTest,
                               public ::testing::WithParamInterface<SimulatorFixture::transport> {
protected:
    void SetUp() override {
        CloudTransportTest::SetUp();
        start(GetParam());
    }
};
INSTANTIATE_TEST_SUITE_P(Transports, CloudTransportBothTest,
                         ::testing::Values(SimulatorFixture::http, SimulatorFixture::https),
                         [](const auto& info) {
                             return std::string(info.param == SimulatorFixture::http ? "http" : "https");
                         });

TEST_P(CloudTransportBothTest, RedirectIsNotFollowedAndBecomesTheFixedAnswerOrTheErrorText) {
    sim->set_fault(QString(), {simulator_fault::kind::redirect, 0, "/elsewhere"});
    EXPECT_EQ(http->postQuery(kDeposit, {"clientid=7"}), "HTTP/1.1 302 Found");
    EXPECT_EQ(http->postQuery(kNeedDownload, {"s_items=1"}), "");
    EXPECT_EQ(http->getQuery("/front/php_local/get_test.php"), "");
    EXPECT_EQ(sim->request_count("/elsewhere"), 0);
    EXPECT_EQ(diag_texts(),
              QStringList({
                  "ERROR! Ошибка! При POST запросе=" + url(kDeposit) + " HTTP/1.1 302 Found",
                  "ERROR! Ошибка! При POST запросе=" + url(kNeedDownload) +
                      " HTTP/1.1 302 Found Искуственный ответ: ПУСТО",
                  "РЕДИРЕКТ! При GET запросе=" + url("/front/php_local/get_test.php") + " HTTP/1.1 302 Found",
              }));
}

TEST_P(CloudTransportBothTest, SilentServerRunsIntoTheReadLimit) {
    sim->set_fault(QString(), {simulator_fault::kind::delay, 5000, {}});
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(http->postQuery(kDeposit, {}, {}, 700), "Read timed out.");
    EXPECT_LT(clock.elapsed(), 3000) << "the limit, not the server, ended the wait";
    EXPECT_EQ(http->postQuery("/front/php_local/base_changes.php", {}, {}, 700), "empty");
}

TEST_F(CloudTransportTest, ServerThatNeverAcceptsGivesTimeout) {
    http = std::make_unique<TDM_HTTP>(state);
    silent_port port;
    ASSERT_NE(port.port(), 0);
    const QString address = QString("http://127.0.0.1:%1/front/x").arg(port.port());
    EXPECT_EQ(http->postQuery(kDeposit, {}, address, 800), "timeout");
    EXPECT_EQ(diag_texts(),
              QStringList({"ERROR! Ошибка! При POST запросе=" + address + " Connect timed out."}));
}

TEST_F(CloudTransportTest, UnknownHostGivesNoInternet) {
    http = std::make_unique<TDM_HTTP>(state);
    const QString address = "http://brisola-cloud.invalid/front/php_local/get_deposit.php";
    EXPECT_EQ(http->postQuery(kDeposit, {}, address), "no_internet");
    EXPECT_EQ(diag_texts(), QStringList({"ERROR! Ошибка! При POST запросе=" + address +
                                         " Socket Error # 11001\r\nHost not found."}));
}

TEST_P(CloudTransportBothTest, EmptyAndMissingReplies) {
    sim->set_fault(kDeposit, {simulator_fault::kind::empty_body, 0, {}});
    EXPECT_EQ(http->postQuery(kDeposit), "");
    sim->set_fault(kDeposit, {simulator_fault::kind::drop, 0, {}});
    EXPECT_EQ(http->postQuery(kDeposit), "Connection Closed Gracefully.");
    sim->set_fault(kDeposit, {simulator_fault::kind::server_error, 0, {}});
    EXPECT_EQ(http->postQuery(kDeposit), "HTTP/1.1 500 Internal Server Error");
    EXPECT_EQ(diag_texts().value(0), "Ответ... " + url(kDeposit) + "   ");
}

TEST_P(CloudTransportBothTest, InternetCheckWantsExactlyOk) {
    EXPECT_TRUE(http->check_internet_connection());
    sim->set_fault(kInetStatus, {simulator_fault::kind::empty_body, 0, {}});
    EXPECT_FALSE(http->check_internet_connection());
    sim->set_fault(kInetStatus, {simulator_fault::kind::server_error, 0, {}});
    EXPECT_FALSE(http->check_internet_connection());
    EXPECT_EQ(diag_texts(), QStringList({"Проверка интернета...ok", "Проверка интернета...",
                                         "Проверка интернета... HTTP/1.1 500 Internal Server Error"}));
}

TEST_F(CloudTransportTest, ServerCertificateIsVerified) {
    start(SimulatorFixture::https);
    http->set_ca_file(QString());  // the system's roots do not know the simulator's private authority
    EXPECT_FALSE(http->check_internet_connection());
    EXPECT_EQ(sim->request_count(kInetStatus), 0);
    const QStringList lines = diag_texts();
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].contains("certificate")) << lines[0].toStdString();
}
// The fiscal device speaks plain HTTP; the online cash register is reached here over plain HTTP too.
TEST_F(CloudTransportTest, ForeignServicesGetTheReplyOrTheirOwnFailureForms) {
    start(SimulatorFixture::http);
    const QString device = QString("127.0.0.1:%1").arg(sim.port());
    QString result;
    EXPECT_EQ(http->getQuery_iKKM(device, kInetStatus, result), "ok");
    EXPECT_EQ(result, "ok");
    EXPECT_EQ(http->getQuery_iKKM(device, "/nowhere", result), "HTTP/1.1 404 Not Found");
    EXPECT_EQ(http->postQuery_iKKM(device, "/nowhere", result, 1000, {"key=1"}), "Not Found")
        << "a refusing device explains itself in the body";
    silent_port silent;
    EXPECT_EQ(
        http->postQuery_iKKM(QString("127.0.0.1:%1").arg(silent.port()), "/api", result, 500, {"key=1"}), "");

    const QString statistic = url("/front/php_local/statistic.php");
    EXPECT_EQ(http->postQueryWebKassa(statistic, R"({"Login":"l","Password":"p"})", result, 1000), "ok");
    EXPECT_EQ(http->postQueryWebKassa(url("/nowhere"), "{}", result, 1000), "HTTP/1.1 404 Not Found");

    EXPECT_EQ(diag_texts(), QStringList({"Ответ... http://" + device + kInetStatus + "\r\nok",
                                         "Post WebKassa Ответ... " + statistic + "   ok"}));
}
}  // namespace
