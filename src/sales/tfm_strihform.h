#pragma once

#include <QList>
#include <QObject>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include "ui/interface_dictionary.h"

class TDM_HTTP;

// "ВНИМАНИЕ!": a barcode no local item has. The operator may look it up in the cloud's global
// catalogue, pick one of the goods found there, set its name and price and create it in the back office;
// the item the cloud answers with becomes a new local s_items row. One panel is shown at a time.
class TFM_STRIHFORM : public QObject {
    Q_OBJECT
public:
    enum class panel { question, search, items, save, result };

    // Captions and texts, by their entry in the dictionary's group of this dialog.
    enum text_entry {
        question_text = 1,  // "Товар не найден хотите добавить?"
        yes_caption,
        read_caption,
        no_caption,
        searching_text,
        choose_text,
        name_column,
        price_column,
        add_caption,
        cancel_caption,
        set_price_text,
        name_label,
        price_label,
        save_caption,
        close_caption,
        error_prefix,
        keypad_title,
        general_error_text,
        success_text,
        insert_failure_text,
    };

    struct found_item {
        QString name;
        QString price;
    };

    TFM_STRIHFORM(TDM_HTTP& http, QSqlDatabase db, QString base_type,
                  const interface_dictionary* dictionary = active_interface_dictionary(),
                  QObject* parent = nullptr);

    QString caption() const { return QStringLiteral("ВНИМАНИЕ!"); }
    QString text(text_entry entry) const;

    // Shows the question for `barcode`; false at once, with nothing shown, for an empty barcode.
    bool open(const QString& barcode);
    QString barcode() const { return barcode_; }

    panel current_panel() const { return panel_; }
    const QList<found_item>& items() const { return items_; }
    int current_row() const { return current_row_; }
    QString edt_name;
    QString edt_price;
    // The text of the result panel.
    QString result_text() const { return result_text_; }

    // Question: "Да" searches the catalogue, "Нет" and "Прочитано" close.
    void btn_yesClick();
    void btn_noClick();
    void btn_readClick();
    // Items: touching a row copies it into the fields, "Добавить" goes on to saving it.
    void select_row(int row);
    void btn_addClick();
    void btn_cancel_itemsClick();
    // Save: the two fields open the keyboard and the keypad; "Отменить" goes back to the items.
    void edt_nameClick();
    void edt_priceClick();
    void btn_saveClick();
    void btn_cancel_saveClick();
    // Result: "Закрыть".
    void btn_closeClick();

    bool finished() const { return finished_; }
    // The dialog's answer: an item was added.
    bool added() const { return added_; }

signals:
    void changed();
    void done(bool added);

private:
    void show_panel(panel shown);
    void show_result(const QString& text);
    void finish();
    void search();
    // The new local row from the cloud's "column~value" records; false when it could not be written.
    bool insert_item(const QStringList& records);

    TDM_HTTP& http_;
    QSqlDatabase db_;
    QString base_type_;
    const interface_dictionary* dictionary_;
    QString barcode_;
    panel panel_ = panel::question;
    QList<found_item> items_;
    int current_row_ = -1;
    QString result_text_;
    bool finished_ = false;
    bool added_ = false;
};

// The records of a global-catalogue reply: separated by the two characters backslash and "n", each
// trimmed, empty ones dropped.
QStringList global_catalogue_records(const QString& reply);
// A catalogue price cut two characters after its decimal point.
QString global_catalogue_price(const QString& price);
