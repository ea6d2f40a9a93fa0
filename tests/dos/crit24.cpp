// CRIT24 FUNCTION HANDLE CODE D|C|R PROGRAM
// Runs PROGRAM and, at its first DOS call with AH = FUNCTION (hex) and
// BX = HANDLE (hex; - for any), calls INT 24h the way DOS does for a
// failure with the given code (hex) on a disk (D) or a character device
// (C), instead of making the call; with R the call instead returns CODE as
// its error code. Every disk reset (AH=0Dh) meets a
// write-protect failure in the same way. Writes to CRIT24.TXT whether the
// failure was raised and how the handler answered the disk resets; ends
// with PROGRAM's exit code.
#include "tool.h"

extern "C" volatile uint8_t hook_crit_answer;

extern "C" [[noreturn]] void dos_main() {
    const tool::Arguments args = tool::arguments();
    uint16_t function = 0;
    uint16_t handle = 0xFFFF;
    uint16_t code = 0;
    const bool ok = args.count == 5 && tool::parse_hex(args.word[0], function) &&
                    (tool::same(args.word[1], "-") || tool::parse_hex(args.word[1], handle)) &&
                    tool::parse_hex(args.word[2], code) &&
                    (tool::same(args.word[3], "D") || tool::same(args.word[3], "C") || tool::same(args.word[3], "R"));
    if (!ok || function == 0) tool::fail("usage: CRIT24 FUNCTION HANDLE|- CODE D|C|R PROGRAM");
    const bool disk = !tool::same(args.word[3], "C");
    hook_crit_returned = tool::same(args.word[3], "R") ? 1 : 0;

    hook_crit_function = static_cast<uint8_t>(function);
    hook_crit_handle = handle;
    hook_crit_code = code;
    // AH: bit 0 a write, bits 1-2 the area (data), bits 3-5 fail, retry
    // and ignore allowed, bit 7 not a disk read or write.
    hook_crit_ah = disk ? 0x3F : 0xB9;
    hook_crit_attribute = disk ? 0x0000 : 0x8000;

    tool::release_memory();
    previous_int21 = dos::get_vector(0x21);
    dos::set_vector(0x21, dos::own_vector(hook_int21));
    const int exit_code = tool::run_child(args.word[4]);
    dos::set_vector(0x21, previous_int21);
    if (exit_code < 0) tool::fail("CRIT24: cannot run the program");

    static tool::Line line;
    line.text("raised ").decimal(hook_crit_raised, 1).text("\r\n");
    line.text("handler returned ").text(hook_crit_answer == 0xFF ? "no" : "yes").text("\r\n");
    line.text("resets ").decimal(hook_reset_calls, 3).text("\r\n");
    line.text("reset answer ").hex(hook_reset_answer, 2).text("\r\n");
    if (!tool::write_whole_file("CRIT24.TXT", line.data(), line.size())) tool::fail("CRIT24: cannot write CRIT24.TXT");
    dos::terminate(static_cast<uint8_t>(exit_code));
}
