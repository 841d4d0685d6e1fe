/*
 * Asks the operator for a line's quantity, keeps it within bounds and checks it against stock
 * before a line is added. stock_allows reads the outlet's stock flags and then passes, refuses
 * with a message, or asks a yes/no question.
 */
#include "sales/menu_quantity.h"

#include "data/outlet_config.h"
#include "sales/money_display.h"
#include "ui/dialogs.h"

std::optional<double> ask_line_quantity(bool decimals, keypad_failure on_failure) {
    const QString answer = ask_keypad(QString(), false, "Введите количество", decimals);
    bool number = false;
    // Surrounding spaces are trimmed; an empty or non-numeric answer fails the parse.
    const double quantity = answer.trimmed().toDouble(&number);
    if (!number) {
        // With counts_as_one, an unreadable answer becomes a quantity of 1 instead of ending the
        // action.
        return on_failure == keypad_failure::counts_as_one ? std::optional<double>(1) : std::nullopt;
    }
    return quantity;
}

bool line_quantity_allowed(double quantity) {
    return quantity > 0 && quantity <= kMaxLineQuantity;
}

bool stock_allows(const QString& name, double stock, double in_order, double quantity, bool service,
                  const ap_config_struct& config, item_naming naming) {
    // Passes when the stock covers the order's quantity plus the new one. Example: a stock of 5
    // with 3 on the order, adding 2, passes because 5 >= 5.
    if (config.warn_about_remains != 1 || service || stock >= in_order + quantity) {
        return true;
    }
    const QString quoted = "\"" + name + "\"";
    if (config.not_allow_negative_remains_sale == 1) {
        show_message(quoted +
                     " нехватает на складе! Функцию запрета продажи можно выключить в управленческой части "
                     "системы, в торговой точке!");
        return false;
    }
    // The operator's answer decides. The question shows the quantity being added, not the order's
    // total.
    return show_message((naming == item_naming::quoted ? quoted : name) + " выбрали (" +
                            plain_amount_text(quantity) + ") больше чем есть на складе (" +
                            plain_amount_text(stock) + ") ... Хотите продолжить?",
                        "dlg");
}
