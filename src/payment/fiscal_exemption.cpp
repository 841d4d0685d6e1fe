/*
 * Holds one process-wide flag in an atomic bool, read and set through two functions.
 */
#include "payment/fiscal_exemption.h"

#include <atomic>

namespace {
std::atomic<bool> skip_flag{false};
}  // namespace

bool skip_fiscal_check() {
    return skip_flag.load();
}

void set_skip_fiscal_check(bool skip) {
    skip_flag.store(skip);
}
