/*
 * Tests TFM_CONNECT, the wizard that chooses and connects the terminal's database, and the
 * TFM_MAIN start-up that runs it before signing in. ConnectTest begins every case with the fixture
 * database disconnected and no base_type. It then plays the operator through answer_wizard: SQLite
 * takes one press, while the server takes the schema and then the credentials. The cases then
 * check what got connected, what the settings store holds and which dialogs appeared.
 * ConnectWizardTest needs no database engine and replaces server detection and the setup launch
 * with a recording connect_platform.
 */
#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QSqlQuery>

#include "app/tfm_connect.h"
#include "app/tfm_main.h"
#include "data/c_base.h"
#include "data/deployment.h"
#include "data/settings_store.h"
#include "support/db_fixture.h"
#include "ui/tfm_logo.h"

namespace {

// The settings the wizard writes, as they sit in the settings file ("" while never written).
QStringList stored_connection_settings() {
    // Reads each setting's stored form rather than its decoded value, so an empty string means the
    // name was never written.
    QStringList stored;
    for (const char* name :
         {"base_type", "base_user_name", "base_user_pass", "base_name", "server", "server_port"}) {
        stored << settings_store().stored_form(name);
    }
    return stored;
}

// Six empty strings, one for each name read by stored_connection_settings.
const QStringList kNothingStored(6, QString());

// Both callbacks answer false, so the wizard finds no installed server, as the first test confirms
// through mysql_missing_visible.
connect_platform no_server_installed() {
    return {[] { return false; }, [](const QString&) { return false; }};
}

// A terminal whose database has never been chosen: the fixture's database exists (an SQLite file in
// the program folder, or an empty schema on the server) but nothing is connected and no setting says
// which one to use.
class ConnectTest : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        // Leaves the database closed and its kind unset, so either the wizard or stored settings
        // must decide what to connect.
        base->disconnectDB();
        state.base_type.clear();
    }

    // What an operator does in the wizard to reach the test's database: SQLite is one tap; the server
    // takes the schema on step 1 and the credentials on step 2.
    bool answer_wizard(TFM_CONNECT& wizard, const QString& password) {
        // SQLite needs no answers; one press connects the file in the program folder.
        if (!on_mariadb()) {
            return wizard.press_sqlite();
        }
        wizard.base_name = schema;
        // Step 1 only takes the schema name and moves on to step 2 without connecting, hence the
        // false result.
        EXPECT_FALSE(wizard.press_next());
        EXPECT_EQ(wizard.step, 2);
        wizard.server = server.host;
        wizard.server_port = server.port;
        wizard.base_user_name = server.user;
        wizard.base_user_pass = password;
        // The second press attempts the connection with the given password and returns whether it
        // succeeded.
        return wizard.press_next();
    }

    // Writes the settings a successful wizard would leave, so a start can connect without showing
    // the wizard.
    void store_working_settings() {
        write_setting("base_type", on_mariadb() ? "mysql" : "sqlite");
        if (on_mariadb()) {
            write_setting("base_user_name", server.user);
            write_setting("base_user_pass", server.password);
            write_setting("server", server.host);
            write_setting("server_port", server.port);
            write_setting("base_name", schema);
        }
    }

    QStringList expected_after_connecting() const {
        if (!on_mariadb()) {
            // SQLite leaves every server setting unwritten.
            return {"sqlite", "", "", "", "", ""};
        }
        // Everything but the password is scrambled text; compare through the store.
        return {"mysql", server.user, server.password, schema, server.host, server.port};
    }

    // Decodes each written setting through read_setting and leaves never-written ones empty, so
    // the result is comparable with expected_after_connecting.
    QStringList read_connection_settings() const {
        QStringList values;
        for (const char* name :
             {"base_type", "base_user_name", "base_user_pass", "base_name", "server", "server_port"}) {
            values << (settings_store().stored_form(name).isEmpty() ? QString() : read_setting(name));
        }
        return values;
    }
};

TEST_P(ConnectTest, FirstRunShowsTheWizardAndStoresTheChoiceOnceConnected) {
    TFM_LOGO logo;
    logo.show_status("Подключение к базе...");
    TFM_CONNECT wizard(*base, state, &logo, no_server_installed());
    int shown = 0;
    // The callback stands in for showing the wizard; its result is what the wizard reports back to
    // connectForm.
    const bool connected = wizard.connectForm([&](TFM_CONNECT& w) {
        ++shown;
        // The wizard opens on the server, with the documented defaults and nothing written yet.
        EXPECT_FALSE(logo.visible());
        EXPECT_EQ(w.step, 1);
        // Even when SQLite is to be chosen, the wizard first offers the server.
        EXPECT_EQ(state.base_type, "mysql");
        EXPECT_TRUE(w.mysql_missing_visible);
        EXPECT_EQ(
            (QStringList{w.base_user_name, w.base_user_pass, w.base_name, w.server, w.server_port}),
            (QStringList{"root", deployment().default_mysql_password(), "brisola", "127.0.0.1", "3306"}));
        // Nothing is written before a connection succeeds.
        EXPECT_EQ(stored_connection_settings(), kNothingStored);
        return answer_wizard(w, server.password);
    });

    ASSERT_TRUE(connected) << dialogs->shown().join(" | ").toStdString();
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(state.base_type, on_mariadb() ? "mysql" : "sqlite");
    EXPECT_EQ(read_connection_settings(), expected_after_connecting());
    EXPECT_EQ(get_option("base_version", "", db()), "-1") << "the configuration table is made";
    // The log connection is opened along with the main one.
    EXPECT_TRUE(base->dbLogs().isOpen());
    EXPECT_TRUE(dialogs->shown().isEmpty());
    if (on_mariadb()) {
        // The server password is sealed, never scrambled or in the clear.
        ASSERT_FALSE(server.password.isEmpty()) << "the test server has a password";
        // The stored password must begin with ProtectedStore::kPrefix, and the raw settings file
        // must not contain it in plain text.
        EXPECT_TRUE(settings_store().stored_form("base_user_pass").startsWith(ProtectedStore::kPrefix));
        QFile file(settings_store().folder() + "/Brisola.ini");
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_FALSE(QString::fromUtf8(file.readAll()).contains(server.password));
    }
}

TEST_P(ConnectTest, StoredSettingsConnectWithoutShowingTheWizard) {
    // Connects once to prepare the configuration table and an account_id, then disconnects, so
    // only the stored settings can reconnect.
    ASSERT_TRUE(reconnect());
    checkConfigTable(db(), on_mariadb() ? "mysql" : "sqlite");
    set_option("account_id", "42", db());
    base->disconnectDB();
    store_working_settings();

    TFM_CONNECT wizard(*base, state, nullptr, no_server_installed());
    // Any call of this callback would mean the wizard was shown.
    EXPECT_TRUE(wizard.connectForm([](TFM_CONNECT&) {
        ADD_FAILURE() << "the wizard shows although the stored settings connect";
        return false;
    }));
    EXPECT_TRUE(db().isOpen());
    // The account of a shared server database is compared with the cloud's at start-up.
    EXPECT_EQ(state.account_id, on_mariadb() ? 42 : 0);
}

TEST_P(ConnectTest, RefusedConnectionShowsTheErrorAndStoresNothing) {
    TFM_CONNECT wizard(*base, state, nullptr, no_server_installed());
    bool closed = false;
    // closed records the success flag carried by the wizard's finished signal.
    QObject::connect(&wizard, &TFM_CONNECT::finished, [&](bool success) { closed = success; });
    wizard.FormShow();
    const QString program_folder = state.exe_dir;
    if (on_mariadb()) {
        EXPECT_FALSE(answer_wizard(wizard, server.password + "-wrong"));
        EXPECT_TRUE(wizard.connection_settings_visible) << "the credentials are shown for correction";
    } else {
        // Pointing the program folder at a missing path makes the SQLite connection fail.
        state.exe_dir = program_folder + "/no/such/folder";
        EXPECT_FALSE(wizard.press_sqlite());
    }

    // Exactly one dialog appears, prefixed by the connection-error text; on the server it carries
    // the server's access-denied reason.
    ASSERT_EQ(dialogs->shown().size(), 1);
    const QString message = dialogs->shown().front();
    EXPECT_TRUE(message.startsWith("Ошибка при подключении к БД: ")) << message.toStdString();
    if (on_mariadb()) {
        EXPECT_TRUE(message.contains("Access denied")) << message.toStdString();
    }
    EXPECT_FALSE(closed);
    EXPECT_FALSE(db().isOpen());
    // After a failed press, base_type stays on the server offer even on SQLite, and nothing is
    // stored.
    EXPECT_EQ(state.base_type, "mysql") << "the wizard stays on its offer";
    EXPECT_EQ(stored_connection_settings(), kNothingStored);

    // Corrected, the same wizard connects and closes.
    state.exe_dir = program_folder;
    // With the folder and password restored, the same wizard instance can retry. Success emits
    // finished(true), hides the credentials and stores the choice.
    wizard.base_user_pass = server.password;
    EXPECT_TRUE(on_mariadb() ? wizard.press_connect() : wizard.press_sqlite());
    EXPECT_TRUE(closed);
    EXPECT_FALSE(wizard.connection_settings_visible);
    EXPECT_EQ(read_connection_settings(), expected_after_connecting());
}

// The start-up asks the wizard before the workplace signs in; a closed wizard ends the start.
TEST_P(ConnectTest, FirstStartGoesThroughTheWizardBeforeSigningIn) {
    // Prepares the tables the start needs, then disconnects with no settings stored, so the first
    // start must go through the wizard.
    ASSERT_TRUE(reconnect());
    load_tables({"s_automated_point", "s_clients", "t_workplace"});
    base->disconnectDB();

    QStringList steps;
    ap_config_struct config;
    main_screen_services services;
    services.base = base.get();
    // sign_in records whether the database was already open when the start reached it.
    services.sign_in = [&] {
        steps << (db().isOpen() ? "sign-in with the database open" : "sign-in without a database");
        return true;
    };
    services.connect_wizard = [&](TFM_CONNECT&) {
        steps << "wizard closed";
        return false;
    };
    // A wizard closed without connecting fails the start before sign_in runs.
    EXPECT_FALSE(TFM_MAIN(state, config, services).FormShow());
    EXPECT_EQ(steps, QStringList{"wizard closed"});

    steps.clear();
    services.connect_wizard = [&](TFM_CONNECT& wizard) {
        steps << "wizard answered";
        return answer_wizard(wizard, server.password);
    };
    // An answered wizard connects, and only then is sign_in called.
    EXPECT_TRUE(TFM_MAIN(state, config, services).FormShow()) << dialogs->shown().join(" | ").toStdString();
    EXPECT_EQ(steps, (QStringList{"wizard answered", "sign-in with the database open"}));

    // The next start finds the stored choice.
    base->disconnectDB();
    steps.clear();
    // The choice stored by the previous start connects without the wizard, so no wizard step is
    // recorded.
    EXPECT_TRUE(TFM_MAIN(state, config, services).FormShow());
    EXPECT_EQ(steps, QStringList{"sign-in with the database open"});
}

// Runs each ConnectTest case on each database engine.
BRISOLA_ON_ENGINES(ConnectTest);

class ConnectWizardTest : public ProgramTest {
protected:
    // found is what server detection answers. Starting a program records its path in started and
    // returns start_succeeds.
    connect_platform recording_platform(bool found) {
        return {[found] { return found; },
                [this](const QString& path) {
                    started << path;
                    return start_succeeds;
                }};
    }
    QStringList started;
    bool start_succeeds = true;
};

TEST_F(ConnectWizardTest, ShowingTheWizardOffersTheServerAndItsSetupWhenNoneIsInstalled) {
    // A fresh base and logo are made each round, and step is set to 2 to show that FormShow resets
    // it.
    for (const bool found : {false, true}) {
        TDM_BASE base(state);
        TFM_LOGO logo;
        logo.show_status("Подключение к базе...");
        state.base_type = "sqlite";
        TFM_CONNECT wizard(base, state, &logo, recording_platform(found));
        wizard.step = 2;
        wizard.FormShow();
        EXPECT_EQ(wizard.step, 1);
        EXPECT_EQ(state.base_type, "mysql");
        EXPECT_EQ(wizard.mysql_missing_visible, !found) << found;
        EXPECT_FALSE(logo.visible());
    }
}

TEST_F(ConnectWizardTest, InstallStartsTheSetupProgramBesideTheTerminal) {
    // The setup program is looked for in the program folder.
    const QString setup = QDir(state.exe_dir).filePath("MySQL_Setup.exe");
    const struct {
        const char* name;
        bool present;
        bool starts;
        bool message;
    } cases[] = {
        {"setup present", true, true, false},
        {"setup missing", false, true, true},
        {"setup refuses to start", true, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Removing the file first keeps the previous case's file out of this one. Opening it for
        // writing creates an empty file, which closes at the end of the block.
        QFile::remove(setup);
        if (c.present) {
            QFile file(setup);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        }
        started.clear();
        dialogs->forget();
        start_succeeds = c.starts;
        TDM_BASE base(state);
        TFM_CONNECT wizard(base, state, nullptr, recording_platform(false));
        wizard.press_install();
        // A missing setup program is never launched. Both a missing program and a failed launch
        // show the same message, which closes itself after 2500 ms.
        EXPECT_EQ(started, c.present ? QStringList{setup} : QStringList{});
        if (c.message) {
            ASSERT_EQ(dialogs->shown(), QStringList{"Не удалось выполнить установку!"});
            EXPECT_TRUE(dialogs->requests().front().auto_close);
            EXPECT_EQ(dialogs->requests().front().close_after_ms, 2500);
        } else {
            EXPECT_TRUE(dialogs->shown().isEmpty());
        }
    }
}

TEST_F(ConnectWizardTest, ClosedWizardRefusesTheStartAndKnowsNoThirdKind) {
    TDM_BASE base(state);
    TFM_CONNECT wizard(base, state, nullptr, recording_platform(true));
    QList<bool> results;
    QObject::connect(&wizard, &TFM_CONNECT::finished, [&](bool success) { results << success; });
    // Exit emits finished(false) exactly once.
    wizard.press_exit();
    EXPECT_EQ(results, QList<bool>{false});

    // With an unknown base_type stored, connectForm fails, shows no dialog and leaves the setting
    // as it was.
    write_setting("base_type", "postgres");
    EXPECT_FALSE(wizard.connectForm({}));
    EXPECT_EQ(read_setting("base_type"), "postgres") << "an unknown kind is left for the operator to replace";
    EXPECT_TRUE(dialogs->shown().isEmpty());
}

}  // namespace
