#pragma once

// Fixed ids of the demo account the simulator seeds into a new data folder. Tests rely on them; the
// logins, the workplace password and the employee codes are deployment values ([demo] section).
namespace demo_account {

inline constexpr int account_id = 501;
inline constexpr const char* account_name = "Демонстрационный аккаунт";
inline constexpr const char* server_version = "1,1014";

// Outlets (s_automated_point.id, "apid").
inline constexpr int cafe_apid = 1;
inline constexpr int fastfood_apid = 2;
inline constexpr int shop_apid = 3;

// Workplaces ("wpid"), one per outlet, with their cash desk, bank account and cash-movement type.
inline constexpr int cafe_wpid = 11;
inline constexpr int fastfood_wpid = 12;
inline constexpr int shop_wpid = 13;

// Employees: id = 100 + role code (102 cashier ... 118 warehouse); roles: s_interfaces.id = 200 + code.
inline constexpr int employee_id_base = 100;
inline constexpr int interface_id_base = 200;

// Payment types and the cash-desk client.
inline constexpr int cash_payment_type = 1;
inline constexpr int card_payment_type = 2;
inline constexpr int cash_client_id = 1;

}  // namespace demo_account
