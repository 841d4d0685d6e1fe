/*
 * Runs the database connection wizard. connectForm first tries the stored settings silently; when
 * that fails, FormShow prepares the wizard and the press_* handlers, called from the dialog, set
 * base_type, retry try_connect and emit finished. State the view has to show is announced with
 * changed(). The platform hooks let the server check and the setup launch be replaced.
 */
#include "app/tfm_connect.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include "data/app_state.h"
#include "data/c_base.h"
#include "data/diag_log.h"
#include "data/dialect.h"
#include "data/settings_store.h"
#include "data/tdm_base.h"
#include "ui/dialogs.h"
#include "ui/tfm_logo.h"

namespace {
const QString kDefaultBaseName = QStringLiteral("brisola");
}  // namespace

bool platform_mysql_found() {
    // The server programs live in sbin, which an operator's PATH often lacks.
    const QStringList folders = {"/usr/sbin", "/usr/local/sbin", "/usr/bin", "/usr/local/bin"};
    // Each program name is looked up on PATH and then in the fixed folders; the first hit ends the
    // search.
    for (const char* program : {"mariadbd", "mysqld"}) {
        if (!QStandardPaths::findExecutable(program).isEmpty() ||
            !QStandardPaths::findExecutable(program, folders).isEmpty()) {
            return true;
        }
    }
    return false;
}

bool platform_start_program(const QString& path) {
    // The program is started in its own folder, with no arguments.
    return QProcess::startDetached(path, {}, QFileInfo(path).absolutePath());
}

TFM_CONNECT::TFM_CONNECT(TDM_BASE& base, app_state& state, TFM_LOGO* logo, connect_platform platform,
                         QObject* parent)
    : QObject(parent), base_(base), state_(state), logo_(logo), platform_(std::move(platform)) {
    // Unset hooks fall back to the real ones, so both members can be called afterwards.
    if (!platform_.mysql_found) {
        platform_.mysql_found = platform_mysql_found;
    }
    if (!platform_.start_program) {
        platform_.start_program = platform_start_program;
    }
}

bool TFM_CONNECT::mysql_found() const {
    return platform_.mysql_found();
}

bool TFM_CONNECT::connectForm(const dialog_runner& dialog) {
    // base_type is written only after a connection succeeded, so on a first start it is empty and
    // try_connect fails into the wizard.
    state_.base_type = read_setting("base_type");
    read_fields();
    if (try_connect()) {
        return true;
    }
    FormShow();
    return dialog && dialog(*this);
}

void TFM_CONNECT::read_fields() {
    // The documented defaults come with the settings; the password's is the deployment's.
    base_user_name = read_setting("base_user_name");
    base_user_pass = read_setting("base_user_pass");
    base_name = read_setting("base_name");
    server = read_setting("server");
    server_port = read_setting("server_port");
}

bool TFM_CONNECT::try_connect() {
    // No kind chosen yet: MySQL is preset, the missing-server panel is flagged when no server is
    // found, and the attempt fails without connecting.
    if (state_.base_type.isEmpty()) {
        state_.base_type = "mysql";
        mysql_missing_visible = !mysql_found();
        emit changed();
        return false;
    }
    if (base_name.isEmpty()) {
        base_name = kDefaultBaseName;
    }
    if (is_mysql(state_.base_type)) {
        return connect_mysql();
    }
    if (is_sqlite(state_.base_type)) {
        return connect_sqlite();
    }
    return false;
}

bool TFM_CONNECT::connect_mysql() {
    const bool connected =
        base_.connectToDB("mysql", base_user_name, server_port, server, base_name, base_user_pass);
    if (connected) {
        // On success the configuration table is checked and account_id is read from the options, 0
        // when absent.
        checkConfigTable(base_.dbConnect(), "mysql");
        state_.account_id = get_option("account_id", "0", base_.dbConnect()).toInt();
        base_.connectToLogsDb();
        write_fields();
    }
    // After a failure the connection settings are shown so the operator can correct them.
    connection_settings_visible = !connected;
    emit changed();
    return connected;
}

bool TFM_CONNECT::connect_sqlite() {
    // SQLite uses none of the fields; afterwards only base_type is saved, and changed() is not
    // emitted.
    if (!base_.connectToDB("sqlite", {}, {}, {}, {}, {})) {
        return false;
    }
    checkConfigTable(base_.dbConnect(), "sqlite");
    base_.connectToLogsDb();
    write_setting("base_type", "sqlite");
    return true;
}

void TFM_CONNECT::write_fields() {
    const std::pair<const char*, QString> values[] = {
        {"base_user_name", base_user_name}, {"base_user_pass", base_user_pass},
        {"base_name", base_name},           {"server", server},
        {"server_port", server_port},       {"base_type", "mysql"},
    };
    for (const auto& [name, value] : values) {
        QString error;
        // A failed write is logged and the remaining settings are still written.
        if (!write_setting(name, value, &error)) {
            diag_log(QString("Не удалось сохранить настройку ") + name + ": " + error);
        }
    }
}

void TFM_CONNECT::FormShow() {
    if (logo_ != nullptr) {
        logo_->hide();
    }
    // Each showing starts over at step 1 with MySQL offered.
    step = 1;
    state_.base_type = "mysql";
    mysql_missing_visible = !mysql_found();
    emit changed();
}

bool TFM_CONNECT::press_sqlite() {
    state_.base_type = "sqlite";
    if (!try_connect()) {
        // The server stays the wizard's offer after a refused local file.
        state_.base_type = "mysql";
        emit changed();
        return false;
    }
    emit finished(true);
    return true;
}

bool TFM_CONNECT::press_connect() {
    state_.base_type = "mysql";
    // A failure leaves the wizard open; connect_mysql has already made the connection settings
    // visible.
    if (!try_connect()) {
        return false;
    }
    emit finished(true);
    return true;
}

bool TFM_CONNECT::press_next() {
    if (step == 1) {
        step = 2;
        emit changed();
        return false;
    }
    return press_connect();
}

void TFM_CONNECT::press_exit() {
    emit finished(false);
}

void TFM_CONNECT::press_install() {
    const QString setup = QDir(state_.exe_dir).filePath(kSetupProgram);
    // A missing setup program and one that fails to start both end in the same message.
    if (QFileInfo::exists(setup) && platform_.start_program(setup)) {
        return;
    }
    show_message("Не удалось выполнить установку!", QString(), true, false, QString(), 2500);
}

void TFM_CONNECT::toggle_connection_settings() {
    connection_settings_visible = !connection_settings_visible;
    emit changed();
}
