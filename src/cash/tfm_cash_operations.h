#pragma once

#include <QObject>
#include <QString>
#include <functional>

struct app_state;
class TDM_BASE;

// "Кассовые операции": the cash movements of the cash screen, the client deposit top-up and the cash
// report. The movements and the report need a cash desk on the workplace.
class TFM_CASH_OPERATIONS : public QObject {
    Q_OBJECT
public:
    struct button_state {
        bool visible = true;
        bool enabled = true;
    };

    TFM_CASH_OPERATIONS(TDM_BASE& base, app_state& state, QObject* parent = nullptr);

    QString caption() const { return QStringLiteral("Кассовые операции"); }

    // Reads the workplace's cash desk; without one the money and report buttons are disabled and the
    // operator is told how to set it.
    void open();
    int cash_id() const { return cash_id_; }

    button_state btn_add_money;    // "Поступление денег в кассу"
    button_state btn_take_money;   // "Расход денег из кассы"
    button_state btn_deposit;      // "Пополнение депозита клиента"
    button_state btn_cash_report;  // "Отчет по кассе"

    void btn_add_moneyClick();
    void btn_take_moneyClick();
    void btn_depositClick();
    void btn_cash_reportClick();
    void btn_closeClick();

    // The cash movement window of `kind` ("add" or "take"), shown modally; returns its result.
    void set_money_runner(std::function<int(const QString& kind)> runner) {
        money_runner_ = std::move(runner);
    }
    // The client deposit top-up and the cash report; not set, the buttons do nothing.
    void set_deposit_runner(std::function<void()> runner) { deposit_runner_ = std::move(runner); }
    void set_cash_report_runner(std::function<void()> runner) { cash_report_runner_ = std::move(runner); }

    bool finished() const { return finished_; }

signals:
    void changed();
    void done();

private:
    void run_money(const QString& kind, const QString& right);

    TDM_BASE& base_;
    app_state& state_;
    int cash_id_ = 0;
    std::function<int(const QString&)> money_runner_;
    std::function<void()> deposit_runner_;
    std::function<void()> cash_report_runner_;
    bool finished_ = false;
};

// Shown when the workplace has no cash desk.
inline const QString kNoCashDeskWarning = QStringLiteral(
    "\"Денежный\" модуль не включен! Для включения \"денежного\" модуля в личном кабинете в настройках "
    "рабочего места, нужно указать кассу!");
