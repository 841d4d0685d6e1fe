/*
 * Tests the operator sign-in on each database engine. A code is checked against the employees'
 * stored digests, workplaces and roles. A refused code shows its message and any help text. One
 * role opens its screen directly, while several fill the role panel. Every path ends back on the
 * code pad with nobody signed in. Two recording fakes stand in for the main screen and the
 * navigation, capturing calls and who was signed in while a role screen was open. Further cases
 * cover the closed shift, busy employees, missing outlet data, service codes from the deployment
 * file, role-panel geometry and visibility of other connections' writes.
 */
#include <gtest/gtest.h>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <functional>
#include <stdexcept>

#include "app/digests.h"
#include "app/navigation.h"
#include "app/operator_login.h"
#include "data/c_base.h"
#include "data/deployment.h"
#include "data/diag_log.h"
#include "support/db_fixture.h"

namespace {
// Expected both for an unknown code and for a service code the deployment does not define.
const char* const kWrongCode = "Не верный пароль!\n\rВоспользуйтесь паролем одного из созданых пользователей";

// Records each main-screen call by name, in order; the panel keeps the roles of the last
// show_role_panel() call.
class RecordingScreen : public MainScreenPort {
public:
    void toggle_diag_list() override { calls << "diag"; }
    void press_settings() override { calls << "settings"; }
    void run_sync_timer_tick() override { calls << "sync_tick"; }
    void show_role_panel(const QList<role_entry>& roles) override {
        calls << "panel";
        panel = roles;
    }
    void hide_role_panel() override { calls << "hide_panel"; }
    void show_code_pad() override { calls << "code_pad"; }

    QStringList calls;
    QList<role_entry> panel;
};

// Records which role screens opened and who was working while each was open.
class RecordingNavigation : public Navigation {
public:
    explicit RecordingNavigation(app_state& state) : state_(state) {}
    // Captures the signed-in state when the screen opens, since checkPassword() resets it before
    // returning. while_open runs inside the screen, before a requested failure is thrown.
    QString show_working_screen(int interface_code) override {
        opened.append({interface_code, state_.emp_id, state_.emp_name, state_.interface});
        if (while_open) {
            while_open();
        }
        if (fail) {
            throw std::runtime_error("screen failed");
        }
        return "closed";
    }
    struct opening {
        int code;
        int emp_id;
        QString emp_name;
        int interface;
    };
    QList<opening> opened;
    bool fail = false;
    std::function<void()> while_open;

private:
    app_state& state_;
};

class OperatorLoginTest : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        load_tables({"s_employee", "t_employee_workplace", "t_employee_interface", "s_interfaces",
                     "d_changes", "p_interface_statistic"});
        // The sign-in needs a usable config table and the logs database that action_log() reads.
        ASSERT_NE(checkConfigTable(db(), state.base_type), config_table_state::failed);
        ASSERT_TRUE(base->connectToLogsDb());
        // Workplace 10 is add_employee()'s default, and open_shift() keys its d_changes row by
        // this idap.
        state.idap = 3;
        state.wpid = 10;
        // Role ids differ from role codes so that a join on the wrong column shows.
        for (const auto& [code, name] : QList<QPair<int, QString>>{{1, "Нет"},
                                                                   {2, "Кассир"},
                                                                   {3, "Официант"},
                                                                   {4, "Режим продаж"},
                                                                   {6, "Салон"},
                                                                   {8, "Повар"},
                                                                   {14, "Фасофка"},
                                                                   {18, "Склад"}}) {
            // Each role gets id 100 + code and value = code, so the employees' links below must
            // use the id.
            exec("INSERT INTO s_interfaces (id, value, name) VALUES (?, ?, ?)", {100 + code, code, name});
        }
        // Role screens open through the recorder until TearDown() uninstalls it.
        install_navigation(&navigation_);
    }
    void TearDown() override {
        install_navigation(nullptr);
        DbTest::TearDown();
    }

    // An employee with a code, allowed at the given workplaces and holding the given role codes.
    void add_employee(int id, const QString& name, const QString& code, QList<int> roles,
                      QList<int> workplaces = {10}, int isuser = 1) {
        // Only the digest of the code is stored, so checkPassword() must hash what it is given in
        // the same way.
        exec(
            "INSERT INTO s_employee (id, name, password, isuser, mark_deleted, isonline) VALUES (?, ?, ?, ?, "
            "0, 0)",
            {id, name, employee_digest(code), isuser});
        for (const int wp : workplaces) {
            exec("INSERT INTO t_employee_workplace (employeeid, wpid) VALUES (?, ?)", {id, wp});
        }
        for (const int role : roles) {
            // The link uses the role's id, 100 + code, matching the rows SetUp() inserted.
            exec("INSERT INTO t_employee_interface (employeeid, rollid) VALUES (?, ?)", {id, 100 + role});
        }
    }
    void open_shift() {
        // An open shift is a d_changes row for this idap with closed = 0.
        exec("INSERT INTO d_changes (idautomated_point, closed) VALUES (?, 0)", {state.idap.load()});
    }

    // Reads the action log as "type|text|user id" lines, in insert order, from the logs database.
    QStringList action_log() {
        QStringList lines;
        QSqlQuery query(base->dbLogs());
        EXPECT_TRUE(query.exec("SELECT type, front_descr, userid FROM z_logs ORDER BY id"));
        while (query.next()) {
            lines << QString("%1|%2|%3")
                         .arg(query.value(0).toString(), query.value(1).toString(),
                              query.value(2).toString());
        }
        return lines;
    }

    // After any sign-in, refused or finished, the state must be reset and the code pad shown last.
    void expect_back_on_code_pad() {
        EXPECT_EQ(state.emp_id, 0);
        EXPECT_TRUE(state.emp_name.isEmpty());
        EXPECT_EQ(state.interface, 0);
        ASSERT_FALSE(screen.calls.isEmpty());
        EXPECT_EQ(screen.calls.last(), "code_pad");
    }

    ap_config_struct config;
    RecordingScreen screen;
    RecordingNavigation navigation_{state};
};
BRISOLA_ON_ENGINES(OperatorLoginTest);

struct refused_code_case {
    const char* name;
    const char* code;
    const char* message;
    const char* help_start;  // empty: no help box
};

TEST_P(OperatorLoginTest, RefusedCodesShowTheirMessageAndOpenNothing) {
    // The three employees are refused for three reasons: isuser is 0, the only workplace is 11, or
    // the only role is 1.
    add_employee(1, "Не пользователь", "1001", {2}, {10}, 0);
    add_employee(2, "Чужой", "1002", {2}, {11});
    add_employee(3, "Без ролей", "1003", {1});
    const refused_code_case cases[] = {
        {"unknown code", "9999", kWrongCode, ""},
        {"not a user", "1001", "У сотрудника не включена опция \"пользователь системы\"!",
         "HELP: Для установки этой опции нужно:\r\n"},
        {"other workplace", "1002", "Сотрудник не может работать на данном рабочем месте!",
         "HELP: Чтобы сотрудник мог работать на этом рабочем месте нужно:\r\n"},
        {"only role 1", "1003", "Сотрудник не может работать, так как у него не выбраны интерфейсы!",
         "HELP: Чтобы сотрудник мог работать ему нужно установить интерфейсы"},
    };
    OperatorLogin login(*base, state, config, screen);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The recorded dialogs are cleared for each case, so every case must show exactly its own
        // message.
        dialogs->forget();
        EXPECT_FALSE(login.checkPassword(c.code));
        ASSERT_EQ(dialogs->shown(), QStringList{c.message});
        const message_request& shown = dialogs->requests().back();
        if (QString(c.help_start).isEmpty()) {
            EXPECT_TRUE(shown.mode.isEmpty()) << shown.mode.toStdString();
        } else {
            EXPECT_TRUE(shown.mode.startsWith(c.help_start)) << shown.mode.toStdString();
        }
    }
    // The unknown code closes itself after 2.5 s with the information sound.
    login.checkPassword("9999");
    EXPECT_TRUE(dialogs->requests().back().auto_close);
    EXPECT_EQ(dialogs->requests().back().close_after_ms, 2500);
    EXPECT_EQ(dialogs->requests().back().sound, "4");
    EXPECT_TRUE(navigation_.opened.isEmpty());
    EXPECT_EQ(state.emp_id, 0);
}

TEST_P(OperatorLoginTest, OneRoleOpensItsScreenLogsAndReturnsToTheCodePad) {
    open_shift();
    // Role 1 is not counted: with roles 1 and 2 the employee has one real role, so "Кассир" opens
    // without the panel.
    add_employee(5, "Иванов", "2002", {1, 2});
    OperatorLogin login(*base, state, config, screen);

    EXPECT_TRUE(login.checkPassword("2002"));

    ASSERT_EQ(navigation_.opened.size(), 1);
    EXPECT_EQ(navigation_.opened[0].code, 2);
    EXPECT_EQ(navigation_.opened[0].emp_id, 5);
    EXPECT_EQ(navigation_.opened[0].emp_name, "Иванов");
    EXPECT_EQ(navigation_.opened[0].interface, 2);
    // A type 15 entry line and a type 16 exit line, both under the employee's id.
    EXPECT_EQ(action_log(), (QStringList{"15|Кассир : Вход - Иванов|5", "16|Кассир : Выход - Иванов|5"}));
    EXPECT_TRUE(dialogs->shown().isEmpty());
    EXPECT_FALSE(screen.calls.contains("panel"));
    expect_back_on_code_pad();
}

TEST_P(OperatorLoginTest, InterfaceStatisticKeepsOneRowPerRole) {
    open_shift();
    add_employee(5, "Иванов", "2002", {2});
    OperatorLogin login(*base, state, config, screen);
    login.checkPassword("2002");
    // The second sign-in, an hour later, updates the same row's lastaction instead of adding a
    // row.
    clock->advance_secs(3600);
    login.checkPassword("2002");

    QSqlQuery rows = exec("SELECT interface_name, interface, lastaction FROM p_interface_statistic");
    ASSERT_TRUE(rows.next());
    EXPECT_EQ(rows.value(0).toString(), "Кассир");
    EXPECT_EQ(rows.value(1).toInt(), 2);
    EXPECT_EQ(rows.value(2).toDateTime(), test_start_time().addSecs(3600));
    EXPECT_FALSE(rows.next());
}

TEST_P(OperatorLoginTest, SeveralRolesShowThePanelInRoleOrderAndADigitOpensOne) {
    open_shift();
    // Roles are given out of order, as 8, 3, 4; the panel lists them by role code.
    add_employee(7, "Петров", "3003", {8, 3, 4});
    OperatorLogin login(*base, state, config, screen);

    EXPECT_TRUE(login.checkPassword("3003"));

    EXPECT_TRUE(navigation_.opened.isEmpty());
    ASSERT_EQ(screen.panel.size(), 3);
    EXPECT_EQ(screen.panel[0].interface_code, 3);
    EXPECT_EQ(screen.panel[0].interface_name, "Официант");
    EXPECT_EQ(screen.panel[1].interface_code, 4);
    EXPECT_EQ(screen.panel[2].interface_code, 8);
    EXPECT_EQ(screen.panel[2].employee_id, 7);
    EXPECT_EQ(screen.panel[2].employee_name, "Петров");
    // Nobody counts as signed in until a role is picked from the panel.
    EXPECT_EQ(state.emp_id, 0);

    // Positions count from 1: there is no fourth of three roles, and position 3 opens code 8, the
    // panel's last entry.
    EXPECT_FALSE(login.open_role_at(4));
    EXPECT_TRUE(login.open_role_at(3));
    ASSERT_EQ(navigation_.opened.size(), 1);
    EXPECT_EQ(navigation_.opened[0].code, 8);
    EXPECT_EQ(navigation_.opened[0].emp_id, 7);
    expect_back_on_code_pad();
}

TEST_P(OperatorLoginTest, ClosedShiftLetsOnlyNonSellingRolesIn) {
    const struct {
        int code;
        bool opens;
    } cases[] = {{2, true}, {14, true}, {18, true}, {3, false}, {4, false}, {8, false}};
    // A closed shift is a d_changes row for this idap with closed = 1.
    exec("INSERT INTO d_changes (idautomated_point, closed) VALUES (?, 1)", {state.idap.load()});
    add_employee(9, "Сидоров", "4004", {2, 3, 4, 8, 14, 18});
    OperatorLogin login(*base, state, config, screen);
    ASSERT_TRUE(login.checkPassword("4004"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        navigation_.opened.clear();
        dialogs->forget();
        // open_Interface() returns true even when it refuses the role and shows the message.
        EXPECT_TRUE(login.open_Interface(c.code));
        EXPECT_EQ(navigation_.opened.size(), c.opens ? 1 : 0);
        EXPECT_EQ(dialogs->shown(), c.opens ? QStringList() : QStringList{"Смена не открыта!"});
        expect_back_on_code_pad();
    }
    // Only the three roles that opened get a statistic row.
    EXPECT_EQ(count_rows("p_interface_statistic"), 3);
}

TEST_P(OperatorLoginTest, SalonExitLineHasNoSpaceBeforeTheDash) {
    open_shift();
    add_employee(5, "Анна", "6006", {6});
    OperatorLogin login(*base, state, config, screen);
    login.checkPassword("6006");
    // The lines are compared exactly: unlike the "Кассир" exit line, the "Салон" one has no space
    // before the dash.
    EXPECT_EQ(action_log(), (QStringList{"15|Салон : Вход - Анна|5", "16|Салон : Выход- Анна|5"}));
}

TEST_P(OperatorLoginTest, FailingScreenStillLeavesNobodyWorking) {
    open_shift();
    add_employee(5, "Иванов", "2002", {2});
    navigation_.fail = true;
    OperatorLogin login(*base, state, config, screen);
    // The screen's exception leaves checkPassword(), yet the state is reset and the code pad shown
    // first.
    EXPECT_THROW(login.checkPassword("2002"), std::runtime_error);
    expect_back_on_code_pad();
}

TEST_P(OperatorLoginTest, BusyEmployeeIsKeptOutOnASharedServerOnly) {
    open_shift();
    add_employee(5, "Иванов", "2002", {2});
    // Working on another terminal right now.
    exec(on_mariadb() ? "UPDATE s_employee SET isonline = 1, lastaction = UNIX_TIMESTAMP(now()) - 30"
                      : "UPDATE s_employee SET isonline = 1, lastaction = strftime('%s', 'now')");
    OperatorLogin login(*base, state, config, screen);
    login.checkPassword("2002");
    // Only the shared-server engine refuses the busy employee; on SQLite the screen opens as
    // usual.
    EXPECT_EQ(navigation_.opened.size(), on_mariadb() ? 0 : 1);
    EXPECT_EQ(dialogs->shown(),
              on_mariadb() ? QStringList{"Сессия данного сотрудника занята!"} : QStringList());
    expect_back_on_code_pad();
}

TEST_P(OperatorLoginTest, MissingOutletDataAsksForSynchronisation) {
    state.outlet_data_missing = true;
    OperatorLogin login(*base, state, config, screen);

    EXPECT_FALSE(login.checkPassword("2002"));
    EXPECT_EQ(dialogs->shown(), QStringList{"Пожалуйста выполните синхронизацию еще раз..."});
    // The refusal also writes -1 to both version options.
    EXPECT_EQ(get_option("base_script_version", "", db()), "-1");
    EXPECT_EQ(get_option("base_version", "", db()), "-1");

    // While a synchronisation is running, the versions are left as they are and a sync timer tick
    // is requested instead.
    set_option("base_version", "12", db());
    dialogs->forget();
    state.sync_running = true;
    EXPECT_FALSE(login.checkPassword("2002"));
    EXPECT_EQ(dialogs->shown(), QStringList{"Программа пытается сделать синхронизацию повторно, ожидайте!"});
    EXPECT_EQ(screen.calls, QStringList{"sync_tick"});
    EXPECT_EQ(get_option("base_version", "", db()), "12");
}

TEST_P(OperatorLoginTest, ServiceCodesActOnTheMainScreenAndAreOffWhenNotDeployed) {
    // The current deployment is remembered so it can be restored after the test's own files.
    const QString demo = deployment().path();
    const auto deploy_with = [this](const QString& name, const QByteArray& codes) {
        const QString ini = dir.filePath(name);
        QFile file(ini);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        // Each written file holds the same two salts and only the service codes given to
        // deploy_with.
        file.write("[security]\nemployee_salt_1=AAAAbbbbCCCCdddd\nemployee_salt_2=EEEEffffGGGGhhhh\n" +
                   codes);
        file.close();
        set_deployment(Deployment(ini));
    };
    OperatorLogin login(*base, state, config, screen);

    deploy_with("both.ini", "service_code_1=7700001\nservice_code_2=7700002\n");
    EXPECT_TRUE(login.checkPassword("7700001"));
    EXPECT_TRUE(login.checkPassword("7700002"));
    // An empty code also returns true, without any further main-screen call.
    EXPECT_TRUE(login.checkPassword(""));
    EXPECT_EQ(screen.calls, (QStringList{"diag", "settings"}));

    // Without a second code in the deployment the same digits are an ordinary (wrong) code.
    deploy_with("one.ini", "service_code_1=7700001\n");
    EXPECT_FALSE(login.checkPassword("7700002"));
    // The original deployment is restored before the checks, so a failing check cannot leave the
    // test file in use.
    set_deployment(Deployment(demo));
    EXPECT_EQ(screen.calls, (QStringList{"diag", "settings"}));
    // The wrong-code message is the only one shown; no service code showed a dialog.
    EXPECT_EQ(dialogs->shown(), QStringList{kWrongCode});
}

TEST(RolePanelLayout, RowsAndWidthsFollowTheRoleCount) {
    const struct {
        int roles;
        int panel_height;
        QList<QRect> buttons;
    } cases[] = {
        {1, 60, {QRect(0, 0, 300, 60)}},
        {2, 60, {QRect(0, 0, 150, 60), QRect(150, 0, 150, 60)}},
        {3, 120, {QRect(0, 0, 150, 60), QRect(150, 0, 150, 60), QRect(0, 60, 300, 60)}},
        {4,
         120,
         {QRect(0, 0, 150, 60), QRect(150, 0, 150, 60), QRect(0, 60, 150, 60), QRect(150, 60, 150, 60)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.roles);
        // Two buttons per row, each half of the 300 width; an odd last button spans the whole row.
        // Seven roles make four rows, 4 × 60 = 240, with the seventh button at y = 180.
        const role_panel_layout layout = construct_interface(c.roles, 300, 60);
        EXPECT_EQ(layout.panel_height, c.panel_height);
        EXPECT_EQ(layout.buttons, c.buttons);
    }
    EXPECT_EQ(construct_interface(7, 300, 60).panel_height, 240);
    EXPECT_EQ(construct_interface(7, 300, 60).buttons.last(), QRect(0, 180, 300, 60));
}
}  // namespace

// The role screen works on the main connection while other connections write (the synchronisation, the
// print server): the sign-in must not leave a statement open that pins an old snapshot, which on SQLite
// hides their rows from the screen and makes its next write fail with "database is locked".
TEST_P(OperatorLoginTest, TheRoleScreenSeesOtherConnectionsWritesAndCanWriteAfterThem) {
    // No shift is opened here, since role 2 opens without one.
    add_employee(1, "Кассир", "1001", {2});
    OperatorLogin login(*base, state, config, screen);
    QString seen;
    QString write_error;
    // A second connection writes while the role screen is open, as the print server would.
    const DbConnection other = base->ConnectPrint();
    // Runs inside the role screen: it writes on the other connection, then reads and writes on the
    // main one.
    navigation_.while_open = [&] {
        exec_on(other.db(),
                "INSERT INTO d_changes (idautomated_point, closed, note) VALUES (?, 1, 'другое соединение')",
                {state.idap.load()});
        QSqlQuery read(db());
        if (read.exec("SELECT note FROM d_changes") && read.next()) {
            seen = read.value(0).toString();
        }
        // The read is finished so that the test's own query does not hold a statement open before
        // the write.
        read.finish();
        QSqlQuery write(db());
        if (!write.exec("UPDATE d_changes SET closed = 0")) {
            write_error = write.lastError().text();
        }
    };
    EXPECT_TRUE(login.checkPassword("1001"));
    ASSERT_EQ(navigation_.opened.size(), 1);
    EXPECT_EQ(seen, "другое соединение");
    // An empty error means the write on the main connection succeeded after the other connection's
    // insert.
    EXPECT_EQ(write_error, "");
}
