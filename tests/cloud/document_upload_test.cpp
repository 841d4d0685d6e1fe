#include <gtest/gtest.h>
#include <httplib.h>
#include <signal.h>

#include <QSqlError>
#include <QSqlQuery>
#include <atomic>
#include <chrono>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "cloud/tdm_http.h"
#include "cloud/tdm_sync_upload.h"
#include "data/c_base.h"
#include "data/clock.h"
#include "data/diag_log.h"
#include "data/formats.h"
#include "form_fields.h"
#include "support/cloud_db_fixture.h"
#include "support/db_fixture.h"
#include "support/simulator_fixture.h"

namespace {

const QString kDocumentPath = "/front/php_local/recieveDoc.php";
const QString kInternetPath = "/front/php_local/inet_status.php";

// One document as the cloud received it: its form fields in order.
struct received_document {
    std::vector<std::pair<QString, QString>> fields;
    QString kind() const { return field("type"); }
    QString field(const QString& name) const {
        for (const auto& [key, value] : fields) {
            if (key == name) {
                return value;
            }
        }
        return "<absent>";
    }
    QStringList names() const {
        QStringList names;
        for (const auto& field : fields) {
            names += field.first;
        }
        return names;
    }
};

// The link column of one row as text, "NULL" while the row is pending.
QString link_in(QSqlDatabase db, const QString& table, int id, const QString& column) {
    QSqlQuery query(db);
    query.prepare("SELECT " + column + " FROM " + table + " WHERE id = ?");
    query.addBindValue(id);
    if (!query.exec() || !query.next()) {
        return "<no row>";
    }
    return query.value(0).isNull() ? "NULL" : query.value(0).toString();
}

void add_log_line(QSqlDatabase logs, int id, int type, const QString& text) {
    QSqlQuery query(logs);
    query.prepare(
        "INSERT INTO z_logs (id, dt, userid, type, front_descr) VALUES (?, '2024-03-05 09:30:00', 5, ?, ?)");
    query.addBindValue(id);
    query.addBindValue(type);
    query.addBindValue(text);
    EXPECT_TRUE(query.exec()) << query.lastError().text().toStdString();
}

QStringList kinds_of(const std::vector<received_document>& documents) {
    QStringList kinds;
    for (const received_document& document : documents) {
        kinds += document.kind();
    }
    return kinds;
}

QString diag_text() {
    return DiagList::instance().lines().join("\n");
}

// The cloud's end of the document upload on loopback: answers the internet check ("ok" unless told
// otherwise, one told answer per check) and every document with what `reply` makes of it; by default a
// new id per document, one per row for the batch kinds ("<id>;<id>;..."). Keeps every document received.
class DocumentCloud {
public:
    using document = received_document;
    struct answer {
        int status = 200;
        QString body;
    };

    DocumentCloud() {
        server_.Get(kInternetPath.toStdString(), [this](const httplib::Request&, httplib::Response& res) {
            std::lock_guard lock(mutex_);
            bool up = true;
            if (!internet_.empty()) {
                up = internet_.front();
                internet_.pop_front();
            }
            res.set_content(up ? "ok" : "down", "text/plain");
        });
        server_.Post(kDocumentPath.toStdString(),
                     [this](const httplib::Request& req, httplib::Response& res) {
                         document received{form_fields::parse(req.body).pairs()};
                         std::lock_guard lock(mutex_);
                         documents_.push_back(received);
                         const answer made = reply ? reply(received) : next_ids(received);
                         res.status = made.status;
                         res.set_content(made.body.toStdString(), "text/plain; charset=utf-8");
                     });
        port_ = server_.bind_to_any_port("127.0.0.1");
        listener_ = std::thread([this] {
            sigset_t pipe;
            sigemptyset(&pipe);
            sigaddset(&pipe, SIGPIPE);
            pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
            server_.listen_after_bind();
        });
        while (!server_.is_running()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    ~DocumentCloud() {
        server_.stop();
        listener_.join();
    }

    QString base_url() const { return "http://127.0.0.1:" + QString::number(port_); }
    // The next internet checks answer these, in order (true: "ok").
    void internet(std::initializer_list<bool> checks) {
        std::lock_guard lock(mutex_);
        internet_.assign(checks.begin(), checks.end());
    }
    std::vector<document> documents() const {
        std::lock_guard lock(mutex_);
        return documents_;
    }
    QStringList kinds() const { return kinds_of(documents()); }
    std::optional<document> first_of(const QString& kind) const {
        for (const document& received : documents()) {
            if (received.kind() == kind) {
                return received;
            }
        }
        return std::nullopt;
    }

    std::function<answer(const document&)> reply;

private:
    answer next_ids(const document& received) {
        const QString count = received.field("item_count");
        if (received.kind() == "z_strange_actions" || received.kind() == "z_logs") {
            QString ids;
            for (int i = 0; i < count.toInt(); ++i) {
                ids += QString::number(++last_id_) + ";";
            }
            return {200, ids};
        }
        return {200, QString::number(++last_id_)};
    }

    httplib::Server server_;
    std::thread listener_;
    int port_ = 0;
    mutable std::mutex mutex_;
    std::deque<bool> internet_;
    std::vector<document> documents_;
    qint64 last_id_ = 1000;
};

// A terminal with everything it uploads: an open shift 10 (waiter 5, outlet 1, workplace 2) and the
// tables of every kind, empty; the cloud's end on a port of its own.
class DocumentUploadTest : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        state.base_type = on_mariadb() ? "mysql" : "sqlite";
        ASSERT_NE(checkConfigTable(db(), state.base_type), config_table_state::failed);
        load_tables({"d_changes", "d_order", "t_order", "t_order_price_type", "d_ofd_numbers",
                     "z_strange_actions", "z_manage_msg", "d_urv_transactions"});
        ASSERT_TRUE(base->connectToLogsDb());
        state.cloud_base = cloud.base_url();
        state.cloud_suffix.clear();
        http = std::make_unique<TDM_HTTP>(state);
        exec(
            "INSERT INTO d_changes (id, dtopen, closed, employeeid, idautomated_point, idworkplace, note) "
            "VALUES (10, '2024-03-05 08:00:00', 0, 5, 1, 2, 'утро')");
        DiagList::instance().clear();
    }
    void TearDown() override {
        http.reset();
        DbTest::TearDown();
    }

    bool upload() { return document_upload(*http, db(), base->dbLogs(), state.base_type).reverseSync(); }
    QString link(const QString& table, int id, const QString& column = "idlink") {
        return link_in(table == "z_logs" ? base->dbLogs() : db(), table, id, column);
    }
    QString option(const QString& key) { return get_option(key, "<none>", db()); }
    void add_log(int id, int type, const QString& text) { add_log_line(base->dbLogs(), id, type, text); }
    void add_paid_order(int id, int payment) {
        exec(
            "INSERT INTO d_order (id, idout, creationdt, dtclose, changeid, employeeid, paymentid, closed, "
            "totalsum) VALUES (?, ?, '2024-03-05 09:00:00', '2024-03-05 09:40:00', 10, 5, ?, 1, 100)",
            {id, QString::number(id), payment});
    }

    DocumentCloud cloud;
    std::unique_ptr<TDM_HTTP> http;
};
BRISOLA_ON_ENGINES(DocumentUploadTest);

// The terminal signed in to the simulated back office, with an open shift 10 (waiter 5, outlet 1,
// workplace 2) and the tables of everything it uploads.
class DocumentUploadSimTest : public SyncDbTest {
protected:
    void SetUp() override {
        SyncDbTest::SetUp();
        if (!ready()) {
            return;
        }
        load_tables({"d_changes", "d_order", "t_order", "t_order_price_type", "d_ofd_numbers",
                     "z_strange_actions", "z_manage_msg", "d_urv_transactions"});
        ASSERT_TRUE(base->connectToLogsDb());
        exec(
            "INSERT INTO d_changes (id, dtopen, closed, employeeid, idautomated_point, idworkplace, note) "
            "VALUES (10, '2024-03-05 08:00:00', 0, 5, 1, 2, 'утро')");
    }
    QStringList kinds() { return kinds_of(documents()); }
    // As the synchronisation thread runs it.
    void upload() {
        make_document_upload()({*http, thread_connection.db(), base->dbLogs(), state.base_type, state});
    }
    QString link(const QString& table, int id, const QString& column = "idlink") {
        return link_in(table == "z_logs" ? base->dbLogs() : db(), table, id, column);
    }
    void add_log(int id, int type, const QString& text) { add_log_line(base->dbLogs(), id, type, text); }
    // The documents the back office received, in order.
    std::vector<received_document> documents() {
        std::vector<received_document> documents;
        for (const simulator_request& request : sim->requests()) {
            if (request.path == kDocumentPath) {
                documents.push_back({request.fields});
            }
        }
        return documents;
    }
};
BRISOLA_ON_ENGINES(DocumentUploadSimTest);

TEST_P(DocumentUploadSimTest, EveryKindArrivesInOrderWithItsMembersAndItsIdComesBack) {
    exec("UPDATE d_changes SET note = ? WHERE id = 10", {"утро\r\nвечер"});
    // A paid refund of order 40 (cash: with its payment split), with a line note over two lines.
    exec(
        "INSERT INTO d_order (id, idout, creationdt, dtclose, parentid, changeid, employeeid, clientid, "
        "objectid, "
        "paymentid, servicepercent, servicesum, discountpercent, discountsum, guestcount, printed, closed, "
        "totalsum, sumfromclient, idautomated_point, wpid, emp_pay, discountid, idlink) VALUES "
        "(40, '7', '2024-03-04 12:00:00', NULL, 0, 10, 5, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 0, 0, 1, 2, 5, 0, "
        "'900'),"
        "(41, '12', '2024-03-05 09:07:02', '2024-03-05 09:50:00', 40, 10, 5, 7, 3, 0, 10, 2.5, 5, 1.25, 2, "
        "1, 1, "
        "26.25, 30, 1, 2, 6, 4, NULL)");
    exec(
        "INSERT INTO t_order (id, dt, orderid, parentid, itemid, note, printerid, complex, price, sum, "
        "quantity, "
        "servicesum, discountsum, salesum, printed, measure_id, coocked) VALUES "
        "(501, '2024-03-05 09:08:00', 41, 0, 101, 'без сахара\nгорячий', 3, 0, 12.5, 25, 2, 2.5, 1.25, "
        "26.25, 1, "
        "1, 2)");
    exec(
        "INSERT INTO t_order_price_type (id, isgroup, orderid, pricetypeid, sum, sum_client) VALUES "
        "(1, 0, 41, 1, 20, 30), (2, 1, 41, 2, 6.25, 6.25)");
    exec("INSERT INTO d_ofd_numbers (order_id, ofd_number, cash_type) VALUES (41, 'F-77', 'web_kassa')");
    // An open order: one line is marked as sent already, and it still goes along.
    exec(
        "INSERT INTO d_order (id, idout, creationdt, changeid, employeeid, paymentid, closed) VALUES "
        "(42, '13', '2024-03-05 10:00:00', 10, 5, 1, 0)");
    exec(
        "INSERT INTO t_order (id, dt, orderid, itemid, price, sum, quantity, idlink) VALUES "
        "(502, '2024-03-05 10:01:00', 42, 102, 40, 40, 1, '77'), (503, '2024-03-05 10:02:00', 42, 103, 300, "
        "300, "
        "1, NULL)");
    exec(
        "INSERT INTO z_strange_actions (id, descr, orderid, itemid, dt, order_value, action, change_id, "
        "empid) "
        "VALUES (3, 'Удаление позиции', 41, 101, '2024-03-05 09:20:00', 12.5, 2, 10, 5)");
    add_log(1, 1, "Открыт заказ\nстол 3");
    exec(
        "INSERT INTO z_manage_msg (id, workplace_id, change_id, title_msg, msg, dt) VALUES "
        "(4, 2, 10, 'Касса', 'Нет\r\nразмена', '2024-03-05 11:00:00')");
    exec(
        "INSERT INTO d_urv_transactions (id, dt, id_employee, id_location, id_pointurv, state) VALUES "
        "(6, '2024-03-05 07:55:00', 5, 1, 9, 1)");

    upload();

    EXPECT_EQ(kinds(), QStringList({"d_changes", "d_order", "z_strange_actions", "d_order_online", "z_logs",
                                    "z_manage_msg", "d_urv_transactions"}));
    const std::vector<received_document> docs = documents();
    ASSERT_EQ(docs.size(), 7u);
    const QString open_shift_end = on_mariadb() ? "0001-01-01 00:00:01" : "";
    EXPECT_EQ(docs[0].names(), QStringList({"type", "value"}));
    EXPECT_EQ(docs[0].field("value"),
              "{\"id\":\"10\",\"employee_id\":\"5\",\"dt_open\":\"2024-03-05 08:00:00\",\"dt_closed\":\"" +
                  open_shift_end +
                  "\",\"closed\":\"0\",\"idautomated_point\":\"1\",\"note\":\"утро<br>вечер\",\"id_"
                  "workplace\":\"2\"}");

    EXPECT_EQ(docs[1].names(), QStringList({"type", "value", "item0", "item_count", "t_order_price_type0",
                                            "t_order_price_type1", "type_price_count"}));
    // The shift's cloud id came back just before, so the order names it.
    EXPECT_EQ(docs[1].field("value"),
              "{\"id\":\"41\",\"id_out\":\"12\",\"parent_id\":\"402024-03-04 12:00:00\",\"creation_dt\":"
              "\"2024-03-05 09:07:02\",\"change_id\":\"1501\",\"employee_id\":\"5\",\"client_id\":\"7\","
              "\"object_id\":\"3\",\"payment_id\":\"0\",\"service_percent\":\"10\",\"service_sum\":\"2.5\","
              "\"discount_percent\":\"5\",\"discount_sum\":\"1.25\",\"dt_close\":\"2024-03-05 09:50:00\","
              "\"guest_count\":\"2\",\"printed\":\"1\",\"closed\":\"1\",\"total_sum\":\"26.25\","
              "\"sum_from_client\":\"30\",\"idautomated_point\":\"1\",\"wp_id\":\"2\",\"emp_pay\":\"6\","
              "\"ofd_number\":\"F-77\",\"cash_type\":\"web_kassa\",\"discount_id\":\"4\"}");
    EXPECT_EQ(
        docs[1].field("item0"),
        "{\"id\":\"501\",\"parent_id\":\"0\",\"item_id\":\"101\",\"sum\":\"25\",\"count\":\"2\",\"price\":"
        "\"12.5\",\"dt\":\"2024-03-05 09:08:00\",\"printed\":\"1\",\"printer_id\":\"3\",\"complex\":\"0\","
        "\"note\":\"без сахара<br>горячий\",\"service_sum\":\"2.5\",\"discount_sum\":\"1.25\","
        "\"measure_id\":\"1\",\"coocked\":\"2\",\"sale_sum\":\"26.25\"}");
    EXPECT_EQ(docs[1].field("item_count"), "1");
    EXPECT_EQ(docs[1].field("t_order_price_type1"),
              "{\"orderid\":\"41\",\"isgroup\":\"1\",\"pricetypeid\":\"2\",\"sum_client\":\"6.25\",\"sum\":"
              "\"6.25\"}");
    EXPECT_EQ(docs[1].field("type_price_count"), "2");

    EXPECT_EQ(docs[2].names(), QStringList({"type", "item_count", "actions0"}));
    EXPECT_EQ(docs[2].field("actions0"),
              "{\"id\":\"3\",\"dt\":\"2024-03-05 09:20:00\",\"action\":\"2\",\"descr\":\"Удаление позиции\","
              "\"order_id\":\"12\",\"item_id\":\"101\",\"order_value\":\"12.5\",\"change_id\":\"1501\","
              "\"empid\":\"5\"}");

    EXPECT_EQ(docs[3].names(), QStringList({"type", "value", "item0", "item1", "item_count"}));
    EXPECT_TRUE(docs[3].field("value").startsWith("{\"id\":\"42\",\"id_out\":\"13\",\"parent_id\":\"0\""));
    EXPECT_TRUE(docs[3].field("value").endsWith("\"emp_pay\":\"\",\"discount_id\":\"0\"}"));
    EXPECT_TRUE(docs[3].field("item0").startsWith("{\"id\":\"502\","));
    EXPECT_EQ(docs[3].field("item_count"), "2");

    EXPECT_EQ(docs[4].names(), QStringList({"type", "item_count", "logs0"}));
    EXPECT_EQ(docs[4].field("logs0"),
              "{\"id\":\"1\",\"dt\":\"2024-03-05 09:30:00\",\"id_employee\":\"5\","
              "\"descr\":\"Открыт заказ - стол 3\",\"type\":\"1\"}");
    EXPECT_EQ(docs[5].names(), QStringList({"type", "managerMsg"}));
    EXPECT_EQ(docs[5].field("managerMsg"),
              "{\"id\":\"4\",\"dt\":\"2024-03-05 11:00:00\",\"msg\":\"Нетразмена\","
              "\"title_msg\":\"Касса\",\"change_id\":\"10\",\"workplace_id\":\"2\"}");
    EXPECT_EQ(docs[6].field("value"),
              "{\"id\":\"6\",\"dt\":\"2024-03-05 07:55:00\",\"state\":\"1\","
              "\"id_employee\":\"5\",\"id_location\":\"1\",\"id_pointurv\":\"9\"}");

    EXPECT_EQ(link("d_changes", 10), "1501");
    EXPECT_EQ(link("d_order", 41), "5001");
    EXPECT_EQ(link("z_strange_actions", 3), "9001");
    EXPECT_EQ(link("d_order", 42, "idlink_online"), "5002");
    EXPECT_EQ(link("d_order", 42), "NULL");
    EXPECT_EQ(link("z_logs", 1), "20001");
    EXPECT_EQ(link("z_manage_msg", 4), "30001");
    EXPECT_EQ(link("d_urv_transactions", 6), "40001");
    EXPECT_EQ(option("dt_send"), format_date_time(clock->now()));
    EXPECT_TRUE(diag_text().contains("Ответ от отправки Чека № 41:12 5001"));
    EXPECT_TRUE(diag_text().contains("Ответ от отправки Временного Чека № 42:13 5002"));

    for (const char* kind : {"d_changes", "d_order", "z_strange_actions", "d_order_online", "z_logs",
                             "z_manage_msg", "d_urv_transactions"}) {
        EXPECT_EQ(sim->document_count(kind), 1) << kind;
    }

    // Everything is linked, so the next run sends nothing.
    upload();
    EXPECT_EQ(documents().size(), 7u);
}

// A single document keeps its row pending unless the reply's first ";"-part is a cloud id.
TEST_P(DocumentUploadTest, OnlyACloudIdLinksASingleDocument) {
    struct reply_case {
        const char* kind;
        int status;
        const char* reply;
        const char* stored;  // NULL: still pending
    };
    const reply_case cases[] = {
        {"d_changes", 200, "empty", "NULL"},
        {"d_changes", 200, "2001;ok", "2001"},
        {"d_changes", 500, "сбой", "NULL"},  // the client's error text comes back instead
        {"d_order", 200, "err", "NULL"},
        {"d_order", 200, "timeout", "NULL"},
        {"d_order", 200, "0", "NULL"},
        {"d_order_online", 200, "no_internet", "NULL"},
        {"d_order_online", 200, "2002\r\n", "2002"},
        {"z_manage_msg", 200, "error;5", "NULL"},
        {"z_manage_msg", 200, "-3", "NULL"},
        {"d_urv_transactions", 200, "empty", "NULL"},
        {"d_urv_transactions", 200, "12ab", "NULL"},
    };
    for (const reply_case& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + " <- " + c.reply);
        exec("DELETE FROM d_changes");
        exec("DELETE FROM d_order");
        exec("DELETE FROM z_manage_msg");
        exec("DELETE FROM d_urv_transactions");
        exec("DELETE FROM c_base WHERE key_name = 'dt_send'");
        // The shift is linked already unless it is the kind under test.
        exec(
            "INSERT INTO d_changes (id, dtopen, closed, employeeid, idlink) VALUES (10, '2024-03-05 "
            "08:00:00', 0, 5, ?)",
            {QString(c.kind) == "d_changes" ? QVariant() : QVariant("900")});
        const QString kind = c.kind;
        QString table = kind == "d_order_online" ? "d_order" : kind;
        if (kind == "d_order") {
            add_paid_order(41, 1);
        } else if (kind == "d_order_online") {
            exec("INSERT INTO d_order (id, idout, changeid, employeeid, closed) VALUES (41, '1', 10, 5, 0)");
        } else if (kind == "z_manage_msg") {
            exec("INSERT INTO z_manage_msg (id, msg, dt) VALUES (41, 'x', '2024-03-05 11:00:00')");
        } else if (kind == "d_urv_transactions") {
            exec("INSERT INTO d_urv_transactions (id, dt, state) VALUES (41, '2024-03-05 07:55:00', 1)");
        }
        const int row = kind == "d_changes" ? 10 : 41;
        cloud.reply = [&](const DocumentCloud::document& doc) -> DocumentCloud::answer {
            if (doc.kind() == kind) {
                return {c.status, c.reply};
            }
            return {200, "1"};
        };

        EXPECT_TRUE(upload());

        EXPECT_EQ(link(table, row, kind == "d_order_online" ? "idlink_online" : "idlink"), c.stored);
        const bool counts_as_sent =
            QString(c.stored) != "NULL" && kind != "d_order_online" && kind != "z_manage_msg";
        EXPECT_EQ(option("dt_send"), counts_as_sent ? format_date_time(clock->now()) : "<none>");
    }
    // The pending rows went again on each run: one document per case for the kind under test.
    EXPECT_EQ(cloud.kinds().count("d_changes"), 3);
}

// A batch gives the i-th row the i-th ";"-part, and only when that part is a cloud id.
TEST_P(DocumentUploadTest, BatchRepliesLinkRowByRowAndOnlyWithIds) {
    struct batch_case {
        const char* reply;
        std::vector<const char*> stored;  // rows 1, 2, 3
    };
    const batch_case cases[] = {
        {"501;502;503;", {"501", "502", "503"}},
        {"501;502", {"501", "502", "NULL"}},  // fewer ids than rows
        {"501;x;503", {"501", "NULL", "503"}},
        {"timeout", {"NULL", "NULL", "NULL"}},
        {"no_internet", {"NULL", "NULL", "NULL"}},
        {"empty", {"NULL", "NULL", "NULL"}},
        {"ERROR! Ошибка! 500", {"NULL", "NULL", "NULL"}},
    };
    exec("UPDATE d_changes SET idlink = '900'");
    for (const char* kind : {"z_strange_actions", "z_logs"}) {
        for (const batch_case& c : cases) {
            SCOPED_TRACE(std::string(kind) + " <- " + c.reply);
            exec("DELETE FROM z_strange_actions");
            exec_on(base->dbLogs(), "DELETE FROM z_logs");
            for (int id = 1; id <= 3; ++id) {
                if (QString(kind) == "z_logs") {
                    add_log(id, 1, "строка " + QString::number(id));
                } else {
                    exec(
                        "INSERT INTO z_strange_actions (id, dt, action, change_id) VALUES (?, '2024-03-05 "
                        "09:20:00', 2, 10)",
                        {id});
                }
            }
            cloud.reply = [&](const DocumentCloud::document&) -> DocumentCloud::answer {
                return {200, c.reply};
            };

            EXPECT_TRUE(upload());

            for (int id = 1; id <= 3; ++id) {
                EXPECT_EQ(link(kind, id), c.stored[id - 1]) << "row " << id;
            }
        }
    }
}

// Which action-log lines stay on the terminal, and which suspicious actions wait for their shift.
TEST_P(DocumentUploadTest, BatchesTakeOnlyTheRowsTheCloudIsToGet) {
    add_log(1, 1, QString(253, QChar(u'я')));
    add_log(2, 1, QString(254, QChar(u'я')));
    for (int type : {3, 5, 15, 16}) {
        add_log(10 + type, type, "служебная");
    }
    add_log(40, 0, "вход");
    // Shift 10 gets its cloud id in this run; shift 99 is unknown to the cloud, so its actions wait, except
    // a change of database, which goes with its own ids once nothing else is due.
    exec(
        "INSERT INTO z_strange_actions (id, dt, action, change_id, orderid) VALUES "
        "(1, '2024-03-05 09:20:00', 11, 99, 0), (2, '2024-03-05 09:21:00', 2, 10, 0), "
        "(3, '2024-03-05 09:22:00', 2, 99, 0)");

    ASSERT_TRUE(upload());
    const std::optional<DocumentCloud::document> logs = cloud.first_of("z_logs");
    ASSERT_TRUE(logs.has_value());
    EXPECT_EQ(logs->field("item_count"), "2");
    EXPECT_TRUE(logs->field("logs0").startsWith("{\"id\":\"1\","));
    EXPECT_TRUE(logs->field("logs1").startsWith("{\"id\":\"40\","));
    EXPECT_EQ(link("z_logs", 2), "NULL");
    EXPECT_EQ(link("z_strange_actions", 2), "1002");
    EXPECT_EQ(link("z_strange_actions", 1), "NULL");

    // With no action of a known shift left, the change of database goes with its own shift id.
    ASSERT_TRUE(upload());
    EXPECT_EQ(link("z_strange_actions", 1), "1005");
    EXPECT_EQ(link("z_strange_actions", 3), "NULL");
    EXPECT_EQ(
        cloud.documents().back().field("actions0"),
        "{\"id\":\"1\",\"dt\":\"2024-03-05 09:20:00\",\"action\":\"11\",\"descr\":\"\",\"order_id\":\"0\","
        "\"item_id\":\"0\",\"order_value\":\"\",\"change_id\":\"99\",\"empid\":\"\"}");
}

// Every document waits for the internet check; the fourth failure ends the whole run.
TEST_P(DocumentUploadTest, FailedInternetChecksRetryOrSkipAndTheFourthEndsTheRun) {
    exec("INSERT INTO d_changes (id, dtopen, closed, employeeid) VALUES (11, '2024-03-05 18:00:00', 1, 5)");
    add_paid_order(41, 1);
    add_paid_order(42, 1);

    // Shift 10 goes; four checks fail before shift 11: the run ends there, and with it "dt_send".
    cloud.internet({true, false, false, false, false});
    EXPECT_FALSE(upload());
    EXPECT_EQ(cloud.kinds(), QStringList({"d_changes"}));
    EXPECT_EQ(link("d_changes", 10), "1001");
    EXPECT_EQ(option("dt_send"), "<none>");
    for (const char* line :
         {"Попытка отправки 1", "Попытка отправки 2", "Попытка отправки 3", "Попытка отправки 4"}) {
        EXPECT_TRUE(DiagList::instance().lines().filter(line).size() == 1) << line;
    }

    // Three failures: shift 11 is tried again until it goes; the failed check of order 41 skips it, and
    // the id of order 42 clears the count.
    DiagList::instance().clear();
    // Three more failures on the time record would end the run but for that.
    cloud.internet({false, false, true, false, true, false, false, false, true});
    exec("INSERT INTO d_urv_transactions (id, dt, state) VALUES (1, '2024-03-05 07:55:00', 1)");
    EXPECT_TRUE(upload()) << diag_text().toStdString();
    EXPECT_EQ(cloud.kinds(), QStringList({"d_changes", "d_changes", "d_order", "d_urv_transactions"}));
    EXPECT_EQ(link("d_changes", 11), "1002");
    EXPECT_EQ(link("d_order", 41), "NULL");
    EXPECT_EQ(link("d_order", 42), "1003");
    EXPECT_EQ(link("d_urv_transactions", 1), "1004");
    EXPECT_EQ(option("dt_send"), format_date_time(clock->now()));
}

// The terminal goes on working while a document is on its way: a shift closed or an open order changed
// meanwhile stays pending and goes again as it is now. Nothing is held locked while waiting for the cloud,
// or the terminal's own write here would fail.
TEST_P(DocumentUploadTest, ADocumentChangedOnItsWayStaysPending) {
    exec(
        "INSERT INTO d_order (id, idout, creationdt, changeid, employeeid, closed) VALUES "
        "(42, '13', '2024-03-05 10:00:00', 10, 5, 0)");
    exec(
        "INSERT INTO t_order (id, dt, orderid, itemid, price, sum, quantity) VALUES "
        "(502, '2024-03-05 10:01:00', 42, 102, 40, 40, 1)");
    const std::map<QString, QString> meanwhile = {
        {"d_changes", "UPDATE d_changes SET closed = 1, dtclosed = '2024-03-05 22:00:00' WHERE id = 10"},
        {"d_order_online",
         "INSERT INTO t_order (id, dt, orderid, itemid, price, sum, quantity) VALUES "
         "(503, '2024-03-05 10:02:00', 42, 103, 300, 300, 1)"}};
    std::atomic<int> last_id{2000};
    QStringList write_errors;
    cloud.reply = [&](const DocumentCloud::document& doc) -> DocumentCloud::answer {
        const auto change = meanwhile.find(doc.kind());
        if (change != meanwhile.end()) {
            DbConnection terminal = base->ConnectSync();
            QSqlQuery write(terminal.db());
            if (!write.exec(change->second)) {
                write_errors += write.lastError().text();
            }
        }
        return {200, QString::number(++last_id)};
    };
    EXPECT_TRUE(upload());
    EXPECT_EQ(write_errors, QStringList());
    EXPECT_EQ(link("d_changes", 10), "NULL");
    EXPECT_EQ(link("d_order", 42, "idlink_online"), "NULL");
    EXPECT_EQ(option("dt_send"), "<none>");

    cloud.reply = nullptr;
    EXPECT_TRUE(upload());
    EXPECT_EQ(link("d_changes", 10), "1001");
    EXPECT_EQ(link("d_order", 42, "idlink_online"), "1002");
    const std::vector<received_document> sent = cloud.documents();
    ASSERT_EQ(kinds_of(sent), QStringList({"d_changes", "d_order_online", "d_changes", "d_order_online"}));
    EXPECT_TRUE(sent[2].field("value").contains("\"dt_closed\":\"2024-03-05 22:00:00\",\"closed\":\"1\""));
    EXPECT_EQ(sent[3].field("item_count"), "2");
}

// An order paid while the thread sends it as an open order is sent as paid by the next run.
TEST_P(DocumentUploadTest, AnOrderPaidWhileItGoesAsOpenIsSentPaidByTheNextRun) {
    exec("UPDATE d_changes SET idlink = '77' WHERE id = 10");
    exec(
        "INSERT INTO d_order (id, idout, creationdt, changeid, employeeid, closed, totalsum) VALUES "
        "(42, '13', '2024-03-05 10:00:00', 10, 5, 0, 40)");
    exec(
        "INSERT INTO t_order (id, dt, orderid, itemid, price, sum, quantity) VALUES "
        "(502, '2024-03-05 10:01:00', 42, 102, 40, 40, 1)");
    std::atomic<int> last_id{2000};
    QStringList write_errors;
    cloud.reply = [&](const DocumentCloud::document& doc) -> DocumentCloud::answer {
        if (doc.kind() == "d_order_online") {
            DbConnection terminal = base->ConnectSync();
            QSqlQuery write(terminal.db());
            if (!write.exec("UPDATE d_order SET closed = 1, paymentid = 1, dtclose = '2024-03-05 10:30:00' "
                            "WHERE id = 42")) {
                write_errors += write.lastError().text();
            }
        }
        return {200, QString::number(++last_id)};
    };
    EXPECT_TRUE(upload());
    EXPECT_EQ(write_errors, QStringList());
    EXPECT_EQ(link("d_order", 42, "idlink_online"), "NULL");
    EXPECT_EQ(link("d_order", 42), "NULL");

    cloud.reply = nullptr;
    EXPECT_TRUE(upload());
    EXPECT_NE(link("d_order", 42), "NULL");
    const std::vector<received_document> sent = cloud.documents();
    ASSERT_EQ(kinds_of(sent), QStringList({"d_order_online", "d_order"}));
    EXPECT_TRUE(sent[1].field("value").contains("\"closed\":\"1\""));
    EXPECT_TRUE(sent[1].field("value").contains("\"dt_close\":\"2024-03-05 10:30:00\""));
}

TEST_P(DocumentUploadTest, WithoutTimeTrackingTheRestStillGoesQuietly) {
    exec("DROP TABLE d_urv_transactions");
    EXPECT_TRUE(upload());
    EXPECT_EQ(cloud.kinds(), QStringList({"d_changes"}));
    EXPECT_EQ(link("d_changes", 10), "1001");
    EXPECT_FALSE(diag_text().contains("УРВ"));
}

// The back office keeps each document once (by workplace, local id and creation time); a document whose
// answer was lost stays pending here, goes again and gets the id it got the first time.
TEST_P(DocumentUploadSimTest, ALostAnswerLeavesTheRowPendingAndTheResentDocumentKeepsItsId) {
    exec(
        "INSERT INTO d_order (id, idout, creationdt, changeid, employeeid, paymentid, closed, totalsum) "
        "VALUES "
        "(42, '13', '2024-03-05 10:00:00', 10, 5, 0, 0, 340)");
    exec(
        "INSERT INTO t_order (id, dt, orderid, itemid, price, sum, quantity) VALUES "
        "(502, '2024-03-05 10:01:00', 42, 102, 40, 40, 1), (503, '2024-03-05 10:02:00', 42, 103, 300, 300, "
        "1)");
    add_log(1, 1, "Открыт заказ");
    upload();
    EXPECT_EQ(link("d_order", 42, "idlink_online"), "5001");
    EXPECT_EQ(link("z_logs", 1), "20001");

    // The open order changes and a log line is added, but the answers never arrive.
    exec("UPDATE d_order SET idlink_online = NULL, totalsum = 345 WHERE id = 42");
    exec(
        "INSERT INTO t_order (id, dt, orderid, itemid, price, sum, quantity) VALUES "
        "(504, '2024-03-05 10:05:00', 42, 105, 5, 5, 1)");
    add_log(2, 1, "Печать счёта");
    sim->set_fault(kDocumentPath, {simulator_fault::kind::lost});
    upload();
    EXPECT_EQ(kinds().mid(3), QStringList({"d_order_online", "z_logs"}));
    EXPECT_EQ(link("d_order", 42, "idlink_online"), "NULL");
    EXPECT_EQ(link("z_logs", 2), "NULL");

    sim->clear_faults();
    upload();
    EXPECT_EQ(link("d_order", 42, "idlink_online"), "5001");
    EXPECT_EQ(link("z_logs", 2), "20002");
    EXPECT_EQ(sim->document_count("d_order_online"), 1);
    EXPECT_EQ(sim->document_count("z_logs"), 2);
    // The cloud replaces the open order's lines with those it gets, so every line goes each time.
    const std::vector<received_document> sent = documents();
    ASSERT_EQ(sent.size(), 7u);
    EXPECT_EQ(sent[5].kind(), "d_order_online");
    EXPECT_EQ(sent[5].names(), QStringList({"type", "value", "item0", "item1", "item2", "item_count"}));
}

// A run cut off at any of its requests, however the answer is lost, loses nothing: the next run
// completes the upload and the cloud keeps each document once, under the id it gave it first.
TEST_P(DocumentUploadSimTest, ARunCutOffAtAnyRequestIsCompletedByTheNextWithNothingStoredTwice) {
    exec("UPDATE d_changes SET closed = 1, dtclosed = '2024-03-05 20:00:00' WHERE id = 10");
    exec(
        "INSERT INTO d_order (id, idout, creationdt, dtclose, changeid, employeeid, paymentid, closed, "
        "totalsum) VALUES (41, '1', '2024-03-05 09:00:00', '2024-03-05 09:10:00', 10, 5, 1, 1, 100), "
        "(42, '2', '2024-03-05 09:20:00', '2024-03-05 09:30:00', 10, 5, 1, 1, 200), "
        "(43, '3', '2024-03-05 09:40:00', NULL, 10, 5, 0, 0, 300)");
    exec(
        "INSERT INTO t_order (id, dt, orderid, itemid, price, sum, quantity) VALUES "
        "(501, '2024-03-05 09:01:00', 41, 102, 100, 100, 1), (502, '2024-03-05 09:21:00', 42, 103, 200, 200, "
        "1), (503, '2024-03-05 09:41:00', 43, 104, 300, 300, 1)");
    add_log(1, 1, "Открыт заказ");
    add_log(2, 1, "Печать счёта");
    const QStringList kinds_sent = {"d_changes", "d_order", "d_order_online", "z_logs"};
    auto links = [this] {
        return QStringList{link("d_changes", 10), link("d_order", 41), link("d_order", 42),
                           link("d_order", 43, "idlink_online"), link("z_logs", 1), link("z_logs", 2)};
    };
    auto stored = [&] {
        QStringList counts;
        for (const QString& kind : kinds_sent) {
            counts << kind + "=" + QString::number(sim->document_count(kind));
        }
        return counts;
    };
    upload();
    const QStringList first_links = links();
    ASSERT_FALSE(first_links.contains("NULL"));
    const QStringList first_stored = stored();
    const int requests = static_cast<int>(documents().size());
    ASSERT_EQ(requests, 5);

    for (const simulator_fault::kind what :
         {simulator_fault::kind::drop, simulator_fault::kind::lost, simulator_fault::kind::server_error}) {
        for (int cut = 0; cut < requests; ++cut) {
            SCOPED_TRACE(QString("fault %1 from request %2").arg(int(what)).arg(cut + 1).toStdString());
            // The terminal as it was before its first upload; the cloud keeps what it has.
            exec("UPDATE d_changes SET idlink = NULL");
            exec("UPDATE d_order SET idlink = NULL, idlink_online = NULL");
            exec_on(base->dbLogs(), "UPDATE z_logs SET idlink = NULL");
            simulator_fault fault;
            fault.what = what;
            fault.after_requests = cut;
            sim->set_fault(kDocumentPath, fault);
            upload();
            EXPECT_TRUE(links().contains("NULL"));
            sim->clear_faults();
            upload();
            EXPECT_EQ(links(), first_links);
            EXPECT_EQ(stored(), first_stored);
        }
    }
}

TEST(DocumentUploadReplies, CloudIdsArePositiveIntegersOnly) {
    struct id_case {
        const char* text;
        qint64 id;  // 0: none
    };
    const id_case cases[] = {{"17", 17}, {" 17\r\n", 17}, {"0", 0},
                             {"-4", 0},  {"timeout", 0},  {"", 0},
                             {"1e3", 0}, {"+5", 0},       {"99999999999999999999", 0}};
    for (const id_case& c : cases) {
        EXPECT_EQ(cloud_id_of(c.text).value_or(0), c.id) << c.text;
    }
    EXPECT_EQ(replace_line_breaks("a\r\nb\nc\rd", "<br>"), "a<br>b<br>c<br>d");
}

}  // namespace
