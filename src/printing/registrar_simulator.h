#pragma once

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <optional>

#include "printing/driver_object.h"
#include "printing/fiscal_registrar.h"
#include "printing/registrar_port.h"

// The registrar simulator: stand-ins for the Shtrih, ATOL and serial-port registrar drivers that behave
// like the devices (shift, 24-hour limit, open receipt, paper, payments), keep an electronic journal
// file of every document they close, record every call, and follow a script of failures. Used by the
// tests and by a terminal whose settings name a journal ("registrar_simulator_journal"). The journal
// format, the script syntax and the result codes are described in docs/registrar-simulator.md.

// What the simulator is told to do besides behaving like the device.
struct registrar_script_rule {
    enum class action { fail, raise, set_after };
    action what = action::fail;
    QString method;       // the method (or "DeviceEnabled" for enabling an ATOL device); empty: any
    int occurrence = 0;   // the Nth call of the method (1-based); 0 every call
    int call_number = 0;  // the Nth call of any method on the device (1-based); 0 not used
    int code = 0;         // fail: the result code
    QString text;         // fail: the result description; raise: the exception's text
    QString property;     // set_after: the property set after the call
    QVariant value;
};

class registrar_script {
public:
    // The method's call (every call, or its Nth) fails with `code` and `text`; the device does nothing.
    registrar_script& fail(const QString& method, int code, const QString& text, int occurrence = 0);
    // The Nth call on the device, whichever method it is.
    registrar_script& fail_call(int call_number, int code, const QString& text);
    // The call throws driver_error with `text` before the device acts, as a broken link does.
    registrar_script& raise(const QString& method, const QString& text, int occurrence = 0);
    // After the call the property reads `value` (until the device changes it again).
    registrar_script& after(const QString& method, const QString& property, const QVariant& value,
                            int occurrence = 0);

    // The script file's text: one rule a line (see the document); nothing with the line's error.
    static std::optional<registrar_script> parse(const QString& text, QString* error);
    static std::optional<registrar_script> load(const QString& path, QString* error);

    QList<registrar_script_rule> rules;
};

// One document of the electronic journal.
struct registrar_journal_entry {
    QDateTime at;
    QString device;     // the driver's name ("AddIn.DrvFR", "AddIn.FprnM45", "FR_PORT_LIB.Costix_1c")
    QString kind;       // "sale", "return", "buy", "cash-in", "cash-out", "X", "Z"
    QStringList lines;  // the text printed with the document, in order
    QList<QPair<QString, double>> payments;  // payment register and amount: "Summ1", "TypeClose0", "cash"
    double total = 0;  // the receipt's sum, the cash moved, or the shift's takings for a report
};

// The journal file: one JSON object a line, appended as documents close.
class registrar_journal {
public:
    explicit registrar_journal(QString path) : path_(std::move(path)) {}
    const QString& path() const { return path_; }
    bool append(const registrar_journal_entry& entry, QString* error) const;
    // Every entry of the file; an unreadable line ends the reading with the error.
    static QList<registrar_journal_entry> read(const QString& path, QString* error = nullptr);

private:
    QString path_;
};

// What the three simulated devices share: the call count, the trace, the script and the journal.
class registrar_sim_core {
public:
    registrar_sim_core(QString device, std::shared_ptr<registrar_journal> journal,
                       std::shared_ptr<const registrar_script> script);

    // One line per property write ("Price=500") and per call ("CloseCheck()"), in order.
    const QStringList& trace() const { return trace_; }
    // The trace's calls only, without their parentheses.
    QStringList calls() const;
    void clear_trace() { trace_.clear(); }
    void note_set(const QString& property, const QVariant& value);

    // Counts and traces the call; throws when the script says so. A scripted failure is returned: the
    // device then does nothing, as a refused command leaves the device as it was.
    std::optional<std::pair<int, QString>> begin(const QString& method, const QString& arguments = QString());
    // The properties the script sets after the call are handed to `set`.
    void finish(const QString& method, const std::function<void(const QString&, const QVariant&)>& set);
    bool write(const QString& kind, const QStringList& lines, const QList<QPair<QString, double>>& payments,
               double total, QString* error);

private:
    bool matches(const registrar_script_rule& rule, const QString& method) const;

    QString device_;
    std::shared_ptr<registrar_journal> journal_;
    std::shared_ptr<const registrar_script> script_;
    QStringList trace_;
    int calls_ = 0;
    QHash<QString, int> method_calls_;
};

// The state every simulated registrar keeps about its shift and the document being printed.
struct registrar_sim_shift {
    bool open = false;
    QDateTime opened_at;
    double takings = 0;  // sales less returns since the last Z report
    bool over_24h() const;
    void open_now();
    // The shift `device` is in after the documents of its journal: the first document after a Z
    // report opened it, receipts count in its takings, a Z report closed it.
    static registrar_sim_shift from_journal(const QList<registrar_journal_entry>& entries, const QString& device);
};

// What every simulated registrar keeps: its call trace and script, the shift, the paper, and the text and
// sum of the document being printed; closing a document writes it to the journal.
class registrar_sim_device {
public:
    registrar_sim_core& core() { return core_; }
    void set_paper(bool present) { paper_ = present; }
    registrar_sim_shift& shift() { return shift_; }

protected:
    registrar_sim_device(const QString& device, std::shared_ptr<registrar_journal> journal,
                         std::shared_ptr<const registrar_script> script);

    // Journals the receipt of `kind` with the printed lines and its sum, counts it in the shift's takings
    // (a sale adds, anything else takes away) and leaves the next document to start clean.
    std::pair<int, QString> journal_receipt(const QString& kind,
                                            const QList<QPair<QString, double>>& payments);
    // Journals cash put in or taken out (`kind` "cash-in" or "cash-out") on the payment register named.
    std::pair<int, QString> journal_cash(const QString& kind, const QString& payment_register, double amount);
    // Journals the X or Z report with the shift's takings; the Z report closes the shift.
    std::pair<int, QString> journal_report(bool z_report);

    registrar_sim_core core_;
    bool paper_ = true;
    registrar_sim_shift shift_;
    double receipt_total_ = 0;
    QStringList lines_;
};

// A simulated driver object: properties read and written by name, and methods that set "ResultCode" and
// "ResultDescription".
class registrar_sim_driver : public driver_object, public registrar_sim_device {
public:
    QVariant get(const QString& property) override;
    int call(const QString& method, const QVariantList& args = {}) override;

protected:
    using registrar_sim_device::registrar_sim_device;

    // Counts and traces the call and follows the script; unless the script fails it, `act` is the device's
    // outcome. Then the script's properties and the result are set.
    int run(const QString& method, const QString& arguments,
            const std::function<std::pair<int, QString>()>& act);
    virtual std::pair<int, QString> perform(const QString& method) = 0;
    // Called after every call, before the script's properties: copies the device state to the properties.
    virtual void publish() {}

    QVariantMap properties_;
};

// "AddIn.DrvFR". ECRMode (after GetShortECRStatus): 2 shift open, 3 shift over 24 hours, 4 shift
// closed, 8 receipt open.
class shtrih_simulator : public registrar_sim_driver {
public:
    shtrih_simulator(std::shared_ptr<registrar_journal> journal,
                     std::shared_ptr<const registrar_script> script);

    void set(const QString& property, const QVariant& value) override;

    bool receipt_open() const { return !receipt_kind_.isEmpty(); }

private:
    std::pair<int, QString> perform(const QString& method) override;
    std::pair<int, QString> open_receipt(const QString& kind);
    std::pair<int, QString> close_receipt();
    std::pair<int, QString> move_cash(const QString& kind);
    std::pair<int, QString> report(bool z_report);
    std::pair<int, QString> printed(const QString& line);
    int mode() const;

    bool connected_ = false;
    bool waiting_continue_ = false;
    QString receipt_kind_;
};

// "AddIn.FprnM45". CheckState: 0 no receipt, 1 sale, 2 return; SessionOpened: the shift is open.
class atol_simulator : public registrar_sim_driver {
public:
    atol_simulator(std::shared_ptr<registrar_journal> journal,
                   std::shared_ptr<const registrar_script> script);

    void set(const QString& property, const QVariant& value) override;

    // The access password of each mode (1 registration, 2 X report, 3 Z report); "30" until told.
    void set_mode_password(int mode, const QString& password) { passwords_[mode] = password; }

private:
    std::pair<int, QString> perform(const QString& method) override;
    std::pair<int, QString> enable(bool enabled);
    std::pair<int, QString> registration(int state);
    std::pair<int, QString> delivery();
    std::pair<int, QString> move_cash(const QString& kind);
    std::pair<int, QString> report();
    void publish() override;

    QHash<int, QString> passwords_;
    bool enabled_ = false;
    int mode_ = 0;
    int check_state_ = 0;
};

// The serial-port registrar.
class port_simulator : public fr_port_device, public registrar_sim_device {
public:
    port_simulator(std::shared_ptr<registrar_journal> journal,
                   std::shared_ptr<const registrar_script> script);

    void initialise() override;
    void set_port_number(int port) override;
    void set_baud_rate(int baud) override;
    void connect() override;
    void disconnect() override;
    int result_code() override { return code_; }
    QString result_description() override { return description_; }
    void read_device_status() override;
    void beep() override;
    void cut() override;
    void open_drawer() override;
    void feed(int lines) override;
    void set_string(const QString& text) override;
    void print_string() override;
    void set_document_parameters(const QString& cashier, int department, int copies) override;
    void open_receipt() override;
    void open_return_receipt() override;
    void register_sale(double price, double quantity, int tax1, int tax2, int tax3, int tax4,
                       const QString& name, double discount) override;
    void close_receipt(double cash, double card) override;
    void cancel_receipt() override;
    void subtotal() override;
    void x_report() override;
    void z_report() override;
    void department_report() override;

    int port_number() const { return port_; }
    int baud_rate() const { return baud_; }

private:
    // Runs one operation: trace, script, the device's own outcome.
    void run(const QString& method, const QString& arguments,
             const std::function<std::pair<int, QString>()>& act);
    std::pair<int, QString> open(const QString& kind);
    std::pair<int, QString> report(bool z_report);

    int code_ = 0;
    QString description_;
    bool connected_ = false;
    int port_ = 0;
    int baud_ = 0;
    QString string_;
    QString receipt_kind_;
};

// Makes the simulated drivers by their names. One device per name: every object made for a name drives
// the same simulated device, as several driver objects reach one registrar.
class registrar_simulator_factory : public driver_factory, public fr_port_factory {
public:
    explicit registrar_simulator_factory(const QString& journal_path, registrar_script script = {});

    std::unique_ptr<driver_object> create(const QString& name, QString* error) override;
    std::unique_ptr<fr_port_device> create(QString* error) override;

    shtrih_simulator& shtrih() { return *shtrih_; }
    atol_simulator& atol() { return *atol_; }
    port_simulator& port() { return *port_; }
    const QString& journal_path() const { return journal_->path(); }

private:
    std::shared_ptr<registrar_journal> journal_;
    std::shared_ptr<shtrih_simulator> shtrih_;
    std::shared_ptr<atol_simulator> atol_;
    std::shared_ptr<port_simulator> port_;
};

// The simulator's answers about the receipts it closed, read from its journal: the documents are numbered
// by their order in the file, from 1.
class registrar_simulator_receipts : public registrar_receipt_journal {
public:
    explicit registrar_simulator_receipts(QString journal_path) : path_(std::move(journal_path)) {}
    std::optional<int> last_document(QString* error) override;
    std::optional<bool> sale_closed_after(int after, double total, QString* error) override;

private:
    std::optional<QList<registrar_journal_entry>> entries(QString* error) const;
    QString path_;
};

// The simulator the settings ask for: "registrar_simulator_journal" names the journal file and
// "registrar_simulator_script" an optional script file. Nothing when no journal is named, or (with the
// reason) when the script can't be read.
std::shared_ptr<registrar_simulator_factory> registrar_simulator_from_settings(QString* error);
