#include "app/tfm_login_view.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
QLineEdit* field(QWidget* parent, const QString& name, const QString& hint) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setPlaceholderText(hint);
    edit->setMinimumHeight(40);
    return edit;
}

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
    remember_->setChecked(controller_.remember);
    enter_ = button(this, "btn_enter", "Вход");
    enter_->setDefault(true);
    QPushButton* exit = button(this, "btn_exit", "Выход");
    QPushButton* support = button(this, "btn_support", "Поддержка");

    auto* form = new QFormLayout;
    form->addRow(new QLabel("Логин \"Рабочего места\"", this), workplace_login_);
    form->addRow(new QLabel("Логин \"Личного кабинета Brisola\"", this), account_login_);
    form->addRow(new QLabel("Пароль \"Рабочего места\"", this), workplace_password_);
    form->addRow(remember_);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(support);
    buttons->addStretch();
    buttons->addWidget(exit);
    buttons->addWidget(enter_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);

    connect(enter_, &QPushButton::clicked, this, [this] {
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

void TFM_LOGIN_View::take_fields() {
    controller_.workplace_login = workplace_login_->text();
    controller_.account_login = account_login_->text();
    controller_.workplace_password = workplace_password_->text();
    controller_.remember = remember_->isChecked();
}

bool run_login_dialog(CloudSignIn& cloud, QWidget* parent) {
    TFM_LOGIN controller(cloud);
    TFM_LOGIN_View view(controller, parent);
    return view.exec() == QDialog::Accepted;
}
