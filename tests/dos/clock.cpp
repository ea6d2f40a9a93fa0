// CLOCK HH:MM:SS.hh PROGRAM
// Puts the BIOS tick count where DOS reports the given time of day, runs
// PROGRAM at once and writes to CLOCK.TXT the time of day that DOS gave it
// at its first request. Ends with PROGRAM's exit code.
#include "tool.h"

namespace {

uint32_t ticks() {
    dos::Registers r = dos::registers(0x0000);
    interrupt_0x1a(&r);
    return static_cast<uint32_t>(r.cx()) << 16 | r.dx();
}

// Sets the count right after the count has moved on, so that the next
// tick is as far away as it can be.
void set_ticks_at_edge(uint32_t count) {
    const uint32_t before = ticks();
    while (ticks() == before) {
    }
    dos::Registers r = dos::registers(0x0100);
    r.ecx = count >> 16;
    r.edx = count & 0xFFFFu;
    interrupt_0x1a(&r);
}

struct Reading {
    uint16_t cx;  // hour, minute
    uint16_t dx;  // second, hundredths
};

Reading dos_time() {
    dos::Registers r = dos::registers(0x2C00);
    dos::dos_call(r);
    return {r.cx(), r.dx()};
}

bool parse_time(const char* t, Reading& reading) {
    // HH:MM:SS.hh
    if (tool::length(t) != 11 || t[2] != ':' || t[5] != ':' || t[8] != '.') return false;
    auto two = [t](int at) { return static_cast<uint16_t>((t[at] - '0') * 10 + (t[at + 1] - '0')); };
    reading.cx = static_cast<uint16_t>(two(0) << 8 | two(3));
    reading.dx = static_cast<uint16_t>(two(6) << 8 | two(9));
    return true;
}

}  // namespace

extern "C" [[noreturn]] void dos_main() {
    const tool::Arguments args = tool::arguments();
    Reading wanted{};
    if (args.count != 2 || !parse_time(args.word[0], wanted)) tool::fail("usage: CLOCK HH:MM:SS.hh PROGRAM");

    // 1193180 / 65536 ticks a second; DOS's rounding decides which count
    // reads as the wanted time, so try the counts around the estimate.
    const uint32_t hundredths =
        ((wanted.cx >> 8) * 60u + (wanted.cx & 0xFFu)) * 6000u + (wanted.dx >> 8) * 100u + (wanted.dx & 0xFFu);
    const uint32_t estimate = static_cast<uint32_t>(uint64_t{hundredths} * 1193180u / 6553600u);
    uint32_t found = 0;
    bool hit = false;
    static tool::Line near;
    near.text("CLOCK: DOS reports that time at no tick count; near it:\r\n");
    for (uint32_t count = estimate > 3 ? estimate - 3 : 0; count <= estimate + 3 && !hit; ++count) {
        set_ticks_at_edge(count);
        const Reading got = dos_time();
        tool::put_time(near, got.cx, got.dx);
        if (got.cx == wanted.cx && got.dx == wanted.dx) {
            found = count;
            hit = true;
        }
    }
    if (!hit) tool::fail(near.data());

    tool::release_memory();
    previous_int21 = dos::get_vector(0x21);
    hook_clock_wanted = 1;
    dos::set_vector(0x21, dos::own_vector(hook_int21));
    set_ticks_at_edge(found);
    const int code = tool::run_child(args.word[1]);
    dos::set_vector(0x21, previous_int21);
    if (code < 0) tool::fail("CLOCK: cannot run the program");

    tool::write_clock_reading();
    dos::terminate(static_cast<uint8_t>(code));
}
