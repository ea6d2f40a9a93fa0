// The scriptable test backend: files, screen, clock and faults in memory.
#include "platform/test/test_backend.h"

#include <algorithm>

namespace platform {

// Entries are whole strings held as the map's keys, so the answer is the rest of the first key, in
// key order, that starts with prefix: key "A=xy" with prefix "A=" gives "xy". The pointer leads
// into the key itself and lasts only while that entry stays in the map.
const char* TestBackend::environment_entry(Text prefix) {
    for (const auto& [entry, value] : environment) {
        (void)value;
        if (Text(entry.c_str()).starts_with(prefix)) return entry.c_str() + prefix.size;
    }
    return nullptr;
}

// The result points into words_, and those pointers lead into arguments, so it holds until the
// next call or until a test changes arguments.
CommandLine TestBackend::command_line() {
    words_.clear();
    for (const std::string& word : arguments) words_.push_back(word.c_str());
    return {words_.data(), static_cast<int>(words_.size()), convention};
}

void TestBackend::terminate(std::uint8_t code) {
    exit_code = code;
    throw Terminated{code, false};
}

// Leaves exit_code as it was, so a test can tell this end from terminate.
void TestBackend::end_on_request() { throw Terminated{0, true}; }

DeviceInfo TestBackend::device_info(FileHandle handle) {
    if (handle == STDOUT_HANDLE && stdout_terminal) return {true, false, true};
    if (handle == STDIN_HANDLE && stdin_terminal) return {true, true, false};
    return {};
}

// Counts and logs the call before looking for a fault, so failed calls keep their place in the
// numbering. The pointer given through fault leads into faults, which must not change while it is
// used.
bool TestBackend::faulted(const std::string& what, DosResult& result, const Fault** fault) {
    ++calls;
    log.push_back(what);
    const auto found = faults.find(calls);
    if (found == faults.end()) return false;
    const Fault& f = found->second;
    extended_error_ = f.extended_error;
    if (fault != nullptr) *fault = &f;
    switch (f.kind) {
        case Fault::Kind::dos_error: result.error = f.dos_error; break;
        case Fault::Kind::critical: result.critical = {true, f.critical_code, f.disk}; break;
        case Fault::Kind::short_write: break;
        case Fault::Kind::stop:
            // Set before the check below, so the request stays pending even when the call goes
            // through: "write 1 64" is cut short, "write 5 64" is not.
            stop_pending = true;
            // Only a write that can wait for ever is cut short.
            if (what.rfind("write 1 ", 0) != 0 && what.rfind("screen ", 0) != 0) return false;
            result.error = f.dos_error;
            break;
    }
    return true;
}

DosResult TestBackend::error(DosError code, ExtendedError extended) {
    extended_error_ = extended;
    DosResult result;
    result.error = code;
    return result;
}

OutputFileResult TestBackend::open_output_file(Text name, FileHandle& handle) {
    DosResult located;
    if (faulted("locate", located)) return {located, OutputFileStep::location};
    const std::string path = current_dir + "/" + std::string(name.data, name.size);
    const DosResult opened = open_file(path, handle);
    // Only a plain "not found" leads on to the create; any other outcome, success included, is
    // final. With no file there the steps are calls 1, 2 and 3 of a fresh backend, so a fault set
    // for 3 hits the create.
    if (opened.error != DOS_FILE_NOT_FOUND || opened.critical.raised) return {opened, OutputFileStep::open};
    return {create_file(path, handle), OutputFileStep::create};
}

DosResult TestBackend::open_file(const std::string& path, FileHandle& handle) {
    DosResult result;
    if (faulted("open " + path, result)) return result;
    const auto found = files.find(path);
    if (found == files.end()) return error(DOS_FILE_NOT_FOUND, EXT_FILE_NOT_FOUND);
    if (found->second.read_only || found->second.directory) return error(DOS_ACCESS_DENIED, EXT_ACCESS_DENIED);
    // Numbers are not reused: after 5 is closed, the next open still gives 6.
    handle = next_handle_++;
    handles_[handle] = {path, 0};
    return result;
}

DosResult TestBackend::create_file(const std::string& path, FileHandle& handle) {
    DosResult result;
    if (faulted("create " + path, result)) return result;
    // The count comes first because files[path] would add an entry for a missing path.
    if (files.count(path) != 0 && (files[path].read_only || files[path].directory)) {
        return error(DOS_ACCESS_DENIED, EXT_ACCESS_DENIED);
    }
    files[path] = TestFile{};
    handle = next_handle_++;
    handles_[handle] = {path, 0};
    return result;
}

DosResult TestBackend::write_file(FileHandle handle, const char* data, std::size_t count, std::size_t& written) {
    written = 0;
    DosResult result;
    const Fault* fault = nullptr;
    const bool failing = faulted("write " + std::to_string(handle) + " " + std::to_string(count), result, &fault);
    if (failing && fault->kind != Fault::Kind::short_write) return result;
    // A short write still succeeds, with fewer bytes: a fault with written 100 on a count of 512
    // takes 100.
    const std::size_t taken = failing ? std::min(fault->written, count) : count;
    if (handle == STDOUT_HANDLE || handle == STDERR_HANDLE) {
        (handle == STDOUT_HANDLE ? standard_output : standard_error).append(data, taken);
        written = taken;
        return {};
    }
    const auto open = handles_.find(handle);
    if (open == handles_.end()) return error(DOS_INVALID_HANDLE, EXT_INVALID_HANDLE);
    std::string& bytes = files[open->second.path].bytes;
    // A write of zero bytes sets the file's end at the handle's position; right after an open that
    // is 0, which empties the file.
    if (count == 0) {
        bytes.resize(open->second.position);
        return {};
    }
    // Grown first so that the replace overwrites in place: 10 bytes, position 8 and 4 taken give
    // 12 bytes, with 8 to 11 new.
    if (bytes.size() < open->second.position + taken) bytes.resize(open->second.position + taken);
    bytes.replace(open->second.position, taken, data, taken);
    open->second.position += taken;
    written = taken;
    return {};
}

DosResult TestBackend::close_file(FileHandle handle) {
    DosResult result;
    faulted("close " + std::to_string(handle), result);
    // A failed close still releases the handle, as on the systems it stands for.
    handles_.erase(handle);
    return result;
}

DosResult TestBackend::screen_clear_window() {
    DosResult result;
    if (faulted("screen clear", result)) return result;
    const std::string blank(static_cast<std::size_t>(screen.columns), ' ');
    screen_rows.resize(static_cast<std::size_t>(screen.rows), blank);
    // The last row is outside the window and keeps its text: of 25 rows, 0 to 23 are blanked.
    for (std::size_t row = 0; row + 1 < screen_rows.size(); ++row) screen_rows[row] = blank;
    cursor_row = 0;
    cursor_column = 0;
    return result;
}

DosResult TestBackend::screen_set_cursor(int row, int column) {
    DosResult result;
    if (faulted("screen cursor " + std::to_string(row) + " " + std::to_string(column), result)) return result;
    cursor_row = row;
    cursor_column = column;
    return result;
}

DosResult TestBackend::screen_write(Text text) {
    DosResult result;
    if (faulted("screen write", result)) return result;
    screen_rows.resize(static_cast<std::size_t>(screen.rows),
                       std::string(static_cast<std::size_t>(screen.columns), ' '));
    std::string& row = screen_rows.at(static_cast<std::size_t>(cursor_row));
    row.replace(static_cast<std::size_t>(cursor_column), text.size, text.data, text.size);
    // Cuts what ran past the right edge, with no wrap: 4 characters at column 78 of 80 leave 2
    // showing, while the cursor moves on to 82.
    row.resize(static_cast<std::size_t>(screen.columns));
    cursor_column += static_cast<int>(text.size);
    return result;
}

// Needs at least two rows, and screen_rows already filled by a clear or a write, since it does not
// size them itself. The cursor stays put.
DosResult TestBackend::screen_scroll_window() {
    DosResult result;
    if (faulted("screen scroll", result)) return result;
    // The window's bottom row, 23 of 25; the row below it does not move.
    const auto last = static_cast<std::size_t>(screen.rows - 2);
    for (std::size_t row = 0; row < last; ++row) screen_rows[row] = screen_rows[row + 1];
    screen_rows[last] = std::string(static_cast<std::size_t>(screen.columns), ' ');
    return result;
}

}  // namespace platform
