#pragma once

#include <QSqlDatabase>
#include <QString>

class QWidget;
class TDM_HTTP;
class TDM_WORK_BASE;

// The global catalogue for a barcode no local item has ("ВНИМАНИЕ!"), shown modally over `parent`
// (the active window when none). The item the operator creates there is written to `db`. True when an
// item was added; false at once, with nothing shown, for an empty barcode.
bool run_global_catalogue(TDM_HTTP& http, QSqlDatabase db, const QString& base_type, const QString& barcode,
                          QWidget* parent = nullptr);
// The same on the working base's main connection and dialect, as the sales screen has them.
bool run_global_catalogue(TDM_WORK_BASE& work, TDM_HTTP& http, const QString& barcode,
                          QWidget* parent = nullptr);
