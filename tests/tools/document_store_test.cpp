/*
 * Exercises the simulator's document upload endpoint over HTTP. Helpers build each document kind
 * as form fields whose values are compact JSON rows. uploader signs a workplace in and posts them
 * with its session cookie, and account_value reads the simulator's SQLite database directly to
 * check what was kept. The tests cover storing each kind with its members and ids, resends that
 * reuse the first id, resends that replace stored content, per-kind replies to bad input, and
 * faults that lose, refuse or delay an answer before a retry.
 */
#include <gtest/gtest.h>
#include <httplib.h>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QUrl>

#include <chrono>
#include <functional>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include "support/simulator_fixture.h"

namespace {

// Also the path the fault knobs are set on in the last test.
const char* const upload_path = "/front/php_local/recieveDoc.php";

using form = std::vector<std::pair<QString, QString>>;

// Member lists of each row type; row() fills every listed member, so a document is complete unless
// a test leaves one out.
const QStringList shift_members = {"id",     "employee_id",       "dt_open", "dt_closed",
                                   "closed", "idautomated_point", "note",    "id_workplace"};
const QStringList order_members = {
    "id",          "id_out",           "parent_id",    "creation_dt",     "change_id",
    "employee_id", "client_id",        "object_id",    "payment_id",      "service_percent",
    "service_sum", "discount_percent", "discount_sum", "dt_close",        "guest_count",
    "printed",     "closed",           "total_sum",    "sum_from_client", "idautomated_point",
    "wp_id",       "emp_pay",          "ofd_number",   "cash_type",       "discount_id"};
const QStringList line_members = {
    "id",         "parent_id", "item_id", "sum",         "count",        "price",      "dt",      "printed",
    "printer_id", "complex",   "note",    "service_sum", "discount_sum", "measure_id", "coocked", "sale_sum"};
const QStringList price_type_members = {"orderid", "isgroup", "pricetypeid", "sum_client", "sum"};
const QStringList action_members = {"id",      "dt",          "action",    "descr", "order_id",
                                    "item_id", "order_value", "change_id", "empid"};
const QStringList log_members = {"id", "dt", "id_employee", "descr", "type"};
const QStringList message_members = {"id", "dt", "msg", "title_msg", "change_id", "workplace_id"};
const QStringList time_record_members = {"id", "dt", "state", "id_employee", "id_location", "id_pointurv"};

// A document row with every member of `members` ("0" unless given) as the terminal writes it.
QString row(const QStringList& members, std::initializer_list<std::pair<QString, QString>> values,
            const QStringList& left_out = {}) {
    // Every member starts as "0" unless in left_out; given values are inserted afterwards,
    // overriding or adding members. Keys come out sorted, e.g. row(log_members, {{"id","5"}})
    // gives {"descr":"0","dt":"0","id":"5","id_employee":"0","type":"0"}.
    QJsonObject object;
    for (const QString& member : members) {
        if (!left_out.contains(member)) {
            object.insert(member, "0");
        }
    }
    for (const auto& [member, value] : values) {
        object.insert(member, value);
    }
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

form shift(const QString& id, const QString& dt_open,
           std::initializer_list<std::pair<QString, QString>> more = {}) {
    // The row is built, reparsed and extended, so entries of `more` override id, dt_open or any
    // other member.
    form f = {{"type", "d_changes"}};
    QJsonObject object =
        QJsonDocument::fromJson(row(shift_members, {{"id", id}, {"dt_open", dt_open}}).toUtf8()).object();
    for (const auto& [member, value] : more) {
        object.insert(member, value);
    }
    f.emplace_back("value", QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact)));
    return f;
}

// An order ("d_order" or "d_order_online") with its header, lines and, when given, price-type rows.
form order(const QString& type, const QString& header, const QStringList& lines,
           const std::optional<QStringList>& price_rows = std::nullopt) {
    // Fields go in a fixed order: type, value, item0 to item<n-1>, item_count, then any price rows
    // and type_price_count. The bad-input test patches item_count by that index.
    form f = {{"type", type}, {"value", header}};
    for (int i = 0; i < lines.size(); ++i) {
        f.emplace_back("item" + QString::number(i), lines.at(i));
    }
    f.emplace_back("item_count", QString::number(lines.size()));
    // A present but empty list still adds type_price_count "0"; no list adds neither field.
    if (price_rows) {
        for (int i = 0; i < price_rows->size(); ++i) {
            f.emplace_back("t_order_price_type" + QString::number(i), price_rows->at(i));
        }
        f.emplace_back("type_price_count", QString::number(price_rows->size()));
    }
    return f;
}

QString order_header(const QString& id, const QString& creation_dt,
                     std::initializer_list<std::pair<QString, QString>> more = {}, bool open = false) {
    // open leaves out ofd_number and cash_type; `more` is applied afterwards and can still add
    // them.
    QJsonObject object =
        QJsonDocument::fromJson(row(order_members, {{"id", id}, {"creation_dt", creation_dt}},
                                    open ? QStringList{"ofd_number", "cash_type"} : QStringList{})
                                    .toUtf8())
            .object();
    for (const auto& [member, value] : more) {
        object.insert(member, value);
    }
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// A batch ("z_strange_actions" with "actions<i>", "z_logs" with "logs<i>").
form batch(const QString& type, const QString& prefix, const QStringList& rows) {
    // item_count sits at index 1, right after type, whatever the number of rows.
    form f = {{"type", type}, {"item_count", QString::number(rows.size())}};
    for (int i = 0; i < rows.size(); ++i) {
        f.emplace_back(prefix + QString::number(i), rows.at(i));
    }
    return f;
}

std::string encoded(const form& fields) {
    // Names and values are percent-encoded from UTF-8, so non-ASCII text and '&', '=', '+' and '%'
    // inside values reach the server unchanged.
    QStringList pairs;
    for (const auto& [name, value] : fields) {
        pairs.append(
            QString::fromLatin1(QUrl::toPercentEncoding(name) + "=" + QUrl::toPercentEncoding(value)));
    }
    return pairs.join('&').toStdString();
}

struct answer {
    bool received = false;
    int status = 0;
    std::string body;
};

// A terminal's upload connection: signs the workplace in, then posts documents with its session cookie.
class uploader {
public:
    uploader(const SimulatorFixture& sim, const demo_login& who) : client_(sim.base_url().toStdString()) {
        client_.set_connection_timeout(std::chrono::seconds(5));
        client_.set_read_timeout(std::chrono::seconds(5));
        // Signs in once at construction, sending chk as "0".
        const auto signed_in = client_.Post(
            "/login_ajax.php", encoded({{"login", who.login}, {"password", who.password}, {"chk", "0"}}),
            "application/x-www-form-urlencoded");
        if (signed_in) {
            const std::string set_cookie = signed_in->get_header_value("Set-Cookie");
            // Keeps only the name=value part before the first ';'. Without a ';' the whole header
            // is kept, and without a response the cookie stays empty.
            cookie_ = set_cookie.substr(0, set_cookie.find(';'));
        }
        EXPECT_FALSE(cookie_.empty()) << "the workplace did not sign in";
    }
    void signed_out() { cookie_.clear(); }
    void set_read_timeout(std::chrono::milliseconds limit) { client_.set_read_timeout(limit); }

    answer post(const form& fields) {
        // With no cookie no header is sent at all, which is how a signed-out post is made.
        const httplib::Headers headers =
            cookie_.empty() ? httplib::Headers{} : httplib::Headers{{"Cookie", cookie_}};
        const auto result =
            client_.Post(upload_path, headers, encoded(fields), "application/x-www-form-urlencoded");
        // No result, as on a refused connection or a read timeout, leaves received false and
        // status 0.
        answer a;
        if (result) {
            a.received = true;
            a.status = result->status;
            a.body = result->body;
        }
        return a;
    }
    std::string reply(const form& fields) {
        const answer a = post(fields);
        // The body is returned even when this check failed, so the caller's comparison still shows
        // what came back.
        EXPECT_TRUE(a.received && a.status == 200) << "status " << a.status;
        return a.body;
    }

private:
    httplib::Client client_;
    std::string cookie_;
};

// The first value of a query on the simulator's account database; "<none>" when there is no row.
QString account_value(const SimulatorFixture& sim, const QString& sql) {
    // One connection name, added and removed on every call, so calls never share an open
    // connection.
    const QString name = "document_store_test";
    QString value = "<none>";
    {
        // Database and query live only in this block, so no handle is left when removeDatabase
        // runs; Qt warns about a connection still in use otherwise.
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", name);
        db.setDatabaseName(sim.data_dir() + "/backoffice.db");
        EXPECT_TRUE(db.open()) << db.lastError().text().toStdString();
        QSqlQuery query(db);
        if (!query.exec(sql)) {
            ADD_FAILURE() << query.lastError().text().toStdString() << " in " << sql.toStdString();
        } else if (query.next()) {
            value = query.value(0).isNull() ? "NULL" : query.value(0).toString();
        }
    }
    QSqlDatabase::removeDatabase(name);
    return value;
}

// The seven kinds the endpoint stores, checked for leftovers after the bad-input cases.
const QStringList kinds = {"d_changes",         "z_logs",       "d_order",           "d_order_online",
                           "z_strange_actions", "z_manage_msg", "d_urv_transactions"};

class DocumentStoreTest : public ::testing::Test {
protected:
    // Each test gets a fresh fixture over plain HTTP, so ids and counts start from the seeded
    // database.
    void SetUp() override { ASSERT_TRUE(sim.start()) << sim.error().toStdString(); }

    SimulatorFixture sim;
};

TEST_F(DocumentStoreTest, KeepsEachKindWithItsMembersAndAnswersItsIds) {
    uploader cafe(sim, demo_account::cafe());
    // One case per kind: the document, the reply (ids joined by ';' for batches), the number kept
    // of that kind, and a query whose '|'-joined columns show what was stored.
    struct expected {
        const char* kind;
        form document;
        std::string reply;
        int count;
        QString stored_sql;  // what was kept, as one text
        QString stored;
    };
    // The shift note mixes non-ASCII text, "<br>", '&', quotes, '=', '%' and '+' to check the form
    // encoding and storage round trip. The paid order checks a negative count, line and price-row
    // order, and paid 1. The open order checks paid 0 and a NULL ofd_number, since order_header
    // left it out.
    const expected cases[] = {
        {"d_changes",
         shift("7", "2024-03-05 09:00:00",
               {{"dt_closed", "0001-01-01 00:00:01"}, {"note", "Смена<br>утро & \"вечер\" = 100%+"}}),
         "1501", 1,
         "SELECT wpid || '|' || local_id || '|' || dt_open || '|' || dt_closed || '|' || note FROM bo_shifts "
         "WHERE id = 1501",
         "11|7|2024-03-05 09:00:00|0001-01-01 00:00:01|Смена<br>утро & \"вечер\" = 100%+"},
        {"d_order",
         order("d_order",
               order_header("42", "2024-03-05 10:15:00",
                            {{"id_out", "17"},
                             {"total_sum", "1500.00"},
                             {"ofd_number", "000123"},
                             {"parent_id", "412024-03-05 09:07:02"}}),
               {row(line_members, {{"id", "31"}, {"note", "без лука<br>острый"}, {"count", "-1"}}),
                row(line_members, {{"id", "32"}, {"parent_id", "31"}, {"count", "2"}})},
               QStringList{row(price_type_members, {{"isgroup", "0"}, {"sum", "1000"}}),
                           row(price_type_members, {{"isgroup", "1"}, {"sum", "500"}})}),
         "5001", 1,
         "SELECT paid || '|' || id_out || '|' || parent_id || '|' || total_sum || '|' || ofd_number || '|' "
         "|| "
         "(SELECT group_concat(local_id || ':' || note || ':' || \"count\", ',') FROM "
         "(SELECT * FROM bo_order_lines WHERE order_id = 5001 ORDER BY position)) || '|' || "
         "(SELECT group_concat(isgroup || ':' || \"sum\", ',') FROM "
         "(SELECT * FROM bo_order_price_types WHERE order_id = 5001 ORDER BY position)) "
         "FROM bo_orders WHERE id = 5001",
         "1|17|412024-03-05 09:07:02|1500.00|000123|31:без лука<br>острый:-1,32:0:2|0:1000,1:500"},
        {"d_order_online",
         order("d_order_online", order_header("43", "2024-03-05 10:20:00", {{"total_sum", "250"}}, true),
               {row(line_members, {{"id", "33"}, {"item_id", "1101"}})}),
         "5002", 1,
         "SELECT paid || '|' || total_sum || '|' || ifnull(ofd_number, 'NULL') || '|' || "
         "(SELECT group_concat(item_id) FROM bo_order_lines WHERE order_id = 5002) FROM bo_orders WHERE id = "
         "5002",
         "0|250|NULL|1101"},
        {"z_strange_actions",
         batch("z_strange_actions", "actions",
               {row(action_members, {{"id", "1"}, {"dt", "2024-03-05 10:00:00"}, {"descr", "Удаление"}}),
                row(action_members, {{"id", "2"}, {"dt", "2024-03-05 10:01:00"}, {"descr", "Скидка"}}),
                row(action_members, {{"id", "3"}, {"dt", "2024-03-05 10:02:00"}, {"descr", "Возврат"}})}),
         "9001;9002;9003", 3,
         "SELECT group_concat(id || ':' || local_id || ':' || descr, ',') FROM "
         "(SELECT * FROM bo_strange_actions ORDER BY id)",
         "9001:1:Удаление,9002:2:Скидка,9003:3:Возврат"},
        {"z_logs",
         batch("z_logs", "logs",
               {row(log_members, {{"id", "5"}, {"dt", "2024-03-05 10:00:00"}, {"descr", "Вход - кассир"}}),
                row(log_members, {{"id", "6"}, {"dt", "2024-03-05 10:00:01"}, {"type", "7"}})}),
         "20001;20002", 2,
         "SELECT group_concat(local_id || ':' || descr || ':' || \"type\", ',') FROM (SELECT * FROM bo_logs "
         "ORDER BY id)",
         "5:Вход - кассир:0,6:0:7"},
        {"z_manage_msg",
         form{{"type", "z_manage_msg"},
              {"managerMsg", row(message_members, {{"id", "3"},
                                                   {"dt", "2024-03-05 11:00:00"},
                                                   {"msg", "Нет сдачи"},
                                                   {"title_msg", "Касса"}})}},
         "30001", 1,
         "SELECT local_id || '|' || title_msg || '|' || msg FROM bo_manager_messages WHERE id = 30001",
         "3|Касса|Нет сдачи"},
        {"d_urv_transactions",
         form{{"type", "d_urv_transactions"},
              {"value",
               row(time_record_members,
                   {{"id", "9"}, {"dt", "2024-03-05 08:55:00"}, {"state", "1"}, {"id_pointurv", "4"}})}},
         "40001", 1,
         "SELECT local_id || '|' || state || '|' || id_pointurv FROM bo_time_records WHERE id = 40001",
         "9|1|4"},
    };
    // All cases share one simulator, and each kind is sent once, so its count equals the rows of
    // its own case.
    for (const expected& c : cases) {
        SCOPED_TRACE(c.kind);
        EXPECT_EQ(cafe.reply(c.document), c.reply);
        EXPECT_EQ(sim->document_count(c.kind), c.count);
        EXPECT_EQ(account_value(sim, c.stored_sql), c.stored);
    }
}

TEST_F(DocumentStoreTest, SameDocumentAgainGetsItsFirstIdAndIsKeptOnce) {
    uploader cafe(sim, demo_account::cafe());
    uploader fastfood(sim, demo_account::fastfood());
    // Each kind's document, by its local id (and the next one for batches) and its creation time.
    struct sent {
        const char* kind;
        int rows;
        std::function<form(const QString& id, const QString& at)> document;
    };
    const sent cases[] = {
        {"d_changes", 1, [](const QString& id, const QString& at) { return shift(id, at); }},
        {"d_order", 1,
         [](const QString& id, const QString& at) {
             // An empty price-type list still sends type_price_count "0".
             return order("d_order", order_header(id, at), {row(line_members, {{"id", "1"}})}, QStringList{});
         }},
        {"d_order_online", 1,
         [](const QString& id, const QString& at) {
             // A paid and an open order with the same local id and time are one order (see the
             // next test), so the "1" prefix keeps this document apart from the d_order case.
             return order("d_order_online", order_header("1" + id, at, {}, true), {row(line_members, {})});
         }},
        {"z_strange_actions", 2,
         [](const QString& id, const QString& at) {
             return batch("z_strange_actions", "actions",
                          {row(action_members, {{"id", id}, {"dt", at}}),
                           row(action_members, {{"id", id + "1"}, {"dt", at}})});
         }},
        {"z_logs", 2,
         [](const QString& id, const QString& at) {
             return batch("z_logs", "logs",
                          {row(log_members, {{"id", id}, {"dt", at}}),
                           row(log_members, {{"id", id + "1"}, {"dt", at}})});
         }},
        {"z_manage_msg", 1,
         [](const QString& id, const QString& at) {
             return form{{"type", "z_manage_msg"},
                         {"managerMsg", row(message_members, {{"id", id}, {"dt", at}})}};
         }},
        {"d_urv_transactions", 1,
         [](const QString& id, const QString& at) {
             return form{{"type", "d_urv_transactions"},
                         {"value", row(time_record_members, {{"id", id}, {"dt", at}})}};
         }},
    };
    for (const sent& c : cases) {
        SCOPED_TRACE(c.kind);
        // Sent twice with identical content, the document must get the same reply and be kept
        // once.
        const std::string first = cafe.reply(c.document("7", "2024-03-05 09:00:00"));
        // An empty first reply would leave the equality checks below without meaning.
        ASSERT_FALSE(first.empty());
        EXPECT_EQ(cafe.reply(c.document("7", "2024-03-05 09:00:00")), first);
        EXPECT_EQ(sim->document_count(c.kind), c.rows);
        // The same local id and time from another workplace, and a reused local id at another time, are
        // other documents.
        const std::string other_workplace = fastfood.reply(c.document("7", "2024-03-05 09:00:00"));
        const std::string other_time = cafe.reply(c.document("7", "2024-03-06 09:00:00"));
        EXPECT_NE(other_workplace, first);
        EXPECT_NE(other_time, first);
        EXPECT_NE(other_time, other_workplace);
        // A resend from the other workplace likewise keeps that workplace's first id.
        EXPECT_EQ(fastfood.reply(c.document("7", "2024-03-05 09:00:00")), other_workplace);
        // Three distinct documents per kind: cafe's first, fastfood's, and cafe's at the later
        // time.
        EXPECT_EQ(sim->document_count(c.kind), 3 * c.rows);
    }
}

TEST_F(DocumentStoreTest, DocumentSentAgainReplacesWhatWasKept) {
    uploader cafe(sim, demo_account::cafe());
    const QString at = "2024-03-05 12:00:00";
    // Lines of the order with this id as local_id:count pairs in position order, e.g. "1:2,4:1".
    const auto lines_of = [this](const std::string& id) {
        return account_value(sim,
                             "SELECT group_concat(local_id || ':' || \"count\", ',') FROM (SELECT * FROM "
                             "bo_order_lines WHERE order_id = " +
                                 QString::fromStdString(id) + " ORDER BY position)");
    };

    // An open order changed on the terminal comes again with its lines as they are now.
    const std::string id = cafe.reply(order(
        "d_order_online", order_header("50", at, {{"total_sum", "300"}}, true),
        {row(line_members, {{"id", "1"}, {"count", "1"}}), row(line_members, {{"id", "2"}, {"count", "1"}}),
         row(line_members, {{"id", "3"}, {"count", "1"}})}));
    // Resent with only line id 1 at count 2 and total 200: the reply keeps the first id, and the
    // stored lines and total are replaced, not merged.
    EXPECT_EQ(cafe.reply(order("d_order_online", order_header("50", at, {{"total_sum", "200"}}, true),
                               {row(line_members, {{"id", "1"}, {"count", "2"}})})),
              id);
    EXPECT_EQ(lines_of(id), "1:2");
    EXPECT_EQ(account_value(sim, "SELECT total_sum FROM bo_orders WHERE id = " + QString::fromStdString(id)),
              "200");

    // Paid, it is the same order: same id, paid, its final lines and price types, no longer open.
    EXPECT_EQ(
        cafe.reply(order("d_order", order_header("50", at, {{"total_sum", "250"}, {"ofd_number", "77"}}),
                         {row(line_members, {{"id", "1"}, {"count", "2"}}),
                          row(line_members, {{"id", "4"}, {"count", "1"}})},
                         QStringList{row(price_type_members, {{"sum", "250"}})})),
        id);
    // The open document no longer counts as d_order_online; it is now the only d_order.
    EXPECT_EQ(sim->document_count("d_order_online"), 0);
    EXPECT_EQ(sim->document_count("d_order"), 1);
    // The line with local id 4 arrived with the paid version and is stored after line id 1.
    EXPECT_EQ(lines_of(id), "1:2,4:1");
    // Total, fiscal number and the count of price-type rows, '|'-joined; one price row was sent.
    EXPECT_EQ(account_value(sim,
                            "SELECT total_sum || '|' || ofd_number || '|' || (SELECT count(*) FROM "
                            "bo_order_price_types WHERE order_id = bo_orders.id) FROM bo_orders WHERE id = " +
                                QString::fromStdString(id)),
              "250|77|1");

    // A shift closed after its first upload comes again, closed.
    const std::string shift_id = cafe.reply(shift("8", at, {{"closed", "0"}}));
    // The closed shift replaces the open one under the same id; the query below has no WHERE and
    // reads the first shift row.
    EXPECT_EQ(cafe.reply(shift("8", at, {{"closed", "1"}, {"dt_closed", "2024-03-05 23:00:00"}})), shift_id);
    EXPECT_EQ(account_value(sim, "SELECT closed || '|' || dt_closed FROM bo_shifts"),
              "1|2024-03-05 23:00:00");
}

TEST_F(DocumentStoreTest, BadInputIsAnsweredSoNothingIsMarkedAndKeepsNothing) {
    uploader cafe(sim, demo_account::cafe());
    const QString at = "2024-03-05 12:00:00";
    // A complete line reused by several cases.
    const QString line = row(line_members, {{"id", "1"}});
    // Declares one line through item_count but carries item0 and item1.
    form stray_item = order("d_order", order_header("1", at), {line});
    stray_item.emplace_back("item1", line);
    // Declares one price row through type_price_count "1" but carries a second.
    form stray_price_type =
        order("d_order", order_header("1", at), {line}, QStringList{row(price_type_members, {})});
    stray_price_type.emplace_back("t_order_price_type1", row(price_type_members, {}));
    // With two lines the fields are type, value, item0, item1 and item_count, so index 4 below is
    // item_count, turned into "1a".
    form uncounted_item = order("d_order", order_header("1", at), {line, line});
    uncounted_item[4].second = "1a";  // item_count
    struct bad {
        const char* what;
        form document;
        std::string reply;
    };
    // Each kind answers bad input with its own reply: "error" for an unknown or missing type and
    // for messages, "empty" for shifts and time records, "err" for orders, and an empty body for
    // action and log batches.
    const bad cases[] = {
        {"unknown type",
         {{"type", "d_stuff"}, {"value", row(shift_members, {{"id", "1"}, {"dt_open", at}})}},
         "error"},
        {"no type", {{"value", row(shift_members, {{"id", "1"}, {"dt_open", at}})}}, "error"},
        {"shift: not JSON", {{"type", "d_changes"}, {"value", "{\"id\":\"1\",\"dt_open\":"}}, "empty"},
        {"shift: no value", {{"type", "d_changes"}}, "empty"},
        {"shift: a member missing",
         {{"type", "d_changes"}, {"value", row(shift_members, {{"id", "1"}, {"dt_open", at}}, {"note"})}},
         "empty"},
        {"shift: a member that is no string",
         {{"type", "d_changes"},
          {"value", R"({"id":1,"employee_id":"1","dt_open":"2024-03-05 12:00:00",)"
                    R"("dt_closed":"","closed":"0","idautomated_point":"1","note":"",)"
                    R"("id_workplace":"11"})"}},
         "empty"},
        {"shift: no local id", shift("", at), "empty"},
        {"order: one line short of item_count",
         [&] {
             form f = order("d_order", order_header("1", at), {line});
             // For one line the fields are type, value, item0 and item_count, so index 3 is
             // item_count, raised to 2 while only item0 is sent.
             f[3].second = "2";
             return f;
         }(),
         "err"},
        {"order: a line beyond item_count", stray_item, "err"},
        {"order: item_count not a number", uncounted_item, "err"},
        {"order: a line without a member",
         order("d_order", order_header("1", at), {row(line_members, {{"id", "1"}}, {"coocked"})}), "err"},
        {"order: a price type beyond its count", stray_price_type, "err"},
        {"order: header without creation_dt",
         order("d_order", row(order_members, {{"id", "1"}}, {"creation_dt"}), {line}), "err"},
        {"open order: header not JSON", order("d_order_online", "[\"1\"]", {line}), "err"},
        {"actions: one short of item_count",
         [&] {
             form f = batch("z_strange_actions", "actions", {row(action_members, {{"id", "1"}, {"dt", at}})});
             // A batch has item_count at index 1; raising it to 2 with one row leaves actions1
             // missing.
             f[1].second = "2";
             return f;
         }(),
         ""},
        {"logs: a row not JSON",
         batch("z_logs", "logs", {row(log_members, {{"id", "1"}, {"dt", at}}), "{\"id\":\"2\""}), ""},
        {"logs: a row without its time",
         batch("z_logs", "logs", {row(log_members, {{"id", "1"}, {"dt", ""}})}), ""},
        {"message: no title",
         {{"type", "z_manage_msg"},
          {"managerMsg", row(message_members, {{"id", "1"}, {"dt", at}}, {"title_msg"})}},
         "error"},
        {"time record: no point",
         {{"type", "d_urv_transactions"},
          {"value", row(time_record_members, {{"id", "1"}, {"dt", at}}, {"id_pointurv"})}},
         "empty"},
    };
    for (const bad& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(cafe.reply(c.document), c.reply);
    }

    // Without a session the back office sends the visitor to its login page.
    uploader stranger(sim, demo_account::shop());
    // The shop workplace signs in, then drops its cookie, so the post carries no Cookie header.
    stranger.signed_out();
    const answer unsigned_in = stranger.post(shift("1", at));
    EXPECT_EQ(unsigned_in.status, 302);

    // No kind kept anything, from either the bad inputs or the unsigned post.
    for (const QString& kind : kinds) {
        EXPECT_EQ(sim->document_count(kind), 0) << kind.toStdString();
    }
}

// Each case on a simulator of its own, so every retry is answered with its kind's first id.
TEST(DocumentStoreKnobs, LoseRefuseOrDelayTheAnswerAndTheRetryGetsTheSameId) {
    // One fault, the document it hits, and what the failed request and its retry must leave
    // behind.
    struct knob {
        const char* what;
        simulator_fault fault;
        form document;
        const char* kind;
        bool answered;  // an HTTP answer reached the terminal
        int kept;       // documents kept by the failed request
        std::string retry;
    };
    // 1500 ms against the 300 ms read timeout set below, so the terminal gives up before the
    // answer comes.
    simulator_fault delay{simulator_fault::kind::delay};
    delay.delay_ms = 1500;
    const knob cases[] = {
        {"lost shift",
         {simulator_fault::kind::lost},
         shift("7", "2024-03-05 09:00:00"),
         "d_changes",
         false,
         1,
         "1501"},
        {"lost log lines",
         {simulator_fault::kind::lost},
         batch("z_logs", "logs",
               {row(log_members, {{"id", "1"}, {"dt", "2024-03-05 09:00:00"}}),
                row(log_members, {{"id", "2"}, {"dt", "2024-03-05 09:00:00"}})}),
         "z_logs",
         false,
         2,
         "20001;20002"},
        {"refused order",
         {simulator_fault::kind::server_error},
         order("d_order", order_header("4", "2024-03-05 09:00:00"), {row(line_members, {})}),
         "d_order",
         true,
         0,
         "5001"},
        {"timed-out message", delay,
         form{{"type", "z_manage_msg"},
              {"managerMsg", row(message_members, {{"id", "1"}, {"dt", "2024-03-05 09:00:00"}})}},
         "z_manage_msg", false, 1, "30001"},
    };
    for (const knob& c : cases) {
        SCOPED_TRACE(c.what);
        SimulatorFixture fresh;
        ASSERT_TRUE(fresh.start()) << fresh.error().toStdString();
        uploader cafe(fresh, demo_account::cafe());
        // Short, so the lost and delayed cases end on this timeout rather than on a 5 s wait.
        cafe.set_read_timeout(std::chrono::milliseconds(300));
        // Set after signing in, so only uploads are hit.
        fresh->set_fault(upload_path, c.fault);

        const answer failed = cafe.post(c.document);
        // received is false for the lost and delayed cases, where no answer arrived in time, and
        // true for the refused order's 500.
        EXPECT_EQ(failed.received, c.answered);
        if (c.answered) {
            EXPECT_EQ(failed.status, 500);
        }
        // A delayed request is still handled after the terminal gave up on it.
        for (int waited = 0; fresh->document_count(c.kind) < c.kept && waited < 5000; waited += 50) {
            // Polls every 50 ms for up to 5 s until the failed request's documents are counted;
            // with kept 0 the loop never sleeps.
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        EXPECT_EQ(fresh->document_count(c.kind), c.kept);

        fresh->clear_faults();
        // Back to 5 s, so the retry waits for its answer normally.
        cafe.set_read_timeout(std::chrono::seconds(5));
        // With the fault cleared, the retry gets the id the failed request was given, e.g.
        // "20001;20002" for the lost log lines.
        EXPECT_EQ(cafe.reply(c.document), c.retry);
        // A refused order kept nothing, so its retry stores it; a lost or delayed one is not
        // stored twice.
        EXPECT_EQ(fresh->document_count(c.kind), c.kept == 0 ? 1 : c.kept);
    }
}

}  // namespace
