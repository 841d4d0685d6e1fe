#pragma once

#include <QDialog>

#include "ui/tfm_message.h"

class QLabel;
class QPlainTextEdit;

// The message dialog's window: renders a TFM_MESSAGE and forwards buttons, Enter, Escape and closing.
class TFM_MESSAGE_View : public QDialog {
    Q_OBJECT
public:
    explicit TFM_MESSAGE_View(TFM_MESSAGE& controller, QWidget* parent = nullptr);

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    TFM_MESSAGE& controller_;
};

// The platform's sound for a message.
void play_message_sound(message_sound sound);
