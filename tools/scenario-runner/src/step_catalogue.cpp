/*
 * Lists every step a scenario may use, with how many argument words it takes, who carries it out
 * and its usage, and checks a step's words against that list before anything runs. find_step_kind
 * matches the longest leading name. check_step counts the words left against the kind's bounds and
 * only then hands them to check_arguments, so the checks there can read the first argument of any
 * step whose minimum is one. wait_milliseconds serves both this check and the terminal's own wait.
 */
#include "step_catalogue.h"

#include <QDateTime>
#include <QRegularExpression>

namespace {

constexpr step_place runner = step_place::runner;
constexpr step_place terminal = step_place::terminal;

// The usages are what a scenario writer sees when a line is wrong; tests/scenarios/README.md tells
// the whole story.
const step_kind kinds[] = {
    // Set-up and life cycle.
    {"only", 1, 1, runner, "only sqlite|mariadb"},
    {"terminal", 1, 1, runner, "terminal NUMBER"},
    {"setting", 2, 2, runner, "setting NAME VALUE"},
    {"account", 1, -1, runner, "account SQL [VALUE...]"},
    {"clock", 1, 1, runner, "clock \"YYYY-MM-DD HH:MM:SS\" | clock +N{s|m|h|d}"},
    {"start", 0, 0, runner, "start"},
    {"kill", 0, 0, runner, "kill"},
    {"database", 1, -1, runner, "database SQL [VALUE...]"},
    {"printers", 1, -1, runner, "printers NAME..."},
    {"printer fail", 1, 1, runner, "printer fail NAME"},
    {"printer missing", 1, 1, runner, "printer missing NAME"},
    {"registrar script", 1, 1, runner, "registrar script RULES"},
    {"registrar", 0, 0, runner, "registrar"},
    // The simulated cloud.
    {"cloud delay", 1, 2, runner, "cloud delay [PATH] MILLISECONDS"},
    {"cloud drop", 0, 1, runner, "cloud drop [PATH]"},
    {"cloud lost", 0, 1, runner, "cloud lost [PATH]"},
    {"cloud redirect", 0, 1, runner, "cloud redirect [PATH]"},
    {"cloud error", 0, 1, runner, "cloud error [PATH]"},
    {"cloud empty", 0, 1, runner, "cloud empty [PATH]"},
    {"cloud normal", 0, 1, runner, "cloud normal [PATH]"},
    {"cloud expire", 0, 0, runner, "cloud expire"},
    {"cloud refuse", 1, 1, runner, "cloud refuse MESSAGE"},
    {"cloud accept", 0, 0, runner, "cloud accept"},
    {"cloud stop", 0, 0, runner, "cloud stop"},
    {"cloud start", 0, 0, runner, "cloud start"},
    // What the operator does.
    {"pad", 1, 1, terminal, "pad CODE"},
    {"press", 1, 1, terminal, "press CAPTION|NAME"},
    {"touch", 1, 1, terminal, "touch TEXT|FIELD"},
    {"type", 1, 2, terminal, "type [FIELD] TEXT"},
    {"key", 1, 1, terminal, "key Enter|Escape|Backspace|Tab|Space|Up|Down|Left|Right|Delete|F1..F12"},
    {"answer", 1, 1, terminal, "answer Да|Нет|Прочитано"},
    {"keypad", 1, 1, terminal, "keypad TEXT | keypad cancel"},
    {"keyboard", 1, 1, terminal, "keyboard TEXT | keyboard close"},
    {"tick", 1, 1, terminal, "tick TIMER"},
    {"wait sync", 0, 1, terminal, "wait sync [SECONDS]"},
    {"wait", 1, 1, terminal, "wait SECONDS (3, 2.5, 500ms)"},
    {"screenshot", 1, 1, terminal, "screenshot NAME"},
    // What is expected: the runner's journals and the databases.
    {"expect setting", 2, 2, runner, "expect setting NAME VALUE"},
    {"expect running", 0, 0, runner, "expect running"},
    {"expect ended", 0, 0, runner, "expect ended"},
    {"expect message", 1, -1, runner, "expect message TEXT [help TEXT] [closes MILLISECONDS] [sound N]"},
    {"expect question", 1, -1, runner, "expect question TEXT [help TEXT] [closes MILLISECONDS] [sound N]"},
    {"expect prompt", 1, 1, runner, "expect prompt TEXT"},
    {"expect no message", 0, 0, runner, "expect no message"},
    {"expect popup", 2, 2, runner, "expect popup TITLE TEXT"},
    {"expect diag", 1, 2, runner, "expect diag [containing] TEXT"},
    {"expect query", 2, -1, runner, "expect query [main|log|account] SQL [VALUE...] = [ROW...]"},
    {"expect request", 2, -1, runner, "expect request METHOD PATH [FIELD=VALUE|FIELD...]"},
    {"expect no request", 2, 2, runner, "expect no request METHOD PATH"},
    {"expect printed", 2, 2, runner, "expect printed PRINTER TEXT"},
    {"expect not printed", 1, 2, runner, "expect not printed PRINTER [TEXT]"},
    {"expect receipt", 1, 2, runner, "expect receipt KIND [TEXT]"},
    {"expect no receipt", 0, 0, runner, "expect no receipt"},
    {"expect receipts", 0, -1, runner, "expect receipts [KIND|TOTAL|REGISTER=AMOUNT,...]..."},
    // What is expected on the screen.
    {"expect window", 1, 1, terminal, "expect window TITLE"},
    {"expect text", 2, 2, terminal, "expect text NAME TEXT"},
    {"expect caption", 1, 1, terminal, "expect caption TEXT"},
    {"expect no caption", 1, 1, terminal, "expect no caption TEXT"},
    {"expect visible", 1, 1, terminal, "expect visible CAPTION|NAME"},
    {"expect hidden", 1, 1, terminal, "expect hidden CAPTION|NAME"},
    {"expect enabled", 1, 1, terminal, "expect enabled CAPTION|NAME"},
    {"expect disabled", 1, 1, terminal, "expect disabled CAPTION|NAME"},
    {"expect checked", 1, 1, terminal, "expect checked CAPTION|NAME"},
    {"expect unchecked", 1, 1, terminal, "expect unchecked CAPTION|NAME"},
    {"expect cell", 4, 4, terminal, "expect cell GRID ROW COLUMN TEXT"},
    {"expect rows", 2, 2, terminal, "expect rows GRID COUNT"},
};

// The arguments the runner can judge before anything runs; empty when they are fine.
QString check_arguments(const QString& name, const QStringList& args) {
    // Every name tested here has a minimum of at least one argument, and check_step counts before
    // calling this, so at(0) always has a word to read.
    if (name == "only" && args.at(0) != "sqlite" && args.at(0) != "mariadb") {
        return "the engine is sqlite or mariadb";
    }
    // toInt gives 0 for a word that is not a number, so "terminal abc" fails here just as
    // "terminal 0" does.
    if (name == "terminal" && args.at(0).toInt() < 1) {
        return "terminals are numbered from 1";
    }
    // "wait sync" may go without its seconds, and only a written value is checked: "wait 500ms"
    // passes, while "wait soon" gets -1 and fails.
    if ((name == "wait" || (name == "wait sync" && !args.isEmpty())) && wait_milliseconds(args.at(0)) < 0) {
        return "\"" + args.at(0) + "\" is not a time to wait (3, 2.5, 3s or 500ms)";
    }
    // A relative step is a plus sign, digits and one unit letter, as in +90s or +2h. Anything else
    // must parse as a full date and time with seconds, so "+1.5h" and "2024-03-05 09:00" both
    // fail.
    static const QRegularExpression clock_step(R"(^\+\d+[smhd]$)");
    if (name == "clock" && !clock_step.match(args.at(0)).hasMatch() &&
        !QDateTime::fromString(args.at(0), "yyyy-MM-dd HH:mm:ss").isValid()) {
        return "\"" + args.at(0) + "\" is not a time (\"2024-03-05 09:00:00\" or +90s, +10m, +2h, +1d)";
    }
    // The milliseconds are the last word whether or not a PATH comes first. Zero, negatives and
    // non-numbers (which toInt reads as 0) fail.
    if (name == "cloud delay" && args.last().toInt() <= 0) {
        return "\"" + args.last() + "\" is not a number of milliseconds";
    }
    // The "=" must be a word of its own: contains compares whole list entries, so "a=b" does not
    // count.
    if (name == "expect query" && !args.contains("=")) {
        return "the expected rows follow a word \"=\"";
    }
    return {};
}

}  // namespace

// The unit is optional, and seconds are meant when it is missing: "2.5" gives 2500, "3s" 3000,
// "500ms" 500. The result is cut to a whole number, so "2.5ms" gives 2. Signs, spaces and other
// units do not match and give -1.
int wait_milliseconds(const QString& text) {
    static const QRegularExpression form(R"(^(\d+(?:\.\d+)?)(ms|s)?$)");
    const QRegularExpressionMatch match = form.match(text);
    if (!match.hasMatch()) {
        return -1;
    }
    const double value = match.captured(1).toDouble();
    return int(match.captured(2) == "ms" ? value : value * 1000);
}

const step_kind* find_step_kind(const QStringList& words, int* name_words) {
    // "printer fail X" is first tried as the three-word name "printer fail X", which no kind has,
    // and then as "printer fail", which matches with one word left. A length longer than the list
    // is skipped.
    for (int length = 3; length >= 1; --length) {
        if (words.size() < length) {
            continue;
        }
        const QString name = words.mid(0, length).join(' ');
        // Within one length the table is searched in order, and the first equal name wins.
        for (const step_kind& kind : kinds) {
            if (name == QString::fromUtf8(kind.name)) {
                if (name_words != nullptr) {
                    *name_words = length;
                }
                return &kind;
            }
        }
    }
    return nullptr;
}

QString check_step(const QStringList& words) {
    int name_words = 0;
    const step_kind* kind = find_step_kind(words, &name_words);
    if (kind == nullptr) {
        return "unknown step \"" + words.value(0) + "\" (the steps are listed in tests/scenarios/README.md)";
    }
    // For {"wait", "sync"} the name takes two words and leaves no argument, which is within the
    // 0..1 that "wait sync" allows. A max_args of -1 removes the upper bound.
    const int args = int(words.size()) - name_words;
    if (args < kind->min_args || (kind->max_args >= 0 && args > kind->max_args)) {
        return QString("wrong number of words; usage: ") + kind->usage;
    }
    // Only the words after the name reach check_arguments, and any reason it gives gets the usage
    // added.
    const QString wrong = check_arguments(QString::fromUtf8(kind->name), words.mid(name_words));
    return wrong.isEmpty() ? QString() : wrong + "; usage: " + kind->usage;
}
