/*
 * Records a cash movement into or out of the till. open checks the shift, the connection and the
 * login, then loads the income and expense articles. btn_okClick guards against repeated clicks
 * and calls accept, which validates, asks for confirmation and records the movement. Without a
 * registrar, accept posts the document to the cloud and prints a voucher. With one, it first moves
 * whole units on the registrar, then posts, and reverses the registrar move if posting fails.
 * finish ends the window once with its result, and the last successful movement is kept
 * process-wide to warn about repeats.
 */
#include "cash/tfm_add_money.h"

#include <QSqlQuery>
#include <QVariant>
#include <cmath>

#include "cloud/form_encoding.h"
#include "cloud/json_value.h"
#include "cloud/tdm_http.h"
#include "data/bound_query.h"
#include "data/diag_log.h"
#include "data/formats.h"
#include "data/local_log.h"
#include "data/outlet_config.h"
#include "data/tdm_base.h"
#include "printing/fiscal_registrar.h"
#include "printing/receipt_columns.h"
#include "printing/tdm_print.h"
#include "sales/money.h"
#include "ui/dialogs.h"

namespace {
const char* const kCashDocumentPath = "/front/php_local/work_with_cash.php";
// The cloud gets ten seconds to answer the post.
constexpr int kCashDocumentLimitMs = 10000;

// The first column of the one row `sql` selects: 0 when there is no row or the value is NULL.
bool read_number(QSqlDatabase db, const QString& sql, const QVariantList& values, int* number,
                 QString* error) {
    QSqlQuery query(db);
    if (!exec_bound(query, sql, values)) {
        *error = sql_error_text(query.lastError());
        return false;
    }
    *number = query.next() ? query.value(0).toInt() : 0;
    return true;
}
}  // namespace

// --- The terminal's ports

bool add_money_cloud_ports::auth() {
    // Logs in with the working database connection given at construction.
    return http_.auth(db_);
}

bool add_money_cloud_ports::internet_available() {
    return http_.check_internet_connection();
}

QString add_money_cloud_ports::post(const QString& path, const QStringList& fields, int time_out) {
    return http_.postQuery(path, fields, {}, time_out);
}

bool add_money_cloud_ports::registrar_money(const QString& kind, double amount) {
    // Without a registrar the operator is told, and the movement counts as failed, so accept stops
    // before posting.
    if (registrar_ == nullptr) {
        show_message(kNoRegistrarSelected);
        return false;
    }
    return registrar_->FR_money(kind, amount);
}

bool add_money_cloud_ports::print_voucher(const cash_voucher& voucher) {
    if (print_ == nullptr) {
        // A missing printer is only logged. accept ignores this answer, so the movement stays
        // recorded.
        diag_log("Кассовый ордер не напечатан: печать не подключена");
        return false;
    }
    return print_->print_cash_operation(voucher.kind, voucher.organisation, voucher.article, voucher.number,
                                        voucher.comment, voucher.employee, voucher.amount, voucher.client);
}

std::optional<money_counterparty> add_money_cloud_ports::choose_client() {
    QSqlQuery query(db_);
    // Clients marked deleted are left out, and NULL counts as not deleted. Sorting by name and
    // then id keeps the order of equal names stable.
    if (!exec_bound(query,
                    "SELECT id, name FROM s_clients WHERE mark_deleted = 0 OR mark_deleted IS NULL "
                    "ORDER BY name, id")) {
        show_message("Ошибка при получении списка клиентов! " + sql_error_text(query.lastError()));
        return std::nullopt;
    }
    QList<money_counterparty> clients;
    row_choice_request request;
    request.caption = QStringLiteral("Выбор клиента");
    request.columns = {QStringLiteral("Клиент")};
    while (query.next()) {
        clients.append({query.value(0).toInt(), query.value(1).toString()});
        // clients and request.rows grow together, so a chosen row number points straight into
        // clients.
        request.rows.append({clients.last().name});
    }
    const std::optional<int> row = choose_row(request);
    // Cancelling or an index outside the list gives no client.
    if (!row || *row < 0 || *row >= clients.size()) {
        return std::nullopt;
    }
    return clients.at(*row);
}

// --- Shared helpers

bool cash_movement_key::operator==(const cash_movement_key& other) const {
    // Amounts compare through round_to_cents rather than exactly; every other field must match
    // exactly.
    return employee_id == other.employee_id && organisation == other.organisation &&
           client_id == other.client_id && cash_id == other.cash_id &&
           round_to_cents(amount) == round_to_cents(other.amount);
}

std::optional<cash_movement_key>& last_cash_movement() {
    // Shared across windows. accept sets it only after a successful movement.
    static std::optional<cash_movement_key> last;
    return last;
}

bool read_workplace_cash_desk(QSqlDatabase db, int wpid, int* cash_id, QString* error) {
    // A workplace without a row reads as cash desk 0.
    return read_number(db, "SELECT cashid FROM t_workplace WHERE workplaceid = ?", {wpid}, cash_id, error);
}

std::optional<double> parse_cash_amount(const QString& text, QString* error) {
    bool number = false;
    const double amount = str_to_float_any(text.trimmed(), &number);
    // Spaces around the text are ignored. Infinities and NaN are refused as not a number.
    if (!number || !std::isfinite(amount)) {
        *error = "\"" + text + "\" не является числом";
        return std::nullopt;
    }
    // Money moves one way per document: the kind says which, so the amount itself is always positive.
    if (amount <= 0) {
        *error = "сумма должна быть больше нуля";
        return std::nullopt;
    }
    return amount;
}

// --- The window

TFM_ADD_MONEY::TFM_ADD_MONEY(TDM_BASE& base, app_state& state, const ap_config_struct& config,
                             add_money_ports& ports, QString kind, QObject* parent)
    : QObject(parent), base_(base), state_(state), config_(config), ports_(ports), kind_(std::move(kind)) {}

QString TFM_ADD_MONEY::caption() const {
    // Any kind other than "take" counts as an income.
    return kind_ == "take" ? QStringLiteral("Изъятие денег из кассы")
                           : QStringLiteral("Поступление денег в кассу");
}

QString TFM_ADD_MONEY::article_label() const {
    return kind_ == "take" ? QStringLiteral("Статья расходов:") : QStringLiteral("Статья доходов:");
}

bool TFM_ADD_MONEY::open() {
    // Status 0 means an open shift here, the same reading open_change uses to refuse a second
    // shift.
    if (base_.get_change_status() != 0) {
        show_message("Смена не открыта!");
        return false;
    }
    if (!ports_.internet_available()) {
        show_message("Отсутствует интеренет соединение...");
        return false;
    }
    if (!ports_.auth()) {
        show_message("Не удалось авторизоваться повторите попытку!");
        return false;
    }
    QSqlQuery query(base_.dbConnect());
    if (!exec_bound(query, "SELECT id, name FROM s_type_inout ORDER BY id")) {
        const QString error = sql_error_text(query.lastError());
        diag_log("Ошибка при получении статей доходов и расходов " + error);
        show_message(error);
        return false;
    }
    articles_.clear();
    while (query.next()) {
        articles_.append({query.value(0).toInt(), query.value(1).toString()});
    }
    // -1 means no article. send_document then sends article 0, and the voucher gets an empty
    // article name.
    current_article_ = articles_.isEmpty() ? -1 : 0;
    emit changed();
    return true;
}

void TFM_ADD_MONEY::select_article(int index) {
    // An index outside the loaded list is ignored.
    if (index >= 0 && index < articles_.size()) {
        current_article_ = index;
        emit changed();
    }
}

void TFM_ADD_MONEY::set_comment(const QString& comment) {
    comment_ = comment;
}

void TFM_ADD_MONEY::btn_amountClick() {
    // The keypad starts from the current text and its answer replaces it whole. The text is parsed
    // only in accept.
    amount_text_ = ask_keypad(amount_text_, false, QStringLiteral("Введите сумму"), true);
    emit changed();
}

void TFM_ADD_MONEY::btn_clientClick() {
    // Cancelling the picker keeps the previous counterparty.
    if (std::optional<money_counterparty> chosen = ports_.choose_client()) {
        counterparty_ = std::move(chosen);
        emit changed();
    }
}

void TFM_ADD_MONEY::btn_cancelClick() {
    finish(kNoMovement);
}

void TFM_ADD_MONEY::btn_okClick() {
    // finished_ stops clicks after the window has ended.
    if (finished_ || !btn_ok.enabled) {
        return;
    }
    // The button is off while accept runs its questions and the post, so a second click can't
    // start a second movement. It comes back only when accept fails.
    btn_ok = {false, false};
    emit changed();
    const bool done = accept();
    if (!done) {
        btn_ok = {true, true};
        emit changed();
    }
}

bool TFM_ADD_MONEY::accept() {
    if (!counterparty_) {
        show_message("Не выбран контрагент!");
        return false;
    }
    // The amount, organisation and cash desk are read before the questions: the repeat question
    // compares them with the last movement.
    QString error;
    const std::optional<double> amount = parse_cash_amount(amount_text_, &error);
    if (!amount) {
        show_message("Неправильная сумма..." + error);
        return false;
    }
    cash_movement_key key;
    key.employee_id = state_.emp_id;
    key.client_id = counterparty_->id;
    key.amount = *amount;
    int last_idout = 0;
    const QSqlDatabase db = base_.dbConnect();
    // The reads run in order and the first failure stops the rest, leaving its message in error.
    if (!read_number(db, "SELECT organisation FROM s_automated_point WHERE id = ?", {state_.idap.load()},
                     &key.organisation, &error) ||
        !read_workplace_cash_desk(db, state_.wpid.load(), &key.cash_id, &error) ||
        !read_number(db, "SELECT MAX(idout) FROM d_cash_income", {}, &last_idout, &error)) {
        diag_log("Ошибка при внесении денег в кассу " + error);
        show_message("Ошибка при внесении денег в кассу..." + error);
        return false;
    }
    // The repeat question comes only when every key field matches the last successful movement. It
    // and the general question must both be answered yes.
    if (last_cash_movement() && *last_cash_movement() == key &&
        !show_message("Предыдущая операция была с теми же параметрами.\n\rВыполнить операцию?", "dlg")) {
        return false;
    }
    if (!show_message("Выполнить операцию?", "dlg")) {
        return false;
    }
    // Login is repeated just before the post, after the operator's questions.
    if (!ports_.auth()) {
        show_message("Отсутствует подключение к интернету...");
        return false;
    }

    QString reply;
    // Without a registrar (use_FR not 1), the cloud document alone records the movement. The
    // voucher carries the number the cloud returned.
    if (config_.use_FR != 1) {
        const std::optional<QString> number = send_document(key, &reply);
        if (!number) {
            show_message("Ошибка при добавлении документа! " + reply);
            return false;
        }
        const article* chosen = current_article_ >= 0 ? &articles_.at(current_article_) : nullptr;
        ports_.print_voucher({kind_, QString(), chosen ? chosen->name : QString(), *number, comment_,
                              state_.emp_name, *amount, counterparty_->name});
        // Remembered only after the post succeeded, so a refused or failed attempt never triggers
        // the repeat warning.
        last_cash_movement() = key;
        finish(kVoucherPrinted);
        return true;
    }

    write_local_log(QString());
    write_local_log("Нажали на кнопку \"Принять\" на форме внесения или изъятия денег в кассу!");
    write_local_log(QString());
    // Registrars take cash movements in whole units only.
    const double registrar_amount = double(whole_units(*amount));
    // Any kind other than "add" goes out of the till.
    const QString registrar_kind = kind_ == "add" ? "in" : "out";
    // A refused registrar move stops here, before anything is posted.
    if (!ports_.registrar_money(registrar_kind, registrar_amount)) {
        return false;
    }
    if (!send_document(key, &reply)) {
        // The cash moved on the registrar but the cloud has no document for it: move it back.
        const QString reverse_kind = registrar_kind == "in" ? "out" : "in";
        // A failed reversal is logged with its kind and amount, and the operator still sees the
        // posting error.
        if (!ports_.registrar_money(reverse_kind, registrar_amount)) {
            diag_log("Не удалось отменить операцию на фискальном регистраторе: " + reverse_kind + " " +
                     QString::number(registrar_amount, 'f', 0));
        }
        show_message("Ошибка при добавлении документа! " + reply);
        return false;
    }
    last_cash_movement() = key;
    finish(kOnRegistrar);
    return true;
}

std::optional<QString> TFM_ADD_MONEY::send_document(const cash_movement_key& key, QString* reply) {
    // Article 0 is sent when no article is selected.
    const QString article_id =
        current_article_ >= 0 ? QString::number(articles_.at(current_article_).id) : QStringLiteral("0");
    // The amount keeps up to 15 significant digits with no padding, so 1250.5 is sent as "1250.5".
    const QString value = json_string_object({
        {"employee_id", QString::number(key.employee_id)},
        {"organization_id", QString::number(key.organisation)},
        {"clientid", QString::number(key.client_id)},
        {"cash_id", QString::number(key.cash_id)},
        {"amount", QString::number(key.amount, 'g', 15)},
        {"note", comment_},
        {"type_inout", article_id},
    });
    *reply = ports_.post(kCashDocumentPath, {form_line("doc_type", kind_), form_line("value", value)},
                         kCashDocumentLimitMs);
    // The reply is split into lines and a trailing CR is dropped, so CRLF and LF replies read
    // alike. "ok\r\n154\r\n" becomes "ok", "154" and an empty line.
    QStringList lines = reply->split('\n');
    for (QString& line : lines) {
        if (line.endsWith('\r')) {
            line.chop(1);
        }
    }
    // split always gives at least one element, so an empty reply reaches this check and fails it.
    if (lines.first() != "ok") {
        diag_log("Ошибка при добавлении кассового документа: " + *reply);
        return std::nullopt;
    }
    // An "ok" with no second line still succeeds, with an empty document number.
    document_number_ = lines.size() > 1 ? lines.at(1).trimmed() : QString();
    return document_number_;
}

void TFM_ADD_MONEY::finish(int result) {
    // Only the first call counts. Later calls keep the first result and emit nothing.
    if (finished_) {
        return;
    }
    finished_ = true;
    result_ = result;
    emit done(result);
}
