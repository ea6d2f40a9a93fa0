// TIMER COUNT PROGRAM
// Runs PROGRAM (a full name) COUNT times, one after the other, and writes
// to TIMER.TXT the BIOS tick counts (18.2 a second of the emulated
// machine's time) the runs took in all, and the last exit code.
#include "../tests/dos/tool.h"

namespace {

constexpr uint16_t BIOS_DATA = 0x0040;

uint32_t ticks() {
    asm volatile("cli");
    const uint32_t count = dos::far_read16(BIOS_DATA, 0x6C) | uint32_t{dos::far_read16(BIOS_DATA, 0x6E)} << 16;
    asm volatile("sti");
    return count;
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
    // Start on a tick's edge, so that the count loses no part of one.
    const uint32_t edge = ticks();
    while (ticks() == edge) {
    }
    const uint32_t start = ticks();
    int code = 0;
    for (unsigned run = 0; run < count; ++run) {
        code = tool::run_child(args.word[1]);
        if (code < 0) tool::fail("TIMER: cannot run the program");
    }
    const uint32_t end = ticks();
    static tool::Line line;
    line.text("ticks ").decimal(end - start, 6).text(" runs ").decimal(count, 3);
    line.text(" exit ").decimal(static_cast<unsigned>(code), 3).text("\r\n");
    if (!tool::write_whole_file("TIMER.TXT", line.data(), line.size())) tool::fail("TIMER: cannot write TIMER.TXT");
    dos::terminate(0);
}
