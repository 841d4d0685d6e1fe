// brisola_scenario [--engine sqlite|mariadb] [--keep] [--deploy FILE] FILE...
//
// Plays operator scenarios on the real terminal against the simulated cloud; see
// tests/scenarios/README.md. Exit code 0 when every scenario passed, 77 when every one was skipped
// (a scenario for the other engine, or MariaDB not available with BRISOLA_TEST_SKIP_MARIADB=1),
// 1 otherwise. With --terminal it is one terminal of a running scenario (the runner starts it so).
#include <QCoreApplication>
#include <QFileInfo>
#include <cstdio>

#include "scenario_run.h"
#include "scenario_script.h"
#include "terminal_host.h"

namespace {

void print(const QString& text) {
    std::fprintf(stdout, "%s\n", text.toUtf8().constData());
    std::fflush(stdout);
}

int usage() {
    std::fprintf(stderr,
                 "usage: brisola_scenario [--engine sqlite|mariadb] [--keep] [--deploy FILE] FILE...\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    // Qt's offscreen platform is chosen unless the caller already set one, and it is set before
    // any Qt application object exists, so this process runs with no display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    // The --terminal switch is looked for in the raw arguments before the runner's
    // QCoreApplication is made, and run_terminal_process gets argc and argv untouched; a "--clock
    // TIME" right after the switch is passed on as the starting clock, and anything else gives an
    // empty one.
    for (int i = 1; i < argc; ++i) {
        if (QString::fromLocal8Bit(argv[i]) == "--terminal") {
            const QString clock = i + 2 < argc && QString::fromLocal8Bit(argv[i + 1]) == "--clock"
                                      ? QString::fromLocal8Bit(argv[i + 2])
                                      : QString();
            return run_terminal_process(argc, argv, clock);
        }
    }

    QCoreApplication app(argc, argv);
    run_options options;
    options.program = QCoreApplication::applicationFilePath();
    options.deployment_file = QStringLiteral(BRISOLA_DEMO_DEPLOYMENT);
    QStringList files;
    const QStringList args = QCoreApplication::arguments().mid(1);
    // Options and scenario files may come in any order; an --engine or --deploy with no value
    // after it falls through to the "--" branch and ends with the usage exit code 2.
    for (int i = 0; i < args.size(); ++i) {
        const QString& arg = args.at(i);
        if (arg == "--engine" && i + 1 < args.size()) {
            options.engine = args.at(++i);
        } else if (arg == "--deploy" && i + 1 < args.size()) {
            options.deployment_file = QFileInfo(args.at(++i)).absoluteFilePath();
        } else if (arg == "--keep") {
            options.keep = true;
        } else if (arg.startsWith("--")) {
            return usage();
        } else {
            files << arg;
        }
    }
    // Only "sqlite" and "mariadb" are accepted as engines, and a run with no scenario file is also
    // a usage error.
    if (files.isEmpty() || (options.engine != "sqlite" && options.engine != "mariadb")) {
        return usage();
    }

    int passed = 0;
    int failed = 0;
    int skipped = 0;
    for (const QString& file : files) {
        const run_outcome outcome = run_scenario(scenario_script::read(file), options);
        switch (outcome.what) {
            case run_outcome::result::passed:
                ++passed;
                print("PASS " + file + " (" + options.engine + ")" +
                      (outcome.report.isEmpty() ? QString() : ": " + outcome.report));
                break;
            case run_outcome::result::skipped:
                ++skipped;
                print("SKIP " + outcome.report + " (" + options.engine + ")");
                break;
            case run_outcome::result::failed:
                ++failed;
                print("FAIL " + outcome.report);
                break;
        }
    }
    // The totals line appears only when more than one file was given.
    if (files.size() > 1) {
        print(QString("%1 passed, %2 failed, %3 skipped").arg(passed).arg(failed).arg(skipped));
    }
    if (failed > 0) {
        return 1;
    }
    // With no failure, 77 means that nothing passed, so every file was skipped: two skipped files
    // give 77, while one passed and one skipped give 0.
    return passed == 0 ? 77 : 0;
}
