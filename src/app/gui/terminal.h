#pragma once

#include <QObject>
#include <functional>
#include <memory>

class DialogService;
class OperatorLogin;
class SyncScheduler;
class TDM_BASE;
class TDM_HTTP;
class TDM_PRINT;
class TDM_WORK_BASE;
class TFM_LOGO;
class TFM_MAIN;
class TFM_MAIN_View;
class QWidget;
class WidgetDialogs;
class fiscal_registrar;
struct app_state;

// The whole terminal as the program runs it: the data modules, the cloud client, the main screen with
// its view and the hooks between them. The program and the scenario runner build it the same way.
class Terminal {
public:
    struct options {
        // The prompts' service; nullptr uses the real modal dialogs.
        DialogService* dialogs = nullptr;
        // Shows the workplace login dialog; unset uses the real one.
        std::function<bool()> login_dialog;
        // The whole workplace sign-in at start-up; unset signs in to the cloud (stored session, then the
        // remembered login, then the login dialog).
        std::function<bool()> sign_in;
        // Ends the event loop; unset calls QCoreApplication::exit(0).
        std::function<void()> quit;
    };

    Terminal(app_state& state, options opts);
    ~Terminal();
    Terminal(const Terminal&) = delete;
    Terminal& operator=(const Terminal&) = delete;

    // Creates and shows the main screen and starts the background timers. False when the start-up
    // failed and the process must end.
    bool start();
    // Closes what start opened; safe to call more than once.
    void stop();

    app_state& state() { return state_; }
    TDM_BASE& base();
    TDM_HTTP& http();
    TDM_WORK_BASE& work_base();
    // The printing module; made by start() once the database is open.
    TDM_PRINT& print();
    // The fiscal registrar of the outlet; made with the printing module.
    fiscal_registrar& fiscal();
    TFM_MAIN& main_screen();
    TFM_MAIN_View& view();
    OperatorLogin& operator_login();
    SyncScheduler& sync();

private:
    // The printers, the printing module with the order follow-ups, and the print server when the
    // workplace serves the handhelds' print requests.
    void start_printing();
    // The fiscal registrar with bills and tickets printed as text on it, and the receipts of the other kinds.
    void start_fiscal();
    // The shift reports and the report dispatcher of the cash screen.
    void start_reports();
    // The support screen over `parent`.
    void open_support(QWidget* parent);

    struct parts;
    app_state& state_;
    options options_;
    std::unique_ptr<parts> parts_;
};
