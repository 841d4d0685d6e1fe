#pragma once

#include <QString>

// The interface dictionary as the shared dialogs see it: captions of a second language replacing the
// built-in Russian ones. Groups used here: 9 the message dialog, 10 the on-screen text keyboard.
class interface_dictionary {
public:
    virtual ~interface_dictionary() = default;
    // The language to show now: 0 Russian, 1 English.
    virtual int language() const = 0;
    // The entry of the current language; empty when the group has no such entry.
    virtual QString entry(int group, int index) const = 0;
};

// The dictionary the real dialogs read; nullptr (the default) when none is loaded.
void install_interface_dictionary(const interface_dictionary* dictionary);
const interface_dictionary* active_interface_dictionary();

// The dictionary's entry, or `built_in` when there is no dictionary or the entry is missing.
QString dictionary_caption(const interface_dictionary* dictionary, int group, int index,
                           const QString& built_in);
