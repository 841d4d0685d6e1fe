/*
 * This declares the dialog for TFM_CASH_OPERATIONS. It keeps a reference to the controller, so the
 * controller must outlive the dialog. It keeps pointers to the four operation buttons only so that
 * render can update them.
 */
#pragma once

#include <QDialog>

#include "cash/tfm_cash_operations.h"

class QPushButton;

// "Кассовые операции": one touch button per operation and "Закрыть".
class TFM_CASH_OPERATIONS_View : public QDialog {
    Q_OBJECT
public:
    explicit TFM_CASH_OPERATIONS_View(TFM_CASH_OPERATIONS& controller, QWidget* parent = nullptr);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void render();
    QPushButton* add_button(const QString& name, const QString& caption,
                            void (TFM_CASH_OPERATIONS::*click)());

    TFM_CASH_OPERATIONS& controller_;
    QPushButton* add_money_ = nullptr;
    QPushButton* take_money_ = nullptr;
    QPushButton* deposit_ = nullptr;
    QPushButton* cash_report_ = nullptr;
};
