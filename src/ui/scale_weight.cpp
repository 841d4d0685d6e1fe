/*
 * Keeps one installed scale reader, not owned; without one every reading is "0".
 */
#include "ui/scale_weight.h"

namespace {
ScaleReader*& installed() {
    static ScaleReader* reader = nullptr;
    return reader;
}
}  // namespace

void install_scale_reader(ScaleReader* reader) {
    installed() = reader;
}

QString read_scale_weight() {
    ScaleReader* reader = installed();
    return reader ? reader->read_weight() : QStringLiteral("0");
}
