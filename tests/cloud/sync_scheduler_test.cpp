/*
 * Drives SyncScheduler end to end against the simulated cloud over HTTP. The terminal is signed in
 * as the demo cafe and the local database starts with only its configuration table. A
 * RecordingDisplay records every display call in order and forwards each one to a main screen when
 * one is attached. The scheduler works on its own thread, so the test thread turns its event loop
 * until run_finished, as the program does. The tests cover a full run's display order and effects,
 * a refused second start, off_sync, the who_sync owner, sign-in failures, a run with no data, the
 * iteration counter, runs for named tables, stop, and orders saved during a run.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <QTimer>
#include <memory>

#include "app/operator_login.h"
#include "app/tfm_main.h"
#include "cloud/sync_scheduler.h"
#include "cloud/tdm_http.h"
#include "data/c_base.h"
#include "data/diag_lines.h"
#include "data/diag_log.h"
#include "data/formats.h"
#include "data/outlet_config.h"
#include "data/settings_store.h"
#include "support/cloud_db_fixture.h"

namespace {
// The diagnostic lines that open and close a run, and the line written when the account check
// fails.
const QString kStarted = "Синхронизация началась...";
const QString kEnded = "Синхронизация закончилась...";
const QString kAccountCheckFailed = "Ошибка при проверке соединения с аккаунтом... ";
const QString kDataPath = "/front/php_local/getDataToLocal.php";
const QString kNeedPath = "/front/php_local/need_download.php";
const QString kStatisticPath = "/front/php_local/statistic.php";

// Records every call in order, knows whether the display is on and passes the calls on to a screen
// when one is given.
class RecordingDisplay : public SyncDisplay {
public:
    void updateStatus(bool running) override {
        calls << (running ? "status on" : "status off");
        on = running;
        // Only an "off" call records whether the scheduler still reports running, which shows the
        // display goes off before the thread ends.
        thread_existed_at_off = running ? thread_existed_at_off : scheduler && scheduler->running();
        if (screen) {
            screen->updateStatus(running);
        }
    }
    void show_sync_stage(const QString& stage) override {
        calls << "stage " + stage;
        if (screen) {
            screen->show_sync_stage(stage);
        }
    }
    void set_outlet_names(const QString& outlet, const QString& workplace) override {
        calls << "names " + outlet + "|" + workplace;
        if (screen) {
            screen->set_outlet_names(outlet, workplace);
        }
    }
    void hide_no_internet() override {
        calls << "internet";
        if (screen) {
            screen->hide_no_internet();
        }
    }
    void show_last_sync(const QString& text) override {
        calls << "last sync";
        last_sync = text;
        if (screen) {
            screen->show_last_sync(text);
        }
    }
    void sync_ended() override {
        calls << "ended";
        if (screen) {
            screen->sync_ended();
        }
    }

    QStringList calls;
    QString last_sync;
    bool on = false;
    bool thread_existed_at_off = false;
    // Set by make_scheduler so updateStatus can ask whether the run still exists.
    const SyncScheduler* scheduler = nullptr;
    // Null leaves the calls only recorded.
    SyncDisplay* screen = nullptr;
};

// A terminal signed in to the simulated cloud with a synchronisation scheduler that reports to a
// recording display. The local database is new: only the configuration table exists.
class SyncSchedulerTest : public CloudDbTest {
protected:
    void SetUp() override {
        set_up_cloud(SimulatorFixture::http);
        // When the cloud fixture is not ready, SetUp stops here and leaves http and the scheduler
        // unset.
        if (!ready()) {
            return;
        }
        // The logs database must be open because each run's upload context carries it alongside
        // the main connection.
        ASSERT_TRUE(base->connectToLogsDb());
        state.cloud_base = sim.base_url();
        // Requests go to the simulator's base URL with no suffix.
        state.cloud_suffix.clear();
        http = std::make_unique<TDM_HTTP>(state);
        cafe = demo_account::cafe();
        QString response;
        // A real sign-in through HTTP gives the runs a session to work with, and the response is
        // printed if it fails.
        ASSERT_TRUE(http->tryLogin(db(), cafe.login, false, response, false, cafe.password))
            << response.toStdString();
        scheduler = make_scheduler();
        // Cleared so each test sees only its own run's diagnostic lines.
        DiagList::instance().clear();
    }

    void TearDown() override {
        // The scheduler was built from http, base, state and config, so it goes first.
        scheduler.reset();
        http.reset();
        sim.stop();
        DbTest::TearDown();
    }

    std::unique_ptr<SyncScheduler> make_scheduler() {
        auto made = std::make_unique<SyncScheduler>(*base, *http, state, config);
        made->set_display(&display);
        // Lets the display ask this scheduler whether it is still running.
        display.scheduler = made.get();
        return made;
    }

    // Keeps this thread's event loop turning, as the program does, until the run has ended.
    bool wait_for_end(SyncScheduler& which) {
        // A scheduler that is not running returns at once.
        if (which.running()) {
            QEventLoop loop;
            QTimer limit;
            limit.setSingleShot(true);
            QObject::connect(&which, &SyncScheduler::run_finished, &loop, &QEventLoop::quit);
            QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
            // The loop quits on run_finished or after 120 s. In the second case the run is still
            // going and the method returns false.
            limit.start(120000);
            loop.exec();
        }
        return !which.running();
    }
    // A refused start is reported as false without waiting.
    bool run_once() { return scheduler->start() && wait_for_end(*scheduler); }

    // The run's opening and closing lines of the diagnostic list, in order.
    static QStringList run_lines() {
        QStringList lines;
        for (const QString& text : diag_texts()) {
            if (text == kStarted || text == kEnded) {
                lines << text;
            }
        }
        return lines;
    }
    QString option(const QString& key) { return get_option(key, "<none>", db()); }
    static QString last_sync(const QString& received, const QString& sent) {
        // Builds the two-line text shown after a run, each line ending in CRLF.
        return "  Данные получены:    " + received + "\r\n" + "  Данные отправлены: " + sent + "\r\n";
    }

    std::unique_ptr<TDM_HTTP> http;
    demo_login cafe;
    ap_config_struct config;
    RecordingDisplay display;
    std::unique_ptr<SyncScheduler> scheduler;
};
BRISOLA_ON_ENGINES(SyncSchedulerTest);

TEST_P(SyncSchedulerTest, FullRunFillsANewDatabaseAndItsDataTakeEffect) {
    main_screen_services services;
    TFM_MAIN screen(state, config, services);
    display.screen = &screen;
    // A short interval here lets the test see the run set the regular period.
    screen.Timer.setInterval(1000);
    // Before the run the new database holds no outlet data.
    EXPECT_EQ(load_outlet_config(db(), state, config), "Данные отсутствуют.");
    struct upload_call {
        bool own_thread;
        bool db_open;
        bool logs_open;
    };
    QList<upload_call> uploads;
    // Records for each upload whether it ran off the main thread and whether both connections it
    // got were open.
    scheduler->set_upload([&uploads](const sync_upload_context& run) {
        uploads.append({QThread::currentThread() != QCoreApplication::instance()->thread(), run.db.isOpen(),
                        run.logs.isOpen()});
    });

    int items_seen_after_download = -1;
    // Records the item count seen through the connection handed to the after-download step.
    scheduler->set_after_download([&](QSqlDatabase db, const QString&) {
        QSqlQuery items(db);
        items_seen_after_download =
            items.exec("SELECT count(*) FROM s_items") && items.next() ? items.value(0).toInt() : -1;
    });

    ASSERT_TRUE(run_once());

    // The display order: on, names, internet hidden, the three stage names, the last-sync text,
    // off, then ended.
    EXPECT_EQ(display.calls,
              (QStringList{"status on", "names Кафе Берёзка|Касса кафе", "internet", "stage Получение данных",
                           "stage Отправка данных", "stage Удаление чеков из прошлых смен", "last sync",
                           "status off", "ended"}));
    EXPECT_EQ(run_lines(), (QStringList{kStarted, kEnded}));
    EXPECT_EQ(count_rows("s_automated_point"), 3);
    EXPECT_GT(count_rows("s_items"), 0);
    // The received time is the fixture clock's now, and the sent part shows the no-data text.
    EXPECT_EQ(display.last_sync, last_sync(format_date_time(clock->now()), "НЕТ ДАННЫХ"));
    ASSERT_EQ(uploads.size(), 1);
    EXPECT_TRUE(uploads[0].own_thread);
    EXPECT_TRUE(uploads[0].db_open);
    EXPECT_TRUE(uploads[0].logs_open);
    EXPECT_EQ(items_seen_after_download, count_rows("s_items"));
    // The new local database is reported once, not at every run.
    EXPECT_EQ(count_rows("z_strange_actions", "action = 11"), 1);

    // The main screen: display off, animation stopped, last-synchronisation text and regular period.
    EXPECT_FALSE(screen.progress_visible);
    EXPECT_FALSE(screen.tmr_pb.isActive());
    EXPECT_EQ(screen.last_sync_text, display.last_sync);
    EXPECT_EQ(screen.outlet_name, "Кафе Берёзка");
    // 600000 ms is the ten-minute period the screen returns to.
    EXPECT_EQ(screen.Timer.interval(), 600000);

    // The outlet configuration was loaded again, so operator codes now reach the role panel.
    EXPECT_FALSE(state.outlet_data_missing);
    EXPECT_EQ(config.menu_id, 1);
    OperatorLogin login(*base, state, config, screen);
    // Employee code 5 works only because the run reloaded the outlet configuration. The role panel
    // then lists interfaces 2, 3 and 5.
    EXPECT_TRUE(login.checkPassword(demo_account::employee_code(5)));
    EXPECT_TRUE(screen.role_panel_visible);
    QStringList roles;
    for (const role_entry& role : screen.roles) {
        roles << QString::number(role.interface_code);
    }
    EXPECT_EQ(roles, (QStringList{"2", "3", "5"}));
    EXPECT_TRUE(dialogs->shown().isEmpty()) << dialogs->shown().join(" | ").toStdString();

    // The next run sends the usage statistics, now that their table exists, and reports no new database.
    ASSERT_TRUE(run_once());
    // The statistics go out only on the second run, and the new-database action stays at one row.
    EXPECT_EQ(sim->request_count(kStatisticPath), 1);
    EXPECT_EQ(count_rows("z_strange_actions", "action = 11"), 1);
    EXPECT_EQ(uploads.size(), 2);
}

TEST_P(SyncSchedulerTest, StartWhileARunExistsStartsNothingAndLeavesTheDisplayOn) {
    ASSERT_TRUE(scheduler->start());
    EXPECT_TRUE(display.on);
    EXPECT_TRUE(state.sync_running);

    // The thread cannot get past its first screen change until this thread turns its event loop.
    EXPECT_FALSE(scheduler->start());
    EXPECT_TRUE(scheduler->running());
    EXPECT_TRUE(display.on);
    EXPECT_EQ(display.calls.count("status on"), 1);

    ASSERT_TRUE(wait_for_end(*scheduler));
    EXPECT_FALSE(display.on);
    // The display went off while the scheduler still reported running.
    EXPECT_TRUE(display.thread_existed_at_off) << "the display goes off while the thread still exists";
    EXPECT_FALSE(state.sync_running);
    EXPECT_EQ(display.calls.count("status off"), 1);
    EXPECT_EQ(run_lines(), (QStringList{kStarted, kEnded}));
}

TEST_P(SyncSchedulerTest, OffSyncKeepsTheTimerAndTheButtonFromStartingARun) {
    // With off_sync set, neither the timer tick nor a confirmed button press may start a run.
    state.off_sync = 1;
    main_screen_services services;
    services.base = base.get();
    services.start_sync = [this] { scheduler->start(); };
    TFM_MAIN screen(state, config, services);
    const int requests = sim->request_log().size();

    screen.run_sync_timer_tick();
    // Queues a yes answer to the confirmation the button shows.
    dialogs->answer(true, "Внимание! Будет проведена синхронизация данных");
    screen.press_sync();

    EXPECT_FALSE(scheduler->running());
    EXPECT_FALSE(state.sync_running);
    EXPECT_TRUE(display.calls.isEmpty()) << display.calls.join(" | ").toStdString();
    // Lets any queued start happen before the request count is compared.
    QCoreApplication::processEvents();
    EXPECT_EQ(sim->request_log().size(), requests);
    EXPECT_EQ(read_setting("sync_iteration", "<none>"), "<none>") << "nothing was written";
    EXPECT_TRUE(screen.Timer.isActive()) << "the timer keeps firing";
}

TEST_P(SyncSchedulerTest, SyncOwnerDecidesOnASharedDatabaseOnly) {
    struct owner_case {
        const char* title;
        QString who_sync;  // empty: no row
        bool starts_on_mysql;
        QString who_sync_after;
    };
    // On MariaDB a run starts only when who_sync is 11 (this workplace in these cases) or empty,
    // and an empty owner is claimed. On SQLite every run starts and who_sync is left as it was.
    const owner_case cases[] = {
        {"another workplace owns it", "99", false, "99"},
        {"this workplace owns it", "11", true, "11"},
        {"nobody yet: this workplace claims it", "", true, "11"},
    };
    for (const owner_case& c : cases) {
        SCOPED_TRACE(c.title);
        exec("DELETE FROM c_base WHERE key_name = 'who_sync'");
        if (!c.who_sync.isEmpty()) {
            ASSERT_TRUE(set_option("who_sync", c.who_sync, db()));
        }
        display.calls.clear();

        const bool started = scheduler->start();

        // A file of its own always belongs to this workplace.
        EXPECT_EQ(started, on_mariadb() ? c.starts_on_mysql : true);
        EXPECT_EQ(display.on, started);
        EXPECT_EQ(option("who_sync"),
                  on_mariadb() ? c.who_sync_after : (c.who_sync.isEmpty() ? "<none>" : c.who_sync));
        ASSERT_TRUE(wait_for_end(*scheduler));
        EXPECT_FALSE(display.on);
    }
}

TEST_P(SyncSchedulerTest, LoginFailureEndsTheRunWithTheDisplayOff) {
    struct failure_case {
        const char* title;
        bool remembered_login;
        bool refused;
        bool signs_in;
    };
    const failure_case cases[] = {
        {"session expired, no remembered login", false, false, false},
        {"session expired, remembered password refused", true, true, false},
        {"session expired, remembered password signs in again", true, false, true},
    };
    for (const failure_case& c : cases) {
        SCOPED_TRACE(c.title);
        write_setting("saveLogin", c.remembered_login ? "1" : "0");
        write_setting("login", c.remembered_login ? cafe.login : "");
        write_setting("pass", c.remembered_login ? cafe.password : "");
        // An empty message means the simulator does not refuse.
        sim->set_refusal_message(c.refused ? "Доступ закрыт" : "");
        sim->expire_sessions();
        DiagList::instance().clear();
        display.calls.clear();
        const int loads = sim->request_count(kNeedPath);

        ASSERT_TRUE(run_once());

        EXPECT_FALSE(display.on);
        EXPECT_FALSE(state.sync_running);
        EXPECT_EQ(run_lines(), (QStringList{kStarted, kEnded}));
        const QStringList texts = diag_texts();
        if (c.signs_in) {
            EXPECT_EQ(sim->request_count(kNeedPath), loads + 1);
            EXPECT_TRUE(display.calls.contains("last sync"));
        } else {
            // The line just before the last run end is the account-check failure.
            const qsizetype end = texts.lastIndexOf(kEnded);
            ASSERT_GT(end, 0);
            EXPECT_EQ(texts[end - 1], kAccountCheckFailed);
            EXPECT_EQ(display.calls,
                      (QStringList{"status on", "names Кафе Берёзка|Касса кафе", "status off", "ended"}));
            // No need-download request was made, so the run stopped before its data steps.
            EXPECT_EQ(sim->request_count(kNeedPath), loads) << "no data step ran";
        }
    }
}

TEST_P(SyncSchedulerTest, RunWithoutAnyReceivedTableShowsNotReceived) {
    simulator_fault empty;
    empty.what = simulator_fault::kind::empty_body;
    // Every data request returns an empty body, so no table is received.
    sim->set_fault(kDataPath, empty);

    ASSERT_TRUE(run_once());

    // The received part shows the not-received text and no received stamp is stored.
    EXPECT_EQ(display.last_sync, last_sync("НЕ ПОЛУЧЕНО", "НЕТ ДАННЫХ"));
    EXPECT_EQ(option("dt_recieved"), "<none>");
    EXPECT_GT(sim->request_count(kDataPath), 0);
    EXPECT_TRUE(state.outlet_data_missing) << "still nothing to configure the outlet from";
}

TEST_P(SyncSchedulerTest, IterationCyclesAcrossRunsAndSurvivesARestart) {
    QList<int> iterations{scheduler->iteration()};
    QList<int> clients;
    for (int run = 0; run < 3; ++run) {
        ASSERT_TRUE(run_once());
        iterations << scheduler->iteration();
        clients << count_rows("s_clients");
        EXPECT_EQ(read_setting("sync_iteration"), QString::number(scheduler->iteration()));
    }
    // The counter starts at 0 and goes to 1, 2, then back to 1, and each value is written to the
    // sync_iteration setting.
    EXPECT_EQ(iterations, (QList<int>{0, 1, 2, 1}));
    EXPECT_EQ(clients[0], 0) << "the first run leaves the clients for later";
    EXPECT_GT(clients[1], 0);

    scheduler = make_scheduler();
    // A new scheduler reads the stored 1 back and the next run moves it to 2.
    EXPECT_EQ(scheduler->iteration(), 1);
    ASSERT_TRUE(run_once());
    EXPECT_EQ(scheduler->iteration(), 2);

    // An empty or non-numeric stored value starts the counter at 0.
    for (const char* unreadable : {"", "два"}) {
        write_setting("sync_iteration", unreadable);
        EXPECT_EQ(make_scheduler()->iteration(), 0) << unreadable;
    }
}

TEST_P(SyncSchedulerTest, RunForNamedTablesReloadsThemWhole) {
    ASSERT_TRUE(run_once());
    ASSERT_EQ(option("s_items"), "2024-03-01 00:00:00");
    int ticks = 0;
    scheduler->set_timer_tick([&ticks] { ++ticks; });

    // With a timer tick set, the request calls it once instead of starting a run. true keeps the
    // stamps.
    EXPECT_TRUE(scheduler->run_for_tables({"s_items", "s_organizations"}, true));
    EXPECT_EQ(ticks, 1);
    EXPECT_EQ(option("s_items"), "2024-03-01 00:00:00") << "stamps kept";

    // false empties the named tables' stamps only, and s_employee keeps its stamp.
    EXPECT_TRUE(scheduler->run_for_tables({"s_items", "s_organizations"}, false));
    EXPECT_EQ(ticks, 2);
    EXPECT_EQ(option("s_items"), "");
    EXPECT_EQ(option("s_organizations"), "");
    EXPECT_EQ(option("s_employee"), "2024-03-01 00:00:00");

    // Without a timer the run starts at once and loads the emptied tables whole.
    const int items = count_rows("s_items");
    exec("DELETE FROM s_items");
    // The new scheduler has no timer tick, so the run starts at once and reloads the emptied table
    // in full.
    scheduler = make_scheduler();
    EXPECT_TRUE(scheduler->run_for_tables({"s_items"}, false));
    ASSERT_TRUE(scheduler->running());
    ASSERT_TRUE(wait_for_end(*scheduler));
    EXPECT_EQ(count_rows("s_items"), items);

    // Without c_base the stamps cannot be cleared. The call returns false, starts nothing and logs
    // one error that lists the tables joined by CRLF inside quotes.
    exec("DROP TABLE c_base");
    DiagList::instance().clear();
    EXPECT_FALSE(scheduler->run_for_tables({"s_items", "t_receipt"}, false));
    EXPECT_FALSE(scheduler->running());
    const QStringList errors = diag_texts().filter("Ошибка при вызове синхронизации для ");
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].startsWith("Ошибка при вызове синхронизации для \"s_items\r\nt_receipt\" \r\n"))
        << errors[0].toStdString();
}

TEST_P(SyncSchedulerTest, StopWaitsForTheRunAndEndsItAsUsual) {
    int finished = 0;
    QObject::connect(scheduler.get(), &SyncScheduler::run_finished, [&finished] { ++finished; });
    ASSERT_TRUE(scheduler->start());

    // No event loop turns here: stop serves the thread's hand-overs itself.
    scheduler->stop();

    EXPECT_FALSE(scheduler->running());
    EXPECT_FALSE(state.sync_running);
    EXPECT_FALSE(display.on);
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(display.calls.last(), "ended");
    QCoreApplication::processEvents();
    EXPECT_EQ(run_lines().last(), kEnded);
    // Processing the queued events later does not raise the finished count again.
    EXPECT_EQ(finished, 1) << "the queued end of the same run does nothing more";
    EXPECT_EQ(sim->request_count(kNeedPath), 0) << "the remaining steps were skipped";
}

// The user-interface thread keeps saving orders while a run creates the structure and loads every
// table: nothing is lost and nobody gives up on a lock.
TEST_P(SyncSchedulerTest, OrdersSavedDuringARunAreAllKept) {
    load_tables({"d_order", "t_order"});
    ASSERT_TRUE(scheduler->start());
    int saved = 0;
    QStringList failures;
    // Saves orders on this thread, each in its own transaction, for as long as the run lasts.
    while (scheduler->running()) {
        if (!base->begin_transaction()) {
            failures << "begin";
            break;
        }
        const QString idout = QString::number(saved + 1);
        QSqlQuery order(db());
        QSqlQuery line(db());
        // The comma expressions bind the idout and then execute, so the chain stops at the first
        // failing step.
        const bool written =
            order.prepare("INSERT INTO d_order (idout, wpid, totalsum) VALUES (?, 11, 10)") &&
            (order.addBindValue(idout), order.exec()) &&
            line.prepare(
                "INSERT INTO t_order (orderid, itemid, quantity, price, sum) "
                "SELECT id, 1101, 1, 10, 10 FROM d_order WHERE idout = ?") &&
            (line.addBindValue(idout), line.exec());
        // On a failed write or commit the transaction is rolled back, the error is kept and the
        // loop stops.
        if (!written || !base->commit_transaction()) {
            failures << order.lastError().text() + line.lastError().text();
            base->rollback_transaction();
            break;
        }
        ++saved;
        // Turning the event loop lets the run's hand-overs to this thread proceed. Without it the
        // run could not finish.
        QCoreApplication::processEvents();
    }
    ASSERT_TRUE(wait_for_end(*scheduler));

    EXPECT_TRUE(failures.isEmpty()) << failures.join(" | ").toStdString();
    EXPECT_GT(saved, 0);
    EXPECT_EQ(count_rows("d_order"), saved);
    EXPECT_EQ(count_rows("t_order"), saved);
    EXPECT_EQ(count_rows("s_automated_point"), 3);
    EXPECT_EQ(option("s_items"), "2024-03-01 00:00:00") << "the table was loaded whole";
    // Neither a lock the sync thread gave up on nor a table load that failed.
    for (const QString& trouble : {QString("database is locked"), QString("Lock wait timeout"),
                                   QString("Deadlock"), QString("на вставку в ")}) {
        const QStringList lines = diag_texts().filter(trouble, Qt::CaseInsensitive);
        EXPECT_TRUE(lines.isEmpty()) << lines.join(" | ").toStdString();
    }
    EXPECT_TRUE(dialogs->shown().isEmpty()) << dialogs->shown().join(" | ").toStdString();
}

}  // namespace
