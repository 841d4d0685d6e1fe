#pragma once

#include <QObject>
#include <QString>
#include <functional>

class TDM_BASE;
class TFM_LOGO;
struct app_state;

// What the wizard asks of the machine. Unset hooks use the real ones.
struct connect_platform {
    // A MySQL or MariaDB server is installed on this machine.
    std::function<bool()> mysql_found;
    // Starts a program detached; false when it could not be started.
    std::function<bool(const QString& path)> start_program;
};

bool platform_mysql_found();
bool platform_start_program(const QString& path);

// The database connection wizard: connects with the stored settings, or asks for the kind of database
// and, for a MySQL/MariaDB server, its schema and credentials. Step 1 is the kind and the schema name,
// step 2 the server and the credentials. The settings are written only after a connection succeeded.
class TFM_CONNECT : public QObject {
    Q_OBJECT
public:
    static constexpr const char* kCaption = "Brisola - Подключение к БД";
    static constexpr const char* kMysqlMissingText =
        "Используется для постоянной работы с программой, но не был обнаружен.\r\nВыполните установку";
    static constexpr const char* kSetupProgram = "MySQL_Setup.exe";

    // Shows the wizard modally; true when it closed connected.
    using dialog_runner = std::function<bool(TFM_CONNECT& wizard)>;

    TFM_CONNECT(TDM_BASE& base, app_state& state, TFM_LOGO* logo = nullptr, connect_platform platform = {},
                QObject* parent = nullptr);

    // Connects with the stored settings without showing anything; when that fails, shows the wizard
    // through `dialog` (unset: nobody answers, so false). True when the database is open.
    bool connectForm(const dialog_runner& dialog);
    // One connection attempt with the kind in base_type and the fields; on success the configuration
    // table and the log database are made sure of and the settings written.
    bool try_connect();

    // The wizard is about to show: step 1, MySQL/MariaDB, the missing-server panel when none is found.
    void FormShow();
    // The local SQLite file: the one choice that needs nothing else, so it connects at once.
    bool press_sqlite();
    // "Подключиться": closes the wizard connected when the attempt succeeds.
    bool press_connect();
    // "Далее": step 1 goes on to step 2; on step 2 it connects.
    bool press_next();
    // "Выход".
    void press_exit();
    // "Установить": the server's setup program from the program folder.
    void press_install();
    void toggle_connection_settings();

    // The fields, as the settings name them.
    QString base_user_name;
    QString base_user_pass;
    QString base_name;
    QString server;
    QString server_port;

    int step = 1;
    bool mysql_missing_visible = false;
    bool connection_settings_visible = false;

signals:
    void finished(bool success);
    void changed();

private:
    void read_fields();
    bool connect_mysql();
    bool connect_sqlite();
    void write_fields();
    bool mysql_found() const;

    TDM_BASE& base_;
    app_state& state_;
    TFM_LOGO* logo_;
    connect_platform platform_;
};
