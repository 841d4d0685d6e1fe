#include <gtest/gtest.h>
#include <QCoreApplication>
#include <atomic>
#include <thread>

#include "cloud/tdm_http.h"
#include "data/c_base.h"
#include "support/cloud_db_fixture.h"
#include "support/db_fixture.h"
#include "support/simulator_fixture.h"

namespace {
const QString kCheckPath = "/front/php_local/answerToCheckConnection.php";

class SharedCookieJarTest : public CloudDbTest {
protected:
    void SetUp() override {
        set_up_cloud(SimulatorFixture::http);
        if (!ready()) {
            return;
        }
        state.cloud_base = sim.base_url();
        http = std::make_unique<TDM_HTTP>(state);
    }
    void TearDown() override {
        QCoreApplication::processEvents();  // the lines the other thread handed over
        DbTest::TearDown();
    }

    std::unique_ptr<TDM_HTTP> http;
};
BRISOLA_ON_ENGINES(SharedCookieJarTest);

// The synchronisation thread reloads the jar from the settings while the user-interface thread keeps
// making requests with it: every request meets a whole jar.
TEST_P(SharedCookieJarTest, TwoThreadsUseOneJarAtOnce) {
    const demo_login cafe = demo_account::cafe();
    QString response;
    ASSERT_TRUE(http->tryLogin(db(), cafe.login, false, response, true, cafe.password))
        << response.toStdString();

    std::atomic<bool> stop{false};
    std::atomic<int> reloads{0};
    std::atomic<int> failed_reloads{0};
    std::atomic<int> refused{0};
    std::thread sync([&] {
        DbConnection connection = base->ConnectSync();
        while (!stop) {
            if (!http->tryLoginUseCookies(connection.db(), true)) {
                ++failed_reloads;
            }
            ++reloads;
        }
    });
    std::thread screens([&] {
        for (int i = 0; i < 150; ++i) {
            if (!http->postQuery(kCheckPath).startsWith("ConnectionSuccessfull;")) {
                ++refused;
            }
        }
        stop = true;
    });
    screens.join();
    sync.join();
    EXPECT_GT(reloads, 5);
    EXPECT_EQ(failed_reloads, 0);
    EXPECT_EQ(refused, 0);
    EXPECT_EQ(get_option("account_id", QString(), db()), "501");
}

// Loading the jar and checking the session is one step: while a thread holds the jar, the other
// thread's requests wait for it.
TEST_P(SharedCookieJarTest, RequestsWaitWhileTheJarIsHeld) {
    const demo_login cafe = demo_account::cafe();
    QString response;
    ASSERT_TRUE(http->tryLogin(db(), cafe.login, false, response, true, cafe.password))
        << response.toStdString();

    std::atomic<bool> done{false};
    QString reply;
    std::thread other;
    {
        auto held = http->cookie_jar().hold();
        other = std::thread([&] {
            reply = http->postQuery(kCheckPath);
            done = true;
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        EXPECT_FALSE(done);
    }
    other.join();
    EXPECT_TRUE(reply.startsWith("ConnectionSuccessfull;")) << reply.toStdString();
}
}  // namespace
