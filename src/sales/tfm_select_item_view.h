#pragma once

#include <QDialog>

#include "sales/tfm_select_item.h"

class QLineEdit;
class QPushButton;
class QTableWidget;

// The item picker's window: the search field, the list of items and the buttons "Вверх", "Вниз",
// "Выбрать" and "Отмена". It renders TFM_SELECT_ITEM, forwards touches and typing to it and closes
// when the controller is done.
class TFM_SELECT_ITEM_View : public QDialog {
    Q_OBJECT
public:
    explicit TFM_SELECT_ITEM_View(TFM_SELECT_ITEM& controller, QWidget* parent = nullptr);

    // The list's column titles.
    static QStringList columns();

    QPushButton* button(const QString& name) const;

    // Escape and the window's close button act as "Отмена".
    void reject() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QPushButton* add_button(const QString& name, const QString& caption, void (TFM_SELECT_ITEM::*action)());
    void render();
    void render_current();

    TFM_SELECT_ITEM& controller_;
    QLineEdit* edt_search_ = nullptr;
    QTableWidget* grid_ = nullptr;
    bool rendering_ = false;
};

// Shows the picker modally over `parent` (the active window when none); the list is the one the
// controller has loaded. True when an item was chosen: its id and name are the controller's
// chosen_id() and chosen_name().
bool run_select_item_dialog(TFM_SELECT_ITEM& controller, QWidget* parent = nullptr);
