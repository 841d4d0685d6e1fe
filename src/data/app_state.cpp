/*
 * One app_state per process, built on the first call.
 */
#include "data/app_state.h"

app_state& current_app_state() {
    static app_state state;
    return state;
}
