/*
 * Shows two lines on the customer display through a driver object the factory makes for each call,
 * logging nonzero return codes and exceptions instead of passing them on. The simulator writes
 * what a device would show into a display_screen shared with its factory and records every
 * property set and call in the trace, so a test can check both the screen and the order of steps.
 */
#include "printing/customer_display.h"

#include "data/diag_log.h"

namespace {
constexpr int kLineWidth = 20;
constexpr int kScreenWidth = 40;

void check(int code, const char* method) {
    if (code != 0) {
        diag_log(QString("Дисплей покупателя: ") + method + " вернул код " + QString::number(code));
    }
}
}  // namespace

QString display_text(const QString& line1, const QString& line2) {
    return (line1.leftJustified(kLineWidth, ' ', true) + line2).left(kScreenWidth);
}

void customer_display::show_on_display(const QString& line1, const QString& line2, int style) {
    // Any value other than 1 means no display, and no driver object is created.
    if (displ_b_ != 1) {
        return;
    }
    QString error;
    std::unique_ptr<driver_object> object = drivers_.create(DrvDspl::kName, &error);
    if (!object) {
        diag_log("Ошибка при обращении к объекту DrvDspl.v1_2.");
        return;
    }
    try {
        DrvDspl display(*object);
        display.setEnable(true);
        check(display.ClearDispl(), "ClearDispl");
        if (style == 1) {
            check(display.FRunStr(line1, 1), "FRunStr");
            check(display.FRunStr(line2, 2), "FRunStr");
        } else {
            check(display.EnterStr(display_text(line1, line2)), "EnterStr");
        }
        display.setEnable(false);
    } catch (const std::exception& failure) {
        diag_log("Ошибка вывода на дисплей покупателя: " + QString::fromUtf8(failure.what()));
    }
}

void display_simulator::set(const QString& property, const QVariant& value) {
    screen_->trace += property + "=" + value.toString();
    if (property == "Enable") {
        screen_->enabled = value.toInt() == 1;
    }
}

QVariant display_simulator::get(const QString& property) {
    return property == "Enable" ? QVariant(screen_->enabled ? 1 : 0) : QVariant();
}

int display_simulator::call(const QString& method, const QVariantList& args) {
    QStringList shown;
    for (const QVariant& arg : args) {
        shown += arg.toString();
    }
    screen_->trace += method + "(" + shown.join(",") + ")";
    // The call is traced before the enabled check, so refused calls still show in the trace.
    if (!screen_->enabled) {
        return -1;
    }
    if (method == "ClearDispl") {
        screen_->line1.clear();
        screen_->line2.clear();
    } else if (method == "FRunStr" && args.size() == 2) {
        (args[1].toInt() == 2 ? screen_->line2 : screen_->line1) = args[0].toString();
    } else if (method == "EnterStr" && args.size() == 1) {
        // The split at 20 matches display_text: 40 characters fill both lines, and anything past
        // them is dropped.
        const QString text = args[0].toString();
        screen_->line1 = text.left(kLineWidth);
        screen_->line2 = text.mid(kLineWidth, kLineWidth);
    } else {
        // Unknown methods and wrong argument counts give -2.
        return -2;
    }
    return 0;
}

std::unique_ptr<driver_object> display_simulator_factory::create(const QString& name, QString* error) {
    if (refuse || name != DrvDspl::kName) {
        if (error != nullptr) {
            *error = "Класс не зарегистрирован: " + name;
        }
        return nullptr;
    }
    // Counts successful creations only.
    ++created;
    return std::make_unique<display_simulator>(screen);
}
