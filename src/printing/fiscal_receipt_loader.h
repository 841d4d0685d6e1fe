#pragma once

#include <QSqlDatabase>
#include <QString>
#include <optional>

#include "printing/fiscal_receipt.h"

// The paid order `order_id` as its fiscal receipt: header and totals from d_order, the outlet's cash and
// card types and texts from its s_automated_point row, the goods grouped as the bill groups them (item,
// price and note of top-level lines, groups that sum to no quantity left out), and the shares of a
// payment made of several types from t_order_price_type. Nothing, with the reason, when the order is
// missing or can't be read. Reads only; one statement form serves both engines.
std::optional<fiscal_receipt> load_fiscal_receipt(QSqlDatabase db, int order_id, QString* error);
