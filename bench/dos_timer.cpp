// TIMER COUNT PROGRAM
// Runs PROGRAM (a full name) COUNT times, one after the other, and writes
// to TIMER.TXT the BIOS tick counts (18.2 a second of the emulated
// machine's time) the runs took in all, and the last exit code. Run n is
// told the time of day n × 1,234.57 s (the first 0:00:00.00), whatever
// the clock says, so that two programs timed alike meet the same months.
#include "../tests/dos/tool.h"

namespace {

constexpr uint16_t BIOS_DATA = 0x0040;

uint32_t ticks() {
    asm volatile("cli");
    const uint32_t count = dos::far_read16(BIOS_DATA, 0x6C) | uint32_t{dos::far_read16(BIOS_DATA, 0x6E)} << 16;
    asm volatile("sti");
    return count;
}

void tell_time(unsigned run) {
    const uint32_t hundredths = static_cast<uint32_t>(run * 123457u % 8640000u);
    const uint32_t seconds = hundredths / 100;
    hook_clock_cx = static_cast<uint16_t>((seconds / 3600) << 8 | (seconds / 60 % 60));
    hook_clock_dx = static_cast<uint16_t>((seconds % 60) << 8 | (hundredths % 100));
}

}  // namespace

extern "C" [[noreturn]] void dos_main() {
    const tool::Arguments args = tool::arguments();
    unsigned count = 0;
    for (const char* p = args.count == 2 ? args.word[0] : ""; *p >= '0' && *p <= '9'; ++p) {
        count = count * 10 + static_cast<unsigned>(*p - '0');
    }
    if (count == 0) tool::fail("usage: TIMER COUNT PROGRAM");
    tool::release_memory();
    previous_int21 = dos::get_vector(0x21);
    hook_clock_wanted = 1;
    hook_clock_answer = 1;
    dos::set_vector(0x21, dos::own_vector(hook_int21));
    // Start on a tick's edge, so that the count loses no part of one.
    const uint32_t edge = ticks();
    while (ticks() == edge) {
    }
    const uint32_t start = ticks();
    int code = 0;
    for (unsigned run = 0; run < count && code >= 0; ++run) {
        tell_time(run);
        code = tool::run_child(args.word[1]);
    }
    const uint32_t end = ticks();
    dos::set_vector(0x21, previous_int21);
    if (code < 0) tool::fail("TIMER: cannot run the program");
    static tool::Line line;
    line.text("ticks ").decimal(end - start, 6).text(" runs ").decimal(count, 3);
    line.text(" exit ").decimal(static_cast<unsigned>(code), 3).text("\r\n");
    if (!tool::write_whole_file("TIMER.TXT", line.data(), line.size())) tool::fail("TIMER: cannot write TIMER.TXT");
    dos::terminate(static_cast<uint8_t>(0));
}
