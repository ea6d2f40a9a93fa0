// The browser backend: the page is the system. Its clock is the browser's
// local time, its screen the page's 80x25 text screen, its keyboard the
// page's keys, and DAILY.DAT goes into the page's folder: one kept in the
// page, or one the user chose through the File System Access API. The page's
// side of every call is the host object (page.js) the module is started
// with; the calls that wait for the browser (a frame, a key, a file) unwind
// the program's stack with Asyncify until the browser answers.
#include <emscripten.h>

#include "platform/backend.h"
#include "platform/native_backend.h"

// A failed call of the host writes the name of the DOMException it met into
// failure and answers -1.
// clang-format off
EM_JS(int, host_time_of_day, (), { return Module.host.timeOfDay(); });
EM_JS(void, host_screen_clear_window, (), { Module.host.screen.clearWindow(); });
EM_JS(void, host_screen_set_cursor, (int row, int column), { Module.host.screen.setCursor(row, column); });
EM_JS(void, host_screen_write, (const char* text, size_t size), {
    Module.host.screen.write(UTF8ToString(text, size));
});
EM_JS(void, host_screen_scroll_window, (), { Module.host.screen.scrollWindow(); });
EM_JS(void, host_console_write, (const char* text, size_t size), {
    Module.host.screen.type(UTF8ToString(text, size));
});
EM_ASYNC_JS(void, host_frame, (), { await Module.host.frame(); });
EM_JS(void, host_flush_keyboard, (), { Module.host.flushKeyboard(); });
EM_ASYNC_JS(void, host_wait_for_key, (), { await Module.host.waitForKey(); });
EM_ASYNC_JS(int, host_folder_present, (), { return (await Module.host.folderPresent()) ? 1 : 0; });
EM_ASYNC_JS(int, host_open, (const char* name, size_t size, int create, char* failure, int capacity), {
    try {
        return await Module.host.open(UTF8ToString(name, size), create !== 0);
    } catch (e) {
        stringToUTF8(String(e && e.name), failure, capacity);
        return -1;
    }
});
EM_ASYNC_JS(int, host_write, (int handle, const char* data, size_t count, char* failure, int capacity), {
    try {
        await Module.host.write(handle, HEAPU8.slice(data, data + count));
        return 0;
    } catch (e) {
        stringToUTF8(String(e && e.name), failure, capacity);
        return -1;
    }
});
EM_ASYNC_JS(int, host_close, (int handle, char* failure, int capacity), {
    try {
        await Module.host.close(handle);
        return 0;
    } catch (e) {
        stringToUTF8(String(e && e.name), failure, capacity);
        return -1;
    }
});
// The end of the program: the page is told, and the instance waits for
// nothing that will ever come. A new run is a new instance.
EM_ASYNC_JS(void, host_end, (int exit_code), {
    Module.host.ended(exit_code);
    await new Promise(() => {});
});
// clang-format on

namespace platform {

namespace {

constexpr int SCREEN_ROWS = 25;
constexpr int SCREEN_COLUMNS = 80;
constexpr int FAILURE_CAPACITY = 64;

// What the DOMExceptions of the File System Access API stand for. A folder
// that has gone answers NotFoundError to everything but the open of an
// existing file, where it cannot be told from a missing file.
struct HostError {
    const char* name;
    DosMeaning mapping;
};

constexpr DosMeaning PERMISSION_REFUSED = critical_failure(EXT_WRITE_PROTECTED, CRIT_WRITE_PROTECTED);
constexpr DosMeaning FOLDER_GONE = critical_failure(EXT_UNKNOWN_UNIT, CRIT_UNKNOWN_UNIT);
constexpr DosMeaning ACCESS_DENIED = dos_failure(DOS_ACCESS_DENIED, EXT_ACCESS_DENIED);

constexpr HostError HOST_ERRORS[] = {
    {"NotAllowedError", PERMISSION_REFUSED},
    {"SecurityError", PERMISSION_REFUSED},
    {"NotFoundError", FOLDER_GONE},
    // A folder of that name, where the file should be.
    {"TypeMismatchError", ACCESS_DENIED},
    // Another writer holds the file.
    {"NoModificationAllowedError", dos_failure(DOS_ACCESS_DENIED, EXT_SHARING_VIOLATION)},
    {"QuotaExceededError", dos_failure(DOS_ACCESS_DENIED, EXT_DISK_FULL)},
};
// Anything else the browser may answer: the access refused.
constexpr DosMeaning OTHER_FAILURE = ACCESS_DENIED;

bool same_name(const char* a, const char* b) {
    while (*a != '\0' && *a == *b) {
        ++a;
        ++b;
    }
    return *a == *b;
}

class BrowserBackend final : public Backend {
public:
    DosVersion dos_version() override { return HOSTED_DOS_VERSION; }
    CommandLine command_line() override { return {}; }  // a page has no command line

    TimeOfDay time_of_day() override {
        const int packed = host_time_of_day();
        return {static_cast<uint8_t>(packed >> 24 & 0xFF), static_cast<uint8_t>(packed >> 16 & 0xFF),
                static_cast<uint8_t>(packed >> 8 & 0xFF), static_cast<uint8_t>(packed & 0xFF)};
    }
    // A page has no environment, so no NO87 either: without a coprocessor
    // the product is formed exactly in software, as on DOS without an 8087.
    const char* environment_entry(Text) override { return nullptr; }
    bool has_extended_product() override { return false; }
    double extended_product(float, float, float) override { return 0; }  // never asked: there is none

    [[noreturn]] void terminate(uint8_t exit_code) override {
        host_end(exit_code);
        __builtin_trap();
    }
    MemorySetUp set_up_for_run() override { return MemorySetUp::ok; }

    // Nothing on a page interrupts the program or asks it to stop.
    void take_over_interrupts() override {}
    void give_back_interrupts() override {}
    bool stop_requested() override { return false; }
    [[noreturn]] void end_on_request() override { terminate(255); }

    // The standard handles are the page's console: its screen and keys.
    DeviceInfo device_info(FileHandle handle) override {
        if (handle < STDIN_HANDLE || handle > STDERR_HANDLE) return {};
        return {true, true, true};
    }
    // Where the process is: the page's folder, the one kept in the page or
    // the one the user chose; a chosen folder that has gone is no place.
    OutputFileResult open_output_file(Text name, FileHandle& handle) override {
        if (host_folder_present() == 0) return {failure(FOLDER_GONE), OutputFileStep::location};
        const DosResult opened = open(name, false, handle);
        if (opened.error != DOS_FILE_NOT_FOUND || opened.critical.raised) return {opened, OutputFileStep::open};
        return {open(name, true, handle), OutputFileStep::create};
    }
    DosResult write_file(FileHandle handle, const char* data, size_t count, size_t& written) override {
        written = 0;
        if (handle == STDOUT_HANDLE || handle == STDERR_HANDLE) {
            host_console_write(data, count);
            written = count;
            return {};
        }
        char name[FAILURE_CAPACITY];
        if (host_write(handle, data, count, name, sizeof name) != 0) return failure(mapping_of(name));
        written = count;
        return {};
    }
    DosResult close_file(FileHandle handle) override {
        char name[FAILURE_CAPACITY];
        if (host_close(handle, name, sizeof name) != 0) return failure(mapping_of(name));
        return {};
    }
    ExtendedError extended_error() override { return extended_error_; }
    void reset_disks() override {}

    void flush_keyboard() override { host_flush_keyboard(); }
    void wait_for_key_without_echo() override { host_wait_for_key(); }
    // The prompt is on the screen before a key can answer it.
    void pause_before_prompt() override { host_frame(); }

    ScreenSize screen_size() override { return {SCREEN_ROWS, SCREEN_COLUMNS}; }
    DosResult screen_clear_window() override {
        host_screen_clear_window();
        return {};
    }
    DosResult screen_set_cursor(int row, int column) override {
        host_screen_set_cursor(row, column);
        return {};
    }
    // The run is fast: each line stays on the screen for a frame at least,
    // so that every day is seen.
    DosResult screen_write(Text text) override {
        host_screen_write(text.data, text.size);
        host_frame();
        return {};
    }
    DosResult screen_scroll_window() override {
        host_screen_scroll_window();
        return {};
    }
    void restore_screen() override {}

private:
    DosResult open(Text file, bool create, FileHandle& handle) {
        char name[FAILURE_CAPACITY];
        const int answer = host_open(file.data, file.size, create ? 1 : 0, name, sizeof name);
        if (answer >= 0) {
            handle = answer;
            return {};
        }
        // Only here is a missing file told by NotFoundError.
        if (!create && same_name(name, "NotFoundError")) {
            return failure(dos_failure(DOS_FILE_NOT_FOUND, EXT_FILE_NOT_FOUND));
        }
        return failure(mapping_of(name));
    }

    static DosMeaning mapping_of(const char* name) {
        for (const HostError& error : HOST_ERRORS) {
            if (same_name(error.name, name)) return error.mapping;
        }
        return OTHER_FAILURE;
    }

    DosResult failure(const DosMeaning& mapping) {
        extended_error_ = mapping.extended_error;
        return failure_result(mapping, true);
    }

    ExtendedError extended_error_ = EXT_NONE;
};

constinit BrowserBackend the_backend;

}  // namespace

Backend& native_backend(int, const char* const*) { return the_backend; }

}  // namespace platform
