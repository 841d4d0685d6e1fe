/*
 * Plays one scenario script against a stand of its own. run() checks every step, skips a scenario
 * pinned to the other engine, and then prepare() does four things: it makes TLS certificates in a
 * temporary folder, starts the simulated back office, rewrites the deployment so its cloud
 * addresses point at that simulator, and, for MariaDB, makes a fresh schema. Each step's words are
 * expanded and then dispatched by perform(). Terminal steps go to the current TerminalSlot, while
 * the other steps change settings, databases, the clock, the printers or the simulator, or compare
 * recorded dialogs, pop-ups, prints, receipts, rows and requests against the scenario. Every
 * failure comes back as text, and the first one ends the run. tear_down(), which the destructor
 * also calls, then kills the terminals, stops the cloud and drops the schema unless --keep was
 * given.
 */
#include "scenario_run.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <algorithm>
#include <map>
#include <memory>

#include "app/digests.h"
#include "backoffice_simulator.h"
#include "data/settings_store.h"
#include "printing/journal_report_printer.h"
#include "printing/registrar_simulator.h"
#include "scenario_script.h"
#include "sim_deployment.h"
#include "step_catalogue.h"
#include "terminal_slot.h"

namespace {

// This is the time a terminal step gets before the runner stops waiting for it.
constexpr int kStepTimeoutMs = 60000;
// A terminal given a step that asks it to wait gets this much longer than the wait itself.
constexpr int kWaitMarginMs = 30000;

// Builds the failure text with the expected and found values on aligned lines under a heading,
// such as "the setting "x"" followed by the two values.
QString mismatch(const QString& what, const QString& expected, const QString& found) {
    return what + "\n  expected: " + expected + "\n  found:    " + found;
}

// One dialog as a failure report shows it.
QString describe_dialog(const QJsonObject& dialog) {
    // A "message" in mode "dlg" is shown as a question. Any kind not named here, such as the "box"
    // that expect_dialog also accepts, is described as a system message box with its title.
    const QString kind = dialog.value("kind").toString();
    const QString text = quote_text(dialog.value("text").toString());
    if (kind == "message") {
        return (dialog.value("mode").toString() == "dlg" ? "question " : "message ") + text;
    }
    if (kind == "keypad") {
        return "keypad prompt " + text;
    }
    if (kind == "keyboard") {
        return "text keyboard " + text;
    }
    if (kind == "choice") {
        return "row choice " + text;
    }
    return "system message box " + quote_text(dialog.value("title").toString()) + ": " + text;
}

// The demo deployment with the cloud addresses pointing at this stand's simulator.
bool write_deployment(const QString& from, const QString& to, int port, const QString& ca_file,
                      QString* error) {
    QFile in(from);
    if (!in.open(QIODevice::ReadOnly)) {
        *error = "cannot read the deployment file " + from;
        return false;
    }
    const std::map<QString, QString> cloud = {
        {"default_base", "http://localhost"},
        {"default_suffix", ":" + QString::number(port)},
        {"ru_base", "http://localhost"},
        {"develop_base", "http://localhost"},
        {"develop_suffix", ":" + QString::number(port)},
        {"prebeta_url", "https://localhost:" + QString::number(port)},
        {"ca_file", ca_file},
    };
    QStringList lines;
    QString section;
    // Lines are rewritten one at a time. A line in [cloud] whose key is in the map becomes
    // "key=value" and loses its original spacing. Comments starting with ';', other sections and
    // unknown keys pass through unchanged, and no key missing from the file is added.
    for (const QString& line : QString::fromUtf8(in.readAll()).split('\n')) {
        const QString trimmed = line.trimmed();
        // The section header line itself also goes through the key check below, but "[cloud]" is
        // never one of the mapped keys, so the header is kept as it is.
        if (trimmed.startsWith('[')) {
            section = trimmed;
        }
        const QString key = trimmed.section('=', 0, 0).trimmed();
        if (section == "[cloud]" && !trimmed.startsWith(';') && cloud.count(key) != 0) {
            lines << key + "=" + cloud.at(key);
        } else {
            lines << line;
        }
    }
    QFile out(to);
    // The lines are joined with '\n' again; because split keeps the empty piece after a final
    // newline, a file that ended with a newline still does.
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(lines.join('\n').toUtf8()) < 0) {
        *error = "cannot write " + to;
        return false;
    }
    return true;
}

// These are the MariaDB connection details that prepare_mariadb reads from the
// BRISOLA_TEST_MYSQL_* variables; the port is kept as text and converted when a connection opens.
struct mariadb_account {
    QString host;
    QString port;
    QString user;
    QString password;
};

// Where a statement runs: an SQLite file, or the MariaDB server (with a schema or without one).
struct sql_target {
    // Without a server, database names an SQLite file. With the MariaDB server, an empty database
    // opens the server with no schema, which is how the schema itself gets created and dropped.
    QString driver = "QSQLITE";
    QString database;
    const mariadb_account* server = nullptr;
};

// Runs `sql` with `values` bound on a connection of its own, then lets the connection go, so that the
// runner never holds a lock a terminal could wait for.
QString run_sql(const sql_target& target, const QString& sql, const QStringList& values, QStringList* rows) {
    // Each call gets a new connection name, such as scenario_sql_3 for the third call, so this
    // connection can be removed at the end without touching any other one.
    static int serial = 0;
    const QString name = QString("scenario_sql_%1").arg(++serial);
    QString error;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(target.driver, name);
        db.setDatabaseName(target.database);
        if (target.server != nullptr) {
            db.setHostName(target.server->host);
            db.setPort(target.server->port.toInt());
            db.setUserName(target.server->user);
            db.setPassword(target.server->password);
        } else {
            // SQLite waits up to 5 seconds for a lock held by a terminal instead of failing at
            // once.
            db.setConnectOptions("QSQLITE_BUSY_TIMEOUT=5000");
        }
        if (!db.open()) {
            error = "cannot open the database: " + db.lastError().text();
        } else {
            QSqlQuery query(db);
            if (!query.prepare(sql)) {
                error = "the statement is refused: " + query.lastError().text();
            } else {
                // The values are bound in order to the statement's '?' placeholders, and every
                // value is bound as text.
                for (const QString& value : values) {
                    query.addBindValue(value);
                }
                if (!query.exec()) {
                    error = "the statement failed: " + query.lastError().text();
                }
                // Rows are read only when exec succeeded and the caller asked for them. Each row's
                // columns are joined with '|', with NULL written as the text "NULL": the row (1,
                // NULL, "a") becomes "1|NULL|a".
                while (error.isEmpty() && rows != nullptr && query.next()) {
                    QStringList row;
                    for (int i = 0; i < query.record().count(); ++i) {
                        row << (query.value(i).isNull() ? QStringLiteral("NULL") : query.value(i).toString());
                    }
                    *rows << row.join('|');
                }
            }
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    // An empty string means success; otherwise it holds the first error met.
    return error;
}

class ScenarioRun {
public:
    ScenarioRun(const scenario_script& script, const run_options& options)
        : script_(script), options_(options) {}
    ~ScenarioRun();

    run_outcome run();

private:
    QString prepare(bool* skip);
    QString prepare_mariadb(bool* skip);
    QString expand(const QString& word, QString* error) const;
    QString perform(const scenario_step& step, const QStringList& words);
    QString perform_cloud(const QString& what, const QStringList& args);
    QString perform_expect(const QString& what, const QStringList& args);
    QString expect_dialog(const QString& what, const QStringList& args);
    QString expect_query(const QStringList& args);
    QString change_database(const QString& sql, const QStringList& values);
    QString set_printers(const QString& what, const QStringList& args);
    QString expect_printed(const QStringList& args, bool printed);
    QString expect_receipt(const QStringList& args, bool any);
    QString expect_receipts(const QStringList& expected);
    QString expect_request(const QStringList& args, bool present);
    QString set_clock(const QString& value);
    QString unread_dialogs() const;
    QString report(const scenario_step& step, const QString& error) const;
    TerminalSlot& slot(int number);
    TerminalSlot& current() { return slot(current_); }
    QProcessEnvironment terminal_environment() const;
    QString settings_value(TerminalSlot& terminal, const QString& name, bool write, const QString& value);
    void tear_down();

    const scenario_script& script_;
    run_options options_;
    QTemporaryDir dir_;
    QString deploy_file_;
    // This is read from the rewritten deployment and supplies the account name, the employee codes
    // and the salts that expand() puts in place of placeholders.
    sim_deployment demo_;
    // This key comes from settings/scramble_key in the rewritten deployment, and every
    // SettingsStore of a terminal is opened with it.
    QString scramble_key_;
    std::unique_ptr<BackofficeSimulator> sim_;
    // The port the simulator got at its first start is kept here, so that "cloud start" after
    // "cloud stop" comes back at the address the deployment names.
    int sim_port_ = 0;
    bool mariadb_ = false;
    mariadb_account server_;
    // This names the MariaDB schema this run made. It is empty when no schema exists or the schema
    // was already dropped, and tear_down checks that.
    QString schema_;
    // Terminals are stored by number in ascending order and are made on first use by slot().
    std::map<int, std::unique_ptr<TerminalSlot>> terminals_;
    // This is the number of the terminal that terminal and expect steps address; it starts at 1.
    int current_ = 1;
    // Relative clock steps such as "+1d" count from this value, and every start passes it on.
    QString clock_;  // ISO time the terminals read; empty: the real time
    // This is the index in the simulator's request list just after the last request an "expect
    // request" matched. Later expectations search only from here, so each received request
    // satisfies at most one of them.
    size_t request_cursor_ = 0;
};

ScenarioRun::~ScenarioRun() {
    tear_down();
}

run_outcome ScenarioRun::run() {
    run_outcome outcome;
    // Reading errors and each step's check errors are collected before anything is started, so a
    // malformed scenario reports all of its problems at once.
    QStringList errors = script_.errors;
    for (const scenario_step& step : script_.steps) {
        if (const QString why = check_step(step.words); !why.isEmpty()) {
            errors << QString("line %1: %2").arg(step.line).arg(why);
        }
    }
    std::sort(errors.begin(), errors.end(), [](const QString& a, const QString& b) {
        return a.section(':', 0, 0).mid(5).toInt() < b.section(':', 0, 0).mid(5).toInt();
    });
    if (!errors.isEmpty()) {
        outcome.report = script_.file + ": the scenario cannot be read:\n  " + errors.join("\n  ");
        return outcome;
    }
    // This check runs before prepare(), so a scenario written for the other engine starts no
    // simulator, folder or schema.
    for (const scenario_step& step : script_.steps) {
        if (step.words.at(0) == "only" && step.words.at(1) != options_.engine) {
            outcome.what = run_outcome::result::skipped;
            outcome.report = script_.file + ": runs on " + step.words.at(1) + " only";
            return outcome;
        }
    }
    bool skip = false;
    // A failed preparation counts as skipped only when prepare_mariadb set *skip; every other
    // preparation error fails the scenario.
    if (const QString error = prepare(&skip); !error.isEmpty()) {
        outcome.what = skip ? run_outcome::result::skipped : run_outcome::result::failed;
        outcome.report = script_.file + ": " + error;
        return outcome;
    }
    for (const scenario_step& step : script_.steps) {
        QStringList words;
        QString error;
        // A failed expansion still yields a word, but the error it set stops the step before it is
        // performed.
        for (const QString& word : step.words) {
            words << expand(word, &error);
        }
        // Every terminal is drained before each step. A failure a terminal reported after its
        // previous step had finished fails this step, unless an expansion error is already there
        // to report.
        for (auto& [number, terminal] : terminals_) {
            if (const QString late = terminal->drain(); !late.isEmpty() && error.isEmpty()) {
                error = QString("terminal %1 reported a failure after it went on: %2").arg(number).arg(late);
            }
        }
        if (error.isEmpty()) {
            error = perform(step, words);
        }
        if (!error.isEmpty()) {
            outcome.report = report(step, error);
            return outcome;
        }
    }
    // After the last step, any dialog that no expect step consumed fails the scenario.
    if (const QString unread = unread_dialogs(); !unread.isEmpty()) {
        outcome.report = script_.file + ": at the end of the scenario\n  " + unread;
        return outcome;
    }
    outcome.what = run_outcome::result::passed;
    // With --keep, a passing report says where the stand and the MariaDB schema were left.
    if (options_.keep) {
        outcome.report = "the stand is kept in " + dir_.path() +
                         (schema_.isEmpty() ? QString() : " and the MariaDB schema " + schema_);
    }
    return outcome;
}

QString ScenarioRun::prepare(bool* skip) {
    if (!dir_.isValid()) {
        return "no temporary folder: " + dir_.errorString();
    }
    // With --keep the temporary folder outlives the run.
    dir_.setAutoRemove(!options_.keep);
    const QString tls = dir_.path() + "/tls";
    QProcess certificates;
    // The make-tls-cert script next to the deployment file is run through sh and writes into tls/.
    // The files server.pem, server.key and ca.pem are used below, and the script is given 60
    // seconds to finish.
    certificates.start("/bin/sh",
                       {QFileInfo(options_.deployment_file).absolutePath() + "/make-tls-cert", tls});
    if (!certificates.waitForFinished(60000) || certificates.exitStatus() != QProcess::NormalExit ||
        certificates.exitCode() != 0) {
        // The error text is the script's standard error followed by QProcess's own error string.
        return "make-tls-cert failed: " + QString::fromLocal8Bit(certificates.readAllStandardError()) +
               certificates.errorString();
    }

    simulator_options sim;
    sim.data_dir = dir_.path() + "/cloud";
    sim.deployment_file = options_.deployment_file;
    sim.tls = true;
    sim.cert_file = tls + "/server.pem";
    sim.key_file = tls + "/server.key";
    sim.quiet = true;
    sim_ = std::make_unique<BackofficeSimulator>(sim);
    // The simulator is started on port 0, and the port it then reports is written into the
    // deployment and kept for later restarts.
    if (!sim_->start(0)) {
        return "the simulated cloud did not start: " + sim_->error();
    }
    sim_port_ = sim_->port();

    QString error;
    deploy_file_ = dir_.path() + "/deploy.ini";
    // The deployment is written and then read back, so demo_ holds exactly what the terminals will
    // read.
    if (!write_deployment(options_.deployment_file, deploy_file_, sim_port_, tls + "/ca.pem", &error) ||
        !sim_deployment::read(deploy_file_, &demo_, &error)) {
        return error;
    }
    scramble_key_ = QSettings(deploy_file_, QSettings::IniFormat).value("settings/scramble_key").toString();
    mariadb_ = options_.engine == "mariadb";
    // SQLite needs nothing more here, because each terminal's database file belongs to that
    // terminal.
    return mariadb_ ? prepare_mariadb(skip) : QString();
}

QString ScenarioRun::prepare_mariadb(bool* skip) {
    server_.host = qEnvironmentVariable("BRISOLA_TEST_MYSQL_HOST");
    server_.port = qEnvironmentVariable("BRISOLA_TEST_MYSQL_PORT", "3306");
    server_.user = qEnvironmentVariable("BRISOLA_TEST_MYSQL_USER", "root");
    server_.password = qEnvironmentVariable("BRISOLA_TEST_MYSQL_PASSWORD");
    // Without a host the run stops. It counts as skipped only when BRISOLA_TEST_SKIP_MARIADB is
    // exactly "1"; otherwise it fails.
    if (server_.host.isEmpty()) {
        *skip = qEnvironmentVariable("BRISOLA_TEST_SKIP_MARIADB") == "1";
        return "BRISOLA_TEST_MYSQL_HOST is not set: run through scripts/test, or start "
               "scripts/mariadb-test-server and source what it prints";
    }
    // The schema name is built from the process id and the last six characters of the temporary
    // folder's name, lowered and stripped of anything outside a-z and 0-9. For example, pid 4321
    // and a folder ending in "Ab3xQ9" give "brisola_sc4321_ab3xq9".
    schema_ =
        QString("brisola_sc%1_%2")
            .arg(QCoreApplication::applicationPid())
            .arg(
                QFileInfo(dir_.path()).fileName().right(6).toLower().remove(QRegularExpression("[^a-z0-9]")));
    const sql_target server{"QMYSQL", QString(), &server_};
    // The schema name is made here from digits and letters only; it cannot be bound.
    QString error = run_sql(server, "DROP DATABASE IF EXISTS " + schema_, {}, nullptr);
    if (error.isEmpty()) {
        // The utf8mb4_bin collation compares text byte by byte, so comparisons are case sensitive.
        error = run_sql(server, "CREATE DATABASE " + schema_ + " CHARACTER SET utf8mb4 COLLATE utf8mb4_bin",
                        {}, nullptr);
    }
    if (!error.isEmpty()) {
        // The name is cleared so that tear_down does not try to drop a schema this run never made.
        schema_.clear();
        return "cannot make the MariaDB schema: " + error;
    }
    return {};
}

void ScenarioRun::tear_down() {
    // The terminals are killed first, then the cloud they talk to is stopped, and then the schema
    // is dropped.
    for (auto& [number, terminal] : terminals_) {
        terminal->kill();
    }
    terminals_.clear();
    if (sim_) {
        sim_->stop();
        sim_.reset();
    }
    // Clearing the name after the drop makes any repeated call leave the server alone; with --keep
    // the schema is left in place.
    if (!schema_.isEmpty() && !options_.keep) {
        run_sql({"QMYSQL", QString(), &server_}, "DROP DATABASE IF EXISTS " + schema_, {}, nullptr);
        schema_.clear();
    }
}

// {deploy:group/key}, {code:ROLE}, {login:WORKPLACE}, {cloud}, {outlet-password:TEXT} and
// {employee-code:TEXT} stand for values of the stand, so no secret or salt is written in a scenario.
QString ScenarioRun::expand(const QString& word, QString* error) const {
    // A placeholder is one of six names in braces, optionally followed by ":" and an argument that
    // contains no braces. With account "demo", "{login:till1}" becomes "till1.demo". The text
    // around a placeholder is kept, and any other braced word passes through unchanged.
    static const QRegularExpression placeholder(
        R"(\{(deploy|code|login|cloud|outlet-password|employee-code)(?::([^{}]*))?\})");
    QString out;
    qsizetype from = 0;
    QRegularExpressionMatchIterator it = placeholder.globalMatch(word);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        out += word.mid(from, match.capturedStart() - from);
        from = match.capturedEnd();
        const QString name = match.captured(1);
        const QString arg = match.captured(2);
        QString value;
        if (name == "deploy") {
            // The argument is a group/key of the rewritten deployment. A value that QSettings
            // reads as a list, because it holds commas, is joined back with ','.
            const QVariant read = QSettings(deploy_file_, QSettings::IniFormat).value(arg);
            value =
                read.userType() == QMetaType::QStringList ? read.toStringList().join(',') : read.toString();
            // The error is recorded but expansion goes on; when several placeholders fail, the
            // last one's message is the one left.
            if (!read.isValid()) {
                *error = "the deployment has no value " + arg;
            }
        } else if (name == "code") {
            // The argument is read as an integer role, so an argument that is not a number looks
            // up role 0.
            value = demo_.employee_codes.value(arg.toInt());
            if (value.isEmpty()) {
                *error = "the demo account has no employee code for the role " + quote_text(arg);
            }
        } else if (name == "login") {
            value = arg + "." + demo_.account;
        } else if (name == "cloud") {
            value = sim_ ? sim_->base_url() : QString();
        } else if (name == "outlet-password") {
            // The outlet password digest uses the first salt only, while an employee code below
            // uses both salts.
            value = outlet_password_digest(arg, demo_.employee_salt_1);
        } else {
            value = employee_digest(arg, demo_.employee_salt_1, demo_.employee_salt_2);
        }
        out += value;
    }
    return out + word.mid(from);
}

TerminalSlot& ScenarioRun::slot(int number) {
    auto found = terminals_.find(number);
    if (found != terminals_.end()) {
        return *found->second;
    }
    // A new terminal gets the folder terminalN under the stand. Its connection settings are
    // written before it ever starts, so a later "setting" step can still override them.
    auto terminal =
        std::make_unique<TerminalSlot>(number, dir_.path() + "/terminal" + QString::number(number));
    // The connection a freshly installed terminal was given; a scenario may change it before the start.
    SettingsStore store(terminal->config_dir(), scramble_key_);
    // On MariaDB every terminal is pointed at the run's one shared schema; on SQLite only the
    // engine type is written, and each terminal keeps its own file.
    if (mariadb_) {
        store.write("base_type", "mysql");
        store.write("server", server_.host);
        store.write("server_port", server_.port);
        store.write("base_user_name", server_.user);
        store.write("base_user_pass", server_.password);
        store.write("base_name", schema_);
    } else {
        store.write("base_type", "sqlite");
    }
    return *terminals_.emplace(number, std::move(terminal)).first->second;
}

QProcessEnvironment ScenarioRun::terminal_environment() const {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    // The plain event dispatcher says truly when the terminal has nothing left to do.
    env.insert("QT_NO_GLIB", "1");
    // Terminals read the rewritten deployment, so their cloud addresses lead to this stand's
    // simulator.
    env.insert("BRISOLA_DEPLOY_FILE", deploy_file_);
    return env;
}

// When reading, this returns the setting's value, or empty when it has none. When writing, it
// returns the error text, or empty on success.
QString ScenarioRun::settings_value(TerminalSlot& terminal, const QString& name, bool write,
                                    const QString& value) {
    SettingsStore store(terminal.config_dir(), scramble_key_);
    if (!write) {
        return store.read(name, QString());
    }
    QString error;
    store.write(name, value, &error);
    return error;
}

QString ScenarioRun::perform(const scenario_step& step, const QStringList& words) {
    int name_words = 0;
    // name_words says how many leading words form the step's name, and the remaining words become
    // the arguments; a two-word name such as "cloud delay" takes two.
    const step_kind* kind = find_step_kind(words, &name_words);
    const QString name = QString::fromUtf8(kind->name);
    const QStringList args = words.mid(name_words);
    if (kind->place == step_place::terminal) {
        int timeout = kStepTimeoutMs;
        // A wait step gets the wait it asks for plus the 30-second margin, with "60" standing in
        // when no amount is given. Every other terminal step gets the fixed 60 seconds.
        if (name == "wait sync" || name == "wait") {
            timeout = wait_milliseconds(args.value(0, "60")) + kWaitMarginMs;
        }
        // The whole step, name included, goes to the current terminal together with its script
        // line.
        return current().perform(words, step.line, timeout);
    }
    // The "only" steps were already dealt with in run(), before preparation.
    if (name == "only") {
        return {};
    }
    if (name == "terminal") {
        bool ok = false;
        const int number = args.at(0).toInt(&ok);
        if (!ok || number < 1) {
            return "a terminal is numbered from 1";
        }
        current_ = number;
        // Switching to a terminal makes its slot when it is new, so its settings exist before any
        // "setting" step.
        slot(number);
        return {};
    }
    if (name == "setting") {
        // Settings can change only while the terminal is stopped, since they are preset before it
        // starts.
        if (current().running()) {
            return QString("terminal %1 is running: its settings are preset before it starts").arg(current_);
        }
        return settings_value(current(), args.at(0), true, args.at(1));
    }
    if (name == "account") {
        // This runs the SQL on the simulated cloud's SQLite file, with the first argument as the
        // statement and the rest as bound values.
        return run_sql({"QSQLITE", dir_.path() + "/cloud/backoffice.db"}, args.at(0), args.mid(1), nullptr);
    }
    if (name == "database") {
        return change_database(args.at(0), args.mid(1));
    }
    if (name == "clock") {
        return set_clock(args.at(0));
    }
    if (name == "printers" || name.startsWith("printer ") || name.startsWith("registrar")) {
        return set_printers(name, args);
    }
    if (name == "start") {
        // The current scenario clock is passed at every start, so a restarted terminal sees the
        // scenario's time rather than the real one.
        return current().start(options_.program, terminal_environment(), clock_);
    }
    if (name == "kill") {
        if (!current().running()) {
            return QString("terminal %1 is not running").arg(current_);
        }
        current().kill();
        return {};
    }
    if (name.startsWith("cloud ")) {
        return perform_cloud(name.mid(6), args);
    }
    // Every remaining kind is taken as "expect ..." and loses those first 7 characters, so "expect
    // no message" becomes "no message".
    return perform_expect(name.mid(7), args);
}

QString ScenarioRun::perform_cloud(const QString& what, const QStringList& args) {
    if (what == "stop") {
        sim_->stop();
        return {};
    }
    if (what == "start") {
        // The cloud is restarted only when it is not already running, and always on the first
        // port, so the address in the deployment stays valid.
        return sim_->running() || sim_->start(sim_port_) ? QString()
                                                         : "the cloud did not start: " + sim_->error();
    }
    if (what == "expire") {
        sim_->expire_sessions();
        return {};
    }
    if (what == "refuse" || what == "accept") {
        // "refuse" sets the refusal message from the first argument, and "accept" clears it with
        // an empty text.
        sim_->set_refusal_message(what == "refuse" ? args.at(0) : QString());
        return {};
    }
    if (what == "normal") {
        // "normal" with no argument clears every fault. With a path, it sets a default-constructed
        // fault for that path only.
        if (args.isEmpty()) {
            sim_->clear_faults();
        } else {
            sim_->set_fault(args.at(0), {});
        }
        return {};
    }
    // The remaining kinds build a fault for the path given as the first argument.
    simulator_fault fault;
    QString path = args.value(0);
    if (what == "delay") {
        bool ok = false;
        fault.delay_ms = args.last().toInt(&ok);
        if (!ok || fault.delay_ms < 0) {
            return quote_text(args.last()) + " is not a number of milliseconds";
        }
        fault.what = simulator_fault::kind::delay;
        // For "delay" the last argument is the milliseconds. With two arguments the first one is
        // the path; with one, the path is empty. So "cloud delay /sync 5000" delays one path,
        // while "cloud delay 5000" gives an empty path.
        path = args.size() == 2 ? args.at(0) : QString();
    } else if (what == "drop") {
        fault.what = simulator_fault::kind::drop;
    } else if (what == "lost") {
        fault.what = simulator_fault::kind::lost;
    } else if (what == "redirect") {
        fault.what = simulator_fault::kind::redirect;
    } else if (what == "error") {
        fault.what = simulator_fault::kind::server_error;
    } else {
        // Any kind not named above becomes an empty body.
        fault.what = simulator_fault::kind::empty_body;
    }
    sim_->set_fault(path, fault);
    return {};
}

QString ScenarioRun::set_clock(const QString& value) {
    QDateTime at;
    static const QRegularExpression step(R"(^\+(\d+)([smhd])$)");
    if (const QRegularExpressionMatch match = step.match(value); match.hasMatch()) {
        const qint64 amount = match.captured(1).toLongLong();
        // The unit letter's position in "smhd" picks the seconds per unit, so "+2h" adds 2 × 3600
        // = 7200 seconds.
        const qint64 unit = QString("smhd").indexOf(match.captured(2)) == 0   ? 1
                            : QString("smhd").indexOf(match.captured(2)) == 1 ? 60
                            : QString("smhd").indexOf(match.captured(2)) == 2 ? 3600
                                                                              : 86400;
        // A relative step counts from the last time set, or from now when none has been set, so
        // two "+1d" steps move the clock two days.
        const QDateTime from =
            clock_.isEmpty() ? QDateTime::currentDateTime() : QDateTime::fromString(clock_, Qt::ISODate);
        at = from.addSecs(amount * unit);
    } else {
        // Otherwise the value must be an absolute time in exactly this format, read as local time.
        at = QDateTime::fromString(value, "yyyy-MM-dd HH:mm:ss");
    }
    if (!at.isValid()) {
        return quote_text(value) + " is not a time (\"2024-03-05 09:00:00\" or +90s, +10m, +2h, +1d)";
    }
    clock_ = at.toString(Qt::ISODate);
    for (auto& [number, terminal] : terminals_) {
        if (terminal->running()) {
            // The first running terminal that fails to take the time ends the step, and the
            // terminals after it are not told.
            if (const QString error = terminal->perform({"clock", clock_}, 0, kStepTimeoutMs);
                !error.isEmpty()) {
                return error;
            }
        }
    }
    return {};
}

QString ScenarioRun::perform_expect(const QString& what, const QStringList& args) {
    TerminalSlot& terminal = current();
    if (what == "setting") {
        // The setting is read from the terminal's settings store on disk, not asked of the running
        // process.
        const QString found = settings_value(terminal, args.at(0), false, {});
        return found == args.at(1) ? QString()
                                   : mismatch("the setting " + quote_text(args.at(0)), quote_text(args.at(1)),
                                              quote_text(found));
    }
    if (what == "running") {
        return terminal.running() ? QString()
                                  : QString("terminal %1 is not running (%2)")
                                        .arg(current_)
                                        .arg(terminal.ever_started() ? "it ended: " + terminal.ended_how()
                                                                     : "it was never started");
    }
    if (what == "ended") {
        if (!terminal.ever_started()) {
            return QString("terminal %1 was never started").arg(current_);
        }
        // This waits up to 30 seconds. Only the end results "exit" and "start" count as the
        // terminal ending by itself.
        if (!terminal.wait_ended(30000)) {
            return QString("terminal %1 is still running").arg(current_);
        }
        const QString how = terminal.ended_how();
        return how == "exit" || how == "start"
                   ? QString()
                   : QString("terminal %1 did not end by itself: %2").arg(current_).arg(how);
    }
    if (what == "message" || what == "question" || what == "prompt" || what == "no message") {
        return expect_dialog(what, args);
    }
    if (what == "popup") {
        // Pop-ups are consumed in order through read_popups, so each expectation compares the next
        // unread one.
        if (terminal.read_popups >= terminal.popups.size()) {
            return "no pop-up was shown since the last one read";
        }
        const QJsonObject popup = terminal.popups.at(terminal.read_popups++);
        const QString found =
            quote_text(popup.value("title").toString()) + " " + quote_text(popup.value("text").toString());
        const QString expected = quote_text(args.at(0)) + " " + quote_text(args.at(1));
        // The title and the text are compared as one quoted pair, so both must match exactly.
        return found == expected ? QString() : mismatch("the next pop-up", expected, found);
    }
    if (what == "diag") {
        // "expect diag TEXT" needs a line equal to TEXT, and "expect diag containing TEXT" needs a
        // line that contains it. Any one line is enough, and diagnostic lines are never consumed.
        const bool containing = args.size() == 2;
        if (containing && args.at(0) != "containing") {
            return "usage: expect diag [containing] TEXT";
        }
        const QString text = args.last();
        for (const QString& line : terminal.diag) {
            if (containing ? line.contains(text) : line == text) {
                return {};
            }
        }
        return "no diagnostic line " + QString(containing ? "contains " : "is ") + quote_text(text) +
               "\n  the lines: " +
               (terminal.diag.isEmpty() ? "none" : "\n    " + terminal.diag.join("\n    "));
    }
    if (what == "query") {
        return expect_query(args);
    }
    if (what == "printed" || what == "not printed") {
        return expect_printed(args, what == "printed");
    }
    if (what == "receipt" || what == "no receipt") {
        return expect_receipt(args, what == "receipt");
    }
    if (what == "receipts") {
        return expect_receipts(args);
    }
    // Only "request" checks that a request is present; any other remaining kind is treated as a
    // check for absence.
    return expect_request(args, what == "request");
}

QString ScenarioRun::expect_dialog(const QString& what, const QStringList& args) {
    TerminalSlot& terminal = current();
    // Dialogs are consumed in order through read_dialogs. Only the next unread dialog is compared;
    // the rest are not searched.
    const bool any_left = terminal.read_dialogs < terminal.dialogs.size();
    // "no message" fails on any unread dialog, whatever its kind, prompts included.
    if (what == "no message") {
        return any_left ? "unread: " + describe_dialog(terminal.dialogs.at(terminal.read_dialogs))
                        : QString();
    }
    QString expected = (what == "prompt"     ? "a prompt "
                        : what == "question" ? "a question "
                                             : "a message ") +
                       quote_text(args.at(0));
    if (!any_left) {
        return mismatch("the next dialog", expected,
                        terminal.dialogs.empty()
                            ? QString("no dialog was shown")
                            : "nothing since " + describe_dialog(terminal.dialogs.back()));
    }
    const QJsonObject dialog = terminal.dialogs.at(terminal.read_dialogs);
    const QString kind = dialog.value("kind").toString();
    const bool question = kind == "message" && dialog.value("mode").toString() == "dlg";
    // The dialog's text must equal the first argument exactly.
    bool matches = dialog.value("text").toString() == args.at(0);
    if (what == "prompt") {
        // A prompt matches any of the input kinds: keypad, keyboard or row choice.
        matches = matches && (kind == "keypad" || kind == "keyboard" || kind == "choice");
    } else {
        // A message or a question may be a terminal message or a "box", and whether it was asked
        // in "dlg" mode must agree with what the step names.
        matches = matches && (kind == "message" || kind == "box") && question == (what == "question");
        // The optional details: help TEXT, closes MILLISECONDS, sound N.
        for (int i = 1; i < args.size(); i += 2) {
            const QString detail = args.at(i);
            const QString value = args.value(i + 1);
            if (detail == "help") {
                matches = matches && dialog.value("mode").toString() == value;
            } else if (detail == "closes") {
                matches = matches && dialog.value("auto_close").toBool() &&
                          QString::number(dialog.value("close_after_ms").toInt()) == value;
            } else if (detail == "sound") {
                matches = matches && dialog.value("sound").toString() == value;
            } else {
                // An unknown detail is a usage error, even when the dialog would otherwise have
                // matched.
                return "unknown detail " + quote_text(detail) + " (help, closes or sound)";
            }
            expected += " " + join_words({detail, value});
        }
    }
    if (!matches) {
        // The found side lists the same details the expectation may name: the mode as help unless
        // it is "dlg", the auto-close delay, and the sound.
        QString found = describe_dialog(dialog);
        if (!dialog.value("mode").toString().isEmpty() && dialog.value("mode").toString() != "dlg") {
            found += " help " + quote_text(dialog.value("mode").toString());
        }
        if (dialog.value("auto_close").toBool()) {
            found += " closes " + QString::number(dialog.value("close_after_ms").toInt());
        }
        if (!dialog.value("sound").toString().isEmpty()) {
            found += " " + join_words({"sound", dialog.value("sound").toString()});
        }
        return mismatch("the next dialog", expected, found);
    }
    // Only a match consumes the dialog; a mismatch leaves it unread, so the failure report shows
    // it as unread.
    ++terminal.read_dialogs;
    return {};
}

// What another terminal or the back office would have left in the terminal's database.
QString ScenarioRun::change_database(const QString& sql, const QStringList& values) {
    TerminalSlot& terminal = current();
    // On SQLite the terminal's own file must already exist; on MariaDB the shared schema is there
    // from the start.
    if (!mariadb_ && (terminal.database.isEmpty() || !QFileInfo::exists(terminal.database))) {
        return QString("terminal %1 has no main database yet").arg(current_);
    }
    const sql_target target =
        mariadb_ ? sql_target{"QMYSQL", schema_, &server_} : sql_target{"QSQLITE", terminal.database};
    return run_sql(target, sql, values, nullptr);
}

// The terminal's printers are journal printers: what it prints goes to a file in its folder, read by
// "expect printed". The names, failing and missing printers are settings read when the terminal starts.
QString ScenarioRun::set_printers(const QString& what, const QStringList& args) {
    TerminalSlot& terminal = current();
    if (terminal.running()) {
        return QString("terminal %1 is running: its printers are set before it starts").arg(current_);
    }
    if (what == "registrar") {
        // Points the registrar simulator's journal at receipts.jsonl in the terminal's folder,
        // which expect receipt and expect receipts read.
        return settings_value(terminal, "registrar_simulator_journal", true,
                              terminal.folder() + "/receipts.jsonl");
    }
    if (what == "registrar script") {
        // The simulator's script: its rules one a line, "\n" in the step's text.
        const QString path = terminal.folder() + "/registrar.script";
        // The folder is made here, because the terminal may not have started yet to make it.
        QDir().mkpath(terminal.folder());
        QFile script(path);
        if (!script.open(QIODevice::WriteOnly | QIODevice::Truncate) || script.write(args.at(0).toUtf8()) < 0) {
            return "cannot write the registrar's script " + path;
        }
        script.close();
        // The two errors are joined, so an empty result means that both settings were written.
        return settings_value(terminal, "registrar_simulator_journal", true, terminal.folder() + "/receipts.jsonl") +
               settings_value(terminal, "registrar_simulator_script", true, path);
    }
    // Every printer step points the printed journal at printed.jsonl in the terminal's folder.
    QString error =
        settings_value(terminal, "printer_simulator_journal", true, terminal.folder() + "/printed.jsonl");
    // Where screenshots are kept, what was printed is kept too, as PDF files to look at.
    const QString shots = qEnvironmentVariable("BRISOLA_SCENARIO_SHOTS");
    if (!shots.isEmpty()) {
        error += settings_value(terminal, "printer_simulator_pdf_folder", true,
                                QString("%1/terminal%2-printed").arg(shots).arg(current_));
    }
    // Reads the comma-separated names stored in a setting, dropping empty pieces.
    const auto names = [&](const QString& setting) {
        return settings_value(terminal, setting, false, {}).split(',', Qt::SkipEmptyParts);
    };
    if (what == "printers") {
        error += settings_value(terminal, "printer_simulator_printers", true, args.join(','));
    } else if (what == "printer fail") {
        // "printer fail NAME" adds the name to the failing names already set; a repeated name is
        // added again.
        error += settings_value(terminal, "printer_simulator_failing", true,
                                (names("printer_simulator_failing") << args.at(0)).join(','));
    } else {
        // The remaining kind removes one printer from the installed list, and a name that is not
        // installed is refused.
        QStringList installed = names("printer_simulator_printers");
        if (!installed.contains(args.at(0))) {
            return "the printer " + quote_text(args.at(0)) +
                   " is not among the terminal's printers (a \"printers\" step)";
        }
        installed.removeAll(args.at(0));
        // No name at all would mean every name exists.
        error += settings_value(terminal, "printer_simulator_printers", true,
                                installed.isEmpty() ? QStringLiteral("-") : installed.join(','));
    }
    return error;
}

QString ScenarioRun::expect_printed(const QStringList& args, bool printed) {
    const QString printer = args.at(0);
    // With no text given, any document on that printer matches, since every text contains an empty
    // string.
    const QString text = args.value(1);
    QString error;
    const auto prints = journal_report_printer::read(current().folder() + "/printed.jsonl", &error);
    if (!error.isEmpty()) {
        return error;
    }
    QStringList seen;
    bool found = false;
    for (const auto& print : prints) {
        seen << quote_text(print.printer) + " " + print.report + ":\n      " +
                    QString(print.text).replace("\n", "\n      ");
        // Every document is listed for the report, while found records whether any document on the
        // named printer contains the text.
        found = found || (print.printer == printer && print.text.contains(text));
    }
    if (found == printed) {
        return {};
    }
    const QString what = text.isEmpty() ? "a document" : "a document containing " + quote_text(text);
    return (printed ? "no printer printed " : "the printer printed ") + what + " on " + quote_text(printer) +
           "\n  printed: " + (seen.isEmpty() ? "nothing" : "\n    " + seen.join("\n    "));
}

QString ScenarioRun::expect_receipt(const QStringList& args, bool any) {
    QString error;
    const QList<registrar_journal_entry> receipts =
        registrar_journal::read(current().folder() + "/receipts.jsonl", &error);
    if (!error.isEmpty()) {
        return error;
    }
    QStringList seen;
    for (const registrar_journal_entry& receipt : receipts) {
        seen << receipt.kind + ": " + receipt.lines.join(" / ");
    }
    // "no receipt" ignores its arguments and fails when the journal holds any document at all.
    if (!any) {
        return receipts.isEmpty() ? QString() : "the registrar printed:\n    " + seen.join("\n    ");
    }
    for (const registrar_journal_entry& receipt : receipts) {
        // The kind must equal the first argument, and an optional second argument is searched in
        // the document's lines joined with newlines.
        if (receipt.kind == args.at(0) &&
            (args.size() < 2 || receipt.lines.join('\n').contains(args.at(1)))) {
            return {};
        }
    }
    return "no " + quote_text(args.at(0)) + " document" +
           (args.size() < 2 ? QString() : " containing " + quote_text(args.at(1))) +
           " in the registrar's journal\n  documents: " +
           (seen.isEmpty() ? "none" : "\n    " + seen.join("\n    "));
}

// Every document of the registrar's journal as one row: kind, total and the payment registers.
QString ScenarioRun::expect_receipts(const QStringList& expected) {
    QString error;
    const QList<registrar_journal_entry> receipts =
        registrar_journal::read(current().folder() + "/receipts.jsonl", &error);
    if (!error.isEmpty()) {
        return error;
    }
    // Up to 15 significant digits with no trailing zeros, so 12.5 prints as "12.5" and 100 as
    // "100".
    auto amount = [](double value) { return QString::number(value, 'g', 15); };
    QStringList found;
    for (const registrar_journal_entry& receipt : receipts) {
        QStringList payments;
        for (const auto& [register_name, paid] : receipt.payments) {
            payments << register_name + "=" + amount(paid);
        }
        // Each document becomes a row such as "sale|250|cash=200,card=50", with payments in the
        // order they are stored. The whole list must equal the expected rows in order.
        found << receipt.kind + "|" + amount(receipt.total) + "|" + payments.join(',');
    }
    auto shown = [](const QStringList& rows) {
        QStringList quoted;
        for (const QString& row : rows) {
            quoted << quote_text(row);
        }
        return rows.isEmpty() ? QString("no documents") : quoted.join(' ');
    };
    return found == expected
               ? QString()
               : mismatch("the documents of the registrar's journal", shown(expected), shown(found));
}

QString ScenarioRun::expect_query(const QStringList& args) {
    TerminalSlot& terminal = current();
    QStringList rest = args;
    QString which = "main";
    // A first word naming a database selects it; otherwise the main database is used and that word
    // is kept as the SQL.
    if (rest.at(0) == "main" || rest.at(0) == "log" || rest.at(0) == "account") {
        which = rest.takeFirst();
    }
    const qsizetype equals = rest.indexOf("=");
    // The "=" must come after the SQL. The words between the SQL and "=" are bound values, and the
    // words after "=" are the expected rows in run_sql's "a|b" form, as in "SELECT id, name FROM t
    // WHERE id=?" 5 = "5|x".
    if (rest.isEmpty() || equals < 1) {
        return "usage: expect query [main|log|account] SQL [VALUE...] = [ROW...]";
    }
    const QString sql = rest.at(0);
    const QStringList values = rest.mid(1, equals - 1);
    const QStringList expected = rest.mid(equals + 1);
    // "account": what the simulated cloud holds, whichever terminal is in use.
    const QString file = which == "account" ? dir_.path() + "/cloud/backoffice.db"
                         : which == "log"   ? terminal.log_database
                                            : terminal.database;
    // On MariaDB the main database is the shared schema, so no file needs to exist for it.
    if (!(which == "main" && mariadb_) && (file.isEmpty() || !QFileInfo::exists(file))) {
        return QString("terminal %1 has no %2 database yet").arg(current_).arg(which);
    }
    const sql_target target =
        which == "main" && mariadb_ ? sql_target{"QMYSQL", schema_, &server_} : sql_target{"QSQLITE", file};
    QStringList rows;
    if (const QString error = run_sql(target, sql, values, &rows); !error.isEmpty()) {
        return error;
    }
    auto shown = [](const QStringList& list) {
        QStringList rows;
        for (const QString& row : list) {
            rows << quote_text(row);
        }
        return list.isEmpty() ? QString("no rows") : rows.join(' ');
    };
    // Rows are compared in order, so a query without ORDER BY can fail on order alone.
    return rows == expected ? QString()
                            : mismatch("the rows of " + quote_text(sql), shown(expected), shown(rows));
}

QString ScenarioRun::expect_request(const QStringList& args, bool present) {
    // This is a copy of the requests received so far; requests arriving during the check are not
    // seen.
    const std::vector<simulator_request> requests = sim_->requests();
    // A wanted "name" needs the field to be present, while "name=value" also needs its value to
    // match exactly.
    auto field_matches = [](const simulator_request& request, const QString& wanted) {
        const qsizetype equals = wanted.indexOf('=');
        const QString name = equals < 0 ? wanted : wanted.left(equals);
        for (const auto& [field, value] : request.fields) {
            if (field == name && (equals < 0 || value == wanted.mid(equals + 1))) {
                return true;
            }
        }
        return false;
    };
    auto matches = [&](const simulator_request& request) {
        // The method and the path must match exactly, and every wanted field must be present.
        if (request.method != args.at(0) || request.path != args.at(1)) {
            return false;
        }
        for (const QString& wanted : args.mid(2)) {
            if (!field_matches(request, wanted)) {
                return false;
            }
        }
        return true;
    };
    // The search starts at the cursor. A match moves the cursor past it, so a later expectation
    // cannot reuse that request or any earlier one.
    for (size_t i = request_cursor_; i < requests.size(); ++i) {
        if (matches(requests.at(i))) {
            // "no request" fails on any match after the cursor and leaves the cursor where it was.
            if (!present) {
                return "the cloud received " + args.at(0) + " " + args.at(1);
            }
            request_cursor_ = i + 1;
            return {};
        }
    }
    if (!present) {
        return {};
    }
    // Requests to the same address tell most; otherwise the latest ones (long change requests cut).
    QStringList same;
    QStringList latest;
    for (size_t i = request_cursor_; i < requests.size(); ++i) {
        QStringList fields;
        for (const auto& [field, value] : requests.at(i).fields) {
            fields << field + "=" + value;
        }
        QString line = requests.at(i).method + " " + requests.at(i).path + " " + fields.join(' ');
        // A line longer than 160 characters is cut to 157 characters followed by "...".
        line = line.size() > 160 ? line.left(157) + "..." : line;
        if (requests.at(i).path == args.at(1)) {
            same << line;
        }
        latest << line;
    }
    QString found = "nothing since";
    if (!same.isEmpty()) {
        found = "to that address:\n    " + same.join("\n    ");
    } else if (!latest.isEmpty()) {
        // When no request went to that address, the last 15 requests since the cursor are shown.
        found = "the last ones:\n    " + latest.mid(qMax<qsizetype>(0, latest.size() - 15)).join("\n    ");
    }
    return "the cloud received no " + join_words(args) + " after the requests already expected\n  received " +
           found;
}

QString ScenarioRun::unread_dialogs() const {
    QStringList unread;
    for (const auto& [number, terminal] : terminals_) {
        // Every terminal is checked, not only the current one.
        for (size_t i = terminal->read_dialogs; i < terminal->dialogs.size(); ++i) {
            unread << QString("terminal %1 showed a %2 that no step read")
                          .arg(number)
                          .arg(describe_dialog(terminal->dialogs.at(i)));
        }
    }
    return unread.join("\n  ");
}

QString ScenarioRun::report(const scenario_step& step, const QString& error) const {
    QStringList lines;
    // The first line names the file, the line and the step's text, and the error follows it
    // indented.
    lines << QString("%1:%2: %3").arg(script_.file).arg(step.line).arg(step.text);
    lines << "  " + QString(error).replace("\n", "\n  ");
    // Only the current terminal's state is added, and only when that terminal has a slot.
    const auto found = terminals_.find(current_);
    if (found == terminals_.end()) {
        return lines.join('\n');
    }
    const TerminalSlot& terminal = *found->second;
    lines << QString("  terminal %1: %2")
                 .arg(current_)
                 .arg(terminal.running()        ? QString("running")
                      : terminal.ever_started() ? "ended (" + terminal.ended_how() + ")"
                                                : QString("never started"));
    if (!terminal.dialogs.empty()) {
        lines << "  dialogs shown (last ones):";
        // The last five dialogs are shown, each marked "(unread)" from the cursor on; the last 8
        // diagnostic lines and the last 10 output lines follow.
        for (size_t i = terminal.dialogs.size() > 5 ? terminal.dialogs.size() - 5 : 0;
             i < terminal.dialogs.size(); ++i) {
            lines << "    " + describe_dialog(terminal.dialogs.at(i)) +
                         (i < terminal.read_dialogs ? "" : "  (unread)");
        }
    }
    if (!terminal.diag.isEmpty()) {
        lines << "  diagnostic lines (last ones):";
        for (const QString& line : terminal.diag.mid(qMax<qsizetype>(0, terminal.diag.size() - 8))) {
            lines << "    " + line;
        }
    }
    if (!terminal.output.isEmpty()) {
        lines << "  terminal output (last lines):";
        for (const QString& line : terminal.output.mid(qMax<qsizetype>(0, terminal.output.size() - 10))) {
            lines << "    " + line;
        }
    }
    return lines.join('\n');
}

}  // namespace

run_outcome run_scenario(const scenario_script& script, const run_options& options) {
    // A new run is made for each script. The outcome is returned before the run's destructor tears
    // the stand down.
    ScenarioRun run(script, options);
    return run.run();
}
