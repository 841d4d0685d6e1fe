#include "app/gui/terminal.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QProcess>
#include <QUrl>

#include "app/navigation.h"
#include "app/operator_login.h"
#include "app/rights.h"
#include "app/sessions.h"
#include "app/startup_sign_in.h"
#include "app/tfm_connect_view.h"
#include "app/tfm_login_view.h"
#include "app/tfm_main.h"
#include "app/tfm_main_view.h"
#include "app/tfm_select_employee.h"
#include "app/tfm_support_main.h"
#include "app/tfm_support_main_view.h"
#include "app/window_mode_view.h"
#include "cash/cash_screen_ports.h"
#include "cash/gui/cash_operations_dialog.h"
#include "cash/gui/cash_screen_dialog.h"
#include "cash/gui/more_options_dialog.h"
#include "cash/tfm_more_options.h"
#include "cloud/sync_scheduler.h"
#include "cloud/tdm_http.h"
#include "cloud/tdm_sync_upload.h"
#include "data/app_state.h"
#include "hall/object_pickers.h"
#include "data/diag_log.h"
#include "data/outlet_config.h"
#include "data/outlet_devices.h"
#include "data/settings_store.h"
#include "data/tdm_base.h"
#include "payment/gui/pay_form_dialog.h"
#include "payment/gui/sales_pay_window.h"
#include "payment/payment_prints.h"
#include "payment/payment_recovery.h"
#include "payment/sales_payment.h"
#include "printing/gui/cups_report_printer.h"
#include "printing/report_preview_view.h"
#include "printing/gui/system_printer_catalog.h"
#include "printing/customer_display.h"
#include "printing/fiscal_receipt_loader.h"
#include "printing/fiscal_registrar.h"
#include "printing/ikkm_register.h"
#include "printing/journal_report_printer.h"
#include "printing/print_driver_plugin.h"
#include "printing/print_thread.h"
#include "printing/registrar_devices.h"
#include "printing/registrar_simulator.h"
#include "printing/tdm_print.h"
#include "printing/ticket_queries.h"
#include "reports/tdm_reports.h"
#include "sales/menu_query.h"
#include "sales/gui/global_catalogue_dialog.h"
#include "sales/order_followups.h"
#include "sales/tdm_work_base.h"
#include "sales/tfm_sales.h"
#include "sales/tfm_sales_ports.h"
#include "sales/tfm_sales_view.h"
#include "ui/dialogs.h"
#include "ui/tfm_logo.h"
#include "ui/tfm_logo_view.h"
#include "ui/touch_style_view.h"
#include "ui/widget_dialogs_view.h"

#include <QApplication>

namespace {
// The customer display: a two-line display shows both lines as one text, twenty characters each.
// Whether the outlet has a display is read each time: a synchronisation may have brought the setting
// since start-up. It has no driver on this platform: showing on it only logs that.
void show_on_customer_display(const QString& up, const QString& down) {
    no_driver_factory drivers;
    customer_display(drivers, current_ap_config().displ_b).show_on_display(up, down, 0);
}

// The window a modal window opened from a screen sits on.
QWidget* front_window() {
    return QApplication::activeModalWidget() != nullptr ? QApplication::activeModalWidget()
                                                        : QApplication::activeWindow();
}
// Saving or paying an order asks the printing module for its bills and tickets on the main connection.
// The printing module shows the device's reason; a failure then also reaches the saving or payment
// code, which tells that the order is saved and logs it, and the document can be printed again. The
// other follow-ups belong to modules that do not exist yet and answer "ok".
class TerminalFollowUps : public OrderFollowUps {
public:
    explicit TerminalFollowUps(TDM_PRINT& print) : print_(print) {}
    QString print_sub_ord(int order_id, const QString& kind) override {
        return outcome(print_.print_sub_ord(order_id, print_.base().dbConnect(), kind));
    }
    QString print_order(int order_id) override {
        return outcome(print_.print_order(order_id, print_.base().dbConnect(), print_.config().print_note_in_order));
    }
    QString set_table_status(int) override { return "ok"; }
    QString clear_tariff_session_end(int) override { return "ok"; }
    QString set_request_status(int, int) override { return "ok"; }

private:
    static QString outcome(bool printed) {
        return printed ? QStringLiteral("ok") : QStringLiteral("Документ не напечатан");
    }

    TDM_PRINT& print_;
};

// What the sales screen asks of the terminal's other parts: payment with its closing sequence, the
// global catalogue and the customer display. The rest keeps the defaults until its module arrives.
class TerminalSalesPorts : public sales_payment_ports {
public:
    TerminalSalesPorts(TDM_HTTP& http, TDM_WORK_BASE& work, fiscal_check_fn fiscal)
        : sales_payment_ports(widget_sales_pay_window(http), std::move(fiscal)), http_(http), work_(work) {}

    // The employee picker limited to the roles; "БЕЗ СОТРУДНИКА" answers 0.
    std::optional<int> choose_employee(const QList<int>& roles) override {
        const auto chosen = choose_employee_row(work_.base(), work_.state(), roles);
        return chosen ? std::optional<int>(chosen->id) : std::nullopt;
    }
    // The object list; the hall plan chooses on its own once it exists.
    std::optional<int> choose_table(bool) override {
        return select_object(work_.base().dbConnect(), work_.state().idap.load());
    }

    bool offer_global_catalogue(TFM_SALES& sales, const QString& barcode) override {
        return run_global_catalogue(sales.work(), http_, barcode);
    }
    void show_on_display(const QString& up, const QString& down) override { show_on_customer_display(up, down); }

    // The screens of modules still to come say so.
    bool choose_client(TFM_SALES&) override { return not_built("Клиент"); }
    bool choose_materials(TFM_SALES&, int) override { return not_built("Материалы"); }
    void show_gifts(TFM_SALES&) override { not_built("Подарки"); }
    void open_journal(TFM_SALES&) override { not_built("Журнал"); }
    void open_chat(TFM_SALES&) override { not_built("Чат"); }
    bool send_request(TFM_SALES&) override { return not_built("Заявка"); }

private:
    static bool not_built(const QString& what) {
        tell_not_built(what);
        return false;
    }

    TDM_HTTP& http_;
    TDM_WORK_BASE& work_;
};

// What the cash screen asks of the terminal: the payment window, the receipt, the sales screen, the
// cash operations and options windows, the reports and the display.
class TerminalCashPorts : public cash_screen_ports {
public:
    struct links {
        TDM_WORK_BASE* work = nullptr;
        TDM_HTTP* http = nullptr;
        fiscal_check_fn fiscal;
        std::function<fiscal_registrar*()> registrar;  // nullptr when the outlet registers nothing
        std::function<TDM_PRINT*()> print;
        std::function<TDM_REPORTS*()> reports;
        std::function<void()> main_timer;
    };
    explicit TerminalCashPorts(links l) : l_(std::move(l)) {}

    bool pay_window(TDM_WORK_BASE& work, order_header_struct& header, order_table_type& lines,
                    const QString& purpose) override {
        return show_pay_form(work, *l_.http, header, lines, purpose, false, front_window());
    }
    fiscal_check_fn fiscal() override { return l_.fiscal; }
    std::optional<chosen_employee> choose_employee() override {
        const auto chosen = choose_employee_row(l_.work->base(), l_.work->state());
        return chosen ? std::optional<chosen_employee>(chosen_employee{chosen->id, chosen->name}) : std::nullopt;
    }
    void show_order(int order_id) override {
        sales_open_args args;
        args.mode = 5;
        args.order_id = order_id;
        run_sales_screen(*l_.work, args);
    }
    void cash_operations() override {
        run_cash_operations(*l_.work, *l_.http, l_.registrar(), l_.print(), front_window());
    }
    void more_options(const cash_order_row* row, bool cashier_mode) override {
        run_more_options(*l_.work, row, cashier_mode, front_window());
    }
    QString print_report(const QString& kind) override {
        QString result;
        if (TDM_REPORTS* reports = l_.reports()) {
            reports->print_report(kind, result);
        }
        return result;
    }
    QString print_total_report() override {
        TDM_REPORTS* reports = l_.reports();
        QString error;
        if (reports == nullptr || !reports->do_total_report(true, 0, &error)) {
            return error;
        }
        return QStringLiteral("ok");
    }
    void show_on_display(const QString& up, const QString& down) override { show_on_customer_display(up, down); }
    void other_reports() override { tell_not_built("Другие отчеты"); }
    void open_chat() override { tell_not_built("Чат"); }
    void check_cloud() override { l_.http->check_internet_connection(); }
    void main_timer_once() override {
        if (l_.main_timer) {
            l_.main_timer();
        }
    }

private:
    links l_;
};

// The options window: "Возврат" synchronises first; the screens of later modules say they are to come.
class TerminalOptionsPorts : public more_options_ports {
public:
    explicit TerminalOptionsPorts(std::function<void()> sync_now) : sync_now_(std::move(sync_now)) {}
    void run_sync_now() override { sync_now_(); }
    void open_return() override { tell_not_built("Возврат"); }
    void split_order(int) override { tell_not_built("Разбить счет"); }
    void move_items(int) override { tell_not_built("Перенос блюд"); }
    void stop_list() override { tell_not_built("Стоп лист"); }
    void object_design() override { tell_not_built("Дизайнер столов"); }
    void print_labels() override { tell_not_built("Печать этикеток"); }

private:
    std::function<void()> sync_now_;
};
}  // namespace

// Members are made in this order and destroyed in reverse: the screens after the modules they use.
struct Terminal::parts {
    explicit parts(app_state& state) : base(state), http(state), work_base(base, state), cloud(http, base) {}

    WidgetDialogs widget_dialogs;
    TFM_LOGO logo;
    TDM_BASE base;
    TDM_HTTP http;
    TDM_WORK_BASE work_base;
    HttpSignIn cloud;
    // The code entry acts on the main screen, so it is made after it; the hooks reach it through this.
    std::unique_ptr<OperatorLogin> operator_login;
    std::unique_ptr<TFM_MAIN> main_screen;
    std::unique_ptr<TFM_MAIN_View> view;
    std::unique_ptr<TFM_LOGO_View> logo_view;
    ScreenRegistry role_screens;
    // Printing: the printers (the system's, or a journal for scenarios), the module and the print
    // server, made once the database and the outlet's settings are there.
    std::unique_ptr<report_printer> paper;
    std::unique_ptr<printer_catalog> printers;
    std::unique_ptr<TDM_PRINT> print;
    std::unique_ptr<TerminalFollowUps> followups;
    std::unique_ptr<ap_config_struct> print_server_config;
    std::unique_ptr<TDM_PRINT> print_server_print;
    std::unique_ptr<TPrintThread> print_server;
    // Fiscal registrars: the drivers are made while the outlet's configuration loads.
    std::shared_ptr<registrar_devices> devices;
    std::unique_ptr<fiscal_registrar> fiscal;
    // Notes of payments between the receipt and the commit, settled at the next start.
    std::unique_ptr<registrar_receipt_journal> receipt_journal;
    std::unique_ptr<payment_notes> notes;
    std::unique_ptr<TerminalSalesPorts> sales_ports;
    std::unique_ptr<TerminalCashPorts> cash_ports;
    std::unique_ptr<TerminalOptionsPorts> options_ports;
    std::unique_ptr<TDM_REPORTS> reports;
    std::unique_ptr<tdm_print_payment_prints> payment_prints;
    // Last, so it goes first: a run still going reports to the main screen until it is waited for.
    std::unique_ptr<SyncScheduler> sync;
    bool started = false;
};

Terminal::Terminal(app_state& state, options opts)
    : state_(state), options_(std::move(opts)), parts_(std::make_unique<parts>(state)) {
    parts& p = *parts_;
    install_dialog_service(options_.dialogs != nullptr ? options_.dialogs : &p.widget_dialogs);
    if (!options_.quit) {
        options_.quit = [] { QCoreApplication::exit(0); };
    }
    p.base.set_quit_handler(options_.quit);
    install_employee_rights(p.base, state_);
    QString devices_error;
    p.devices = make_registrar_devices(&devices_error);
    if (!devices_error.isEmpty()) {
        diag_log(devices_error);
    }
    install_outlet_devices(p.devices);
    // The registrar is made once the outlet's settings are loaded, before any payment can start.
    p.sales_ports = std::make_unique<TerminalSalesPorts>(p.http, p.work_base, [this](int order_id, const QString& operation) {
        return parts_->fiscal ? fiscal().print_fiscal_check(order_id, operation)
                              : QStringLiteral("Фискальный регистратор не готов к работе");
    });
    install_sales_screen_ports(p.sales_ports.get());
    TerminalCashPorts::links cash_links;
    cash_links.work = &p.work_base;
    cash_links.http = &p.http;
    cash_links.fiscal = [this](int order_id, const QString& operation) {
        return parts_->fiscal ? fiscal().print_fiscal_check(order_id, operation)
                              : QStringLiteral("Фискальный регистратор не готов к работе");
    };
    cash_links.registrar = [this]() -> fiscal_registrar* {
        return parts_->fiscal && current_ap_config().use_FR == 1 ? &fiscal() : nullptr;
    };
    cash_links.print = [this] { return parts_->print.get(); };
    cash_links.reports = [this] { return parts_->reports.get(); };
    cash_links.main_timer = [this] { parts_->main_screen->run_sync_timer_tick(); };
    p.cash_ports = std::make_unique<TerminalCashPorts>(std::move(cash_links));
    install_cash_screen_ports(p.cash_ports.get());
    p.options_ports = std::make_unique<TerminalOptionsPorts>([this] { parts_->main_screen->run_sync_timer_tick(); });
    install_more_options_ports(p.options_ports.get());

    main_screen_services services;
    services.base = &p.base;
    services.logo = &p.logo;
    services.connect_wizard = [](TFM_CONNECT& wizard) { return run_connect_dialog(wizard); };
    services.sign_in = options_.sign_in ? options_.sign_in : [this] {
        parts& p = *parts_;
        const auto dialog = options_.login_dialog ? options_.login_dialog : std::function<bool()>([this, &p] {
            return run_login_dialog(p.cloud, nullptr, [this](QWidget* parent) { open_support(parent); });
        });
        return workplace_sign_in(p.cloud, true, &p.logo, dialog);
    };
    services.check_password = [this](const QString& code) {
        return parts_->operator_login->checkPassword(code);
    };
    services.open_interface = [this](int code) { parts_->operator_login->open_Interface(code); };
    services.check_cloud = [this] { return parts_->http.check_internet_connection(); };
    services.cloud_logout = [this] {
        parts_->http.logout();
        parts_->http.forget_stored_cookies();
    };
    // A terminal that never got its outlet's data has no exit password to ask for.
    services.ask_exit_password = [this] {
        return state_.outlet_data_missing || get_pwd_result("pwdexit", "\"Выход\"");
    };
    services.quit = options_.quit;
    services.start_sync = [this] { parts_->sync->start(); };
    services.open_support = [this] { open_support(parts_->view.get()); };
    services.open_help_file = [](const QString& path) {
        QDesktopServices::openUrl(QUrl::fromLocalFile(path));
    };
    services.partner_lines = [this] {
        const cloud_identity id = parts_->http.identity();
        return id.partner_name.isEmpty()
                   ? QStringList()
                   : QStringList{id.partner_name, id.partner_contact1, id.partner_contact2};
    };
    services.apply_low_graphics = [](bool low) { set_low_graphics(low); };
    services.open_settings = [] { tell_not_built("Настройки"); };
    services.open_time_tracking = [] { tell_not_built("УРВ"); };
    services.open_cooked = [] { tell_not_built("Готовые блюда"); };
    services.open_chat = [] { tell_not_built("Чат"); };
    services.shutdown_system = [] { QProcess::startDetached("systemctl", {"poweroff"}); };
    p.main_screen = std::make_unique<TFM_MAIN>(state_, current_ap_config(), services);
    p.operator_login = std::make_unique<OperatorLogin>(p.base, state_, current_ap_config(), *p.main_screen);
    p.sync = std::make_unique<SyncScheduler>(p.base, p.http, state_, current_ap_config());
    p.sync->set_display(p.main_screen.get());
    // The item search index is built in the background after a download, not when a screen first needs it.
    p.sync->set_after_download([](QSqlDatabase db, const QString& base_type) {
        QString error;
        if (!ensure_menu_search_index(db, base_type, &error)) {
            diag_log("Не удалось создать индекс поиска товаров... " + error);
        }
    });
    // The terminal's own documents go to the cloud after each download.
    p.sync->set_upload(make_document_upload());
    p.sync->set_timer_tick([this] { parts_->main_screen->run_sync_timer_tick(); });

    p.view = std::make_unique<TFM_MAIN_View>(*p.main_screen);
    p.widget_dialogs.set_main_window(p.view.get());
    p.logo_view = std::make_unique<TFM_LOGO_View>(p.logo);
    QObject::connect(&p.logo, &TFM_LOGO::changed, p.logo_view.get(),
                     [&p] { p.logo_view->setVisible(p.logo.visible()); });
    QObject::connect(&p.http, &TDM_HTTP::outlet_names_shown, p.main_screen.get(), &TFM_MAIN::set_outlet_names,
                     Qt::QueuedConnection);

    // Role screens: sales mode and salon work on the sales screen, each visit starting a new order.
    for (const int role : {4, 6}) {
        p.role_screens.register_role_screen(role, [this] {
            int result = 0;
            run_sales_screen(parts_->work_base, sales_open_args{}, &result);
            return result == 0 ? QStringLiteral("closed") : QString::number(result);
        });
    }
    // The cashier works on the cash screen; the hall administrator only looks at it.
    for (const int role : {2, 5}) {
        p.role_screens.register_role_screen(role, [this, role] {
            run_cash_screen(parts_->work_base, role == 2, parts_->view.get());
            return QStringLiteral("closed");
        });
    }
    // The roles whose screens are still to come say so when chosen.
    for (const int role : {3, 7, 8, 11, 12, 14, 18}) {
        p.role_screens.register_role_screen(role, [role] {
            tell_not_built(interface_caption(role));
            return QStringLiteral("closed");
        });
    }
    install_navigation(&p.role_screens);
}

Terminal::~Terminal() {
    stop();
    install_order_followups(nullptr);
    install_payment_prints(nullptr);
    install_payment_notes(nullptr);
    install_cash_screen_ports(nullptr);
    install_more_options_ports(nullptr);
    install_ticket_text_printer({});
    install_sales_screen_ports(nullptr);
    install_outlet_devices(nullptr);
    install_navigation(nullptr);
    install_dialog_service(nullptr);
}

bool Terminal::start() {
    parts& p = *parts_;
    p.main_screen->FormCreate();
    if (!p.main_screen->FormShow()) {
        return false;
    }
    apply_window_mode(p.view.get());
    start_printing();

    // Online marks: the workplace every minute, the employee every two minutes while a role is open.
    QObject::connect(&p.base.tmr_update_w_session, &QTimer::timeout, &p.base,
                     [this] { create_workplace_session(parts_->base.dbConnect(), state_); });
    QObject::connect(&p.base.tmr_upd_emp, &QTimer::timeout, &p.base, [this] {
        if (state_.interface > 0) {
            create_employee_session(parts_->base.dbConnect(), state_);
        }
    });
    p.base.tmr_update_w_session.start();
    p.base.tmr_upd_emp.start();
    p.started = true;
    return true;
}

void Terminal::stop() {
    parts& p = *parts_;
    p.main_screen->Timer.stop();
    p.sync->stop();
    if (p.print_server) {
        p.print_server->stop();
        p.print_server.reset();
    }
    if (!p.started) {
        return;
    }
    p.started = false;
    p.base.tmr_update_w_session.stop();
    p.base.tmr_upd_emp.stop();
    p.base.disconnectDB();
}

void Terminal::open_support(QWidget* parent) {
    TFM_SUPPORT_MAIN support(state_.exe_dir, [](const QString& path) { return QProcess::startDetached(path, {}); });
    TFM_SUPPORT_MAIN_View view(support, parent);
    view.exec();
}

void Terminal::start_printing() {
    parts& p = *parts_;
    if (p.print) {
        return;
    }
    // A scenario names a print journal; the program prints on the system's printers.
    if (std::unique_ptr<journal_report_printer> journal = journal_printer_from_settings()) {
        const QStringList installed = journal->installed();
        p.printers = std::make_unique<fixed_printer_catalog>(installed, installed.value(0));
        p.paper = std::move(journal);
    } else {
        p.printers = std::make_unique<system_printer_catalog>();
        p.paper = std::make_unique<cups_report_printer>();
    }
    print_environment env;
    env.printer = p.paper.get();
    env.catalog = p.printers.get();
    p.print = std::make_unique<TDM_PRINT>(p.base, state_, current_ap_config(), env);
    p.followups = std::make_unique<TerminalFollowUps>(*p.print);
    install_order_followups(p.followups.get());
    p.payment_prints = std::make_unique<tdm_print_payment_prints>(*p.print);
    install_payment_prints(p.payment_prints.get());
    start_fiscal();
    start_reports();

    if (read_setting("print_serv_android") == "1" && !state_.outlet_data_missing) {
        // The server prints with a printing module of its own over a copy of the outlet's configuration,
        // taken before each pass: the interface thread reloads the configuration after every
        // synchronisation.
        p.print_server_config = std::make_unique<ap_config_struct>(outlet_config_copy(current_ap_config()));
        p.print_server_print = std::make_unique<TDM_PRINT>(p.base, state_, *p.print_server_config, env);
        p.print_server_print->print_order_on_ATOL = p.print->print_order_on_ATOL;
        p.print_server = std::make_unique<TPrintThread>(p.base, *p.print_server_print, p.work_base);
        ap_config_struct* copy = p.print_server_config.get();
        p.print_server->set_before_pass([copy] { *copy = outlet_config_copy(current_ap_config()); });
        p.print_server->start();
    }
}

void Terminal::start_fiscal() {
    parts& p = *parts_;
    const ap_config_struct& config = current_ap_config();
    TDM_PRINT* print = p.print.get();
    const money_text_fn money_text = [print](const QString& text) { return print->format_money_text(text); };
    TDM_BASE* base = &p.base;
    const fiscal_receipt_source receipts = [base](int order_id, QString* error) {
        return load_fiscal_receipt(base->dbConnect(), order_id, error);
    };
    p.fiscal = std::make_unique<fiscal_registrar>(*p.devices, read_fiscal_settings(config, p.base.dbConnect()),
                                                  receipts, money_text);
    fiscal_registrar* fiscal = p.fiscal.get();
    print->print_order_on_ATOL = [fiscal](const bill_text& bill) { return fiscal->print_bill_on_ATOL(bill); };
    install_ticket_text_printer([fiscal](const QStringList& lines) { return fiscal->print_sub_ord_on_ATOL(lines); });

    // The network register and the print-driver plug-in print the same receipt record.
    TDM_HTTP* http = &p.http;
    p.fiscal->set_check_handler(4, [http, base, receipts, money_text](int order_id, const QString& operation) {
        QString error;
        const std::optional<fiscal_receipt> receipt = receipts(order_id, &error);
        if (!receipt) {
            return error;
        }
        return ikkm_register(*http, base->dbConnect(), money_text).printOniKKM(*receipt, operation);
    });
    const QString program_folder = state_.exe_dir;
    TFM_MAIN_View* window = p.view.get();
    p.fiscal->set_check_handler(100, [=](int order_id, const QString& operation) {
        QString error;
        const std::optional<fiscal_receipt> receipt = receipts(order_id, &error);
        if (!receipt) {
            return error;
        }
        print_driver_context context{program_folder, static_cast<std::uintptr_t>(window->winId()),
                                     base->dbConnect(), money_text};
        return printOnPrintDriver(*receipt, operation, context);
    });

    // A payment cut short between the receipt and the commit left a note: settle it before any new
    // payment. Only the simulated registrar can say whether a receipt was printed; the notes it can't
    // settle are set aside and logged for the manager.
    const QString journal = read_setting("registrar_simulator_journal");
    if (!journal.isEmpty()) {
        p.receipt_journal = std::make_unique<registrar_simulator_receipts>(journal);
    }
    p.notes = std::make_unique<payment_notes>(state_.exe_dir, p.receipt_journal.get());
    install_payment_notes(p.notes.get());
    recover_interrupted_payments(p.work_base, *p.notes);
}

void Terminal::start_reports() {
    parts& p = *parts_;
    reports_environment env;
    env.printer = p.paper.get();
    TDM_PRINT* print = p.print.get();
    env.printer_name = [print](const QString& kind) { return print->get_printer_name(kind); };
    TFM_MAIN_View* window = p.view.get();
    env.preview = [window](const report_document& report, QString* error) {
        QWidget* parent = front_window();
        return show_report_preview(report, parent != nullptr ? parent : window, error);
    };
    env.registrar_report = [this](bool z) { return fiscal().registrar_report(z); };
    p.reports = std::make_unique<TDM_REPORTS>(p.base, state_, current_ap_config(), env);
}

// A synchronisation reloads the outlet's configuration after the registrar was made (on a first run
// it brings the outlet's row at all): a payment reads the settings as they are now, on the UI thread.
fiscal_registrar& Terminal::fiscal() {
    parts& p = *parts_;
    p.fiscal->set_settings(read_fiscal_settings(current_ap_config(), p.base.dbConnect()));
    return *p.fiscal;
}

TDM_PRINT& Terminal::print() {
    return *parts_->print;
}

TDM_BASE& Terminal::base() {
    return parts_->base;
}
TDM_HTTP& Terminal::http() {
    return parts_->http;
}
TDM_WORK_BASE& Terminal::work_base() {
    return parts_->work_base;
}
TFM_MAIN& Terminal::main_screen() {
    return *parts_->main_screen;
}
TFM_MAIN_View& Terminal::view() {
    return *parts_->view;
}
OperatorLogin& Terminal::operator_login() {
    return *parts_->operator_login;
}
SyncScheduler& Terminal::sync() {
    return *parts_->sync;
}
