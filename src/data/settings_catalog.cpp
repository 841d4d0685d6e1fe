/*
 * Builds one name-to-default lookup from three grouped arrays of setting names and their fallback
 * texts, and answers default and membership questions from it. The lookup is built on first use
 * and then shared by every later call. A nullptr fallback marks a name with no literal default.
 * catalog_default checks the two deployment-supplied names before it consults the lookup, so their
 * array rows only make those names count as known settings.
 */
#include "data/settings_catalog.h"

#include <QHash>

#include "data/deployment.h"

namespace {
// One catalogue row: the setting name and its default as a UTF-8 literal, or nullptr when the
// default comes from elsewhere or there is none.
struct setting_entry {
    const char* name;
    const char* fallback;
};

// Shell, connection and cloud link.
constexpr setting_entry kShell[] = {
    {"base_type", ""},        {"base_user_name", "root"}, {"base_user_pass", nullptr},
    {"base_name", "brisola"}, {"server", "127.0.0.1"},    {"server_port", "3306"},
    {"sqlite_base_name", ""}, {"workplace", ""},          {"saveLogin", "1"},
    {"login", ""},            {"pass", ""},               {"cookie_count", "0"},
    {"cluster", "kz"},        {"NoUseHTTPS", "0"},        {"PreBetta", ""},
    {"proxy_url", ""},        {"develop_url", ""},        {"AP_NAME", ""},
    {"WP_NAME", ""},          {"off_sync", "0"},          {"lag_sync", ""},
    {"sync_iteration", "0"},  {"NotCorectTerminated", ""}, {"settings_pwd", nullptr},
    {"windowed", ""},         {"no_on_top", ""},          {"quality_visible", "0"},
    {"default_lang", "0"},    {"chat", "0"},              {"changes", ""},
    {"RequestListMessage", ""}, {"cook_ready", ""},       {"print_serv_android", ""},
    {"use_posua", ""},        {"posua_port", ""},         {"offComp", "0"},
    {"auto_run", ""},         {"local_version", "1,1014"}, {"launcher_version", ""},
    {"server_version", ""},   {"Brisola_Start_new", ""},
};

// Working screens.
constexpr setting_entry kScreens[] = {
    {"dont_close_waiter_form", ""}, {"doc_request", ""},       {"round_sale", "0"},
    {"format_sale", "1"},           {"search_client_by_bc", ""}, {"show_client_in_def", ""},
    {"few_orders", "0"},            {"search_in_global", "1"}, {"frac_count", "0"},
    {"master_print_order", ""},     {"manual_note", ""},       {"pay_form_size", ""},
    {"email_bot", ""},              {"showModal", ""},         {"pointType", ""},
    {"menuType", "0"},              {"HideService", ""},       {"HideDiscount", ""},
    {"HideObject", ""},             {"HideGuest", ""},         {"HideBarcode", ""},
    {"btn_h", "80"},                {"btn_w", "125"},          {"btn_size", "12"},
    {"btn_font", "Arial"},          {"sales_quantity_size", "18"}, {"more_data_in_of", ""},
    {"client_photo", ""},           {"tarif_end_session_message", ""}, {"show_hide_panel_trf", ""},
    {"obj_height", "200"},          {"obj_width", "200"},      {"search_by_plu", "0"},
    {"prefix_w", "22"},             {"prefix_c", "21"},        {"cash_control_ip", ""},
    {"cash_control_port", ""},      {"loyalty_plg", "0"},      {"sposterminal_plg", "0"},
    {"senim_plg", "0"},
};

// Printing, fiscal registrars and devices.
constexpr setting_entry kDevices[] = {
    {"paper_58", ""},           {"print_note_in_order", ""}, {"sub_order_emp_client", ""},
    {"print_guest_count", ""},  {"preorder_client_inf", ""}, {"preorder_client_sum", ""},
    {"not_print_combo_staff", ""}, {"not_print_precheck_ff", ""}, {"print_barcode_session", ""},
    {"print_tax", ""},          {"save_loc_check", ""},      {"not_print_null_pos", ""},
    {"tax_percent", "0"},       {"default_printer", ""},     {"default_printer_final", ""},
    {"default_printer_sub", ""}, {"stickerPrinter", ""},     {"which_fr_use", "0"},
    {"tax_shtrih", ""},         {"micro-F", ""},             {"elvis_div_sum", ""},
    {"open_money_box", ""},     {"enbl_atol_nds", ""},       {"edt_indx_nds", "0"},
    {"FR_PORT_COM", ""},        {"FR_PORT_BaudRate", ""},    {"displ_b", ""},
    {"up_default_display", ""}, {"down_default_display", ""}, {"slim", ""},
    {"slim_massa", ""},         {"slim_massa2", ""},         {"massa_k_com_or_ip", ""},
    {"massa_k_com", ""},        {"massa_k_ip", ""},          {"massa_print_which_plu", ""},
    // The ATOL registrar's access passwords of its registration, report and Z modes (sealed).
    {"atol_pwd_fiscal", "30"},  {"atol_pwd_report", "30"},   {"atol_pwd_z", "30"},
    {"product_web_address", ""}, {"registrar_simulator_journal", ""}, {"registrar_simulator_script", ""},
    {"printer_simulator_journal", ""}, {"printer_simulator_printers", ""}, {"printer_simulator_failing", ""},
    {"printer_simulator_pdf_folder", ""},
};

// The lambda fills the function-local static once, on the first call, and C++ runs that
// initialisation only once even when several threads call first. QHash::insert replaces an
// existing value, so a name repeated in a later array would take the later fallback.
const QHash<QString, const char*>& table() {
    static const QHash<QString, const char*> entries = [] {
        QHash<QString, const char*> all;
        for (const auto& e : kShell) all.insert(e.name, e.fallback);
        for (const auto& e : kScreens) all.insert(e.name, e.fallback);
        for (const auto& e : kDevices) all.insert(e.name, e.fallback);
        return all;
    }();
    return entries;
}
}  // namespace

// Example: "btn_h" gives "80", while "base_type" gives an empty string. An unknown name and a
// nullptr fallback both give a null QString, so a caller cannot tell them apart by the result.
// "base_user_pass" and "settings_pwd" never reach the lookup, because their values come from the
// deployment object.
QString catalog_default(const QString& name) {
    if (name == "base_user_pass") {
        return deployment().default_mysql_password();
    }
    if (name == "settings_pwd") {
        return deployment().default_settings_password();
    }
    const auto it = table().constFind(name);
    return it == table().cend() || it.value() == nullptr ? QString() : QString::fromUtf8(it.value());
}

// True also for names whose fallback is nullptr, such as "base_user_pass".
bool is_catalogued_setting(const QString& name) { return table().contains(name); }

// The order is QHash's internal order, not the order of the arrays.
QStringList catalogued_settings() { return table().keys(); }
