#pragma once

#include <QColor>
#include <QHash>
#include <QList>
#include <QWidget>

#include "cash/tfm_cash.h"

class QGridLayout;
class QLabel;
class QPushButton;
class QTableWidget;

// The colour of an order's row in the cash list, by its status ("Оплачен", "Распечатан", "Предоплата",
// "Открыт"); an invalid colour leaves the row plain.
QColor cash_row_colour(const cash_order_row& row);
// The employee cell of an order without employee: the cashier finds such orders by it before closing
// the shift.
QColor cash_no_employee_colour();

// The cash screen's window: the operator, the shift and the clock on top, the orders of the shift with
// their filters on the left, the screen's buttons on the right. Renders TFM_CASH, forwards touches and
// keys to it, and closes when it says so.
class TFM_CASH_View : public QWidget {
    Q_OBJECT
public:
    explicit TFM_CASH_View(TFM_CASH& controller, QWidget* parent = nullptr);

    QPushButton* button(const QString& name) const { return buttons_.value(name); }
    QTableWidget* grid() const { return grid_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void build();
    void render();
    void render_grid();
    void place_actions();
    QPushButton* add_button(const QString& name, QWidget* parent);
    void press(const QString& name);

    TFM_CASH& controller_;
    QHash<QString, QPushButton*> buttons_;
    QList<QPushButton*> actions_;  // the right column, in the order shown
    QGridLayout* actions_layout_ = nullptr;
    QLabel* lbl_employee_ = nullptr;
    QLabel* lbl_period_ = nullptr;
    QLabel* lbl_time_ = nullptr;
    QTableWidget* grid_ = nullptr;
    bool rendering_ = false;
};
