/*
 * The call interface between the terminal and the plug-in libraries it loads by file name from its
 * folder. Plain C, so a plug-in may be written in any language and built with any compiler:
 *
 *  - exports have C linkage and default visibility, and use the platform's C calling convention;
 *  - no exception and no C++ type crosses the boundary;
 *  - strings are UTF-8 and NUL-terminated; every string and array handed to a call is borrowed for
 *    that call only and must be copied to be kept;
 *  - results come back through a callback: the plug-in calls `put(sink, element)` once per result
 *    element, in order, so neither side frees memory the other allocated;
 *  - every export takes the result sink first and the main window handle second (the window id of
 *    the terminal's main window, 0 when there is none), then its own arguments;
 *  - calls run on the terminal's user-interface thread and block it until they return.
 */
#ifndef BRISOLA_PLUGIN_ABI_H
#define BRISOLA_PLUGIN_ABI_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#if defined(_WIN32)
#define BRISOLA_PLUGIN_EXPORT __declspec(dllexport)
#else
#define BRISOLA_PLUGIN_EXPORT __attribute__((visibility("default")))
#endif

/* Hands one result element to the host. `utf8_element` is copied before put returns. */
typedef void (*plg_put_fn)(void* sink, const char* utf8_element);

/*
 * External fiscal print driver, "PrintDriver.dll".
 *
 * ExtPrintDriverOperation registers one receipt. `zero` is 0. `lines` are the receipt's text lines.
 * `settings` has `setting_count` (5) elements:
 *   [0] "1" for a return or any operation other than a sale, "0" for a sale
 *   [1] the payment type of the order: "0" cash, "1" card, "-1" other or shares
 *   [2] the order's total
 *   [3] the sum received from the client
 *   [4] the outlet's text printed under the receipt header
 * Results: two elements. On success the first is any text other than "Error" and the second the
 * receipt's fiscal number; on failure the first is "Error" and the second the reason shown to the
 * operator.
 *
 * ExtSettingPrintOperation opens the driver's own settings; it puts no result.
 */
typedef void (*ExtPrintDriverOperation_fn)(void* sink, plg_put_fn put, uintptr_t main_window, int32_t zero,
                                           const char* const* lines, int32_t line_count,
                                           const char* const* settings, int32_t setting_count);
typedef void (*ExtSettingPrintOperation_fn)(void* sink, plg_put_fn put, uintptr_t main_window);

#ifdef __cplusplus
}
#endif

#endif /* BRISOLA_PLUGIN_ABI_H */
