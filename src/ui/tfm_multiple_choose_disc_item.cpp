/*
 * Shows a result set as a table and tracks which row is chosen. row_choice_model serves the
 * request's column titles and cells to the grid. TFM_MULTIPLE_CHOOSE_DISC_ITEM holds the selected
 * row and passes keys to the request's on_key handler. It reports one result through done: the
 * selected row on accept, none on cancel.
 */
#include "ui/tfm_multiple_choose_disc_item.h"

row_choice_model::row_choice_model(const row_choice_request& request, QObject* parent)
    : QAbstractTableModel(parent), columns_(request.columns), rows_(request.rows) {}

int row_choice_model::rowCount(const QModelIndex& parent) const {
    // A flat table: no index has children.
    return parent.isValid() ? 0 : rows_.size();
}

int row_choice_model::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : columns_.size();
}

QVariant row_choice_model::data(const QModelIndex& index, int role) const {
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= rows_.size()) {
        return QVariant();
    }
    // A row with fewer cells than columns shows the missing ones empty.
    return rows_[index.row()].value(index.column());
}

QVariant row_choice_model::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal) {
        return QVariant();
    }
    // A column with no title shows an empty header.
    return columns_.value(section);
}

TFM_MULTIPLE_CHOOSE_DISC_ITEM::TFM_MULTIPLE_CHOOSE_DISC_ITEM(const row_choice_request& request,
                                                             QObject* parent)
    : QObject(parent), request_(request), model_(request) {
    if (!request.rows.isEmpty()) {
        // Clamps the starting row into range. With 3 rows, current -5 gives 0 and current 10 gives
        // 2. An empty set leaves no selection.
        selected_ = qBound(0, request.current, int(request.rows.size()) - 1);
    }
}

void TFM_MULTIPLE_CHOOSE_DISC_ITEM::select(int row) {
    // Ignores out-of-range rows, the row already selected and any selection after finishing, so no
    // duplicate signal is sent.
    if (finished_ || row < 0 || row >= request_.rows.size() || selected_ == row) {
        return;
    }
    selected_ = row;
    emit selection_changed(row);
}

bool TFM_MULTIPLE_CHOOSE_DISC_ITEM::key_pressed(int key) {
    if (!request_.on_key) {
        return false;
    }
    // The handler decides. taken swallows the key without closing; pass leaves it to the caller's
    // widget.
    switch (request_.on_key(key)) {
        case row_choice_key::pass:
            return false;
        case row_choice_key::accept:
            accept();
            return true;
        case row_choice_key::cancel:
            cancel();
            return true;
        case row_choice_key::taken:
            return true;
    }
    // Reached only by a value outside the four listed.
    return false;
}

void TFM_MULTIPLE_CHOOSE_DISC_ITEM::accept() {
    // With no rows the result is none, the same as cancel.
    finish(selected_);
}

void TFM_MULTIPLE_CHOOSE_DISC_ITEM::cancel() {
    finish(std::nullopt);
}

void TFM_MULTIPLE_CHOOSE_DISC_ITEM::finish(std::optional<int> result) {
    if (finished_) {
        return;
    }
    finished_ = true;
    result_ = result;
    emit done(result);
}
