#pragma once

#include <QDialog>

#include "app/tfm_connect.h"

class QFrame;
class QLabel;
class QLineEdit;
class QStackedWidget;

// The connection wizard's window: the two steps, "Выход" and "Далее".
class TFM_CONNECT_View : public QDialog {
    Q_OBJECT
public:
    explicit TFM_CONNECT_View(TFM_CONNECT& controller, QWidget* parent = nullptr);

    // Escape and the window's close button leave the way "Выход" does.
    void reject() override;

private:
    QLineEdit* field(const QString& name, QString TFM_CONNECT::*target);
    void render();

    TFM_CONNECT& controller_;
    QLabel* step_ = nullptr;
    QLabel* step_title_ = nullptr;
    QStackedWidget* pages_ = nullptr;
    QFrame* mysql_missing_ = nullptr;
    QFrame* connection_settings_ = nullptr;
    QList<QPair<QLineEdit*, QString TFM_CONNECT::*>> fields_;
};

// Shows the wizard modally; true when it closed connected.
bool run_connect_dialog(TFM_CONNECT& controller, QWidget* parent = nullptr);
