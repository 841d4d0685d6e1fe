/*
 * Starts a back-office simulator per fixture on files prepared once per test process. A
 * mutex-guarded static temporary folder holds TLS certificates made by a shell script and an
 * account database seeded by the simulator's own preparation step. start() copies that database
 * into the fixture's folder when it has none and makes the certificates for HTTPS. It reuses the
 * simulator object unless the transport changed. Demo logins and codes are read from the
 * deployment file on each call.
 */
#include "support/simulator_fixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <mutex>

#include "sim_deployment.h"

namespace {

// Made once per test process and shared by every simulator of it: the certificates and a seeded
// account database that each simulator copies.
struct shared_files {
    // Guards both preparation steps, so fixtures on several threads run each step at most once.
    std::mutex mutex;
    QTemporaryDir dir;
    // A step counts as settled once it succeeded or recorded an error; a failure is never retried
    // and every later caller gets the same error.
    bool tls_made = false;
    bool data_made = false;
    QString tls_error;
    QString data_error;

    QString tls_dir() const { return dir.path() + "/tls"; }
    QString data_dir() const { return dir.path() + "/seeded"; }
};

shared_files& shared() {
    // Function-local static, made on first use and kept until the process ends.
    static shared_files files;
    return files;
}

bool make_tls(QString* error) {
    shared_files& files = shared();
    std::lock_guard lock(files.mutex);
    if (!files.tls_made && files.tls_error.isEmpty()) {
        const QString script =
            QFileInfo(SimulatorFixture::deployment_file()).absolutePath() + "/make-tls-cert";
        QProcess process;
        // The script is taken from beside the deployment file and gets the output folder as its
        // argument.
        process.start("/bin/sh", {script, files.tls_dir()});
        // Failure covers a run past 60 s, a crash and a nonzero exit; the message carries the
        // script's stderr and QProcess's error text.
        if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit ||
            process.exitCode() != 0) {
            files.tls_error =
                "make-tls-cert failed: " + QString::fromLocal8Bit(process.readAllStandardError()) +
                process.errorString();
        } else {
            files.tls_made = true;
        }
    }
    *error = files.tls_error;
    return files.tls_made;
}

bool copy_seeded_data(const QString& to, QString* error) {
    shared_files& files = shared();
    std::lock_guard lock(files.mutex);
    if (!files.data_made && files.data_error.isEmpty()) {
        simulator_options options;
        options.data_dir = files.data_dir();
        options.deployment_file = SimulatorFixture::deployment_file();
        QString why;
        if (BackofficeSimulator::prepare_data(options, &why)) {
            files.data_made = true;
        } else {
            files.data_error = "cannot seed the account database: " + why;
        }
    }
    if (!files.data_made) {
        *error = files.data_error;
        return false;
    }
    // QFile::copy does not overwrite an existing file, so this depends on start() calling it only
    // when the database is missing.
    if (!QDir().mkpath(to) || !QFile::copy(files.data_dir() + "/backoffice.db", to + "/backoffice.db")) {
        *error = "cannot copy the seeded account database to " + to;
        return false;
    }
    return true;
}

sim_deployment demo_deployment() {
    sim_deployment values;
    QString error;
    // A read error is ignored and the default-constructed values are returned.
    sim_deployment::read(SimulatorFixture::deployment_file(), &values, &error);
    return values;
}

demo_login demo_workplace(int index) {
    const sim_deployment values = demo_deployment();
    // value() yields an empty entry for a missing index; with workplace "cafe1" and account "demo"
    // the login is "cafe1.demo".
    return {values.workplaces.value(index) + "." + values.account, values.workplace_password};
}

}  // namespace

SimulatorFixture::SimulatorFixture() = default;

SimulatorFixture::~SimulatorFixture() {
    stop();
}

QString SimulatorFixture::deployment_file() {
    return QStringLiteral(BRISOLA_DEMO_DEPLOYMENT);
}

QString SimulatorFixture::data_dir() const {
    return dir_.path() + "/data";
}

bool SimulatorFixture::start(transport how) {
    error_.clear();
    if (!dir_.isValid()) {
        error_ = "no temporary folder";
        return false;
    }
    // Copied only when missing, so a restart keeps the account data written so far.
    if (!QFileInfo::exists(data_dir() + "/backoffice.db") && !copy_seeded_data(data_dir(), &error_)) {
        return false;
    }
    const bool tls = how == https;
    if (tls && !make_tls(&error_)) {
        return false;
    }
    // A restart on the same transport keeps the simulator object with its faults and request log.
    if (sim_ && sim_->base_url().startsWith("https") != tls) {
        sim_.reset();
    }
    if (sim_) {
        sim_->stop();
    } else {
        simulator_options options;
        options.data_dir = data_dir();
        options.deployment_file = deployment_file();
        options.tls = tls;
        options.cert_file = shared().tls_dir() + "/server.pem";
        options.key_file = shared().tls_dir() + "/server.key";
        options.quiet = true;
        sim_ = std::make_unique<BackofficeSimulator>(options);
    }
    // Set before the start attempt, so it follows the requested transport even when starting
    // fails.
    ca_file_ = tls ? shared().tls_dir() + "/ca.pem" : QString();
    // Port 0 leaves the choice of port to the simulator; port() and base_url() report the one
    // taken.
    if (!sim_->start(0)) {
        error_ = sim_->error();
        return false;
    }
    return true;
}

void SimulatorFixture::stop() {
    if (sim_) {
        sim_->stop();
    }
}

bool SimulatorFixture::running() const {
    return sim_ && sim_->running();
}

QString SimulatorFixture::error() const {
    return error_;
}

QString SimulatorFixture::base_url() const {
    return sim_ ? sim_->base_url() : QString();
}

int SimulatorFixture::port() const {
    return sim_ ? sim_->port() : 0;
}

QString SimulatorFixture::ca_file() const {
    return ca_file_;
}

BackofficeSimulator& SimulatorFixture::simulator() {
    Q_ASSERT_X(sim_, "SimulatorFixture", "start() first");
    return *sim_;
}

demo_login demo_account::cafe() {
    return demo_workplace(0);
}
demo_login demo_account::fastfood() {
    return demo_workplace(1);
}
demo_login demo_account::shop() {
    return demo_workplace(2);
}

QString demo_account::employee_code(int role) {
    return demo_deployment().employee_codes.value(role);
}
