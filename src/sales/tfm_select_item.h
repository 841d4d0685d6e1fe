#pragma once

#include <QList>
#include <QObject>
#include <QSqlDatabase>
#include <QString>

#include "ui/interface_dictionary.h"

// The item picker of the warehouse documents: items marked for use in menus, groups first, filtered by
// a name fragment or a barcode; the chosen item's id and name are the answer.
class TFM_SELECT_ITEM : public QObject {
    Q_OBJECT
public:
    struct item_row {
        int id = 0;
        QString code;  // idout
        QString barcode;
        QString unit_name;
        double price = 0;
        int weight = 0;
        int isgroup = 0;
        QString name;
    };

    // Without a search text the list stops here.
    static constexpr int kMaxUnfilteredRows = 1000;

    TFM_SELECT_ITEM(QSqlDatabase db, QString base_type,
                    const interface_dictionary* dictionary = active_interface_dictionary(),
                    QObject* parent = nullptr);

    // "Отмена", "Выбрать", "Вверх", "Вниз", "Поиск:", or the dictionary's entries for them.
    QString caption_cancel() const;
    QString caption_select() const;
    QString caption_up() const;
    QString caption_down() const;
    QString caption_search() const;

    // Fills the list for the search text (empty: every item); false, with the reason in the diagnostic
    // list, when it cannot be read.
    bool load(const QString& search_text = QString());
    const QList<item_row>& rows() const { return rows_; }

    void highlight(int row);
    int current() const { return current_; }
    void btn_upClick();
    void btn_downClick();

    // "Выбрать": the highlighted item becomes the answer (a group is no answer).
    void btn_selectClick();
    void btn_cancelClick();
    bool finished() const { return finished_; }
    bool chosen() const { return chosen_; }
    int chosen_id() const { return chosen_id_; }
    QString chosen_name() const { return chosen_name_; }

signals:
    void done(bool chosen);

private:
    QString caption(int index, const char* built_in) const;

    QSqlDatabase db_;
    QString base_type_;
    const interface_dictionary* dictionary_;
    QList<item_row> rows_;
    int current_ = 0;
    bool finished_ = false;
    bool chosen_ = false;
    int chosen_id_ = 0;
    QString chosen_name_;
};
