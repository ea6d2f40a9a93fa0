// A scriptable backend for tests: an in-memory file system, a screen of
// characters, captured standard output, a set clock and version, and a fault
// that any fallible call can be made to meet.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace platform {

// Thrown by terminate, so that a test can run the whole program in-process.
struct Terminated {
    std::uint8_t exit_code;
};

// What a scheduled fault makes a call answer.
struct Fault {
    // no_memory: the call throws std::bad_alloc, as a text of the run
    // would when memory runs out.
    enum class Kind { dos_error, critical, short_write, no_memory } kind = Kind::dos_error;
    std::uint16_t dos_error = DOS_ACCESS_DENIED;
    std::uint8_t extended_error = 0x05;
    std::uint8_t critical_code = 0;
    bool disk = true;
    std::size_t written = 0;  // short_write: how many bytes the call takes

    static Fault error(std::uint16_t code, std::uint8_t extended) {
        return {Kind::dos_error, code, extended, 0, true, 0};
    }
    static Fault critical_error(std::uint8_t code, bool on_disk) {
        return {Kind::critical, DOS_OK, 0x1F, code, on_disk, 0};
    }
    static Fault short_write(std::size_t taken) {
        return {Kind::short_write, DOS_OK, 0, 0, true, taken};
    }
    static Fault no_memory() { return {Kind::no_memory, DOS_OK, 0, 0, true, 0}; }
};

struct TestFile {
    std::string bytes;
    bool read_only = false;
    bool directory = false;
};

class TestPlatform final : public Platform {
public:
    // The script.
    DosVersion version{3, 30};
    TimeOfDay clock{12, 34, 56, 78};
    std::map<std::string, std::string> environment;
    bool extended_float = true;
    bool stdout_console = false;
    bool stdin_console = false;
    ScreenSize screen{};  // zero rows: no screen
    std::string current_dir = "/work";
    std::map<std::string, TestFile> files;

    // Fault for the n-th fallible call (counted from 1).
    std::map<int, Fault> faults;

    // What happened.
    int calls = 0;                    // fallible calls made
    std::vector<std::string> log;     // one entry per fallible call
    std::string standard_output;      // bytes written to handle 1
    std::string standard_error;       // bytes written to handle 2
    std::vector<std::string> screen_rows;
    int cursor_row = 0;
    int cursor_column = 0;
    std::optional<std::uint8_t> exit_code;
    int keys_waited = 0;
    int open_handles() const { return static_cast<int>(handles_.size()); }
    bool interrupts_ignored = false;
    bool screen_restored = false;

    DosVersion dos_version() override { return version; }
    TimeOfDay time_of_day() override { return clock; }
    const char* environment_entry(std::string_view prefix) override;
    bool has_extended_float() override { return extended_float; }
    MemorySetUp memory = MemorySetUp::ok;
    MemorySetUp set_up_memory() override { return memory; }
    [[noreturn]] void terminate(std::uint8_t code) override;
    void ignore_interrupts() override { interrupts_ignored = true; }
    void restore_interrupts() override { interrupts_ignored = false; }

    DeviceInfo device_info(FileHandle handle) override;
    int current_drive() override { return 2; }
    bool disk_free_space(int drive) override;
    DosResult current_directory(int drive, std::string& path) override;
    DosResult open_file(const std::string& path, FileHandle& handle) override;
    DosResult create_file(const std::string& path, FileHandle& handle) override;
    DosResult write_file(FileHandle handle, const char* data, std::size_t count,
                         std::size_t& written) override;
    DosResult close_file(FileHandle handle) override;
    std::uint8_t extended_error() override { return extended_error_; }
    void reset_disks() override { log.push_back("reset disks"); }

    void flush_keyboard() override {}
    void wait_for_key_without_echo() override { ++keys_waited; }
    void busy_delay() override {}

    ScreenSize screen_size() override { return screen; }
    DosResult screen_clear_window() override;
    void screen_set_cursor(int row, int column) override;
    DosResult screen_write(std::string_view text) override;
    void screen_scroll_window() override;
    void restore_screen() override { screen_restored = true; }

private:
    struct OpenFile {
        std::string path;
        std::size_t position = 0;
    };

    // Counts a fallible call; true when it is to fail, with result filled in.
    bool faulted(const std::string& what, DosResult& result, const Fault** fault = nullptr);
    DosResult error(std::uint16_t code, std::uint8_t extended);

    std::map<FileHandle, OpenFile> handles_;
    FileHandle next_handle_ = 5;
    std::uint8_t extended_error_ = 0;
};

// Runs the whole program on backend and returns its exit code.
int run_program(TestPlatform& backend);

}  // namespace platform
