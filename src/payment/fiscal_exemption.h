#pragma once

// Set by the payment window when the order is paid in a type that is neither the outlet's cash nor its
// card type while a fiscal registrar is in use: the fiscal step then reports success without printing a
// receipt. One flag for the process, cleared each time the payment window opens.
bool skip_fiscal_check();
void set_skip_fiscal_check(bool skip);
