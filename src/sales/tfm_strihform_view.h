#pragma once

#include <QDialog>
#include <QHash>

#include "sales/tfm_strihform.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QTableWidget;

// The window of the global catalogue: the controller's five panels, one shown at a time. It renders
// TFM_STRIHFORM and forwards touches and keys to it; it closes when the controller is done.
class TFM_STRIHFORM_View : public QDialog {
    Q_OBJECT
public:
    explicit TFM_STRIHFORM_View(TFM_STRIHFORM& controller, QWidget* parent = nullptr);

    QPushButton* button(const QString& name) const { return buttons_.value(name); }
    // The page of `panel`, the one of the stack shown while the controller is on it.
    QWidget* page(TFM_STRIHFORM::panel panel) const;

    // Escape and the window's close button act as the shown panel's way back.
    void reject() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QWidget* build_question();
    QWidget* build_search();
    QWidget* build_items();
    QWidget* build_save();
    QWidget* build_result();
    QPushButton* add_button(const QString& name, TFM_STRIHFORM::text_entry caption,
                            void (TFM_STRIHFORM::*action)(), QWidget* parent);
    QLineEdit* add_field(const QString& name, QWidget* parent);
    void render();
    void render_items();

    TFM_STRIHFORM& controller_;
    QStackedWidget* pages_ = nullptr;
    QHash<QString, QPushButton*> buttons_;
    QTableWidget* grid_ = nullptr;
    QLineEdit* edt_name_ = nullptr;
    QLineEdit* edt_price_ = nullptr;
    QLabel* lbl_result_ = nullptr;
    bool rendering_ = false;
};

// Shows the dialog modally over `parent` (the active window when none) for a controller already
// opened; true when an item was added.
bool run_strihform_dialog(TFM_STRIHFORM& controller, QWidget* parent = nullptr);
