/*
 * Drives the connection wizard's view through widgets looked up by object name and through
 * synthesized key presses, and checks that the view both mirrors and edits the fields of the
 * TFM_CONNECT it is built on. The fixture builds TDM_BASE first, then the wizard over it with a
 * platform stub whose first callback answers false and whose second records each launched path.
 * Every finished(bool) emission is collected, so each test can check whether the wizard ended and
 * with which result. The tests cover step one's local-file and installer choices, step two's
 * server panel and connect attempt, and the two ways of leaving.
 */
#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "app/tfm_connect.h"
#include "app/tfm_connect_view.h"
#include "support/db_fixture.h"

namespace {

// Keeps only buttons that are shown together with all their ancestors, so widgets of the other
// step drop out; the order is that of findChildren, which the list comparisons below depend on.
QStringList visible_captions(const QWidget& window) {
    QStringList captions;
    for (const QPushButton* button : window.findChildren<QPushButton*>()) {
        if (button->isVisible()) {
            captions << button->text();
        }
    }
    return captions;
}

// EXPECT_NE rather than ASSERT_NE, because gtest's ASSERT macros need a void function; a missing
// button is reported by name and still comes back as nullptr.
QPushButton* button_named(const QWidget& window, const char* name) {
    auto* button = window.findChild<QPushButton*>(name);
    EXPECT_NE(button, nullptr) << name;
    return button;
}

// A missing label yields a marker text that names it, so the failed comparison shows which label
// was absent instead of dereferencing null.
QString label_text(const QWidget& window, const char* name) {
    const auto* label = window.findChild<QLabel*>(name);
    return label != nullptr ? label->text() : QString("<no label ") + name + ">";
}

// Keys typed into the field the way the platform delivers them.
void type_into(QLineEdit* edit, const QString& text) {
    // Each character is its own KeyPress with key code 0 and the character as event text, so the
    // line edit inserts it through normal key handling and emits its edit signals.
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(edit, &press);
    }
}

class ConnectViewTest : public ProgramTest {
protected:
    void SetUp() override {
        ProgramTest::SetUp();
        // Built before the wizard because the wizard takes a reference to it.
        base = std::make_unique<TDM_BASE>(state);
        wizard = std::make_unique<TFM_CONNECT>(*base, state, nullptr,
                                               connect_platform{[] { return false; },
                                                                [this](const QString& path) {
                                                                    started << path;
                                                                    return true;
                                                                }});
        QObject::connect(wizard.get(), &TFM_CONNECT::finished, [this](bool success) { results << success; });
    }

    // Declared before wizard, so members are destroyed in reverse and the wizard goes before the
    // base it references.
    std::unique_ptr<TDM_BASE> base;
    std::unique_ptr<TFM_CONNECT> wizard;
    QStringList started;
    QList<bool> results;
};

TEST_F(ConnectViewTest, StepOneOffersTheLocalFileTheSchemaNameAndTheServerSetup) {
    // An empty file of this name in exe_dir; the install button is expected to launch exactly this
    // path through the recording callback.
    QFile setup(QDir(state.exe_dir).filePath("MySQL_Setup.exe"));
    ASSERT_TRUE(setup.open(QIODevice::WriteOnly));
    // FormShow runs before the view is built on the wizard, so the view starts from the prepared
    // state.
    wizard->FormShow();
    TFM_CONNECT_View view(*wizard);
    view.show();

    EXPECT_EQ(view.windowTitle(), "Brisola - Подключение к БД");
    EXPECT_EQ(label_text(view, "lbl_step"), "Шаг 1");
    EXPECT_EQ(label_text(view, "lbl_step_title"), "Имя базы данных");
    EXPECT_EQ(label_text(view, "lbl_mysql_missing"),
              "Используется для постоянной работы с программой, но не был обнаружен.\nВыполните установку");
    // Four visible buttons in this order; step two's connect and settings buttons must be hidden
    // here.
    EXPECT_EQ(visible_captions(view), (QStringList{"Локальная база SQLite", "Установить", "Выход", "Далее"}));

    type_into(view.findChild<QLineEdit*>("edt_base_name"), "cafe");
    // Typing into the field writes straight through to the wizard's field.
    EXPECT_EQ(wizard->base_name, "cafe");

    button_named(view, "btn_install")->click();
    EXPECT_EQ(started, QStringList{setup.fileName()});

    // A local file that cannot be opened: the operator reads why and stays in the wizard.
    state.exe_dir += "/no/such/folder";
    button_named(view, "btn_sqlite")->click();
    // ASSERT before front(), so front() is never called on an empty list.
    ASSERT_EQ(dialogs->shown().size(), 1);
    EXPECT_TRUE(dialogs->shown().front().startsWith("Ошибка при подключении к БД: "));
    EXPECT_TRUE(results.isEmpty());
    EXPECT_TRUE(view.isVisible());
}

// The server fields are set before the view exists, so the view must read them when it is built.
TEST_F(ConnectViewTest, StepTwoEditsTheServerFieldsAndConnectsWithThem) {
    wizard->FormShow();
    wizard->server = "127.0.0.1";
    wizard->server_port = "3306";
    wizard->base_user_name = "root";
    TFM_CONNECT_View view(*wizard);
    view.show();
    // Next moves the wizard to step two; the local-file and install buttons then give way to
    // connect and settings.
    button_named(view, "btn_next")->click();

    EXPECT_EQ(label_text(view, "lbl_step"), "Шаг 2");
    EXPECT_EQ(label_text(view, "lbl_step_title"), "Создание базы данных");
    EXPECT_EQ(visible_captions(view),
              (QStringList{"Подключиться", "Параметры подключения", "Выход", "Далее"}));
    auto* panel = view.findChild<QFrame*>("pnl_connection_settings");
    ASSERT_NE(panel, nullptr);
    // The connection panel stays hidden until the settings button toggles it.
    EXPECT_FALSE(panel->isVisible());
    button_named(view, "btn_connection_settings")->click();
    EXPECT_TRUE(panel->isVisible());

    auto* server = view.findChild<QLineEdit*>("edt_server");
    auto* password = view.findChild<QLineEdit*>("edt_base_user_pass");
    ASSERT_NE(server, nullptr);
    ASSERT_NE(password, nullptr);
    EXPECT_EQ(server->text(), "127.0.0.1");
    EXPECT_EQ(view.findChild<QLineEdit*>("edt_base_user_name")->text(), "root");
    EXPECT_EQ(password->echoMode(), QLineEdit::Password);
    type_into(password, "s3cret");
    EXPECT_EQ(wizard->base_user_pass, "s3cret");

    // Nothing listens on port 1: the attempt is refused at once and the panel stays for correction.
    QLineEdit* port = view.findChild<QLineEdit*>("edt_server_port");
    // Cleared first so the typed "1" replaces "3306" rather than appending to it.
    port->clear();
    type_into(port, "1");
    EXPECT_EQ(wizard->server_port, "1");
    button_named(view, "btn_connect")->click();
    ASSERT_EQ(dialogs->shown().size(), 1);
    EXPECT_TRUE(dialogs->shown().front().startsWith("Ошибка при подключении к БД: "));
    EXPECT_TRUE(panel->isVisible());
    EXPECT_TRUE(results.isEmpty());
}

TEST_F(ConnectViewTest, ExitAndEscapeCloseWithoutADatabase) {
    // Runs both closing paths on the same wizard, with a fresh view and an emptied results list
    // each time; Escape relies on QDialog rejecting on that key.
    for (const bool by_escape : {false, true}) {
        results.clear();
        TFM_CONNECT_View view(*wizard);
        view.show();
        if (by_escape) {
            QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QCoreApplication::sendEvent(&view, &escape);
        } else {
            button_named(view, "btn_exit")->click();
        }
        // Exactly one finished(false) per close, and the dialog ends Rejected and hidden.
        EXPECT_EQ(results, QList<bool>{false}) << by_escape;
        EXPECT_EQ(view.result(), QDialog::Rejected);
        EXPECT_FALSE(view.isVisible());
    }
}

}  // namespace
