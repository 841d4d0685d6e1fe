/*
 * Keeps one process-wide dictionary pointer, which it does not own, and resolves captions through
 * it: the built-in text wins when no dictionary is installed or its entry is empty.
 */
#include "ui/interface_dictionary.h"

namespace {
const interface_dictionary*& installed() {
    static const interface_dictionary* dictionary = nullptr;
    return dictionary;
}
}  // namespace

void install_interface_dictionary(const interface_dictionary* dictionary) {
    installed() = dictionary;
}

const interface_dictionary* active_interface_dictionary() {
    return installed();
}

QString dictionary_caption(const interface_dictionary* dictionary, int group, int index,
                           const QString& built_in) {
    if (dictionary == nullptr) {
        return built_in;
    }
    const QString entry = dictionary->entry(group, index);
    return entry.isEmpty() ? built_in : entry;
}
