#pragma once

#include <QList>
#include <QObject>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <optional>

struct ap_config_struct;
struct app_state;
class TDM_BASE;
class TDM_HTTP;
class TDM_PRINT;
class fiscal_registrar;

// The client a cash movement is made with.
struct money_counterparty {
    int id = 0;
    QString name;
};

// What the cash voucher of a movement prints.
struct cash_voucher {
    QString kind;  // "add" or "take"
    QString organisation;
    QString article;  // the income or expense article's name
    QString number;   // the cloud document's number
    QString comment;
    QString employee;
    double amount = 0;
    QString client;
};

// Everything a cash movement needs from outside the terminal's database: the cloud, the registrar, the
// voucher printer and the client picker.
class add_money_ports {
public:
    virtual ~add_money_ports() = default;
    // Signs the workplace in to the cloud (or keeps the live session); false when it can't.
    virtual bool auth() = 0;
    virtual bool internet_available() = 0;
    // A form post of `fields` ("name=value" lines): the reply text or the transport's fixed answer.
    virtual QString post(const QString& path, const QStringList& fields, int time_out) = 0;
    // Cash put in ("in") or taken out ("out") on the fiscal registrar; the registrar tells the operator
    // why it failed.
    virtual bool registrar_money(const QString& kind, double amount) = 0;
    virtual bool print_voucher(const cash_voucher& voucher) = 0;
    // The client chosen as counterparty; nothing when the choice was cancelled.
    virtual std::optional<money_counterparty> choose_client() = 0;
};

// The terminal's own: the cloud through TDM_HTTP, the registrar (nullptr: the terminal has none), the
// vouchers through TDM_PRINT (nullptr: none printed) and the client picked from the s_clients names.
class add_money_cloud_ports : public add_money_ports {
public:
    add_money_cloud_ports(TDM_HTTP& http, QSqlDatabase db, fiscal_registrar* registrar, TDM_PRINT* print)
        : http_(http), db_(db), registrar_(registrar), print_(print) {}

    bool auth() override;
    bool internet_available() override;
    QString post(const QString& path, const QStringList& fields, int time_out) override;
    bool registrar_money(const QString& kind, double amount) override;
    bool print_voucher(const cash_voucher& voucher) override;
    std::optional<money_counterparty> choose_client() override;

private:
    TDM_HTTP& http_;
    QSqlDatabase db_;
    fiscal_registrar* registrar_;
    TDM_PRINT* print_;
};

// The parameters that make two cash movements the same one made twice.
struct cash_movement_key {
    int employee_id = 0;
    int organisation = 0;
    int client_id = 0;
    int cash_id = 0;
    double amount = 0;
    bool operator==(const cash_movement_key& other) const;
};

// The last movement that succeeded in this run of the program; kept for the whole process, as the
// window that made it is gone when the next one opens.
std::optional<cash_movement_key>& last_cash_movement();

// The workplace's cash desk (t_workplace.cashid); 0 when it has none or no row. False with the error
// when it can't be read.
bool read_workplace_cash_desk(QSqlDatabase db, int wpid, int* cash_id, QString* error);

// The cash movement window: money put into the cash desk (kind "add") or taken out ("take"), recorded as
// a cloud document and, on an outlet with a fiscal registrar, as cash-in or cash-out on it.
class TFM_ADD_MONEY : public QObject {
    Q_OBJECT
public:
    struct article {
        int id = 0;
        QString name;
    };
    struct button_state {
        bool visible = true;
        bool enabled = true;
    };
    // The window's results: closed without a movement, a movement with its voucher, a movement on the
    // registrar.
    static constexpr int kNoMovement = 0;
    static constexpr int kVoucherPrinted = 1;
    static constexpr int kOnRegistrar = 8;

    TFM_ADD_MONEY(TDM_BASE& base, app_state& state, const ap_config_struct& config, add_money_ports& ports,
                  QString kind, QObject* parent = nullptr);

    // Checks the shift and the cloud and reads the articles; false (the operator told why) when the
    // window must not be shown.
    bool open();

    const QString& kind() const { return kind_; }
    QString caption() const;        // the window's title
    QString article_label() const;  // beside the article list
    const QList<article>& articles() const { return articles_; }
    int current_article() const { return current_article_; }
    const QString& amount_text() const { return amount_text_; }
    const std::optional<money_counterparty>& counterparty() const { return counterparty_; }
    const QString& comment() const { return comment_; }

    void select_article(int index);
    void set_comment(const QString& comment);
    // The amount typed on the keypad.
    void btn_amountClick();
    // The counterparty from the client picker; a cancelled choice keeps the previous one.
    void btn_clientClick();
    // "Принять": makes the movement.
    void btn_okClick();
    void btn_cancelClick();

    button_state btn_ok;  // "Принять": hidden and disabled while the movement runs

    bool finished() const { return finished_; }
    int result() const { return result_; }
    // The number the cloud gave the document of the last movement made.
    const QString& document_number() const { return document_number_; }

signals:
    void changed();
    void done(int result);

private:
    bool accept();
    // The cloud document: the reply's document number, or nothing with the reply in `reply`.
    std::optional<QString> send_document(const cash_movement_key& key, QString* reply);
    void finish(int result);

    TDM_BASE& base_;
    app_state& state_;
    const ap_config_struct& config_;
    add_money_ports& ports_;
    QString kind_;
    QList<article> articles_;
    int current_article_ = -1;
    QString amount_text_;
    std::optional<money_counterparty> counterparty_;
    QString comment_;
    QString document_number_;
    bool finished_ = false;
    int result_ = kNoMovement;
};

// The amount as the operator typed it, with "," or "." as the decimal separator. Nothing, with the
// reason in `error`, for text that is not a number above zero.
std::optional<double> parse_cash_amount(const QString& text, QString* error);
