/*
 * Status and error texts that the registrar code compares results against and shows the operator,
 * plus small helpers built on them.
 */
#pragma once

// Texts and small helpers the registrar kinds of the fiscal layer share (fiscal_registrar.cpp,
// fiscal_shtrih.cpp, fiscal_atol.cpp, fiscal_port.cpp).

#include <QString>
#include <cmath>
#include <exception>

#include "ui/dialogs.h"

namespace fiscal_texts {
inline const QString kCheckOk = QStringLiteral("checkFR_OK");
inline const QString kCheckOkCloseCheck = QStringLiteral("checkFR_OK_CloseCheck");
inline const QString kConnectFailed = QStringLiteral("Ошибка при подключеннии FR ");
inline const QString kPrintFailed = QStringLiteral("Ошибка печати на ККМ: ");
inline const QString kAtolPrintFailed = QStringLiteral("Ошибка печати на FR_ATOL: ");
inline const QString kXReportFailed = QStringLiteral("Ошибка X-report на ККМ: ");
inline const QString kShiftOver = QStringLiteral(
    "Смена на ФР кончилась! 24 часа с момента первой продажи истекли! Необходимо снять отчет с гашением "
    "или закрыть смену!");
inline const QString kRepeat = QStringLiteral("Повторите попытку.");
inline const QString kMixedOnAtol =
    QStringLiteral("Нельзя оплатить чек смешанным типом оплаты используя ФР АТОЛЛ");
// A registrar whose driver could not be made at start.
inline const QString kNoDriver = QStringLiteral("драйвер не загружен");

// These are the two status results an operation may go on from.
inline bool is_ready(const QString& status) {
    return status == kCheckOk || status == kCheckOkCloseCheck;
}

inline QString error_of(const std::exception& error) {
    return QString::fromUtf8(error.what());
}

// Drops the sign and rounds to kopecks: -7.456 becomes 745.6, rounds to 746, and gives 7.46.
inline double cents(double amount) {
    return std::round(std::fabs(amount) * 100) / 100;
}

struct money_texts {
    QString heading;
    QString command;
    QString failure;
};

// Heading, command and failure texts for a cash-in (true) or cash-out (false) operation.
inline money_texts money_texts_for(bool cash_in) {
    if (cash_in) {
        return {"Внесение денег в кассу", "Команда: Внесение денег в ФР", "Ошибка при внесении денег... "};
    }
    return {"Изъятие денег из кассы", "Команда: Изъятие денег из ФР", "Ошибка при изъятии денег... "};
}

// Only kCheckOk passes. kCheckOkCloseCheck is refused with its own 24-hours message, and any other
// status is shown with the "ФР: " prefix before refusing.
inline bool money_status_ready(const QString& status) {
    if (status == kCheckOk) {
        return true;
    }
    show_message(status == kCheckOkCloseCheck ? QStringLiteral("ФР: 24 часа кончились") : "ФР: " + status);
    return false;
}
}  // namespace fiscal_texts
