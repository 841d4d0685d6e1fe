/*
 * The four percent buttons share one pair of routines driven by the tables kDiscount and kService.
 * Through member pointers, each table names the header and line fields a change writes, along with
 * its right, password and texts. change_order_percent and change_line_percent ask for
 * authorisation first and read the keypad through ask_percent. They then write the fields and
 * recalculate the whole order through recalculate_order before logging, so every logged total is
 * already the new one.
 */
#include "sales/discounts_manual.h"

#include "data/action_log.h"
#include "data/strange_actions.h"
#include "sales/money_display.h"
#include "sales/pricing_rights.h"
#include "ui/dialogs.h"

namespace {

// The type passed to add_action_log for every percent change, whether order-wide or per line.
constexpr int kPercentLogType = 2;

// What differs between the discount and the service buttons.
struct percent_kind {
    const char* right;
    const char* password;
    const char* title;
    const char* order_prompt;
    const char* line_prompt;
    const char* wrong_value;
    const char* saved_line;
    strange_action_kind strange;
    // Member pointers let the same routine write either the discount fields or the service fields
    // of headers and lines without branching on the kind.
    int order_header_struct::*order_percent;
    int order_header_struct::*old_percent;
    int order_table_struct::*line_percent;
    int order_table_struct::*line_flag;
    // Action-log texts: before the old value, before the new one, before the total.
    const char* order_log[3];
    const char* line_log[4];  // the same after a lead-in followed by the item name
};

const percent_kind kDiscount{
    "can_discount",
    "pwdDiscount",
    "\"Скидки\"",
    "Введите процент скидки",
    "Введите скидку",
    "Неправильно ввели скидку...",
    "На сохраненную позицию нельзя установить скидку!",
    strange_discount,
    &order_header_struct::discount_percent,
    &order_header_struct::old_discount,
    &order_table_struct::discount_percent,
    &order_table_struct::new_discount,
    {"Изменение скидки\r\nСтарая: ", "\r\nНовая: ", " Сумма:"},
    {"Изменение скидки: ", "\r\nСтарое: ", "\r\nНовое: ", " Сумма: "},
};

const percent_kind kService{
    "can_service",
    "pwdservicepercent",
    "\"Сервиса\"",
    "Введите процент сервиса",
    "Введите сервис",
    "Неправильно ввели сервис...",
    "На сохраненную позицию нельзя установить обслуживание!",
    strange_service,
    &order_header_struct::service_percent,
    &order_header_struct::old_service,
    &order_table_struct::service_percent,
    &order_table_struct::new_service,
    {"Изменение обслуживания\r\nСтарый: ", "\r\nНовый: ", " Сумма:"},
    {"Изменение сервиса: ", "\r\nСтарое: ", "\r\nНовое: ", " Сумма: "},
};

// The percent typed on the keypad; above 100 is refused with a message and counts as 0. Text that is
// not a whole number changes nothing.
bool ask_percent(const percent_kind& kind, int current, const char* prompt, int* percent) {
    bool whole = false;
    // The keypad starts from the current percent, and the text is trimmed before parsing. So " 12
    // " reads as 12, while "12.5" or empty text returns false and the caller changes nothing.
    const int typed = ask_keypad(QString::number(current), false, prompt, false).trimmed().toInt(&whole);
    if (!whole) {
        return false;
    }
    *percent = typed;
    // A value above 100 still returns true and the caller writes 0. Typing 150 therefore clears
    // the percent instead of keeping the old one.
    if (typed > 100) {
        show_message(kind.wrong_value);
        *percent = 0;
    }
    return true;
}

void recalculate(percent_edit& edit) {
    recalculate_order(edit.header, edit.lines, edit.positions, edit.display);
}

bool change_order_percent(percent_edit& edit, const percent_kind& kind) {
    // The order-wide path checks only the password, while the line path goes through check_right
    // with the operator's right as well.
    if (!get_pwd_result(kind.password, kind.title)) {
        show_message("Не верный пароль!");
        return false;
    }
    order_header_struct& header = edit.header;
    const int old = header.*kind.order_percent;
    int percent = 0;
    if (!ask_percent(kind, old, kind.order_prompt, &percent)) {
        return false;
    }
    // Example: a discount changed from 5 to 10 stores old_discount 5 and discount_percent 10
    // before the recalculation.
    header.*kind.old_percent = old;
    header.*kind.order_percent = percent;
    // Every line's flag (new_discount or new_service), the same field change_line_percent sets to
    // 1, is reset to 0 before recalculating.
    for (order_table_struct& line : edit.lines) {
        line.*kind.line_flag = 0;
    }
    recalculate(edit);
    // Only an order that is already stored (id not 0) gets the log entry and the suspicious-action
    // record.
    if (header.id != 0) {
        add_action_log(kind.order_log[0] + QString::number(old) + kind.order_log[1] +
                           QString::number(percent) + kind.order_log[2] + plain_amount_text(header.total_sum),
                       kPercentLogType);
        add_strange_action(kind.strange, header.id, 0, header.total_sum);
    }
    return true;
}

bool change_line_percent(percent_edit& edit, int row, const percent_kind& kind) {
    if (!check_right(kind.right, kind.password, kind.title)) {
        // As every guarded operation of the sales screen answers a refused password.
        show_message("Не верный пароль!", QString(), true, false, QString(), 1500);
        return false;
    }
    // A row outside edit.lines, such as -1, is refused before any line is touched.
    if (row < 0 || row >= static_cast<int>(edit.lines.size())) {
        show_message("Не выбрана позиция!");
        return false;
    }
    order_table_struct& line = edit.lines[row];
    // Status 1 marks a saved line, whose percent this path never changes.
    if (line.status == 1) {
        show_message(kind.saved_line);
        return false;
    }
    const int old = line.*kind.line_percent;
    int percent = 0;
    if (!ask_percent(kind, old, kind.line_prompt, &percent)) {
        return false;
    }
    line.*kind.line_percent = percent;
    line.*kind.line_flag = 1;
    // The header's old field becomes -2 whenever a line gets its own percent. The order-wide path
    // overwrites it with the real previous percent on its next change.
    edit.header.*kind.old_percent = -2;
    recalculate(edit);
    // Unlike the order-wide change, this log entry is written even for an order without an id. The
    // suspicious-action record still needs a stored order, and it carries the line's item_id
    // instead of 0.
    add_action_log(kind.line_log[0] + line.prot_item_name + kind.line_log[1] + QString::number(old) +
                       kind.line_log[2] + QString::number(percent) + kind.line_log[3] +
                       plain_amount_text(edit.header.total_sum),
                   kPercentLogType);
    if (edit.header.id != 0) {
        add_strange_action(kind.strange, edit.header.id, line.item_id, edit.header.total_sum);
    }
    return true;
}

}  // namespace

// The four public entry points differ only in the kind table and, for lines, the row they pass on.
bool change_order_discount(percent_edit& edit) {
    return change_order_percent(edit, kDiscount);
}

bool change_order_service(percent_edit& edit) {
    return change_order_percent(edit, kService);
}

bool change_line_discount(percent_edit& edit, int row) {
    return change_line_percent(edit, row, kDiscount);
}

bool change_line_service(percent_edit& edit, int row) {
    return change_line_percent(edit, row, kService);
}
