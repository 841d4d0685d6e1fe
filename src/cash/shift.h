#pragma once

#include <QString>
#include <functional>
#include <optional>

class TDM_WORK_BASE;

// What closing a shift asks of the printing side. Each hook answers "ok" on success, else the error.
struct close_change_hooks {
    // The registrar's report (z = true for the Z report); taken before closing when the outlet uses a
    // fiscal registrar and closes its day with the shift. Not set counts as a failure in that case.
    std::function<QString(bool z)> registrar_report;
    // The total report printed after the shift is closed; not set prints none.
    std::function<QString()> total_report;
    // The question asked once every refusal is passed.
    QString question = QStringLiteral("Хотите закрыть смену?");
    // Set: whether the Z report is taken, whatever the outlet's settings say (the online register closes
    // its day with every shift it serves). Unset: when the outlet uses a registrar and closes its day
    // with the shift.
    std::optional<bool> take_z_report;
};

// Opens a new shift of the outlet for the signed-in operator after the operator's yes. Refused with the
// operator told when the current shift is open or in the unknown state -1. True when a shift was opened.
bool open_change(TDM_WORK_BASE& work);

// Closes the outlet's current shift after the operator's yes. Refused with the operator told when there is
// no open shift, the shift has unpaid orders or orders without an employee, or the Z report fails (the
// shift then stays open). Frees every hall object of its orders. True when the shift was closed.
bool close_change(TDM_WORK_BASE& work, const close_change_hooks& hooks);
