/*
 * Fills an empty account database with the demo account. seed_demo_account runs the steps in
 * order: account and workplaces, outlets, staff, goods and prices, menus, then the other
 * references. Each step builds rows from static tables and the fixed ids of demo_account.h, and
 * sends them through insert_rows. The first failure stops the chain, with *error naming the table.
 * Ids made in one step are used by others: the menu and warehouse ids of the outlets, the unit and
 * division enums, and type_inout 41 and 42. No transaction is opened here, so rows from steps
 * before a failure stay unless the caller rolls back.
 */
#include "demo_seed.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>
#include <utility>
#include <vector>

#include "demo_account.h"
#include "digests.h"

namespace {

using namespace demo_account;

using rows = std::vector<QVariantList>;
using record = std::vector<std::pair<QString, QVariant>>;

// An invalid QVariant, which Qt binds as SQL NULL.
const QVariant null_value;

// Prepares one INSERT with a "?" for each column and executes it once per row, binding by
// position. A row shorter than the column list binds NULL for the rest, because
// QVariantList::value gives an invalid QVariant past the end. Extra values are ignored. Table and
// column names are pasted in unquoted. An empty row list inserts nothing, but a table that cannot
// be prepared still fails. The first failing row stops the loop, and the rows before it stay
// inserted.
bool insert_rows(QSqlDatabase db, const QString& table, const QStringList& columns, const rows& values,
                 QString* error) {
    QStringList marks;
    for (qsizetype i = 0; i < columns.size(); ++i) {
        marks.append("?");
    }
    QSqlQuery query(db);
    if (!query.prepare("INSERT INTO " + table + " (" + columns.join(", ") + ") VALUES (" + marks.join(", ") +
                       ")")) {
        *error = table + ": " + query.lastError().text();
        return false;
    }
    for (const QVariantList& row : values) {
        for (qsizetype i = 0; i < columns.size(); ++i) {
            query.bindValue(int(i), row.value(i));
        }
        if (!query.exec()) {
            *error = table + ": " + query.lastError().text();
            return false;
        }
    }
    return true;
}

// Splits the pairs into columns and values in their given order and inserts them as one row.
bool insert_record(QSqlDatabase db, const QString& table, const record& fields, QString* error) {
    QStringList columns;
    QVariantList values;
    for (const auto& [column, value] : fields) {
        columns.append(column);
        values.append(value);
    }
    return insert_rows(db, table, columns, {values}, error);
}

// ---- the account, its outlets and workplaces ----

record outlet(int id, const QString& name, int menu, int warehouse, const record& flags) {
    // Every outlet takes cash (type 1) and card (type 2), books both to client 1, and belongs to
    // organisation 1. These rows are created in seed_references.
    record fields = {{"id", id},
                     {"name", name},
                     {"menuid", menu},
                     {"menu_root_id", 0},
                     {"cashid", cash_payment_type},
                     {"slipid", card_payment_type},
                     {"cashclientid", cash_client_id},
                     {"slipclientid", cash_client_id},
                     {"warehouseid", warehouse},
                     {"organisation", 1},
                     {"nameForPrint", name},
                     {"infostring", "Спасибо за покупку!"},
                     {"delete_orders", 1},
                     {"allowdividepaytype", 1}};
    // Outlet-specific flags are appended after the common fields and become extra columns of the
    // same INSERT.
    fields.insert(fields.end(), flags.begin(), flags.end());
    return fields;
}

// Cafe: menu 1, warehouse 1. Fast food: menu 2, warehouse 2. Shop: no menu (0), warehouse 3. Its
// sell_price_id 1 is the retail price type of seed_items.
bool seed_outlets(QSqlDatabase db, QString* error) {
    const record cafe = outlet(cafe_apid, "Кафе \"Берёзка\"", 1, 1,
                               {{"servicepercent", 10},
                                {"useservicepercent", 1},
                                {"printsubord", 1},
                                {"printorder", 1},
                                {"printorderpay", 1},
                                {"uselocation", 1},
                                {"useTableDesign", 1},
                                {"usechoosetable", 1},
                                {"askguestcount", 1},
                                {"jTimeStart", "2024-01-01 10:00:00"},
                                {"jTimeEnd", "2024-01-01 23:00:00"}});
    const record fastfood = outlet(fastfood_apid, "Фастфуд \"Шаурма №1\"", 2, 2,
                                   {{"printsubordinfastfood", 1}, {"printorderpay", 1}, {"SearchInMenu", 1}});
    const record shop = outlet(shop_apid, "Магазин \"Продукты у дома\"", 0, 3,
                               {{"printorderpay", 1},
                                {"blockZeroSale", 1},
                                {"sell_price_id", 1},
                                {"warn_about_remains", 0},
                                {"SearchInMenu", 1}});
    return insert_record(db, "s_automated_point", cafe, error) &&
           insert_record(db, "s_automated_point", fastfood, error) &&
           insert_record(db, "s_automated_point", shop, error);
}

// The deployment's three workplace logins are matched by position: [0] cafe, [1] fast food, [2]
// shop. Any other count fails before anything is written.
bool seed_account(QSqlDatabase db, const sim_deployment& deployment, QString* error) {
    if (deployment.workplaces.size() != 3) {
        *error = "the demo account has three workplaces (cafe, fast food, shop); [demo] workplaces names " +
                 QString::number(deployment.workplaces.size());
        return false;
    }
    if (!insert_rows(
            db, "bo_accounts",
            {"id", "login", "name", "partner_name", "partner_contact1", "partner_contact2", "server_version"},
            {{account_id, deployment.account, account_name, "ТОО \"Демо-Партнёр\"", "+7 727 000 00 00",
              "support@partner.demo.invalid", server_version}},
            error)) {
        return false;
    }
    struct workplace {
        int wpid;
        int apid;
        QString name;
        int cash, bank, type_inout;
        int tariffs;
    };
    // type_inout 41 and 42 are s_type_inout rows from seed_references. Only the cafe workplace has
    // tariffs switched on.
    const workplace workplaces[] = {
        {cafe_wpid, cafe_apid, "Касса кафе", 21, 31, 41, 1},
        {fastfood_wpid, fastfood_apid, "Касса фастфуда", 22, 32, 41, 0},
        {shop_wpid, shop_apid, "Касса магазина", 23, 33, 42, 0},
    };
    rows values;
    for (int i = 0; i < 3; ++i) {
        const workplace& w = workplaces[i];
        // The same password gives each workplace its digest. An empty digest counts as failure and
        // stops the step before bo_workplaces is written.
        const QString digest = workplace_password_digest(deployment.workplace_password);
        if (digest.isEmpty()) {
            *error = "cannot make a password digest";
            return false;
        }
        // Modules: discounts, deposits, gifts, certificates, tariffs, chat on; time tracking, alcohol off.
        values.push_back({w.wpid,
                          account_id,
                          w.apid,
                          deployment.workplaces[i],
                          w.name,
                          digest,
                          w.cash,
                          w.bank,
                          w.type_inout,
                          0,
                          0,
                          0,
                          null_value,
                          0,
                          1,
                          1,
                          1,
                          1,
                          w.tariffs,
                          1,
                          0,
                          0});
    }
    // The values above bind to these columns by position. For example, web_cash, loyalty and spos
    // are 0, spos_token is NULL, senim is 0, and m_usetarifs takes the workplace's tariffs flag.
    return insert_rows(
        db, "bo_workplaces",
        {"id",          "account_id", "apid",          "login",        "name",       "password_digest",
         "cash_id",     "bank_id",    "type_inout",    "web_cash",     "loyalty",    "spos",
         "spos_token",  "senim",      "m_usediscount", "m_usedeposit", "m_usegifts", "m_usecertificate",
         "m_usetarifs", "m_usechats", "m_useurvr",     "m_useegais"},
        values, error);
}

// ---- staff ----

struct role {
    int code;
    const char* caption;
    const char* employee;
    std::vector<int> workplaces;
};

// Each role gets one employee and one interface, with ids derived from its code. For example, the
// waiter's code 3 gives employee 103, interface 203 and the cafe workplace 11. Codes are not
// contiguous: 2-8, 11, 12, 14 and 18.
const role roles[] = {
    {2, "Кассир", "Смирнова Анна", {cafe_wpid, fastfood_wpid, shop_wpid}},
    {3, "Официант", "Ким Дмитрий", {cafe_wpid}},
    {4, "Режим продаж", "Оспанов Арман", {fastfood_wpid, shop_wpid}},
    {5, "Администратор зала", "Петрова Ольга", {cafe_wpid}},
    {6, "Салон", "Лебедева Мария", {fastfood_wpid}},
    {7, "Регистрация чеков", "Нурланова Дана", {fastfood_wpid}},
    {8, "Повар", "Сидоров Павел", {cafe_wpid}},
    {11, "Тарификаторы", "Жуков Игорь", {cafe_wpid}},
    {12, "Заявки", "Ержанова Асель", {shop_wpid}},
    {14, "Фасофка", "Волков Никита", {shop_wpid}},
    {18, "Склад", "Бекова Сауле", {shop_wpid}},
};

// The order of this list is the column order of each rights row. 26 rights follow id and empid.
const QStringList right_columns = {"can_add_client",       "can_add_money",         "can_take_money",
                                   "can_change_employee",  "can_change_note",       "can_delete_row",
                                   "can_refuse_row",       "can_discount",          "can_service",
                                   "can_view_client",      "can_div_order",         "can_move_items",
                                   "can_object_design",    "can_print_label",       "can_return",
                                   "can_stop_list",        "can_unblock_order",     "view_x_report",
                                   "view_total_report",    "view_report_cash",      "view_akt",
                                   "view_material_report", "view_remainder_report", "view_refuse_report",
                                   "view_return_report",   "view_salon_report"};

// An empty granted list grants every right. Otherwise only named columns get 1, and names not in
// right_columns are ignored. For example, the waiter's row is {3, 103} then 1 for four rights and
// 0 for the other 22.
QVariantList rights_row(int id, int employee, const QStringList& granted) {
    QVariantList row = {id, employee};
    for (const QString& column : right_columns) {
        row.append(granted.isEmpty() || granted.contains(column) ? 1 : 0);
    }
    return row;
}

// An employee's code is looked up by role code in the deployment. A missing or empty code leaves
// the password NULL; otherwise the code is stored as a digest with the two salts. Every employee
// is a user, not deleted, and offline.
bool seed_staff(QSqlDatabase db, const sim_deployment& deployment, QString* error) {
    rows interfaces, employees, employee_roles, employee_workplaces;
    for (const role& r : roles) {
        const int employee = employee_id_base + r.code;
        const int interface_id = interface_id_base + r.code;
        const QString code = deployment.employee_codes.value(r.code);
        interfaces.push_back({interface_id, r.code, r.caption});
        employees.push_back({employee, r.employee,
                             code.isEmpty() ? null_value
                                            : QVariant(employee_code_digest(code, deployment.employee_salt_1,
                                                                            deployment.employee_salt_2)),
                             1, 0, 0});
        // Link ids are numbered from 1 in the order rows are appended. The eleven roles take 1-11
        // here.
        employee_roles.push_back({qsizetype(employee_roles.size()) + 1, employee, interface_id});
        for (const int wpid : r.workplaces) {
            employee_workplaces.push_back({qsizetype(employee_workplaces.size()) + 1, employee, wpid});
        }
    }
    // The hall administrator also works as cashier and waiter: a code with several roles.
    const int hall_admin = employee_id_base + 5;
    // Adds interfaces 202 and 203 as link rows 12 and 13, so employee 105 holds three roles.
    for (const int code : {2, 3}) {
        employee_roles.push_back(
            {qsizetype(employee_roles.size()) + 1, hall_admin, interface_id_base + code});
    }
    // Prepending "empid" and then "id" puts id first, matching the two leading values of
    // rights_row.
    QStringList rights = right_columns;
    rights.prepend("empid");
    rights.prepend("id");
    // Only employees 102, 105, 103 and 104 get front-rights rows. 102 and 105 have every right;
    // the others have four each.
    const rows front_rights = {
        rights_row(1, employee_id_base + 2, {}),  // cashier: every right
        rights_row(2, hall_admin, {}),
        rights_row(3, employee_id_base + 3,
                   {"can_add_client", "can_change_note", "can_view_client", "can_move_items"}),
        rights_row(4, employee_id_base + 4,
                   {"can_add_client", "can_delete_row", "can_view_client", "can_print_label"}),
    };
    // s_interfaces and s_employee are written before the rows that refer to their ids.
    return insert_rows(db, "s_interfaces", {"id", "value", "name"}, interfaces, error) &&
           insert_rows(db, "s_employee", {"id", "name", "password", "isuser", "mark_deleted", "isonline"},
                       employees, error) &&
           insert_rows(db, "t_employee_interface", {"id", "employeeid", "rollid"}, employee_roles, error) &&
           insert_rows(db, "t_employee_workplace", {"id", "employeeid", "wpid"}, employee_workplaces,
                       error) &&
           insert_rows(db, "t_employee_front_rights", rights, front_rights, error);
}

// ---- goods and menus ----

enum division { no_division = 0, kitchen = 1, bar = 2 };
// Unit values are also the ids of the s_units_of_measurement rows in seed_references and the
// measurement of each item. Division values are s_subdivision ids and go to i_printer.
enum unit { piece = 1, kilogram = 2, package = 3, portion = 4 };

struct item {
    int id;
    int group;  // 0 for a group itself
    const char* name;
    // Retail price; a group row gets NULL instead.
    double price;
    int division;
    int unit;
    // nullptr gives a NULL mainShtrih.
    const char* barcode;
    int plu;  // weighed goods only
    // 0 gives a NULL cook_time.
    int cook_minutes;
};

// Group rows use parentid 0, isgroup 1 and no price. Their division and unit are stored like those
// of a good.
const item groups[] = {
    {1000, 0, "Салаты", 0, kitchen, portion, nullptr, 0, 0},
    {1001, 0, "Супы", 0, kitchen, portion, nullptr, 0, 0},
    {1002, 0, "Горячие блюда", 0, kitchen, portion, nullptr, 0, 0},
    {1003, 0, "Напитки", 0, bar, piece, nullptr, 0, 0},
    {1004, 0, "Десерты", 0, kitchen, portion, nullptr, 0, 0},
    {1005, 0, "Шаурма и бургеры", 0, kitchen, piece, nullptr, 0, 0},
    {1006, 0, "Бакалея", 0, no_division, piece, nullptr, 0, 0},
    {1007, 0, "Молочные продукты", 0, no_division, piece, nullptr, 0, 0},
    {1008, 0, "Весовые товары", 0, no_division, kilogram, nullptr, 0, 0},
};

const item cafe_items[] = {
    {1101, 1000, "Салат \"Цезарь\"", 2200, kitchen, portion, nullptr, 0, 10},
    {1102, 1000, "Салат \"Оливье\"", 1500, kitchen, portion, nullptr, 0, 5},
    {1103, 1000, "Греческий салат", 1900, kitchen, portion, nullptr, 0, 7},
    {1111, 1001, "Борщ", 1600, kitchen, portion, nullptr, 0, 5},
    {1112, 1001, "Солянка мясная", 1800, kitchen, portion, nullptr, 0, 5},
    {1113, 1001, "Лагман", 1900, kitchen, portion, nullptr, 0, 10},
    {1121, 1002, "Плов", 2100, kitchen, portion, nullptr, 0, 5},
    {1122, 1002, "Бешбармак", 3200, kitchen, portion, nullptr, 0, 15},
    {1123, 1002, "Стейк из говядины", 5400, kitchen, portion, nullptr, 0, 25},
    {1124, 1002, "Манты, 5 шт.", 1900, kitchen, portion, nullptr, 0, 20},
    {1131, 1003, "Чай чёрный", 400, bar, piece, nullptr, 0, 0},
    {1132, 1003, "Кофе американо", 700, bar, piece, nullptr, 0, 0},
    {1133, 1003, "Капучино", 900, bar, piece, nullptr, 0, 0},
    {1134, 1003, "Морс клюквенный", 500, bar, piece, nullptr, 0, 0},
    {1141, 1004, "Чизкейк", 1400, kitchen, portion, nullptr, 0, 0},
    {1142, 1004, "Медовик", 1200, kitchen, portion, nullptr, 0, 0},
};

// The cola belongs to the drinks group 1003 and has no division, so it is not sent to the kitchen
// or bar.
const item fastfood_items[] = {
    {1151, 1005, "Шаурма куриная", 1500, kitchen, piece, nullptr, 0, 7},
    {1152, 1005, "Шаурма говяжья", 1800, kitchen, piece, nullptr, 0, 7},
    {1153, 1005, "Бургер классический", 1700, kitchen, piece, nullptr, 0, 10},
    {1154, 1005, "Картофель фри", 800, kitchen, portion, nullptr, 0, 5},
    {1155, 1005, "Хот-дог", 900, kitchen, piece, nullptr, 0, 5},
    {1156, 1003, "Кока-кола 0,5 л", 500, no_division, piece, "4870001000011", 0, 0},
};

// The last four are weighed, with PLU 1-4 and no barcode. The first six carry barcodes.
const item shop_items[] = {
    {1161, 1006, "Хлеб белый", 250, no_division, piece, "4870001000028", 0, 0},
    {1162, 1007, "Молоко 2,5% 1 л", 520, no_division, piece, "4870001000035", 0, 0},
    {1163, 1007, "Кефир 1% 0,9 л", 480, no_division, piece, "4870001000042", 0, 0},
    {1164, 1006, "Сахар 1 кг", 600, no_division, piece, "4870001000059", 0, 0},
    {1165, 1006, "Гречка 900 г", 750, no_division, piece, "4870001000066", 0, 0},
    {1166, 1006, "Вода минеральная 1,5 л", 300, no_division, piece, "4870001000073", 0, 0},
    {1171, 1008, "Яблоки", 900, no_division, kilogram, nullptr, 1, 0},
    {1172, 1008, "Бананы", 1100, no_division, kilogram, nullptr, 2, 0},
    {1173, 1008, "Сыр \"Российский\"", 4200, no_division, kilogram, nullptr, 3, 0},
    {1174, 1008, "Колбаса \"Докторская\"", 3800, no_division, kilogram, nullptr, 4, 0},
};

// The shop's groups: grocery, dairy and weighed goods.
bool is_shop_group(int id) {
    return id >= 1006 && id <= 1008;
}

// Values follow the s_items column order of seed_items. articul, description and critical_min are
// NULL, and idout is the id as text (1162 gives "1162"). plu and the weight flag are set only for
// weighed goods, and i_useInMenu is 1 for goods sold without a menu.
QVariantList item_row(const item& i, bool sold_without_menu, bool deleted = false) {
    const bool weighed = i.plu > 0;
    return {i.id,
            i.group,
            i.group == 0 ? 1 : 0,
            i.name,
            null_value,
            QString::number(i.id),
            weighed ? QVariant(i.plu) : null_value,
            i.barcode ? QVariant(i.barcode) : null_value,
            i.group == 0 ? null_value : QVariant(i.price),
            i.division,
            sold_without_menu ? 1 : 0,
            weighed ? 1 : 0,
            0,
            0,
            deleted ? 1 : 0,
            null_value,
            i.cook_minutes > 0 ? QVariant(i.cook_minutes) : null_value,
            null_value,
            i.unit};
}

bool seed_items(QSqlDatabase db, QString* error) {
    rows values;
    for (const item& g : groups) {
        // Shop groups are marked like shop goods, sold without a menu. Cafe and fast-food groups
        // are not.
        values.push_back(item_row(g, is_shop_group(g.id)));
    }
    for (const item& i : cafe_items) {
        values.push_back(item_row(i, false));
    }
    for (const item& i : fastfood_items) {
        values.push_back(item_row(i, false));
    }
    for (const item& i : shop_items) {
        values.push_back(item_row(i, true));
    }
    // An item taken off the menu some time ago: still known, never offered.
    values.push_back(
        item_row({1199, 1000, "Салат \"Весенний\"", 1300, kitchen, portion, nullptr, 0, 0}, false, true));

    // Only shop goods get PLU rows and prices. Each shop good k (from 0) gets retail type 1 as
    // price row 2k+1 and type 2 at 90%, rounded, as row 2k+2. For example, buckwheat 750 gives
    // 675, and milk 520 gives 468. Ten goods fill ids 1-20, and the milk raise below becomes row
    // 21.
    rows plu_codes, prices;
    for (const item& i : shop_items) {
        if (i.plu > 0) {
            plu_codes.push_back({i.plu, i.id, i.name});
        }
        prices.push_back({qsizetype(prices.size()) + 1, 1, i.id, i.price, "2024-01-01 00:00:00"});
        prices.push_back(
            {qsizetype(prices.size()) + 1, 2, i.id, double(qRound(i.price * 0.9)), "2024-01-01 00:00:00"});
    }
    // A retail price raised later: the newest row that has taken effect wins.
    prices.push_back({qsizetype(prices.size()) + 1, 1, 1162, 540.0, "2024-03-01 00:00:00"});

    // The pack row has an empty barcode. Its 1800 is six bottles at 300.
    const rows barcodes = {
        {1, 1162, "4870001000080", piece, 520.0},  // a second barcode of the same milk
        {2, 1166, "", package, 1800.0},            // a pack of six as a unit variant
    };
    return insert_rows(db, "s_items",
                       {"id", "parentid", "isgroup", "name", "articul", "idout", "plu", "mainShtrih", "price",
                        "i_printer", "i_useInMenu", "weight", "complex", "isservice", "mark_deleted",
                        "description", "cook_time", "critical_min", "measurement"},
                       values, error) &&
           insert_rows(db, "s_items_plu", {"id", "item_id", "name"}, plu_codes, error) &&
           insert_rows(db, "s_prices_types", {"id", "name"}, {{1, "Розничная"}, {2, "Оптовая"}}, error) &&
           insert_rows(db, "r_prices_types", {"id", "pricetypeid", "itemid", "price", "dt"}, prices, error) &&
           insert_rows(db, "s_shtrih", {"id", "itemid", "shtrih", "measureid", "price"}, barcodes, error);
}

// Menu rows: groups 1-7 at the top of their menu, dishes of menu 1 from 101, of menu 2 from 201.
bool seed_menus(QSqlDatabase db, QString* error) {
    // row is the id of the group's own t_menu_items row and the parentid of its dishes.
    struct menu_group {
        int row;
        int menu;
        int group;
        std::vector<const item*> items;
    };
    // Keeps the array's order and points into static arrays, so the pointers stay valid.
    auto pick = [](const auto& list, int group) {
        std::vector<const item*> picked;
        for (const item& i : list) {
            if (i.group == group) {
                picked.push_back(&i);
            }
        }
        return picked;
    };
    // The only fast-food drink is the cola; tea 1131 follows, giving two counter drinks.
    std::vector<const item*> fastfood_drinks = pick(fastfood_items, 1003);
    for (const item& i : cafe_items) {
        if (i.id == 1131) {
            fastfood_drinks.push_back(&i);  // tea is sold at the counter too
        }
    }
    // Menu 1 has five groups (rows 1-5) and menu 2 has two (rows 6-7). Group 1003 appears in both
    // menus as rows 4 and 7. Item 1199 is not in cafe_items, so it appears in no menu.
    const menu_group menu_groups[] = {
        {1, 1, 1000, pick(cafe_items, 1000)}, {2, 1, 1001, pick(cafe_items, 1001)},
        {3, 1, 1002, pick(cafe_items, 1002)}, {4, 1, 1003, pick(cafe_items, 1003)},
        {5, 1, 1004, pick(cafe_items, 1004)}, {6, 2, 1005, pick(fastfood_items, 1005)},
        {7, 2, 1003, fastfood_drinks},
    };
    rows values;
    // Indexed by menu number; index 0 is unused. Menu 1 dishes run 101-116 (salads 101-103, soups
    // 104-106, hot 107-110, drinks 111-114, desserts 115-116), and menu 2 dishes run 201-207.
    int next_row[3] = {0, 101, 201};
    for (const menu_group& g : menu_groups) {
        // Every group id in menu_groups is one of the nine groups, so the search finds it before
        // the dereference below.
        const item* group_item = nullptr;
        for (const item& candidate : groups) {
            if (candidate.id == g.group) {
                group_item = &candidate;
            }
        }
        // Group row: top level (parentid 0), isgroup 1, no price, printer 0.
        values.push_back({g.row, g.menu, 0, g.group, 1, group_item->name, null_value, 0, 0});
        for (const item* i : g.items) {
            // Dish row under its group row, priced from the item, with the item's division as
            // printer.
            values.push_back(
                {next_row[g.menu]++, g.menu, g.row, i->id, 0, i->name, i->price, i->division, 0});
        }
    }
    return insert_rows(db, "s_menu", {"id", "name"}, {{1, "Меню кафе"}, {2, "Меню фастфуда"}}, error) &&
           insert_rows(
               db, "t_menu_items",
               {"id", "menuid", "parentid", "itemid", "isgroup", "name", "price", "printer", "mark_deleted"},
               values, error);
}

// ---- everything else an outlet needs ----

bool seed_references(QSqlDatabase db, QString* error) {
    const QStringList discount_columns = {"id",
                                          "name",
                                          "percentvalue",
                                          "usediscountsincafe",
                                          "usediscountsinfastfood",
                                          "useserviceincafe",
                                          "useserviceinfastfood",
                                          "servicepercent"};
    // These ids are used elsewhere: organisation 1 by every outlet, warehouses 1-3 by the outlets,
    // units and divisions by the enums, and printers 1 and 2 by the kitchen and bar subdivisions.
    // The tables belong to the cafe's two locations. Client 1 is the outlets' cash client, and
    // clients 3 and 4 belong to group 2.
    return insert_rows(db, "s_organizations", {"id", "name"}, {{1, "ТОО \"Демо Общепит\""}}, error) &&
           insert_rows(db, "s_warehouse", {"id", "name"},
                       {{1, "Склад кафе"}, {2, "Склад фастфуда"}, {3, "Склад магазина"}}, error) &&
           insert_rows(db, "s_units_of_measurement", {"id", "name"},
                       {{piece, "шт"}, {kilogram, "кг"}, {package, "упак"}, {portion, "порц"}}, error) &&
           insert_rows(db, "s_printers", {"id", "name", "sysname"},
                       {{1, "Принтер кухни", "kitchen"}, {2, "Принтер бара", "bar"}}, error) &&
           insert_rows(db, "s_subdivision", {"id", "name", "printerid"},
                       {{kitchen, "Кухня", 1}, {bar, "Бар", 2}}, error) &&
           insert_rows(db, "s_types_of_payment", {"id", "name", "mark_deleted"},
                       {{cash_payment_type, "Наличные", 0}, {card_payment_type, "Банковская карта", 0}},
                       error) &&
           insert_rows(db, "s_type_inout", {"id", "name"},
                       {{41, "Инкассация"}, {42, "Размен"}, {43, "Хозяйственные расходы"}}, error) &&
           insert_rows(db, "s_discount", discount_columns,
                       {{1, "Скидка 10%", 10, 1, 1, 1, 0, -1}, {2, "Сотрудникам 20%", 20, 1, 1, 0, 0, 0}},
                       error) &&
           insert_rows(db, "s_location", {"id", "name", "pointid"},
                       {{1, "Основной зал", cafe_apid}, {2, "Веранда", cafe_apid}}, error) &&
           insert_rows(db, "s_objects", {"id", "name", "servicepercent", "locationid"},
                       {{1, "Стол 1", -1, 1},
                        {2, "Стол 2", -1, 1},
                        {3, "Стол 3", -1, 1},
                        {4, "Стол 4", -1, 1},
                        {5, "Стол 5", -1, 1},
                        {6, "Стол 6", -1, 1},
                        {7, "VIP-кабинка", 15, 1},
                        {8, "Веранда 1", -1, 2},
                        {9, "Веранда 2", -1, 2}},
                       error) &&
           insert_rows(
               db, "s_clients",
               {"id", "parentid", "isgroup", "name", "phone", "address", "shtrih", "info", "birthday",
                "mark_deleted"},
               {{cash_client_id, 0, 0, "Наличный расчёт", null_value, null_value, null_value, null_value,
                 null_value, 0},
                {2, 0, 1, "Постоянные гости", null_value, null_value, null_value, null_value, null_value, 0},
                {3, 2, 0, "Иванов Сергей Петрович", "+77011234567", "г. Алматы, ул. Абая, 10",
                 "2000000000015", "Любит столик у окна", "1985-04-12", 0},
                {4, 2, 0, "Ахметова Айгуль", "+77027654321", "г. Алматы, пр. Достык, 25", "2000000000022",
                 null_value, "1992-11-03", 0}},
               error);
}

}  // namespace

// && stops at the first step that fails, so *error holds that step's message and later steps do
// not run.
bool seed_demo_account(QSqlDatabase db, const sim_deployment& deployment, QString* error) {
    return seed_account(db, deployment, error) && seed_outlets(db, error) &&
           seed_staff(db, deployment, error) && seed_items(db, error) && seed_menus(db, error) &&
           seed_references(db, error);
}
