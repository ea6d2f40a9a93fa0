/* The same month written by a plain C program for DOS, as tight as the job
   allows: the yardstick for what a whole run of GRIDGEN.COM costs. Straight
   INT 21h and INT 10h calls, the x87 for the seed, the letters drawn
   straight into the month's buffer and handed to DOS from there. The same
   file calls as gridgen: open (or create), a zero-byte write to cut an old
   file, a block of 175 bytes whenever byte 175 × n + 1 is due, the last 62
   at the end, close. The same screen: redirected, a write of each progress
   line; at the console, the window cleared once, each line
   straight into video memory and the cursor set once a day. Built by our
   start-up code (dos_main) and nothing else. */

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

/* INT 10h with AX, BX, CX and DX; AX and BX afterwards. */
static uint32_t bios_video(uint16_t ax, uint16_t bx, uint16_t cx, uint16_t dx, uint32_t* bx_after) {
    uint32_t a = ax, b = bx, c = cx, d = dx;
    __asm__ volatile("int $0x10" : "+a"(a), "+b"(b), "+c"(c), "+d"(d) : : "memory", "cc", "esi", "edi");
    if (bx_after) *bx_after = b;
    return a;
}

static uint8_t bios_byte(uint16_t offset) {
    uint8_t value;
    __asm__ volatile("movw $0x40, %%ax\n\tmovw %%ax, %%gs\n\tmovb %%gs:(%k1), %0"
                     : "=q"(value)
                     : "r"((uint32_t)offset)
                     : "ax", "memory");
    return value;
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
    seed(((((c >> 8) & 0xFFu) * 60u + (c & 0xFFu)) * 60u + ((d >> 8) & 0xFFu)) * 100u + (d & 0xFFu));

    /* Device information: a character device that is the console. */
    long info = dos(0x4400, 1, 0, 0);
    int console = info >= 0 && (info & 0x80) && (info & 0x03);
    uint16_t video = 0, cell = 0, row_bytes = 160, cursor_page = 0;
    if (console) {
        uint32_t page;
        uint32_t mode = bios_video(0x0F00, 0, 0, 0, &page);
        uint8_t last = bios_byte(0x84);
        uint8_t rows = last >= 1 ? (uint8_t)(last + 1) : 25;
        uint16_t columns = (uint16_t)(mode >> 8 & 0xFF);
        row_bytes = (uint16_t)(columns * 2);
        video = (mode & 0x7F) == 7 ? 0xB000 : 0xB800;
        cell = (uint16_t)(bios_byte(0x4E) | bios_byte(0x4F) << 8);
        cell = (uint16_t)(cell + 3 * row_bytes + 3 * 2);
        bios_video(0x0600, 0x0700, 0, (uint16_t)((rows - 2) << 8 | (columns - 1)), 0);
        cursor_page = (uint16_t)(page & 0xFF00);
        bios_video(0x0200, cursor_page, 0, 0, 0);
    }

    /* On the stack: a static buffer would be cleared at start for nothing. */
    char month[31 * 177];
    static const char name[] = "DAILY.DAT";
    long fd = dos(0x3D01, 0, 0, offset(name));
    if (fd < 0) fd = dos(0x3C00, 0, 0, offset(name));
    if (fd < 0) end(255);
    char* end_of_month = month;
    const char* sent = month;
    static char progress[] = "Generating letters for Day 00\r\n";
    for (int day = 1; day <= 31; ++day) {
        end_of_month = day_letters(end_of_month);
        *end_of_month++ = '\r';
        *end_of_month++ = '\n';
        char* p = progress + 27;
        if (day >= 10) *p++ = (char)('0' + day / 10);
        *p++ = (char)('0' + day % 10);
        if (console) {
            uint32_t from = offset(progress), to = cell, count = (uint32_t)(p - progress);
            __asm__ volatile(
                "pushw %%es\n\tmovw %w3, %%es\n"
                "1:\tmovsb\n\tincw %%di\n\tloop 1b\n\tpopw %%es"
                : "+S"(from), "+D"(to), "+c"(count)
                : "r"(video)
                : "memory");
            bios_video(0x0200, cursor_page, 0, 0x0400, 0);
        } else {
            *p++ = '\r';
            *p++ = '\n';
            write_all(1, progress, (uint16_t)(p - progress));
        }
        while (end_of_month - sent > 175) {
            if (sent == month) write_all((uint16_t)fd, month, 0);
            write_all((uint16_t)fd, sent, 175);
            sent += 175;
        }
    }
    write_all((uint16_t)fd, sent, (uint16_t)(end_of_month - sent));
    if (dos(0x3E00, (uint16_t)fd, 0, 0) < 0) end(255);
    end(0);
}
