// TIMER COUNT PROGRAM
// Runs PROGRAM (a full name) COUNT times, one after the other, and writes
// to TIMER.TXT the time the runs took in all, in counts of the emulated
// machine's timer chip (1,193,182 a second), and the last exit code. Run n
// is told the time of day n × 1,234.57 s (the first 0:00:00.00), whatever
// the clock says, so that two programs timed alike meet the same months.
#include "../tests/dos/tool.h"

namespace {

constexpr uint16_t BIOS_DATA = 0x0040;

constexpr uint16_t PIT_CHANNEL_0 = 0x40;
constexpr uint16_t PIT_CONTROL = 0x43;
constexpr uint16_t PIC_COMMAND = 0x20;

void out8(uint16_t port, uint8_t value) { asm volatile("outb %b0, %w1" : : "a"(value), "Nd"(port)); }
uint8_t in8(uint16_t port) {
    uint8_t value;
    asm volatile("inb %w1, %b0" : "=a"(value) : "Nd"(port));
    return value;
}

// The BIOS tick count (18.2 a second) at 0040:006C.
uint32_t ticks() { return dos::far_read16(BIOS_DATA, 0x6C) | uint32_t{dos::far_read16(BIOS_DATA, 0x6E)} << 16; }

// Channel 0 counts down from 65,536 once a BIOS tick. In mode 2 it counts
// by ones (the BIOS's mode 3 counts by twos, twice a tick), so the tick
// count and the counter together give the time to one count. The rate
// stays the same, and with it the BIOS's clock.
void counter_by_ones(bool by_ones) {
    asm volatile("cli");
    out8(PIT_CONTROL, by_ones ? 0x34 : 0x36);  // channel 0, low then high byte, mode 2 or 3
    out8(PIT_CHANNEL_0, 0);
    out8(PIT_CHANNEL_0, 0);
    asm volatile("sti");
}

// Timer counts since the BIOS tick count was 0.
uint64_t now() {
    for (;;) {
        asm volatile("cli");
        const uint32_t before = ticks();
        out8(PIT_CONTROL, 0x00);  // latch channel 0
        const uint32_t low = in8(PIT_CHANNEL_0);
        const uint32_t count = low | uint32_t{in8(PIT_CHANNEL_0)} << 8;
        // A tick whose interrupt is still waiting: the counter has wrapped
        // since the tick count was last raised.
        out8(PIC_COMMAND, 0x0A);  // read the interrupt request register
        const bool waiting = (in8(PIC_COMMAND) & 1u) != 0;
        asm volatile("sti");
        if (waiting) continue;  // let the tick in and read again
        const uint32_t elapsed = count == 0 ? 0 : 65536 - count;
        if (ticks() == before) return uint64_t{before} << 16 | elapsed;
    }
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
    counter_by_ones(true);
    const uint64_t start = now();
    int code = 0;
    for (unsigned run = 0; run < count && code >= 0; ++run) {
        tell_time(run);
        code = tool::run_child(args.word[1]);
    }
    const uint64_t end = now();
    counter_by_ones(false);
    dos::set_vector(0x21, previous_int21);
    if (code < 0) tool::fail("TIMER: cannot run the program");
    static tool::Line line;
    line.text("counts ").decimal(static_cast<unsigned>(end - start), 10).text(" runs ").decimal(count, 3);
    line.text(" exit ").decimal(static_cast<unsigned>(code), 3).text("\r\n");
    if (!tool::write_whole_file("TIMER.TXT", line.data(), line.size())) tool::fail("TIMER: cannot write TIMER.TXT");
    dos::terminate(static_cast<uint8_t>(0));
}
