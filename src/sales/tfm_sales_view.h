#pragma once

#include <QHash>
#include <QWidget>
#include <vector>

#include "sales/tfm_sales.h"

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabBar;
class QTableWidget;
class QVBoxLayout;

// The sales screen's widget: the order header and grid with their buttons on the left, the menu on the
// right. Renders TFM_SALES and forwards clicks and keys to it.
class TFM_SALES_View : public QWidget {
    Q_OBJECT
public:
    explicit TFM_SALES_View(TFM_SALES& controller, QWidget* parent = nullptr);

    QPushButton* button(const QString& name) const { return buttons_.value(name); }
    // The menu's tiles and its "Вверх" / "Вниз".
    QFrame* menu_area() const { return pnl_menu_; }
    // The menu's tiles, page by page; hidden ones show no cell or lie beyond the area.
    const QList<QPushButton*>& menu_tiles() const { return menu_tiles_; }
    // Where the tiles are laid out.
    QWidget* tile_area() const { return pnl_tile_area_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void build();
    void render();
    void render_grid();
    void render_tabs();
    void render_menu();
    void render_menu_tiles();
    void render_menu_list();
    void build_menu(QVBoxLayout* right);
    void build_tiles();
    QPushButton* add_menu_tile();
    void layout_menu_tiles();
    QPushButton* add_button(const QString& name, const QString& caption, QWidget* parent);
    bool forward_key(QKeyEvent* event);

    TFM_SALES& controller_;
    QHash<QString, QPushButton*> buttons_;
    QLabel* lbl_caption_ = nullptr;
    QLabel* lbl_price_type_ = nullptr;
    QLabel* lbl_total_ = nullptr;
    QLabel* lbl_time_ = nullptr;
    QLabel* lbl_saving_ = nullptr;
    QLabel* lbl_barcode_ = nullptr;
    QLineEdit* edt_shtrih_ = nullptr;
    QLineEdit* edt_search_ = nullptr;
    QFrame* pnl_search_ = nullptr;
    QFrame* pnl_second_row_ = nullptr;
    QFrame* pnl_menu_ = nullptr;
    QTabBar* pc_orders_ = nullptr;
    QTableWidget* grid_ = nullptr;
    QCheckBox* chk_expanded_ = nullptr;
    QFrame* pnl_tiles_ = nullptr;
    QWidget* pnl_tile_area_ = nullptr;
    QList<QPushButton*> menu_tiles_;
    int laid_tiles_ = 0;           // the tiles that fit the area, from the first
    std::vector<int> tile_cells_;  // the menu cell each tile shows
    QPushButton* btn_up_ = nullptr;
    QPushButton* btn_down_ = nullptr;
    QLabel* lbl_page_ = nullptr;
    QTableWidget* grid_menu_ = nullptr;
    QComboBox* cmb_search_type_ = nullptr;
    QPushButton* btn_menu_type_ = nullptr;
    QLabel* lbl_empty_menu_ = nullptr;
    bool rendering_ = false;
};

// Opens the sales screen modally and returns when it closes; nothing happens while one is open.
// `modal_result` takes the closing result (0 when the screen was not opened).
sales_open_result run_sales_screen(TDM_WORK_BASE& work, const sales_open_args& args,
                                   int* modal_result = nullptr);
