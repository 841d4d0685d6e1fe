/*
 * Loads the outlet's working configuration from its s_automated_point row, the c_base options and
 * this workstation's settings into an ap_config_struct, creating fiscal, printer and scale drivers
 * along the way. load_outlet_config reads into a fresh record without a lock and then copies it
 * over the target under config_mutex, which outlet_config_copy also takes, so a reader on another
 * thread gets either the old record or the new one. read_outlet_config runs the readers in a fixed
 * order after the main row, and their failures are logged, shown or ignored; only a failed or
 * empty main query returns an error text.
 */
#include "data/outlet_config.h"

#include <QMutex>
#include <QVariant>
#include <utility>

#include "data/bound_query.h"
#include "data/c_base.h"
#include "data/deployment.h"
#include "data/diag_log.h"
#include "data/formats.h"
#include "data/outlet_devices.h"
#include "data/settings_store.h"
#include "data/workplace.h"
#include "ui/dialogs.h"

namespace {
// The client is joined with LEFT JOIN: an outlet without a default cash client is still configured.
const char* const kOutletQuery =
    "SELECT ap.menuid AS menu_id, ap.menu_root_id AS menu_root_id, ap.cashid AS cash_id, ap.slipid AS "
    "slip_id, "
    "ap.cashclientid AS cash_client_id, cl.name AS cash_client_name, ap.slipclientid AS slip_client_id, "
    "ap.servicepercent AS service_percent, ap.useservicepercent AS use_service_percent, "
    "ap.printsubord AS printsubord, ap.printsubordinfastfood AS printsubordinfastfood, "
    "ap.printorder AS printorder, ap.printorderpay AS printorderpay, ap.zreportonclose AS zreportonclose, "
    "ap.useFR AS use_FR, ap.askCount AS askCount, ap.pwdexit AS pwdexit, ap.uselocation AS use_location, "
    "ap.useTableDesign AS useTableDesign, ap.usechoosetable AS use_choose_table, "
    "ap.askguestcount AS ask_guset_count, ap.waitercantakepayment AS waitercantakepayment, "
    "ap.useCumulativeSystem AS useCumulativeSystem, ap.delete_orders AS delete_orders, "
    "ap.SearchInMenu AS search_in_menu, ap.warehouseid AS warehouseid, ap.with_gifts AS with_gifts, "
    "ap.giftpaytype AS giftpaytype, ap.warn_about_remains AS warn_about_remains, "
    "ap.blockZeroSale AS block_zero_sale, ap.useChangePrice AS useChangePrice, "
    "ap.alwaysUseNote AS alwaysUseNote, ap.old_price_id AS old_price_id, ap.jTimeStart AS jTimeStart, "
    "ap.jTimeEnd AS jTimeEnd, ap.not_allow_negative_remains_sale AS not_allow_negative_remains_sale, "
    "ap.materialsSumMoreServiceSum AS materialsSumMoreServiceSum, "
    "ap.defaultFolderDuringAddClient AS defaultFolderDuringAddClient, ap.useURV AS useURV, "
    "ap.idpointurv AS idpointurv, ap.buy_price_id AS buy_price_id, ap.sell_price_id AS sell_price_id, "
    "ap.switchOffCompAfterClose AS switchOffCompAfterClose, ap.rememberAboutDiscount AS "
    "rememberAboutDiscount, "
    "ap.cash_can_change_order AS cash_can_change_order, ap.choose_price_type_front AS "
    "choose_price_type_front "
    "FROM s_automated_point ap LEFT JOIN s_clients cl ON cl.id = ap.cashclientid WHERE ap.id = ?";

// SQLite hands date-times back as text.
QDateTime to_date_time(const QVariant& value) {
    // A real date-time passes through unchanged; text is tried with seconds, then with
    // milliseconds, then in the 'T' form, and anything else, a NULL included, gives an invalid
    // date-time.
    if (value.metaType().id() == QMetaType::QDateTime) {
        return value.toDateTime();
    }
    const QString text = value.toString().trimmed();
    for (const char* format : {"yyyy-MM-dd HH:mm:ss", "yyyy-MM-dd HH:mm:ss.zzz", "yyyy-MM-ddTHH:mm:ss"}) {
        const QDateTime parsed = QDateTime::fromString(text, format);
        if (parsed.isValid()) {
            return parsed;
        }
    }
    return QDateTime();
}

// Every numeric column goes through toInt, so NULL or non-numeric values become 0; no_menu follows
// from menu_id being 0.
void copy_outlet_row(const QSqlQuery& row, ap_config_struct& c) {
    auto i = [&row](const char* name) { return row.value(name).toInt(); };
    c.menu_id = i("menu_id");
    c.menu_root_id = i("menu_root_id");
    c.no_menu = c.menu_id == 0;
    c.cash_id = i("cash_id");
    c.slip_id = i("slip_id");
    c.cash_client_id = i("cash_client_id");
    c.cash_client_name = row.value("cash_client_name").toString();
    c.slip_client_id = i("slip_client_id");
    c.service_percent = i("service_percent");
    c.use_service_percent = i("use_service_percent");
    c.printsubord = i("printsubord");
    c.printsubordinfastfood = i("printsubordinfastfood");
    c.printorder = i("printorder");
    c.printorderpay = i("printorderpay");
    c.zreportonclose = i("zreportonclose");
    c.use_FR = i("use_FR");
    c.askCount = i("askCount");
    c.pwdexit = row.value("pwdexit").toString();
    c.use_location = i("use_location");
    c.useTableDesign = i("useTableDesign");
    c.use_choose_table = i("use_choose_table");
    c.ask_guset_count = i("ask_guset_count");
    c.waitercantakepayment = i("waitercantakepayment");
    c.useCumulativeSystem = i("useCumulativeSystem");
    c.delete_orders = i("delete_orders");
    c.search_in_menu = i("search_in_menu");
    c.warehouseid = i("warehouseid");
    c.with_gifts = i("with_gifts");
    c.giftpaytype = i("giftpaytype");
    c.warn_about_remains = i("warn_about_remains");
    c.block_zero_sale = i("block_zero_sale");
    c.useChangePrice = i("useChangePrice");
    c.alwaysUseNote = i("alwaysUseNote");
    c.old_price_id = i("old_price_id");
    c.jTimeStart = to_date_time(row.value("jTimeStart"));
    c.jTimeEnd = to_date_time(row.value("jTimeEnd"));
    // An invalid or missing time gives hour 0, the same as a stored midnight.
    c.jTimeStart_hour = c.jTimeStart.isValid() ? c.jTimeStart.time().hour() : 0;
    c.jTimeEnd_hour = c.jTimeEnd.isValid() ? c.jTimeEnd.time().hour() : 0;
    c.not_allow_negative_remains_sale = i("not_allow_negative_remains_sale");
    c.materialsSumMoreServiceSum = i("materialsSumMoreServiceSum");
    c.defaultFolderDuringAddClient = i("defaultFolderDuringAddClient");
    c.useURV = i("useURV");
    c.buy_price_id = i("buy_price_id");
    // Negative price ids are clamped to 0; for example, -1 gives 0.
    c.sell_price_id = qMax(0, i("sell_price_id"));
    c.rememberAboutDiscount = i("rememberAboutDiscount");
    c.cash_can_change_order = i("cash_can_change_order");
    c.choose_price_type_front = i("choose_price_type_front");
}

// Writes *value only on success; surrounding spaces are allowed, so " 12 " gives 12, while "12px"
// fails.
bool parse_int(const QString& text, int* value) {
    bool ok = false;
    const int parsed = text.trimmed().toInt(&ok);
    if (ok) {
        *value = parsed;
    }
    return ok;
}

// A setting read as a number; the fallback when it is missing or not a number.
int int_setting(const QString& name, int fallback) {
    // A missing setting and text such as "abc" both give the fallback without any message.
    int value = fallback;
    return parse_int(read_setting(name, QString()), &value) ? value : fallback;
}

// A device flag: 0 when missing; a value that is not a number gives 0 and the diagnostic line.
int device_flag(const QString& name, const QString& failure) {
    // A missing setting reads as "0" and passes without a message; text that is not an integer
    // gives 0 and logs the failure line, unless that line is empty, as for massa_k_com_or_ip.
    int value = 0;
    if (!parse_int(read_setting(name, "0"), &value)) {
        if (!failure.isEmpty()) {
            diag_log(failure);
        }
        return 0;
    }
    return value;
}

// "true" in any case or any nonzero integer counts: "TRUE" and " 2 " give true, while "yes" and
// "0" give false.
bool bool_setting(const QString& name) {
    const QString text = read_setting(name, QString()).trimmed();
    int number = 0;
    return text.compare("true", Qt::CaseInsensitive) == 0 || (parse_int(text, &number) && number != 0);
}

// Stricter than bool_setting: only text exactly equal to "1" is true, so "true" gives false.
bool flag(const QString& name) {
    return read_setting(name) == "1";
}

// An empty stored value also falls back, so prefix_w and prefix_c are never empty here.
QString text_or(const QString& name, const QString& fallback) {
    const QString text = read_setting(name, QString());
    return text.isEmpty() ? fallback : text;
}

// Each switch is on only when its c_base value is exactly "1", and a missing key reads as "0". The
// first failed statement is logged and ends the loop, leaving the remaining switches as the record
// already had them.
void read_module_switches(QSqlDatabase db, ap_config_struct& c) {
    const std::pair<const char*, bool*> switches[] = {
        {"m_usediscount", &c.m_usediscount}, {"m_usedeposit", &c.m_usedeposit},
        {"m_usegifts", &c.m_usegifts},       {"m_usecertificate", &c.m_usecertificate},
        {"m_usetarifs", &c.m_usetarifs},     {"m_usechats", &c.m_usechats},
        {"m_useurvr", &c.m_useurvr},         {"m_useegais", &c.m_useegais}};
    for (const auto& [key, target] : switches) {
        QString error;
        const QString value = get_option(key, "0", db, &error);
        if (!error.isEmpty()) {
            diag_log(error);
            return;
        }
        *target = value == "1";
    }
}

// Numeric settings fall back on missing or bad text; for example, a btn_w of "wide" gives 125.
void read_settings(ap_config_struct& c) {
    c.prefix_w = text_or("prefix_w", "22");
    c.prefix_c = text_or("prefix_c", "21");
    c.print_tax = int_setting("print_tax", 0);
    c.tax_percent = int_setting("tax_percent", 0);
    c.save_loc_check = int_setting("save_loc_check", 0);
    c.btn_h = int_setting("btn_h", 80);
    c.btn_w = int_setting("btn_w", 125);
    c.btn_size = int_setting("btn_size", 12);
    c.btn_font = text_or("btn_font", "Arial");
    c.default_lang = int_setting("default_lang", 0);
    c.not_print_null_pos = int_setting("not_print_null_pos", 0);
    c.which_fr_use = int_setting("which_fr_use", 0);
    c.loyalty_plg = bool_setting("loyalty_plg");
    c.sposterminal_plg = bool_setting("sposterminal_plg");
    c.round_sale = int_setting("round_sale", 0);
    c.format_sale = int_setting("format_sale", 0);
    c.few_orders = int_setting("few_orders", 0);
    c.use_posua = int_setting("use_posua", 0);
    c.search_in_global = flag("search_in_global");
    c.chat = flag("chat");
    c.paper_58 = flag("paper_58");
    c.print_note_in_order = flag("print_note_in_order");
    c.not_print_combo_staff = flag("not_print_combo_staff");
    c.not_print_precheck_ff = flag("not_print_precheck_ff");
    c.preorder_client_inf = flag("preorder_client_inf");
    c.preorder_client_sum = flag("preorder_client_sum");
    c.sub_order_emp_client = flag("sub_order_emp_client");
    c.client_photo = flag("client_photo");
    c.tarif_end_session_message = flag("tarif_end_session_message");
    c.print_barcode_session = flag("print_barcode_session");
    c.HideBarcode = flag("HideBarcode");
    c.HideGuest = flag("HideGuest");
    c.HideObject = flag("HideObject");
    c.HideService = flag("HideService");
    c.HideDiscount = flag("HideDiscount");
    c.showModal = flag("showModal");
    c.menuType = int_setting("menuType", 0);
    c.default_printer = read_setting("default_printer");
    c.default_printer_final = read_setting("default_printer_final");
    c.default_printer_sub = read_setting("default_printer_sub");
    c.cash_control_ip = read_setting("cash_control_ip");
    c.cash_control_port = read_setting("cash_control_port");
}

// A failed statement zeroes both location fields and turns useURV off, overriding the value
// copy_outlet_row set; a statement that finds no row leaves the fields unchanged.
void read_time_tracking(QSqlDatabase db, int idpointurv, ap_config_struct& c) {
    QSqlQuery query(db);
    if (!exec_bound(
            query,
            "SELECT id_location AS urv_location, id AS urv_point_location FROM s_pointurv WHERE id = ?",
            {idpointurv})) {
        c.urv_location = 0;
        c.urv_point_location = 0;
        c.useURV = 0;
        show_message("Ошибка при загрузке параметров учета рабочего времени. " +
                     sql_error_text(query.lastError()));
        return;
    }
    if (query.next()) {
        c.urv_location = query.value("urv_location").toInt();
        c.urv_point_location = query.value("urv_point_location").toInt();
    }
}

void report_driver_failure(const QString& error) {
    show_message("Не удалось загрузить драйвер \"Штрих-Light-ФР-К\"" + error);
    diag_log("Не удалось загрузить драйвер Штрих-Light-ФР-К, AddIn.DrvFR!" + error);
}

// A fiscal driver is created only when use_FR is 1 and which_fr_use lies in 0..3. The printer
// driver ignores use_FR: it needs only which_fr_use of 2 or 3 and the c_base option
// useFRLikePrinter equal to "1".
void prepare_fiscal_drivers(QSqlDatabase db, ap_config_struct& c) {
    const bool atol_kind = c.which_fr_use == 2 || c.which_fr_use == 3;
    if (c.use_FR == 1) {
        // The c_base value wins; the deployment file supplies the address only when the option is
        // missing or unreadable.
        c.web_kassa_domen = get_option("web_kassa_domen", deployment().value("services/web_kassa_domen"), db);
        if (c.which_fr_use >= 0 && c.which_fr_use <= 3) {
            const QString error = outlet_devices().create_fiscal_driver(c.which_fr_use);
            if (!error.isEmpty()) {
                report_driver_failure(error);
            }
        }
    }
    if (atol_kind && get_option("useFRLikePrinter", "0", db) == "1") {
        const QString error = outlet_devices().create_printer_driver();
        if (!error.isEmpty()) {
            report_driver_failure(error);
        }
    }
}

// Both slim_massa flags share one failure text. A scale driver is created for each flag equal to
// 1, the old range for slim_massa and the new one for slim_massa2, so one load can create both; a
// driver error is logged, not shown.
void read_device_flags(ap_config_struct& c) {
    c.micro_F = device_flag("micro-F", "Не удалось загрузить флаг использования ФР-элвис-микро!");
    c.slim = device_flag("slim", "Не удалось загрузить флаг использования весов Штрих-СЛИМ!");
    const QString massa_failure = "Не удалось загрузить флаг использования весов MACCA-K!";
    c.slim_massa = device_flag("slim_massa", massa_failure);
    c.slim_massa2 = device_flag("slim_massa2", massa_failure);
    for (const auto& [wanted, range] : {std::pair{c.slim_massa, OutletDevices::scale_range::old_range},
                                        std::pair{c.slim_massa2, OutletDevices::scale_range::new_range}}) {
        if (wanted == 1) {
            const QString error = outlet_devices().create_scale(range);
            if (!error.isEmpty()) {
                diag_log(massa_failure + " " + error);
            }
        }
    }
    c.massa_k_com_or_ip = device_flag("massa_k_com_or_ip", QString());
    c.frac_count = device_flag("frac_count", "Не удалось загрузить флаг дробного количества вручную!");
    c.displ_b = device_flag("displ_b", "Не удалось загрузить флаг использования дисплея Покупателя!");
    c.print_guest_count =
        device_flag("print_guest_count", "Не удалось загрузить флаг использования печать кол-ва гостей!");
    c.search_by_plu = device_flag("search_by_plu", "Не удалось загрузить флаг поиска по PLU!");
}

// A failed statement and a missing row both give 0 without any message.
int read_allowdividepaytype(QSqlDatabase db, int idap) {
    QSqlQuery query(db);
    if (!exec_bound(query, "SELECT allowdividepaytype FROM s_automated_point WHERE id = ?", {idap}) ||
        !query.next()) {
        return 0;
    }
    return query.value(0).toInt();
}

// A missing key means "1". A failed statement, or a value that is not an integer such as "yes",
// sets the flag to 0 and logs the reason; only a readable integer is kept as it is.
void read_remains_flag(QSqlDatabase db, ap_config_struct& c) {
    QString error;
    const QString value = get_option("is_remains_actual", "1", db, &error);
    if (error.isEmpty() && !parse_int(value, &c.is_remains_actual)) {
        error = "\"" + value + "\" не является целым числом";
    }
    if (!error.isEmpty()) {
        c.is_remains_actual = 0;
        diag_log("Ошибка при загрузке флага актуальных остатков...\r\n" + error);
    }
}
}  // namespace

// The process-wide record, created on first use with the struct's defaults; load_outlet_config
// replaces it, and outlet_config_copy copies it for other threads.
ap_config_struct& current_ap_config() {
    static ap_config_struct config;
    return config;
}

namespace {
// Held while a configuration is replaced or copied: the print server copies it from its own thread.
QMutex& config_mutex() {
    static QMutex mutex;
    return mutex;
}

// Declared ahead so that load_outlet_config can call it; the definition follows
// outlet_config_copy.
QString read_outlet_config(QSqlDatabase db, app_state& state, ap_config_struct& config);
}  // namespace

QString load_outlet_config(QSqlDatabase db, app_state& state, ap_config_struct& config) {
    // Read into a fresh record and swapped in at once: a copy taken meanwhile is never half reloaded.
    ap_config_struct fresh;
    // Reading happens outside the lock, so database waits never hold up outlet_config_copy.
    const QString error = read_outlet_config(db, state, fresh);
    QMutexLocker lock(&config_mutex());
    // The record is replaced even when reading failed, so after "Данные отсутствуют." it holds the
    // defaults plus sync_owner.
    config = fresh;
    return error;
}

ap_config_struct outlet_config_copy(const ap_config_struct& config) {
    QMutexLocker lock(&config_mutex());
    return config;
}

namespace {
QString read_outlet_config(QSqlDatabase db, app_state& state, ap_config_struct& config) {
    // The process locale is reset before any value is read.
    set_format_settings();
    config.sync_owner = is_sync_owner(db, state);

    QSqlQuery row(db);
    if (!exec_bound(row, kOutletQuery, {state.idap.load()})) {
        diag_log("Ошибка загрузки конфигураций программы. Возможна нужна синхронизация. " +
                 sql_error_text(row.lastError()));
    }
    // A failed exec leaves the query inactive, so a statement error and an unknown idap both end
    // here and mark the outlet data missing.
    if (!row.isActive() || !row.next()) {
        state.outlet_data_missing = true;
        return "Данные отсутствуют.";
    }
    copy_outlet_row(row, config);
    // Either the outlet column or the workstation's offComp setting turns this on; neither one can
    // turn the other off.
    config.switch_off_after_close =
        row.value("switchOffCompAfterClose").toInt() == 1 || read_setting("offComp", "0") == "1";
    // idpointurv is taken before finish(), after which the row's values are no longer available
    // and the later statements have the connection.
    const int idpointurv = row.value("idpointurv").toInt();
    row.finish();

    // Order matters: read_time_tracking may clear the useURV copied from the row, and
    // prepare_fiscal_drivers needs which_fr_use from read_settings.
    read_module_switches(db, config);
    read_settings(config);
    read_time_tracking(db, idpointurv, config);
    prepare_fiscal_drivers(db, config);
    read_device_flags(config);
    config.allowdividepaytype = read_allowdividepaytype(db, state.idap.load());
    read_remains_flag(db, config);
    // Reached whenever the outlet row was found, whatever the later readers logged or showed.
    state.outlet_data_missing = false;
    return QString();
}
}  // namespace
