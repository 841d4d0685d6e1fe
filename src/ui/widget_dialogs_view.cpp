/*
 * Implements the dialog service with Qt widgets. Each modal prompt builds its controller on the
 * stack, shows its view with exec(), and reads the answer from the controller once exec() returns.
 * Pop-ups are heap-allocated and non-modal instead: the view owns its controller and deletes
 * itself when closed. popup_stack hands out a position over the main screen for each pop-up and
 * takes it back when its view is destroyed.
 */
#include "ui/widget_dialogs_view.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include "ui/interface_dictionary.h"
#include "ui/scale_weight.h"
#include "ui/tfm_key_board_view.h"
#include "ui/tfm_message_view.h"
#include "ui/tfm_multiple_choose_disc_item_view.h"
#include "ui/tfm_popup_view.h"
#include "ui/tfm_virtual_board_view.h"

namespace {
// Dialogs belong to the window the operator works in, so they open over it.
QWidget* dialog_parent() {
    return QApplication::activeWindow();
}
}  // namespace

bool WidgetDialogs::show_message(const message_request& request) {
    TFM_MESSAGE controller(request, active_interface_dictionary());
    TFM_MESSAGE_View view(controller, dialog_parent());
    view.exec();
    return controller.result();
}

QString WidgetDialogs::ask_keypad(const keypad_request& request) {
    TFM_KEY_BOARD controller(request, read_scale_weight);
    TFM_KEY_BOARD_View view(controller, dialog_parent());
    view.exec();
    // A keypad closed without finishing returns the initial value unchanged.
    return controller.finished() ? controller.result() : request.initial;
}

QString WidgetDialogs::ask_text(const QString& title) {
    TFM_VIRTUAL_BOARD controller(title, active_interface_dictionary());
    TFM_VIRTUAL_BOARD_View view(controller, dialog_parent());
    view.exec();
    // Closing gives an empty result, so here an accepted empty text and a closed dialog look the
    // same; edit_text() tells them apart.
    return controller.result();
}

std::optional<QString> WidgetDialogs::edit_text(const text_request& request) {
    TFM_VIRTUAL_BOARD controller(request.title, active_interface_dictionary());
    // Everything is set before the view exists, because the view reads password mode and captions
    // only in its constructor.
    controller.set_field(request.initial);
    controller.set_password(request.password);
    controller.set_captions(request.accept_caption, request.close_caption);
    TFM_VIRTUAL_BOARD_View view(controller, dialog_parent());
    view.exec();
    // nullopt when the dialog was closed; an accepted empty text still gives an empty string.
    return controller.accepted() ? std::optional<QString>(controller.result()) : std::nullopt;
}

std::optional<int> WidgetDialogs::choose_row(const row_choice_request& request) {
    TFM_MULTIPLE_CHOOSE_DISC_ITEM controller(request);
    TFM_MULTIPLE_CHOOSE_DISC_ITEM_View view(controller, dialog_parent());
    view.exec();
    return controller.result();
}

void WidgetDialogs::show_popup(const QString& title, const QString& text) {
    auto* popup = new TFM_POPUP(title, text);
    auto* view = new TFM_POPUP_View(*popup);
    // The controller is parented to the view, so it is deleted together with the view.
    popup->setParent(view);
    view->setAttribute(Qt::WA_DeleteOnClose);
    view->setGeometry(popups_.place(main_screen()));
    // Every destroyed pop-up releases its slot, however it was closed.
    connect(view, &QObject::destroyed, this, [this] { popups_.release(); });
    view->show();
}

QRect WidgetDialogs::main_screen() const {
    if (main_window_) {
        return main_window_->frameGeometry();
    }
    const QScreen* screen = QGuiApplication::primaryScreen();
    // With no main window and no screen, the pop-ups are placed within a 1024 × 768 area.
    return screen ? screen->geometry() : QRect(0, 0, 1024, 768);
}
