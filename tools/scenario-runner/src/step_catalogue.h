#pragma once

#include <QString>
#include <QStringList>

// Who carries a step out: the runner itself (set-up, the simulated cloud, the journals it keeps, the
// databases) or the terminal in use (everything done on or seen on its screen).
enum class step_place { runner, terminal };

struct step_kind {
    const char* name;  // one to three words: "press", "wait sync", "expect no message"
    int min_args;
    int max_args;  // -1: any number
    step_place place;
    const char* usage;
};

// The kind named by the first words of `words` (the longest name wins); nullptr when none is.
// `name_words` gets how many words the name took.
const step_kind* find_step_kind(const QStringList& words, int* name_words = nullptr);

// Empty when the step is well formed, else why not (with its usage).
QString check_step(const QStringList& words);

// A time to wait written "3", "2.5", "3s" or "500ms", in milliseconds; -1 when it is none of these.
int wait_milliseconds(const QString& text);
