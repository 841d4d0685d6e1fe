/*
 * Tests TFM_STRIHFORM, the dialog that offers to add an unknown barcode from the global catalogue,
 * against a simulated cloud and the terminal's database. The form moves through its question,
 * items, save and result panels as its click handlers are called. Each test walks one path and
 * then checks the panel, the result text, the local s_items rows, the simulator's request log and
 * what done() reported. Prompts are answered through the dialogs stub, and an optional
 * interface_dictionary replaces built-in texts.
 */
#include <gtest/gtest.h>
#include <QHash>
#include <QPair>
#include <QSqlError>
#include <memory>

#include "cloud/tdm_http.h"
#include "data/diag_log.h"
#include "sales/global_catalogue_fixture.h"
#include "sales/tfm_strihform.h"

namespace {

// The path the save posts to, matched against the simulator's request log.
const QString kAddPath = "/front/php_local/global_items/add_in_back.php";

// Dictionary stub keyed by (group, index); a missing key gives an empty QString from QHash::value.
class interface_texts : public interface_dictionary {
public:
    explicit interface_texts(QHash<QPair<int, int>, QString> entries) : entries_(std::move(entries)) {}
    int language() const override { return 1; }
    QString entry(int group, int index) const override { return entries_.value({group, index}); }

private:
    QHash<QPair<int, int>, QString> entries_;
};

class StrihFormTest : public GlobalCatalogueTest {
protected:
    TFM_STRIHFORM& open(const QString& barcode, const interface_dictionary* dictionary = nullptr) {
        // Each call replaces the previous form, so a test that opens twice works on a fresh one,
        // while answers keeps every done() reported so far.
        form = std::make_unique<TFM_STRIHFORM>(*http, db(), state.base_type, dictionary);
        QObject::connect(form.get(), &TFM_STRIHFORM::done, [this](bool added) { answers << added; });
        EXPECT_TRUE(form->open(barcode));
        EXPECT_EQ(form->current_panel(), TFM_STRIHFORM::panel::question);
        return *form;
    }

    // A statement on the simulated cloud's own database, behind the terminal's back.
    void on_cloud(const QString& sql) {
        {
            // The inner scope ends the query and the connection handle before removeDatabase; Qt
            // warns when a connection still in use is removed.
            QSqlDatabase cloud = QSqlDatabase::addDatabase("QSQLITE", "strihform_cloud");
            cloud.setDatabaseName(sim.data_dir() + "/backoffice.db");
            ASSERT_TRUE(cloud.open());
            QSqlQuery query(cloud);
            ASSERT_TRUE(query.exec(sql)) << query.lastError().text().toStdString();
        }
        QSqlDatabase::removeDatabase("strihform_cloud");
    }

    // One string per local row with this main barcode, as id|name|price|search name|menu flag, so
    // a test can match every field at once.
    QStringList local_items(const QString& barcode) {
        QStringList rows;
        QSqlQuery query =
            exec("SELECT id, name, price, search_item_name, i_useInMenu FROM s_items WHERE mainShtrih = ?",
                 {barcode});
        while (query.next()) {
            rows << QString("%1|%2|%3|%4|%5")
                        .arg(query.value(0).toInt())
                        .arg(query.value(1).toString())
                        .arg(query.value(2).toDouble())
                        .arg(query.value(3).toString())
                        .arg(query.value(4).toInt());
        }
        return rows;
    }

    QList<bool> answers;
};
BRISOLA_ON_ENGINES(StrihFormTest);

TEST_P(StrihFormTest, TheGoodsFoundFillTheGridAndTheChosenOneIsSavedAsANewItem) {
    TFM_STRIHFORM& dialog = open(kMilk);
    dialog.btn_yesClick();
    ASSERT_EQ(dialog.current_panel(), TFM_STRIHFORM::panel::items) << dialog.result_text().toStdString();
    ASSERT_EQ(dialog.items().size(), 2);
    EXPECT_EQ(dialog.items()[0].name, "Молоко 3,2% 1 л");
    // Prices come back as text with two places.
    EXPECT_EQ(dialog.items()[0].price, "89.90");
    EXPECT_EQ(dialog.items()[1].price, "92.50") << "cut two places after the point";
    // The name field starts with the first found row's name.
    EXPECT_EQ(dialog.edt_name, "Молоко 3,2% 1 л");

    dialog.select_row(1);
    dialog.btn_addClick();
    ASSERT_EQ(dialog.current_panel(), TFM_STRIHFORM::panel::save);
    dialogs->answer_text("", "Название:");
    // An empty answer leaves the name field unchanged, so it keeps the name btn_addClick took from
    // row 1.
    dialog.edt_nameClick();
    EXPECT_EQ(dialog.edt_name, "Молоко ультрапастеризованное 3,2% 1 л") << "cancelled: the row's name";
    dialogs->answer_keypad("95.5", "Введите цену товара");
    dialog.edt_priceClick();
    EXPECT_EQ(dialog.edt_price, "95.5");

    dialog.btn_saveClick();
    ASSERT_EQ(dialog.current_panel(), TFM_STRIHFORM::panel::result);
    EXPECT_EQ(dialog.result_text(), "Товар успешно добавлен!");
    const QStringList saved = local_items(kMilk);
    ASSERT_EQ(saved.size(), 1);
    // The stored row keeps the typed price, an upper-case copy of the name as its search name, and
    // menu flag 1.
    EXPECT_TRUE(saved[0].endsWith(
        "|Молоко ультрапастеризованное 3,2% 1 л|95.5|МОЛОКО УЛЬТРАПАСТЕРИЗОВАННОЕ 3,2% 1 Л|1"))
        << saved[0].toStdString();
    // The POST carries the barcode, name and price as edited, not as found.
    EXPECT_TRUE(sim->request_log().contains("POST " + kAddPath + " mainShtrih=" + kMilk +
                                            " name=Молоко ультрапастеризованное 3,2% 1 л price=95.5"))
        << sim->request_log().join("\n").toStdString();

    dialog.btn_closeClick();
    EXPECT_TRUE(dialog.finished());
    EXPECT_TRUE(dialog.added());
    EXPECT_EQ(answers, QList<bool>{true});
}

TEST_P(StrihFormTest, ARefusalOfTheCatalogueIsShownAndClosesWithoutAnItem) {
    TFM_STRIHFORM& dialog = open("4600000000000");
    dialog.btn_yesClick();
    ASSERT_EQ(dialog.current_panel(), TFM_STRIHFORM::panel::result);
    // A barcode the catalogue does not know ends on the result panel with the catalogue's refusal
    // text.
    EXPECT_EQ(dialog.result_text(), "Ошибка: Товар не найден в глобальной базе");
    dialog.btn_closeClick();
    EXPECT_EQ(answers, QList<bool>{false});
}

TEST_P(StrihFormTest, ARefusedSaveIsToldAndTheFieldsCanBeCorrected) {
    TFM_STRIHFORM& dialog = open(kMilk);
    dialog.btn_yesClick();
    dialog.btn_addClick();
    // An empty name makes save fail with a message while the form stays on the save panel.
    dialog.edt_name.clear();
    dialog.btn_saveClick();
    EXPECT_EQ(dialogs->shown(), QStringList{"Ошибка: Не указано название товара"});
    EXPECT_EQ(dialog.current_panel(), TFM_STRIHFORM::panel::save);
    dialog.btn_cancel_saveClick();
    EXPECT_EQ(dialog.current_panel(), TFM_STRIHFORM::panel::items);
    // Backing out of both panels reports done(false) and writes nothing locally.
    dialog.btn_cancel_itemsClick();
    EXPECT_EQ(answers, QList<bool>{false});
    EXPECT_TRUE(local_items(kMilk).isEmpty());
}

TEST_P(StrihFormTest, AColumnTheLocalItemsDoNotHaveRefusesTheInsert) {
    // The cloud's s_items gains a column the terminal's table lacks, so the row sent back cannot
    // be inserted locally.
    on_cloud("ALTER TABLE s_items ADD COLUMN cloud_only varchar(20) DEFAULT 'x'");
    TFM_STRIHFORM& dialog = open(kMilk);
    dialog.btn_yesClick();
    dialog.btn_addClick();
    dialog.btn_saveClick();
    // The cloud kept the item, but the local insert was refused; the diagnostic log names the
    // missing column, and done reports false.
    EXPECT_EQ(dialog.result_text(),
              "Товар создан в облаке, но не записан на этом компьютере. Выполните синхронизацию.");
    EXPECT_TRUE(local_items(kMilk).isEmpty());
    EXPECT_TRUE(DiagList::instance().lines().join("\n").contains(
        "столбец \"cloud_only\" отсутствует в таблице s_items"))
        << DiagList::instance().lines().join("\n").toStdString();
    dialog.btn_closeClick();
    EXPECT_EQ(answers, QList<bool>{false});
}

TEST_P(StrihFormTest, AFailedRequestShowsTheGeneralError) {
    // A server error on the find request gives the general message instead of a catalogue answer.
    sim->set_fault(kFindPath, {simulator_fault::kind::server_error});
    TFM_STRIHFORM& dialog = open(kMilk);
    dialog.btn_yesClick();
    EXPECT_EQ(dialog.current_panel(), TFM_STRIHFORM::panel::result);
    EXPECT_EQ(dialog.result_text(), "Не удалось получить ответ сервера. Повторите попытку позже.");
}

TEST_P(StrihFormTest, TheQuestionClosesWithoutAnItemAndAnEmptyBarcodeOpensNothing) {
    // Both No and Read close from the question panel with done(false).
    open(kMilk).btn_noClick();
    open(kMilk).btn_readClick();
    EXPECT_EQ(answers, (QList<bool>{false, false}));
    TFM_STRIHFORM empty(*http, db(), state.base_type, nullptr);
    // A barcode of only spaces makes open fail before any find request is sent.
    EXPECT_FALSE(empty.open("  "));
    EXPECT_EQ(sim->request_count(kFindPath), 0);
}

TEST_P(StrihFormTest, TheDictionarysTextsReplaceTheBuiltInOnes) {
    // (5,1) replaces the question text, and (5,19) replaces the success message shown after
    // saving.
    const interface_texts english({{{5, 1}, "Item not found. Add it?"}, {{5, 19}, "Item added"}});
    TFM_STRIHFORM& dialog = open(kMilk, &english);
    EXPECT_EQ(dialog.text(TFM_STRIHFORM::question_text), "Item not found. Add it?");
    EXPECT_EQ(dialog.text(TFM_STRIHFORM::yes_caption), "Да") << "entries it lacks stay built in";
    dialog.btn_yesClick();
    dialog.btn_addClick();
    dialog.btn_saveClick();
    EXPECT_EQ(dialog.result_text(), "Item added");
    dialog.btn_closeClick();
    EXPECT_EQ(answers, QList<bool>{true});
}

}  // namespace
