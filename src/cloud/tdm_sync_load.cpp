/*
 * Downloads the tables of the load list one at a time through the streamed post, so a table is
 * written only after its whole reply has arrived. Replies already held in memory go through the
 * same table writer. A table counts as loaded when its reply carried rows, and that also stamps
 * "dt_recieved" with the current time.
 */
#include "cloud/form_encoding.h"
#include "cloud/sync_reply.h"
#include "cloud/sync_table_writer.h"
#include "cloud/tdm_http.h"
#include "cloud/tdm_sync.h"
#include "data/c_base.h"
#include "data/clock.h"
#include "data/diag_log.h"
#include "data/formats.h"

namespace {
const QString kDataPath = "/front/php_local/getDataToLocal.php";
constexpr int kMaxInternetFailures = 4;
const QString kLoadFailure = "Ошибка при добавлении данных в справочник - ";
const QString kStepFailure = "Ошибка в цикле синхронзации... ";
const QString kLeftUnchanged = ", таблица оставлена без изменений";
}  // namespace

void TDM_SYNC::load_tables(const QString& forSync) {
    // Counts failed connection checks since the last table that carried rows, not consecutive
    // ones. Suppose checks fail for tables 1 and 2, table 3 answers "empty", and checks fail for 4
    // and 5: the loop stops at table 5. A table whose check failed is skipped, not retried.
    int failures = 0;
    for (const QString& table : table_list(forSync, false)) {
        if (!http_.check_internet_connection()) {
            ++failures;
            diag_log("Нет интернет подключения, попытка № " + QString::number(failures));
            if (failures >= kMaxInternetFailures) {
                return;
            }
            continue;
        }
        QString error;
        if (!valid_table(table, &error)) {
            diag_log(kStepFailure + error);
            continue;
        }
        if (download_table(table)) {
            set_option("dt_recieved", format_date_time(clock_now()), db_);
            failures = 0;
        }
    }
}

bool TDM_SYNC::download_table(const QString& table) {
    sync_table_writer writer(db_, base_type_, table);
    bool first_line = true;
    bool has_rows = false;
    auto on_line = [&](const QString& line) {
        // The first line decides for the whole reply. After "empty", every line is accepted
        // unwritten. Otherwise each line, the first included, goes to the writer, and a refusal
        // stops the reading.
        if (first_line) {
            first_line = false;
            has_rows = line.trimmed() != "empty";
            if (has_rows) {
                diag_log(table);
            }
        }
        return !has_rows || writer.add_line(line);
    };
    const streamed_reply reply = http_.postQueryLines(
        kDataPath, {form_line("type", table), form_line("syncDt", get_option(table, "0", db_))}, on_line,
        data_time_limit_ms_);
    switch (reply.how) {
        case streamed_reply::end::complete:
            if (has_rows && !writer.finish()) {
                diag_log(kLoadFailure + table + " " + writer.error());
            }
            return has_rows;
        // A refused line still counts as a table with rows, so "dt_recieved" moves although
        // nothing was written.
        case streamed_reply::end::refused:
            diag_log(kLoadFailure + table + " " + writer.error());
            return true;
        case streamed_reply::end::not_stored:
            writer.abandon();
            diag_log(kStepFailure + table + " " + reply.error_text + kLeftUnchanged);
            return false;
        case streamed_reply::end::failed:
            break;
    }
    // Rows that came before the reply broke off are not the table: none of them was written.
    if (reply.lines > 0 && reply.first_line.trimmed() != "empty") {
        diag_log(kLoadFailure + table + " ответ оборвался после строки " + QString::number(reply.lines) +
                 " (" + reply.error_text + ")" + kLeftUnchanged);
    }
    return false;
}

bool TDM_SYNC::insertToBase(const QStringList& lines, const QString& table, QString* error) {
    sync_table_writer writer(db_, base_type_, table);
    bool written = true;
    // The same writer as a download, fed from memory. finish is skipped after a refused line, and
    // *error is filled only when a pointer was given.
    for (const QString& line : lines) {
        if (!writer.add_line(line)) {
            written = false;
            break;
        }
    }
    written = written && writer.finish();
    if (!written && error) {
        *error = writer.error();
    }
    return written;
}

// Only table downloads use this limit; stock balances keep their fixed ten seconds.
void TDM_SYNC::set_data_time_limit(int time_out) {
    data_time_limit_ms_ = time_out;
}
