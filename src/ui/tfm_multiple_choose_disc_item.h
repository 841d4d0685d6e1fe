#pragma once

#include <QAbstractTableModel>
#include <optional>

#include "ui/dialogs.h"

// The rows of a row choice as a table for the grid.
class row_choice_model : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit row_choice_model(const row_choice_request& request, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QStringList columns_;
    QList<QStringList> rows_;
};

// The row choice: a result set in a grid with titled columns; "Принять" gives the selected row,
// "Отмена" gives none (the captions may be replaced by the caller).
class TFM_MULTIPLE_CHOOSE_DISC_ITEM : public QObject {
    Q_OBJECT
public:
    explicit TFM_MULTIPLE_CHOOSE_DISC_ITEM(const row_choice_request& request, QObject* parent = nullptr);

    QString caption() const { return request_.caption; }
    QString accept_caption() const { return request_.accept_caption; }
    QString cancel_caption() const { return request_.cancel_caption; }
    row_choice_model& model() { return model_; }
    // The selected row; none when the set is empty.
    std::optional<int> selected() const { return selected_; }
    void select(int row);
    void accept();
    void cancel();
    // A key the caller's handler sees first; true when it was dealt with (chosen, closed or taken).
    bool key_pressed(int key);

    bool finished() const { return finished_; }
    std::optional<int> result() const { return result_; }

signals:
    void selection_changed(int row);
    void done(std::optional<int> result);

private:
    void finish(std::optional<int> result);

    row_choice_request request_;
    row_choice_model model_;
    std::optional<int> selected_;
    bool finished_ = false;
    std::optional<int> result_;
};
