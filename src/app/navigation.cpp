#include "app/navigation.h"

namespace {
// Keeps the installed navigation in one static pointer; when none is installed, a static empty
// registry opens nothing.
Navigation*& installed() {
    static Navigation* current = nullptr;
    return current;
}
}  // namespace

void install_navigation(Navigation* navigation) { installed() = navigation; }

Navigation& navigation() {
    static ScreenRegistry empty;
    Navigation* current = installed();
    return current ? *current : empty;
}
