#pragma once

#include <QDialog>

#include "ui/tfm_key_board.h"

class QLabel;
class QLineEdit;

// The keypad's window: the prompt over the field and the pad; keys typed on the keyboard go to the
// controller's filter.
class TFM_KEY_BOARD_View : public QDialog {
    Q_OBJECT
public:
    explicit TFM_KEY_BOARD_View(TFM_KEY_BOARD& controller, QWidget* parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void render();

    TFM_KEY_BOARD& controller_;
    QLineEdit* field_ = nullptr;
};
