// Lines to a redirected standard output, and the check of every console write.
#include "runtime/console_writes.h"

#include "runtime/ends.h"
#include "runtime/error_maps.h"
#include "runtime/run_time_errors.h"
#include "runtime/text_buffer.h"

namespace runtime {

void write_standard_output_line(Text text) {
    TextBuffer<256> line;
    if (!line.append(text) || !line.append("\r\n")) raise_run_time_error(ERR_OUT_OF_STRING_SPACE);
    size_t written = 0;
    const Text bytes = line.text();
    check_console(platform::backend().write_file(platform::STDOUT_HANDLE, bytes.data, bytes.size, written));
    if (written < bytes.size) raise_run_time_error(ERR_DISK_FULL);
}

void check_console(const platform::DosResult& result) {
    if (!result.ok()) raise_run_time_error(output_error(result));
}

}  // namespace runtime
