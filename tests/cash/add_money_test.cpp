/*
 * Tests the cash-in and cash-out form and the cash operations window, first against scripted ports
 * and then against a simulated cloud and registrar. Opening the form needs an open shift, internet
 * and a successful sign-in. The test then types an amount and picks a counterparty, an article and
 * a comment. "Принять" validates the input, asks for confirmation, and asks once more when the
 * movement repeats the one stored in the process-wide `last_cash_movement()`. It signs in again
 * and moves cash on the registrar first when one is in use, then posts the document; without a
 * registrar a voucher is printed instead. Fixtures reset `last_cash_movement()` on both ends of
 * each test.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <deque>
#include <functional>
#include <memory>

#include "cash/tfm_add_money.h"
#include "cash/tfm_add_money_view.h"
#include "cash/tfm_cash_operations.h"
#include "cash/tfm_cash_operations_view.h"
#include "data/local_log.h"
#include "data/outlet_config.h"
#include "printing/fiscal_registrar.h"
#include "printing/registrar_devices.h"
#include "printing/registrar_simulator.h"
#include "sales/pricing_rights.h"
#include "support/cloud_db_fixture.h"
#include "support/db_fixture.h"

namespace {
// Every document post must go to this path.
const QString kDocumentPath = "/front/php_local/work_with_cash.php";
const QString kAsk = "Выполнить операцию?";
// Shown before the usual question when the new movement matches the stored last one.
const QString kAskAgain = "Предыдущая операция была с теми же параметрами.\n\rВыполнить операцию?";

// The cloud, registrar, voucher printer and client picker as a test scripts them; every call recorded.
class RecordingPorts : public add_money_ports {
public:
    // One recorded call to `post`, with its path, form fields and timeout.
    struct post_call {
        QString path;
        QStringList fields;
        int time_out = 0;
    };

    // Pops the next queued answer and signs in successfully once the queue is empty.
    bool auth() override {
        calls << "auth";
        return next(auth_results, true);
    }
    bool internet_available() override {
        calls << "internet";
        return internet;
    }
    QString post(const QString& path, const QStringList& fields, int time_out) override {
        calls << "post";
        // Runs before the reply is made, so a test can look at the form while the movement is
        // still in progress.
        if (before_post) {
            before_post();
        }
        posts.push_back({path, fields, time_out});
        // The default reply is "ok\n" plus the post count; the second post, for example, gets
        // "ok\n2", which becomes the voucher's number.
        return next(replies, QString("ok\n" + QString::number(posts.size())));
    }
    bool registrar_money(const QString& kind, double amount) override {
        // Two decimals in the record make the registrar's rounding visible, e.g. "registrar in
        // 151.00" for 150.6.
        calls << "registrar " + kind + " " + QString::number(amount, 'f', 2);
        return next(registrar_results, true);
    }
    bool print_voucher(const cash_voucher& voucher) override {
        calls << "voucher";
        vouchers.push_back(voucher);
        return true;
    }
    // Every call returns the same configured counterparty, client 7 "Гость" unless a test changes
    // it.
    std::optional<money_counterparty> choose_client() override {
        calls << "client";
        return client;
    }

    bool internet = true;
    std::function<void()> before_post;
    std::deque<bool> auth_results;
    std::deque<QString> replies;
    std::deque<bool> registrar_results;
    std::optional<money_counterparty> client = money_counterparty{7, "Гость"};
    QStringList calls;
    std::vector<post_call> posts;
    std::vector<cash_voucher> vouchers;

private:
    // FIFO of scripted answers that falls back to `otherwise` when empty, so tests only queue the
    // answers they care about.
    template <typename T>
    static T next(std::deque<T>& queue, T otherwise) {
        if (queue.empty()) {
            return otherwise;
        }
        T value = queue.front();
        queue.pop_front();
        return value;
    }
};

// Rights answered by the test; every check recorded.
class ScriptedRights : public OperatorRights {
public:
    // Registers this object as the rights provider for the form code and removes it again on
    // destruction.
    ScriptedRights() { install_operator_rights(this); }
    ~ScriptedRights() override { install_operator_rights(nullptr); }
    // Records the name of each right checked and answers every check the same way.
    bool check_right(const QString& right, const QString&, const QString&) override {
        calls << right;
        return allow;
    }
    bool get_pwd_result(const QString&, const QString&) override { return allow; }
    bool allow = true;
    QStringList calls;
};

// The movements' tables on the test's engine: outlet `idap` of organisation 3 with its open shift 10, two
// articles, cashier 5 "Анна" signed in.
void seed_cash_tables(app_state& state, int idap,
                      const std::function<void(const QString&, const QVariantList&)>& exec) {
    state.emp_id = 5;
    state.emp_name = "Анна";
    // Shift 10 of the outlet, open (`closed` = 0).
    exec("INSERT INTO d_changes (id, idautomated_point, closed) VALUES (10, ?, 0)", {idap});
    exec("INSERT INTO s_type_inout (id, name) VALUES (1, 'Размен'), (2, 'Инкассация')", {});
    exec("INSERT INTO d_cash_income (idout) VALUES (4)", {});
    // Deleting first lets the outlet row be re-seeded even if one already exists.
    exec("DELETE FROM s_automated_point WHERE id = ?", {idap});
    exec("INSERT INTO s_automated_point (id, name, organisation) VALUES (?, 'Кафе', 3)", {idap});
}

// Outlet 1 and workplace 2 at cash desk 21 on the test's engine, the local log in the test's folder.
class AddMoneyTest : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        // Points the data folder, and with it the local log read at the end of the registrar test,
        // at this test's temporary directory.
        qputenv("BRISOLA_DATA_DIR", dir.path().toUtf8());
        load_tables(
            {"d_changes", "s_type_inout", "d_cash_income", "t_workplace", "s_automated_point", "s_clients"});
        state.idap = 1;
        state.wpid = 2;
        seed_cash_tables(state, 1,
                         [this](const QString& sql, const QVariantList& values) { exec(sql, values); });
        exec("INSERT INTO t_workplace (workplaceid, login, cashid) VALUES (2, 'cafe1', 21)");
        // A movement left over from another test would otherwise trigger the repeat question.
        last_cash_movement().reset();
    }
    void TearDown() override {
        last_cash_movement().reset();
        qunsetenv("BRISOLA_DATA_DIR");
        DbTest::TearDown();
    }

    std::unique_ptr<TFM_ADD_MONEY> opened(const QString& kind) {
        auto form = std::make_unique<TFM_ADD_MONEY>(*base, state, config, ports, kind);
        // On failure, prints the messages the form showed while opening.
        EXPECT_TRUE(form->open()) << dialogs->shown().join(" | ").toStdString();
        return form;
    }
    // Types the amount, picks the counterparty (when `client`) and the second article, writes a comment.
    void fill(TFM_ADD_MONEY& form, const QString& amount, bool client = true) {
        // Queues the amount for the keypad dialog with this caption, which `btn_amountClick` then
        // opens.
        dialogs->answer_keypad(amount, "Введите сумму");
        form.btn_amountClick();
        if (client) {
            form.btn_clientClick();
        }
        // Index 1 is the article "Инкассация" with id 2, which the document sends as `type_inout`
        // 2.
        form.select_article(1);
        form.set_comment("Размен смены");
    }
    // One movement from opening to "Принять", the operator answering `yes` to each question asked.
    std::unique_ptr<TFM_ADD_MONEY> run(const QString& kind, const QString& amount,
                                       std::vector<bool> yes = {true}) {
        auto form = opened(kind);
        fill(*form, amount);
        // Answers are queued before "Принять", because the form asks its questions during
        // `btn_okClick`.
        for (const bool answer : yes) {
            dialogs->answer(answer);
        }
        form->btn_okClick();
        return form;
    }

    ap_config_struct config;
    RecordingPorts ports;
};
BRISOLA_ON_ENGINES(AddMoneyTest);

TEST_P(AddMoneyTest, OpeningNeedsAnOpenShiftAndTheCloud) {
    struct Case {
        const char* name;
        QString kind;
        int shift;  // closed of the only shift; -1 no shift at all
        bool internet;
        bool auth;
        QStringList shown;
        QString caption;  // when the window opens
        QString article_label;
    };
    const Case cases[] = {
        {"no shift", "add", -1, true, true, {"Смена не открыта!"}, {}, {}},
        {"closed shift", "add", 1, true, true, {"Смена не открыта!"}, {}, {}},
        {"no internet", "add", 0, false, true, {"Отсутствует интеренет соединение..."}, {}, {}},
        {"sign-in refused", "take", 0, true, false, {"Не удалось авторизоваться повторите попытку!"}, {}, {}},
        {"cash in", "add", 0, true, true, {}, "Поступление денег в кассу", "Статья доходов:"},
        {"cash out", "take", 0, true, true, {}, "Изъятие денег из кассы", "Статья расходов:"},
    };
    // Each case rebuilds the shift table; `closed` 1 and a missing row produce the same message.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        exec("DELETE FROM d_changes");
        if (c.shift >= 0) {
            exec("INSERT INTO d_changes (id, idautomated_point, closed) VALUES (10, 1, ?)", {c.shift});
        }
        dialogs->forget();
        ports.internet = c.internet;
        // One queued answer, used by the sign-in during opening.
        ports.auth_results = {c.auth};
        TFM_ADD_MONEY form(*base, state, config, ports, c.kind);
        // Opening succeeds exactly when no message is shown.
        EXPECT_EQ(form.open(), c.shown.isEmpty());
        EXPECT_EQ(dialogs->shown(), c.shown);
        if (c.shown.isEmpty()) {
            EXPECT_EQ(form.caption(), c.caption);
            EXPECT_EQ(form.article_label(), c.article_label);
            ASSERT_EQ(form.articles().size(), 2);
            EXPECT_EQ(form.articles().at(1).name, "Инкассация");
        }
    }
    // Opening never posts a document, whatever the outcome.
    EXPECT_TRUE(ports.posts.empty());
}

TEST_P(AddMoneyTest, RefusedMovementsSendNothingAndLeaveTheWindowOpen) {
    struct Case {
        const char* name;
        QString amount;
        bool client;
        std::vector<bool> answers;  // to the questions asked
        bool auth_on_accept;
        QString reply;  // empty: the cloud is not asked
        QStringList shown;
    };
    // Trace: "10a" and "" are not numbers, and "0" and "-5" are not above zero, so nothing is
    // asked. "No" at the question stops there. A failed sign-in after "yes" reports no internet.
    // Any reply not taken as success is shown after the error prefix.
    const Case cases[] = {
        {"no counterparty", "100", false, {}, true, {}, {"Не выбран контрагент!"}},
        {"letters", "10a", true, {}, true, {}, {"Неправильная сумма...\"10a\" не является числом"}},
        {"nothing typed", "", true, {}, true, {}, {"Неправильная сумма...\"\" не является числом"}},
        {"zero", "0", true, {}, true, {}, {"Неправильная сумма...сумма должна быть больше нуля"}},
        {"below zero", "-5", true, {}, true, {}, {"Неправильная сумма...сумма должна быть больше нуля"}},
        {"operator says no", "100", true, {false}, true, {}, {kAsk}},
        {"session lost", "100", true, {true}, false, {}, {kAsk, "Отсутствует подключение к интернету..."}},
        {"cloud refuses",
         "100",
         true,
         {true},
         true,
         "Ошибка: касса 21 не принадлежит рабочему месту",
         {kAsk, "Ошибка при добавлении документа! Ошибка: касса 21 не принадлежит рабочему месту"}},
        {"transport answer",
         "100",
         true,
         {true},
         true,
         "timeout",
         {kAsk, "Ошибка при добавлении документа! timeout"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ports.posts.clear();
        ports.vouchers.clear();
        // Queues are cleared before opening, so opening's sign-in falls back to success and the
        // queued `auth_on_accept` is consumed by the sign-in of "Принять".
        ports.auth_results.clear();
        ports.replies.clear();
        auto form = opened("add");
        fill(*form, c.amount, c.client);
        // Drops the keypad and other messages from opening and filling, so only those of "Принять"
        // are compared.
        dialogs->forget();
        for (const bool answer : c.answers) {
            dialogs->answer(answer);
        }
        ports.auth_results = {c.auth_on_accept};
        if (!c.reply.isEmpty()) {
            ports.replies = {c.reply};
        }
        form->btn_okClick();
        EXPECT_EQ(dialogs->shown(), c.shown);
        // A post happens only in the cases where the cloud gives a reply.
        EXPECT_EQ(ports.posts.size(), c.reply.isEmpty() ? 0u : 1u);
        EXPECT_TRUE(ports.vouchers.empty());
        EXPECT_FALSE(form->finished());
        // After any refusal the form stays open with "Принять" visible and enabled, so the
        // operator can try again.
        EXPECT_TRUE(form->btn_ok.visible && form->btn_ok.enabled);
        EXPECT_FALSE(last_cash_movement().has_value());
    }
}

TEST_P(AddMoneyTest, WithoutRegistrarTheDocumentIsSentThenTheVoucherPrinted) {
    struct Case {
        QString kind;
        QString typed;
        QString amount;  // as sent
        double value;
    };
    const Case cases[] = {
        {"add", "1500,5", "1500.5", 1500.5},
        {"take", "20.25", "20.25", 20.25},
    };
    // Posts are not cleared between cases, so the default reply number and the post count both run
    // 1, 2.
    int number = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind.toStdString());
        ports.calls.clear();
        last_cash_movement().reset();
        auto form = run(c.kind, c.typed);
        ++number;
        // Opening calls internet and sign-in, `fill` picks the client, and "Принять" signs in,
        // posts and prints, in this order.
        EXPECT_EQ(ports.calls, QStringList({"internet", "auth", "client", "auth", "post", "voucher"}));
        ASSERT_EQ(ports.posts.size(), size_t(number));
        const RecordingPorts::post_call& post = ports.posts.back();
        EXPECT_EQ(post.path, kDocumentPath);
        EXPECT_EQ(post.time_out, 10000);
        // Employee 5 is the cashier, organisation 3 comes from the outlet, client 7 from the
        // picker, cash desk 21 from the workplace row, and `type_inout` 2 from the second article.
        EXPECT_EQ(post.fields,
                  QStringList({"doc_type=" + c.kind,
                               "value={\"employee_id\":\"5\",\"organization_id\":\"3\","
                               "\"clientid\":\"7\",\"cash_id\":\"21\",\"amount\":\"" +
                                   c.amount + "\",\"note\":\"Размен смены\",\"type_inout\":\"2\"}"}));
        ASSERT_EQ(ports.vouchers.size(), size_t(number));
        const cash_voucher& voucher = ports.vouchers.back();
        EXPECT_EQ(voucher.kind, c.kind);
        EXPECT_EQ(voucher.organisation, "");
        EXPECT_EQ(voucher.article, "Инкассация");
        EXPECT_EQ(voucher.number, QString::number(number));
        EXPECT_EQ(voucher.comment, "Размен смены");
        EXPECT_EQ(voucher.employee, "Анна");
        EXPECT_DOUBLE_EQ(voucher.amount, c.value);
        EXPECT_EQ(voucher.client, "Гость");
        EXPECT_TRUE(form->finished());
        // Result 1 marks a finished movement without a registrar.
        EXPECT_EQ(form->result(), 1);
    }
}

TEST_P(AddMoneyTest, RepeatingTheLastMovementAsksOnceMore) {
    // The first movement stores its key, which each case below may repeat.
    run("add", "100");
    ASSERT_TRUE(last_cash_movement().has_value());
    struct Case {
        const char* name;
        QString amount;
        int client;
        int employee;
        std::vector<bool> answers;
        QStringList asked;
        bool sent;
    };
    // Trace: "100,00" equals 100 with the same client and cashier, so both questions are asked and
    // need two answers. Declining the first question asks nothing more and sends nothing. A
    // different amount, client or cashier asks only the usual question.
    const Case cases[] = {
        {"same again", "100,00", 7, 5, {true, true}, {kAskAgain, kAsk}, true},
        {"same again, declined", "100", 7, 5, {false}, {kAskAgain}, false},
        {"another amount", "100.01", 7, 5, {true}, {kAsk}, true},
        {"another client", "100", 8, 5, {true}, {kAsk}, true},
        {"another cashier", "100", 7, 6, {true}, {kAsk}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case repeats the first movement, never the one before it.
        last_cash_movement() = cash_movement_key{5, 3, 7, 21, 100};
        ports.client = money_counterparty{c.client, "Клиент"};
        state.emp_id = c.employee;
        // Posts accumulate over the cases, so only the difference is checked.
        const size_t before = ports.posts.size();
        auto form = opened("add");
        fill(*form, c.amount);
        dialogs->forget();
        for (const bool answer : c.answers) {
            dialogs->answer(answer);
        }
        form->btn_okClick();
        EXPECT_EQ(dialogs->shown(), c.asked);
        EXPECT_EQ(ports.posts.size() - before, c.sent ? 1u : 0u);
    }
}

TEST_P(AddMoneyTest, WithRegistrarTheCashMovesThereFirstAndARefusedDocumentMovesItBack) {
    // Switches "Принять" onto the registrar path, where cash moves on the device before the post.
    config.use_FR = 1;
    struct Case {
        const char* name;
        QString kind;
        QString amount;
        bool registrar;
        QString reply;
        QStringList calls;  // after the sign-in of "Принять"
        QStringList shown;
        int result;
    };
    // Trace: 150.6 moves 151.00 and 100.5 moves 100.00. A registrar refusal stops before the post
    // with result 0. A refused document moves the same amount back in the opposite direction, also
    // with result 0.
    const Case cases[] = {
        {"cash in", "add", "150.6", true, "ok\n41", {"registrar in 151.00", "post"}, {kAsk}, 8},
        // Whole units round half to even, as every registrar amount does.
        {"cash out", "take", "100.5", true, "ok\n42", {"registrar out 100.00", "post"}, {kAsk}, 8},
        {"registrar refuses", "add", "150.6", false, {}, {"registrar in 151.00"}, {kAsk}, 0},
        {"cloud refuses cash in",
         "add",
         "150.6",
         true,
         "error",
         {"registrar in 151.00", "post", "registrar out 151.00"},
         {kAsk, "Ошибка при добавлении документа! error"},
         0},
        {"cloud refuses cash out",
         "take",
         "7",
         true,
         "Ошибка: нет поля note",
         {"registrar out 7.00", "post", "registrar in 7.00"},
         {kAsk, "Ошибка при добавлении документа! Ошибка: нет поля note"},
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        last_cash_movement().reset();
        auto form = opened(c.kind);
        fill(*form, c.amount);
        dialogs->forget();
        dialogs->answer(true);
        // Cleared after opening and filling, so only the calls of "Принять" remain, starting with
        // its sign-in.
        ports.calls.clear();
        ports.registrar_results = {c.registrar};
        ports.replies.clear();
        if (!c.reply.isEmpty()) {
            ports.replies = {c.reply};
        }
        form->btn_okClick();
        EXPECT_EQ(ports.calls, QStringList({"auth"}) + c.calls);
        EXPECT_EQ(dialogs->shown(), c.shown);
        EXPECT_EQ(form->result(), c.result);
        EXPECT_EQ(form->finished(), c.result != 0);
        // The movement is remembered only when it finished.
        EXPECT_EQ(last_cash_movement().has_value(), c.result != 0);
        // The registrar path prints no voucher.
        EXPECT_TRUE(ports.vouchers.empty());
    }
    QFile log(local_log_folder() + "localLog.txt");
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(log.readAll()).split('\n');
    const qsizetype at = lines.indexOf(QRegularExpression(
        ".*: Нажали на кнопку \"Принять\" на форме внесения или изъятия денег в кассу!\r?"));
    // The log line for pressing "Принять" must be surrounded by blank lines; `\r?` allows CRLF
    // endings, and `at > 0` guarantees a line before it.
    ASSERT_GT(at, 0);
    EXPECT_EQ(lines.at(at - 1).trimmed(), "");
    EXPECT_EQ(lines.at(at + 1).trimmed(), "");
}

TEST_P(AddMoneyTest, OperationsWindowNeedsTheWorkplacesCashDesk) {
    const QString warning =
        "\"Денежный\" модуль не включен! Для включения \"денежного\" модуля в личном кабинете в настройках "
        "рабочего места, нужно указать кассу!";
    struct Case {
        const char* name;
        // Desk 0 and a NULL desk fail the same way as a missing workplace row.
        QVariant cashid;  // invalid: no row for the workplace
        bool enabled;
    };
    const Case cases[] = {
        {"cash desk 21", 21, true},
        {"cash desk 0", 0, false},
        {"no cash desk", QVariant(QMetaType(QMetaType::Int)), false},
        {"no workplace row", QVariant(), false},
    };
    ScriptedRights rights;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        exec("DELETE FROM t_workplace");
        if (c.cashid.isValid()) {
            exec("INSERT INTO t_workplace (workplaceid, login, cashid) VALUES (2, 'cafe1', ?)", {c.cashid});
        }
        dialogs->forget();
        rights.calls.clear();
        QStringList ran;
        TFM_CASH_OPERATIONS window(*base, state);
        // The runners record what would open instead of opening windows; the money runner returns
        // 1 like a finished movement.
        window.set_money_runner([&ran](const QString& kind) {
            ran << kind;
            return 1;
        });
        window.set_cash_report_runner([&ran] { ran << "report"; });
        window.set_deposit_runner([&ran] { ran << "deposit"; });
        window.open();
        EXPECT_EQ(dialogs->shown(), c.enabled ? QStringList() : QStringList({warning}));
        EXPECT_EQ(window.btn_add_money.enabled, c.enabled);
        EXPECT_EQ(window.btn_take_money.enabled, c.enabled);
        EXPECT_EQ(window.btn_cash_report.enabled, c.enabled);
        EXPECT_TRUE(window.btn_deposit.enabled);
        window.btn_add_moneyClick();
        window.btn_take_moneyClick();
        window.btn_cash_reportClick();
        window.btn_depositClick();
        // Disabled buttons run nothing, while the deposit runs whether or not there is a cash
        // desk.
        EXPECT_EQ(ran,
                  c.enabled ? QStringList({"add", "take", "report", "deposit"}) : QStringList({"deposit"}));
        // Rights are checked only by buttons that pass the cash desk check; the deposit checks no
        // right.
        EXPECT_EQ(rights.calls, c.enabled
                                    ? QStringList({"can_add_money", "can_take_money", "view_report_cash"})
                                    : QStringList());
    }
}

TEST_P(AddMoneyTest, OperationsWindowRefusedRightsOpenNothing) {
    ScriptedRights rights;
    // Every right is refused, so each button checks its right and runs nothing.
    rights.allow = false;
    QStringList ran;
    TFM_CASH_OPERATIONS window(*base, state);
    window.set_money_runner([&ran](const QString& kind) {
        ran << kind;
        return 1;
    });
    window.set_cash_report_runner([&ran] { ran << "report"; });
    window.open();
    window.btn_add_moneyClick();
    window.btn_take_moneyClick();
    window.btn_cash_reportClick();
    EXPECT_TRUE(ran.isEmpty());
    EXPECT_EQ(rights.calls, QStringList({"can_add_money", "can_take_money", "view_report_cash"}));
}

TEST_P(AddMoneyTest, ViewsShowTheControllersState) {
    // Widgets need a QApplication; under a core-only application the test is skipped.
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) {
        GTEST_SKIP() << "needs a GUI application";
    }
    // Desk 0 disables every operation except the deposit.
    exec("UPDATE t_workplace SET cashid = 0");
    TFM_CASH_OPERATIONS window(*base, state);
    TFM_CASH_OPERATIONS_View operations(window);
    window.open();
    EXPECT_EQ(operations.windowTitle(), "Кассовые операции");
    const std::pair<const char*, bool> buttons[] = {{"btn_add_money", false},
                                                    {"btn_take_money", false},
                                                    {"btn_deposit", true},
                                                    {"btn_cash_report", false}};
    for (const auto& [name, enabled] : buttons) {
        auto* button = operations.findChild<QPushButton*>(name);
        ASSERT_NE(button, nullptr) << name;
        EXPECT_EQ(button->isEnabled(), enabled) << name;
    }

    auto form = opened("take");
    TFM_ADD_MONEY_View view(*form);
    EXPECT_EQ(view.windowTitle(), "Изъятие денег из кассы");
    EXPECT_EQ(view.findChild<QLabel*>("lbl_article")->text(), "Статья расходов:");
    EXPECT_EQ(view.findChild<QComboBox*>("cmb_article")->count(), 2);
    fill(*form, "12,5");
    EXPECT_EQ(view.findChild<QComboBox*>("cmb_article")->currentText(), "Инкассация");
    // The amount button shows the amount exactly as typed, with the comma.
    EXPECT_EQ(view.findChild<QPushButton*>("btn_amount")->text(), "12,5");
    EXPECT_EQ(view.findChild<QPushButton*>("btn_client")->text(), "Гость");
    auto* ok = view.findChild<QPushButton*>("btn_ok");
    EXPECT_FALSE(ok->isHidden());
    // While the movement runs the button can't be pressed again.
    bool hidden_while_running = false;
    // Records the state of the button at the moment of the post; it must be disabled and hidden
    // then.
    ports.before_post = [&] { hidden_while_running = !ok->isEnabled() && ok->isHidden(); };
    dialogs->answer(true);
    ok->click();
    EXPECT_TRUE(hidden_while_running);
    EXPECT_EQ(form->result(), 1);
}

// The cafe's terminal signed in to the simulated cloud, with a Shtrih registrar on the simulator.
class AddMoneyCloudTest : public SyncDbTest {
protected:
    void SetUp() override {
        SyncDbTest::SetUp();
        // Without a ready simulated cloud the test has nothing to run against.
        if (!ready()) {
            return;
        }
        qputenv("BRISOLA_DATA_DIR", dir.path().toUtf8());
        load_tables({"d_changes", "s_type_inout", "d_cash_income", "s_automated_point", "s_clients"});
        seed_cash_tables(state, state.idap.load(),
                         [this](const QString& sql, const QVariantList& values) { exec(sql, values); });
        exec("INSERT INTO s_clients (id, name) VALUES (7, 'Гость'), (8, 'Банк')");
        last_cash_movement().reset();
        // The simulator journals every registrar operation to this file, which `journal_moves`
        // reads.
        sim_registrar = std::make_shared<registrar_simulator_factory>(dir.filePath("journal.jsonl"));
        devices = std::make_unique<registrar_devices>(sim_registrar, sim_registrar);
        // An empty string means the fiscal driver was created without error.
        ASSERT_EQ(devices->create_fiscal_driver(0), QString());
        fiscal_settings settings;
        settings.which_fr_use = 0;
        settings.use_FR = true;
        registrar = std::make_unique<fiscal_registrar>(
            *devices, settings, [](int, QString*) { return std::optional<fiscal_receipt>(); });
        ports = std::make_unique<add_money_cloud_ports>(*http, db(), registrar.get(), nullptr);
        config.use_FR = 1;
    }
    void TearDown() override {
        last_cash_movement().reset();
        ports.reset();
        registrar.reset();
        devices.reset();
        sim_registrar.reset();
        qunsetenv("BRISOLA_DATA_DIR");
        SyncDbTest::TearDown();
    }

    // One movement with counterparty "Банк" (the first name in the picker).
    std::unique_ptr<TFM_ADD_MONEY> move(const QString& kind, const QString& amount) {
        // Same flow as `run`, but through the cloud ports, with the client picked from the
        // database.
        auto form = std::make_unique<TFM_ADD_MONEY>(*base, state, config, *ports, kind);
        EXPECT_TRUE(form->open()) << dialogs->shown().join(" | ").toStdString();
        dialogs->answer_keypad(amount, "Введите сумму");
        form->btn_amountClick();
        dialogs->answer_row(0, "Выбор клиента");
        form->btn_clientClick();
        // Confirms only when the question text matches `kAsk`.
        dialogs->answer(true, kAsk);
        form->btn_okClick();
        return form;
    }
    QStringList journal_moves() {
        QStringList moves;
        // Each journal entry becomes "kind total", e.g. "cash-in 151.00".
        for (const registrar_journal_entry& entry : registrar_journal::read(dir.filePath("journal.jsonl"))) {
            moves << entry.kind + " " + QString::number(entry.total, 'f', 2);
        }
        return moves;
    }

    ap_config_struct config;
    std::shared_ptr<registrar_simulator_factory> sim_registrar;
    std::unique_ptr<registrar_devices> devices;
    std::unique_ptr<fiscal_registrar> registrar;
    std::unique_ptr<add_money_cloud_ports> ports;
};
BRISOLA_ON_ENGINES(AddMoneyCloudTest);

TEST_P(AddMoneyCloudTest, MovementsReachTheRegistrarAndTheCloud) {
    auto in = move("add", "150,6");
    auto out = move("take", "50");
    // Result 8 marks a movement finished through the registrar; the cloud numbers the documents 1
    // and 2.
    EXPECT_EQ(in->result(), 8);
    EXPECT_EQ(in->document_number(), "1");
    EXPECT_EQ(out->result(), 8);
    EXPECT_EQ(out->document_number(), "2");
    // The registrar rounds 150.6 to 151.00, while the cloud stores 150.6 below.
    EXPECT_EQ(journal_moves(), QStringList({"cash-in 151.00", "cash-out 50.00"}));
    QSqlQuery stored = on_cloud(
        "SELECT id, wpid, doc_type, employee_id, organization_id, clientid, cash_id, amount, type_inout "
        "FROM bo_cash_documents ORDER BY id");
    QStringList rows;
    while (stored.next()) {
        QStringList row;
        for (int i = 0; i < 9; ++i) {
            row << stored.value(i).toString();
        }
        rows << row.join(" ");
    }
    const QString workplace = QString::number(state.wpid.load());
    // Columns are id, workplace, type, employee 5, organisation 3, client 8, desk 21, amount and
    // `type_inout`; no article is picked, so the first article, id 1, is sent.
    EXPECT_EQ(rows, QStringList({"1 " + workplace + " add 5 3 8 21 150.6 1",
                                 "2 " + workplace + " take 5 3 8 21 50 1"}));
}

TEST_P(AddMoneyCloudTest, ARefusedDocumentIsReversedOnTheRegistrar) {
    struct Case {
        const char* name;
        std::function<void()> refuse;
        QString reply;
    };
    const Case cases[] = {
        {"cash desk the cloud does not know", [this] { exec("UPDATE t_workplace SET cashid = 99"); },
         "Ошибка: касса 99 не принадлежит рабочему месту"},
        {"cloud error", [this] { sim->set_fault(kDocumentPath, {simulator_fault::kind::server_error}); },
         "HTTP/1.1 500 Internal Server Error"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from an empty journal, no faults and desk 21, and then applies its own
        // refusal.
        QFile::remove(dir.filePath("journal.jsonl"));
        sim->clear_faults();
        exec("UPDATE t_workplace SET cashid = 21");
        dialogs->forget();
        c.refuse();
        auto form = move("add", "150.6");
        EXPECT_EQ(form->result(), 0);
        // The refused cash-in is reversed by a cash-out of the same rounded amount.
        EXPECT_EQ(journal_moves(), QStringList({"cash-in 151.00", "cash-out 151.00"}));
        EXPECT_EQ(dialogs->shown(), QStringList({"Введите сумму", "Выбор клиента", kAsk,
                                                 "Ошибка при добавлении документа! " + c.reply}));
    }
    // Neither refused document reaches the cloud's table.
    QSqlQuery documents = on_cloud("SELECT count(*) FROM bo_cash_documents");
    ASSERT_TRUE(documents.next());
    EXPECT_EQ(documents.value(0).toInt(), 0);
}

}  // namespace
