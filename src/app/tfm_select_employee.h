#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>

#include "data/app_state.h"

class TDM_BASE;

// The employee picker: "БЕЗ СОТРУДНИКА" first, then the system users who may work at this workplace,
// optionally only those with one of the given roles (their codes, s_interfaces.value of the
// employee's t_employee_interface rows).
class TFM_SELECT_EMPLOYEE : public QObject {
    Q_OBJECT
public:
    struct employee_row {
        int id = 0;
        QString name = QString();
    };

    TFM_SELECT_EMPLOYEE(TDM_BASE& base, app_state& state, QList<int> role_ids = {},
                        QObject* parent = nullptr);

    QString caption() const { return QStringLiteral("Выбор сотрудника"); }
    // Fills the list; false (with the reason in the diagnostic list) when it cannot be read, leaving
    // only "БЕЗ СОТРУДНИКА".
    bool load();
    const QList<employee_row>& rows() const { return rows_; }

    void highlight(int row) { current_ = row; }
    int current() const { return current_; }

    // "Выбрать": the highlighted row becomes the answer.
    void btn_selectClick();
    // "Отмена".
    void btn_cancelClick();
    bool finished() const { return finished_; }
    bool chosen() const { return chosen_; }
    int chosen_id() const { return chosen_id_; }
    QString chosen_name() const { return chosen_name_; }

    // A Qt key runs its "employee_form" key binding and goes no further; `run` replaces the table.
    void set_key_bindings(std::function<void(int key)> run) { key_bindings_ = std::move(run); }
    void key_pressed(int key);

signals:
    void done(bool chosen);

private:
    TDM_BASE& base_;
    app_state& state_;
    QList<int> role_ids_;
    QList<employee_row> rows_;
    int current_ = 0;
    bool finished_ = false;
    bool chosen_ = false;
    int chosen_id_ = 0;
    QString chosen_name_;
    std::function<void(int)> key_bindings_;
};

// The picker as a row choice ("Выбрать"/"Отмена"): the chosen employee, nothing when cancelled or when
// the list can't be read.
std::optional<TFM_SELECT_EMPLOYEE::employee_row> choose_employee_row(TDM_BASE& base, app_state& state,
                                                                     QList<int> role_ids = {});
