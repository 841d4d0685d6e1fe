#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QMap>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>
#include <thread>

#include <sys/stat.h>
#include <unistd.h>

#include "catalogue.h"
#include "cloud/sync_tables.h"
#include "cloud/tdm_sync.h"
#include "data/c_base.h"
#include "data/db_connection.h"
#include "data/diag_lines.h"
#include "data/dialect.h"
#include "support/cloud_db_fixture.h"

// Table downloads and stock balances, each reply kept in a temporary file until it is whole: what
// reaches the terminal after a change in the cloud, what stays of a table when its download breaks off
// or its rows cannot be written, and what the terminal can do while a reply is arriving.
namespace {

class SyncStreamTest : public SyncDbTest {
protected:
    // Every row of the table as text, by key.
    QMap<QString, QString> rows_of(const QString& table) {
        QMap<QString, QString> rows;
        QSqlQuery query = exec("SELECT * FROM " + table);
        while (query.next()) {
            QStringList values;
            for (int i = 0; i < query.record().count(); ++i) {
                values.append(query.value(i).isNull() ? "NULL" : query.value(i).toString());
            }
            rows.insert(query.value("id").toString(), values.join('|'));
        }
        return rows;
    }

    // The synchronised tables the terminal has, with their rows.
    QMap<QString, QMap<QString, QString>> terminal_copy() {
        QMap<QString, QMap<QString, QString>> copy;
        for (const QString& table : sync_tables()) {
            if (db().tables().contains(table)) {
                copy.insert(table, rows_of(table));
            }
        }
        return copy;
    }

    // "table/key" of every row that is new, gone or different.
    static QStringList changed_rows(const QMap<QString, QMap<QString, QString>>& before,
                                    const QMap<QString, QMap<QString, QString>>& after) {
        QStringList changed;
        for (auto table = after.begin(); table != after.end(); ++table) {
            const QMap<QString, QString> old_rows = before.value(table.key());
            QStringList keys = table.value().keys() + old_rows.keys();
            keys.removeDuplicates();
            for (const QString& key : keys) {
                if (table.value().value(key, "gone") != old_rows.value(key, "gone")) {
                    changed.append(table.key() + "/" + key);
                }
            }
        }
        changed.sort();
        return changed;
    }

    QString cloud_value(const QString& sql) {
        QSqlQuery query = on_cloud(sql);
        return query.next() ? query.value(0).toString() : QString();
    }

    // The tables asked for since the request log held `from` lines, as "type=<table>", sorted.
    QStringList tables_asked_since(qsizetype from) {
        QStringList tables;
        for (const QString& line : sim->request_log().mid(from)) {
            if (line.startsWith("POST /front/php_local/getDataToLocal.php")) {
                tables.append(line.section(' ', 2, 2));
            }
        }
        tables.sort();
        return tables;
    }

    void sync_all() {
        int iteration = 1;
        sync->sync(iteration);
    }
};
BRISOLA_ON_ENGINES(SyncStreamTest);

const QString kLoadFailure = "Ошибка при добавлении данных в справочник - ";
const QString kDataPath = "/front/php_local/getDataToLocal.php";
const QString kRemainsPath = "/front/php_local/get_remains_report_data.php";

// The system's temporary folder is `folder` while this lives.
class temporary_folder {
public:
    explicit temporary_folder(const QString& folder)
        : was_set_(qEnvironmentVariableIsSet("TMPDIR")), saved_(qgetenv("TMPDIR")) {
        qputenv("TMPDIR", QFile::encodeName(folder));
    }
    ~temporary_folder() {
        if (was_set_) {
            qputenv("TMPDIR", saved_);
        } else {
            qunsetenv("TMPDIR");
        }
    }

private:
    bool was_set_;
    QByteArray saved_;
};

// The sizes of the files the process holds open in `folder`, named there or not (a temporary file
// may be made without a name).
QList<qint64> open_files_in(const QString& folder) {
    QList<qint64> sizes;
    for (const QString& fd :
         QDir("/proc/self/fd").entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
        const QByteArray link = QFile::encodeName("/proc/self/fd/" + fd);
        char target[4096];
        const ssize_t length = readlink(link.constData(), target, sizeof target - 1);
        struct stat file {};
        if (length > 0 && QFile::decodeName(QByteArray(target, length)).startsWith(folder + "/") &&
            stat(link.constData(), &file) == 0) {
            sizes.append(file.st_size);
        }
    }
    return sizes;
}

TEST_P(SyncStreamTest, TheNextRunBringsExactlyWhatChangedInTheCloud) {
    sync_all();
    const auto before = terminal_copy();
    ASSERT_FALSE(before.value("s_items").isEmpty());
    const QString items_stamp = option("s_items");
    const QString employees_stamp = option("s_employee");
    const QString milk_price_id = cloud_value(
        "SELECT id FROM r_prices_types WHERE itemid = 1162 AND pricetypeid = 1 AND dt = '2024-03-01 "
        "00:00:00'");
    ASSERT_FALSE(milk_price_id.isEmpty());
    // A name that would end the statement if it were ever spliced into SQL rather than bound.
    const QString renamed = "Чай \"Эрл Грей\"'); DROP TABLE s_items;--";
    on_cloud("UPDATE r_prices_types SET price = 560 WHERE id = ?", {milk_price_id});
    on_cloud("UPDATE s_items SET name = ? WHERE id = 1102", {renamed});
    on_cloud(
        "INSERT INTO s_items (id, parentid, isgroup, name, price) VALUES (1190, 1000, 0, 'Морс клюквенный', "
        "450)");
    const qsizetype requests = sim->request_log().size();

    sync_all();

    EXPECT_EQ(changed_rows(before, terminal_copy()),
              QStringList({"r_prices_types/" + milk_price_id, "s_items/1102", "s_items/1190"}));
    EXPECT_EQ(tables_asked_since(requests), QStringList({"type=r_prices_types", "type=s_items"}));

    QSqlQuery tea = exec("SELECT name, search_item_name FROM s_items WHERE id = 1102");
    ASSERT_TRUE(tea.next());
    EXPECT_EQ(tea.value(0).toString(), renamed);
    EXPECT_EQ(tea.value(1).toString(), renamed.toUpper());
    EXPECT_EQ(count_rows("s_items",
                         "id = 1190 AND name = 'Морс клюквенный' AND price = 450 AND "
                         "search_item_name = 'МОРС КЛЮКВЕННЫЙ'"),
              1);
    EXPECT_EQ(count_rows("r_prices_types", "id = " + milk_price_id + " AND price = 560"), 1);
    EXPECT_GT(option("s_items"), items_stamp);
    EXPECT_EQ(option("s_items"), cloud_value("SELECT MAX(bo_stamp) FROM s_items"));
    EXPECT_EQ(option("s_employee"), employees_stamp);

    // Nothing changed since: nothing is asked for.
    const qsizetype settled = sim->request_log().size();
    sync_all();
    EXPECT_EQ(tables_asked_since(settled), QStringList());
}

// Whichever order the keys come in, however a key is spelt and whether it repeats, each key ends up as
// one row holding its last values.
TEST_P(SyncStreamTest, EveryKeyEndsAsOneRowWithItsLastValues) {
    load_tables({"s_note"});
    struct load_case {
        const char* name;
        QStringList rows;  // "id;name" after the header
        QMap<QString, QString> expected;
    };
    const load_case cases[] = {
        {"new keys above the highest",
         {"11;a", "12;b"},
         {{"5", "five"}, {"10", "ten"}, {"11", "a"}, {"12", "b"}}},
        {"a gap below the highest", {"7;g", "11;a"}, {{"5", "five"}, {"7", "g"}, {"10", "ten"}, {"11", "a"}}},
        {"a known key after new ones",
         {"11;a", "10;TEN", "12;b"},
         {{"5", "five"}, {"10", "TEN"}, {"11", "a"}, {"12", "b"}}},
        {"a repeat within the reply",
         {"20;a", "21;b", "20;c"},
         {{"5", "five"}, {"10", "ten"}, {"20", "c"}, {"21", "b"}}},
        {"another spelling of a new key",
         {"11;a", "011;b", "012;c", "12;d"},
         {{"5", "five"}, {"10", "ten"}, {"11", "b"}, {"12", "d"}}},
        {"another spelling of a known key", {"05;FIVE"}, {{"5", "FIVE"}, {"10", "ten"}}},
    };
    for (const load_case& c : cases) {
        SCOPED_TRACE(c.name);
        exec("DELETE FROM s_note");
        exec("INSERT INTO s_note (id, itemid, name) VALUES (5, 0, 'five'), (10, 0, 'ten')");
        QStringList lines{"id;name;dt_edit"};
        for (const QString& row : c.rows) {
            lines.append(row + ";s1");
        }
        QString error;
        ASSERT_TRUE(sync->insertToBase(lines, "s_note", &error)) << error.toStdString();
        QMap<QString, QString> names;
        for (QSqlQuery q = exec("SELECT id, name FROM s_note"); q.next();) {
            names.insert(q.value(0).toString(), q.value(1).toString());
        }
        EXPECT_EQ(names, c.expected);
    }
}

// A reply that cannot be written leaves the table as it was, however many of its rows had been written
// already, and says which row was wrong.
TEST_P(SyncStreamTest, AMalformedRowUndoesTheRowsBeforeIt) {
    load_tables({"s_items"});
    exec("INSERT INTO s_items (id, name, price) VALUES (1, 'старый', 10)");
    ASSERT_TRUE(set_option("s_items", "old", db()));
    struct bad_row {
        const char* line;
        const char* why;
    };
    for (const bad_row& c : {bad_row{"900;Чай;", "строка 46: значений меньше, чем столбцов"},
                             bad_row{"900;Чай; чёрный;5;s9", "строка 46: значений больше, чем столбцов"}}) {
        SCOPED_TRACE(c.line);
        QStringList lines{"id;name;price;dt_edit", "1;новый;20;s0"};
        for (int id = 100; id < 144; ++id) {
            lines.append(QString("%1;Товар %1;%1;s1").arg(id));
        }
        lines.append(c.line);
        lines.append("901;Кофе;7;s2");
        QString error;
        EXPECT_FALSE(sync->insertToBase(lines, "s_items", &error));
        EXPECT_EQ(error, c.why);
        EXPECT_EQ(count_rows("s_items"), 1);
        EXPECT_EQ(count_rows("s_items", "id = 1 AND name = 'старый' AND price = 10"), 1);
        EXPECT_EQ(option("s_items"), "old");
    }
}

// The cloud knows a column the terminal's table lacks: the table is left alone at its header, the
// others still load, and the diagnostic list says which column.
TEST_P(SyncStreamTest, AColumnTheTerminalLacksLeavesTheTableAsItWas) {
    sync_all();
    const auto before = terminal_copy();
    const QString stamp = option("s_items");
    on_cloud("ALTER TABLE s_items ADD COLUMN colour varchar(20)");
    on_cloud("UPDATE s_items SET colour = 'red', price = 999 WHERE id = 1102");
    on_cloud("UPDATE s_employee SET name = 'Смирнова Анна Петровна' WHERE id = 102");

    sync_all();

    EXPECT_EQ(changed_rows(before, terminal_copy()), QStringList({"s_employee/102"}));
    EXPECT_EQ(option("s_items"), stamp);
    EXPECT_EQ(diag_texts().filter(kLoadFailure),
              QStringList({kLoadFailure + "s_items столбец \"colour\" отсутствует в таблице s_items"}));
}

// While a table's reply is still arriving, the terminal holds no transaction: an order saved meanwhile
// on another connection commits at once, where a write lock held by the download would keep it waiting
// until its busy time-out and fail. The reply waits in a temporary file, gone once the table is written.
TEST_P(SyncStreamTest, AnOrderSavedWhileATableArrivesIsNotHeldUp) {
    load_tables({"s_items", "d_order"});
    QTemporaryDir spool_folder;
    ASSERT_TRUE(spool_folder.isValid());
    const temporary_folder redirected(spool_folder.path());
    simulator_fault stall{simulator_fault::kind::stall, 60000};
    stall.after_rows = 20;
    stall.table = "s_items";
    sim->set_fault(kDataPath, stall);
    sync->set_data_time_limit(120000);

    const QString base_type = state.base_type;
    auto save_an_order = [this, &base_type]() -> QString {
        DbConnection till = base->ConnectSync();
        QSqlQuery query(till.db());
        if (!query.exec(sql_begin_transaction(base_type))) {
            return "begin: " + query.lastError().text();
        }
        query.prepare("INSERT INTO d_order (idout, totalsum) VALUES (?, ?)");
        query.addBindValue("A-1");
        query.addBindValue(450);
        if (!query.exec()) {
            return "insert: " + query.lastError().text();
        }
        return query.exec("COMMIT") ? QString("committed") : "commit: " + query.lastError().text();
    };
    QList<qint64> spooled;  // the files open in the temporary folder while the reply was held
    QString sale;
    std::thread till([&] {
        if (sim->wait_for_stall(30000)) {
            // The rows before the stall reach the terminal's file.
            for (int wait = 0; wait < 2000 && open_files_in(spool_folder.path()).value(0) == 0; ++wait) {
                QThread::msleep(5);
            }
            spooled = open_files_in(spool_folder.path());
            sale = save_an_order();
        } else {
            sale = "the reply was never held";
        }
        sim->end_stalls();
    });
    sync->load_tables("s_items;");
    till.join();

    EXPECT_EQ(sale, "committed");
    ASSERT_EQ(spooled.size(), 1);
    EXPECT_GT(spooled.first(), 0);
    EXPECT_EQ(open_files_in(spool_folder.path()), QList<qint64>());
    EXPECT_EQ(QDir(spool_folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList());
    EXPECT_EQ(count_rows("d_order", "idout = 'A-1' AND totalsum = 450"), 1);
    EXPECT_EQ(QString::number(count_rows("s_items")), cloud_value("SELECT count(*) FROM s_items"));
    EXPECT_EQ(option("s_items"), cloud_value("SELECT MAX(bo_stamp) FROM s_items"));
}

// Without a temporary file for the reply neither a table nor the stock balances change, and the
// diagnostic list says why.
TEST_P(SyncStreamTest, WithoutATemporaryFileNothingChanges) {
    load_tables({"s_items", "temp_remains"});
    exec("INSERT INTO s_items (id, name, price) VALUES (1, 'старый', 10)");
    exec("INSERT INTO temp_remains (item_id, quantity, warehouseid, parentid) VALUES (1101, 1, 1, 0)");
    ASSERT_TRUE(set_option("s_items", "old", db()));
    on_cloud(
        "INSERT INTO temp_remains (id, item_id, quantity, warehouseid, parentid) VALUES (7, 1101, 4.5, 1, "
        "0)");
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString plain_file = dir.filePath("plain");
    QFile file(plain_file);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    struct no_room {
        QString folder;
        QString why;  // how the reason begins
    };
    for (const no_room& c :
         {no_room{dir.filePath("missing"), "не удалось создать временный файл: временная папка не найдена"},
          no_room{plain_file, "не удалось создать временный файл в " + plain_file + ": "}}) {
        SCOPED_TRACE(c.folder.toStdString());
        DiagList::instance().clear();
        {
            const temporary_folder redirected(c.folder);
            sync->load_tables("s_items;");
            sync->remains_update(thread_connection.db(), 1, false);
        }
        const QStringList failures = diag_texts().filter("Ошибка");
        ASSERT_EQ(failures.size(), 2) << failures.join('\n').toStdString();
        EXPECT_TRUE(failures[0].startsWith("Ошибка в цикле синхронзации... s_items " + c.why))
            << failures[0].toStdString();
        EXPECT_TRUE(failures[0].endsWith(", таблица оставлена без изменений")) << failures[0].toStdString();
        EXPECT_TRUE(failures[1].startsWith("Ошибка при загрузке остатков... " + c.why))
            << failures[1].toStdString();
        EXPECT_EQ(rows_of("s_items").keys(), QStringList({"1"}));
        EXPECT_EQ(option("s_items"), "old");
        EXPECT_EQ(count_rows("temp_remains"), 1);
        EXPECT_EQ(count_rows("temp_remains", "item_id = 1101 AND quantity = 1"), 1);
        EXPECT_EQ(option("temp_remains_id"), "<none>");
    }
}

// Balances come a line per item: known ones are updated, the others inserted, a long reply in one go;
// the stamp moves to the last line.
TEST_P(SyncStreamTest, ManyBalancesUpdateKnownOnesAndInsertTheRest) {
    load_tables({"temp_remains"});
    on_cloud("DELETE FROM temp_remains");
    QStringList local;
    QStringList cloud;
    for (int item = 1; item <= 100; ++item) {
        if (item % 3 == 0) {
            local.append(QString("(%1, 1, 1, 0)").arg(item));
        }
        cloud.append(QString("(%1, %2, %3, 1, 7)").arg(1000 + item).arg(item).arg(item / 2.0));
    }
    exec("INSERT INTO temp_remains (item_id, quantity, warehouseid, parentid) VALUES " + local.join(','));
    on_cloud("INSERT INTO temp_remains (id, item_id, quantity, warehouseid, parentid) VALUES " +
             cloud.join(','));
    on_cloud(
        "INSERT INTO temp_remains (id, item_id, quantity, warehouseid, parentid) VALUES (2000, 1, 9, 2, 0)");

    sync->remains_update(thread_connection.db(), 1, false);

    EXPECT_EQ(count_rows("temp_remains"), 100);
    EXPECT_EQ(count_rows("temp_remains", "warehouseid = 1 AND quantity * 2 = item_id"), 100);
    EXPECT_EQ(count_rows("temp_remains", "parentid = 7"), 100 - local.size());
    EXPECT_EQ(option("temp_remains_id"), "1100");
    EXPECT_EQ(option("is_remains_actual"), "1");
    EXPECT_EQ(diag_texts().filter("остатков"), QStringList());
}

// A stock request that fails gets the failure's text in place of the balances, which is logged as a line
// that is no balance; nothing changes.
TEST_P(SyncStreamTest, AFailedStockRequestChangesNothing) {
    load_tables({"temp_remains"});
    exec("INSERT INTO temp_remains (item_id, quantity, warehouseid, parentid) VALUES (1101, 1, 1, 0)");
    on_cloud(
        "INSERT INTO temp_remains (id, item_id, quantity, warehouseid, parentid) VALUES (7, 1101, 4.5, 1, "
        "0)");
    const QString not_a_balance = "Ошибка выполнения разбора остатков. Строка № 0. ожидалось 7 значений: ";
    struct failed_request {
        simulator_fault::kind fault;
        QStringList logged;
    };
    const failed_request cases[] = {
        {simulator_fault::kind::server_error, {not_a_balance + "HTTP/1.1 500 Internal Server Error"}},
        {simulator_fault::kind::drop, {not_a_balance + "Connection Closed Gracefully."}},
        {simulator_fault::kind::empty_body, {}},
    };
    for (const failed_request& c : cases) {
        SCOPED_TRACE(int(c.fault));
        DiagList::instance().clear();
        sim->set_fault(kRemainsPath, {c.fault});
        sync->remains_update(thread_connection.db(), 1, false);
        EXPECT_EQ(diag_texts().filter("остатков"), c.logged);
        EXPECT_EQ(count_rows("temp_remains"), 1);
        EXPECT_EQ(count_rows("temp_remains", "item_id = 1101 AND quantity = 1"), 1);
        EXPECT_EQ(option("temp_remains_id"), "<none>");
    }
}

// A download that breaks off in the middle of a table, before or after rows of it were written, leaves
// that table exactly as it was and its stamp where it stood; the other tables load; the next run
// completes it.
class InterruptedDownloadTest : public SyncStreamTest {
protected:
    static constexpr int kGoods = 1500;
    static constexpr int kRowsBeforeTheBreak = 700;

    void check_runs_broken_by(simulator_fault fault, const QString& why) {
        QString error;
        ASSERT_TRUE(catalogue::generate(sim.data_dir() + "/backoffice.db", kGoods, &error))
            << error.toStdString();
        fault.after_rows = kRowsBeforeTheBreak;
        fault.table = "s_items";
        const QString cloud_items = cloud_value("SELECT count(*) FROM s_items");

        // A first download: hundreds of rows were written before the break.
        sim->set_fault("/front/php_local/getDataToLocal.php", fault);
        int iteration = 0;
        sync->sync(iteration);
        EXPECT_EQ(count_rows("s_items"), 0);
        EXPECT_EQ(option("s_items"), "<none>");
        EXPECT_EQ(QString::number(count_rows("s_shtrih")), cloud_value("SELECT count(*) FROM s_shtrih"));
        // The last row sent had not ended when the reply broke off: the header and the rows before it came.
        EXPECT_EQ(diag_texts().filter(kLoadFailure),
                  QStringList({kLoadFailure + "s_items ответ оборвался после строки " +
                               QString::number(kRowsBeforeTheBreak) + " (" + why +
                               "), таблица оставлена без изменений"}));

        sim->clear_faults();
        sync->sync(iteration);
        EXPECT_EQ(QString::number(count_rows("s_items")), cloud_items);
        EXPECT_EQ(option("s_items"), cloud_value("SELECT MAX(bo_stamp) FROM s_items"));

        // A later change of every good, broken off again: not one price moves until it is complete.
        const auto before = terminal_copy();
        const QString stamp = option("s_items");
        on_cloud("UPDATE s_items SET price = price + 1 WHERE id > ?", {qlonglong(catalogue::first_item_id)});
        sim->set_fault("/front/php_local/getDataToLocal.php", fault);
        sync->sync(iteration);
        EXPECT_EQ(changed_rows(before, terminal_copy()), QStringList());
        EXPECT_EQ(option("s_items"), stamp);

        sim->clear_faults();
        sync->sync(iteration);
        EXPECT_EQ(count_rows("s_items", "id > " + QString::number(catalogue::first_item_id)), kGoods);
        const QString cloud_sum = cloud_value("SELECT SUM(price) FROM s_items");
        QSqlQuery sum = exec("SELECT SUM(price) FROM s_items");
        ASSERT_TRUE(sum.next());
        EXPECT_NEAR(sum.value(0).toDouble(), cloud_sum.toDouble(), 0.001);
    }
};
BRISOLA_ON_ENGINES(InterruptedDownloadTest);

TEST_P(InterruptedDownloadTest, ConnectionDroppedMidTable) {
    check_runs_broken_by({simulator_fault::kind::cut}, "Connection Closed Gracefully.");
}

TEST_P(InterruptedDownloadTest, ServerFallsSilentMidTable) {
    sync->set_data_time_limit(400);
    check_runs_broken_by({simulator_fault::kind::stall, 5000}, "Read timed out.");
}

}  // namespace
