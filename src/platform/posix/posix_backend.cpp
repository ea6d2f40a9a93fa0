// The POSIX backend: the interface's calls, each handed to the part of the
// backend that does it; the process's arguments, environment and clock, and
// the set-up and the end of a run.
#include "platform/posix/posix_backend.h"

#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/native_backend.h"
#include "platform/posix/environment.h"
#include "platform/posix/errors.h"
#include "platform/posix/key_prompt.h"
#include "platform/posix/output_file.h"
#include "platform/posix/screen.h"
#include "platform/posix/standard_handles.h"
#include "platform/posix/stop_signals.h"
#include "platform/shared/clock.h"
#include "platform/shared/hardware_extended_product.h"

namespace platform {

namespace {

TimeOfDay read_clock() {
    timespec now{};
    tm local{};
    // A time the C library cannot turn into a date (a clock set beyond its
    // years) is no reading either.
    if (clock_gettime(CLOCK_REALTIME, &now) != 0 || localtime_r(&now.tv_sec, &local) == nullptr) {
        TimeOfDay none{};
        none.unreadable = true;
        return none;
    }
    return {static_cast<uint8_t>(local.tm_hour), static_cast<uint8_t>(local.tm_min),
            static_cast<uint8_t>(local.tm_sec > 59 ? 59 : local.tm_sec),
            hundredths_of_second(static_cast<uint32_t>(now.tv_nsec))};
}

class PosixBackend final : public Backend {
public:
    void open_standard_handles() override { posix::open_standard_handles(); }
    DosVersion dos_version() override { return HOSTED_DOS_VERSION; }
    CommandLine command_line() override { return arguments_; }
    // argv after the program's name; a user asks for help the GNU way.
    void keep_arguments(int argc, const char* const* argv) {
        if (argc > 1) arguments_ = {argv + 1, argc - 1, HelpConvention::gnu};
    }

    TimeOfDay time_of_day() override { return read_clock(); }
    const char* environment_entry(Text prefix) override { return posix::environment_entry(prefix); }

    // The x87 of x86-64 has the 64-bit significand; elsewhere the run forms
    // the product in software.
    bool has_extended_product() override { return HARDWARE_EXTENDED_PRODUCT; }
    double extended_product(float a, float b, float c) override { return hardware_extended_product(a, b, c); }

    // Everything of the backend that takes memory from the system does it
    // here, so that the run takes none: the C library's local time zone and
    // the clock, and on a terminal the room for its description and output.
    // The system refusing memory now is the set-up refusing the memory it
    // was offered.
    MemorySetUp set_up_for_run() override {
        errno = 0;
        // The first reading of the local time reads the zone as tzset does.
        read_clock();
        if (errno == ENOMEM) return MemorySetUp::arena_damaged;
        return posix::set_up_screen() ? MemorySetUp::ok : MemorySetUp::arena_damaged;
    }

    [[noreturn]] void terminate(uint8_t exit_code) override {
        posix::send_screen_output();
        std::exit(exit_code);
    }

    void take_over_interrupts() override {
        posix::take_stop_signals();
        posix::expect_output_file(OUTPUT_FILE_NAME);
    }
    // At every other end the process ends right after this, and its signal
    // settings end with it: letting SIGINT through a moment before would
    // only let a Ctrl-C in that moment end the program by the signal instead
    // of with its exit code. Only an end by a request's signal puts the
    // request's handlers back.
    void give_back_interrupts() override {}
    bool stop_requested() override { return posix::stop_signal != 0; }
    [[noreturn]] void end_on_request() override {
        const int number = posix::stop_signal;
        posix::restore_screen();
        posix::end_by_stop_signal(number);
    }

    DeviceInfo device_info(FileHandle handle) override { return posix::device_info(handle); }
    OutputFileResult open_output_file(Text name, FileHandle& handle) override {
        return posix::open_output_file(name, handle);
    }
    DosResult write_file(FileHandle handle, const char* data, std::size_t count, std::size_t& written) override {
        return posix::write_file(handle, data, count, written);
    }
    DosResult close_file(FileHandle handle) override { return posix::close_file(handle); }
    ExtendedError extended_error() override { return posix::extended_error(); }
    void reset_disks() override { sync(); }

    void flush_keyboard() override { posix::flush_keyboard(); }
    void wait_for_key_without_echo() override { posix::wait_for_key_without_echo(); }
    void pause_before_prompt() override { posix::pause_before_prompt(); }

    ScreenSize screen_size() override { return posix::screen_size(); }
    DosResult screen_clear_window() override { return posix::screen_clear_window(); }
    DosResult screen_set_cursor(int row, int column) override { return posix::screen_set_cursor(row, column); }
    DosResult screen_write(Text text) override { return posix::screen_write(text); }
    DosResult screen_scroll_window() override { return posix::screen_scroll_window(); }
    void restore_screen() override { posix::restore_screen(); }

private:
    CommandLine arguments_{};
};

constinit PosixBackend the_backend;

}  // namespace

Backend& posix_backend() { return the_backend; }

Backend& native_backend(int argc, const char* const* argv) {
    the_backend.keep_arguments(argc, argv);
    return posix_backend();
}

}  // namespace platform
