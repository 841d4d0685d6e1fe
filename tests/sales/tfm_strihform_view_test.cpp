/*
 * Drives the catalogue window over a TFM_STRIHFORM controller on both database engines. One test
 * builds the view directly and works its widgets; the others let run_strihform_dialog or
 * run_global_catalogue open it modally and play a script through on_dialog. The helpers deliver
 * key presses and a left-button press and release straight to a widget with sendEvent, so they
 * need no event loop. Each test opens a fresh controller through open(), which also checks that
 * opening the barcode succeeds. Results are read from the controller, from the widgets' texts and
 * from the simulator's request count.
 */
#include <gtest/gtest.h>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTimer>
#include <functional>
#include <memory>

#include "cloud/tdm_http.h"
#include "data/diag_log.h"
#include "sales/global_catalogue_fixture.h"
#include "sales/gui/global_catalogue_dialog.h"
#include "sales/tfm_strihform_view.h"

namespace {

// A barcode the second test expects the lookup to refuse with the "not found in the global base"
// error.
const QString kUnknown = "4600000000000";

// Plays `script` on the catalogue window once its modal loop runs; a window the script leaves open is
// closed with a failure, so a broken script cannot hang the suite.
void on_dialog(const std::function<void(TFM_STRIHFORM_View&)>& script) {
    // A zero-delay timer fires only once control reaches an event loop, here the modal loop the
    // code under test starts. The script must therefore be queued before the run_* call that opens
    // the window.
    QTimer::singleShot(0, [script] {
        auto* view = qobject_cast<TFM_STRIHFORM_View*>(QApplication::activeModalWidget());
        if (view == nullptr) {
            ADD_FAILURE() << "no catalogue window is open";
            return;
        }
        script(*view);
        if (view->isVisible()) {
            ADD_FAILURE() << "the catalogue window stayed open";
            // Rejecting the dialog ends its modal loop, so the run_* call returns and the suite
            // goes on.
            view->done(QDialog::Rejected);
        }
    });
}

void press_key(QWidget& target, Qt::Key key) {
    // Sent synchronously, so the target's handler has run by the time press_key returns; no key
    // release follows.
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QCoreApplication::sendEvent(&target, &press);
}

void touch(QWidget& target) {
    // A point a few pixels inside the top-left corner, with its global position from mapToGlobal
    // so both coordinates agree. The press has the left button held and the release has none, as
    // in a real click.
    const QPointF inside(4, 4);
    QMouseEvent press(QEvent::MouseButtonPress, inside, target.mapToGlobal(inside), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, inside, target.mapToGlobal(inside), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&target, &press);
    QCoreApplication::sendEvent(&target, &release);
}

class StrihFormViewTest : public GlobalCatalogueTest {
protected:
    TFM_STRIHFORM& open(const QString& barcode) {
        // Replaces any earlier controller. The unique_ptr keeps it alive for a view the test
        // builds, and the returned reference stays valid until the next open().
        form = std::make_unique<TFM_STRIHFORM>(*http, db(), state.base_type, nullptr);
        EXPECT_TRUE(form->open(barcode));
        return *form;
    }

    static QWidget* shown_page(const TFM_STRIHFORM_View& view) {
        // Pages are compared by pointer against view.page(), so this returns the stacked widget's
        // current page itself.
        return view.findChild<QStackedWidget*>()->currentWidget();
    }
    // Looks the name up as a label, then as a line edit, then as a button. A name matching none
    // yields "<no name>", so the expectation fails showing what was missing.
    static QString text_of(const TFM_STRIHFORM_View& view, const QString& name) {
        if (auto* label = view.findChild<QLabel*>(name)) {
            return label->text();
        }
        if (auto* field = view.findChild<QLineEdit*>(name)) {
            return field->text();
        }
        return view.button(name) != nullptr ? view.button(name)->text() : "<no " + name + ">";
    }

};
BRISOLA_ON_ENGINES(StrihFormViewTest);

TEST_P(StrihFormViewTest, EachPanelShowsTheControllersTextsAndTouchesReachIt) {
    TFM_STRIHFORM& dialog = open(kMilk);
    TFM_STRIHFORM_View view(dialog);
    EXPECT_EQ(view.windowTitle(), "ВНИМАНИЕ!");
    EXPECT_EQ(shown_page(view), view.page(TFM_STRIHFORM::panel::question));
    const struct {
        QString control;
        QString text;
    } captions[] = {
        {"lbl_question", "Товар не найден хотите добавить?"},
        {"btn_yes", "Да"},
        {"btn_no", "Нет"},
        {"btn_read", "Прочитано"},
        {"lbl_search", "Поиск..."},
        {"lbl_choose", "Выберите товар и нажмите добавить"},
        {"btn_add", "Добавить"},
        {"btn_cancel_items", "Отменить"},
        {"lbl_set_price", "Установите Вашу цену товара"},
        {"lbl_name", "Название:"},
        {"lbl_price", "Цена:"},
        {"btn_save", "Сохранить"},
        {"btn_cancel_save", "Отменить"},
        {"btn_close", "Закрыть"},
    };
    for (const auto& c : captions) {
        EXPECT_EQ(text_of(view, c.control), c.text) << c.control.toStdString();
    }

    // Yes moves to the goods list. If it lands elsewhere, for example on the result panel after a
    // failed lookup, the controller's result text is printed.
    view.button("btn_yes")->click();
    ASSERT_EQ(shown_page(view), view.page(TFM_STRIHFORM::panel::items)) << dialog.result_text().toStdString();
    auto* grid = view.findChild<QTableWidget*>("grid_items");
    EXPECT_EQ(grid->horizontalHeaderItem(0)->text(), "Наименование");
    EXPECT_EQ(grid->horizontalHeaderItem(1)->text(), "Цена");
    ASSERT_EQ(grid->rowCount(), dialog.items().size());
    for (int row = 0; row < grid->rowCount(); ++row) {
        EXPECT_EQ(grid->item(row, 0)->text(), dialog.items()[row].name);
        EXPECT_EQ(grid->item(row, 1)->text(), dialog.items()[row].price);
    }
    // The first row is selected when the list appears.
    EXPECT_EQ(grid->currentRow(), 0);

    // Selecting a grid cell must reach the controller's current_row, which decides the item that
    // btn_add copies into the save panel, here row 1.
    grid->setCurrentCell(1, 0);
    EXPECT_EQ(dialog.current_row(), 1);
    view.button("btn_add")->click();
    ASSERT_EQ(shown_page(view), view.page(TFM_STRIHFORM::panel::save));
    EXPECT_EQ(text_of(view, "edt_name"), dialog.items()[1].name);
    EXPECT_EQ(text_of(view, "edt_price"), dialog.items()[1].price);
    // Touching a field opens a scripted input dialog. answer_keypad queues the reply before the
    // touch so the dialog is answered as it appears, and the field then shows 95.5.
    dialogs->answer_keypad("95.5", "Введите цену товара");
    touch(*view.findChild<QLineEdit*>("edt_price"));
    EXPECT_EQ(text_of(view, "edt_price"), "95.5");
    dialogs->answer_text("Молоко фермерское", "Название:");
    touch(*view.findChild<QLineEdit*>("edt_name"));
    // The typed name must land in the controller's edt_name as well as in the widget.
    EXPECT_EQ(dialog.edt_name, "Молоко фермерское");
    EXPECT_EQ(text_of(view, "edt_name"), "Молоко фермерское");

    // Escape is each panel's way back: from saving to the goods, from the goods out.
    press_key(view, Qt::Key_Escape);
    EXPECT_EQ(shown_page(view), view.page(TFM_STRIHFORM::panel::items));
    press_key(view, Qt::Key_Escape);
    // The second Escape ends the dialog without adding anything.
    EXPECT_TRUE(dialog.finished());
    EXPECT_FALSE(dialog.added());
}

TEST_P(StrihFormViewTest, TheResultPanelShowsTheControllersTextAndItsButtonClosesTheWindow) {
    TFM_STRIHFORM& refused = open(kUnknown);
    QString shown;
    // The callback captures shown by reference and runs inside run_strihform_dialog, so shown is
    // filled before the checks below read it.
    on_dialog([&shown](TFM_STRIHFORM_View& view) {
        view.button("btn_yes")->click();
        shown = view.findChild<QLabel*>("lbl_result")->text();
        EXPECT_TRUE(view.page(TFM_STRIHFORM::panel::result)->isVisible());
        view.button("btn_close")->click();
    });
    // For kUnknown, Yes leads to the result panel with the lookup error, and closing from there
    // returns false.
    EXPECT_FALSE(run_strihform_dialog(refused));
    EXPECT_EQ(shown, refused.result_text());
    EXPECT_EQ(shown, "Ошибка: Товар не найден в глобальной базе");

    // The window's close button on the question reads the notice and closes.
    TFM_STRIHFORM& read = open(kMilk);
    // Only the first window's Yes made a lookup. A count of one after this open and plain close
    // shows that a window closed from the question makes no request.
    on_dialog([](TFM_STRIHFORM_View& view) { view.close(); });
    EXPECT_FALSE(run_strihform_dialog(read));
    EXPECT_TRUE(read.finished());
    EXPECT_EQ(sim->request_count(kFindPath), 1);
}

TEST_P(StrihFormViewTest, TheCatalogueDialogAddsTheChosenItemToTheLocalItems) {
    // Yes, the second row, Add and Save, then Return on the result panel, which ends the dialog.
    on_dialog([](TFM_STRIHFORM_View& view) {
        view.button("btn_yes")->click();
        view.findChild<QTableWidget*>("grid_items")->setCurrentCell(1, 0);
        view.button("btn_add")->click();
        view.button("btn_save")->click();
        EXPECT_EQ(view.findChild<QLabel*>("lbl_result")->text(), "Товар успешно добавлен!");
        press_key(view, Qt::Key_Return);
    });
    // Returns true once an item was added. The row must then exist exactly once in s_items under
    // the barcode, with the chosen item's name.
    EXPECT_TRUE(run_global_catalogue(*http, db(), state.base_type, kMilk));
    QSqlQuery saved = exec("SELECT name FROM s_items WHERE mainShtrih = ?", {kMilk});
    ASSERT_TRUE(saved.next());
    EXPECT_EQ(saved.value(0).toString(), "Молоко ультрапастеризованное 3,2% 1 л");
    EXPECT_FALSE(saved.next());

    // A blank barcode returns false without any request, so the find count stays at one.
    EXPECT_FALSE(run_global_catalogue(*http, db(), state.base_type, "  ")) << "nothing to look up";
    EXPECT_EQ(sim->request_count(kFindPath), 1);
}

}  // namespace
