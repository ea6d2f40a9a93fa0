/* The same month written by the plainest C program for DOS: the yardstick
   for what a whole run of GRIDGEN.COM costs. Straight INT 21h calls, the
   progress lines through standard output, no screen of its own, the x87
   for the seed. Same file calls as gridgen: open (or create), a zero-byte
   write to cut an old file, 175-byte blocks, close. Built by our start-up
   code (dos_main) and nothing else. */

#include "baseline_month.h"

/* INT 21h with AX, BX, CX and DX; AX afterwards, or -1 when carry is set. */
static long dos(uint16_t ax, uint16_t bx, uint16_t cx, uint16_t dx) {
    uint32_t a = ax, d = dx;
    uint8_t carry;
    __asm__ volatile("int $0x21\n\tsetc %2"
                     : "+a"(a), "+d"(d), "=q"(carry)
                     : "b"((uint32_t)bx), "c"((uint32_t)cx)
                     : "memory", "cc");
    return carry ? -1 : (long)(a & 0xFFFFu);
}

static uint16_t offset(const void* p) { return (uint16_t)(uintptr_t)p; }

__attribute__((noreturn)) static void end(uint8_t code) {
    dos((uint16_t)(0x4C00 | code), 0, 0, 0);
    for (;;) {
    }
}

static void write_all(uint16_t handle, const char* data, uint16_t count) {
    if (dos(0x4000, handle, count, offset(data)) != count) end(255);
}

void dos_main(void) {
    __asm__ volatile("fninit");
    /* CH hours, CL minutes, DH seconds, DL hundredths */
    uint32_t c, d;
    __asm__ volatile("int $0x21" : "=c"(c), "=d"(d) : "a"(0x2C00u) : "cc");
    uint32_t n = ((((c >> 8) & 0xFFu) * 60u + (c & 0xFFu)) * 60u + ((d >> 8) & 0xFFu)) * 100u + (d & 0xFFu);
    seed(n);

    static const char name[] = "DAILY.DAT";
    long fd = dos(0x3D01, 0, 0, offset(name));
    if (fd < 0) fd = dos(0x3C00, 0, 0, offset(name));
    if (fd < 0) end(255);
    static char buffer[175];
    uint16_t used = 0;
    int cut = 0;
    for (int day = 1; day <= 31; ++day) {
        char line[177];
        day_line(line);
        static char progress[] = "Generating letters for Day 00\r\n";
        char* p = progress + 27;
        if (day >= 10) *p++ = (char)('0' + day / 10);
        *p++ = (char)('0' + day % 10);
        *p++ = '\r';
        *p++ = '\n';
        write_all(1, progress, (uint16_t)(p - progress));
        for (int i = 0; i < 177; ++i) {
            if (used == sizeof buffer) {
                if (!cut) write_all((uint16_t)fd, buffer, 0);
                cut = 1;
                write_all((uint16_t)fd, buffer, used);
                used = 0;
            }
            buffer[used++] = line[i];
        }
    }
    if (!cut) write_all((uint16_t)fd, buffer, 0);
    write_all((uint16_t)fd, buffer, used);
    if (dos(0x3E00, (uint16_t)fd, 0, 0) < 0) end(255);
    end(0);
}
