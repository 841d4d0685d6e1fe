/*
 * Builds the database-connection wizard as a thin view over a TFM_CONNECT controller. Button
 * clicks go to the controller's press_* slots, and typing writes straight into the controller's
 * string members through pointers-to-member. Every changed signal re-runs render, which copies the
 * step, the visibility of both panels and every field value back onto the widgets. The two pages
 * sit in one stacked widget chosen by the controller's step. The dialog ends only when the
 * controller emits finished, and run_connect_dialog runs it modally.
 */
#include "app/tfm_connect_view.h"

#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {
// Caption pair shown above a page; kSteps is indexed by the page number render computes, so it
// needs one entry per page of pages_, in the same order.
struct step_caption {
    const char* number;
    const char* title;
};
const step_caption kSteps[] = {{"Шаг 1", "Имя базы данных"}, {"Шаг 2", "Создание базы данных"}};

// autoDefault is turned off so Enter does not press whichever button has focus; only the button
// made default ("Далее") answers it.
QPushButton* button(QWidget* parent, const QString& name, const QString& caption) {
    auto* result = new QPushButton(caption, parent);
    result->setObjectName(name);
    result->setMinimumHeight(48);
    result->setAutoDefault(false);
    return result;
}

QLabel* label(QWidget* parent, const QString& name, const QString& text) {
    auto* result = new QLabel(text, parent);
    result->setObjectName(name);
    return result;
}
}  // namespace

TFM_CONNECT_View::TFM_CONNECT_View(TFM_CONNECT& controller, QWidget* parent)
    : QDialog(parent), controller_(controller) {
    setObjectName("TFM_CONNECT");
    setWindowTitle(TFM_CONNECT::kCaption);
    setMinimumWidth(520);
    // Left empty here; render fills both caption labels from kSteps.
    step_ = label(this, "lbl_step", {});
    QFont bold = step_->font();
    bold.setBold(true);
    step_->setFont(bold);
    step_title_ = label(this, "lbl_step_title", {});
    pages_ = new QStackedWidget(this);

    // Step 1: the kind of database and the server's schema name.
    auto* first = new QWidget(pages_);
    QPushButton* sqlite = button(first, "btn_sqlite", "Локальная база SQLite");
    mysql_missing_ = new QFrame(first);
    mysql_missing_->setObjectName("pnl_mysql_missing");
    mysql_missing_->setFrameShape(QFrame::StyledPanel);
    QLabel* missing_text = label(mysql_missing_, "lbl_mysql_missing",
                                 QString(TFM_CONNECT::kMysqlMissingText).replace("\r\n", "\n"));
    missing_text->setWordWrap(true);
    QPushButton* install = button(mysql_missing_, "btn_install", "Установить");
    auto* missing_layout = new QVBoxLayout(mysql_missing_);
    missing_layout->addWidget(missing_text);
    missing_layout->addWidget(install, 0, Qt::AlignRight);
    auto* first_layout = new QVBoxLayout(first);
    first_layout->addWidget(sqlite);
    // field also registers the edit in fields_, so render keeps it equal to the controller's
    // base_name.
    first_layout->addWidget(field("edt_base_name", &TFM_CONNECT::base_name));
    first_layout->addWidget(mysql_missing_);
    first_layout->addStretch();
    pages_->addWidget(first);

    // Step 2: the server and the credentials, behind their own panel.
    auto* second = new QWidget(pages_);
    QPushButton* connect_button = button(second, "btn_connect", "Подключиться");
    QPushButton* toggle = button(second, "btn_connection_settings", "Параметры подключения");
    connection_settings_ = new QFrame(second);
    connection_settings_->setObjectName("pnl_connection_settings");
    auto* form = new QFormLayout(connection_settings_);
    form->addRow("Порт", field("edt_server_port", &TFM_CONNECT::server_port));
    form->addRow("Сервер", field("edt_server", &TFM_CONNECT::server));
    QLineEdit* password = field("edt_base_user_pass", &TFM_CONNECT::base_user_pass);
    // Only the display is masked; the controller's base_user_pass receives the typed text as is.
    password->setEchoMode(QLineEdit::Password);
    form->addRow("Пароль", password);
    form->addRow("Пользователь", field("edt_base_user_name", &TFM_CONNECT::base_user_name));
    auto* second_buttons = new QHBoxLayout;
    second_buttons->addWidget(connect_button);
    second_buttons->addWidget(toggle);
    auto* second_layout = new QVBoxLayout(second);
    second_layout->addLayout(second_buttons);
    second_layout->addWidget(connection_settings_);
    second_layout->addStretch();
    pages_->addWidget(second);

    QPushButton* exit = button(this, "btn_exit", "Выход");
    QPushButton* next = button(this, "btn_next", "Далее");
    // Enter in the dialog presses "Далее", because no other button is default or auto-default.
    next->setDefault(true);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(exit);
    bottom->addWidget(next);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(step_);
    layout->addWidget(step_title_);
    layout->addWidget(pages_);
    layout->addLayout(bottom);

    connect(sqlite, &QPushButton::clicked, &controller_, &TFM_CONNECT::press_sqlite);
    connect(install, &QPushButton::clicked, &controller_, &TFM_CONNECT::press_install);
    connect(connect_button, &QPushButton::clicked, &controller_, &TFM_CONNECT::press_connect);
    connect(toggle, &QPushButton::clicked, &controller_, &TFM_CONNECT::toggle_connection_settings);
    connect(exit, &QPushButton::clicked, &controller_, &TFM_CONNECT::press_exit);
    connect(next, &QPushButton::clicked, &controller_, &TFM_CONNECT::press_next);
    // The whole view is redrawn on every controller change, so the widgets never hold state of
    // their own.
    connect(&controller_, &TFM_CONNECT::changed, this, &TFM_CONNECT_View::render);
    // The only place the dialog ends: finished(true) becomes Accepted, which run_connect_dialog
    // turns into its return value.
    connect(&controller_, &TFM_CONNECT::finished, this,
            [this](bool success) { done(success ? Accepted : Rejected); });
    // First render before the dialog is shown, so it opens on the controller's current step and
    // values instead of empty labels.
    render();
}

// Typing goes straight into the controller, so every button acts on what is shown.
QLineEdit* TFM_CONNECT_View::field(const QString& name, QString TFM_CONNECT::*target) {
    auto* edit = new QLineEdit(this);
    edit->setObjectName(name);
    edit->setMinimumHeight(40);
    // textEdited fires for user edits only, not for setText, so render writing a value back does
    // not loop into the controller.
    connect(edit, &QLineEdit::textEdited, this,
            [this, target](const QString& text) { controller_.*target = text; });
    // The pair is kept for render, which uses the member pointer to read the matching controller
    // field.
    fields_.append({edit, target});
    return edit;
}

void TFM_CONNECT_View::render() {
    // Only step 2 selects the second page; step 1 or any other value shows the first page, e.g.
    // step 3 gives page 0.
    const int page = controller_.step == 2 ? 1 : 0;
    step_->setText(kSteps[page].number);
    step_title_->setText(kSteps[page].title);
    pages_->setCurrentIndex(page);
    mysql_missing_->setVisible(controller_.mysql_missing_visible);
    connection_settings_->setVisible(controller_.connection_settings_visible);
    for (const auto& [edit, target] : fields_) {
        // Text is rewritten only when it differs, because setText moves the cursor and clears undo
        // history in the field being typed in.
        if (edit->text() != controller_.*target) {
            edit->setText(controller_.*target);
        }
    }
}

void TFM_CONNECT_View::reject() {
    // QDialog::reject is not called, so Escape or the close button leaves the dialog open until
    // the controller emits finished.
    controller_.press_exit();
}

bool run_connect_dialog(TFM_CONNECT& controller, QWidget* parent) {
    // The view lives only for this exec; the controller outlives it and keeps whatever was
    // entered.
    TFM_CONNECT_View view(controller, parent);
    return view.exec() == QDialog::Accepted;
}
