/*
 * Unit checks for the main screen and its helpers: code pad geometry and key editing, free-disk
 * thresholds, renaming the old database file to the workplace name, the single-instance lock, and
 * TFM_MAIN driven through main_screen_services callbacks that the fixture records. The TFM_MAIN
 * checks cover timer set-up, typed-word recognition, service codes, the role panel, closing and
 * system stop, the retry back-off of synchronisation, side-menu and help actions. A parameterised
 * start-up test runs over each database engine and follows the splash texts, settings and timers
 * that FormShow leaves.
 */
#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <optional>

#include "app/db_file_name.h"
#include "app/disk_space.h"
#include "app/instance_lock.h"
#include "app/tfm_main.h"
#include "app/tfm_main_layout.h"
#include "data/deployment.h"
#include "data/settings_store.h"
#include "support/db_fixture.h"
#include "ui/tfm_logo.h"

namespace {

TEST(CodePadLayout, KeysFillTheCentredPadInFiveRows) {
    // 1366 × 768 screen, prompt 60 and field 50 high: keys are 390/3−2 = 128 wide and
    // (390−60−50−5)/5 = 55 high.
    const code_pad_geometry g = layout_code_pad(QSize(1366, 768), 60, 50, QSize(300, 130));
    // (1366−390)/2 = 488 and (768−390)/2 = 189: a 390 square centred on the screen.
    EXPECT_EQ(g.pad, QRect(488, 189, 390, 390));
    // Ten digits, ".", back-space, clear and "Подтвердить": the five rows hold fourteen keys.
    ASSERT_EQ(g.keys.size(), 14);
    struct expected_key {
        int value;
        QString caption;
        QRect rect;
    };
    // The x offsets 2, 131 and 260 step by 129, one key width plus a 1-pixel gap; rows start at
    // 60+50+1 = 111 and step by 56; confirm spans two columns as 2·128+1 = 257. Digits 2, 5 and 6
    // are not listed and only count toward the fourteen.
    const expected_key expected[] = {
        {7, "7", {2, 111, 128, 55}},
        {8, "8", {131, 111, 128, 55}},
        {9, "9", {260, 111, 128, 55}},
        {4, "4", {2, 167, 128, 55}},
        {1, "1", {2, 223, 128, 55}},
        {3, "3", {260, 223, 128, 55}},
        {-1, "←", {2, 279, 128, 55}},
        {0, "0", {131, 279, 128, 55}},
        {12, ".", {260, 279, 128, 55}},
        {-2, "C", {2, 335, 128, 55}},
        {13, "Подтвердить", {131, 335, 257, 55}},
    };
    for (const expected_key& key : expected) {
        const auto found = std::find_if(g.keys.begin(), g.keys.end(),
                                        [&](const pad_key& k) { return k.value == key.value; });
        ASSERT_NE(found, g.keys.end()) << key.value;
        EXPECT_EQ(found->caption, key.caption);
        EXPECT_EQ(found->rect, key.rect) << key.value;
    }
    // The last row's bottom is 335+55−1 = 389, the last pixel row of the 390-high pad.
    EXPECT_LE(g.keys.last().rect.bottom(), 389);
    // 533 is (1366−300)/2, the panel width centred horizontally.
    EXPECT_EQ(g.role_panel, QPoint(533, 80));
}

// Digits and the dot append, backspace drops the last character and does nothing on an empty
// field, clear empties it; only confirm returns true.
TEST(CodePadLayout, KeysEditTheFieldAndOnlyConfirmSubmits) {
    QString field;
    for (int key : {1, 2, code_pad_key::dot, 5}) {
        EXPECT_FALSE(apply_code_pad_key(field, key));
    }
    EXPECT_EQ(field, "12.5");
    apply_code_pad_key(field, code_pad_key::backspace);
    EXPECT_EQ(field, "12.");
    apply_code_pad_key(field, code_pad_key::clear);
    EXPECT_EQ(field, "");
    apply_code_pad_key(field, code_pad_key::backspace);  // nothing to delete
    EXPECT_EQ(field, "");
    EXPECT_TRUE(apply_code_pad_key(field, code_pad_key::confirm));
}

// Up to and including 3,000,000,000 bytes the state is low and warns; above that and below
// 10,000,000,000 it is medium; from 10,000,000,000 on it is plenty.
TEST(DiskSpace, ThresholdsAreDecimalGigabytes) {
    struct disk_case {
        qint64 free;
        bool warns;
        disk_space_state state;
    };
    const disk_case cases[] = {
        {0, true, disk_space_state::low},
        {3000000000LL, true, disk_space_state::low},
        {3000000001LL, false, disk_space_state::medium},
        {9999999999LL, false, disk_space_state::medium},
        {10000000000LL, false, disk_space_state::plenty},
    };
    for (const disk_case& c : cases) {
        // The path is ignored; every case reports volume "D:" with the case's free bytes.
        const disk_space_report report = check_disk_space("/x", [&](const QString&) {
            return volume_space{"D:", c.free};
        });
        EXPECT_EQ(report.show_warning, c.warns) << c.free;
        EXPECT_EQ(report.state, c.state) << c.free;
        // The warning text, naming the volume, is filled in even when it is not to be shown.
        EXPECT_EQ(
            report.warning_text,
            "Места на диске D: осталось меньше 3 Гб. Рекомендуется скопировать программу на другой диск!");
    }
}

class DbFileName : public ::testing::Test {
protected:
    // The ASSERT here only leaves this void helper, so a failed open is still reported and the
    // test goes on.
    void make(const QString& name, const QByteArray& content = "x") {
        QFile file(dir.path() + "/" + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    QStringList files() const {
        // Files and folders sorted by name, so each comparison does not depend on the file
        // system's order.
        return QDir(dir.path()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    }
    QTemporaryDir dir;
};

// The new name is the part of the login after the dot, or the whole login without one; the old
// database, its "-wal" file and its "log" file follow it. An empty login, nothing to move or an
// existing target leaves the old name in use; a bare "log" file next to an already renamed
// database becomes "shop1log".
TEST_F(DbFileName, OldFilesMoveToTheWorkplaceName) {
    struct name_case {
        const char* title;
        QStringList present;
        QString setting;
        QString name;
        QStringList after;
    };
    const name_case cases[] = {
        {"login moves the old database, its log and side files",
         {"brisola_DB", "brisola_DB-wal", "brisola_DBlog"},
         "kassa.shop1",
         "shop1",
         {"shop1", "shop1-wal", "shop1log"}},
        {"no dot: the whole login", {"brisola_DB"}, "shop1", "shop1", {"shop1"}},
        {"empty login keeps the old name", {"brisola_DB"}, "", "brisola_DB", {"brisola_DB"}},
        {"nothing to move and nothing under the new name", {}, "kassa.shop1", "brisola_DB", {}},
        {"existing target is not overwritten: old name stays",
         {"brisola_DB", "shop1"},
         "kassa.shop1",
         "brisola_DB",
         {"brisola_DB", "shop1"}},
        {"already moved", {"shop1", "shop1log"}, "kassa.shop1", "shop1", {"shop1", "shop1log"}},
        {"old log file follows the name", {"shop1", "log"}, "kassa.shop1", "shop1", {"shop1", "shop1log"}},
    };
    for (const name_case& c : cases) {
        SCOPED_TRACE(c.title);
        // The temporary folder is shared by all cases, so it is emptied before each one.
        for (const QString& entry : files()) {
            QFile::remove(dir.path() + "/" + entry);
        }
        for (const QString& name : c.present) {
            // Each file holds its own original name, so its content later tells which file it came
            // from.
            make(name, name.toUtf8());
        }
        EXPECT_EQ(resolve_db_file_name(dir.path(), c.setting), c.name);
        EXPECT_EQ(files(), c.after);
    }
    // The moved file is the old database, not a new empty one.
    QFile moved(dir.path() + "/shop1log");
    ASSERT_TRUE(moved.open(QIODevice::ReadOnly));
    EXPECT_EQ(moved.readAll(), "log");
}

// "_pre-release" is dropped before the extension, so a pre-release copy takes the same lock as the
// release; first holds its lock through the later attempts, a differently named copy locks on its
// own, and a folder that cannot be created under /proc gives cannot_create.
TEST(InstanceLockTest, OneCopyPerNameAndPreReleaseSharesTheRelease) {
    EXPECT_EQ(instance_lock_name("brisola_win_pre-release.exe"), "brisola_win.exe");
    EXPECT_EQ(instance_lock_name("brisola_win_pre-release"), "brisola_win");
    EXPECT_EQ(instance_lock_name("kassa2"), "kassa2");

    QTemporaryDir dir;
    InstanceLock first;
    ASSERT_EQ(first.acquire(dir.path(), "brisola_win"), InstanceLock::result::acquired);
    InstanceLock second;
    EXPECT_EQ(second.acquire(dir.path(), "brisola_win"), InstanceLock::result::already_running);
    InstanceLock pre_release;
    EXPECT_EQ(pre_release.acquire(dir.path(), "brisola_win_pre-release"),
              InstanceLock::result::already_running);
    InstanceLock other_name;
    EXPECT_EQ(other_name.acquire(dir.path(), "brisola_win_copy"), InstanceLock::result::acquired);
    InstanceLock unwritable;
    EXPECT_EQ(unwritable.acquire("/proc/no-such-folder", "brisola_win"), InstanceLock::result::cannot_create);
}

class MainScreenTest : public ProgramTest {
protected:
    // check_password records each code and accepts it, ask_exit_password counts and refuses,
    // open_settings counts, and the volume reports 50 GB on C:, above the plenty threshold.
    main_screen_services services() {
        main_screen_services s;
        s.check_password = [this](const QString& code) {
            submitted << code;
            return true;
        };
        s.ask_exit_password = [this] {
            ++exit_password_asked;
            return false;
        };
        s.open_settings = [this] { ++settings_opened; };
        s.volume = [](const QString&) { return volume_space{"C:", 50000000000LL}; };
        return s;
    }
    ap_config_struct config;
    QStringList submitted;
    int exit_password_asked = 0;
    int settings_opened = 0;
};

TEST_F(MainScreenTest, TimersStartWithTheirIntervalsAndStates) {
    TFM_MAIN screen(state, config, services());
    struct timer_case {
        const char* name;
        // A reference to the screen's own timer, so interval and state are read from the object
        // itself.
        const QTimer& timer;
        int interval;
        bool active;
    };
    // Right after construction only TimerReservation and TimerTarifEndSession run; the rest wait
    // for FormShow or a run.
    const timer_case cases[] = {
        {"Timer", screen.Timer, 600000, false},
        {"tmr_pb", screen.tmr_pb, 1000, false},
        {"Timer_posua", screen.Timer_posua, 15000, false},
        {"tmr_chat", screen.tmr_chat, 10000, false},
        {"TimerReqList", screen.TimerReqList, 120000, false},
        {"TimerChekINet", screen.TimerChekINet, 60000, false},
        {"TimerMenuHide", screen.TimerMenuHide, 7000, false},
        {"TimerReservation", screen.TimerReservation, 600000, true},
        {"TimerTarifEndSession", screen.TimerTarifEndSession, 600000, true},
    };
    for (const timer_case& c : cases) {
        EXPECT_EQ(c.timer.interval(), c.interval) << c.name;
        EXPECT_EQ(c.timer.isActive(), c.active) << c.name;
    }
}

// Characters go one by one with a false second argument; an empty text with true ends the word,
// the third argument telling whether the code field has focus.
TEST_F(MainScreenTest, TypedWordsAreRecognisedOnlyFromTheStartOfTheRun) {
    TFM_MAIN screen(state, config, services());
    const auto type = [&](const QString& text) {
        for (const QChar c : text) {
            screen.key_typed(QString(c), false, true);
        }
    };
    type("exit");
    screen.key_typed({}, true, false);
    // The buffer keeps the word after Enter, and a refused exit password shows the code pad again.
    EXPECT_EQ(state.typed_buffer, "exit");
    EXPECT_EQ(exit_password_asked, 1);
    EXPECT_TRUE(screen.code_pad_visible) << "a refused exit shows the code pad again";

    // Later typing goes into the same buffer, so "exit" is no longer recognised.
    type("1003");
    // Typing only grows the shared buffer to "exit1003", so "exit" no longer starts it; the field
    // is set directly and Enter with true submits it once and clears it.
    screen.code_field = "1003";
    screen.key_typed({}, true, true);
    EXPECT_EQ(exit_password_asked, 1);
    EXPECT_EQ(submitted, QStringList{"1003"});
    EXPECT_EQ(screen.code_field, "");
}

TEST_F(MainScreenTest, ServiceCodesAtTheStart) {
    struct code_case {
        QString service_code_key;
        bool in_code_field;
        bool diag_shown;
        int settings;
    };
    const code_case cases[] = {
        {"security/service_code_1", true, true, 0},
        {"security/service_code_1", false, false, 0},  // outside the code field it is no command
        {"security/service_code_2", false, false, 1},
    };
    for (const code_case& c : cases) {
        settings_opened = 0;
        // A fresh app_state for each case, so the code starts an empty buffer, as recognition
        // requires.
        app_state fresh;
        TFM_MAIN screen(fresh, config, services());
        // Codes come from the deployment settings and must be present; the first shows the
        // diagnostic list only when typed in the code field, the second opens settings even
        // outside it, and neither reaches check_password.
        const QString code = deployment().value(c.service_code_key);
        ASSERT_FALSE(code.isEmpty());
        for (const QChar ch : code) {
            screen.key_typed(QString(ch), false, c.in_code_field);
        }
        screen.key_typed({}, true, c.in_code_field);
        EXPECT_EQ(screen.diag_list_visible, c.diag_shown) << c.service_code_key.toStdString();
        EXPECT_EQ(settings_opened, c.settings) << c.service_code_key.toStdString();
        EXPECT_TRUE(submitted.isEmpty());
    }
}

TEST_F(MainScreenTest, RolePanelTakesDigitsByPositionAndEscapeReturnsToThePad) {
    main_screen_services with_roles = services();
    QList<int> opened;
    with_roles.open_interface = [&](int code) { opened << code; };
    TFM_MAIN screen(state, config, with_roles);
    // Without a panel shown, digits are left to the code field.
    EXPECT_FALSE(screen.role_panel_key(Qt::Key_1)) << "digits belong to the code field while no panel shows";

    // The first value of each entry is what open_interface receives, so key 3 opens 5 and key 1
    // opens 2.
    screen.show_role_panel({{2, "Кассир", 105, "Ирина"}, {3, "Официант", 105, "Ирина"}, {5, "Администратор зала", 105, "Ирина"}});
    const struct {
        int key;
        bool taken;
        QList<int> opened;
    } cases[] = {
        {Qt::Key_3, true, {5}},
        {Qt::Key_1, true, {5, 2}},
        {Qt::Key_4, true, {5, 2}},  // no fourth role: taken, nothing opens
        {Qt::Key_A, false, {5, 2}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(screen.role_panel_key(c.key), c.taken) << c.key;
        EXPECT_EQ(opened, c.opened) << c.key;
    }
    // Escape is taken, hides the panel and brings back the code pad.
    EXPECT_TRUE(screen.role_panel_key(Qt::Key_Escape));
    EXPECT_FALSE(screen.role_panel_visible);
    EXPECT_TRUE(screen.code_pad_visible);
}

TEST_F(MainScreenTest, ExitWaitsForARunningSynchronisation) {
    TFM_MAIN screen(state, config, services());
    state.sync_running = true;
    // During a run, closing shows a wait message that closes itself after 3000 ms and never asks
    // for the exit password.
    screen.press_close();
    EXPECT_EQ(dialogs->shown(), QStringList{"Дождитесь окончания синхронизации..."});
    EXPECT_EQ(dialogs->requests().at(0).close_after_ms, 3000);
    EXPECT_EQ(exit_password_asked, 0);
}

// The system's stop (shut-down, a service stop) ends the program as its exit does, exit password aside,
// even while a synchronisation runs: the terminal then stops the thread before closing the database.
TEST_F(MainScreenTest, SystemStopEndsCleanlyWithoutTheExitPassword) {
    // The system stop quits once, sets NotCorectTerminated back to "0" and shows no dialog, even
    // while a run is on.
    main_screen_services s = services();
    int quits = 0;
    s.quit = [&quits] { ++quits; };
    TFM_MAIN screen(state, config, s);
    write_setting("NotCorectTerminated", "1");
    state.sync_running = true;
    screen.end_by_system();
    EXPECT_EQ(quits, 1);
    EXPECT_EQ(exit_password_asked, 0);
    EXPECT_EQ(read_setting("NotCorectTerminated"), "0");
    EXPECT_TRUE(dialogs->shown().isEmpty());
}

// A fresh terminal whose first synchronisation failed tries again soon, backing off, instead of waiting
// the normal ten minutes without the outlet's data.
TEST_F(MainScreenTest, AMissingOutletRetriesTheSynchronisationSoonAndBacksOff) {
    TFM_MAIN screen(state, config, services());
    state.outlet_data_missing = true;
    QList<int> intervals;
    // Each failed run doubles the delay from 1000 ms; 1000·2^6 = 64000 is capped at 60000, where
    // it stays.
    for (int run = 0; run < 8; ++run) {
        screen.sync_ended();
        intervals << screen.Timer.interval();
    }
    EXPECT_EQ(intervals, (QList<int>{1000, 2000, 4000, 8000, 16000, 32000, 60000, 60000}));
    state.outlet_data_missing = false;
    // Once the outlet data is there, the regular 600000 ms returns, and a later loss restarts at
    // 1000 ms.
    screen.sync_ended();
    EXPECT_EQ(screen.Timer.interval(), 600000);
    state.outlet_data_missing = true;
    screen.sync_ended();
    EXPECT_EQ(screen.Timer.interval(), 1000) << "a later loss starts again from a second";
}

// The side menu's buttons of screens still to come open what the terminal gives them.
TEST_F(MainScreenTest, SideMenuButtonsOpenTheirScreens) {
    main_screen_services s = services();
    QStringList opened;
    s.open_time_tracking = [&opened] { opened << "УРВ"; };
    s.open_cooked = [&opened] { opened << "Готовые блюда"; };
    s.open_chat = [&opened] { opened << "Чат"; };
    TFM_MAIN screen(state, config, s);
    // Each button calls its callback once in press order, and the side menu is closed afterwards.
    screen.press_urv();
    screen.press_cooked();
    screen.press_chat();
    EXPECT_EQ(opened, (QStringList{"УРВ", "Готовые блюда", "Чат"}));
    EXPECT_FALSE(screen.menu_open);
}

TEST_F(MainScreenTest, HelpPicturesAndTheHelpFile) {
    // A folder of its own under the temp path, with any earlier hlp.chm removed so the first
    // press_help finds none.
    state.exe_dir = QDir::tempPath() + "/brisola-help-test";
    QDir().mkpath(state.exe_dir);
    QFile::remove(state.exe_dir + "/hlp.chm");
    main_screen_services s = services();
    QStringList opened;
    s.open_help_file = [&](const QString& path) { opened << path; };
    TFM_MAIN screen(state, config, s);

    screen.press_code_help();
    EXPECT_EQ(dialogs->shown().last(), "Код сотрудника для входа в рабочий интерфейс");
    // The dialog's mode carries the help text with a "HELP: " prefix.
    EXPECT_TRUE(dialogs->requests().back().mode.startsWith("HELP: Каждый сотрудник имеет персональный код"));
    screen.press_no_internet_help();
    EXPECT_EQ(dialogs->shown().last(), "Нет соединения с личным кабинетом");
    EXPECT_TRUE(dialogs->requests().back().mode.contains("ВНИМАНИЕ! При отсутсвии интернета пропадает связь"));

    screen.press_help();  // no help file: nothing opens
    EXPECT_TRUE(opened.isEmpty());
    QFile help(state.exe_dir + "/hlp.chm");
    // Opening for writing creates an empty file; its presence is enough for press_help to pass the
    // path on.
    ASSERT_TRUE(help.open(QIODevice::WriteOnly));
    help.close();
    screen.press_help();
    EXPECT_EQ(opened, QStringList{state.exe_dir + "/hlp.chm"});
}

// Database-backed start tests, run once per engine instantiated below.
class MainScreenStart : public DbTest {};

TEST_P(MainScreenStart, NeverSynchronisedDatabaseStartsAndSynchronisesWithinASecond) {
    // Only these tables are loaded; the outlet's own data is left out, which the start must
    // notice.
    load_tables({"s_automated_point", "s_clients", "t_workplace", "c_key_bindings"});
    write_setting("base_type", "sqlite");
    if (on_mariadb()) {
        write_setting("base_type", "mysql");
        write_setting("base_user_name", server.user);
        write_setting("base_user_pass", server.password);
        write_setting("server", server.host);
        write_setting("server_port", server.port);
        write_setting("base_name", schema);
    }
    ap_config_struct config;
    TFM_LOGO logo;
    QStringList splash;
    QObject::connect(&logo, &TFM_LOGO::changed,
                     [&] { splash << (logo.visible() ? logo.status() : "hidden"); });
    main_screen_services services;
    services.base = base.get();
    services.logo = &logo;
    std::optional<bool> low_graphics;
    services.apply_low_graphics = [&](bool low) { low_graphics = low; };
    services.partner_lines = [] { return QStringList{"ТОО Партнёр", "+7 700 000 00 00", "help@partner.example"}; };
    bool signed_in_with_database = false;
    services.sign_in = [&] {
        // Notes whether the database was already open when sign-in ran, so connecting must come
        // first.
        signed_in_with_database = base->dbConnect().isOpen();
        return true;
    };
    TFM_MAIN screen(state, config, services);

    ASSERT_TRUE(screen.FormShow());

    EXPECT_TRUE(signed_in_with_database);
    EXPECT_EQ(splash, (QStringList{"Подключение к базе...", "Авторизация в облаке...", "hidden"}));
    // The missing outlet data makes the first synchronisation start after 1000 ms instead of the
    // regular 600000.
    EXPECT_TRUE(state.outlet_data_missing);
    EXPECT_EQ(read_setting("base_type"), on_mariadb() ? "mysql" : "sqlite");
    EXPECT_EQ(read_setting("NotCorectTerminated"), "1");
    EXPECT_TRUE(screen.Timer.isActive());
    EXPECT_EQ(screen.Timer.interval(), 1000);
    EXPECT_FALSE(screen.tmr_chat.isActive());
    EXPECT_TRUE(screen.TimerChekINet.isActive());
    EXPECT_EQ(screen.info_label, " " + state.version_caption + "\r\n Тип базы:" + state.base_type);
    // Partner lines joined by blank lines, each with a leading space.
    EXPECT_EQ(screen.partner_text, " ТОО Партнёр\r\n\r\n +7 700 000 00 00\r\n\r\n help@partner.example");
    // FormShow itself fills c_key_bindings with 27 rows.
    EXPECT_EQ(count_rows("c_key_bindings"), 27);
    // A fresh terminal has "quality_visible" unset, which reads as 0: low-graphics mode.
    EXPECT_EQ(low_graphics, std::optional<bool>(true));
}

TEST_P(MainScreenStart, RefusedSignInEndsTheStart) {
    ap_config_struct config;
    main_screen_services services;
    services.base = base.get();
    services.open_database = [] { return true; };  // the fixture's connection
    services.sign_in = [] { return false; };
    TFM_MAIN screen(state, config, services);
    // A refused sign-in makes FormShow return false, with the main timer left stopped.
    EXPECT_FALSE(screen.FormShow());
    EXPECT_FALSE(screen.Timer.isActive());
    // NE accepts no value at all as well as anything other than "1".
    EXPECT_NE(read_setting("NotCorectTerminated"), "1");
}

// Instantiates the start tests per engine; the server branch above runs only where on_mariadb() is
// true.
BRISOLA_ON_ENGINES(MainScreenStart);

}  // namespace
