#pragma once

#include <QString>
#include <QTemporaryDir>
#include <memory>

#include "backoffice_simulator.h"
#include "demo_account.h"

// A back-office simulator for one test: the demo deployment, a data folder of its own (seeded once
// per test process, then copied), plain HTTP or HTTPS with a private CA made once per test process.
//
//   SimulatorFixture sim;
//   ASSERT_TRUE(sim.start(SimulatorFixture::https)) << sim.error();
//   client.set_base(sim.base_url()); client.set_ca_file(sim.ca_file());
//   sim->set_fault("/login_ajax.php", {simulator_fault::kind::server_error});
class SimulatorFixture {
public:
    enum transport { http, https };

    SimulatorFixture();
    ~SimulatorFixture();
    SimulatorFixture(const SimulatorFixture&) = delete;
    SimulatorFixture& operator=(const SimulatorFixture&) = delete;

    // Starts on a free loopback port; false with error() on failure. Starting again restarts with the
    // same data folder (sessions are lost, account data kept).
    bool start(transport how = http);
    void stop();
    bool running() const;
    QString error() const;

    // "http://127.0.0.1:<port>" or "https://localhost:<port>".
    QString base_url() const;
    int port() const;
    // The private CA that signed the server certificate (PEM); set by start(https), empty over http.
    QString ca_file() const;
    // The demo deployment file the simulator was seeded from.
    static QString deployment_file();
    // The simulator's data folder (its "backoffice.db" lives here).
    QString data_dir() const;

    // Valid once start() was called; faults, refusal message and request log survive a restart on the
    // same transport.
    BackofficeSimulator& simulator();
    BackofficeSimulator* operator->() { return &simulator(); }

private:
    QTemporaryDir dir_;
    std::unique_ptr<BackofficeSimulator> sim_;
    QString ca_file_;
    QString error_;
};

// Logins and codes of the demo account (its fixed ids are in demo_account.h, the rest in
// tools/backoffice-sim/README.md). They come from the [demo] section of the demo deployment.
struct demo_login {
    QString login;     // "<workplace>.<account>", e.g. "cafe1.demo"
    QString password;  // [demo] workplace_password
};
namespace demo_account {
demo_login cafe();      // workplace cafe_wpid of outlet cafe_apid
demo_login fastfood();  // workplace fastfood_wpid of outlet fastfood_apid
demo_login shop();      // workplace shop_wpid of outlet shop_apid
// The personal code of the employee with this role code ("" when the deployment names none).
QString employee_code(int role);
}  // namespace demo_account
