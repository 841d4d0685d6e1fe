#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <cstdint>

#include "printing/fiscal_receipt.h"
#include "printing/receipt_columns.h"

// The external fiscal print driver (registrar kind 100): the plug-in library "PrintDriver.dll" in the
// program folder, loaded for each receipt and unloaded after it, so a driver replaced while the
// terminal runs is used from the next receipt on.

inline const QString kPrintDriverLibrary = QStringLiteral("PrintDriver.dll");
// cash_type of the fiscal numbers the driver hands back, in d_ofd_numbers.
inline const QString kPrintDriverCashType = QStringLiteral("PrintDriver_dt_DPG150");

struct print_driver_context {
    QString program_folder;          // holds the library
    std::uintptr_t main_window = 0;  // the main window's id, 0 when there is none
    QSqlDatabase db;                 // where the fiscal number is kept
    money_text_fn money_text;        // prices and sums on the lines
};

// The receipt's text lines as the driver gets them (28-dash separators).
QStringList print_driver_lines(const fiscal_receipt& receipt, const money_text_fn& money_text);
// The five settings: return flag ("1" unless `operation` is "sale"), payment type (0 cash, 1 card,
// -1 other or shares), total, sum received, the outlet's text.
QStringList print_driver_settings(const fiscal_receipt& receipt, const QString& operation);

// Registers the receipt through the driver. On success the driver's fiscal number is kept with the
// order in d_ofd_numbers and the result is "ok" (a failure to keep it is shown but the receipt stays
// registered); otherwise the driver's reason, or the loading error.
QString printOnPrintDriver(const fiscal_receipt& receipt, const QString& operation,
                           const print_driver_context& context);
