// The MS-DOS backend: DOS (INT 21h), the BIOS and video memory themselves.
#include "platform/native_backend.h"

#include "platform/dos/dos_services.h"

extern "C" char __memory_paragraphs[];

namespace platform {

namespace {

using dos::Registers;

constexpr uint16_t BIOS_DATA = 0x0040;
constexpr uint8_t CLEAR_ATTRIBUTE = 0x07;  // light grey on black
// DOS's answer to get-current-directory fills at most 64 bytes, its NUL
// included; an emulator can be made to give more, so the call gets room
// for that as well.
constexpr size_t DOS_DIRECTORY_SIZE = 64;
constexpr size_t DIRECTORY_ROOM = 256;
// The drive, a directory DOS can reach and a name of up to 8.3 and more.
constexpr size_t OUTPUT_PATH_ROOM = 3 + DOS_DIRECTORY_SIZE + 1 + 64;
// DOS 3 and later can answer a disk or device failure with an error code
// from the call itself instead of through INT 24h (DOSBox-X's
// write-protected drive, some drivers): codes 13h to 1Fh are the critical
// errors 00h to 0Ch.
constexpr uint16_t FIRST_CRITICAL_CODE = 0x13;
constexpr uint16_t LAST_CRITICAL_CODE = 0x1F;
constexpr uint16_t NO_HANDLE = 0xFFFF;
// The interrupts the program takes over while it runs: divide error,
// overflow, Ctrl-C, critical error.
constexpr uint8_t TAKEN_VECTORS[] = {0x00, 0x04, 0x23, 0x24};
constexpr size_t TAKEN_COUNT = sizeof TAKEN_VECTORS;

// Whether the handle is a character device, as its device information says.
bool character_device(uint16_t handle) {
    if (handle == NO_HANDLE) return false;
    const Registers a = dos::dos(0x4400, handle);
    return !a.carry() && (a.dx() & 0x80u) != 0;
}

// What the critical-error handler saw of the failure that abandoned a call.
[[gnu::cold]] DosResult abandoned_call() {
    DosResult result;
    result.critical.raised = true;
    result.critical.code = static_cast<CriticalCode>(critical_di & 0xFFu);
    // AH bit 7 clear: a disk read or write. Set: a damaged FAT on a
    // block device, or a character device (bit 15 of its attribute).
    const bool character = (critical_ax & 0x8000u) != 0 && (critical_attribute & 0x8000u) != 0;
    result.critical.disk = !character;
    return result;
}

// DOS's error code from a call that answered with carry, on handle if any.
[[gnu::cold]] DosResult failed_call(uint16_t code, uint16_t handle) {
    DosResult result;
    if (code >= FIRST_CRITICAL_CODE && code <= LAST_CRITICAL_CODE) {
        result.critical.raised = true;
        result.critical.code = static_cast<CriticalCode>(code - FIRST_CRITICAL_CODE);
        result.critical.disk = !character_device(handle);
    } else {
        result.error = static_cast<DosError>(code);
    }
    return result;
}

// A file call, guarded: a disk or device failure inside it comes back as a
// critical error, never as DOS's abort/retry question, whether DOS raises
// INT 24h or answers with the failure's error code. The call's registers
// are loaded straight, AX comes back in ax; handle is the one the call
// works on, if any.
DosResult file_call(uint16_t& ax, uint32_t bx, uint32_t cx, uint32_t dx, uint32_t si = 0, uint16_t handle = NO_HANDLE) {
    const uint32_t answer = dos_call_guarded(ax, bx, cx, dx, si);
    if (answer == dos::DOS_CRITICAL_ANSWER) return abandoned_call();
    ax = static_cast<uint16_t>(answer);
    if ((answer & dos::DOS_CARRY_ANSWER) != 0) return failed_call(ax, handle);
    return {};
}

// The output file's full name in path[0 .. OUTPUT_PATH_ROOM): the current
// drive, its current directory and the name. Fails when the drive is not
// valid, the directory cannot be read, or the whole does not fit.
DosResult output_path(Text name, char* path) {
    const uint8_t drive = dos::dos(0x1900).al();  // 0 is A:
    uint16_t ax = 0x3600;
    const DosResult free_space = file_call(ax, 0, 0, drive + 1u);
    if (free_space.critical.raised) return free_space;
    // The call answers a drive that is not valid with FFFFh, and no error.
    if (ax == 0xFFFF) {
        DosResult invalid;
        invalid.error = DOS_INVALID_DRIVE;
        return invalid;
    }

    char directory[DIRECTORY_ROOM] = {};
    ax = 0x4700;
    DosResult result = file_call(ax, 0, 0, drive + 1u, dos::offset_of(directory));
    if (!result.ok()) return result;
    // An answer without its NUL inside DOS's 64 bytes names no folder
    // that DOS can reach: no prefix of it is taken for the path.
    size_t length = 0;
    while (length < DOS_DIRECTORY_SIZE && directory[length] != '\0') ++length;
    if (length == DOS_DIRECTORY_SIZE || length + name.size + 5 > OUTPUT_PATH_ROOM) {
        result.error = DOS_PATH_NOT_FOUND;
        return result;
    }
    size_t n = 0;
    path[n++] = static_cast<char>('A' + drive);
    path[n++] = ':';
    path[n++] = '\\';
    for (size_t i = 0; i < length; ++i) path[n++] = directory[i];
    if (length > 0) path[n++] = '\\';
    for (size_t i = 0; i < name.size; ++i) path[n++] = name[i];
    path[n] = '\0';
    return result;
}

struct VideoState {
    bool recorded = false;
    uint8_t mode = 0;
    uint8_t page = 0;
    int columns = 80;
    int rows = 25;
    uint16_t cursor_shape = 0;
};

class DosBackend final : public Backend {
public:
    DosVersion dos_version() override {
        const Registers a = dos::dos(0x3000);
        return {a.al(), a.ah()};
    }

    // The command tail in the PSP: its length at 80h, the text from 81h,
    // as typed after the program's name. Read at the start, before any
    // call could use the same bytes as its transfer area.
    CommandLine command_line() override {
        const uint16_t psp = dos::own_segment();
        const uint8_t length = dos::far_read8(psp, 0x80);
        size_t n = 0;
        while (n < length && n < sizeof tail_ - 1) {
            tail_[n] = static_cast<char>(dos::far_read8(psp, static_cast<uint16_t>(0x81 + n)));
            ++n;
        }
        tail_[n] = '\0';
        return {&tail_word_, n > 0 ? 1 : 0, HelpConvention::dos};
    }

    TimeOfDay time_of_day() override {
        const Registers a = dos::dos(0x2C00);
        return {static_cast<uint8_t>(a.cx() >> 8), static_cast<uint8_t>(a.cx()), static_cast<uint8_t>(a.dx() >> 8),
                static_cast<uint8_t>(a.dx())};
    }

    // The environment is the block whose segment the PSP holds at 2Ch:
    // NUL-terminated entries, an empty one last.
    const char* environment_entry(Text prefix) override {
        const uint16_t segment = dos::far_read16(dos::own_segment(), 0x2C);
        if (segment == 0) return nullptr;
        uint16_t at = 0;
        while (dos::far_read8(segment, at) != 0) {
            bool match = true;
            for (size_t i = 0; i < prefix.size && match; ++i) {
                match = dos::far_read8(segment, static_cast<uint16_t>(at + i)) == static_cast<uint8_t>(prefix.data[i]);
            }
            if (match) {
                at = static_cast<uint16_t>(at + prefix.size);
                size_t n = 0;
                for (uint8_t c; (c = dos::far_read8(segment, at)) != 0; ++at) {
                    if (n < sizeof environment_value_ - 1) environment_value_[n++] = static_cast<char>(c);
                }
                environment_value_[n] = '\0';
                return environment_value_;
            }
            at = dos::far_past_text(segment, at);
        }
        return nullptr;
    }

    // The BIOS equipment list, bit 1: a numeric coprocessor is installed.
    bool has_extended_product() override { return (dos::call<0x11>(0).eax & 0x2u) != 0; }

    // The product on the coprocessor, with its precision control at a 64-bit
    // significand and rounding to nearest for the time of the product.
    double extended_product(float a, float b, float c) override {
        uint16_t saved = 0;
        const uint16_t extended = 0x037F;  // all exceptions masked
        double result;
        asm volatile(
            "fnstcw %1\n\t"
            "fldcw %2\n\t"
            "flds %3\n\t"
            "fmuls %4\n\t"
            "fmuls %5\n\t"
            "fstpl %0\n\t"
            "fldcw %1"
            : "=m"(result), "+m"(saved)
            : "m"(extended), "m"(a), "m"(b), "m"(c));
        return result;
    }

    [[noreturn]] void terminate(uint8_t exit_code) override { dos::terminate(exit_code); }

    // The program takes the memory DOS offers; its image, data and stack
    // must lie inside it.
    MemorySetUp set_up_for_run() override {
        record_video();
        // The block is the program's own: ES holds its segment.
        Registers a = dos::dos(0x4A00, 0xFFFF);
        if (a.carry()) {
            if (a.ax() == 7) return MemorySetUp::arena_damaged;
            if (a.ax() == 9) return MemorySetUp::invalid_block;
            const uint16_t offered = a.bx();
            if (offered < reinterpret_cast<uintptr_t>(__memory_paragraphs)) return MemorySetUp::no_stack_space;
            a = dos::dos(0x4A00, offered);
            if (a.carry()) return a.ax() == 9 ? MemorySetUp::invalid_block : MemorySetUp::arena_damaged;
        }
        return MemorySetUp::ok;
    }

    void take_over_interrupts() override {
        for (size_t i = 0; i < TAKEN_COUNT; ++i) saved_vectors_[i] = dos::get_vector(TAKEN_VECTORS[i]);
        dos::set_vector(0x23, dos::own_vector(ctrl_c_handler));
        dos::set_vector(0x24, dos::own_vector(critical_error_handler));
        dos::set_vector(0x00, dos::own_vector(processor_trap_handler));
        dos::set_vector(0x04, dos::own_vector(processor_trap_handler));
        vectors_taken_ = true;

        saved_break_ = static_cast<uint8_t>(dos::dos(0x3300).edx);
        break_recorded_ = true;
        dos::dos(0x3301, 0, 0, 0);
    }

    // DOS puts back the Ctrl-C handler itself as the process ends.
    void give_back_interrupts() override {
        if (break_recorded_) {
            dos::dos(0x3301, 0, 0, saved_break_);
            break_recorded_ = false;
        }
        if (vectors_taken_) {
            for (size_t i = 0; i < TAKEN_COUNT; ++i) {
                if (TAKEN_VECTORS[i] != 0x23) dos::set_vector(TAKEN_VECTORS[i], saved_vectors_[i]);
            }
            vectors_taken_ = false;
        }
    }

    DeviceInfo device_info(FileHandle handle) override {
        const Registers a = dos::dos(0x4400, static_cast<uint16_t>(handle));
        if (a.carry()) return {};
        const uint16_t bits = a.dx();
        const bool character = (bits & 0x80u) != 0;
        return {character, character && (bits & 0x01u) != 0, character && (bits & 0x02u) != 0};
    }

    // DOS's own steps: the current drive, checked by asking its free
    // space, its current directory, then the name after them; the open, and
    // the create when the open finds no file. The create's handle is the
    // one written through.
    OutputFileResult open_output_file(Text name, FileHandle& handle) override {
        char path[OUTPUT_PATH_ROOM];
        const DosResult located = output_path(name, path);
        if (!located.ok()) return {located, OutputFileStep::location};
        uint16_t ax = 0x3D01;  // write only, compatibility sharing
        const DosResult opened = file_call(ax, 0, 0, dos::offset_of(path));
        if (opened.ok()) handle = ax;
        if (opened.error != DOS_FILE_NOT_FOUND || opened.critical.raised) return {opened, OutputFileStep::open};
        ax = 0x3C00;
        const DosResult created = file_call(ax, 0, 0 /* normal attributes */, dos::offset_of(path));
        if (created.ok()) handle = ax;
        return {created, OutputFileStep::create};
    }

    // Each day's writes come here: the call goes straight to DOS, guarded
    // as every file call is, without a register block.
    DosResult write_file(FileHandle handle, const char* data, size_t count, size_t& written) override {
        settle_cursor();  // DOS's console output goes where the BIOS cursor stands
        const auto on = static_cast<uint16_t>(handle);
        const uint32_t answer = dos_call_guarded(0x4000, on, static_cast<uint16_t>(count), dos::offset_of(data), 0);
        written = 0;
        if (answer == dos::DOS_CRITICAL_ANSWER) return abandoned_call();
        const auto ax = static_cast<uint16_t>(answer);
        if ((answer & dos::DOS_CARRY_ANSWER) != 0) return failed_call(ax, on);
        written = ax;
        return {};
    }

    DosResult close_file(FileHandle handle) override {
        const auto on = static_cast<uint16_t>(handle);
        uint16_t ax = 0x3E00;
        return file_call(ax, on, 0, 0, 0, on);
    }

    ExtendedError extended_error() override {
        Registers r = dos::registers(0x5900);
        r.ebx = 0;
        dos::dos_call(r);
        return static_cast<ExtendedError>(r.ax() & 0xFFu);
    }

    // A failure met while DOS writes out its buffers is ignored.
    void reset_disks() override {
        critical_ignore = 1;
        dos::dos(0x0D00);
        critical_ignore = 0;
    }

    void flush_keyboard() override { dos::dos(0x0C00); }
    void wait_for_key_without_echo() override { dos::dos(0x0C07); }

    void pause_before_prompt() override {
        for (int pass = 0; pass < 200; ++pass) {
            for (int step = 1000; step > 0; --step) asm volatile("");  // kept: a real countdown
        }
    }

    ScreenSize screen_size() override {
        record_video();
        return {video_.rows, video_.columns};
    }

    DosResult screen_clear_window() override {
        record_video();
        const int last_row = text_mode() ? video_.rows - 2 : video_.rows - 1;
        scroll(0, last_row);
        return screen_set_cursor(0, 0);
    }

    // The BIOS cursor follows only where it is seen: a place at which
    // nothing was shown before the next move (the place of a line, whose
    // text goes straight into video memory) is taken over by that move, and
    // what waits goes to the BIOS before anything uses its cursor.
    DosResult screen_set_cursor(int row, int column) override {
        record_video();
        row_ = row;
        column_ = column;
        cursor_due_ = true;
        if (shown_since_move_) place_cursor();
        shown_since_move_ = false;
        return {};
    }

    // Straight into video memory in a text mode, through the BIOS in a
    // graphics mode; the cursor ends after the text (in a text mode, as the
    // backend records it: the BIOS's cursor follows with the next move).
    DosResult screen_write(Text text) override {
        record_video();
        shown_since_move_ = true;
        if (text_mode()) {
            const uint16_t segment = video_.mode == 7 ? 0xB000 : 0xB800;
            const uint16_t start = dos::far_read16(BIOS_DATA, 0x4E);
            const size_t room = column_ < video_.columns ? static_cast<size_t>(video_.columns - column_) : 0;
            const size_t count = text.size < room ? text.size : room;
            const auto cell = static_cast<uint16_t>(start + (row_ * video_.columns + column_) * 2);
            dos::far_write_cells(segment, cell, text.data, count);
            column_ += static_cast<int>(count);
            return {};
        }
        settle_cursor();
        for (size_t i = 0; i < text.size; ++i) {
            dos::bios(0x0E00u | static_cast<uint8_t>(text.data[i]),
                      static_cast<uint32_t>(video_.page) << 8 | CLEAR_ATTRIBUTE);
        }
        return {};
    }

    DosResult screen_scroll_window() override {
        record_video();
        dos::bios(0x0601, static_cast<uint32_t>(CLEAR_ATTRIBUTE) << 8, 0,
                  static_cast<uint32_t>((video_.rows - 2) << 8 | (video_.columns - 1)));
        return {};
    }

    // The video mode only if it changed, then the page and the cursor shape.
    void restore_screen() override {
        if (!video_.recorded) return;
        settle_cursor();
        if ((dos::bios(0x0F00).al() & 0x7Fu) != video_.mode) dos::bios(video_.mode);
        dos::bios(0x0500u | video_.page);
        dos::bios(0x0100, 0, video_.cursor_shape);
    }

    // DOS has no outside request to end a program.
    bool stop_requested() override { return false; }
    [[noreturn]] void end_on_request() override { dos::terminate(255); }

private:
    void record_video() {
        if (!video_.recorded) record_video_now();
    }

    [[gnu::noinline]] void place_cursor() {
        bios_set_cursor(static_cast<uint32_t>(video_.page) << 8, static_cast<uint32_t>(row_ << 8 | column_));
        cursor_due_ = false;
    }

    void settle_cursor() {
        if (cursor_due_) place_cursor();
    }

    [[gnu::noinline]] void record_video_now() {
        video_.recorded = true;
        Registers a = dos::bios(0x0F00);
        video_.mode = a.al() & 0x7Fu;
        video_.columns = a.ah();
        video_.page = static_cast<uint8_t>(a.ebx >> 8);
        // The BIOS data area holds the last row on an EGA or later; older
        // adapters have 25 rows.
        const uint8_t last_row = dos::far_read8(BIOS_DATA, 0x84);
        video_.rows = last_row >= 1 ? last_row + 1 : 25;
        a = dos::bios(0x0300, static_cast<uint32_t>(video_.page) << 8);
        video_.cursor_shape = a.cx();
        row_ = a.dx() >> 8;
        column_ = a.dx() & 0xFF;
    }

    bool text_mode() const { return video_.mode <= 3 || video_.mode == 7; }

    void scroll(int top, int bottom) {
        // AL 0: blank the window.
        dos::bios(0x0600, static_cast<uint32_t>(CLEAR_ATTRIBUTE) << 8, static_cast<uint32_t>(top << 8),
                  static_cast<uint32_t>(bottom << 8 | (video_.columns - 1)));
    }

    char environment_value_[128] = {};
    char tail_[128] = {};  // the tail holds at most 127 characters
    const char* tail_word_ = tail_;
    dos::Vector saved_vectors_[TAKEN_COUNT] = {};
    bool vectors_taken_ = false;
    uint8_t saved_break_ = 0;
    bool break_recorded_ = false;
    VideoState video_;
    int row_ = 0;
    int column_ = 0;
    bool cursor_due_ = false;        // the place in row_ and column_ is not the BIOS's yet
    bool shown_since_move_ = false;  // text went to the screen since the cursor last moved
};

DosBackend the_backend;

}  // namespace

// DOS hands its command tail over in the PSP, which the backend reads itself.
Backend& native_backend(int, const char* const*) { return the_backend; }

}  // namespace platform

// A divide error or overflow trap: the program never causes one, and
// cannot go on after one; it puts back what it changed and ends.
extern "C" [[noreturn]] void dos_processor_trap() {
    platform::the_backend.restore_screen();
    platform::the_backend.give_back_interrupts();
    dos::terminate(255);
}
