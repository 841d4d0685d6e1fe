#pragma once

#include <QDateTime>
#include <QSqlDatabase>
#include <QString>

#include "data/app_state.h"

// The outlet configuration: the outlet's s_automated_point row and copies of the settings and c_base
// keys the screens read all the time. Filled once after start-up on the user-interface thread,
// before any other thread starts; read-only afterwards. Numbers are 0 and texts empty until loaded.
struct ap_config_struct {
    // The outlet row.
    int menu_id = 0;
    int menu_root_id = 0;
    bool no_menu = false;
    int cash_id = 0;
    int slip_id = 0;
    int cash_client_id = 0;
    QString cash_client_name;
    int slip_client_id = 0;
    int service_percent = 0;
    int use_service_percent = 0;
    int printsubord = 0;
    int printsubordinfastfood = 0;
    int printorder = 0;
    int printorderpay = 0;
    int zreportonclose = 0;
    int use_FR = 0;
    int askCount = 0;
    QString pwdexit;
    int use_location = 0;
    int useTableDesign = 0;
    int use_choose_table = 0;
    int ask_guset_count = 0;
    int waitercantakepayment = 0;
    int useCumulativeSystem = 0;
    int delete_orders = 0;
    int search_in_menu = 0;
    int warehouseid = 0;
    int with_gifts = 0;
    int giftpaytype = 0;
    int warn_about_remains = 0;
    int block_zero_sale = 0;
    int useChangePrice = 0;
    int alwaysUseNote = 0;
    int old_price_id = 0;
    QDateTime jTimeStart;
    QDateTime jTimeEnd;
    int jTimeStart_hour = 0;
    int jTimeEnd_hour = 0;
    int not_allow_negative_remains_sale = 0;
    int materialsSumMoreServiceSum = 0;
    int defaultFolderDuringAddClient = 0;
    int useURV = 0;
    int urv_location = 0;
    int urv_point_location = 0;
    int buy_price_id = 0;
    int sell_price_id = 0;
    bool switch_off_after_close = false;
    int rememberAboutDiscount = 0;
    int cash_can_change_order = 0;
    int choose_price_type_front = 0;
    int allowdividepaytype = 0;
    QString cash_control_ip;
    QString cash_control_port;

    // Whether this workplace synchronises the database (checked once at load).
    bool sync_owner = false;

    // Module switches of the account (c_base).
    bool m_usediscount = false;
    bool m_usedeposit = false;
    bool m_usegifts = false;
    bool m_usecertificate = false;
    bool m_usetarifs = false;
    bool m_usechats = false;
    bool m_useurvr = false;
    bool m_useegais = false;

    // Copies of settings and c_base keys of the same names.
    int print_tax = 0;
    int tax_percent = 0;
    int save_loc_check = 0;
    int btn_h = 0;
    int btn_w = 0;
    int btn_size = 0;
    QString btn_font;
    bool search_in_global = false;
    int default_lang = 0;
    int not_print_null_pos = 0;
    int which_fr_use = 0;
    bool loyalty_plg = false;
    bool sposterminal_plg = false;
    int micro_F = 0;  // setting "micro-F"
    int round_sale = 0;
    int format_sale = 0;
    int slim = 0;
    int slim_massa = 0;
    int slim_massa2 = 0;
    int massa_k_com_or_ip = 0;
    int frac_count = 0;
    int displ_b = 0;
    int print_guest_count = 0;
    int search_by_plu = 0;
    int few_orders = 0;
    int use_posua = 0;
    bool chat = false;
    bool paper_58 = false;
    QString default_printer;
    QString default_printer_final;
    QString default_printer_sub;
    bool print_note_in_order = false;
    bool not_print_combo_staff = false;
    bool not_print_precheck_ff = false;
    bool preorder_client_inf = false;
    bool preorder_client_sum = false;
    bool sub_order_emp_client = false;
    bool client_photo = false;
    bool tarif_end_session_message = false;
    bool print_barcode_session = false;
    bool HideBarcode = false;
    bool HideGuest = false;
    bool HideObject = false;
    bool HideService = false;
    bool HideDiscount = false;
    bool showModal = false;
    int menuType = 0;
    QString prefix_w;
    QString prefix_c;
    QString web_kassa_domen;
    int is_remains_actual = 0;
};

// The instance the program runs with.
ap_config_struct& current_ap_config();

// Reads the outlet row of state.idap, the settings and the c_base keys into `config`, and prepares
// the devices the outlet uses. Returns the error text, empty on success. A database that was never
// synchronised gives "Данные отсутствуют." and sets state.outlet_data_missing.
QString load_outlet_config(QSqlDatabase db, app_state& state, ap_config_struct& config);
// A copy of a configuration that load_outlet_config may replace meanwhile on the interface thread:
// another thread (the print server) works on a copy taken this way.
ap_config_struct outlet_config_copy(const ap_config_struct& config);
