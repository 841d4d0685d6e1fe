/*
 * Runs the program inside a terminal process for the runner. Steps arrive through RunnerLink and
 * act on the front window, the program's timers or its clock, and each is answered with "failed"
 * or "ready". received_steps_ and answered_steps_ count steps and answers, and a ready goes out
 * only while some step is still unanswered. A modal window runs its own event loop, so a step can
 * arrive while an earlier one is still inside perform. steps_ stacks these nested steps, and the
 * dispatcher's aboutToBlock reports ready whenever the terminal settles down to wait.
 */
#include "terminal_host.h"

#include <unistd.h>
#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QEventLoop>
#include <QJsonArray>
#include <QRegularExpression>
#include <QTimer>

#include "app/gui/brisola_application.h"
#include "app/gui/terminal.h"
#include "app/instance_lock.h"
#include "app/tfm_main.h"
#include "app/tfm_main_view.h"
#include "cloud/sync_scheduler.h"
#include "data/app_state.h"
#include "data/deployment.h"
#include "data/diag_log.h"
#include "data/formats.h"
#include "data/settings_store.h"
#include "data/tdm_base.h"
#include "recording_dialogs.h"
#include "scenario_clock.h"
#include "screen_steps.h"
#include "step_catalogue.h"
#include "terminal_channel.h"

namespace {

// The name the program's instance lock goes by.
const QString kProgramName = QStringLiteral("brisola_win");

}  // namespace

// aboutToBlock fires whenever any event loop, a modal window's nested one included, is about to
// sleep. This is how a step that opened a window still waiting for the operator gets its ready.
TerminalHost::TerminalHost(RunnerLink& link, ScenarioClock& clock, QObject* parent)
    : QObject(parent), link_(link), clock_(clock) {
    connect(&link_, &RunnerLink::received, this, &TerminalHost::received);
    connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, this,
            &TerminalHost::idle);
}

// These names are the ones the tick step accepts, and the count of finished runs is what wait sync
// measures against.
void TerminalHost::attach(Terminal& terminal) {
    terminal_ = &terminal;
    TFM_MAIN& screen = terminal.main_screen();
    TDM_BASE& base = terminal.base();
    timers_ = {
        {"Timer", &screen.Timer},
        {"tmr_pb", &screen.tmr_pb},
        {"Timer_posua", &screen.Timer_posua},
        {"tmr_chat", &screen.tmr_chat},
        {"TimerReqList", &screen.TimerReqList},
        {"TimerChekINet", &screen.TimerChekINet},
        {"TimerMenuHide", &screen.TimerMenuHide},
        {"TimerReservation", &screen.TimerReservation},
        {"TimerTarifEndSession", &screen.TimerTarifEndSession},
        {"tmr_check_conn", &base.tmr_check_conn},
        {"tmr_update_w_session", &base.tmr_update_w_session},
        {"tmr_upd_emp", &base.tmr_upd_emp},
    };
    connect(&terminal.sync(), &SyncScheduler::run_finished, this, [this] { ++finished_runs_; });
}

// The start-up counts as a step, so the runner gets one ready for it. That ready comes either from
// idle while the login dialog waits, or from here once start returns true. A failed start sends
// nothing here.
bool TerminalHost::run_start(const std::function<bool()>& start) {
    ++received_steps_;
    in_flight step;
    steps_.push_back(&step);
    const bool started = start();
    steps_.pop_back();
    if (started) {
        QCoreApplication::sendPostedEvents();
        report_ready();
    }
    return started;
}

void TerminalHost::received(const QJsonObject& message) {
    QStringList words;
    for (const QJsonValue& word : message.value("step").toArray()) {
        words << word.toString();
    }
    // A message with no step array, or an empty one, is neither counted nor answered. A missing
    // line reads as 0.
    if (words.isEmpty()) {
        return;
    }
    ++received_steps_;
    run_step(words, message.value("line").toInt());
}

void TerminalHost::run_step(const QStringList& words, int line) {
    in_flight step;
    steps_.push_back(&step);
    const QString error = perform(words, step);
    steps_.pop_back();
    if (!error.isEmpty()) {
        // Marking every received step as answered keeps idle from sending a ready after this
        // failure.
        answered_steps_ = received_steps_;
        link_.send({{"failed", error}, {"line", line}});
        return;
    }
    // A step that answered a window of an earlier step lets that step go on (the login dialog closes
    // and the start-up continues): the terminal is idle only once it waits again.
    if (!steps_.empty()) {
        return;
    }
    // Let what the step set off run up to the point where the terminal waits again.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    report_ready();
}

QString TerminalHost::perform(const QStringList& words, in_flight& step) {
    const QString& name = words.at(0);
    const QString arg = words.value(1);
    // The front window is taken once, before the step acts, so a window the step itself opens is
    // not its target.
    QWidget* window = front();
    if (name == "pad") {
        return screen_steps::pad(window, arg);
    }
    if (name == "press") {
        return screen_steps::press(window, arg);
    }
    if (name == "touch") {
        return screen_steps::touch(window, arg);
    }
    if (name == "type") {
        return words.size() == 3 ? screen_steps::type_text(window, arg, words.at(2))
                                 : screen_steps::type_text(window, QString(), arg);
    }
    if (name == "key") {
        return screen_steps::press_key(window, arg);
    }
    if (name == "answer") {
        return screen_steps::answer(window, arg);
    }
    if (name == "keypad") {
        return screen_steps::keypad(window, arg);
    }
    if (name == "keyboard") {
        return screen_steps::keyboard(window, arg);
    }
    if (name == "tick") {
        return tick(arg);
    }
    if (name == "clock") {
        return set_clock(arg);
    }
    // "wait sync" arrives here as "wait" with the argument "sync", and its seconds default to 60.
    if (name == "wait" && arg == "sync") {
        return wait_sync(words.value(2, "60"), step);
    }
    if (name == "wait") {
        const int ms = wait_milliseconds(arg);
        if (ms < 0) {
            return "\"" + arg + "\" is not a time to wait (3, 2.5, 3s or 500ms)";
        }
        wait_for(ms, step, [] { return false; });
        return {};
    }
    if (name == "expect") {
        return screen_steps::expect(window, words.mid(1));
    }
    if (name == "screenshot") {
        return screen_steps::screenshot(terminal_ != nullptr ? &terminal_->view() : nullptr, arg, qEnvironmentVariable("BRISOLA_SCENARIO_SHOTS"));
    }
    return "the terminal does not know the step \"" + name + "\"";
}

// Runs the event loop until `done` or the time is up; the runner hears nothing meanwhile unless a
// modal window opens and waits for the operator.
void TerminalHost::wait_for(int milliseconds, in_flight& step, const std::function<bool()>& done) {
    // When the condition is already met, the function returns without a loop, and own_wait is
    // never set.
    if (done()) {
        return;
    }
    QEventLoop loop;
    QTimer check;
    // done is polled every 20 ms, so a met condition ends the wait at most about that late. The
    // single shot ends it at the limit in any case.
    connect(&check, &QTimer::timeout, &loop, [&] {
        if (done()) {
            loop.quit();
        }
    });
    check.start(20);
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    // aboutToBlock keeps firing while this loop runs. own_wait and the modal window recorded here
    // let waiting_on_own_loop hold back those readies.
    step.own_wait = true;
    step.modal_at_wait = QApplication::activeModalWidget();
    loop.exec();
    step.own_wait = false;
}

QString TerminalHost::wait_sync(const QString& seconds, in_flight& step) {
    const int ms = wait_milliseconds(seconds);
    if (ms < 0) {
        return "\"" + seconds + "\" is not a number of seconds";
    }
    // Each wait sync consumes the runs finished so far. With finished_runs_ at 3 and awaited_runs_
    // at 2, it returns at once and sets awaited_runs_ to 3, so the next wait sync needs a fourth
    // run.
    wait_for(ms, step, [this] { return finished_runs_ > awaited_runs_; });
    if (finished_runs_ > awaited_runs_) {
        awaited_runs_ = finished_runs_;
        return {};
    }
    return "no synchronisation ended within " + QString::number(ms / 1000.0) + " s" +
           (terminal_->sync().running() ? " (one is still running)" : " (none is running)");
}

QString TerminalHost::tick(const QString& name) {
    // An unknown name makes value return a null pointer, and the reply lists the known names
    // sorted.
    QTimer* timer = timers_.value(name);
    if (timer == nullptr) {
        QStringList names = timers_.keys();
        names.sort();
        return "no timer \"" + name + "\" (the timers are " + names.join(", ") + ")";
    }
    // One tick, as if the interval had passed; the timer keeps its own schedule.
    if (!QMetaObject::invokeMethod(timer, "timeout", Qt::DirectConnection)) {
        return "the timer \"" + name + "\" could not be ticked";
    }
    return {};
}

QString TerminalHost::set_clock(const QString& at) {
    // "real" hands the clock a null QDateTime. Any other text must be an ISO date and time.
    if (at == "real") {
        clock_.set(QDateTime());
        return {};
    }
    const QDateTime time = QDateTime::fromString(at, Qt::ISODate);
    if (!time.isValid()) {
        return "\"" + at + "\" is not a time";
    }
    clock_.set(time);
    return {};
}

void TerminalHost::idle() {
    report_ready();
}

bool TerminalHost::waiting_on_own_loop() const {
    // Only the innermost step with a wait of its own decides. Ready stays back while the active
    // modal window is still the one active when that wait began, and goes out once another window,
    // or none, is active.
    for (auto it = steps_.rbegin(); it != steps_.rend(); ++it) {
        if ((*it)->own_wait) {
            return QApplication::activeModalWidget() == (*it)->modal_at_wait;
        }
    }
    return false;
}

void TerminalHost::report_ready() {
    // quitting_ silences the terminal once it ends, and equal counters mean every step already has
    // its answer.
    if (quitting_ || answered_steps_ >= received_steps_ || waiting_on_own_loop()) {
        return;
    }
    answered_steps_ = received_steps_;
    QJsonObject ready{{"ready", true}};
    // The files as they are open now: the program renames them after the workplace login at exit.
    if (terminal_ != nullptr && terminal_->base().dbConnect().isOpen()) {
        ready.insert("database", terminal_->base().dbConnect().databaseName());
        ready.insert("log_database", terminal_->base().dbLogs().databaseName());
    }
    link_.send(ready);
}

QWidget* TerminalHost::front() const {
    return screen_steps::front_window(terminal_ != nullptr ? &terminal_->view() : nullptr);
}

int run_terminal_process(int& argc, char** argv, const QString& clock) {
    BrisolaApplication app(argc, argv);
    RunnerLink link;
    // The runner went away: nobody is left to act, so the terminal ends as a crash would end it.
    QObject::connect(&link, &RunnerLink::closed, [] { ::_exit(0); });
    // Each diagnostic line goes to the runner without its leading number, so "12) text" is sent as
    // "text".
    QObject::connect(&DiagList::instance(), &DiagList::line_added, &link, [&link](const QString& line) {
        static const QRegularExpression number(R"(^\d+\) )");
        link.send({{"diag", QString(line).remove(number)}});
    });

    app_state& state = current_app_state();
    state.exe_dir = qEnvironmentVariable("BRISOLA_SCENARIO_PROGRAM_DIR");
    set_deployment(Deployment(deployment_file_path(state.exe_dir)));
    install_settings_store(
        std::make_shared<SettingsStore>(default_settings_folder(), deployment().scramble_key()));
    auto scenario_clock = std::make_shared<ScenarioClock>();
    // An empty or unparsable clock text gives an invalid QDateTime, the same value set_clock
    // passes for "real".
    scenario_clock->set(QDateTime::fromString(clock, Qt::ISODate));
    set_app_clock(scenario_clock);
    TerminalHost host(link, *scenario_clock);

    InstanceLock lock;
    const InstanceLock::result locked = lock.acquire(default_settings_folder(), kProgramName);
    // A lock that cannot be taken is reported as the error box the program would show, and then as
    // an end at start, without any event loop.
    if (locked != InstanceLock::result::acquired) {
        const QString text = locked == InstanceLock::result::already_running ? "Программа уже запущена"
                                                                             : "Невозможно создать мьютекс";
        link.send({{"dialog", QJsonObject{{"kind", "box"}, {"title", "Ошибка"}, {"text", text}}}});
        link.send({{"ended", "start"}});
        return 0;
    }

    set_format_settings();
    state.file_version = BrisolaApplication::file_version();

    RecordingDialogs dialogs(link);
    Terminal::options options;
    options.dialogs = &dialogs;
    // The program's own quit first marks the host as quitting, so nothing more is answered, and
    // then ends the event loop.
    options.quit = [&host] {
        host.quitting();
        QCoreApplication::exit(0);
    };
    Terminal terminal(state, options);
    dialogs.set_main_window(&terminal.view());
    // attach runs before the start, so the timer names and the sync counter are in place for steps
    // that arrive during start-up.
    host.attach(terminal);

    // As the program does: the start-up runs before the event loop, so closing the login dialog (the
    // only window then) does not count as closing the last window.
    const bool started = host.run_start([&terminal] { return terminal.start(); });
    if (!started) {
        host.quitting();
        link.send({{"ended", "start"}});
        return 0;
    }
    const int code = app.exec();
    // Whatever ended the event loop, the terminal goes now: no step is taken or answered any more.
    host.quitting();
    terminal.stop();
    // A normal exit renames the SQLite files after the workplace login; they can be read afterwards.
    link.send({{"ended", "exit"},
               {"database", state.base_type == "sqlite" ? state.exe_dir + "/" + state.db_file_name
                                                        : terminal.base().definition().database},
               {"log_database", terminal.base().log_db_path()}});
    return code;
}
