// Lines to a redirected standard output, and the check of every console write.
#include "runtime/console_writes.h"

#include "runtime/ends.h"
#include "runtime/error_maps.h"
#include "runtime/run_time_errors.h"

namespace runtime {

void write_standard_output_line(Text text) {
    // The line and its end in one write, from a copy with room for both.
    constexpr size_t ROOM = 256;
    if (text.size > ROOM - 2) raise_run_time_error(ERR_OUT_OF_STRING_SPACE);
    char line[ROOM];
    __builtin_memcpy(line, text.data, text.size);
    line[text.size] = '\r';
    line[text.size + 1] = '\n';
    const size_t count = text.size + 2;
    size_t written = 0;
    check_console(platform::backend().write_file(platform::STDOUT_HANDLE, line, count, written));
    if (written < count) raise_run_time_error(ERR_DISK_FULL);
}

void fail_console(const platform::DosResult& result) { raise_run_time_error(output_error(result)); }

}  // namespace runtime
