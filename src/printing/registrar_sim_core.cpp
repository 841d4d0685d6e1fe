/*
 * Supplies the simulator's shared parts. A text rule script says which calls fail, throw or set a
 * property afterwards. A journal holds one JSON object per line for each closed document. Each
 * simulated device keeps a core holding its call trace and counters, and the rules are matched
 * against those counters. Every operation calls `begin` before it acts and `finish` after it.
 * Shift state is rebuilt from the journal, and a factory hands out wrappers so that all drivers of
 * one type share a single simulated device.
 */
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include "data/clock.h"
#include "data/settings_store.h"
#include "printing/registrar_simulator.h"

// ---------------------------------------------------------------------------------------------------
// Script

namespace {
// Fills only the fields every rule has. `call_number` keeps its default, and `matches` treats only
// a positive value as a call-number rule.
registrar_script_rule rule_for(registrar_script_rule::action what, const QString& method, int occurrence) {
    registrar_script_rule rule;
    rule.what = what;
    rule.method = method;
    rule.occurrence = occurrence;
    return rule;
}
}  // namespace

// Occurrence 0 matches every call of the method, and N matches only its Nth call. The script is
// returned so that calls can be chained.
registrar_script& registrar_script::fail(const QString& method, int code, const QString& text,
                                         int occurrence) {
    registrar_script_rule rule = rule_for(registrar_script_rule::action::fail, method, occurrence);
    rule.code = code;
    rule.text = text;
    rules.append(rule);
    return *this;
}

// The method is left empty because `matches` checks `call_number` first. The number counts calls
// of every method, starting at 1, including ATOL's DeviceEnabled sets, which are counted but not
// traced.
registrar_script& registrar_script::fail_call(int call_number, int code, const QString& text) {
    fail(QString(), code, text);
    rules.last().call_number = call_number;
    return *this;
}

// A matching raise rule makes `begin` throw `driver_error` before the action runs.
registrar_script& registrar_script::raise(const QString& method, const QString& text, int occurrence) {
    registrar_script_rule rule = rule_for(registrar_script_rule::action::raise, method, occurrence);
    rule.text = text;
    rules.append(rule);
    return *this;
}

// The value is applied by `finish` after the method has run, whether it failed or not.
registrar_script& registrar_script::after(const QString& method, const QString& property,
                                          const QVariant& value, int occurrence) {
    registrar_script_rule rule = rule_for(registrar_script_rule::action::set_after, method, occurrence);
    rule.property = property;
    rule.value = value;
    rules.append(rule);
    return *this;
}

namespace {
// "Method" or "Method#N".
bool parse_target(const QString& word, QString* method, int* occurrence) {
    // An identifier, optionally followed by "#" and a positive number with no leading zero, so
    // "Sale#0" and "Sale#01" are rejected. The pattern is static, so it is compiled once.
    static const QRegularExpression target("^([A-Za-z_][A-Za-z0-9_]*)(?:#([1-9][0-9]*))?$");
    const QRegularExpressionMatch match = target.match(word);
    if (!match.hasMatch()) {
        return false;
    }
    *method = match.captured(1);
    *occurrence = match.captured(2).isEmpty() ? 0 : match.captured(2).toInt();
    return true;
}
}  // namespace

// Each non-blank line is one rule. The first bad line stops parsing and gives nullopt, with the
// line number in `error` when that pointer is given.
std::optional<registrar_script> registrar_script::parse(const QString& text, QString* error) {
    registrar_script script;
    int number = 0;
    for (const QString& raw : text.split('\n')) {
        // Counting happens before skipping, so reported numbers are line numbers in the file,
        // including blank and comment lines.
        ++number;
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith('#')) {
            continue;
        }
        const auto bad = [&](const QString& why) {
            if (error != nullptr) {
                *error = "строка " + QString::number(number) + ": " + why;
            }
            return std::nullopt;
        };
        // Only spaces separate words, and repeated spaces collapse. The trimmed line is non-empty,
        // so takeFirst always has a word to take.
        QStringList words = line.split(' ', Qt::SkipEmptyParts);
        const QString verb = words.takeFirst();
        QString method;
        int occurrence = 0;
        bool number_ok = false;
        // This form is tried before the method form because "call" would also parse as a method
        // name. "fail call 3 107 no paper" fails the third call of any method with code 107. A
        // two-word "fail call 5" falls through to the next branch as method "call" with code 5.
        if (verb == "fail" && words.size() >= 3 && words[0] == "call") {
            bool code_ok = false;
            const int call = words[1].toInt(&number_ok);
            const int code = words[2].toInt(&code_ok);
            if (!number_ok || !code_ok || call < 1) {
                return bad("ожидается: fail call <N> <код> <текст>");
            }
            // The remaining words are rejoined with single spaces, so the text may be empty.
            script.fail_call(call, code, words.mid(3).join(' '));
        } else if (verb == "fail" && words.size() >= 2 && parse_target(words[0], &method, &occurrence)) {
            const int code = words[1].toInt(&number_ok);
            if (!number_ok) {
                return bad("ожидается: fail <Метод>[#N] <код> <текст>");
            }
            script.fail(method, code, words.mid(2).join(' '), occurrence);
        } else if (verb == "throw" && words.size() >= 1 && parse_target(words[0], &method, &occurrence)) {
            script.raise(method, words.mid(1).join(' '), occurrence);
        } else if (verb == "after" && words.size() == 2 && parse_target(words[0], &method, &occurrence) &&
                   words[1].contains('=')) {
            // The part after the first "=" is the value, so "A=b=c" sets A to "b=c". The value is
            // stored as a string, and "ECRMode=12" later reads back as 12 through toInt.
            const QString property = words[1].section('=', 0, 0);
            const QString value = words[1].section('=', 1);
            script.after(method, property, value, occurrence);
        } else {
            // An unknown verb or a bad target rejects the whole script.
            return bad("непонятное правило \"" + line + "\"");
        }
    }
    return script;
}

// The file is read as UTF-8. If it cannot be opened, `error` gets the path and the file's reason.
std::optional<registrar_script> registrar_script::load(const QString& path, QString* error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        if (error != nullptr) {
            *error = path + ": " + file.errorString();
        }
        return std::nullopt;
    }
    return parse(QString::fromUtf8(file.readAll()), error);
}

// ---------------------------------------------------------------------------------------------------
// Journal

bool registrar_journal::append(const registrar_journal_entry& entry, QString* error) const {
    QJsonObject payments;
    // Payments are written as an array of register and amount objects, so their order and any
    // repeated register names are kept.
    QJsonArray order;
    for (const auto& [name, amount] : entry.payments) {
        order.append(QJsonObject{{"register", name}, {"amount", amount}});
    }
    // The time is written in ISO form so that `read` can parse it back with the same format.
    const QJsonObject object{{"at", entry.at.toString(Qt::ISODate)},
                             {"device", entry.device},
                             {"kind", entry.kind},
                             {"lines", QJsonArray::fromStringList(entry.lines)},
                             {"payments", order},
                             {"total", entry.total}};
    QFile file(path_);
    // The file is opened in append mode on every call. `error` is written without a null check, so
    // callers must pass one.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append)) {
        *error = file.errorString();
        return false;
    }
    // Compact output has no newlines inside it, so each document takes exactly one line.
    const QByteArray line = QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n';
    // A short write or a failed flush counts as failure and gives the file's reason.
    if (file.write(line) != line.size() || !file.flush()) {
        *error = file.errorString();
        return false;
    }
    return true;
}

QList<registrar_journal_entry> registrar_journal::read(const QString& path, QString* error) {
    QList<registrar_journal_entry> entries;
    QFile file(path);
    // A missing journal gives an empty list with no error. Only an existing file that cannot be
    // opened sets `error`.
    if (!file.open(QIODevice::ReadOnly)) {
        if (error != nullptr && file.exists()) {
            *error = file.errorString();
        }
        return entries;
    }
    while (!file.atEnd()) {
        const QByteArray line = file.readLine().trimmed();
        if (line.isEmpty()) {
            continue;
        }
        QJsonParseError parse_error;
        const QJsonDocument document = QJsonDocument::fromJson(line, &parse_error);
        // The first line that is not a JSON object stops reading. The entries read so far are
        // returned, with the parse reason in `error`.
        if (!document.isObject()) {
            if (error != nullptr) {
                *error = parse_error.errorString();
            }
            break;
        }
        const QJsonObject object = document.object();
        registrar_journal_entry entry;
        // Missing fields read as empty text or 0.
        entry.at = QDateTime::fromString(object["at"].toString(), Qt::ISODate);
        entry.device = object["device"].toString();
        entry.kind = object["kind"].toString();
        for (const QJsonValue& text : object["lines"].toArray()) {
            entry.lines.append(text.toString());
        }
        for (const QJsonValue& payment : object["payments"].toArray()) {
            entry.payments.append({payment["register"].toString(), payment["amount"].toDouble()});
        }
        entry.total = object["total"].toDouble();
        entries.append(entry);
    }
    return entries;
}

// ---------------------------------------------------------------------------------------------------
// Shared device state

registrar_sim_core::registrar_sim_core(QString device, std::shared_ptr<registrar_journal> journal,
                                       std::shared_ptr<const registrar_script> script)
    : device_(std::move(device)), journal_(std::move(journal)), script_(std::move(script)) {}

// Traced calls end with ")" and property sets contain "=". A call whose argument text contains
// "=", such as SetString(a=b), is therefore left out of the list.
QStringList registrar_sim_core::calls() const {
    QStringList calls;
    for (const QString& line : trace_) {
        if (line.endsWith(')') && !line.contains('=')) {
            calls.append(line.section('(', 0, 0));
        }
    }
    return calls;
}

// The "=" marks this trace line as a property set rather than a call.
void registrar_sim_core::note_set(const QString& property, const QVariant& value) {
    trace_.append(property + "=" + value.toString());
}

// Call-number rules ignore the method and occurrence. Occurrence is compared with the per-method
// count, which `begin` has already raised, so "Sale#2" matches the second Sale call.
bool registrar_sim_core::matches(const registrar_script_rule& rule, const QString& method) const {
    if (rule.call_number > 0) {
        return rule.call_number == calls_;
    }
    if (rule.method != method) {
        return false;
    }
    return rule.occurrence == 0 || rule.occurrence == method_calls_.value(method);
}

std::optional<std::pair<int, QString>> registrar_sim_core::begin(const QString& method,
                                                                 const QString& arguments) {
    // Counters go up before any rule is checked, so a failed or thrown call still counts.
    ++calls_;
    ++method_calls_[method];
    // The ATOL simulator runs DeviceEnabled sets through here. They count as calls, but only their
    // property line from `note_set` appears in the trace.
    if (method != "DeviceEnabled") {
        trace_.append(method + "(" + arguments + ")");
    }
    std::optional<std::pair<int, QString>> failure;
    if (!script_) {
        return failure;
    }
    // Rules are checked in script order. The first matching throw ends the scan, and among
    // matching fail rules the last one wins.
    for (const registrar_script_rule& rule : script_->rules) {
        if (!matches(rule, method)) {
            continue;
        }
        if (rule.what == registrar_script_rule::action::raise) {
            throw driver_error(rule.text.toStdString());
        }
        if (rule.what == registrar_script_rule::action::fail) {
            failure = std::pair{rule.code, rule.text};
        }
    }
    // A returned failure makes the caller skip the real action, so device state does not change.
    return failure;
}

// After rules are applied in script order, so when two rules set the same property, the later
// value wins.
void registrar_sim_core::finish(const QString& method,
                                const std::function<void(const QString&, const QVariant&)>& set) {
    if (!script_) {
        return;
    }
    for (const registrar_script_rule& rule : script_->rules) {
        if (rule.what == registrar_script_rule::action::set_after && matches(rule, method)) {
            set(rule.property, rule.value);
        }
    }
}

bool registrar_sim_core::write(const QString& kind, const QStringList& lines,
                               const QList<QPair<QString, double>>& payments, double total, QString* error) {
    // With no journal, nothing is written and the write counts as success.
    if (!journal_) {
        return true;
    }
    return journal_->append({clock_now(), device_, kind, lines, payments, total}, error);
}

bool registrar_sim_shift::over_24h() const {
    // A shift is over only while it is open and more than 86400 seconds old, so exactly 24 hours
    // is not over.
    return open && opened_at.secsTo(clock_now()) > 24 * 60 * 60;
}

// Replays this device's entries in order. X reports are skipped and a Z report resets the shift.
// Any other entry opens a closed shift at its own time: sales add their total, returns and buys
// subtract theirs, and cash moves change nothing. For example, sale 300, return 100, Z, sale 50
// gives an open shift since the 50 sale, with takings of 50.
registrar_sim_shift registrar_sim_shift::from_journal(const QList<registrar_journal_entry>& entries,
                                                      const QString& device) {
    registrar_sim_shift shift;
    for (const registrar_journal_entry& entry : entries) {
        if (entry.device != device || entry.kind == "X") {
            continue;
        }
        if (entry.kind == "Z") {
            shift = registrar_sim_shift{};
            continue;
        }
        if (!shift.open) {
            shift.open = true;
            shift.opened_at = entry.at;
            shift.takings = 0;
        }
        if (entry.kind == "sale") {
            shift.takings += entry.total;
        } else if (entry.kind == "return" || entry.kind == "buy") {
            shift.takings -= entry.total;
        }
    }
    return shift;
}

void registrar_sim_shift::open_now() {
    // An already open shift keeps its first opening time and its takings.
    if (!open) {
        open = true;
        opened_at = clock_now();
        takings = 0;
    }
}

// ---------------------------------------------------------------------------------------------------
// Factory

namespace {
// A driver object handed out for a simulated device that others drive too.
class shared_driver : public driver_object {
public:
    // Forwards every call to a simulated device that the factory also holds. Destroying the
    // wrapper leaves the device alive, so every driver made for one name sees one shared state.
    explicit shared_driver(std::shared_ptr<driver_object> device) : device_(std::move(device)) {}
    void set(const QString& property, const QVariant& value) override { device_->set(property, value); }
    QVariant get(const QString& property) override { return device_->get(property); }
    int call(const QString& method, const QVariantList& args) override { return device_->call(method, args); }

private:
    std::shared_ptr<driver_object> device_;
};

// The same forwarding for the port driver. All port drivers handed out share one port simulator.
class shared_port : public fr_port_device {
public:
    explicit shared_port(std::shared_ptr<fr_port_device> device) : d_(std::move(device)) {}
    void initialise() override { d_->initialise(); }
    void set_port_number(int port) override { d_->set_port_number(port); }
    void set_baud_rate(int baud) override { d_->set_baud_rate(baud); }
    void connect() override { d_->connect(); }
    void disconnect() override { d_->disconnect(); }
    int result_code() override { return d_->result_code(); }
    QString result_description() override { return d_->result_description(); }
    void read_device_status() override { d_->read_device_status(); }
    void beep() override { d_->beep(); }
    void cut() override { d_->cut(); }
    void open_drawer() override { d_->open_drawer(); }
    void feed(int lines) override { d_->feed(lines); }
    void set_string(const QString& text) override { d_->set_string(text); }
    void print_string() override { d_->print_string(); }
    void set_document_parameters(const QString& cashier, int department, int copies) override {
        d_->set_document_parameters(cashier, department, copies);
    }
    void open_receipt() override { d_->open_receipt(); }
    void open_return_receipt() override { d_->open_return_receipt(); }
    void register_sale(double price, double quantity, int tax1, int tax2, int tax3, int tax4,
                       const QString& name, double discount) override {
        d_->register_sale(price, quantity, tax1, tax2, tax3, tax4, name, discount);
    }
    void close_receipt(double cash, double card) override { d_->close_receipt(cash, card); }
    void cancel_receipt() override { d_->cancel_receipt(); }
    void subtotal() override { d_->subtotal(); }
    void x_report() override { d_->x_report(); }
    void z_report() override { d_->z_report(); }
    void department_report() override { d_->department_report(); }

private:
    std::shared_ptr<fr_port_device> d_;
};
}  // namespace

// All three simulators append to one journal file and use one read-only script. Each one rebuilds
// its shift only from entries carrying its own device name.
registrar_simulator_factory::registrar_simulator_factory(const QString& journal_path, registrar_script script)
    : journal_(std::make_shared<registrar_journal>(journal_path)) {
    const auto shared_script = std::make_shared<const registrar_script>(std::move(script));
    shtrih_ = std::make_shared<shtrih_simulator>(journal_, shared_script);
    atol_ = std::make_shared<atol_simulator>(journal_, shared_script);
    port_ = std::make_shared<port_simulator>(journal_, shared_script);
}

// The literals are the driver names the fiscal layer asks for. Any other name gives null with the
// same message as the no-driver factory.
std::unique_ptr<driver_object> registrar_simulator_factory::create(const QString& name, QString* error) {
    if (name == "AddIn.DrvFR") {
        return std::make_unique<shared_driver>(shtrih_);
    }
    if (name == "AddIn.FprnM45") {
        return std::make_unique<shared_driver>(atol_);
    }
    if (error != nullptr) {
        *error = " Драйвер " + name + " не установлен";
    }
    return nullptr;
}

// Each call returns a new wrapper around the same port simulator, so this never fails and ignores
// `error`.
std::unique_ptr<fr_port_device> registrar_simulator_factory::create(QString*) {
    return std::make_unique<shared_port>(port_);
}

std::shared_ptr<registrar_simulator_factory> registrar_simulator_from_settings(QString* error) {
    // An empty journal setting turns the simulator off. Null is returned with `error` untouched.
    const QString journal = read_setting("registrar_simulator_journal");
    if (journal.isEmpty()) {
        return nullptr;
    }
    registrar_script script;
    const QString script_path = read_setting("registrar_simulator_script");
    // Without a script setting the devices run with no rules. With one, a file that cannot be read
    // or parsed gives null, with the reason from `load`.
    if (!script_path.isEmpty()) {
        std::optional<registrar_script> loaded = registrar_script::load(script_path, error);
        if (!loaded) {
            return nullptr;
        }
        script = std::move(*loaded);
    }
    return std::make_shared<registrar_simulator_factory>(journal, std::move(script));
}
