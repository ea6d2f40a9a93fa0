// A scriptable backend for tests: an in-memory file system, a screen of
// characters, captured standard output, a set clock and version, and a fault
// that any fallible call can be made to meet.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/shared/hardware_extended_product.h"

namespace platform {

// Thrown by terminate and end_on_request, so that a test can run the whole
// program in-process.
struct Terminated {
    std::uint8_t exit_code;
    bool on_request;
};

// What a scheduled fault makes a call answer.
struct Fault {
    // stop: a request to end the program arrives during the call; a write
    // to standard output or the screen is cut short by it and fails, any
    // other call goes through.
    enum class Kind { dos_error, critical, short_write, stop } kind = Kind::dos_error;
    DosError dos_error = DOS_ACCESS_DENIED;
    ExtendedError extended_error = EXT_ACCESS_DENIED;
    CriticalCode critical_code = CRIT_WRITE_PROTECTED;
    bool disk = true;
    std::size_t written = 0;  // short_write: how many bytes the call takes

    // Any code, as a system may answer with one the program knows nothing of.
    static Fault error(std::uint16_t code, std::uint8_t extended) {
        return {Kind::dos_error,
                static_cast<DosError>(code),
                static_cast<ExtendedError>(extended),
                CRIT_WRITE_PROTECTED,
                true,
                0};
    }
    static Fault critical_error(std::uint8_t code, bool on_disk) {
        return {Kind::critical, DOS_OK, EXT_GENERAL_FAILURE, static_cast<CriticalCode>(code), on_disk, 0};
    }
    static Fault short_write(std::size_t taken) {
        return {Kind::short_write, DOS_OK, EXT_NONE, CRIT_WRITE_PROTECTED, true, taken};
    }
    static Fault stop() { return {Kind::stop, DOS_ACCESS_DENIED, EXT_ACCESS_DENIED, CRIT_WRITE_PROTECTED, false, 0}; }
};

struct TestFile {
    std::string bytes;
    bool read_only = false;
    bool directory = false;
};

class TestBackend final : public Backend {
public:
    // The script.
    DosVersion version{3, 30};
    TimeOfDay clock{12, 34, 56, 78};
    std::map<std::string, std::string> environment;
    std::vector<std::string> arguments;  // after the program's name
    HelpConvention convention = HelpConvention::gnu;
    bool hardware_extended = HARDWARE_EXTENDED_PRODUCT;
    bool stdout_terminal = false;
    bool stdin_terminal = false;
    ScreenSize screen{};  // zero rows: no screen
    std::string current_dir = "/work";
    std::map<std::string, TestFile> files;

    // Fault for the n-th fallible call (counted from 1).
    std::map<int, Fault> faults;

    // What happened.
    int calls = 0;                 // fallible calls made
    std::vector<std::string> log;  // one entry per fallible call
    std::string standard_output;   // bytes written to handle 1
    std::string standard_error;    // bytes written to handle 2
    std::vector<std::string> screen_rows;
    int cursor_row = 0;
    int cursor_column = 0;
    std::optional<std::uint8_t> exit_code;
    int keys_waited = 0;
    int open_handles() const { return static_cast<int>(handles_.size()); }
    bool interrupts_ignored = false;
    bool screen_restored = false;
    int hardware_products = 0;  // seed products asked of the coprocessor
    bool stop_pending = false;  // a stop request has arrived

    DosVersion dos_version() override { return version; }
    CommandLine command_line() override;
    TimeOfDay time_of_day() override { return clock; }
    const char* environment_entry(Text prefix) override;
    bool has_extended_product() override { return hardware_extended; }
    // What the coprocessor answers; unset: the system's long double product.
    std::optional<double> hardware_answer;
    double extended_product(float a, float b, float c) override {
        ++hardware_products;
        return hardware_answer ? *hardware_answer : hardware_extended_product(a, b, c);
    }
    MemorySetUp memory = MemorySetUp::ok;
    MemorySetUp set_up_for_run() override { return memory; }
    [[noreturn]] void terminate(std::uint8_t code) override;
    void take_over_interrupts() override { interrupts_ignored = true; }
    void give_back_interrupts() override { interrupts_ignored = false; }
    bool stop_requested() override { return stop_pending; }
    [[noreturn]] void end_on_request() override;

    DeviceInfo device_info(FileHandle handle) override;
    // Each step is a fallible call of its own: "locate" (where the process
    // is), "open PATH", then "create PATH" when the file is missing.
    OutputFileResult open_output_file(Text name, FileHandle& handle) override;
    DosResult write_file(FileHandle handle, const char* data, std::size_t count, std::size_t& written) override;
    DosResult close_file(FileHandle handle) override;
    ExtendedError extended_error() override { return extended_error_; }
    void reset_disks() override { log.push_back("reset disks"); }

    // Bytes waiting in the keyboard's buffer: keys typed during the run, then
    // what the key that ends the wait leaves (an arrow key sends three).
    int keyboard_bytes = 0;
    int key_rest = 0;
    int typed_in_pause = 0;              // bytes that arrive by the end of the pause before the prompt
    bool waited_on_typed_ahead = false;  // the wait ended by a key already there
    void flush_keyboard() override { keyboard_bytes = 0; }
    bool stop_at_key = false;  // a stop request ends the wait for a key
    void wait_for_key_without_echo() override {
        ++keys_waited;
        pause_before_prompt();  // what was on its way has arrived, pause or not
        waited_on_typed_ahead = keyboard_bytes > 0;
        keyboard_bytes = waited_on_typed_ahead ? keyboard_bytes - 1 : key_rest;
        if (stop_at_key) stop_pending = true;
    }
    void pause_before_prompt() override {
        keyboard_bytes += typed_in_pause;
        typed_in_pause = 0;
    }

    ScreenSize screen_size() override { return screen; }
    DosResult screen_clear_window() override;
    DosResult screen_set_cursor(int row, int column) override;
    DosResult screen_write(Text text) override;
    DosResult screen_scroll_window() override;
    void restore_screen() override { screen_restored = true; }

private:
    struct OpenFile {
        std::string path;
        std::size_t position = 0;
    };

    // Counts a fallible call; true when it is to fail, with result filled in.
    bool faulted(const std::string& what, DosResult& result, const Fault** fault = nullptr);
    DosResult error(DosError code, ExtendedError extended);
    DosResult open_file(const std::string& path, FileHandle& handle);
    DosResult create_file(const std::string& path, FileHandle& handle);

    std::vector<const char*> words_;
    std::map<FileHandle, OpenFile> handles_;
    FileHandle next_handle_ = 5;
    ExtendedError extended_error_ = EXT_NONE;
};

}  // namespace platform
