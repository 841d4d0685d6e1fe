/*
 * Builds the login dialog over a TFM_LOGIN controller. Unlike the connect wizard, values reach the
 * controller only when "Вход" is pressed, through take_fields, and the controller's changed signal
 * only drives whether "Вход" is enabled. Releasing the mouse on any of the three fields opens the
 * on-screen keyboard through edit_text, titled with that field's caption. Escape and the close
 * button use QDialog's own reject, closing with Rejected without calling press_exit.
 * run_login_dialog owns the controller and the view for one modal run.
 */
#include "app/tfm_login_view.h"

#include <QCheckBox>
#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/dialogs.h"

namespace {
QLineEdit* field(QWidget* parent, const QString& name, const QString& hint) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setPlaceholderText(hint);
    edit->setMinimumHeight(40);
    return edit;
}

// autoDefault is off so Enter presses only "Вход", the default button.
QPushButton* button(QWidget* parent, const QString& name, const QString& caption) {
    auto* result = new QPushButton(caption, parent);
    result->setObjectName(name);
    result->setMinimumHeight(48);
    result->setAutoDefault(false);
    return result;
}
}  // namespace

TFM_LOGIN_View::TFM_LOGIN_View(TFM_LOGIN& controller, QWidget* parent)
    : QDialog(parent), controller_(controller) {
    setObjectName("TFM_LOGIN");
    setWindowTitle("Авторизация");
    setMinimumWidth(480);
    workplace_login_ = field(this, "edt_workplace_login", "Пример: TradePoint");
    account_login_ = field(this, "edt_account_login", "Пример: BrisolaAccount");
    workplace_password_ = field(this, "edt_workplace_password", "Пароль от TradePoint");
    workplace_password_->setEchoMode(QLineEdit::Password);
    remember_ = new QCheckBox("Запомнить", this);
    remember_->setObjectName("chk_remember");
    // Starts from the controller's remember, which it read from the "saveLogin" setting.
    remember_->setChecked(controller_.remember);
    enter_ = button(this, "btn_enter", "Вход");
    enter_->setDefault(true);
    QPushButton* exit = button(this, "btn_exit", "Выход");
    QPushButton* support = button(this, "btn_support", "Поддержка");

    auto* form = new QFormLayout;
    // Each field's caption is also the title of the keyboard a touch on it opens.
    for (const auto& [edit, caption] : {std::pair{workplace_login_, "Логин \"Рабочего места\""},
                                        std::pair{account_login_, "Логин \"Личного кабинета Brisola\""},
                                        std::pair{workplace_password_, "Пароль \"Рабочего места\""}}) {
        form->addRow(new QLabel(caption, this), edit);
        // The caption is keyed by its edit; eventFilter reacts only to objects found in this map.
        field_captions_.insert(edit, QString::fromUtf8(caption));
    }
    form->addRow(remember_);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(support);
    buttons->addStretch();
    buttons->addWidget(exit);
    buttons->addWidget(enter_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);

    for (QLineEdit* edit : {workplace_login_, account_login_, workplace_password_}) {
        // The filter goes on the three edits only, so other widgets never open the keyboard.
        edit->installEventFilter(this);
    }

    connect(enter_, &QPushButton::clicked, this, [this] {
        // take_fields must run first: press_enter validates and uses the controller's copies, not
        // the widgets.
        take_fields();
        controller_.press_enter();
    });
    connect(exit, &QPushButton::clicked, &controller_, &TFM_LOGIN::press_exit);
    connect(support, &QPushButton::clicked, this, &TFM_LOGIN_View::support_requested);
    connect(&controller_, &TFM_LOGIN::changed, this,
            [this] { enter_->setEnabled(controller_.enter_enabled()); });
    connect(&controller_, &TFM_LOGIN::finished, this,
            [this](bool success) { done(success ? Accepted : Rejected); });
}

bool TFM_LOGIN_View::eventFilter(QObject* watched, QEvent* event) {
    const auto caption = field_captions_.constFind(watched);
    // Release, not press, so one tap opens the keyboard once.
    if (event->type() == QEvent::MouseButtonRelease && caption != field_captions_.constEnd()) {
        type_on_keyboard(static_cast<QLineEdit*>(watched), *caption);
    }
    // The event is passed on, so the field still gets its normal click handling.
    return QDialog::eventFilter(watched, event);
}

void TFM_LOGIN_View::type_on_keyboard(QLineEdit* field, const QString& title) {
    const std::optional<QString> typed =
        edit_text({title, field->text(), field->echoMode() == QLineEdit::Password});
    // An empty result (the keyboard was dismissed) leaves the field's text unchanged.
    if (typed) {
        field->setText(*typed);
    }
}

void TFM_LOGIN_View::take_fields() {
    controller_.workplace_login = workplace_login_->text();
    controller_.account_login = account_login_->text();
    controller_.workplace_password = workplace_password_->text();
    controller_.remember = remember_->isChecked();
}

bool run_login_dialog(CloudSignIn& cloud, QWidget* parent,
                      const std::function<void(QWidget* parent)>& open_support) {
    TFM_LOGIN controller(cloud);
    TFM_LOGIN_View view(controller, parent);
    // Without a hook "Поддержка" does nothing; the lambda's reference to open_support stays valid
    // because exec returns before this function does.
    if (open_support) {
        QObject::connect(&view, &TFM_LOGIN_View::support_requested, &view,
                         [&view, &open_support] { open_support(&view); });
    }
    return view.exec() == QDialog::Accepted;
}
