// The upload of a busy shift to the back office: 10 000 paid orders of five lines each go up at no less
// than 300 orders a second, and while they go the sales screen still saves an order at once.
//
// The back office is the simulator, in this process on loopback, signed in as the demo café. Every run
// gets a fresh copy of the seeded account, so each order is really stored rather than answered from what
// the account already holds.

#include <benchmark/benchmark.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "backoffice_simulator.h"
#include "bench_database.h"
#include "cloud/tdm_http.h"
#include "cloud/tdm_sync_upload.h"
#include "data/c_base.h"
#include "data/outlet_config.h"
#include "data/tdm_base.h"
#include "sales/order_records.h"
#include "sales/tdm_work_base.h"
#include "sim_deployment.h"
#include "summary.h"

namespace {
using steady = std::chrono::steady_clock;

constexpr int kOrders = 10000;
constexpr int kLinesPerOrder = 5;
// Every tenth order is paid in two shares (cash and card): it carries its payment rows.
constexpr int kSplitEvery = 10;
constexpr double kMinOrdersPerSecond = 300;
constexpr double kMaxActionSeconds = 50e-3;
// Sales actions timed during one upload, a pause apart so that they spread over its first seconds.
constexpr int kActions = 200;
constexpr int kActionGapMs = 20;
// The paid orders belong to closed shift 1; the sales screen works in open shift 2.
constexpr int kPaidShift = 1;
constexpr int kOpenShift = 2;
constexpr int kOutlet = 1;
constexpr int kWorkplace = 2;
constexpr int kWaiter = 5;

const char* const kUploadSqlite = "upload/10000 paid orders of 5 lines/sqlite";
const char* const kUploadMariadb = "upload/10000 paid orders of 5 lines/mariadb";
const char* const kActionSqlite = "upload/sales action during an upload/sqlite";
const char* const kActionMariadb = "upload/sales action during an upload/mariadb";

const QDateTime kShiftOpened = QDateTime::fromString("2024-03-05 08:00:00", "yyyy-MM-dd HH:mm:ss");

QString at(qint64 seconds_after_opening) {
    return kShiftOpened.addSecs(seconds_after_opening).toString("yyyy-MM-dd HH:mm:ss");
}

// ---- the terminal with its shift ----

QString exec(QSqlDatabase db, const QString& sql, const QVariantList& values = {}) {
    QSqlQuery query(db);
    if (!query.prepare(sql)) {
        return query.lastError().text();
    }
    for (int i = 0; i < values.size(); ++i) {
        query.bindValue(i, values.at(i));
    }
    return query.exec() ? QString() : query.lastError().text();
}

// The paid orders, their lines and the payment rows of the split ones, in one transaction.
QString fill_paid_shift(BenchDatabase& database) {
    QSqlDatabase db = database.db();
    QSqlQuery order(db);
    QSqlQuery line(db);
    QSqlQuery share(db);
    if (!order.prepare(
            "INSERT INTO d_order (id, idout, creationdt, dtclose, changeid, employeeid, paymentid, "
            "closed, guestcount, totalsum, sumfromclient, idautomated_point, wpid, emp_pay) "
            "VALUES (?, ?, ?, ?, ?, ?, ?, 1, 2, ?, ?, ?, ?, ?)") ||
        !line.prepare("INSERT INTO t_order (dt, orderid, itemid, note, printerid, price, sum, quantity, "
                      "salesum, printed, coocked) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, 1, 3)") ||
        !share.prepare("INSERT INTO t_order_price_type (orderid, isgroup, pricetypeid, sum, sum_client) "
                       "VALUES (?, 0, ?, ?, ?)")) {
        return order.lastError().text() + line.lastError().text() + share.lastError().text();
    }
    auto run = [](QSqlQuery& query, const QVariantList& values) {
        for (int i = 0; i < values.size(); ++i) {
            query.bindValue(i, values.at(i));
        }
        return query.exec();
    };
    if (!database.base().begin_transaction()) {
        return "the transaction did not start";
    }
    QString error;
    for (int id = 1; id <= kOrders && error.isEmpty(); ++id) {
        const qint64 opened = qint64(id) * 3;
        double total = 0;
        for (int n = 0; n < kLinesPerOrder && error.isEmpty(); ++n) {
            const double price = 90 + 10 * ((id + n) % 25);
            const double quantity = 1 + n % 2;
            total += price * quantity;
            const QVariant note =
                n == 2 ? QVariant(QString("без сахара")) : QVariant(QMetaType::fromType<QString>());
            if (!run(line, {at(opened + n), id, 1000 + (id * 7 + n) % 500, note, n % 3, price,
                            price * quantity, quantity, price * quantity})) {
                error = line.lastError().text();
            }
        }
        const bool split = id % kSplitEvery == 0;
        if (error.isEmpty() &&
            !run(order, {id, QString::number(id), at(opened), at(opened + 120), kPaidShift, kWaiter,
                         split ? 0 : 1, total, total, kOutlet, kWorkplace, kWaiter})) {
            error = order.lastError().text();
        }
        if (error.isEmpty() && split &&
            (!run(share, {id, 1, total - 100, total - 100}) || !run(share, {id, 2, 100, 100}))) {
            error = share.lastError().text();
        }
    }
    if (!error.isEmpty()) {
        database.base().rollback_transaction();
        return error;
    }
    return database.base().commit_transaction() ? QString() : QString("the transaction did not commit");
}

QString prepare_terminal(BenchDatabase& database) {
    QString error;
    if (!database.create_tables({"d_changes", "d_order", "t_order", "t_order_price_type", "d_ofd_numbers",
                                 "z_strange_actions", "z_manage_msg", "s_clients"},
                                &error)) {
        return error;
    }
    if (checkConfigTable(database.db(), database.base_type()) == config_table_state::failed) {
        return "c_base was not created";
    }
    if (!database.base().connectToLogsDb()) {
        return "the log database did not open";
    }
    // Shift 1 holds the paid orders and is closed; shift 2 is the one the sales screen works in.
    const QString shift =
        "INSERT INTO d_changes (id, dtopen, dtclosed, closed, employeeid, idautomated_point, idworkplace, "
        "note) VALUES (?, ?, ?, ?, ?, ?, ?, ?)";
    const QVariantList shifts[] = {
        {kPaidShift, at(0), at(qint64(kOrders) * 3 + 600), 1, kWaiter, kOutlet, kWorkplace, "вечер"},
        {kOpenShift, at(qint64(kOrders) * 3 + 900), QVariant(QMetaType::fromType<QString>()), 0, kWaiter,
         kOutlet, kWorkplace, QString()},
    };
    for (const QVariantList& values : shifts) {
        if (!(error = exec(database.db(), shift, values)).isEmpty()) {
            return error;
        }
    }
    app_state& state = database.base().state();
    state.idap = kOutlet;
    state.wpid = kWorkplace;
    state.emp_id = kWaiter;
    state.interface = 3;
    return fill_paid_shift(database);
}

// Back to the moment before the upload: nothing linked, no orders of the sales screen. One transaction.
QString make_pending(BenchDatabase& database) {
    TDM_BASE& base = database.base();
    if (!base.begin_transaction()) {
        return "the transaction did not start";
    }
    const struct {
        const char* sql;
        QVariantList values;
    } steps[] = {
        {"UPDATE d_order SET idlink = NULL, idlink_online = NULL "
         "WHERE idlink IS NOT NULL OR idlink_online IS NOT NULL",
         {}},
        {"UPDATE d_changes SET idlink = NULL", {}},
        {"DELETE FROM t_order WHERE orderid > ?", {kOrders}},
        {"DELETE FROM d_order WHERE id > ?", {kOrders}},
    };
    for (const auto& step : steps) {
        const QString error = exec(database.db(), step.sql, step.values);
        if (!error.isEmpty()) {
            base.rollback_transaction();
            return error;
        }
    }
    return base.commit_transaction() ? QString() : QString("the transaction did not commit");
}

struct terminal {
    std::unique_ptr<BenchDatabase> database;
    std::unique_ptr<TDM_WORK_BASE> work;
    std::string error;
};

std::map<BenchEngine, terminal>& terminals() {
    static std::map<BenchEngine, terminal> made;
    return made;
}

// The shift of each engine, made once for every benchmark and repetition.
terminal* terminal_of(BenchEngine engine, std::string* error) {
    static const ap_config_struct config;
    return open_once(
        terminals(), engine, "terminal", prepare_terminal,
        [](terminal& entry) {
            entry.work =
                std::make_unique<TDM_WORK_BASE>(entry.database->base(), entry.database->base().state());
            entry.work->set_config(&config);
        },
        error);
}

qint64 linked_orders(BenchDatabase& database) {
    QSqlQuery query(database.db());
    if (!query.exec("SELECT count(*) FROM d_order WHERE idlink IS NOT NULL") || !query.next()) {
        return -1;
    }
    return query.value(0).toLongLong();
}

// ---- the back office ----

QString seeded_folder() {
    return BenchProgram::current().folder() + "/upload_seeded";
}

simulator_options cloud_options(const QString& data_dir) {
    simulator_options options;
    options.data_dir = data_dir;
    options.deployment_file = QStringLiteral(BRISOLA_DEMO_DEPLOYMENT);
    options.quiet = true;
    return options;
}

// The demo account seeded once per run of the benchmarks; each upload starts from a copy of it.
bool seeded(QString* error) {
    static QString outcome = [] {
        QString why;
        return BackofficeSimulator::prepare_data(cloud_options(seeded_folder()), &why)
                   ? QString()
                   : "the account was not seeded: " + why;
    }();
    *error = outcome;
    return outcome.isEmpty();
}

// The back office of one upload, with the terminal signed in to it as the demo café.
class back_office {
public:
    back_office() : folder_(BenchProgram::current().folder() + "/upload_cloud") {}
    ~back_office() {
        http_.reset();
        sim_.reset();
        QDir(folder_).removeRecursively();
    }

    bool start(QSqlDatabase db, QString* error) {
        QDir(folder_).removeRecursively();
        if (!seeded(error)) {
            return false;
        }
        if (!QDir().mkpath(folder_) ||
            !QFile::copy(seeded_folder() + "/backoffice.db", folder_ + "/backoffice.db")) {
            *error = "the account was not copied";
            return false;
        }
        sim_ = std::make_unique<BackofficeSimulator>(cloud_options(folder_));
        if (!sim_->start(0)) {
            *error = "the simulator did not start: " + sim_->error();
            return false;
        }
        sim_deployment demo;
        if (!sim_deployment::read(QStringLiteral(BRISOLA_DEMO_DEPLOYMENT), &demo, error)) {
            return false;
        }
        cloud_state_.cloud_base = sim_->base_url();
        cloud_state_.cloud_suffix.clear();
        http_ = std::make_unique<TDM_HTTP>(cloud_state_);
        QString response;
        if (!http_->tryLogin(db, demo.workplaces.value(0) + "." + demo.account, false, response, false,
                             demo.workplace_password)) {
            *error = "the sign-in was refused: " + response;
            return false;
        }
        return true;
    }
    TDM_HTTP& http() { return *http_; }
    // Requests from now on are refused: an upload still running gives up at its next internet check.
    void stop() { sim_->stop(); }
    int paid_orders() const { return sim_->document_count("d_order"); }

private:
    QString folder_;
    app_state cloud_state_;
    std::unique_ptr<BackofficeSimulator> sim_;
    std::unique_ptr<TDM_HTTP> http_;
};

// ---- the upload alone ----

void upload_orders(benchmark::State& state, BenchEngine engine) {
    std::string why;
    terminal* till = terminal_of(engine, &why);
    if (!till) {
        state.SkipWithError(why.c_str());
        return;
    }
    BenchDatabase& database = *till->database;
    for (auto _ : state) {
        QString error = make_pending(database);
        back_office cloud;
        if (!error.isEmpty() || !cloud.start(database.db(), &error)) {
            state.SkipWithError(error.toStdString().c_str());
            break;
        }
        document_upload upload(cloud.http(), database.db(), database.base().dbLogs(), database.base_type());
        const auto start = steady::now();
        const bool ended = upload.reverseSync();
        state.SetIterationTime(std::chrono::duration<double>(steady::now() - start).count());
        // A run that marked fewer orders, or whose orders the account does not hold, only looks fast.
        const qint64 linked = linked_orders(database);
        const int kept = cloud.paid_orders();
        if (!ended || linked != kOrders || kept != kOrders) {
            char text[160];
            std::snprintf(text, sizeof text, "the upload %s: %lld orders linked, %d kept by the back office",
                          ended ? "ended" : "gave up", static_cast<long long>(linked), kept);
            state.SkipWithError(text);
            break;
        }
    }
    state.counters["orders/s"] =
        benchmark::Counter(double(kOrders), benchmark::Counter::kIsIterationInvariantRate);
}

// ---- a sales action during the upload ----

// One round of the sales screen: a new one-line order saved in its own transaction.
bool sell_one_line(TDM_BASE& base, TDM_WORK_BASE& work, int round) {
    order_header_struct header;
    header.employee_id = kWaiter;
    header.guest_count = 1;
    order_table_struct line;
    line.item_id = 1000 + round % 500;
    line.item_name = "Капучино";
    line.count = 1;
    line.price = 150;
    line.sum = 150;
    line.sale_sum = 150;
    if (!base.begin_transaction()) {
        return false;
    }
    // On 0 the transaction is already rolled back.
    return work.save_to_base(header, {line}) != 0 && base.commit_transaction();
}

// The seconds of every action timed, by benchmark, for the percentiles of the summary.
std::map<std::string, std::vector<double>>& action_seconds() {
    static std::map<std::string, std::vector<double>> seconds;
    return seconds;
}

double percentile(std::vector<double> values, double share) {
    if (values.empty()) {
        return 0;
    }
    std::sort(values.begin(), values.end());
    const size_t index = std::min(values.size() - 1, size_t(share * double(values.size() - 1) + 0.5));
    return values[index];
}

// The upload as the synchronisation thread runs it: on a thread of its own with its own connections.
class background_upload {
public:
    background_upload(TDM_BASE& base, TDM_HTTP& http, const QString& base_type) {
        thread_ = std::thread([this, &base, &http, base_type] {
            {
                DbConnection db = base.ConnectSync();
                DbConnection logs = base.ConnectSyncLogs();
                document_upload(http, db.db(), logs.db(), base_type).reverseSync();
            }
            done_ = true;
        });
    }
    ~background_upload() { join(); }
    bool done() const { return done_; }
    void join() {
        if (thread_.joinable()) {
            thread_.join();
        }
    }

private:
    std::thread thread_;
    std::atomic<bool> done_{false};
};

void action_during_upload(benchmark::State& state, const char* name, BenchEngine engine) {
    std::string why;
    terminal* till = terminal_of(engine, &why);
    if (!till) {
        state.SkipWithError(why.c_str());
        return;
    }
    BenchDatabase& database = *till->database;
    QString error = make_pending(database);
    back_office cloud;
    if (!error.isEmpty() || !cloud.start(database.db(), &error)) {
        state.SkipWithError(error.toStdString().c_str());
        return;
    }
    std::vector<double>& seconds = action_seconds()[name];
    seconds.clear();
    background_upload upload(database.base(), cloud.http(), database.base_type());
    // The actions begin once orders are going up.
    const auto limit = steady::now() + std::chrono::seconds(30);
    while (linked_orders(database) < 1 && !upload.done() && steady::now() < limit) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    int round = 0;
    for (auto _ : state) {
        std::this_thread::sleep_for(std::chrono::milliseconds(kActionGapMs));
        if (upload.done()) {
            state.SkipWithError("the upload was over before the sales actions were");
            break;
        }
        const auto start = steady::now();
        const bool saved = sell_one_line(database.base(), *till->work, round++);
        const double elapsed = std::chrono::duration<double>(steady::now() - start).count();
        state.SetIterationTime(elapsed);
        seconds.push_back(elapsed);
        if (!saved) {
            state.SkipWithError("the order was not saved");
            break;
        }
    }
    // The rest of the upload is of no interest: it gives up once the back office stops answering.
    cloud.stop();
    upload.join();
    state.counters["median_ms"] = percentile(seconds, 0.5) * 1000;
    state.counters["p99_ms"] = percentile(seconds, 0.99) * 1000;
    state.counters["max_ms"] = percentile(seconds, 1) * 1000;
}

// ---- verdicts ----

std::string format(const char* pattern, double value) {
    char text[96];
    std::snprintf(text, sizeof text, pattern, value);
    return text;
}

std::string failure_of(const SummaryReporter& results, const char* name) {
    const std::string error = results.error(name);
    return error.empty() ? std::string("not measured") : "failed: " + error;
}

void upload_summary(const SummaryReporter& results, const std::string& mariadb_missing,
                    std::vector<std::string>* lines, bool* all_met) {
    // Every repetition has run: the terminals go before the program's connections do.
    terminals().clear();
    auto verdict = [&](const std::string& line, bool met) {
        *all_met = *all_met && met;
        lines->push_back(line + (met ? " ok" : " MISSED"));
    };
    auto rate = [&](const char* name) { return kOrders / results.median_seconds(name); };

    const std::string upload_target =
        "upload of 10 000 paid orders of 5 lines to the back office on loopback";
    for (const auto& [engine, name] :
         {std::pair{"SQLite", kUploadSqlite}, std::pair{"MariaDB", kUploadMariadb}}) {
        const std::string line = upload_target + ", " + engine + ": ";
        if (name == kUploadMariadb && !mariadb_missing.empty()) {
            verdict(line + "skipped, " + mariadb_missing, false);
        } else if (results.median_seconds(name) > 0) {
            verdict(line + format("%.0f orders/s", rate(name)) +
                        " (median; target >= " + format("%.0f orders/s", kMinOrdersPerSecond) + ")",
                    rate(name) >= kMinOrdersPerSecond);
        } else {
            verdict(line + failure_of(results, name), false);
        }
    }

    // The 99th percentile is judged: one action in a hundred may meet a slow moment of the machine.
    const std::string action_target = "a one-line order saved on the sales screen during the upload";
    for (const auto& [engine, name] :
         {std::pair{"SQLite", kActionSqlite}, std::pair{"MariaDB", kActionMariadb}}) {
        const std::string line = action_target + ", " + engine + ": ";
        const auto timed = action_seconds().find(name);
        if (name == kActionMariadb && !mariadb_missing.empty()) {
            verdict(line + "skipped, " + mariadb_missing, false);
        } else if (timed != action_seconds().end() && !timed->second.empty() && results.error(name).empty()) {
            const std::vector<double>& seconds = timed->second;
            const double p99 = percentile(seconds, 0.99);
            verdict(line + format("median %.2f ms", percentile(seconds, 0.5) * 1000) +
                        format(", 99th percentile %.2f ms", p99 * 1000) +
                        format(", maximum %.2f ms", percentile(seconds, 1) * 1000) + " over " +
                        std::to_string(seconds.size()) + " actions (target: 99th percentile < " +
                        format("%.0f ms", kMaxActionSeconds * 1000) + ")",
                    p99 < kMaxActionSeconds);
        } else {
            verdict(line + failure_of(results, name), false);
        }
    }
}

bool register_upload_benchmarks() {
    const struct {
        BenchEngine engine;
        const char* upload;
        const char* action;
    } engines[] = {{BenchEngine::sqlite, kUploadSqlite, kActionSqlite},
                   {BenchEngine::mariadb, kUploadMariadb, kActionMariadb}};
    for (const auto& e : engines) {
        if (!bench_engine_available(e.engine)) {
            continue;
        }
        // A run takes half a minute: a few of them give a median without holding the machine for long.
        benchmark::RegisterBenchmark(e.upload, upload_orders, e.engine)
            ->UseManualTime()
            ->Iterations(1)
            ->Repetitions(3)
            ->Unit(benchmark::kSecond);
        benchmark::RegisterBenchmark(e.action, action_during_upload, e.action, e.engine)
            ->UseManualTime()
            ->Iterations(kActions)
            ->Repetitions(1)
            ->Unit(benchmark::kMillisecond);
    }
    return add_summary_section(upload_summary);
}

[[maybe_unused]] const bool registered = register_upload_benchmarks();
}  // namespace
