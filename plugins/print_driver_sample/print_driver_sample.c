/*
 * A stand-in for an external fiscal print driver, built under the driver's file name "PrintDriver.dll".
 * Tests and demos put it in a program folder of their own.
 *
 * Journal: every load, call and unload is appended to the file named by the environment variable
 * BRISOLA_PRINT_DRIVER_JOURNAL, or "PrintDriver.journal" beside the library:
 *     load
 *     call ExtPrintDriverOperation window=<id> zero=<n> lines=<count> settings=<count>
 *     setting=<text>          one per setting, in order
 *     line=<text>             one per receipt line, in order
 *     end
 *     call ExtSettingPrintOperation window=<id>
 *     unload
 * In <text> a backslash, carriage return and line feed are written "\\", "\r" and "\n".
 *
 * Answers: "PrintDriver.script" beside the library holds the results of successive receipt calls,
 * one result element a line, the calls' blocks separated by a line "---"; the last block serves every
 * later call, an empty block answers nothing. Without a script each receipt succeeds with the fiscal
 * number 100000 + the receipt's count in the journal.
 */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "plugin_abi.h"

enum { kMaxLine = 8192 };

/* Joins two texts into out; 0 when they do not fit, for a cut path would name another file. */
static int joined(char* out, size_t size, const char* first, const char* second) {
    const int length = snprintf(out, size, "%s%s", first, second);
    return length >= 0 && (size_t)length < size;
}

/* The folder of this library, with its trailing slash. */
static void own_folder(char* folder, size_t size) {
    Dl_info info;
    folder[0] = '\0';
    if (dladdr((void*)&own_folder, &info) == 0 || info.dli_fname == NULL) {
        return;
    }
    if (!joined(folder, size, info.dli_fname, "")) {
        folder[0] = '\0';
        return;
    }
    char* slash = strrchr(folder, '/');
    if (slash != NULL) {
        slash[1] = '\0';
    } else {
        folder[0] = '\0';
    }
}

/* The journal's path: the one the environment names, else beside this library; 0 when it does not fit. */
static int journal_path(char* path, size_t size) {
    const char* named = getenv("BRISOLA_PRINT_DRIVER_JOURNAL");
    if (named != NULL && named[0] != '\0') {
        return joined(path, size, named, "");
    }
    char folder[PATH_MAX];
    own_folder(folder, sizeof folder);
    return joined(path, size, folder, "PrintDriver.journal");
}

static FILE* open_journal(void) {
    char path[PATH_MAX];
    return journal_path(path, sizeof path) ? fopen(path, "a") : NULL;
}

static void write_escaped(FILE* out, const char* text) {
    for (const char* c = text != NULL ? text : ""; *c != '\0'; ++c) {
        switch (*c) {
            case '\\':
                fputs("\\\\", out);
                break;
            case '\r':
                fputs("\\r", out);
                break;
            case '\n':
                fputs("\\n", out);
                break;
            default:
                fputc(*c, out);
                break;
        }
    }
}

static void journal_line(const char* text) {
    FILE* out = open_journal();
    if (out != NULL) {
        fprintf(out, "%s\n", text);
        fclose(out);
    }
}

/* Receipt calls already in the journal. */
static int receipts_so_far(void) {
    char path[PATH_MAX];
    if (!journal_path(path, sizeof path)) {
        return 0;
    }
    FILE* in = fopen(path, "r");
    if (in == NULL) {
        return 0;
    }
    static const char prefix[] = "call ExtPrintDriverOperation ";
    char line[kMaxLine];
    int count = 0;
    while (fgets(line, sizeof line, in) != NULL) {
        if (strncmp(line, prefix, sizeof prefix - 1) == 0) {
            ++count;
        }
    }
    fclose(in);
    return count;
}

static void strip_line_end(char* line) {
    size_t length = strlen(line);
    while (length > 0 && (line[length - 1] == '\n' || line[length - 1] == '\r')) {
        line[--length] = '\0';
    }
}

/* Puts the results of the script block for receipt call `call` (0 = the first); 0 when there is no script. */
static int answer_from_script(int call, void* sink, plg_put_fn put) {
    char folder[PATH_MAX];
    own_folder(folder, sizeof folder);
    char path[PATH_MAX];
    if (!joined(path, sizeof path, folder, "PrintDriver.script")) {
        return 0;
    }
    FILE* in = fopen(path, "r");
    if (in == NULL) {
        return 0;
    }
    /* The block to use: the call's own, or the last one when the script has fewer. */
    int blocks = 1;
    char line[kMaxLine];
    while (fgets(line, sizeof line, in) != NULL) {
        strip_line_end(line);
        blocks += strcmp(line, "---") == 0 ? 1 : 0;
    }
    const int wanted = call < blocks ? call : blocks - 1;
    rewind(in);
    int block = 0;
    while (fgets(line, sizeof line, in) != NULL) {
        strip_line_end(line);
        if (strcmp(line, "---") == 0) {
            ++block;
        } else if (block == wanted) {
            put(sink, line);
        }
    }
    fclose(in);
    return 1;
}

__attribute__((constructor)) static void on_load(void) {
    journal_line("load");
}

__attribute__((destructor)) static void on_unload(void) {
    journal_line("unload");
}

BRISOLA_PLUGIN_EXPORT void ExtPrintDriverOperation(void* sink, plg_put_fn put, uintptr_t main_window,
                                                   int32_t zero, const char* const* lines, int32_t line_count,
                                                   const char* const* settings, int32_t setting_count) {
    const int call = receipts_so_far();
    FILE* out = open_journal();
    if (out != NULL) {
        fprintf(out, "call ExtPrintDriverOperation window=%llu zero=%d lines=%d settings=%d\n",
                (unsigned long long)main_window, (int)zero, (int)line_count, (int)setting_count);
        for (int32_t i = 0; i < setting_count; ++i) {
            fputs("setting=", out);
            write_escaped(out, settings[i]);
            fputc('\n', out);
        }
        for (int32_t i = 0; i < line_count; ++i) {
            fputs("line=", out);
            write_escaped(out, lines[i]);
            fputc('\n', out);
        }
        fputs("end\n", out);
        fclose(out);
    }
    if (!answer_from_script(call, sink, put)) {
        char number[32];
        snprintf(number, sizeof number, "%d", 100000 + call + 1);
        put(sink, "ok");
        put(sink, number);
    }
}

BRISOLA_PLUGIN_EXPORT void ExtSettingPrintOperation(void* sink, plg_put_fn put, uintptr_t main_window) {
    (void)sink;
    (void)put;
    char line[64];
    snprintf(line, sizeof line, "call ExtSettingPrintOperation window=%llu", (unsigned long long)main_window);
    journal_line(line);
}
