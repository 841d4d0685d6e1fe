#include "cloud/line_reader.h"

line_reader::line_reader(std::function<bool(const QString&)> on_line) : on_line_(std::move(on_line)) {}

bool line_reader::emit_line() {
    ++lines_;
    if (!on_line_(QString::fromUtf8(partial_))) {
        refused_ = true;
    }
    partial_.clear();
    return !refused_;
}

bool line_reader::feed(const char* data, qsizetype size) {
    if (refused_) {
        return false;
    }
    bytes_ += size;
    const char* const end = data + size;
    const char* at = data;
    if (after_cr_ && at < end) {
        after_cr_ = false;
        if (*at == '\n') {
            ++at;
        }
    }
    while (at < end) {
        const char* stop = at;
        while (stop < end && *stop != '\n' && *stop != '\r') {
            ++stop;
        }
        partial_.append(at, stop - at);
        if (stop == end) {
            break;
        }
        if (*stop == '\r') {
            if (stop + 1 == end) {
                after_cr_ = true;
            } else if (stop[1] == '\n') {
                ++stop;
            }
        }
        at = stop + 1;
        if (!emit_line()) {
            return false;
        }
    }
    return true;
}

bool line_reader::finish() {
    if (refused_) {
        return false;
    }
    return partial_.isEmpty() || emit_line();
}
