/*
 * Tests the simulator's structure and change endpoints from a signed-in plain client.
 * structure_client logs in with the cafe demo account, keeps the session cookie and posts version
 * and base_type forms, turning any non-200 reply into "HTTP status Location". The served structure
 * must be one CRLF-separated line per table block, numbered from 1 and closed by "latest;0", and
 * running it on a real engine must create every expected table. Other tests cover which blocks
 * follow a given version, the reply to an unknown dialect and the redirect without a session.
 */
#include <gtest/gtest.h>
#include <httplib.h>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QUrl>

#include "schema_scripts.h"
#include "support/db_fixture.h"
#include "support/simulator_fixture.h"

namespace {

const char* const structure_path = "/front/php_local/actualBaseStruct.php";
const char* const changes_path = "/front/php_local/base_changes.php";

// A signed-in plain client of a running simulator.
class structure_client {
public:
    // The cookie kept is the name=value part of Set-Cookie, up to the first ';'. With no reply it
    // stays empty and signed_in() is false.
    explicit structure_client(const SimulatorFixture& sim) : client_(sim.base_url().toStdString()) {
        const demo_login cafe = demo_account::cafe();
        const auto login = client_.Post("/login_ajax.php", body(cafe.login, cafe.password),
                                        "application/x-www-form-urlencoded");
        if (login) {
            const std::string set_cookie = login->get_header_value("Set-Cookie");
            cookie_ = set_cookie.substr(0, set_cookie.find(';'));
        }
    }
    bool signed_in() const { return !cookie_.empty(); }

    // The reply, or "HTTP <status> <Location>" for anything but a 200.
    QString post(const char* path, const QString& version, const QString& base_type,
                 bool with_session = true) {
        // Without a session no Cookie header is sent. Both fields are percent-encoded, so an empty
        // or odd version reaches the server unchanged.
        const auto result =
            client_.Post(path, with_session ? httplib::Headers{{"Cookie", cookie_}} : httplib::Headers{},
                         "version=" + QUrl::toPercentEncoding(version).toStdString() +
                             "&base_type=" + QUrl::toPercentEncoding(base_type).toStdString(),
                         "application/x-www-form-urlencoded");
        if (!result) {
            return "no answer";
        }
        if (result->status != 200) {
            return QString("HTTP %1 %2")
                .arg(result->status)
                .arg(QString::fromStdString(result->get_header_value("Location")));
        }
        return QString::fromStdString(result->body);
    }

private:
    // Adds chk=0 after the two credentials.
    static std::string body(const QString& login, const QString& password) {
        return "login=" + QUrl::toPercentEncoding(login).toStdString() +
               "&password=" + QUrl::toPercentEncoding(password).toStdString() + "&chk=0";
    }

    httplib::Client client_;
    std::string cookie_;
};

SchemaScripts scripts_of(const QString& dialect) {
    return SchemaScripts::load(default_schema_folder(), dialect);
}

// ---- the terminal's database built from what is served ----

class SimulatorStructureTest : public DbTest {};
BRISOLA_ON_ENGINES(SimulatorStructureTest);

TEST_P(SimulatorStructureTest, ServedStructureBuildsEveryTableOfTheTerminalDatabase) {
    SimulatorFixture sim;
    ASSERT_TRUE(sim.start()) << sim.error().toStdString();
    structure_client client(sim);
    ASSERT_TRUE(client.signed_in());
    const QString dialect = on_mariadb() ? "mysql" : "sqlite";
    const SchemaScripts expected = scripts_of(dialect);
    // The number of table blocks is also the latest structure version served.
    const int latest = int(expected.tables().size());
    ASSERT_GT(latest, 0);

    // "-1" asks for every block, so the reply holds one line per block plus the closing line.
    const QStringList lines = client.post(structure_path, "-1", dialect).split("\r\n");
    ASSERT_EQ(lines.size(), latest + 1);
    for (int i = 0; i < latest; ++i) {
        // The terminal splits a line at its first ";" only: the rest is the block's statements.
        const qsizetype split = lines[i].indexOf(';');
        ASSERT_EQ(lines[i].left(split), QString::number(i + 1));
        // A block's statements follow its number, separated by ';', and each one is run on its own
        // against the test engine.
        for (const QString& statement : lines[i].mid(split + 1).split(';')) {
            QSqlQuery query(db());
            ASSERT_TRUE(query.exec(statement))
                << query.lastError().text().toStdString() << " in " << statement.toStdString();
        }
    }
    EXPECT_EQ(lines.last(), QString::number(latest) + ";0");

    const QStringList tables = db().tables();
    for (const QString& table : expected.table_names()) {
        EXPECT_TRUE(tables.contains(table, Qt::CaseInsensitive)) << table.toStdString();
    }
    QSqlQuery constrained(db());
    EXPECT_FALSE(
        constrained.exec("INSERT INTO t_workplace (workplaceid) VALUES (NULL)"));  // constraints came along
}

// ---- versions ----

class SimulatorVersionTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(sim.start()) << sim.error().toStdString();
        // Each test gets a freshly started simulator. The client is created only after start(),
        // because its constructor needs the running simulator's URL.
        client = std::make_unique<structure_client>(sim);
        ASSERT_TRUE(client->signed_in());
    }

    SimulatorFixture sim;
    std::unique_ptr<structure_client> client;
};

TEST_F(SimulatorVersionTest, ServesTheBlocksAfterTheTerminalsVersionThenTheClosingLine) {
    for (const QString dialect : {"sqlite", "mysql"}) {
        const int latest = int(scripts_of(dialect).tables().size());
        struct version_case {
            QString sent;
            int first_block;  // 0: "empty"
        };
        // Versions that are negative, empty, non-numeric or zero all start at block 1. A version
        // of latest - 2 gets the blocks latest - 1 and latest, then the closing line. Versions at
        // or above latest get "empty".
        const version_case cases[] = {
            {"-1", 1},
            {"", 1},
            {"abc", 1},
            {"0", 1},
            {QString::number(latest - 2), latest - 1},
            {QString::number(latest), 0},
            {QString::number(latest + 5), 0},
        };
        for (const version_case& c : cases) {
            SCOPED_TRACE((dialect + " version \"" + c.sent + "\"").toStdString());
            const QString reply = client->post(structure_path, c.sent, dialect);
            if (c.first_block == 0) {
                EXPECT_EQ(reply, "empty");
                continue;
            }
            QStringList versions;
            // A line's version is its text before the first ';'.
            for (const QString& line : reply.split("\r\n")) {
                versions.append(line.section(';', 0, 0));
            }
            QStringList expected;
            for (int block = c.first_block; block <= latest; ++block) {
                expected.append(QString::number(block));
            }
            expected.append(QString::number(latest));  // the closing line
            EXPECT_EQ(versions, expected);
            EXPECT_EQ(reply.section("\r\n", -1), QString::number(latest) + ";0");
            // The closing line ends the reply with no trailing newline.
            EXPECT_FALSE(reply.endsWith('\n'));
        }
    }
}

TEST_F(SimulatorVersionTest, ChangeScriptsAreCurrentAndBothRepliesNeedASession) {
    // Change scripts answer "empty" in both dialects. An unknown or empty base_type answers
    // "error", and without the cookie both endpoints redirect with 302 to /login.php.
    EXPECT_EQ(client->post(changes_path, "-1", "sqlite"), "empty");
    EXPECT_EQ(client->post(changes_path, "0", "mysql"), "empty");
    EXPECT_EQ(client->post(structure_path, "-1", "oracle"), "error");
    EXPECT_EQ(client->post(changes_path, "-1", ""), "error");
    EXPECT_EQ(client->post(structure_path, "-1", "sqlite", false), "HTTP 302 /login.php");
    EXPECT_EQ(client->post(changes_path, "-1", "sqlite", false), "HTTP 302 /login.php");
}

}  // namespace
