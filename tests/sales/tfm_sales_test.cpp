/*
 * Drives the sales screen TFM_SALES through its buttons, keys and dialogs on each database engine.
 * Prompts are answered by scripted dialogs, and the outside modules are recorded by the fixture's
 * ports. The tests cover the grid cells of a line, which controls each role and opening mode
 * shows, and deleting or refusing lines under rights and passwords. They also cover zero prices,
 * repeats, notes, key bindings, saving and printing, paying deferred orders in tabs, barcode
 * lookup and the display during payment. Many loops run several cases on one fixture, so each case
 * resets the rows, settings and recorded dialogs it depends on.
 */
#include <gtest/gtest.h>

#include "sales/tfm_sales_fixture.h"

namespace {

TEST(SalesGrid, CellsOfALine) {
    ap_config_struct config;
    order_table_struct line;
    line.item_name = "Чай(с лимоном)";
    line.count = 2;
    line.price = 12.5;
    line.sum = 25;
    line.discount_percent = 10;
    line.discount_sum = 2.5;
    line.service_percent = 5;
    line.service_sum = 1.25;
    // The cells are number, name, count, price, sum, status and a discount/service cell that joins
    // percent and sum with a CRLF. The status cell is "*" for an unsaved line (status 0).
    EXPECT_EQ(sales_grid_cells(line, 1, config, "sqlite"),
              (QStringList{"1", "Чай(с лимоном)", "2", "12.5", "25", "*", "10% : 2.5\r\n5% : 1.25"}));

    struct cell_case {
        const char* name;
        double count;
        double price;
        int status;
        QStringList expected;  // quantity, price, sum, status
    };
    // Weighed counts show three decimals and a saved line (status 1) has an empty status cell. A
    // price of 1000000 leaves the price and sum cells empty.
    const cell_case cases[] = {
        {"weighed", 0.5, 100, 0, {"0.500", "100", "50", "*"}},
        {"saved", 3, 10, 1, {"3", "10", "30", ""}},
        {"refused part", -2, 10, 1, {"-2", "10", "-20", ""}},
        {"too large to show", 1, 1000000, 0, {"1", "", "", "*"}},
    };
    for (const cell_case& c : cases) {
        SCOPED_TRACE(c.name);
        order_table_struct row;
        row.count = c.count;
        row.price = c.price;
        // The sum is set directly here, so the refused part gives -2 x 10 = -20.
        row.sum = c.count * c.price;
        row.status = c.status;
        const QStringList cells = sales_grid_cells(row, 7, config, "sqlite");
        EXPECT_EQ(cells[0], "7");
        EXPECT_EQ((QStringList{cells[2], cells[3], cells[4], cells[5]}), c.expected);
    }
    EXPECT_EQ(sales_grid_columns(),
              (QStringList{"№", "Наименование", "Кол-во", "Цена", "Сумма", "Ст", "Скидка Сервис"}));
}

class SalesScreenButtonsTest : public SalesScreenTest {};
BRISOLA_ON_ENGINES(SalesScreenButtonsTest);

TEST_P(SalesScreenButtonsTest, ButtonsPerOpeningModeAndRole) {
    const QStringList checked = {"btn_pay",       "btn_pay_off", "btn_print", "btn_back",      "btn_request",
                                 "btn_delete",    "btn_repeat",  "btn_note",  "btn_employee",  "btn_journal",
                                 "btn_materials", "pnl_menu",    "pc_orders", "btn_more_edits"};
    struct button_case {
        const char* name;
        int interface;
        int mode;
        int printed;          // -1: a new order, else a stored order with this mark
        const char* setting;  // a local setting set to "1", or empty
        int few_orders;
        int waiter_takes_payment;
        QStringList visible;
    };
    // The controls shown whenever the order can still be edited.
    const QStringList editing = {"btn_delete", "btn_repeat", "btn_note", "pnl_menu", "btn_more_edits"};
    // Each case lists exactly the checked controls expected to be visible. A printed waiter order
    // shows the pay-off button only when waiters may take payment.
    const button_case cases[] = {
        {"sales mode", 4, 0, -1, "", 0, 0, QStringList{"btn_pay"} + editing},
        {"sales mode with goods requests", 4, 0, -1, "doc_request", 0, 0,
         QStringList{"btn_pay", "btn_request"} + editing},
        {"sales mode with deferred orders", 4, 0, -1, "", 1, 0,
         QStringList{"btn_pay", "pc_orders"} + editing},
        {"salon",
         6,
         0,
         -1,
         "",
         0,
         0,
         {"btn_pay", "btn_delete", "btn_repeat", "btn_employee", "btn_journal", "btn_materials", "pnl_menu",
          "btn_more_edits"}},
        {"salon where the cashier takes payment",
         6,
         0,
         -1,
         "master_print_order",
         0,
         0,
         {"btn_print", "btn_delete", "btn_repeat", "btn_employee", "btn_journal", "btn_materials", "pnl_menu",
          "btn_more_edits"}},
        {"waiter, new order", 3, 0, -1, "", 1, 0, QStringList{"btn_print", "btn_back"} + editing},
        {"tariffed objects, new order", 11, 0, -1, "", 0, 0, QStringList{"btn_back"} + editing},
        {"waiter's list, open order", 3, 3, 0, "", 0, 0, QStringList{"btn_print", "btn_back"} + editing},
        {"waiter's list, printed order", 3, 3, 1, "", 0, 1, {"btn_pay_off", "btn_back"}},
        {"waiter's list, printed order, no waiter payment", 3, 3, 1, "", 0, 0, {"btn_back"}},
        {"view only", 3, 2, 0, "", 0, 0, {}},
        // The hall administrator's screen draws no menu.
        {"cash list, open order",
         5,
         5,
         0,
         "",
         0,
         0,
         {"btn_print", "btn_back", "btn_delete", "btn_more_edits"}},
        {"cash list, printed order", 5, 5, 1, "", 0, 0, {"btn_back"}},
    };
    for (const button_case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both config fields are set on every case, so no value carries over from the previous
        // one.
        config.few_orders = c.few_orders;
        config.waitercantakepayment = c.waiter_takes_payment;
        if (QString(c.setting).size() > 0) {
            write_setting(c.setting, "1");
        }
        int order_id = 0;
        // The printed mark is written straight into d_order before the screen opens the stored
        // order.
        if (c.printed >= 0) {
            order_id = saved_order({line(101, 1, 10)});
            exec("UPDATE d_order SET printed = ? WHERE id = ?", {c.printed, order_id});
        }
        const std::unique_ptr<TFM_SALES> screen = open_screen(c.interface, c.mode, order_id);
        QStringList visible;
        for (const QString& name : checked) {
            if (screen->control(name).visible) {
                visible.append(name);
            }
        }
        QStringList expected = c.visible;
        // Both lists are sorted, so only membership is compared, not order.
        std::sort(expected.begin(), expected.end());
        std::sort(visible.begin(), visible.end());
        EXPECT_EQ(visible, expected);
        EXPECT_TRUE(screen->control("btn_exit").visible);
        // View-only mode, or a printed order, also disables choosing a client and a discount.
        if (c.mode == 2 || c.printed == 1) {
            EXPECT_FALSE(screen->control("btn_client").enabled);
            EXPECT_FALSE(screen->control("btn_discount").enabled);
        }
        // A setting written for one case is blanked at its end, so later cases start without it.
        if (QString(c.setting).size() > 0) {
            write_setting(c.setting, "");
        }
    }
}

TEST_P(SalesScreenButtonsTest, CaptionsOfTheScreen) {
    config.cash_client_id = 7;
    exec("INSERT INTO s_objects (id, name, servicepercent) VALUES (8, 'Стол 8', 15)");
    std::unique_ptr<TFM_SALES> screen = open_screen(4);
    EXPECT_EQ(screen->inf_str, "Новый счет");
    EXPECT_EQ(screen->client_text, "Гость");
    EXPECT_EQ(screen->table_text, "Нет");
    EXPECT_EQ(screen->discount_text, "0%");
    EXPECT_EQ(screen->price_type_text, "Тип цены: [Карточка товаров]");
    EXPECT_EQ(screen->barcode_caption, "Штрих-код товара");
    screen.reset();

    // An order opened from a table takes the table's service.
    state.interface = 3;
    // Built by hand rather than through open_screen, because the object and the hall-plan flag
    // must be passed.
    screen = std::make_unique<TFM_SALES>(*work);
    sales_open_args args;
    args.object_id = 8;
    args.from_hall_plan = true;
    screen->open(args);
    EXPECT_EQ(screen->table_text, "Стол 8");
    EXPECT_EQ(screen->service_text, "15%");
    screen.reset();

    // A stored order shows its number, creation time and note.
    const int id = saved_order({line(101, 2, 10)});
    exec("UPDATE d_order SET note = 'у окна' WHERE id = ?", {id});
    screen = open_screen(3, 3, id);
    // Only the start and the end are checked, because the creation time between them varies.
    EXPECT_TRUE(screen->inf_str.startsWith("Счет № 1\r\nОт: ")) << screen->inf_str.toStdString();
    EXPECT_TRUE(screen->inf_str.endsWith(" Прим.:у окна")) << screen->inf_str.toStdString();
    EXPECT_FALSE(screen->price_type_shown);
}

class SalesScreenLinesTest : public SalesScreenTest {};
BRISOLA_ON_ENGINES(SalesScreenLinesTest);

TEST_P(SalesScreenLinesTest, DeletingAnUnsavedLineAndRefusingASavedOne) {
    struct delete_case {
        const char* name;
        bool saved;
        const char* right;     // a rights row giving this right 1 (and every other right 0), or none
        const char* password;  // the outlet password set for the operation, or none
        const char* typed;     // typed at the password prompt, or none
        bool changed;
        QStringList shown;
    };
    // Expected dialogs, in order. An unsaved line is checked only when a rights row or a password
    // exists. A saved line can only be refused, which needs can_refuse_row or the refusal
    // password, and an unset refusal password is itself refused.
    const delete_case cases[] = {
        {"unsaved, no rights row, no password", false, "", "", "", true, {}},
        {"unsaved, rights row without the right",
         false,
         "can_refuse_row",
         "",
         "",
         false,
         {"Нет прав!", "Не верный пароль!"}},
        {"unsaved, wrong password",
         false,
         "",
         "pwdDeleteFromOrder",
         "1111",
         false,
         {"Введите пароль для \"удаления из счета\"", "Не верный пароль!"}},
        {"unsaved, right password",
         false,
         "",
         "pwdDeleteFromOrder",
         "4321",
         true,
         {"Введите пароль для \"удаления из счета\""}},
        {"saved, the right to refuse",
         true,
         "can_refuse_row",
         "",
         "",
         true,
         {"Вы уверены, что хотите сделать отказ?"}},
        {"saved, only the right to delete",
         true,
         "can_delete_row",
         "",
         "",
         false,
         {"Нет прав!", "Не верный пароль!"}},
        {"saved, no rights row, refusal password not set",
         true,
         "",
         "",
         "",
         false,
         {"Для отказа позиции в счете необходимо установить пароль!", "Не верный пароль!"}},
        {"saved, right refusal password",
         true,
         "",
         "pwdrefuse",
         "4321",
         true,
         {"Введите пароль для \"Отказа\"", "Вы уверены, что хотите сделать отказ?"}},
    };
    for (const delete_case& c : cases) {
        SCOPED_TRACE(c.name);
        // Rights, stored lines and passwords are cleared first, so each case starts from the same
        // outlet.
        exec("DELETE FROM t_employee_front_rights");
        exec("DELETE FROM t_order");
        exec("UPDATE s_automated_point SET pwdDeleteFromOrder = NULL, pwdrefuse = NULL");
        if (QString(c.right).size() > 0) {
            // Both rights are zeroed before the named one is raised, since give_right changes only
            // one column.
            give_right("can_delete_row", 0);
            give_right("can_refuse_row", 0);
            give_right(c.right, 1);
        }
        if (QString(c.password).size() > 0) {
            set_outlet_password(c.password, "4321");
            // The password prompt's answer is scripted; the wrong "1111" must leave the line
            // untouched.
            dialogs->answer_keypad(c.typed, "Введите пароль");
        }
        std::unique_ptr<TFM_SALES> screen;
        if (c.saved) {
            screen = open_screen(3, 3, saved_order({line(101, 1, 10)}));
            if (c.changed) {
                // The refusal question is confirmed only in cases where the refusal should go
                // through.
                dialogs->answer(true, "отказ");
            }
        } else {
            screen = open_screen(3);
            add(*screen, 101, 10);
        }
        // Earlier prompts are dropped, so shown() holds only what the delete button produced.
        dialogs->forget();
        // Cleared so the check below sees only the change made by the delete.
        screen->was_modyfied_t = false;
        const int stored_before = count_rows("t_order");
        screen->btn_deleteMouseUp();
        EXPECT_EQ(dialogs->shown(), c.shown);
        if (!c.saved) {
            EXPECT_EQ(screen->order_table.size(), c.changed ? 0u : 1u);
            EXPECT_EQ(count_rows("t_order"), 0);
        } else {
            // A saved line is never deleted: a refusal is stored beside it.
            ASSERT_EQ(screen->order_table.size(), 1u);
            // A refused saved line shows 0 on the screen while one refusal row is added to
            // t_order.
            EXPECT_EQ(screen->order_table[0].count, c.changed ? 0 : 1);
            EXPECT_EQ(count_rows("t_order"), stored_before + (c.changed ? 1 : 0));
        }
        EXPECT_EQ(screen->was_modyfied_t, c.changed);
    }
}

TEST_P(SalesScreenLinesTest, RefusingTwoOfFiveSavedPiecesStoresOneLineOfMinusTwo) {
    give_right("can_refuse_row", 1);
    order_table_struct stored = line(101, 5, 10, 5, 2.5);
    stored.prot_item_name = stored.item_name;
    const int id = saved_order({stored});
    // With 10 % discount and 5 % service, refusing 2 x 10 = 20 gives 2 and 1 and a sale of 20 - 2
    // + 1 = 19, all stored negated.
    exec("UPDATE d_order SET discountpercent = 10, servicepercent = 5 WHERE id = ?", {id});
    std::unique_ptr<TFM_SALES> screen = open_screen(3, 3, id);
    add(*screen, 105, 5, 3);  // not saved yet: it must survive the refusal's reload
    // The saved line's row id. The refusal is the order's other row, linked back through coocked =
    // -first_row.
    const int first_row =
        static_cast<int>(value("SELECT MIN(id) FROM t_order WHERE orderid = ?", {id}).toInt());

    // More than the line holds is refused without writing anything.
    screen->select_row(0);
    dialogs->answer(true, "отказ");
    // Asking to refuse 6 of the 5 pieces must show the error and write no row.
    dialogs->answer_keypad("6", "Введите кол-во отказываемых позиций");
    screen->btn_deleteMouseUp();
    EXPECT_TRUE(dialogs->was_shown("Нельзя отказать большее количество товара чем есть на самом деле!"));
    EXPECT_EQ(count_rows("t_order"), 1);

    screen->select_row(0);
    dialogs->answer(true, "отказ");
    dialogs->answer_keypad("2", "Введите кол-во отказываемых позиций");
    screen->btn_deleteMouseUp();

    QSqlQuery rows = exec(
        "SELECT quantity, coocked, discountsum, servicesum, salesum FROM t_order WHERE orderid = ? AND id <> "
        "?",
        {id, first_row});
    ASSERT_TRUE(rows.next());
    EXPECT_EQ(rows.value(0).toDouble(), -2);
    EXPECT_EQ(rows.value(1).toInt(), -first_row);
    EXPECT_DOUBLE_EQ(rows.value(2).toDouble(), -2);
    EXPECT_DOUBLE_EQ(rows.value(3).toDouble(), -1);
    EXPECT_DOUBLE_EQ(rows.value(4).toDouble(), -19);
    EXPECT_FALSE(rows.next());
    // 47.5 for the five pieces (50 - 5 + 2.5), less the refused 19.
    EXPECT_DOUBLE_EQ(value("SELECT totalsum FROM d_order WHERE id = ?", {id}).toDouble(), 28.5);

    ASSERT_EQ(screen->order_table.size(), 2u);
    EXPECT_EQ(screen->order_table[0].count, 3);
    EXPECT_EQ(screen->order_table[0].status, 1);
    EXPECT_EQ(screen->order_table[1].item_id, 105);
    EXPECT_EQ(screen->order_table[1].status, 0);
    EXPECT_TRUE(
        action_log().contains(QString("4:Отказ от позиции Чай, в количестве 2, в счете №%1 - Анна").arg(id)));
}

TEST_P(SalesScreenLinesTest, ZeroPriceIsRefusedOnlyWhenTheOutletBlocksIt) {
    struct zero_case {
        const char* name;
        int block;
        double price;
        int complex;
        bool added;
    };
    // Only a blocked outlet refuses a zero price; a combo item is exempt, and one cent is enough
    // to pass.
    const zero_case cases[] = {
        {"blocked", 1, 0, 0, false},
        {"blocked, but a combo", 1, 0, 1, true},
        {"blocked, priced", 1, 0.01, 0, true},
        {"not blocked", 0, 0, 0, true},
    };
    for (const zero_case& c : cases) {
        SCOPED_TRACE(c.name);
        config.block_zero_sale = c.block;
        std::unique_ptr<TFM_SALES> screen = open_screen(4);
        dialogs->forget();
        EXPECT_EQ(screen->add_to_order_table(item(101, c.price, c.complex), {}, QString(), 0, 0, c.price, 1),
                  c.added);
        EXPECT_EQ(screen->order_table.size(), c.added ? 1u : 0u);
        EXPECT_EQ(screen->was_modyfied_t, c.added);
        EXPECT_EQ(dialogs->shown(),
                  c.added ? QStringList() : QStringList{"Нельзя совершить продажу по цене НОЛЬ (0)!"});
    }
}

TEST_P(SalesScreenLinesTest, RepeatAddsToANewLineButIncreasesAnUnsavedOne) {
    const int id = saved_order({line(101, 2, 10)});
    std::unique_ptr<TFM_SALES> screen = open_screen(3, 3, id);
    add(*screen, 102, 40);

    // Repeating the saved line appends a new unsaved line of 3, while repeating the unsaved 102
    // raises its count from 1 to 3.
    screen->select_row(0);
    dialogs->answer_keypad("3", "Введите повторяемое количество");
    screen->btn_repeatMouseUp();
    screen->select_row(1);
    dialogs->answer_keypad("2", "Введите повторяемое количество");
    screen->btn_repeatMouseUp();
    // A cancelled prompt repeats nothing.
    dialogs->answer_keypad("0", "Введите повторяемое количество");
    screen->btn_repeatMouseUp();

    ASSERT_EQ(screen->order_table.size(), 3u);
    EXPECT_EQ(screen->order_table[0].count, 2);
    EXPECT_EQ(screen->order_table[1].count, 3);
    EXPECT_EQ(screen->order_table[2].item_id, 101);
    EXPECT_EQ(screen->order_table[2].count, 3);
    EXPECT_EQ(screen->order_table[2].status, 0);
    // 2 x 10 + 3 x 40 + 3 x 10.
    EXPECT_DOUBLE_EQ(screen->order_header.total_sum, 20 + 120 + 30);
}

TEST_P(SalesScreenLinesTest, SavedLinesRefuseEveryOtherChange) {
    // The note right is given, so the refusals come from the saved status rather than from missing
    // rights.
    give_right("can_change_note", 1);
    const int id = saved_order({line(101, 2, 10)});
    std::unique_ptr<TFM_SALES> screen = open_screen(3, 3, id);
    screen->select_row(0);
    screen->btn_change_quantityClick();
    screen->btn_noteClick();
    screen->pnl_manual_noteClick();
    EXPECT_EQ(dialogs->shown(), (QStringList{"Нельзя изменит количество у сохраненного товара!",
                                             "Позиция сохранена, установить примечание невозможно!",
                                             "Позиция сохранена, установить примечание невозможно!"}));
    EXPECT_FALSE(screen->was_modyfied_t);
}

TEST_P(SalesScreenLinesTest, NotesFromTheCatalogueAreJoinedAndCleared) {
    // Item 101 gets parent group 50, so notes for the item, its group and id 0 are offered, but
    // item 102's note is not.
    exec("UPDATE s_items SET parentid = 50 WHERE id = 101");
    exec(
        "INSERT INTO s_note (id, itemid, name) VALUES (1, 101, 'без сахара'), (2, 50, 'горячий'), "
        "(3, 0, 'с собой'), (4, 102, 'чужое')");
    std::unique_ptr<TFM_SALES> screen = open_screen(4);
    add(*screen, 101, 10);
    // The base name that chosen notes are appended to and that clearing restores.
    screen->order_table[0].prot_item_name = "Чай";

    dialogs->answer_row(1, "Примечание");  // the newest note first
    screen->btn_noteClick();
    const row_choice_request& asked = dialogs->row_requests().back();
    // The list opens with row 0, which clears the notes.
    EXPECT_EQ(asked.rows,
              (QList<QStringList>{
                  {"0", "Убрать примечания"}, {"3", "с собой"}, {"2", "горячий"}, {"1", "без сахара"}}));
    // A second pick is appended after the first, comma-separated, and the name shows the joined
    // notes in brackets.
    dialogs->answer_row(3, "Примечание");
    screen->btn_noteClick();
    EXPECT_EQ(screen->order_table[0].note, "с собой, без сахара");
    EXPECT_EQ(screen->order_table[0].item_name, "Чай(с собой, без сахара)");

    // Row 0 empties the note and restores the plain name.
    dialogs->answer_row(0, "Примечание");
    screen->btn_noteClick();
    EXPECT_EQ(screen->order_table[0].note, "");
    EXPECT_EQ(screen->order_table[0].item_name, "Чай");
}

class SalesScreenFlowTest : public SalesScreenTest {};
BRISOLA_ON_ENGINES(SalesScreenFlowTest);

TEST_P(SalesScreenFlowTest, KeysRunTheActionsOfTheirButtons) {
    insert_default_key_bindings(db());
    using button = void (TFM_SALES::*)();
    struct key_case {
        const char* name;
        int interface;
        int key;
        button pressed;
    };
    // Each case runs twice on fresh tables, once through the button and once through the key, and
    // the two traces must match. The trace holds the dialogs, port calls, line count, the first
    // line's count, the modal result and the stored orders.
    const key_case cases[] = {
        {"Delete", 4, Qt::Key_Delete, &TFM_SALES::btn_deleteMouseUp},
        {"Home repeats", 4, Qt::Key_Home, &TFM_SALES::btn_repeatMouseUp},
        {"Escape leaves", 4, Qt::Key_Escape, &TFM_SALES::btn_exitClick},
        {"Backspace goes back", 3, Qt::Key_Backspace, &TFM_SALES::btn_backClick},
        {"Enter pays", 4, Qt::Key_Return, &TFM_SALES::btn_payClick},
        {"Enter does not pay for a waiter", 3, Qt::Key_Return, &TFM_SALES::btn_payClick},
        {"F4 looks up the barcode", 4, Qt::Key_F4, &TFM_SALES::btn_shtrihClick},
    };
    for (const key_case& c : cases) {
        SCOPED_TRACE(c.name);
        QStringList traces[2];
        for (int by_key = 0; by_key < 2; ++by_key) {
            exec("DELETE FROM d_order");
            exec("DELETE FROM t_order");
            ports.calls.clear();
            std::unique_ptr<TFM_SALES> screen = open_screen(c.interface);
            add(*screen, 101, 10, 2);
            // Prompts the action will raise are scripted before it runs, the same way in both
            // runs.
            if (c.key == Qt::Key_Home) {
                dialogs->answer_keypad("1", "Введите повторяемое количество");
            }
            if (c.key == Qt::Key_F4) {
                dialogs->answer_keypad("4600000000017", "Введите штрих-код товара");
            }
            dialogs->forget();
            if (by_key == 1) {
                EXPECT_TRUE(screen->key_pressed(c.key));
            } else {
                ((*screen).*c.pressed)();
            }
            traces[by_key] =
                dialogs->shown() + ports.calls +
                QStringList{QString::number(screen->order_table.size()),
                            QString::number(screen->order_table.empty() ? 0 : screen->order_table[0].count),
                            QString::number(screen->cur_modal_result),
                            QString::number(count_rows("d_order"))};
        }
        EXPECT_EQ(traces[1], traces[0]);
    }
}

TEST_P(SalesScreenFlowTest, KeysThatRunNoAction) {
    insert_default_key_bindings(db());
    std::unique_ptr<TFM_SALES> screen = open_screen(4);
    add(*screen, 101, 10);
    // An unbound key is not consumed.
    EXPECT_FALSE(screen->key_pressed(Qt::Key_F9));
    EXPECT_TRUE(screen->key_pressed(Qt::Key_Space));  // swallowed, though bound to nothing
    // While the barcode field holds text, the keys belong to it.
    screen->barcode_text = "46";
    // Delete is not consumed here, and the line stays.
    EXPECT_FALSE(screen->key_pressed(Qt::Key_Delete));
    EXPECT_EQ(screen->order_table.size(), 1u);
    // An action the screen does not have is ignored.
    exec(
        "UPDATE c_key_bindings SET action = 'btn_unknownClick' WHERE form = 'sales_form' AND key_system = "
        "'46'");
    screen->barcode_text.clear();
    // After the rebinding, Delete is still consumed but runs nothing and shows no dialog.
    EXPECT_TRUE(screen->key_pressed(Qt::Key_Delete));
    EXPECT_EQ(screen->order_table.size(), 1u);
    EXPECT_TRUE(dialogs->shown().isEmpty());
}

TEST_P(SalesScreenFlowTest, SavedOrderReopensAsSavedAndPrintingLocksIt) {
    // Records follow-up calls, such as the request to print the order, for the check after
    // printing.
    RecordingFollowUps followups;
    config.printorder = 1;
    std::unique_ptr<TFM_SALES> screen = open_screen(3);
    add(*screen, 101, 10, 2);
    add(*screen, 102, 40);
    // Leaving by back stores the order without printing, and the result carries its id without
    // asking to reopen the list.
    screen->btn_backClick();
    EXPECT_EQ(screen->cur_modal_result, kSalesLeftWithoutPrinting);
    const sales_open_result left = screen->result();
    ASSERT_GT(left.order_id, 0);
    EXPECT_FALSE(left.reopen_list);
    screen.reset();

    screen = open_screen(3, 3, left.order_id);
    ASSERT_EQ(screen->order_table.size(), 2u);
    for (const order_table_struct& line : screen->order_table) {
        EXPECT_EQ(line.status, 1);
        // Reloaded lines are saved, so their status cell is empty.
        EXPECT_EQ(sales_grid_cells(line, 1, config, state.base_type)[5], "");
    }
    // 2 x 10 + 40.
    EXPECT_DOUBLE_EQ(screen->order_header.total_sum, 60);
    EXPECT_TRUE(screen->control("btn_print").visible);

    // Printing marks the order printed, requests the follow-up print and asks for the list to
    // reopen.
    screen->btn_printClick();
    EXPECT_EQ(screen->cur_modal_result, kSalesBillPrinted);
    EXPECT_TRUE(screen->result().reopen_list);
    EXPECT_EQ(value("SELECT printed FROM d_order WHERE id = ?", {left.order_id}).toInt(), 1);
    EXPECT_TRUE(followups.calls.contains(QString("print_order %1").arg(left.order_id)));
    screen.reset();

    screen = open_screen(3, 3, left.order_id);
    // A printed order hides delete and the menu, and pressing delete anyway removes no stored
    // line.
    EXPECT_FALSE(screen->control("btn_delete").visible);
    EXPECT_FALSE(screen->control("pnl_menu").visible);
    screen->btn_deleteMouseUp();
    EXPECT_EQ(count_rows("t_order"), 2);
}

TEST_P(SalesScreenFlowTest, LeavingAnOrderNeedsTheRightToDeleteLines) {
    set_outlet_password("pwdDeleteFromOrder", "4321");
    std::unique_ptr<TFM_SALES> screen = open_screen(3);
    add(*screen, 101, 10);
    // A wrong password for closing the open order keeps the screen open and stores nothing.
    dialogs->answer_keypad("1111", "Введите пароль для \"Закрытие открытого счета\"");
    screen->btn_exitClick();
    EXPECT_FALSE(screen->finished());
    EXPECT_TRUE(dialogs->was_shown("Не верный пароль!"));
    EXPECT_EQ(count_rows("d_order"), 0);

    // The right password closes the screen and stores the order once.
    dialogs->answer_keypad("4321", "Введите пароль для \"Закрытие открытого счета\"");
    screen->btn_exitClick();
    EXPECT_TRUE(screen->finished());
    EXPECT_EQ(screen->cur_modal_result, kSalesBillPrinted);  // the waiter's list closes after leaving
    EXPECT_EQ(count_rows("d_order"), 1);
}

TEST_P(SalesScreenFlowTest, PayingOneOfTwoDeferredOrdersClosesItsTab) {
    config.few_orders = 1;
    state.interface = 4;
    for (int index = 0; index < 2; ++index) {
        sales_order deferred;
        deferred.order_header = new_header();
        deferred.order_table = {line(101 + index, 1, 10)};
        deferred.order_header.total_sum = 10;
        deferred.was_modyfied_t = true;
        // Two deferred orders are stored in d_order_temp, with items 101 and 102.
        ASSERT_GT(save_order_to_temp(*work, deferred), 0);
    }
    std::unique_ptr<TFM_SALES> screen = open_screen(4);
    // One tab per deferred order plus a final "+" tab.
    ASSERT_EQ(screen->tabs.size(), 3u);
    EXPECT_EQ(screen->tabs[2].caption, "+");
    screen->select_tab(1);
    ASSERT_EQ(screen->order_table.size(), 1u);
    EXPECT_EQ(screen->order_table[0].item_id, 102);
    const int paid = screen->tabs[1].order_id;

    // Paying tab 1 calls the payment port once, removes its temporary row and its tab, and
    // activates tab 0 with item 101.
    screen->btn_payClick();
    EXPECT_EQ(ports.calls, QStringList{"pay_order"});
    EXPECT_EQ(count_rows("d_order_temp", QString("id = %1").arg(paid)), 0);
    ASSERT_EQ(screen->tabs.size(), 2u);
    EXPECT_EQ(screen->active_tab, 0);
    ASSERT_EQ(screen->order_table.size(), 1u);
    EXPECT_EQ(screen->order_table[0].item_id, 101);

    // The last deferred order paid leaves a new order in its tab.
    screen->btn_payClick();
    EXPECT_EQ(count_rows("d_order_temp"), 0);
    EXPECT_EQ(screen->tabs[0].caption, "Новый счет");
    EXPECT_TRUE(screen->order_table.empty());
    EXPECT_FALSE(screen->finished());

    dialogs->forget();
    // An empty order is refused before the port is called, so the call count stays at 2.
    screen->btn_payClick();
    EXPECT_EQ(dialogs->shown(), QStringList{"Нельзя оплатить пустой счет!"});
    EXPECT_EQ(ports.calls.size(), 2);
}

TEST_P(SalesScreenFlowTest, ScannedBarcodeAddsTheItemThroughTheMenu) {
    // The item gets the scanned code and is marked for the menu, so the lookup can add it through
    // the screen's menu.
    exec("UPDATE s_items SET mainShtrih = '4600000000017', i_useInMenu = 1 WHERE id = 101");
    std::unique_ptr<TFM_SALES> screen = open_screen(4);
    ASSERT_NE(screen->menu, nullptr);
    screen->barcode_text = "4600000000017";
    screen->btn_shtrihClick();
    ASSERT_EQ(screen->order_table.size(), 1u);
    EXPECT_EQ(screen->order_table[0].item_id, 101);
    EXPECT_DOUBLE_EQ(screen->order_header.total_sum, 12.5);
    EXPECT_TRUE(screen->was_modyfied_t);
    // The field is cleared after a successful scan.
    EXPECT_TRUE(screen->barcode_text.isEmpty());

    // An unknown code adds nothing and shows the not-found message.
    screen->barcode_text = "123";
    screen->btn_shtrihClick();
    EXPECT_EQ(screen->order_table.size(), 1u);
    EXPECT_TRUE(dialogs->was_shown("\"123\" - товар НЕ найден!"));
}

// The order's note opens on the keyboard with its text; a cleared note is a change, a closed keyboard
// none.
TEST_P(SalesScreenFlowTest, TheOrderNoteCanBeEditedClearedAndLeftAsItWas) {
    std::unique_ptr<TFM_SALES> screen = open_screen(4);
    struct note_case {
        const char* name;
        std::optional<QString> typed;
        QString note;
        bool modified;
    };
    // The cases run in order on one screen, so the closed case still sees the note written just
    // before it. nullopt stands for a closed keyboard and an empty string for a cleared note.
    const note_case cases[] = {
        {"written", QString("к 12:00"), "к 12:00", true},
        {"closed", std::nullopt, "к 12:00", false},
        {"cleared", QString(""), "", true},
    };
    for (const note_case& c : cases) {
        SCOPED_TRACE(c.name);
        // Reset per case, so the flag reflects only this edit.
        screen->was_modyfied_h = false;
        const QString before = screen->order_header.note;
        dialogs->answer_edit(c.typed, "Комментарий к счету");
        screen->btn_order_noteClick();
        ASSERT_FALSE(dialogs->text_requests().empty());
        EXPECT_EQ(dialogs->text_requests().back().initial, before);
        EXPECT_EQ(dialogs->text_requests().back().accept_caption, "Добавить");
        EXPECT_EQ(dialogs->text_requests().back().close_caption, "Отмена");
        EXPECT_EQ(screen->order_header.note, c.note);
        EXPECT_EQ(screen->was_modyfied_h, c.modified);
    }
}

TEST_P(SalesScreenFlowTest, UnpaidOrderStaysOnTheScreen) {
    // Payment is refused and the customer display is enabled.
    ports.pays = false;
    config.displ_b = 1;
    std::unique_ptr<TFM_SALES> screen = open_screen(4);
    add(*screen, 101, 12.5, 2);
    screen->btn_payClick();
    EXPECT_EQ(screen->order_table.size(), 1u);
    // The last two display updates are the line's count x price = sum, then the total due; the
    // line stays on the screen.
    EXPECT_EQ(ports.display.back(), "Сумма к оплате: | 25.00");
    EXPECT_EQ(ports.display[ports.display.size() - 2], "item 101 | 2.00x12.50=25.00");
}

}  // namespace
