/*
 * Keeps the shortcut table of the working screens: it seeds the table with fixed defaults when the
 * table is empty, reads one screen's rows, runs the action a key code is bound to, and rebinds a
 * row from the settings page. Codes are the decimal virtual-key numbers stored in key_system,
 * which virtual_key_code produces from Qt keys. Display names come from a 256-entry table built
 * from a built-in list or from an override file. When a screen has several rows for one code,
 * run_key_binding takes the row with the lowest id, and it and the seeding functions log database
 * failures instead of raising them.
 */
#include "app/key_bindings.h"

#include <QFile>
#include <QSqlQuery>
#include <QTextStream>
#include <QVariant>
#include <stdexcept>

#include "data/bound_query.h"
#include "data/diag_log.h"
#include "ui/dialogs.h"

// Built once, on the first call. Every row has id 0 because the insert leaves the id to the
// database; only the other five fields are written.
const QList<key_binding>& default_key_bindings() {
    static const QList<key_binding> rows = {
        {0, "Оплата счета", "ENTER", "13", "sales_form", "btn_payClick"},
        {0, "Выход", "ESC", "27", "sales_form", "btn_exitClick"},
        {0, "Назад", "BACKSPACE", "8", "sales_form", "btn_backClick"},
        {0, "Повторить", "HOME", "36", "sales_form", "btn_repeatMouseUp"},
        {0, "Удалить", "DEL", "46", "sales_form", "btn_deleteMouseUp"},
        {0, "Примечание", "INS", "45", "sales_form", "btn_noteClick"},
        {0, "Выбор клиента по коду карты", "F1", "112", "sales_form", "edt_clientClick"},
        {0, "Выбор клиента вручную", "F2", "113", "sales_form", "btn_clientClick"},
        {0, "Поиск товара по названию", "F3", "114", "sales_form", "Image2Click"},
        {0, "Поиск товара по штрих-коду", "F4", "115", "sales_form", "btn_shtrihClick"},
        {0, "Сбросить поиск по названию", "F5", "116", "sales_form", "btn_searchClick"},
        {0, "Оплатить введенной суммой", "ENTER", "13", "pay_form", "btn_payClick"},
        {0, "Оплатить суммой без сдачи", "INS", "45", "pay_form", "btn_pay_without_cashClick"},
        {0, "Отмена оплаты", "ESC", "27", "pay_form", "btn_cancelClick"},
        {0, "Выход", "ESC", "27", "cash_form", "btn_exitClick"},
        {0, "Оплата счета", "ENTER", "13", "cash_form", "btn_pay_orderClick"},
        {0, "Выход", "ESC", "27", "waiter_form", "btn_close_ofClick"},
        {0, "Выбор товара из меню (меню списком)", "SHIFT", "16", "sales_form", "gridListMenuDblClickCell"},
        {0, "Открыть смену", "INS", "45", "cash_form", "btn_open_changeClick"},
        {0, "Закрыть смену", "DEL", "46", "cash_form", "btn_close_changeClick"},
        {0, "Просмотр счета", "F2", "113", "cash_form", "btn_show_orderClick"},
        {0, "Закрыть форму", "ESC", "27", "client_form", "btn_cancel_select_clientClick"},
        {0, "Выбрать клиента", "ENTER", "13", "client_form", "btn_ok_select_clientClick"},
        {0, "Новый счет", "INS", "45", "waiter_form", "btn_new_order_ofClick"},
        // Shown as "F3" but bound to Enter: stored exactly so, existing terminals rely on it.
        {0, "Просмотр счета", "F3", "13", "waiter_form", "btn_show_order_ofClick"},
        {0, "Выбор сотрудника", "ENTER", "13", "employee_form", "btn_select_employeeClick"},
        {0, "Выход", "ESC", "27", "employee_form", "btn_closeClick"},
    };
    return rows;
}

// A failed delete returns before any insert, so old and new rows are never mixed. A failed insert
// loses only that row, and the loop goes on with the next one.
void insert_default_key_bindings(QSqlDatabase db) {
    QSqlQuery query(db);
    if (!exec_bound(query, "DELETE FROM c_key_bindings")) {
        diag_log("Ошибка при создании горячих клавиш... " + sql_error_text(query.lastError()));
        return;
    }
    for (const key_binding& row : default_key_bindings()) {
        if (!exec_bound(query,
                        "INSERT INTO c_key_bindings (key_name, key_value, key_system, form, action) "
                        "VALUES (?, ?, ?, ?, ?)",
                        {row.key_name, row.key_value, row.key_system, row.form, row.action})) {
            diag_log("Ошибка при создании горячих клавиш... " + sql_error_text(query.lastError()));
        }
    }
}

// Only a count that succeeds and reads exactly zero seeds the table. A failing count leaves the
// table untouched, and so does a single existing row, which keeps the operator's bindings.
void ensure_key_bindings(QSqlDatabase db) {
    QSqlQuery query(db);
    if (!exec_bound(query, "SELECT COUNT(*) FROM c_key_bindings")) {
        diag_log("Ошибка при создании горячих клавиш... " + sql_error_text(query.lastError()));
        return;
    }
    if (query.next() && query.value(0).toInt() == 0) {
        insert_default_key_bindings(db);
    }
}

// Returns one screen's rows in id order. A failed query gives an empty list, the same as a screen
// without bindings; only `error`, when the caller passes it, tells the two apart.
QList<key_binding> key_bindings_of(QSqlDatabase db, const QString& form, QString* error) {
    QList<key_binding> rows;
    QSqlQuery query(db);
    if (!exec_bound(query,
                    "SELECT id, key_name, key_value, key_system, form, action FROM c_key_bindings "
                    "WHERE form = ? ORDER BY id",
                    {form})) {
        if (error) {
            *error = sql_error_text(query.lastError());
        }
        return rows;
    }
    while (query.next()) {
        rows.append({query.value(0).toInt(), query.value(1).toString(), query.value(2).toString(),
                     query.value(3).toString(), query.value(4).toString(), query.value(5).toString()});
    }
    return rows;
}

// A query failure is turned into an exception so it goes down the same logging path as any
// exception from the database layer. In both cases `action` is still empty, so the caller gets the
// same answer as for an unbound key.
QString run_key_binding(QSqlDatabase db, const QString& form, int key_code, const key_action_table& actions) {
    QString action;
    try {
        QSqlQuery query(db);
        if (!exec_bound(query,
                        "SELECT action FROM c_key_bindings WHERE form = ? AND key_system = ? ORDER BY id",
                        {form, QString::number(key_code)})) {
            throw std::runtime_error(sql_error_text(query.lastError()).toStdString());
        }
        // Only the first row by id counts. With the defaults, Enter (13) on waiter_form finds the
        // row shown as "F3" and runs btn_show_order_ofClick.
        if (!query.next()) {
            return {};
        }
        action = query.value(0).toString();
    } catch (const std::exception& error) {
        diag_log("Ошибка при нажатии клавиши с кодом \"" + QString::number(key_code) + "\"...\r\n" +
                 QString::fromStdString(error.what()));
        return action;
    }
    // A name found in the table but absent from `actions`, or mapped to an empty function, is
    // returned without running anything, so the caller still sees that the key was bound.
    const auto handler = actions.constFind(action);
    if (handler == actions.constEnd() || !*handler) {
        return action;
    }
    // An exception from the handler is logged under the action's name, and the name is still
    // returned.
    try {
        (*handler)();
    } catch (const std::exception& error) {
        diag_log("Ошибка при вызове процедуры \"" + action + "\" (внутренний вызов)...\r\n" +
                 QString::fromStdString(error.what()));
    }
    return action;
}

// Example: F3 is Qt::Key_F1 + 2, which gives 0x70 + 2 = 0x72 = 114, the code the default F3 rows
// store.
int virtual_key_code(int qt_key) {
    if ((qt_key >= Qt::Key_0 && qt_key <= Qt::Key_9) || (qt_key >= Qt::Key_A && qt_key <= Qt::Key_Z)) {
        return qt_key;  // digits and Latin letters share their codes
    }
    // Qt's F1 to F24 are consecutive and so are the codes 0x70 to 0x87, so adding an offset is
    // enough.
    if (qt_key >= Qt::Key_F1 && qt_key <= Qt::Key_F24) {
        return 0x70 + (qt_key - Qt::Key_F1);
    }
    // Some keys have two Qt names and share one code: Tab and Backtab both give 9, Return and
    // Enter both give 13.
    static const QHash<int, int> codes = {
        {Qt::Key_Backspace, 0x08},   {Qt::Key_Tab, 0x09},        {Qt::Key_Backtab, 0x09},
        {Qt::Key_Clear, 0x0C},       {Qt::Key_Return, 0x0D},     {Qt::Key_Enter, 0x0D},
        {Qt::Key_Shift, 0x10},       {Qt::Key_Control, 0x11},    {Qt::Key_Alt, 0x12},
        {Qt::Key_Pause, 0x13},       {Qt::Key_CapsLock, 0x14},   {Qt::Key_Escape, 0x1B},
        {Qt::Key_Space, 0x20},       {Qt::Key_PageUp, 0x21},     {Qt::Key_PageDown, 0x22},
        {Qt::Key_End, 0x23},         {Qt::Key_Home, 0x24},       {Qt::Key_Left, 0x25},
        {Qt::Key_Up, 0x26},          {Qt::Key_Right, 0x27},      {Qt::Key_Down, 0x28},
        {Qt::Key_Select, 0x29},      {Qt::Key_Printer, 0x2A},    {Qt::Key_Execute, 0x2B},
        {Qt::Key_Print, 0x2C},       {Qt::Key_Insert, 0x2D},     {Qt::Key_Delete, 0x2E},
        {Qt::Key_Help, 0x2F},        {Qt::Key_Meta, 0x5B},       {Qt::Key_Menu, 0x5D},
        {Qt::Key_Sleep, 0x5F},       {Qt::Key_Asterisk, 0x6A},   {Qt::Key_Plus, 0x6B},
        {Qt::Key_Minus, 0x6D},       {Qt::Key_Period, 0xBE},     {Qt::Key_Slash, 0x6F},
        {Qt::Key_NumLock, 0x90},     {Qt::Key_ScrollLock, 0x91}, {Qt::Key_Comma, 0xBC},
        {Qt::Key_Semicolon, 0xBA},   {Qt::Key_Equal, 0xBB},      {Qt::Key_QuoteLeft, 0xC0},
        {Qt::Key_BracketLeft, 0xDB}, {Qt::Key_Backslash, 0xDC},  {Qt::Key_BracketRight, 0xDD},
        {Qt::Key_Apostrophe, 0xDE},
    };
    // Any Qt key not covered above gives 0, which no default binding uses, so run_key_binding
    // finds no row for it.
    return codes.value(qt_key, 0);
}

namespace {
// One line per code or code range: constant name, code in hex (or lo-hi), description.
const char* const kBuiltInKeyNames[] = {
    "VK_LBUTTON\t01\tЛевая кнопка мыши",
    "VK_RBUTTON\t02\tПравая кнопка мыши",
    "VK_CANCEL\t03\tCANCEL",
    "VK_MBUTTON\t04\tСредняя кнопка мыши",
    "VK_XBUTTON1\t05\tX1",
    "VK_XBUTTON2\t06\tX2",
    "-\t07\t",
    "VK_BACK\t08\tBACKSPACE",
    "VK_TAB\t09\tTAB",
    "-\t0A-0B\t",
    "VK_CLEAR\t0C\tCLEAR",
    "VK_RETURN\t0D\tENTER",
    "-\t0E-0F\t",
    "VK_SHIFT\t10\tSHIFT",
    "VK_CONTROL\t11\tCTRL",
    "VK_MENU\t12\tALT",
    "VK_PAUSE\t13\tPAUSE",
    "VK_CAPITAL\t14\tCAPS LOCK",
    "VK_KANA\t15\tKANA",
    "-\t16\t",
    "VK_JUNJA\t17\tJUNJA",
    "VK_FINAL\t18\tFINAL",
    "VK_KANJI\t19\tKANJI",
    "-\t1A\t",
    "VK_ESCAPE\t1B\tESC",
    "VK_CONVERT\t1C\tCONVERT",
    "VK_NONCONVERT\t1D\tNONCONVERT",
    "VK_ACCEPT\t1E\tACCEPT",
    "VK_MODECHANGE\t1F\tMODECHANGE",
    "VK_SPACE\t20\tSPACE",
    "VK_PRIOR\t21\tPAGE UP",
    "VK_NEXT\t22\tPAGE DOWN",
    "VK_END\t23\tEND",
    "VK_HOME\t24\tHOME",
    "VK_LEFT\t25\tLEFT",
    "VK_UP\t26\tUP",
    "VK_RIGHT\t27\tRIGHT",
    "VK_DOWN\t28\tDOWN",
    "VK_SELECT\t29\tSELECT",
    "VK_PRINT\t2A\tPRINT",
    "VK_EXECUTE\t2B\tEXECUTE",
    "VK_SNAPSHOT\t2C\tPRINT SCREEN",
    "VK_INSERT\t2D\tINS",
    "VK_DELETE\t2E\tDEL",
    "VK_HELP\t2F\tHELP",
    "0\t30\t0",
    "1\t31\t1",
    "2\t32\t2",
    "3\t33\t3",
    "4\t34\t4",
    "5\t35\t5",
    "6\t36\t6",
    "7\t37\t7",
    "8\t38\t8",
    "9\t39\t9",
    "-\t3A-40\t",
    "A\t41\tA",
    "B\t42\tB",
    "C\t43\tC",
    "D\t44\tD",
    "E\t45\tE",
    "F\t46\tF",
    "G\t47\tG",
    "H\t48\tH",
    "I\t49\tI",
    "J\t4A\tJ",
    "K\t4B\tK",
    "L\t4C\tL",
    "M\t4D\tM",
    "N\t4E\tN",
    "O\t4F\tO",
    "P\t50\tP",
    "Q\t51\tQ",
    "R\t52\tR",
    "S\t53\tS",
    "T\t54\tT",
    "U\t55\tU",
    "V\t56\tV",
    "W\t57\tW",
    "X\t58\tX",
    "Y\t59\tY",
    "Z\t5A\tZ",
    "VK_LWIN\t5B\tLEFT WIN",
    "VK_RWIN\t5C\tRIGHT WIN",
    "VK_APPS\t5D\tAPPS",
    "-\t5E\t",
    "VK_SLEEP\t5F\tSLEEP",
    "VK_NUMPAD0\t60\tNUM 0",
    "VK_NUMPAD1\t61\tNUM 1",
    "VK_NUMPAD2\t62\tNUM 2",
    "VK_NUMPAD3\t63\tNUM 3",
    "VK_NUMPAD4\t64\tNUM 4",
    "VK_NUMPAD5\t65\tNUM 5",
    "VK_NUMPAD6\t66\tNUM 6",
    "VK_NUMPAD7\t67\tNUM 7",
    "VK_NUMPAD8\t68\tNUM 8",
    "VK_NUMPAD9\t69\tNUM 9",
    "VK_MULTIPLY\t6A\tNUM *",
    "VK_ADD\t6B\tNUM +",
    "VK_SEPARATOR\t6C\tSEPARATOR",
    "VK_SUBTRACT\t6D\tNUM -",
    "VK_DECIMAL\t6E\tNUM .",
    "VK_DIVIDE\t6F\tNUM /",
    "VK_F1\t70\tF1",
    "VK_F2\t71\tF2",
    "VK_F3\t72\tF3",
    "VK_F4\t73\tF4",
    "VK_F5\t74\tF5",
    "VK_F6\t75\tF6",
    "VK_F7\t76\tF7",
    "VK_F8\t77\tF8",
    "VK_F9\t78\tF9",
    "VK_F10\t79\tF10",
    "VK_F11\t7A\tF11",
    "VK_F12\t7B\tF12",
    "VK_F13\t7C\tF13",
    "VK_F14\t7D\tF14",
    "VK_F15\t7E\tF15",
    "VK_F16\t7F\tF16",
    "VK_F17\t80\tF17",
    "VK_F18\t81\tF18",
    "VK_F19\t82\tF19",
    "VK_F20\t83\tF20",
    "VK_F21\t84\tF21",
    "VK_F22\t85\tF22",
    "VK_F23\t86\tF23",
    "VK_F24\t87\tF24",
    "-\t88-8F\t",
    "VK_NUMLOCK\t90\tNUM LOCK",
    "VK_SCROLL\t91\tSCROLL LOCK",
    "-\t92-9F\t",
    "VK_LSHIFT\tA0\tLEFT SHIFT",
    "VK_RSHIFT\tA1\tRIGHT SHIFT",
    "VK_LCONTROL\tA2\tLEFT CTRL",
    "VK_RCONTROL\tA3\tRIGHT CTRL",
    "VK_LMENU\tA4\tLEFT ALT",
    "VK_RMENU\tA5\tRIGHT ALT",
    "-\tA6-B9\t",
    "VK_OEM_1\tBA\t;",
    "VK_OEM_PLUS\tBB\t=",
    "VK_OEM_COMMA\tBC\t,",
    "VK_OEM_MINUS\tBD\t-",
    "VK_OEM_PERIOD\tBE\t.",
    "VK_OEM_2\tBF\t/",
    "VK_OEM_3\tC0\t`",
    "-\tC1-DA\t",
    "VK_OEM_4\tDB\t[",
    "VK_OEM_5\tDC\t\\",
    "VK_OEM_6\tDD\t]",
    "VK_OEM_7\tDE\t'",
    "-\tDF-FF\t",
};
}  // namespace

// The result is indexed by code. Each line needs at least three tab-separated fields, and the
// second is a hex code or a lo-hi range. Lines with bad hex, a code above 255 or hi below lo are
// skipped, and a later line overwrites what an earlier one set.
QStringList key_name_table_from(const QStringList& lines) {
    // All 256 slots start empty, so any code that no line mentions has an empty name.
    QStringList names(256);
    for (const QString& line : lines) {
        const QStringList fields = line.split('\t');
        if (fields.size() < 3) {
            continue;
        }
        // Example: "VK_F1\t70\tF1" splits into three fields, "70" reads as 0x70 = 112, and
        // names[112] becomes "F1". A gap line such as "-\t0A-0B\t" still has three fields, the
        // last one empty, so codes 10 and 11 stay empty.
        const QStringList range = fields[1].trimmed().split('-');
        bool ok_lo = false;
        // ok_hi starts true so that a single code, which never parses a second part, is not
        // rejected.
        bool ok_hi = true;
        const int lo = range[0].toInt(&ok_lo, 16);
        const int hi = range.size() > 1 ? range[1].toInt(&ok_hi, 16) : lo;
        if (!ok_lo || !ok_hi || lo < 0 || hi > 255 || hi < lo) {
            continue;
        }
        const QString description = fields[2];
        names[lo] = description;
        // Codes after the first in a range get the description padded on the left with dots to 20
        // characters; only lo gets the plain text.
        for (int code = lo + 1; code <= hi; ++code) {
            names[code] = description.isEmpty() ? QString() : description.rightJustified(20, '.');
        }
    }
    return names;
}

// An override file that opens replaces the built-in list entirely. If the file is missing, or
// exists but cannot be opened, the built-in list is used. Text mode turns CRLF into LF before the
// split, and blank lines are dropped.
QStringList key_name_table(const QString& override_file) {
    QFile file(override_file);
    if (file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        QTextStream in(&file);
        return key_name_table_from(in.readAll().split('\n', Qt::SkipEmptyParts));
    }
    QStringList lines;
    for (const char* line : kBuiltInKeyNames) {
        lines.append(QString::fromUtf8(line));
    }
    return key_name_table_from(lines);
}

// Accepts 5–36 (XBUTTON1 through HOME), 41–47 (SELECT through HELP), 112–135 (F1–F24) and 144–145
// (NUM LOCK, SCROLL LOCK). The arrows at 37–40, the digits, the letters and the numpad keys lie
// outside every range.
bool reassignable_key(int key_code) {
    return (key_code >= 5 && key_code <= 36) || (key_code >= 41 && key_code <= 47) ||
           (key_code >= 112 && key_code <= 135) || (key_code >= 144 && key_code <= 145);
}

// The steps run in this order: the key must be reassignable, no binding of the screen may already
// show the key's display name, and the operator must confirm. Only then are key_value and
// key_system written for row.id. The comparison uses display names and includes the row itself, so
// the key the row already has counts as taken.
bool reassign_key_binding(QSqlDatabase db, const QString& form, const key_binding& row, int key_code,
                          const QStringList& key_names) {
    if (!reassignable_key(key_code)) {
        return false;
    }
    // value() gives an empty name for a code outside the list, for example when key_names has
    // fewer entries than the code.
    const QString name = key_names.value(key_code);
    for (const key_binding& other : key_bindings_of(db, form)) {
        if (other.key_value == name) {
            show_message("Клавиша \"" + name + "\" уже используется для действия \"" + other.key_name + "\"");
            return false;
        }
    }
    if (!show_message("Заменить клавишу \"" + row.key_value + "\" на клавишу \"" + name +
                          "\", для действия \"" + row.key_name + "\"",
                      "dlg")) {
        return false;
    }
    QSqlQuery query(db);
    // key_system is stored as a decimal string because run_key_binding matches it against
    // QString::number of the pressed code.
    if (!exec_bound(query, "UPDATE c_key_bindings SET key_value = ?, key_system = ? WHERE id = ?",
                    {name, QString::number(key_code), row.id})) {
        show_message(sql_error_text(query.lastError()));
        return false;
    }
    return true;
}
