#pragma once

#include <QDialog>

#include "ui/tfm_multiple_choose_disc_item.h"

class QTableView;

// The row choice's window: the grid of rows and the accept and cancel buttons.
class TFM_MULTIPLE_CHOOSE_DISC_ITEM_View : public QDialog {
    Q_OBJECT
public:
    explicit TFM_MULTIPLE_CHOOSE_DISC_ITEM_View(TFM_MULTIPLE_CHOOSE_DISC_ITEM& controller,
                                                QWidget* parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    // The caller's key handler sees the keys before the grid does.
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    TFM_MULTIPLE_CHOOSE_DISC_ITEM& controller_;
    QTableView* grid_ = nullptr;
};
