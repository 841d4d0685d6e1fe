/*
 * Simulates the three registrar drivers on top of the shared core. The shared device base holds
 * the shift, the printed lines and the open receipt's total, and it writes receipts, cash moves
 * and reports to the journal. The two property-and-method drivers read their inputs from a
 * property map that callers fill before each call. Each one runs every operation through `run`:
 * scripted rules first, then the action, then after rules, then the result. The port simulator
 * keeps its own last code and text instead of a property map. Results are code and text pairs,
 * where code 0 means success.
 */
#include "printing/registrar_simulator.h"

#include "data/clock.h"
#include "printing/registrar_atol.h"
#include "printing/registrar_shtrih.h"

namespace {
using outcome = std::pair<int, QString>;

const outcome kDone{0, QString()};
// Returned by every operation that needs a link while the device is not connected or enabled.
const outcome kNoLink{-1, QStringLiteral("Нет связи")};

// Arguments are used only for the trace, as their string forms joined by ", ".
QString arguments_text(const QVariantList& args) {
    QStringList texts;
    for (const QVariant& arg : args) {
        texts.append(arg.toString());
    }
    return texts.join(", ");
}

QString amount_text(double amount) {
    // Fifteen significant digits with no trailing zeros, so 150 prints as "150" and 2.5 as "2.5".
    return QString::number(amount, 'g', 15);
}

// The line a registered sale prints: "Name 2 x 150".
QString sale_line(const QString& name, double quantity, double price) {
    return name + " " + amount_text(quantity) + " x " + amount_text(price);
}

outcome journal_failed(const QString& error) {
    // Code -2 is also the port simulator's kNoPort, so only the text tells the two apart.
    return {-2, "Ошибка записи журнала: " + error};
}
}  // namespace

// ---------------------------------------------------------------------------------------------------
// Shared by the devices

registrar_sim_device::registrar_sim_device(const QString& device, std::shared_ptr<registrar_journal> journal,
                                           std::shared_ptr<const registrar_script> script)
    : core_(device, journal, std::move(script)) {
    // A device keeps its day across restarts of the program: its journal tells what the day holds.
    if (journal) {
        // No error pointer is passed, so an unreadable journal just gives a shift built from
        // whatever entries could be read.
        shift_ = registrar_sim_shift::from_journal(registrar_journal::read(journal->path()), device);
    }
}

// On a failed write nothing is reset, so the receipt keeps its lines and total and closing can be
// tried again. Clearing the receipt kind is left to the caller.
outcome registrar_sim_device::journal_receipt(const QString& kind,
                                              const QList<QPair<QString, double>>& payments) {
    QString error;
    if (!core_.write(kind, lines_, payments, receipt_total_, &error)) {
        return journal_failed(error);
    }
    // Only sales add to takings, and every other kind subtracts, as `from_journal` does when it
    // replays the journal.
    shift_.takings += kind == "sale" ? receipt_total_ : -receipt_total_;
    receipt_total_ = 0;
    lines_.clear();
    return kDone;
}

outcome registrar_sim_device::journal_cash(const QString& kind, const QString& payment_register,
                                           double amount) {
    QString error;
    // Any lines printed since the last clear go into the entry, and the entry total is the amount
    // itself. Takings are not changed.
    if (!core_.write(kind, lines_, {{payment_register, amount}}, amount, &error)) {
        return journal_failed(error);
    }
    shift_.open_now();
    lines_.clear();
    return kDone;
}

outcome registrar_sim_device::journal_report(bool z_report) {
    QString error;
    // Both reports record the current takings as their total. Only a Z report then closes the
    // shift.
    if (!core_.write(z_report ? "Z" : "X", lines_, {}, shift_.takings, &error)) {
        return journal_failed(error);
    }
    lines_.clear();
    if (z_report) {
        shift_ = registrar_sim_shift{};
    }
    return kDone;
}

QVariant registrar_sim_driver::get(const QString& property) {
    // An unknown property gives an empty QVariant, which reads as 0 or as empty text.
    return properties_.value(property);
}

int registrar_sim_driver::call(const QString& method, const QVariantList& args) {
    // The arguments only go to the trace. `perform` reads its inputs from properties set before
    // the call.
    return run(method, arguments_text(args), [&] { return perform(method); });
}

int registrar_sim_driver::run(const QString& method, const QString& arguments,
                              const std::function<outcome()>& act) {
    // If `begin` throws, nothing below runs and ResultCode keeps the previous call's value.
    const std::optional<outcome> failure = core_.begin(method, arguments);
    auto [code, text] = failure ? *failure : act();
    // Derived properties are refreshed before after rules run, so a rule can override them.
    publish();
    core_.finish(method, [this](const QString& p, const QVariant& v) { properties_[p] = v; });
    // Written after the after rules, so a rule that sets ResultCode or ResultDescription is
    // overwritten.
    properties_["ResultCode"] = code;
    properties_["ResultDescription"] = text;
    return code;
}

// ---------------------------------------------------------------------------------------------------
// Shtrih

namespace shtrih_codes {
const outcome kPaperOut{107, QStringLiteral("Нет чековой ленты")};
const outcome kShiftOver{78, QStringLiteral("Смена превысила 24 часа")};
const outcome kNoDocument{74, QStringLiteral("Документ не открыт")};
const outcome kShort{69, QStringLiteral("Вносимая клиентом сумма меньше суммы чека")};
const outcome kWrongMode{114, QStringLiteral("Команда не поддерживается в данном режиме")};
const outcome kShiftClosed{97, QStringLiteral("Смена закрыта, операция невозможна")};
}  // namespace shtrih_codes

shtrih_simulator::shtrih_simulator(std::shared_ptr<registrar_journal> journal,
                                   std::shared_ptr<const registrar_script> script)
    : registrar_sim_driver(shtrih_driver::kName, std::move(journal), std::move(script)) {
    properties_["ResultCode"] = 0;
    properties_["ResultDescription"] = QString();
    // ECRMode is recomputed only by GetShortECRStatus. Until that is called it reads as shift
    // closed, even when the journal shows an open shift.
    properties_["ECRMode"] = shtrih_driver::kModeShiftClosed;
}

void shtrih_simulator::set(const QString& property, const QVariant& value) {
    core_.note_set(property, value);
    // Values are stored without any checks and are read by whichever later call uses them.
    properties_[property] = value;
}

// An open receipt outranks an overlong shift, so a receipt open in a shift older than 24 hours
// still reports document-open mode.
int shtrih_simulator::mode() const {
    if (receipt_open()) {
        return shtrih_driver::kModeDocumentOpen;
    }
    if (shift_.over_24h()) {
        return shtrih_driver::kModeShiftOver24h;
    }
    return shift_.open ? shtrih_driver::kModeShiftOpen : shtrih_driver::kModeShiftClosed;
}

outcome shtrih_simulator::printed(const QString& line) {
    // With no paper the line is dropped and ContinuePrint becomes valid. The caller's state is
    // left alone.
    if (!paper_) {
        waiting_continue_ = true;
        return shtrih_codes::kPaperOut;
    }
    lines_.append(line);
    return kDone;
}

outcome shtrih_simulator::perform(const QString& method) {
    // Connect and Disconnect work without a link. Every later method needs one.
    if (method == "Connect") {
        connected_ = true;
        if (!receipt_open()) {
            // Lines left from before are dropped, unless a receipt is still open and needs them.
            lines_.clear();
        }
        return kDone;
    }
    if (method == "Disconnect") {
        connected_ = false;
        return kDone;
    }
    if (!connected_) {
        return kNoLink;
    }
    if (method == "GetShortECRStatus") {
        properties_["ECRMode"] = mode();
        return kDone;
    }
    // Normal and wide lines are recorded the same way.
    if (method == "PrintString" || method == "PrintWideString") {
        return printed(properties_.value("StringForPrinting").toString());
    }
    if (method == "Sale") {
        return open_receipt("sale");
    }
    if (method == "ReturnSale") {
        return open_receipt("return");
    }
    if (method == "Buy") {
        return open_receipt("buy");
    }
    if (method == "CloseCheck") {
        return close_receipt();
    }
    // The receipt is dropped without a journal entry. The shift opened by its first sale stays
    // open.
    if (method == "CancelCheck") {
        if (!receipt_open()) {
            return shtrih_codes::kNoDocument;
        }
        receipt_kind_.clear();
        receipt_total_ = 0;
        lines_.clear();
        return kDone;
    }
    // Valid only after a paper-out stop and once paper is back.
    if (method == "ContinuePrint") {
        if (!waiting_continue_ || !paper_) {
            return shtrih_codes::kWrongMode;
        }
        waiting_continue_ = false;
        return kDone;
    }
    if (method == "CutCheck" || method == "FeedDocument" || method == "OpenDrawer") {
        // Outside a receipt, cutting or feeding ends the printed text, so it is not journaled with
        // the next receipt. The drawer keeps it.
        if (!receipt_open() && method != "OpenDrawer") {
            lines_.clear();
        }
        return kDone;
    }
    if (method == "CashInCome") {
        return move_cash("cash-in");
    }
    if (method == "CashOutCome") {
        return move_cash("cash-out");
    }
    if (method == "PrintReportWithoutCleaning") {
        return report(false);
    }
    if (method == "PrintReportWithCleaning") {
        return report(true);
    }
    if (method == "WaitForPrinting") {
        // Repeats the previous call's result, including a scripted failure, and `run` writes that
        // result back.
        return {properties_.value("ResultCode").toInt(), properties_.value("ResultDescription").toString()};
    }
    return {-3, "Метод " + method + " не поддерживается"};
}

// Sale, ReturnSale and Buy each open or extend a receipt by one line. Further lines of the same
// kind are added, and a different kind is refused.
outcome shtrih_simulator::open_receipt(const QString& kind) {
    if (shift_.over_24h()) {
        return shtrih_codes::kShiftOver;
    }
    if (receipt_open() && receipt_kind_ != kind) {
        return shtrih_codes::kWrongMode;
    }
    const QString name = properties_.value("StringForPrinting").toString();
    const double quantity = properties_.value("Quantity").toDouble();
    const double price = properties_.value("Price").toDouble();
    // With StringForPrinting "Tea", Quantity 2 and Price 150, this prints "Tea 2 x 150" and adds
    // 300. A paper-out leaves the shift and total unchanged.
    if (const outcome result = printed(sale_line(name, quantity, price)); result.first != 0) {
        return result;
    }
    shift_.open_now();
    receipt_kind_ = kind;
    receipt_total_ += quantity * price;
    return kDone;
}

outcome shtrih_simulator::close_receipt() {
    if (!receipt_open()) {
        return shtrih_codes::kNoDocument;
    }
    if (!paper_) {
        waiting_continue_ = true;
        return shtrih_codes::kPaperOut;
    }
    // Summ1 to Summ4 are added up, skipping zero registers. With a total of 300, Summ1 200 and
    // Summ2 50 pay only 250, which gives code 69.
    QList<QPair<QString, double>> payments;
    double paid = 0;
    for (int n = 1; n <= 4; ++n) {
        const QString name = "Summ" + QString::number(n);
        const double amount = properties_.value(name).toDouble();
        if (amount != 0) {
            payments.append({name, amount});
            paid += amount;
        }
    }
    if (paid < receipt_total_) {
        return shtrih_codes::kShort;
    }
    // A failed write leaves the receipt open and the sums in place.
    if (const outcome result = journal_receipt(receipt_kind_, payments); result.first != 0) {
        return result;
    }
    receipt_kind_.clear();
    // Payment registers are cleared only after success, so the next receipt starts at zero.
    for (int n = 1; n <= 4; ++n) {
        properties_["Summ" + QString::number(n)] = 0;
    }
    return kDone;
}

// Only Summ1 is used, and it is not cleared afterwards. Unlike printing, a paper-out here does not
// set the waiting state.
outcome shtrih_simulator::move_cash(const QString& kind) {
    if (receipt_open()) {
        return shtrih_codes::kWrongMode;
    }
    if (shift_.over_24h()) {
        return shtrih_codes::kShiftOver;
    }
    if (!paper_) {
        return shtrih_codes::kPaperOut;
    }
    return journal_cash(kind, "Summ1", properties_.value("Summ1").toDouble());
}

outcome shtrih_simulator::report(bool z_report) {
    if (receipt_open()) {
        return shtrih_codes::kWrongMode;
    }
    // An X report is allowed on a closed shift. A Z report is allowed on an overlong shift, which
    // is how such a shift is ended.
    if (z_report && !shift_.open) {
        return shtrih_codes::kShiftClosed;
    }
    if (!paper_) {
        return shtrih_codes::kPaperOut;
    }
    return journal_report(z_report);
}

// ---------------------------------------------------------------------------------------------------
// ATOL

namespace atol_codes {
const outcome kPaperOut{-3, QStringLiteral("Нет бумаги")};
const outcome kBadPassword{-12, QStringLiteral("Неверный пароль")};
const outcome kWrongMode{-16, QStringLiteral("Команда не поддерживается в данном режиме")};
const outcome kShiftOver{-3822, QStringLiteral("Смена превысила 24 часа")};
const outcome kShiftClosed{-3824, QStringLiteral("Смена не открыта")};
const outcome kCheckOpen{-3801, QStringLiteral("Чек уже открыт")};
const outcome kNoCheck{-3802, QStringLiteral("Чек не открыт")};
const outcome kShort{-3835, QStringLiteral("Вносимая сумма меньше суммы чека")};
}  // namespace atol_codes

atol_simulator::atol_simulator(std::shared_ptr<registrar_journal> journal,
                               std::shared_ptr<const registrar_script> script)
    : registrar_sim_driver(atol_driver::kName, std::move(journal), std::move(script)) {
    // These three modes accept the password "30". Any other mode has no password, so SetMode to it
    // fails.
    for (int mode : {atol_driver::kModeRegistration, atol_driver::kModeXReport, atol_driver::kModeZReport}) {
        passwords_[mode] = "30";
    }
    properties_["ResultCode"] = 0;
    properties_["ResultDescription"] = QString();
    // Publishing here makes CheckState, SessionOpened and DeviceEnabled readable before the first
    // call. SessionOpened comes from the shift rebuilt from the journal.
    publish();
}

void atol_simulator::publish() {
    properties_["CheckState"] = check_state_;
    properties_["SessionOpened"] = shift_.open;
    properties_["DeviceEnabled"] = enabled_;
}

void atol_simulator::set(const QString& property, const QVariant& value) {
    core_.note_set(property, value);
    // DeviceEnabled is never stored directly. `publish` derives it from `enabled_`, so a scripted
    // failure leaves it at its old value.
    if (property != "DeviceEnabled") {
        properties_[property] = value;
        return;
    }
    // Enabling the device is where the link is made, so the script can fail or break it too.
    run(property, QString(), [&] { return enable(value.toBool()); });
}

outcome atol_simulator::enable(bool enabled) {
    enabled_ = enabled;
    // Every enable or disable drops the mode, so SetMode is needed again afterwards.
    mode_ = 0;
    if (enabled && check_state_ == 0) {
        lines_.clear();
    }
    return kDone;
}

outcome atol_simulator::perform(const QString& method) {
    // Every method fails while the device is disabled.
    if (!enabled_) {
        return kNoLink;
    }
    if (method == "GetStatus") {
        if (!paper_) {
            return atol_codes::kPaperOut;
        }
        // An overlong shift is reported only when no check is open. Paper is checked first.
        return shift_.over_24h() && check_state_ == 0 ? atol_codes::kShiftOver : kDone;
    }
    if (method == "SetMode") {
        const int mode = properties_.value("Mode").toInt();
        // While a check is open only registration mode can be set.
        if (check_state_ != 0 && mode != atol_driver::kModeRegistration) {
            return atol_codes::kWrongMode;
        }
        // The comparison is between texts, so a password set as the number 30 matches, but "030"
        // does not.
        if (!passwords_.contains(mode) ||
            properties_.value("Password").toString() != passwords_.value(mode)) {
            return atol_codes::kBadPassword;
        }
        mode_ = mode;
        return kDone;
    }
    if (method == "PrintString") {
        if (!paper_) {
            return atol_codes::kPaperOut;
        }
        // This driver prints its Caption property, not StringForPrinting. No mode is needed.
        lines_.append(properties_.value("Caption").toString());
        return kDone;
    }
    if (method == "Registration") {
        // Check state 1 is a sale and 2 is a return, and `registration` keeps that state for the
        // open check.
        return registration(1);
    }
    if (method == "Return") {
        return registration(2);
    }
    if (method == "Delivery") {
        return delivery();
    }
    if (method == "CancelCheck") {
        if (check_state_ == 0) {
            return atol_codes::kNoCheck;
        }
        check_state_ = 0;
        receipt_total_ = 0;
        lines_.clear();
        return kDone;
    }
    if (method == "CashIncome") {
        return move_cash("cash-in");
    }
    if (method == "CashOutcome") {
        return move_cash("cash-out");
    }
    if (method == "Report") {
        return report();
    }
    // Outside a check, a cut ends the printed text so it is not journaled with the next receipt.
    if (method == "PartialCut" || method == "FullCut") {
        if (check_state_ == 0) {
            lines_.clear();
        }
        return kDone;
    }
    return {-6, "Метод " + method + " не поддерживается"};
}

// The checks run in order: mode, shift age, a check of the other kind, paper. Each line reads
// Name, Quantity and Price.
outcome atol_simulator::registration(int state) {
    if (mode_ != atol_driver::kModeRegistration) {
        return atol_codes::kWrongMode;
    }
    if (shift_.over_24h()) {
        return atol_codes::kShiftOver;
    }
    if (check_state_ != 0 && check_state_ != state) {
        return atol_codes::kCheckOpen;
    }
    if (!paper_) {
        return atol_codes::kPaperOut;
    }
    const double quantity = properties_.value("Quantity").toDouble();
    const double price = properties_.value("Price").toDouble();
    lines_.append(sale_line(properties_.value("Name").toString(), quantity, price));
    shift_.open_now();
    check_state_ = state;
    receipt_total_ += quantity * price;
    return kDone;
}

// Closes the check with one payment taken from Price and named after TypeClose. TypeClose 1 with
// Price 500 is recorded as "TypeClose1" 500. The mode is not checked here.
outcome atol_simulator::delivery() {
    if (check_state_ == 0) {
        return atol_codes::kNoCheck;
    }
    if (!paper_) {
        return atol_codes::kPaperOut;
    }
    const double amount = properties_.value("Price").toDouble();
    const int type = properties_.value("TypeClose").toInt();
    // A payment below the check total is refused and the check stays open.
    if (amount < receipt_total_) {
        return atol_codes::kShort;
    }
    const QString kind = check_state_ == 1 ? "sale" : "return";
    if (const outcome result = journal_receipt(kind, {{"TypeClose" + QString::number(type), amount}});
        result.first != 0) {
        return result;
    }
    check_state_ = 0;
    return kDone;
}

outcome atol_simulator::move_cash(const QString& kind) {
    // Cash moves need registration mode and no open check. The amount comes from the Summ
    // property.
    if (mode_ != atol_driver::kModeRegistration || check_state_ != 0) {
        return atol_codes::kWrongMode;
    }
    if (shift_.over_24h()) {
        return atol_codes::kShiftOver;
    }
    return journal_cash(kind, "Summ", properties_.value("Summ").toDouble());
}

outcome atol_simulator::report() {
    const int type = properties_.value("ReportType").toInt();
    const bool z_report = type == atol_driver::kReportZ;
    // A Z report needs Z-report mode and an X report needs X-report mode. Any other report type is
    // refused. There is no paper check.
    if ((z_report && mode_ != atol_driver::kModeZReport) ||
        (type == atol_driver::kReportX && mode_ != atol_driver::kModeXReport) ||
        (!z_report && type != atol_driver::kReportX)) {
        return atol_codes::kWrongMode;
    }
    if (z_report && !shift_.open) {
        return atol_codes::kShiftClosed;
    }
    return journal_report(z_report);
}

// ---------------------------------------------------------------------------------------------------
// Serial port

namespace port_codes {
const outcome kNoPort{-2, QStringLiteral("Порт не задан")};
const outcome kPaperOut{-3, QStringLiteral("Нет бумаги")};
const outcome kCheckOpen{-20, QStringLiteral("Чек уже открыт")};
const outcome kNoCheck{-21, QStringLiteral("Чек не открыт")};
const outcome kShort{-22, QStringLiteral("Сумма оплаты меньше суммы чека")};
const outcome kShiftClosed{-34, QStringLiteral("Смена не открыта")};
const outcome kShiftOver{-35, QStringLiteral("Смена превысила 24 часа")};
}  // namespace port_codes

// `connect` requires both the port number and the baud rate to be positive, so the setters must
// run before it, as create_fiscal_driver does.
port_simulator::port_simulator(std::shared_ptr<registrar_journal> journal,
                               std::shared_ptr<const registrar_script> script)
    : registrar_sim_device(fr_port_device::kName, std::move(journal), std::move(script)) {}

void port_simulator::run(const QString& method, const QString& arguments,
                         const std::function<outcome()>& act) {
    const std::optional<outcome> failure = core_.begin(method, arguments);
    auto [code, text] = failure ? *failure : act();
    // There is no property map, so after rules have no effect on this device.
    core_.finish(method, [](const QString&, const QVariant&) {});
    // `result_code` and `result_description` return these until the next call. A throw from
    // `begin` leaves the previous values.
    code_ = code;
    description_ = text;
}

void port_simulator::initialise() {
    // Does nothing but count and trace, so a script can still fail or break it.
    run("Initialise", QString(), [] { return kDone; });
}

void port_simulator::set_port_number(int port) {
    // Any value is stored, and `connect` is where a zero or negative port is refused.
    run("SetPortNumber", QString::number(port), [&] {
        port_ = port;
        return kDone;
    });
}

void port_simulator::set_baud_rate(int baud) {
    run("SetBaudRate", QString::number(baud), [&] {
        baud_ = baud;
        return kDone;
    });
}

void port_simulator::connect() {
    run("Connect", QString(), [&] {
        if (port_ <= 0 || baud_ <= 0) {
            return port_codes::kNoPort;
        }
        connected_ = true;
        if (receipt_kind_.isEmpty()) {
            // Lines left from before are dropped unless a receipt is still open.
            lines_.clear();
        }
        return kDone;
    });
}

void port_simulator::disconnect() {
    run("Disconnect", QString(), [&] {
        connected_ = false;
        return kDone;
    });
}

void port_simulator::read_device_status() {
    run("ReadDeviceStatus", QString(), [&] {
        if (!connected_) {
            return kNoLink;
        }
        if (!paper_) {
            return port_codes::kPaperOut;
        }
        return kDone;
    });
}

void port_simulator::beep() {
    run("Beep", QString(), [&] { return connected_ ? kDone : kNoLink; });
}

void port_simulator::cut() {
    run("Cut", QString(), [&] {
        // Outside a receipt, a cut ends the printed text. Without a link nothing is cleared.
        if (connected_ && receipt_kind_.isEmpty()) {
            lines_.clear();
        }
        return connected_ ? kDone : kNoLink;
    });
}

void port_simulator::open_drawer() {
    run("OpenDrawer", QString(), [&] { return connected_ ? kDone : kNoLink; });
}

void port_simulator::feed(int lines) {
    run("Feed", QString::number(lines), [&] { return connected_ ? kDone : kNoLink; });
}

void port_simulator::set_string(const QString& text) {
    // No link is needed. The text is kept until the next call, so repeated prints repeat it.
    run("SetString", text, [&] {
        string_ = text;
        return kDone;
    });
}

void port_simulator::print_string() {
    run("PrintString", QString(), [&] {
        if (!connected_) {
            return kNoLink;
        }
        if (!paper_) {
            return port_codes::kPaperOut;
        }
        lines_.append(string_);
        return kDone;
    });
}

void port_simulator::set_document_parameters(const QString& cashier, int department, int copies) {
    // The parameters appear only in the trace and affect nothing.
    run("SetDocumentParameters",
        cashier + ", " + QString::number(department) + ", " + QString::number(copies), [] { return kDone; });
}

// The checks run in order: link, an already open receipt, shift age, paper. The total restarts at
// zero for each receipt.
outcome port_simulator::open(const QString& kind) {
    if (!connected_) {
        return kNoLink;
    }
    if (!receipt_kind_.isEmpty()) {
        return port_codes::kCheckOpen;
    }
    if (shift_.over_24h()) {
        return port_codes::kShiftOver;
    }
    if (!paper_) {
        return port_codes::kPaperOut;
    }
    shift_.open_now();
    receipt_kind_ = kind;
    receipt_total_ = 0;
    return kDone;
}

void port_simulator::open_receipt() {
    run("OpenReceipt", QString(), [&] { return open("sale"); });
}

void port_simulator::open_return_receipt() {
    run("OpenReturnReceipt", QString(), [&] { return open("return"); });
}

void port_simulator::register_sale(double price, double quantity, int tax1, int tax2, int tax3, int tax4,
                                   const QString& name, double discount) {
    const QString arguments = QStringList{amount_text(price),
                                          amount_text(quantity),
                                          QString::number(tax1),
                                          QString::number(tax2),
                                          QString::number(tax3),
                                          QString::number(tax4),
                                          name,
                                          amount_text(discount)}
                                  .join(", ");
    // Tax groups appear only in the trace. There is no paper check here.
    run("RegisterSale", arguments, [&] {
        if (!connected_) {
            return kNoLink;
        }
        if (receipt_kind_.isEmpty()) {
            return port_codes::kNoCheck;
        }
        lines_.append(sale_line(name, quantity, price));
        // The discount is taken off the line total. Price 150, quantity 2 and discount 20 add 280,
        // while the printed line still reads "2 x 150".
        receipt_total_ += price * quantity - discount;
        return kDone;
    });
}

void port_simulator::close_receipt(double cash, double card) {
    run("CloseReceipt", amount_text(cash) + ", " + amount_text(card), [&]() -> outcome {
        if (!connected_) {
            return kNoLink;
        }
        if (receipt_kind_.isEmpty()) {
            return port_codes::kNoCheck;
        }
        if (!paper_) {
            return port_codes::kPaperOut;
        }
        // Cash and card together must cover the total. Zero amounts are left out of the journal's
        // payments.
        if (cash + card < receipt_total_) {
            return port_codes::kShort;
        }
        QList<QPair<QString, double>> payments;
        if (cash != 0) {
            payments.append({"cash", cash});
        }
        if (card != 0) {
            payments.append({"card", card});
        }
        // A failed write leaves the receipt open so closing can be tried again.
        if (const outcome result = journal_receipt(receipt_kind_, payments); result.first != 0) {
            return result;
        }
        receipt_kind_.clear();
        return kDone;
    });
}

void port_simulator::cancel_receipt() {
    run("CancelReceipt", QString(), [&] {
        if (!connected_) {
            return kNoLink;
        }
        if (receipt_kind_.isEmpty()) {
            return port_codes::kNoCheck;
        }
        // The total is not reset here, and `open` sets it to zero for the next receipt.
        receipt_kind_.clear();
        lines_.clear();
        return kDone;
    });
}

void port_simulator::subtotal() {
    run("Subtotal", QString(), [&] { return connected_ ? kDone : kNoLink; });
}

outcome port_simulator::report(bool z_report) {
    if (!connected_) {
        return kNoLink;
    }
    if (!receipt_kind_.isEmpty()) {
        return port_codes::kCheckOpen;
    }
    // A Z report is allowed on an overlong shift, and an X report on a closed one.
    if (z_report && !shift_.open) {
        return port_codes::kShiftClosed;
    }
    if (!paper_) {
        return port_codes::kPaperOut;
    }
    return journal_report(z_report);
}

void port_simulator::x_report() {
    run("XReport", QString(), [&] { return report(false); });
}

void port_simulator::z_report() {
    run("ZReport", QString(), [&] { return report(true); });
}

void port_simulator::department_report() {
    run("DepartmentReport", QString(), [&] { return connected_ ? kDone : kNoLink; });
}

std::optional<QList<registrar_journal_entry>> registrar_simulator_receipts::entries(QString* error) const {
    QString reading;
    QList<registrar_journal_entry> result = registrar_journal::read(path_, &reading);
    // Any reported reason, including one malformed line, fails the whole read. A missing journal
    // gives an empty list.
    if (!reading.isEmpty()) {
        if (error != nullptr) {
            *error = "журнал " + path_ + ": " + reading;
        }
        return std::nullopt;
    }
    return result;
}

std::optional<int> registrar_simulator_receipts::last_document(QString* error) {
    const auto read = entries(error);
    if (!read) {
        return std::nullopt;
    }
    // Counts every entry of every device and kind, including reports. A missing journal counts as
    // 0.
    return static_cast<int>(read->size());
}

// Looks at entries from index `after` on, with a negative index treated as 0, for a sale whose
// total is within 0.005. The device is not checked. A count of 5 taken before printing makes this
// search entries 5 onward.
std::optional<bool> registrar_simulator_receipts::sale_closed_after(int after, double total, QString* error) {
    const auto read = entries(error);
    if (!read) {
        return std::nullopt;
    }
    for (qsizetype i = std::max<qsizetype>(after, 0); i < read->size(); ++i) {
        const registrar_journal_entry& entry = read->at(i);
        if (entry.kind == "sale" && qAbs(entry.total - total) < 0.005) {
            return true;
        }
    }
    return false;
}
