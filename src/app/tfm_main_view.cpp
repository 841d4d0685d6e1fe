/*
 * Builds the main screen's widgets once and keeps them in step with TFM_MAIN. Each changed signal
 * makes render copy every rendered field into the widgets, rebuild the role buttons and lay
 * everything out again. Input flows the other way: pad keys, menu buttons and role buttons call
 * the controller's methods. An event filter on the view, the code field and the no-internet label
 * routes clicks, F1, role-panel keys, Enter and typed text to it. Show, hide and activation events
 * report back through screen_visible and FormActivate.
 */
#include "app/tfm_main_view.h"

#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/tfm_main_layout.h"
#include "app/window_mode_view.h"
#include "data/diag_log.h"
#include "ui/touch_style_view.h"

namespace {
constexpr int kPromptHeight = 60;
constexpr int kEditHeight = 50;
constexpr int kMenuButtonWidth = 220;
constexpr int kMenuButtonHeight = 56;
// The closed menu's buttons are placed this far past the right edge rather than hidden, so their
// visibility still reflects the controller's flags.
constexpr int kMenuHiddenOffset = 450;

// The label is parented, so Qt deletes it with the view.
QLabel* label(QWidget* parent, const QString& name, const QString& text = QString()) {
    auto* result = new QLabel(text, parent);
    result->setObjectName(name);
    result->setFont(touch_font(11));
    return result;
}
}  // namespace

TFM_MAIN_View::TFM_MAIN_View(TFM_MAIN& controller, QWidget* parent)
    : QWidget(parent), controller_(controller) {
    setObjectName("TFM_MAIN");
    setWindowTitle(TFM_MAIN::kCaption);
    // The widgets must exist before the first render, and that render shows the controller's
    // current state before any changed signal arrives.
    build();
    connect(&controller_, &TFM_MAIN::changed, this, &TFM_MAIN_View::render);
    // A mode change while the screen is hidden is not applied here.
    connect(&controller_, &TFM_MAIN::window_mode_changed, this, [this] {
        if (isVisible()) {
            apply_window_mode(this);
        }
    });
    render();
}

void TFM_MAIN_View::build() {
    pnl_calc_ = new QFrame(this);
    pnl_calc_->setObjectName("pnl_calc");
    pnl_calc_->setFrameShape(QFrame::StyledPanel);
    prompt_ = label(pnl_calc_, "lbl_prompt", "Для входа проведите картой или\nвведите пароль");
    prompt_->setAlignment(Qt::AlignCenter);
    prompt_->setFont(touch_font(13));
    code_edit_ = new QLineEdit(pnl_calc_);
    code_edit_->setObjectName("edt_code");
    code_edit_->setEchoMode(QLineEdit::Password);
    code_edit_->setAlignment(Qt::AlignCenter);
    code_edit_->setFont(touch_font(20, true));
    // Lets eventFilter see Enter, F1 and typed keys in the field, with watched equal to code_edit_
    // so the controller learns the key came from the field.
    code_edit_->installEventFilter(this);
    // textEdited fires only for user edits, not for render's setText, so copying the text back
    // here cannot loop. No changed signal is raised.
    connect(code_edit_, &QLineEdit::textEdited, this, [this](const QString& text) {
        controller_.code_field = text;
        setWindowFlag(Qt::WindowStaysOnTopHint, false);
    });
    // Laid out on a bare pad only to get the keys' values and captions in order; layout_pad
    // positions the buttons later, using the same order.
    const code_pad_geometry geometry =
        layout_code_pad(QSize(kCodePadSize, kCodePadSize), kPromptHeight, kEditHeight, {});
    for (const pad_key& key : geometry.keys) {
        auto* button = new QPushButton(key.caption, pnl_calc_);
        button->setObjectName("btn_key_" + QString::number(key.value));
        button->setFont(touch_font(key.value == 13 ? 16 : 20, true));
        // A tap on a key leaves the keyboard focus in the code field.
        button->setFocusPolicy(Qt::NoFocus);
        const int value = key.value;
        connect(button, &QPushButton::clicked, this, [this, value] {
            controller_.press_key(value);
            code_edit_->setFocus();
        });
        pad_keys_.append(button);
    }

    div_interface_btn_ = new QFrame(this);
    div_interface_btn_->setObjectName("div_interface_btn");
    // Holds the role buttons that render deletes and re-creates on every change.
    div_interface_btn_->setLayout(new QVBoxLayout);

    menu_toggle_ = new QPushButton("Меню", this);
    menu_toggle_->setObjectName("pnl_menu");
    menu_toggle_->setFocusPolicy(Qt::NoFocus);
    menu_toggle_->setFont(touch_font(14, true));
    connect(menu_toggle_, &QPushButton::clicked, &controller_, &TFM_MAIN::toggle_menu);
    // The order of these calls is the order in which layout_menu stacks the buttons.
    menu_button("btn_close", "Закрыть", &TFM_MAIN::press_close);
    btn_sync_ = menu_button("btn_sync", "Синхронизация", &TFM_MAIN::press_sync);
    btn_settings_ = menu_button("btn_settings", "Настройки", &TFM_MAIN::press_settings);
    menu_button("btn_support", "Поддержка", &TFM_MAIN::press_support);
    btn_urv_ = menu_button("btn_urv", "УРВ", &TFM_MAIN::press_urv);
    btn_cook_ = menu_button("btn_cook", "Готовые блюда", &TFM_MAIN::press_cooked);
    btn_chat_ = menu_button("btn_chat", "Чат", &TFM_MAIN::press_chat);

    lbl_https_ = label(this, "lbl_https", "  HTTPS");
    lbl_no_internet_ = label(this, "lbl_no_internet", "НЕТ СВЯЗИ С \"ОБЛАКОМ\"!");
    lbl_no_internet_->setStyleSheet("color: #c00000; font-weight: bold;");
    lbl_no_internet_->installEventFilter(this);
    code_help_ = new QPushButton("?", pnl_calc_);
    code_help_->setObjectName("img_code_help");
    code_help_->setFocusPolicy(Qt::NoFocus);
    connect(code_help_, &QPushButton::clicked, &controller_, &TFM_MAIN::press_code_help);
    lbl_prebeta_ = label(this, "lbl_prebeta", "ПреБетта сервер");
    lbl_disk_ = label(this, "lbl_disk");
    lbl_disk_->setStyleSheet("color: #c00000;");
    lbl_outlet_ = label(this, "lbl_outlet");
    lbl_workplace_ = label(this, "lbl_workplace");
    lbl_version_ = label(this, "lbl_version");
    lbl_info_ = label(this, "lbl_info");
    lbl_contacts_ = label(this, "lbl_contacts");
    progress_ = new QProgressBar(this);
    progress_->setObjectName("pb_sync");
    progress_->setTextVisible(false);
    lbl_pb_ = label(this, "lbl_pb");
    lbl_pb_->setAlignment(Qt::AlignCenter);
    lbl_last_sync_ = label(this, "lbl_last_sync");
    diag_list_ = new QListWidget(this);
    diag_list_->setObjectName("diag_list");
    // Mirrors the shared diagnostic list: it is preloaded with the existing lines, each new line
    // is appended and scrolled to, and it is emptied on cleared. A double-click clears the shared
    // list itself, which in turn empties this widget through cleared.
    diag_list_->addItems(DiagList::instance().lines());
    connect(&DiagList::instance(), &DiagList::line_added, diag_list_, [this](const QString& line) {
        diag_list_->addItem(line);
        diag_list_->scrollToBottom();
    });
    connect(&DiagList::instance(), &DiagList::cleared, diag_list_, &QListWidget::clear);
    connect(diag_list_, &QListWidget::itemDoubleClicked, this, [] { DiagList::instance().clear(); });
    // The view also filters its own events, so keys arriving while the view itself has focus take
    // the same route as keys in the code field.
    installEventFilter(this);
}

QPushButton* TFM_MAIN_View::menu_button(const QString& name, const QString& caption,
                                        void (TFM_MAIN::*action)()) {
    auto* button = new QPushButton(caption, this);
    button->setObjectName(name);
    button->setFocusPolicy(Qt::NoFocus);
    button->setFont(touch_font(14, true));
    connect(button, &QPushButton::clicked, &controller_, action);
    // Only buttons made here are stacked by layout_menu; the "Меню" toggle stays outside the list.
    menu_buttons_.append(button);
    return button;
}

void TFM_MAIN_View::render() {
    // Avoids rewriting the field, and so its cursor and undo history, when it already matches.
    if (code_edit_->text() != controller_.code_field) {
        code_edit_->setText(controller_.code_field);
    }
    pnl_calc_->setVisible(controller_.code_pad_visible);
    div_interface_btn_->setVisible(controller_.role_panel_visible);
    QLayout* roles = div_interface_btn_->layout();
    // takeAt returns null once the layout is empty, which ends the loop. Each item and its button
    // are deleted before the list is rebuilt from controller_.roles.
    while (QLayoutItem* item = roles->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (const role_entry& role : controller_.roles) {
        auto* button = new QPushButton(role.interface_name, div_interface_btn_);
        button->setMinimumSize(300, 60);
        const int code = role.interface_code;
        connect(button, &QPushButton::clicked, &controller_, [this, code] { controller_.choose_role(code); });
        roles->addWidget(button);
    }
    btn_sync_->setVisible(controller_.sync_visible);
    btn_settings_->setVisible(controller_.settings_visible);
    btn_urv_->setVisible(controller_.urv_visible);
    btn_cook_->setVisible(controller_.cook_visible);
    btn_chat_->setVisible(controller_.chat_visible);
    // A badge of "3" gives "Чат (3)"; an empty badge gives the plain caption.
    btn_chat_->setText(controller_.chat_badge.isEmpty() ? "Чат" : "Чат (" + controller_.chat_badge + ")");
    lbl_https_->setVisible(controller_.https_visible);
    lbl_no_internet_->setVisible(controller_.no_internet_visible);
    lbl_prebeta_->setVisible(controller_.prebeta_visible);
    lbl_disk_->setText(controller_.disk.warning_text);
    lbl_disk_->setVisible(controller_.disk.show_warning);
    lbl_outlet_->setText("Торговая точка\n" + controller_.outlet_name);
    lbl_workplace_->setText("Рабочее место\n" + controller_.workplace_name);
    lbl_version_->setText(controller_.version_label);
    lbl_info_->setText(controller_.info_label);
    lbl_contacts_->setText(controller_.partner_text.isEmpty() ? controller_.contact_text
                                                              : "Ваш партнёр:\n" + controller_.partner_text);
    progress_->setVisible(controller_.progress_visible);
    progress_->setMaximum(controller_.progress_max);
    progress_->setValue(controller_.progress_value);
    lbl_pb_->setVisible(controller_.progress_visible);
    lbl_pb_->setText(controller_.progress_label);
    lbl_last_sync_->setText(controller_.last_sync_text);
    diag_list_->setVisible(controller_.diag_list_visible);
    // Layout comes after the visibility updates, because layout_menu skips the buttons that render
    // has just hidden.
    layout_menu();
    layout_pad();
}

// The pad is centred on the view, and the role panel is centred horizontally from its size hint,
// at kRolePanelTop.
void TFM_MAIN_View::layout_pad() {
    const code_pad_geometry g =
        layout_code_pad(size(), kPromptHeight, kEditHeight, div_interface_btn_->sizeHint());
    pnl_calc_->setGeometry(g.pad);
    prompt_->setGeometry(g.prompt);
    code_edit_->setGeometry(g.edit.adjusted(2, 2, -2, -2));
    code_help_->setGeometry(g.prompt.right() - 30, g.prompt.top() + 2, 28, 28);
    // The bound on both sizes keeps a mismatch between the button list and the key list from
    // indexing past either.
    for (int i = 0; i < pad_keys_.size() && i < g.keys.size(); ++i) {
        pad_keys_[i]->setGeometry(g.keys[i].rect);
    }
    div_interface_btn_->move(g.role_panel);
    // Resizes the panel to fit its current buttons; centring used the size hint taken before this.
    div_interface_btn_->adjustSize();
    const int w = width();
    const int h = height();
    lbl_https_->setGeometry(10, 10, 100, 24);
    lbl_prebeta_->setGeometry(120, 10, 200, 24);
    lbl_no_internet_->setGeometry(10, 40, 400, 24);
    lbl_disk_->setGeometry(10, h - 130, w - 20, 24);
    lbl_outlet_->setGeometry(10, 80, 300, 44);
    lbl_workplace_->setGeometry(10, 130, 300, 44);
    // Room for the partner panel's name, phone and e-mail lines; short contact lines sit at its foot.
    lbl_contacts_->setGeometry(10, h - 240, 400, 200);
    lbl_contacts_->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
    lbl_version_->setGeometry(w - 410, h - 70, 400, 24);
    lbl_info_->setGeometry(w - 410, h - 44, 400, 40);
    progress_->setGeometry((w - 390) / 2, h - 60, 390, 20);
    lbl_pb_->setGeometry((w - 390) / 2, h - 86, 390, 24);
    lbl_last_sync_->setGeometry(10, 180, 400, 44);
    diag_list_->setGeometry(w - 510, 80, 500, h - 200);
}

// Open: a column under "Меню" against the right edge; closed: out of sight past it.
void TFM_MAIN_View::layout_menu() {
    // On a view 1024 wide the toggle spans x 794-1013 and its bottom is 65, so buttons start at y
    // 67. They sit at x 804 when open and x 1474 when closed.
    menu_toggle_->setGeometry(width() - kMenuButtonWidth - 10, 10, kMenuButtonWidth, kMenuButtonHeight);
    int top = menu_toggle_->geometry().bottom() + 2;
    const int left = controller_.menu_open ? width() - kMenuButtonWidth : width() + kMenuHiddenOffset;
    for (QPushButton* button : menu_buttons_) {
        // A hidden button takes no slot, so the visible ones stay packed without gaps.
        if (!button->isVisibleTo(this)) {
            continue;
        }
        button->setGeometry(left, top, kMenuButtonWidth, kMenuButtonHeight);
        top += kMenuButtonHeight + 1;
    }
}

// Checks run in order: a click on the no-internet label, then F1, then keys the role panel takes,
// then Enter, then any other key with text.
bool TFM_MAIN_View::eventFilter(QObject* watched, QEvent* event) {
    if (watched == lbl_no_internet_ && event->type() == QEvent::MouseButtonRelease) {
        controller_.press_no_internet_help();
        return true;
    }
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_F1) {
            controller_.press_help();
            return true;
        }
        if (controller_.role_panel_key(key->key())) {
            return true;
        }
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        if (enter) {
            // The field's text is copied first so the controller submits exactly what is shown.
            controller_.code_field = code_edit_->text();
            controller_.key_typed(QString(), true, watched == code_edit_);
            code_edit_->setFocus();
            return true;
        }
        // Other typed text is reported but not consumed, so the line edit still inserts the
        // character.
        if (!key->text().isEmpty()) {
            controller_.key_typed(key->text(), false, watched == code_edit_);
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TFM_MAIN_View::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layout_menu();
    layout_pad();
}

// The view re-reports visibility on each show and hide, and puts the focus back in the code field.
void TFM_MAIN_View::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    controller_.screen_visible = true;
    code_edit_->setFocus();
}

void TFM_MAIN_View::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    controller_.screen_visible = false;
}

void TFM_MAIN_View::mousePressEvent(QMouseEvent* event) {
    // Only presses that reach the view itself, outside any child that takes them, count as touches
    // beside the panel; both the press position and the panel geometry are in view coordinates.
    if (div_interface_btn_->isVisible() && !div_interface_btn_->geometry().contains(event->pos())) {
        controller_.touched_beside_role_panel();
    }
    QWidget::mousePressEvent(event);
}

void TFM_MAIN_View::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // Only gaining activation calls FormActivate; losing it does nothing.
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) {
        controller_.FormActivate();
    }
}
