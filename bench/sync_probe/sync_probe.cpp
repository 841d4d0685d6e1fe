// brisola_sync_probe <base url> <folder> sqlite|mysql
//
// The first synchronisation of a new terminal, alone in a process of its own so that the peak memory
// measured is the terminal's and nothing else's: signs the shop's workplace in to the back office at
// <base url>, runs the download into a new database (an SQLite file in <folder>, or a new schema on the
// MariaDB server of BRISOLA_TEST_MYSQL_*) and then the shop's stock balances. Prints one line
//   seconds=<download> remains_seconds=<stock> items=<s_items rows> remains=<temp_remains rows>
//   tables_peak_kb=<peak resident memory after the tables> peak_kb=<peak resident memory at the end>
// and exits 0, or prints what went wrong and exits 1.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <cstdio>
#include <memory>

#include "cloud/tdm_http.h"
#include "cloud/tdm_sync.h"
#include "data/app_state.h"
#include "data/c_base.h"
#include "data/deployment.h"
#include "data/diag_log.h"
#include "data/settings_store.h"
#include "data/tdm_base.h"
#include "sim_deployment.h"

namespace {

constexpr int kShopWarehouse = 3;

int fail(const QString& why) {
    std::fprintf(stdout, "error: %s\n", why.toUtf8().constData());
    return 1;
}

QString last_diagnostic() {
    const QStringList lines = DiagList::instance().lines();
    return lines.isEmpty() ? QString("no diagnostic") : lines.last();
}

// The largest resident set the process has had, from the kernel's own account.
qint64 peak_resident_kb() {
    QFile status("/proc/self/status");
    if (!status.open(QIODevice::ReadOnly)) {
        return -1;
    }
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:")) {
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
        }
    }
    return -1;
}

// A schema of its own on the benchmark's MariaDB server, dropped again at the end.
class mariadb_schema {
public:
    bool create(QString* error) {
        host_ = qEnvironmentVariable("BRISOLA_TEST_MYSQL_HOST");
        port_ = qEnvironmentVariable("BRISOLA_TEST_MYSQL_PORT", "3306");
        user_ = qEnvironmentVariable("BRISOLA_TEST_MYSQL_USER", "root");
        password_ = qEnvironmentVariable("BRISOLA_TEST_MYSQL_PASSWORD");
        if (host_.isEmpty()) {
            *error = "BRISOLA_TEST_MYSQL_HOST is not set";
            return false;
        }
        name_ = QString("brisola_sync_probe_%1").arg(QCoreApplication::applicationPid());
        return run("DROP DATABASE IF EXISTS " + name_, error) &&
               run("CREATE DATABASE " + name_ + " CHARACTER SET utf8mb4 COLLATE utf8mb4_bin", error);
    }
    ~mariadb_schema() {
        if (!name_.isEmpty()) {
            QString ignored;
            run("DROP DATABASE IF EXISTS " + name_, &ignored);
        }
        QSqlDatabase::removeDatabase("probe_admin");
    }
    const QString& name() const { return name_; }
    const QString& host() const { return host_; }
    const QString& port() const { return port_; }
    const QString& user() const { return user_; }
    const QString& password() const { return password_; }

private:
    bool run(const QString& sql, QString* error) {
        QSqlDatabase admin = QSqlDatabase::contains("probe_admin")
                                 ? QSqlDatabase::database("probe_admin")
                                 : QSqlDatabase::addDatabase("QMYSQL", "probe_admin");
        admin.setHostName(host_);
        admin.setPort(port_.toInt());
        admin.setUserName(user_);
        admin.setPassword(password_);
        if (!admin.isOpen() && !admin.open()) {
            *error = admin.lastError().text();
            return false;
        }
        QSqlQuery query(admin);
        if (!query.exec(sql)) {
            *error = query.lastError().text();
            return false;
        }
        return true;
    }

    QString name_, host_, port_, user_, password_;
};

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 4 || (args[3] != "sqlite" && args[3] != "mysql")) {
        return fail("usage: brisola_sync_probe <base url> <folder> sqlite|mysql");
    }
    const QString url = args[1];
    const QString folder = args[2];
    const QString engine = args[3];

    set_deployment(Deployment(QStringLiteral(BRISOLA_DEMO_DEPLOYMENT)));
    install_settings_store(std::make_shared<SettingsStore>(folder + "/config", deployment().scramble_key()));
    sim_deployment demo;
    QString error;
    if (!sim_deployment::read(QStringLiteral(BRISOLA_DEMO_DEPLOYMENT), &demo, &error)) {
        return fail(error);
    }

    app_state state;
    state.exe_dir = folder;
    state.db_file_name = "probe.db";
    state.base_type = engine;
    state.cloud_base = url;
    mariadb_schema schema;
    auto base = std::make_unique<TDM_BASE>(state);
    base->set_quit_handler([] {});
    const bool connected =
        engine == "sqlite"
            ? base->connectToDB("sqlite", {}, {}, {}, {}, {})
            : schema.create(&error) && base->connectToDB("mysql", schema.user(), schema.port(), schema.host(),
                                                         schema.name(), schema.password());
    if (!connected) {
        return fail(error.isEmpty() ? last_diagnostic() : error);
    }
    if (checkConfigTable(base->dbConnect(), engine) == config_table_state::failed) {
        return fail("c_base: " + last_diagnostic());
    }

    TDM_HTTP http(state);
    QString response;
    if (!http.tryLogin(base->dbConnect(), demo.workplaces.value(2) + "." + demo.account, false, response,
                       false, demo.workplace_password)) {
        return fail("sign-in: " + response);
    }
    qint64 items = 0;
    qint64 remains = 0;
    double seconds = 0;
    double remains_seconds = 0;
    qint64 tables_peak_kb = 0;
    {
        DbConnection thread = base->ConnectSync();
        TDM_SYNC sync(http, thread.db(), engine);
        QElapsedTimer clock;
        clock.start();
        int iteration = 0;
        sync.sync(iteration);
        seconds = double(clock.nsecsElapsed()) / 1e9;
        tables_peak_kb = peak_resident_kb();
        clock.restart();
        sync.remains_update(thread.db(), kShopWarehouse, false);
        remains_seconds = double(clock.nsecsElapsed()) / 1e9;
        QSqlQuery count(thread.db());
        if (count.exec("SELECT count(*) FROM s_items") && count.next()) {
            items = count.value(0).toLongLong();
        }
        if (count.exec("SELECT count(*) FROM temp_remains") && count.next()) {
            remains = count.value(0).toLongLong();
        }
    }
    // What went wrong, if anything did, for a run that wrote less than it should have.
    for (const QString& line : DiagList::instance().lines()) {
        if (line.contains("Ошибка")) {
            std::fprintf(stderr, "%s\n", line.left(300).toUtf8().constData());
        }
    }
    std::fprintf(
        stdout,
        "seconds=%.3f remains_seconds=%.3f items=%lld remains=%lld tables_peak_kb=%lld peak_kb=%lld\n",
        seconds, remains_seconds, static_cast<long long>(items), static_cast<long long>(remains),
        static_cast<long long>(tables_peak_kb), static_cast<long long>(peak_resident_kb()));
    base.reset();
    return 0;
}
