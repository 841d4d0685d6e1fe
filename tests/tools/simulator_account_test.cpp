/*
 * Tests the backoffice simulator's seeded account database and its standalone program. account_db
 * opens the simulator's backoffice.db through a named QSQLITE connection, and value() runs one
 * bound query against it. demo() reads the deployment file that seeding is driven by. The tests
 * cover the employee code digest, employee lookup by each deployment code with the expected roles
 * and workplaces, dangling references in seeded rows, and refusal of a broken deployment without
 * leaving partial tables. They also check that a good deployment seeds once and is kept on a
 * rerun, and that the program serves control requests, masks passwords in its log and exits with 0
 * on SIGTERM.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <signal.h>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextStream>

#include "digests.h"
#include "sim_deployment.h"
#include "support/simulator_fixture.h"

namespace {

using ::testing::HasSubstr;

// Read access to a simulator's account database for one test.
class account_db {
public:
    // The connection is registered under the one fixed name, so two account_db objects must not be
    // alive at the same time. The result of open() is not checked; a failed open shows up later as
    // query errors reported by value().
    explicit account_db(const QString& folder) {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", name);
        db.setDatabaseName(folder + "/backoffice.db");
        db.open();
    }
    ~account_db() {
        // Closes, then removes the named connection. db() only hands out temporaries, and those
        // are gone by the time the destructor runs.
        QSqlDatabase::database(name, false).close();
        QSqlDatabase::removeDatabase(name);
    }
    QSqlDatabase db() const { return QSqlDatabase::database(name, false); }
    // The single value of a query with bound values; an invalid value when there is no row.
    QVariant value(const QString& sql, const QVariantList& values = {}) const {
        // Values are bound positionally in the order given. A failed exec records a non-fatal
        // failure and returns an invalid QVariant, which turns into 0 with toInt() or an empty
        // string with toString(). Only the first column of the first row is read.
        QSqlQuery query(db());
        query.prepare(sql);
        for (const QVariant& value : values) {
            query.addBindValue(value);
        }
        if (!query.exec()) {
            ADD_FAILURE() << query.lastError().text().toStdString() << " in " << sql.toStdString();
            return {};
        }
        return query.next() ? query.value(0) : QVariant();
    }
    // How many tables the database has (0 for a file that was never seeded).
    int tables() const { return int(db().tables().size()); }

private:
    // Every instance shares this connection name.
    const QString name = "simulator_account_test";
};

sim_deployment demo() {
    // A read failure is recorded non-fatally, and the default-constructed values are returned.
    sim_deployment values;
    QString error;
    EXPECT_TRUE(sim_deployment::read(SimulatorFixture::deployment_file(), &values, &error))
        << error.toStdString();
    return values;
}

TEST(SimulatorAccount, EmployeeCodeDigestIsTheOneTheTerminalComputes) {
    const sim_deployment values = demo();
    // d1 = md5("1002"), d2 = md5(salt1 + d1), d3 = md5(d2), lower(salt2 + d3), worked out by hand.
    EXPECT_EQ(employee_code_digest("1002", values.employee_salt_1, values.employee_salt_2),
              "hw3et8yu1iop6zcb03d1e6076e5e54a338e4ec182a5ae2b3");
    // The expected digests are fixed strings, so a change to the digest steps or to the demo salts
    // breaks this test.
    EXPECT_EQ(employee_code_digest("1005", values.employee_salt_1, values.employee_salt_2),
              "hw3et8yu1iop6zcb19b77571a8ebee6fe51c7bbbecd4c4b2");
}

// For each role, the deployment code is turned into its digest, and the live user employee with
// that password is looked up. Its id must be employee_id_base plus the role. Its role codes and
// workplace ids are then compared as ascending comma lists; role 5, for example, must hold "2,3,5"
// and work only at "11".
TEST(SimulatorAccount, EveryDeploymentCodeSignsInItsEmployeeWithItsRoles) {
    SimulatorFixture sim;
    ASSERT_TRUE(sim.start()) << sim.error().toStdString();
    const sim_deployment values = demo();
    const account_db account(sim.data_dir());
    struct expected {
        int role;
        QString roles;       // role codes of the employee, ascending
        QString workplaces;  // wpids the employee may work at
    };
    const expected cases[] = {
        {2, "2", "11,12,13"}, {3, "3", "11"},   {4, "4", "12,13"}, {5, "2,3,5", "11"},
        {6, "6", "12"},       {7, "7", "12"},   {8, "8", "11"},    {11, "11", "11"},
        {12, "12", "13"},     {14, "14", "13"}, {18, "18", "13"},
    };
    // Ties the table to the deployment, so a code added without a matching case fails here.
    ASSERT_EQ(values.employee_codes.size(), std::size(cases));
    for (const expected& c : cases) {
        SCOPED_TRACE("role " + std::to_string(c.role));
        const QString code = demo_account::employee_code(c.role);
        ASSERT_FALSE(code.isEmpty());
        const QString digest = employee_code_digest(code, values.employee_salt_1, values.employee_salt_2);
        // A missing employee gives an invalid value and so 0, which then fails the id check below.
        const int employee = account
                                 .value(
                                     "SELECT id FROM s_employee WHERE password = ? AND isuser = 1 AND "
                                     "mark_deleted = 0",
                                     {digest})
                                 .toInt();
        EXPECT_EQ(employee, demo_account::employee_id_base + c.role);
        // The ORDER BY in the subquery is there to feed group_concat in ascending order, matching
        // the expected strings.
        EXPECT_EQ(
            account
                .value("SELECT group_concat(value) FROM (SELECT i.value FROM t_employee_interface t JOIN "
                       "s_interfaces i ON i.id = t.rollid WHERE t.employeeid = ? ORDER BY i.value)",
                       {employee})
                .toString(),
            c.roles);
        EXPECT_EQ(account
                      .value("SELECT group_concat(wpid) FROM (SELECT wpid FROM t_employee_workplace WHERE "
                             "employeeid = ? ORDER BY wpid)",
                             {employee})
                      .toString(),
                  c.workplaces);
    }
    // Checks the stored name of role code 14 against a literal text.
    EXPECT_EQ(account.value("SELECT name FROM s_interfaces WHERE value = 14").toString(), "Фасофка");
}

// Each query counts rows whose reference points at no existing row, and every count must be zero.
// The test then checks that at least 24 live non-group items exist, that the cafe outlet uses
// table design, and that the workplace password does not appear in plain text.
TEST(SimulatorAccount, SeededRowsReferToRowsThatExist) {
    SimulatorFixture sim;
    ASSERT_TRUE(sim.start()) << sim.error().toStdString();
    const account_db account(sim.data_dir());
    // Mandatory links use LEFT JOIN with IS NULL. Links where 0 means none, such as parentid and
    // menuid, are only checked when non-zero, and a group parent must also be flagged isgroup = 1.
    const std::pair<const char*, const char*> orphans[] = {
        {"menu line without item",
         "SELECT count(*) FROM t_menu_items m LEFT JOIN s_items i ON i.id = m.itemid "
         "WHERE i.id IS NULL"},
        {"menu line under a missing group",
         "SELECT count(*) FROM t_menu_items m WHERE m.parentid <> 0 AND NOT "
         "EXISTS (SELECT 1 FROM t_menu_items g WHERE g.id = m.parentid AND "
         "g.isgroup = 1 AND g.menuid = m.menuid)"},
        {"item in a missing group",
         "SELECT count(*) FROM s_items i WHERE i.parentid <> 0 AND NOT EXISTS "
         "(SELECT 1 FROM s_items g WHERE g.id = i.parentid AND g.isgroup = 1)"},
        {"outlet with a missing menu",
         "SELECT count(*) FROM s_automated_point p WHERE p.menuid <> 0 AND NOT "
         "EXISTS (SELECT 1 FROM s_menu m WHERE m.id = p.menuid)"},
        {"outlet with a missing payment type",
         "SELECT count(*) FROM s_automated_point p WHERE NOT EXISTS "
         "(SELECT 1 FROM s_types_of_payment t WHERE t.id = p.cashid) OR "
         "NOT EXISTS (SELECT 1 FROM s_types_of_payment t WHERE t.id = p.slipid)"},
        {"outlet with a missing client",
         "SELECT count(*) FROM s_automated_point p LEFT JOIN s_clients c ON "
         "c.id = p.cashclientid WHERE c.id IS NULL"},
        {"outlet with a missing warehouse",
         "SELECT count(*) FROM s_automated_point p LEFT JOIN s_warehouse w "
         "ON w.id = p.warehouseid WHERE w.id IS NULL"},
        {"table in a missing room",
         "SELECT count(*) FROM s_objects o LEFT JOIN s_location l ON l.id = "
         "o.locationid WHERE l.id IS NULL"},
        {"price of a missing item",
         "SELECT count(*) FROM r_prices_types r LEFT JOIN s_items i ON i.id = r.itemid "
         "LEFT JOIN s_prices_types t ON t.id = r.pricetypeid WHERE i.id IS NULL OR t.id "
         "IS NULL"},
        {"barcode of a missing item",
         "SELECT count(*) FROM s_shtrih s LEFT JOIN s_items i ON i.id = s.itemid "
         "WHERE i.id IS NULL"},
        {"role link to a missing role",
         "SELECT count(*) FROM t_employee_interface t LEFT JOIN s_interfaces i ON "
         "i.id = t.rollid WHERE i.id IS NULL"},
        {"employee at a missing workplace",
         "SELECT count(*) FROM t_employee_workplace t LEFT JOIN bo_workplaces "
         "w ON w.id = t.wpid WHERE w.id IS NULL"},
        {"workplace of a missing outlet",
         "SELECT count(*) FROM bo_workplaces w LEFT JOIN s_automated_point p ON "
         "p.id = w.apid WHERE p.id IS NULL"},
        {"weighed item without PLU",
         "SELECT count(*) FROM s_items i WHERE i.weight = 1 AND NOT EXISTS (SELECT 1 "
         "FROM s_items_plu p WHERE p.item_id = i.id AND p.id = i.plu)"},
    };
    for (const auto& [name, sql] : orphans) {
        // A failed query would also read as 0, but value() has already recorded it as a failure.
        EXPECT_EQ(account.value(sql).toInt(), 0) << name;
    }
    EXPECT_GE(account.value("SELECT count(*) FROM s_items WHERE isgroup = 0 AND mark_deleted = 0").toInt(),
              24);
    EXPECT_EQ(
        account.value("SELECT useTableDesign FROM s_automated_point WHERE id = ?", {demo_account::cafe_apid})
            .toInt(),
        1);
    // The workplace password is kept only as a salted digest.
    EXPECT_EQ(account
                  .value("SELECT count(*) FROM bo_workplaces WHERE password_digest LIKE ?",
                         {"%" + demo_account::cafe().password + "%"})
                  .toInt(),
              0);
}

// Each case breaks the good deployment in one way: the employee_salt_2 key is renamed, the
// workplace list is cut to two, or an employee code uses '-' instead of ':'. prepare_data must
// refuse, name the problem and leave a database with no tables. The good file then seeds, and a
// second call on the same folder succeeds as well.
TEST(SimulatorAccount, ABrokenDeploymentLeavesNoHalfSeededDatabase) {
    QTemporaryDir dir;
    const QString good = QString::fromUtf8([] {
        QFile file(SimulatorFixture::deployment_file());
        file.open(QIODevice::ReadOnly);
        return file.readAll();
    }());
    // QString::replace changes its object in place, so each case works on a copy and good stays
    // intact for the others.
    const std::pair<QString, const char*> cases[] = {
        {QString(good).replace("employee_salt_2=", "employee_salt_x="), "security/employee_salt_2"},
        {QString(good).replace("workplaces=cafe1,fastfood1,shop1", "workplaces=cafe1,shop1"),
         "three workplaces"},
        {QString(good).replace("employee_codes=2:1002,", "employee_codes=2-1002,"),
         "employee_codes entry \"2-1002\""},
    };
    simulator_options options;
    // All cases share one data folder, so each refusal must leave it empty for the next case and
    // for the final good run.
    options.data_dir = dir.path() + "/data";
    for (const auto& [text, complaint] : cases) {
        SCOPED_TRACE(complaint);
        options.deployment_file = dir.path() + "/deploy.ini";
        QFile file(options.deployment_file);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text.toUtf8());
        file.close();
        QString error;
        EXPECT_FALSE(BackofficeSimulator::prepare_data(options, &error));
        EXPECT_THAT(error.toStdString(), HasSubstr(complaint));
        // The temporary account_db opens, counts and closes within this statement, freeing the
        // connection name for the next iteration.
        EXPECT_EQ(account_db(options.data_dir).tables(), 0);
    }
    options.deployment_file = SimulatorFixture::deployment_file();
    QString error;
    ASSERT_TRUE(BackofficeSimulator::prepare_data(options, &error)) << error.toStdString();
    ASSERT_TRUE(BackofficeSimulator::prepare_data(options, &error))
        << error.toStdString();  // kept, not re-seeded
    // Eleven employees, one per role case in the test above.
    EXPECT_EQ(account_db(options.data_dir).value("SELECT count(*) FROM s_employee").toInt(), 11);
}

// ---- the standalone program ----

TEST(SimulatorProgram, ServesControlRequestsAndStopsCleanlyOnSigterm) {
    ASSERT_TRUE(QFile::exists(BRISOLA_SIM_PROGRAM)) << "build the backoffice-sim target";
    QProcess bad;
    // With no --data argument, the program must finish on its own with exit code 2.
    bad.start(BRISOLA_SIM_PROGRAM, {"--port", "0"});
    ASSERT_TRUE(bad.waitForFinished(10000));
    EXPECT_EQ(bad.exitCode(), 2);  // no data folder

    QTemporaryDir dir;
    QProcess program;
    program.start(BRISOLA_SIM_PROGRAM,
                  {"--port", "0", "--data", dir.path(), "--deploy", SimulatorFixture::deployment_file()});
    // The banner is the first line written, and the actual URL is taken from it rather than from
    // the requested port.
    ASSERT_TRUE(program.waitForReadyRead(10000)) << program.readAllStandardError().toStdString();
    const QString banner = QString::fromUtf8(program.readLine()).trimmed();
    ASSERT_TRUE(banner.startsWith("backoffice-sim: listening on http://127.0.0.1:")) << banner.toStdString();

    // The last space-separated word of the banner is the base URL.
    httplib::Client client(banner.section(' ', -1).toStdString());
    // The control endpoint takes the form-encoded path of a request to fail and the kind of fault,
    // and it answers "ok". The next GET on that path must then return 500.
    const auto set =
        client.Post("/__sim/fault", "path=%2Ffront%2Fphp_local%2Finet_status.php&kind=server_error",
                    "application/x-www-form-urlencoded");
    ASSERT_TRUE(set);
    EXPECT_EQ(set->body, "ok");
    const auto faulty = client.Get("/front/php_local/inet_status.php");
    ASSERT_TRUE(faulty);
    EXPECT_EQ(faulty->status, 500);
    const demo_login cafe = demo_account::cafe();
    // The reply is ignored; the request is made only so that it appears in the log.
    client.Post("/login_ajax.php",
                "login=" + cafe.login.toStdString() + "&password=" + cafe.password.toStdString(),
                "application/x-www-form-urlencoded");

    // Sends SIGTERM directly. The program must then end normally with exit code 0 instead of being
    // killed by the signal.
    ASSERT_EQ(::kill(pid_t(program.processId()), SIGTERM), 0);
    ASSERT_TRUE(program.waitForFinished(10000));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);
    const QString output = QString::fromUtf8(program.readAllStandardOutput());
    // The log carries one line per request with its method and path, with form fields shown but
    // the password replaced by ***. The raw password must not appear anywhere in the output.
    EXPECT_THAT(output.toStdString(), HasSubstr("GET /front/php_local/inet_status.php\n"));
    EXPECT_THAT(output.toStdString(),
                HasSubstr("POST /login_ajax.php login=" + cafe.login.toStdString() + " password=***\n"));
    EXPECT_THAT(output.toStdString(), ::testing::Not(HasSubstr(cafe.password.toStdString())));
    EXPECT_TRUE(output.endsWith("backoffice-sim: stopped\n"));
}

}  // namespace
