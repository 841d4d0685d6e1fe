/*
 * Runs one terminal process for a scenario slot and keeps what it reported across restarts. start
 * and perform write to the process, then wait_reply polls both pipes until a "ready" or "failed"
 * message arrives or the process ends. read_lines sends stderr and non-channel stdout lines to the
 * capped output list, and passes channel messages to take, which fills dialogs, popups, diag and
 * the database paths. After an end, note_end reads what is left in the pipes and sets ended_how_;
 * settle_end does this lazily, before a start, step or drain.
 */
#include "terminal_slot.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QJsonArray>

#include "terminal_channel.h"

namespace {
// output keeps only this many of the latest lines; note_output drops the oldest beyond it.
constexpr int kOutputLines = 40;
}

// mkpath also succeeds on folders that already exist, so a slot can be set up over an earlier
// run's folder.
TerminalSlot::TerminalSlot(int number, QString folder) : number_(number), folder_(std::move(folder)) {
    for (const char* sub : {"program", "config", "data", "documents", "home", "runtime"}) {
        QDir().mkpath(folder_ + "/" + sub);
    }
    // Only the owner may use the folder that becomes XDG_RUNTIME_DIR.
    QFile::setPermissions(folder_ + "/runtime",
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

TerminalSlot::~TerminalSlot() {
    kill();
}

bool TerminalSlot::running() const {
    return process_ && process_->state() != QProcess::NotRunning;
}

QString TerminalSlot::start(const QString& program, const QProcessEnvironment& environment,
                            const QString& clock) {
    if (running()) {
        return QString("terminal %1 is running already").arg(number_);
    }
    // Settles the previous run's end before its QProcess is replaced, so its last messages still
    // reach the journals.
    settle_end();
    process_ = std::make_unique<QProcess>();
    // Every path variable points into this slot's folder, so terminals never share settings, data
    // or home.
    QProcessEnvironment env = environment;
    env.insert("BRISOLA_SCENARIO_PROGRAM_DIR", program_dir());
    env.insert("BRISOLA_CONFIG_DIR", config_dir());
    env.insert("BRISOLA_DATA_DIR", folder_ + "/data");
    env.insert("BRISOLA_DOCUMENTS_DIR", folder_ + "/documents");
    env.insert("HOME", folder_ + "/home");
    env.insert("XDG_RUNTIME_DIR", folder_ + "/runtime");
    process_->setProcessEnvironment(env);
    process_->setWorkingDirectory(program_dir());
    QStringList arguments{"--terminal"};
    if (!clock.isEmpty()) {
        arguments << "--clock" << clock;
    }
    // ended_how_ stays empty while this run is alive; settle_end relies on that to run note_end
    // once.
    ended_how_.clear();
    ended_reported_.clear();
    killed_ = false;
    process_->start(program, arguments);
    // 30 s to launch, then up to 120 s for the start-up to reach its first "ready".
    if (!process_->waitForStarted(30000)) {
        return "the terminal process did not start: " + process_->errorString();
    }
    ever_started_ = true;
    // A start-up that gives up ends the process: an outcome the scenario may expect, not a failure.
    return wait_reply(120000);
}

QString TerminalSlot::perform(const QStringList& words, int line, int timeout_ms) {
    settle_end();
    if (!running()) {
        return QString("terminal %1 is not running").arg(number_) +
               (ended_how_.isEmpty() ? QString() : " (it ended: " + ended_how_ + ")");
    }
    QJsonArray list;
    for (const QString& word : words) {
        list.append(word);
    }
    process_->write(terminal_channel::encode({{"step", list}, {"line", line}}));
    return wait_reply(timeout_ms);
}

// Waits in slices of at most 200 ms so an end is noticed even when the process prints nothing. A
// reply read before the end wins; an end returns empty and leaves the outcome in ended_how_. With
// 5000 ms the timeout text says "within 5 s".
QString TerminalSlot::wait_reply(int timeout_ms) {
    QDeadlineTimer deadline(timeout_ms);
    for (;;) {
        QString reply;
        if (read_lines(&reply)) {
            return reply;
        }
        if (process_->state() == QProcess::NotRunning) {
            note_end();
            return {};
        }
        if (deadline.hasExpired()) {
            return QString("terminal %1 did not become idle within %2 s").arg(number_).arg(timeout_ms / 1000);
        }
        process_->waitForReadyRead(int(qMin<qint64>(deadline.remainingTime(), 200)));
    }
}

bool TerminalSlot::read_lines(QString* reply) {
    process_->setReadChannel(QProcess::StandardError);
    while (process_->canReadLine()) {
        note_output(process_->readLine());
    }
    process_->setReadChannel(QProcess::StandardOutput);
    bool replied = false;
    // Stops at the first reply, so later lines stay buffered for the next call.
    while (!replied && process_->canReadLine()) {
        const QByteArray line = process_->readLine();
        QJsonObject message;
        if (terminal_channel::decode(line, &message)) {
            take(message, reply, &replied);
        } else {
            note_output(line);
        }
    }
    return replied;
}

QString TerminalSlot::drain() {
    settle_end();
    if (!running()) {
        return {};
    }
    // A zero wait only pulls what is already in the pipe, without blocking.
    process_->waitForReadyRead(0);
    QString reply;
    QString failure;
    // Each pass stops at one reply, so it repeats until none is left; a later "ready" clears reply
    // but never the failure kept from an earlier pass.
    while (read_lines(&reply)) {
        if (!reply.isEmpty()) {
            failure = reply;
        }
    }
    return failure;
}

void TerminalSlot::take(const QJsonObject& message, QString* reply, bool* replied) {
    // Only "ready" and "failed" end a wait; the other kinds are journaled, and messages with no
    // known key are dropped.
    if (message.contains("ready")) {
        if (message.contains("database")) {
            database = message.value("database").toString();
            log_database = message.value("log_database").toString();
        }
        reply->clear();
        *replied = true;
    } else if (message.contains("failed")) {
        *reply = message.value("failed").toString();
        *replied = true;
    } else if (message.contains("dialog")) {
        dialogs.push_back(message.value("dialog").toObject());
    } else if (message.contains("popup")) {
        popups.push_back(message.value("popup").toObject());
    } else if (message.contains("diag")) {
        diag << message.value("diag").toString();
    } else if (message.contains("ended")) {
        // The reported word is used only if the process then exits normally with code 0.
        ended_reported_ = message.value("ended").toString();
        if (message.contains("database")) {
            database = message.value("database").toString();
            log_database = message.value("log_database").toString();
        }
    }
}

void TerminalSlot::note_output(const QByteArray& line) {
    output << QString::fromUtf8(line).trimmed();
    while (output.size() > kOutputLines) {
        output.removeFirst();
    }
}

void TerminalSlot::note_end() {
    // What is left in the pipes after the end still counts.
    process_->setReadChannel(QProcess::StandardOutput);
    // The piece after the last newline is empty and is skipped; replies found here are dropped, as
    // no step waits for them.
    for (const QByteArray& line : process_->readAllStandardOutput().split('\n')) {
        QJsonObject message;
        QString ignored;
        bool replied = false;
        if (terminal_channel::decode(line, &message)) {
            take(message, &ignored, &replied);
        } else if (!line.trimmed().isEmpty()) {
            note_output(line);
        }
    }
    for (const QByteArray& line : process_->readAllStandardError().split('\n')) {
        if (!line.trimmed().isEmpty()) {
            note_output(line);
        }
    }
    // killed_ is checked first, so a kill reads "killed" rather than "crashed".
    if (killed_) {
        ended_how_ = "killed";
    } else if (process_->exitStatus() == QProcess::CrashExit) {
        ended_how_ = "crashed";
    } else if (process_->exitCode() != 0) {
        ended_how_ = QString("exit code %1").arg(process_->exitCode());
    } else {
        ended_how_ = ended_reported_.isEmpty() ? QString("ended without a word") : ended_reported_;
    }
}

// A process that ended while no step of it ran still had its last words in the pipe.
void TerminalSlot::settle_end() {
    if (process_ && !running() && ended_how_.isEmpty()) {
        note_end();
    }
}

void TerminalSlot::kill() {
    if (!running()) {
        return;
    }
    // Set before the kill so that note_end reports "killed".
    killed_ = true;
    process_->kill();
    process_->waitForFinished(30000);
    note_end();
}

bool TerminalSlot::wait_ended(int timeout_ms) {
    // A slot that never started counts as ended.
    if (!process_) {
        return true;
    }
    if (running() && !process_->waitForFinished(timeout_ms)) {
        return false;
    }
    settle_end();
    return true;
}
