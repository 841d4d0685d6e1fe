/*
 * Carries out scenario steps on the terminal's Qt screens: it finds the front window, looks up
 * controls by object name or caption, and acts on them with direct clicks or synthetic key and
 * mouse events sent synchronously. It also checks texts, states, captions and grid cells. Each
 * step function returns an empty string when it succeeds, or otherwise a sentence built with
 * describe and quote_text that can be copied back into a scenario. The private helpers are shared:
 * find_controls and usable choose the control, and on_screen and state_of decide and explain
 * whether the operator could reach it.
 */
#include "screen_steps.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QRegularExpression>
#include <QTabBar>
#include <QTextEdit>
#include <algorithm>
#include <optional>

#include "scenario_script.h"

namespace screen_steps {
namespace {

// A control is on the screen when it is shown and some of it lies inside its window (the closed side
// menu, for one, waits beyond the right edge).
bool on_screen(const QWidget* control, const QWidget* window) {
    // isVisible is tested first, so a hidden control is never judged by its geometry.
    if (!control->isVisible()) {
        return false;
    }
    if (control == window) {
        return true;
    }
    // The control's rectangle is mapped into window coordinates, and any overlap with the window
    // counts. For example, a menu parked at x = window width touches nothing and is off the
    // screen.
    const QRect area(control->mapTo(window, QPoint(0, 0)), control->size());
    return area.intersects(window->rect());
}

// Checks in this order, so the report names the most basic reason: hidden before off the screen,
// and off the screen before disabled.
QString state_of(const QWidget* control, const QWidget* window) {
    if (!control->isVisible()) {
        return "hidden";
    }
    if (!on_screen(control, window)) {
        return "off the screen";
    }
    return control->isEnabled() ? "shown" : "disabled";
}

// What a control shows as its text; nullopt for controls without one.
std::optional<QString> text_of(const QWidget* control) {
    // Tab bars and lists come back as one line per tab or item joined with \n, and a progress bar
    // as its number. So an expected text for them is written with \n, or as digits.
    if (const auto* label = qobject_cast<const QLabel*>(control)) {
        return label->text();
    }
    if (const auto* button = qobject_cast<const QAbstractButton*>(control)) {
        return button->text();
    }
    if (const auto* edit = qobject_cast<const QLineEdit*>(control)) {
        return edit->text();
    }
    if (const auto* edit = qobject_cast<const QPlainTextEdit*>(control)) {
        return edit->toPlainText();
    }
    if (const auto* edit = qobject_cast<const QTextEdit*>(control)) {
        return edit->toPlainText();
    }
    if (const auto* combo = qobject_cast<const QComboBox*>(control)) {
        return combo->currentText();
    }
    if (const auto* group = qobject_cast<const QGroupBox*>(control)) {
        return group->title();
    }
    if (const auto* progress = qobject_cast<const QProgressBar*>(control)) {
        return QString::number(progress->value());
    }
    if (const auto* tabs = qobject_cast<const QTabBar*>(control)) {
        QStringList captions;
        for (int i = 0; i < tabs->count(); ++i) {
            captions << tabs->tabText(i);
        }
        return captions.join('\n');
    }
    if (const auto* list = qobject_cast<const QListWidget*>(control)) {
        QStringList items;
        for (int i = 0; i < list->count(); ++i) {
            items << list->item(i)->text();
        }
        return items.join('\n');
    }
    return std::nullopt;
}

// A caption is what a button, label, check box or group box says; fields do not count.
bool has_caption(const QWidget* control, const QString& caption) {
    // Fields are excluded so that typed contents never match a caption. A tab bar is not excluded,
    // but its joined text can equal a caption only when it has a single tab.
    if (qobject_cast<const QLineEdit*>(control) || qobject_cast<const QPlainTextEdit*>(control) ||
        qobject_cast<const QTextEdit*>(control) || qobject_cast<const QComboBox*>(control) ||
        qobject_cast<const QProgressBar*>(control) || qobject_cast<const QListWidget*>(control)) {
        return false;
    }
    const std::optional<QString> text = text_of(control);
    // For buttons the & mnemonic markers are ignored, so "&Save" matches the caption Save.
    return text && (*text == caption ||
                    (qobject_cast<const QAbstractButton*>(control) && QString(*text).remove('&') == caption));
}

// Controls named `control` (object name) first, then those whose caption it is.
template <typename Control = QWidget>
QList<Control*> find_controls(QWidget* window, const QString& control) {
    // findChildren searches the whole tree below the window. Because name matches come first, a
    // control found by object name wins over one that merely shows the same caption.
    QList<Control*> named;
    QList<Control*> captioned;
    for (Control* candidate : window->findChildren<Control*>()) {
        if (candidate->objectName() == control) {
            named << candidate;
        } else if (has_caption(candidate, control)) {
            captioned << candidate;
        }
    }
    return named + captioned;
}

// The first of `found` the operator can use, else why none can.
template <typename Control>
Control* usable(const QList<Control*>& found, QWidget* window, const QString& what, QString* error) {
    // An empty list means nothing matched at all. Otherwise the first on-screen, enabled control
    // is taken. If none qualifies, the state of the first one found (a named one if there is any)
    // explains the failure.
    if (found.isEmpty()) {
        *error = "no " + what + " in " + describe(window);
        return nullptr;
    }
    for (Control* control : found) {
        if (on_screen(control, window) && control->isEnabled()) {
            return control;
        }
    }
    *error = what + " is " + state_of(found.front(), window) + " in " + describe(window);
    return nullptr;
}

QString press_button(QWidget* window, const QString& control) {
    QString error;
    QAbstractButton* button = usable(find_controls<QAbstractButton>(window, control), window,
                                     "button " + quote_text(control), &error);
    if (button == nullptr) {
        return error;
    }
    // click is reached only for a button that is on the screen and enabled.
    button->click();
    return {};
}

// Lower- and upper-case letters share a key code, and the event text carries the case. Any other
// character falls back to its upper-case code point, which is what Qt key codes use for Latin-1
// characters; for example '.' gives Qt::Key_Period.
int key_code(QChar c) {
    if (c.isDigit()) {
        return Qt::Key_0 + c.digitValue();
    }
    if (c >= 'a' && c <= 'z') {
        return Qt::Key_A + (c.unicode() - 'a');
    }
    if (c >= 'A' && c <= 'Z') {
        return Qt::Key_A + (c.unicode() - 'A');
    }
    if (c == ' ') {
        return Qt::Key_Space;
    }
    return c.toUpper().unicode();
}

// sendEvent delivers press and release directly rather than through the event queue, so their
// effect has happened when this returns.
void send_key(QWidget* target, int key, const QString& text) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(target, &release);
}

void send_text(QWidget* target, const QString& text) {
    for (const QChar c : text) {
        send_key(target, key_code(c), QString(c));
    }
}

// The keys a step can name; a single character names its own key.
std::optional<std::pair<int, QString>> named_key(const QString& name) {
    // Names are compared case-insensitively. The event text is what a real keyboard sends for that
    // key, and navigation keys send none.
    static const QList<std::tuple<QString, int, QString>> keys = {
        {"Enter", Qt::Key_Return, "\r"},
        {"Return", Qt::Key_Return, "\r"},
        {"Escape", Qt::Key_Escape, "\x1b"},
        {"Backspace", Qt::Key_Backspace, "\b"},
        {"Tab", Qt::Key_Tab, "\t"},
        {"Space", Qt::Key_Space, " "},
        {"Up", Qt::Key_Up, ""},
        {"Down", Qt::Key_Down, ""},
        {"Left", Qt::Key_Left, ""},
        {"Right", Qt::Key_Right, ""},
        {"Delete", Qt::Key_Delete, ""},
        {"Home", Qt::Key_Home, ""},
        {"End", Qt::Key_End, ""},
    };
    for (const auto& [key_name, key, text] : keys) {
        if (key_name.compare(name, Qt::CaseInsensitive) == 0) {
            return std::pair{key, text};
        }
    }
    // F1 to F12 only. For example "F10" gives Key_F1 + 9, while "F0", "F13" or "Fx" fall through
    // to the remaining checks and are refused.
    if (name.size() >= 2 && name.size() <= 3 && name.at(0).toUpper() == 'F') {
        bool ok = false;
        const int number = name.mid(1).toInt(&ok);
        if (ok && number >= 1 && number <= 12) {
            return std::pair{int(Qt::Key_F1) + number - 1, QString()};
        }
    }
    // A single character such as 5 or a presses its own key, with itself as the text.
    if (name.size() == 1) {
        return std::pair{key_code(name.at(0)), name};
    }
    return std::nullopt;
}

// Keys go where the keyboard's focus is, as long as it is in the front window.
QWidget* key_target(QWidget* window) {
    // The application's focus is used only when it lies in this window and is visible. Otherwise
    // the window's own remembered focus widget is used, and failing both, the window itself.
    QWidget* focus = QApplication::focusWidget();
    if (focus != nullptr && (focus == window || window->isAncestorOf(focus)) && focus->isVisible()) {
        return focus;
    }
    focus = window->focusWidget();
    return focus != nullptr && focus->isVisible() ? focus : window;
}

bool is_window_of(const QWidget* window, const char* class_name) {
    return window != nullptr && window->inherits(class_name);
}

QString label_text(QWidget* window, const char* name) {
    // Gives an empty string when the label is absent, so describe still names the window kind.
    const auto* label = window->findChild<QLabel*>(name);
    return label != nullptr ? label->text() : QString();
}

// Grids are found by object name only, never by caption, and the first match is taken.
QAbstractItemView* find_grid(QWidget* window, const QString& name, QString* error) {
    for (QAbstractItemView* grid : window->findChildren<QAbstractItemView*>()) {
        if (grid->objectName() == name) {
            return grid;
        }
    }
    *error = "no grid " + quote_text(name) + " in " + describe(window);
    return nullptr;
}

void click_at(QWidget* target, const QPoint& at) {
    // The release carries NoButton because it reports the buttons still held after it.
    const QPointF global = target->mapToGlobal(at);
    QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(target, &release);
}

void click_cell(QAbstractItemView* grid, const QModelIndex& index) {
    // Scrolling first brings the cell into the viewport, so that visualRect gives a point inside
    // it to click.
    grid->scrollTo(index);
    click_at(grid->viewport(), grid->visualRect(index).center());
}

// The column of a grid by its number (from 1) or its title.
std::optional<int> column_of(const QAbstractItemModel* model, const QString& column) {
    // A number is tried first, so a column whose title is all digits can be reached only by its
    // number. For example "2" gives index 1, while "0" or a number past the last column gives
    // nullopt.
    bool number = false;
    const int n = column.toInt(&number);
    if (number) {
        return n >= 1 && n <= model->columnCount() ? std::optional(n - 1) : std::nullopt;
    }
    for (int c = 0; c < model->columnCount(); ++c) {
        if (model->headerData(c, Qt::Horizontal).toString() == column) {
            return c;
        }
    }
    return std::nullopt;
}

// Both values are quoted, so differences in blanks or line breaks show and can be copied.
QString mismatch(const QString& what, const QString& expected, const QString& found) {
    return what + "\n  expected: " + quote_text(expected) + "\n  found:    " + quote_text(found);
}

QString expect_state(QWidget* window, const QString& state, const QString& control) {
    const QList<QWidget*> found = find_controls(window, control);
    if (found.isEmpty()) {
        return "no control " + quote_text(control) + " in " + describe(window);
    }
    // Any state other than the four named ones is read as a check state: "checked" needs a checked
    // button, and every other word needs an unchecked one. A control that is not a button never
    // matches such a state.
    auto matches = [&](QWidget* candidate) {
        if (state == "visible") {
            return on_screen(candidate, window);
        }
        if (state == "hidden") {
            return !on_screen(candidate, window);
        }
        if (state == "enabled") {
            return candidate->isEnabled();
        }
        if (state == "disabled") {
            return !candidate->isEnabled();
        }
        const auto* button = qobject_cast<const QAbstractButton*>(candidate);
        return button != nullptr && button->isChecked() == (state == "checked");
    };
    // A caption can belong to several controls: the expectation holds when one of them shows it, and
    // for "hidden" when none does.
    const bool holds = state == "hidden" ? std::all_of(found.begin(), found.end(), matches)
                                         : std::any_of(found.begin(), found.end(), matches);
    if (holds) {
        return {};
    }
    // The report describes the first control found, adding its check state when it is checkable.
    QString now = state_of(found.front(), window);
    if (const auto* button = qobject_cast<const QAbstractButton*>(found.front());
        button && button->isCheckable()) {
        now += button->isChecked() ? ", checked" : ", unchecked";
    }
    return quote_text(control) + " is not " + state + " in " + describe(window) + " (it is " + now + ")";
}

QString expect_caption(QWidget* window, const QString& caption, bool present) {
    // The window title counts as a caption too. Otherwise only captions on the screen count, so
    // "no caption" holds when no on-screen control and not the title shows it.
    bool shown = window->windowTitle() == caption;
    for (QWidget* control : window->findChildren<QWidget*>()) {
        if (has_caption(control, caption) && on_screen(control, window)) {
            shown = true;
        }
    }
    if (shown == present) {
        return {};
    }
    return present ? "no caption " + quote_text(caption) + " is shown in " + describe(window)
                   : "the caption " + quote_text(caption) + " is shown in " + describe(window);
}

QString expect_text(QWidget* window, const QString& name, const QString& expected) {
    QWidget* control = nullptr;
    // Matches object names only, not captions, and the first match decides.
    for (QWidget* candidate : window->findChildren<QWidget*>(name)) {
        control = candidate;
        break;
    }
    if (control == nullptr) {
        return "no control named " + quote_text(name) + " in " + describe(window);
    }
    const std::optional<QString> text = text_of(control);
    if (!text) {
        return quote_text(name) + " shows no text";
    }
    return *text == expected ? QString() : mismatch("the text of " + quote_text(name), expected, *text);
}

// args are the grid, the row counted from 1, the column as a number or a title, and the expected
// text. A grid without a model is reported as having 0 rows.
QString expect_cell(QWidget* window, const QStringList& args) {
    QString error;
    QAbstractItemView* grid = find_grid(window, args.at(0), &error);
    if (grid == nullptr) {
        return error;
    }
    const QAbstractItemModel* model = grid->model();
    bool ok = false;
    const int row = args.at(1).toInt(&ok);
    if (!ok || row < 1 || model == nullptr || row > model->rowCount()) {
        return "the grid " + quote_text(args.at(0)) + " has no row " + args.at(1) + " (it has " +
               QString::number(model ? model->rowCount() : 0) + ")";
    }
    const std::optional<int> column = column_of(model, args.at(2));
    if (!column) {
        return "the grid " + quote_text(args.at(0)) + " has no column " + quote_text(args.at(2));
    }
    // The row is made 0-based, and the cell is compared by its display text.
    const QString found = model->index(row - 1, *column).data(Qt::DisplayRole).toString();
    return found == args.at(3)
               ? QString()
               : mismatch("the cell " + args.at(1) + ", " + args.at(2) + " of " + quote_text(args.at(0)),
                          args.at(3), found);
}

QString expect_rows(QWidget* window, const QStringList& args) {
    QString error;
    QAbstractItemView* grid = find_grid(window, args.at(0), &error);
    if (grid == nullptr) {
        return error;
    }
    // Compared as text, so the expected count must be written as plain digits: "3" matches, "03"
    // does not.
    const QString found = QString::number(grid->model() ? grid->model()->rowCount() : 0);
    return found == args.at(1) ? QString()
                               : mismatch("the rows of " + quote_text(args.at(0)), args.at(1), found);
}

}  // namespace

QWidget* front_window(QWidget* main_window) {
    // A modal dialog always wins.
    if (QWidget* modal = QApplication::activeModalWidget(); modal != nullptr) {
        return modal;
    }
    // A role's screen (the sales screen) runs its own loop over the main screen without being modal.
    QWidget* front = main_window;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window != main_window && window->isVisible() && window->windowType() == Qt::Window) {
            front = window;
        }
    }
    return front;
}

QString screenshot(QWidget* main_window, const QString& name, const QString& folder) {
    if (folder.isEmpty() || main_window == nullptr) {
        return {};
    }
    // The picture is composed in the main window's coordinates: each other window is drawn at its
    // offset from the main window's top-left corner. For example, a dialog at (300,200) over a
    // main window at (100,50) is drawn at (200,150).
    QImage screen = main_window->grab().toImage();
    QPainter painter(&screen);
    const QPoint origin = main_window->geometry().topLeft();
    // The other windows over it, the modal one last.
    QWidget* modal = QApplication::activeModalWidget();
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window != main_window && window != modal && window->isVisible()) {
            painter.drawPixmap(window->geometry().topLeft() - origin, window->grab());
        }
    }
    if (modal != nullptr && modal != main_window) {
        painter.drawPixmap(modal->geometry().topLeft() - origin, modal->grab());
    }
    painter.end();
    QString file_name = name;
    // Every character other than a letter, digit, _ or - becomes _, so "step 3: pay" is saved as
    // step_3__pay.png.
    file_name.replace(QRegularExpression("[^A-Za-z0-9_-]"), "_");
    if (!QDir().mkpath(folder) || !screen.save(folder + "/" + file_name + ".png")) {
        return "cannot save the screenshot " + file_name + ".png in " + folder;
    }
    return {};
}

QString describe(QWidget* window) {
    if (window == nullptr) {
        return "no window";
    }
    // Known window kinds are named by the text of their own label, so a report says which message
    // or keypad it meant; others are named by their title.
    if (is_window_of(window, "TFM_MESSAGE_View")) {
        return "the message " + quote_text(label_text(window, "lbl_text"));
    }
    if (is_window_of(window, "TFM_KEY_BOARD_View")) {
        return "the keypad " + quote_text(label_text(window, "lbl_prompt"));
    }
    if (is_window_of(window, "TFM_VIRTUAL_BOARD_View")) {
        return "the text keyboard " + quote_text(label_text(window, "lbl_title"));
    }
    if (is_window_of(window, "TFM_MAIN_View")) {
        return "the main screen";
    }
    return "the window " + quote_text(window->windowTitle());
}

QString press(QWidget* window, const QString& control) {
    return press_button(window, control);
}

QString pad(QWidget* window, const QString& code) {
    // Each character of the code is pressed as a pad button captioned with it, then the confirm
    // caption. The first failure stops the sequence, and characters already pressed stay pressed.
    auto* pad = window->findChild<QWidget*>("pnl_calc");
    if (pad == nullptr) {
        return "there is no code pad in " + describe(window);
    }
    if (!on_screen(pad, window)) {
        return "the code pad is " + state_of(pad, window) + " in " + describe(window);
    }
    for (const QChar c : code) {
        if (const QString error = press_button(pad, QString(c)); !error.isEmpty()) {
            return error;
        }
    }
    return press_button(pad, "Подтвердить");
}

QString touch(QWidget* window, const QString& text) {
    // Tried in order: buttons, then a line edit by object name, then tabs, then grid cells. A
    // matching button that is hidden or disabled makes the step fail with its state, without
    // trying the other kinds.
    if (!find_controls<QAbstractButton>(window, text).isEmpty()) {
        return press_button(window, text);
    }
    // A field touched by its name: a read-only amount field opens its keypad on a touch.
    if (auto* field = window->findChild<QLineEdit*>(text); field != nullptr) {
        QString error;
        // usable is called on a one-element list only to check the field and word the error.
        if (usable(QList<QLineEdit*>{field}, window, "the field " + quote_text(text), &error) == nullptr) {
            return error;
        }
        click_at(field, field->rect().center());
        return {};
    }
    // Tabs are touched like tiles: the sales screen parks its deferred orders on them.
    for (QTabBar* tabs : window->findChildren<QTabBar*>()) {
        if (!on_screen(tabs, window)) {
            continue;
        }
        for (int index = 0; index < tabs->count(); ++index) {
            if (tabs->tabText(index) == text) {
                // A tab fails when either the whole bar or that one tab is disabled.
                if (!tabs->isEnabled() || !tabs->isTabEnabled(index)) {
                    return "the tab " + quote_text(text) + " is disabled in " + describe(window);
                }
                click_at(tabs, tabs->tabRect(index).center());
                return {};
            }
        }
    }
    // Grids are scanned in findChildren order and cells row by row, and the first cell whose
    // display text matches exactly is clicked.
    for (QAbstractItemView* grid : window->findChildren<QAbstractItemView*>()) {
        const QAbstractItemModel* model = grid->model();
        if (model == nullptr || !on_screen(grid, window)) {
            continue;
        }
        for (int row = 0; row < model->rowCount(); ++row) {
            for (int column = 0; column < model->columnCount(); ++column) {
                const QModelIndex index = model->index(row, column);
                if (index.data(Qt::DisplayRole).toString() == text) {
                    click_cell(grid, index);
                    return {};
                }
            }
        }
    }
    return "nothing to touch says " + quote_text(text) + " in " + describe(window);
}

QString type_text(QWidget* window, const QString& field, const QString& text) {
    // With no field named, the keys go wherever key_target finds the focus.
    if (field.isEmpty()) {
        send_text(key_target(window), text);
        return {};
    }
    for (QWidget* candidate : window->findChildren<QWidget*>()) {
        const auto* edit = qobject_cast<const QLineEdit*>(candidate);
        // A field is named by its object name, or for a line edit also by its placeholder, and
        // only text fields count. The first such field decides: if it cannot be used, the step
        // fails without looking further.
        const bool named = candidate->objectName() == field || (edit && edit->placeholderText() == field);
        if (!named ||
            !(edit || qobject_cast<QPlainTextEdit*>(candidate) || qobject_cast<QTextEdit*>(candidate))) {
            continue;
        }
        if (!on_screen(candidate, window) || !candidate->isEnabled()) {
            return "the field " + quote_text(field) + " is " + state_of(candidate, window) + " in " +
                   describe(window);
        }
        // Focus is set first so that focus-dependent behaviour sees the same field that receives
        // the keys.
        candidate->setFocus();
        send_text(candidate, text);
        return {};
    }
    return "no field " + quote_text(field) + " in " + describe(window);
}

QString press_key(QWidget* window, const QString& key) {
    const auto found = named_key(key);
    if (!found) {
        return "no key is called " + quote_text(key);
    }
    send_key(key_target(window), found->first, found->second);
    return {};
}

QString answer(QWidget* window, const QString& caption) {
    // An answer needs a message window in front; its button is then found by name or caption.
    if (!is_window_of(window, "TFM_MESSAGE_View")) {
        return "no message waits for an answer; the front window is " + describe(window);
    }
    return press_button(window, caption);
}

QString keypad(QWidget* window, const QString& text) {
    if (!is_window_of(window, "TFM_KEY_BOARD_View")) {
        return "no keypad is open; the front window is " + describe(window);
    }
    // The word cancel closes the keypad with Escape instead of being typed.
    if (text == "cancel") {
        send_key(window, Qt::Key_Escape, "\x1b");
        return {};
    }
    for (const QChar c : text) {
        // Each character presses an on-screen, enabled key button that carries it when there is
        // one, or else becomes a synthetic key sent to the keypad. The confirm caption ends the
        // entry.
        QList<QAbstractButton*> keys = find_controls<QAbstractButton>(window, QString(c));
        keys.removeIf([&](QAbstractButton* key) { return !key->isEnabled() || !on_screen(key, window); });
        if (keys.isEmpty()) {
            send_key(window, key_code(c), QString(c));
        } else {
            keys.front()->click();
        }
    }
    return press_button(window, "Подтвердить");
}

QString keyboard(QWidget* window, const QString& text) {
    if (!is_window_of(window, "TFM_VIRTUAL_BOARD_View")) {
        return "no text keyboard is open; the front window is " + describe(window);
    }
    // The word close presses the close caption; any other text is typed into edt_text and
    // accepted.
    if (text == "close") {
        return press_button(window, "Закрыть");
    }
    if (const QString error = type_text(window, "edt_text", text); !error.isEmpty()) {
        return error;
    }
    return press_button(window, "Принять");
}

QString expect(QWidget* window, const QStringList& words) {
    // Dispatches on the first word. "no caption X" is the negative check, and any word not listed
    // here is treated as a state of the control that follows it.
    const QString what = words.value(0);
    const QStringList args = words.mid(1);
    if (what == "window") {
        return window->windowTitle() == args.at(0)
                   ? QString()
                   : mismatch("the title of the front window, " + describe(window) + ",", args.at(0),
                              window->windowTitle());
    }
    if (what == "text") {
        return expect_text(window, args.at(0), args.at(1));
    }
    if (what == "caption") {
        return expect_caption(window, args.at(0), true);
    }
    if (what == "no" && args.value(0) == "caption") {
        return expect_caption(window, args.at(1), false);
    }
    if (what == "cell") {
        return expect_cell(window, args);
    }
    if (what == "rows") {
        return expect_rows(window, args);
    }
    return expect_state(window, what, args.at(0));
}

}  // namespace screen_steps
