#pragma once

#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

// One terminal of a scenario as the runner sees it: its folder (program folder with the SQLite
// database, settings, data and documents), the process that runs it now, and what it showed so far
// (kept across restarts, so that a message can be read after the terminal has ended).
class TerminalSlot {
public:
    TerminalSlot(int number, QString folder);
    ~TerminalSlot();
    TerminalSlot(const TerminalSlot&) = delete;
    TerminalSlot& operator=(const TerminalSlot&) = delete;

    int number() const { return number_; }
    QString folder() const { return folder_; }
    QString program_dir() const { return folder_ + "/program"; }
    QString config_dir() const { return folder_ + "/config"; }
    bool running() const;
    bool ever_started() const { return ever_started_; }

    // Starts the terminal process and waits until it is idle or has ended. Empty on success.
    QString start(const QString& program, const QProcessEnvironment& environment, const QString& clock);
    // Sends one step and waits until the terminal is idle again. Empty on success.
    QString perform(const QStringList& words, int line, int timeout_ms);
    // Takes in what the terminal reported while no step of it ran (a pop-up, diagnostic lines of
    // the synchronisation), so that the journals are up to date and the pipe never fills. Returns a
    // failure a step reported after it had let the runner go on, else empty.
    QString drain();
    // The process is killed at once, as a crash ends it.
    void kill();
    // Waits up to `timeout_ms` for the process to end by itself.
    bool wait_ended(int timeout_ms);
    // How the last run ended: "exit" (a normal exit), "start" (the start-up gave up), "killed", or a
    // description of a crash; empty while running or before the first start.
    QString ended_how() const { return ended_how_; }

    // What the terminal showed, in order. Dialogs have "kind" ("message", "keypad", "keyboard",
    // "choice", "box") and "text"; `read_dialogs` counts those a step has read.
    std::vector<QJsonObject> dialogs;
    size_t read_dialogs = 0;
    std::vector<QJsonObject> popups;
    size_t read_popups = 0;
    QStringList diag;
    // Where its databases are, as it reported them once connected.
    QString database;
    QString log_database;
    // The last lines the process printed outside the channel (warnings, crashes).
    QStringList output;

private:
    // Reads the process until a reply (ready or failed) or its end; empty on "ready".
    QString wait_reply(int timeout_ms);
    // Reads the complete lines there are; true when one was a reply.
    bool read_lines(QString* reply);
    void take(const QJsonObject& message, QString* reply, bool* replied);
    void note_output(const QByteArray& line);
    void note_end();
    void settle_end();

    int number_;
    QString folder_;
    std::unique_ptr<QProcess> process_;
    bool ever_started_ = false;
    bool killed_ = false;
    QString ended_how_;
    QString ended_reported_;
};
