// Opening the log database: a separate SQLite file beside the main one, replaced when it is damaged.
#include <QFile>
#include <QRandomGenerator>
#include <QSqlError>
#include <QSqlQuery>

#include "data/clock.h"
#include "data/formats.h"
#include "data/settings_store.h"
#include "data/tdm_base.h"
#include "ui/dialogs.h"

QString TDM_BASE::log_db_path() const {
    const QString login = read_setting("sqlite_base_name", QString());
    if (login.isEmpty()) {
        return state_.exe_dir + "/log";
    }
    const qsizetype dot = login.indexOf('.');
    return state_.exe_dir + "/" + (dot < 0 ? login : login.mid(dot + 1)) + "log";
}

namespace {
// The damaged file keeps its name with ".corrupted_", the date and a random number appended. A failed
// move is ignored: the next open then starts a new file only when the old one is gone.
void move_log_aside(const QString& path) {
    const QString target = path + ".corrupted_" + format_short_date(clock_now().date()) +
                           QString::number(QRandomGenerator::global()->bounded(100000));
    // The side files go along so that a new file never replays pages of the damaged one.
    if (QFile::rename(path, target)) {
        for (const char* suffix : {"-wal", "-shm", "-journal"}) {
            QFile::rename(path + suffix, target + suffix);
        }
    }
}

// SQLite opens lazily: the first read shows whether the file is a database at all.
bool open_log_file(QSqlDatabase& db, const QString& path, QString* error) {
    db.setDatabaseName(path);
    db.setConnectOptions("QSQLITE_BUSY_TIMEOUT=5000");
    if (!db.open()) {
        *error = db.lastError().text();
        return false;
    }
    QSqlQuery probe(db);
    if (!probe.exec("SELECT count(*) FROM sqlite_master")) {
        *error = probe.lastError().text();
        return false;
    }
    // Without NOW() every entry would fail to insert.
    if (!register_sqlite_functions(db)) {
        *error = "не удалось зарегистрировать функции NOW() и DAYOFWEEK()";
        return false;
    }
    return true;
}

// Only a sound file is switched to the write-ahead log: a damaged one is moved aside as it was found.
bool set_log_journal(QSqlDatabase& db, QString* error) {
    for (const char* statement : {"PRAGMA journal_mode=WAL", "PRAGMA synchronous=NORMAL"}) {
        QSqlQuery query(db);
        if (!query.exec(statement)) {
            *error = query.lastError().text();
            return false;
        }
    }
    return true;
}
}  // namespace

QSqlQuery* TDM_BASE::action_log_insert(QString* error) {
    if (!action_log_insert_) {
        auto query = std::make_unique<QSqlQuery>(dbLogs());
        // SQLite reports a missing table at prepare; exec would only say the parameters do not match.
        if (!query->prepare("INSERT INTO z_logs (dt, front_descr, userid, type) VALUES (NOW(), :front_descr, "
                            ":userid, :type)")) {
            *error = query->lastError().text();
            return nullptr;
        }
        action_log_insert_ = std::move(query);
    }
    return action_log_insert_.get();
}

bool TDM_BASE::connectToLogsDb() {
    action_log_insert_.reset();
    const QString name = connection_name("dbLogs");
    QString error;
    for (int attempt = 0; attempt < 2; ++attempt) {
        const QString path = log_db_path();
        if (QSqlDatabase::contains(name)) {
            QSqlDatabase::database(name, false).close();
            QSqlDatabase::removeDatabase(name);
        }
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", name);
        error.clear();
        bool sound = open_log_file(db, path, &error);
        if (sound && !checkIntegrity(db)) {
            error = "файл логов не прошел проверку целостности: " + path;
            sound = false;
        }
        sound = sound && set_log_journal(db, &error);
        if (!sound) {
            db.close();
            if (attempt == 0) {
                move_log_aside(path);
            }
            continue;
        }
        QSqlQuery exists(db);
        if (exists.exec(
                "SELECT name FROM sqlite_master WHERE type='table' and name='z_logs' ORDER BY name") &&
            !exists.next()) {
            QSqlQuery create(db);
            if (!create.exec(
                    "CREATE TABLE z_logs (    id           integer PRIMARY KEY NOT NULL,    idlink "
                    "      varchar(50) DEFAULT NULL,    dt           datetime DEFAULT NULL,    ip      "
                    "     bigint DEFAULT NULL,    userid       int DEFAULT NULL,    usertype     "
                    "varchar(50) DEFAULT NULL,    type         int DEFAULT 0,    front_descr  "
                    "varchar(5000) DEFAULT NULL  )")) {
                show_message(create.lastError().text());
            } else {
                QSqlQuery index(db);
                index.exec("CREATE INDEX z_logs_type_dt_idx ON z_logs (type, dt)");
                index.exec("CREATE INDEX z_logs_idlink_idx ON z_logs (idlink)");
            }
        }
        QMutexLocker lock(&log_path_mutex_);
        open_log_path_ = path;
        return true;
    }
    show_message("Ошибка при подключении к логам... Пересоздание логов не удалось...\r\n" + error);
    return false;
}
