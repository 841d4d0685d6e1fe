/*
 * Declares the main screen's widget. It holds only pointers to the child widgets it builds once,
 * plus a reference to the TFM_MAIN whose public fields it re-reads on every render and whose
 * methods receive its input.
 */
#pragma once

#include <QWidget>

#include "app/tfm_main.h"

class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class QFrame;

// The main screen's widget: renders TFM_MAIN and forwards clicks, keys and resizes to it.
class TFM_MAIN_View : public QWidget {
    Q_OBJECT
public:
    explicit TFM_MAIN_View(TFM_MAIN& controller, QWidget* parent = nullptr);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void build();
    void render();
    void layout_pad();
    void layout_menu();
    QPushButton* menu_button(const QString& name, const QString& caption, void (TFM_MAIN::*action)());

    // Not owned; the controller must outlive the view, whose connections and lambdas call it.
    TFM_MAIN& controller_;
    QFrame* pnl_calc_ = nullptr;
    QLabel* prompt_ = nullptr;
    QPushButton* code_help_ = nullptr;
    QLineEdit* code_edit_ = nullptr;
    // Same order as layout_code_pad's keys; layout_pad pairs them by index.
    QList<QPushButton*> pad_keys_;
    // The role panel; its buttons are rebuilt by each render.
    QFrame* div_interface_btn_ = nullptr;
    QPushButton* menu_toggle_ = nullptr;
    // Stacking order for layout_menu; the "Меню" toggle is not included.
    QList<QPushButton*> menu_buttons_;
    QPushButton* btn_sync_ = nullptr;
    QPushButton* btn_settings_ = nullptr;
    QPushButton* btn_urv_ = nullptr;
    QPushButton* btn_cook_ = nullptr;
    QPushButton* btn_chat_ = nullptr;
    QLabel* lbl_https_ = nullptr;
    QLabel* lbl_no_internet_ = nullptr;
    QLabel* lbl_prebeta_ = nullptr;
    QLabel* lbl_disk_ = nullptr;
    QLabel* lbl_outlet_ = nullptr;
    QLabel* lbl_workplace_ = nullptr;
    QLabel* lbl_version_ = nullptr;
    QLabel* lbl_info_ = nullptr;
    QLabel* lbl_contacts_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QLabel* lbl_pb_ = nullptr;
    QLabel* lbl_last_sync_ = nullptr;
    QListWidget* diag_list_ = nullptr;
};
