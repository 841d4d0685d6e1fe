#pragma once

#include <QDialog>
#include <QList>

#include "ui/tfm_virtual_board.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

// The on-screen text keyboard's window: the field, the keyboard of the language shown, the language
// button, "Закрыть" and "Принять".
class TFM_VIRTUAL_BOARD_View : public QDialog {
    Q_OBJECT
public:
    explicit TFM_VIRTUAL_BOARD_View(TFM_VIRTUAL_BOARD& controller, QWidget* parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    QWidget* build_keyboard(board_language language);
    void render();

    TFM_VIRTUAL_BOARD& controller_;
    QLineEdit* field_ = nullptr;
    QWidget* russian_ = nullptr;
    QWidget* english_ = nullptr;
    QPushButton* language_ = nullptr;
    QList<QPair<QPushButton*, QString>> keys_;
};
