// What the DOS test tools share: the command tail, text output, files, a child program.
#include "tool.h"

// The linker symbol stands for a number: its address is the program's size in 16-byte paragraphs,
// so only the address is used and nothing is read from the array.
extern "C" char __memory_paragraphs[];

namespace tool {

namespace {

// Holds the copied command tail. The words arguments() returns point into it, so a second call
// overwrites them.
char tail[128];

}  // namespace

Arguments arguments() {
    Arguments a;
    const uint16_t psp = dos::own_segment();
    const uint8_t count = dos::far_read8(psp, 0x80);
    size_t i = 0;
    // PSP offset 80h holds the length and 81h the text. The copy stops at 127 characters to leave
    // room for the zero.
    for (; i < count && i < sizeof tail - 1; ++i) {
        tail[i] = static_cast<char>(dos::far_read8(psp, static_cast<uint16_t>(0x81 + i)));
    }
    tail[i] = '\0';
    char* p = tail;
    while (*p != '\0' && a.count < 8) {
        while (*p == ' ' || *p == '\t' || *p == '\r') *p++ = '\0';
        // Blanks become zeros, which ends the word before them: "/P 0607" yields "/P" and "0607".
        // Trailing blanks lead here, where no empty word may be counted.
        if (*p == '\0') break;
        a.word[a.count++] = p;
        while (*p != '\0' && *p != ' ' && *p != '\t' && *p != '\r') ++p;
    }
    return a;
}

size_t length(const char* text) {
    size_t n = 0;
    while (text[n] != '\0') ++n;
    return n;
}

bool same(const char* a, const char* b) {
    while (*a != '\0' && *a == *b) {
        ++a;
        ++b;
    }
    // Equal only if both texts end together, so "/P" differs from "/PX". Case counts too.
    return *a == *b;
}

bool parse_hex(const char* text, uint16_t& value) {
    value = 0;
    if (*text == '\0') return false;
    for (; *text != '\0'; ++text) {
        const char c = *text;
        unsigned digit;
        if (c >= '0' && c <= '9') digit = static_cast<unsigned>(c - '0');
        else if (c >= 'A' && c <= 'F') digit = static_cast<unsigned>(c - 'A' + 10);
        else if (c >= 'a' && c <= 'f') digit = static_cast<unsigned>(c - 'a' + 10);
        else return false;
        // "1F" goes from 0 to 1 to 1Fh. Only the low 16 bits stay: "12345" leaves 2345h.
        value = static_cast<uint16_t>(value << 4 | digit);
    }
    return true;
}

Line& Line::character(char c) {
    // The other appending methods end here. The last byte stays zero, so data() is a terminated
    // string; characters past 4095 are dropped.
    if (size_ < sizeof buffer_ - 1) buffer_[size_++] = c;
    return *this;
}

Line& Line::text(const char* t) {
    while (*t != '\0') character(*t++);
    return *this;
}

Line& Line::hex(uint16_t value, int digits) {
    // Highest digit first: with 2 digits the shifts are 4 and 0, and 1Ah gives "1", then "A".
    for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4) {
        character("0123456789ABCDEF"[value >> shift & 0xFu]);
    }
    return *this;
}

// Pads with zeros, so 7 in 2 digits is "07". The local array limits digits to 10.
Line& Line::decimal(unsigned value, int digits) {
    char d[10];
    for (int i = digits - 1; i >= 0; --i) {
        d[i] = static_cast<char>('0' + value % 10);
        value /= 10;
    }
    for (int i = 0; i < digits; ++i) character(d[i]);
    return *this;
}

void put_time(Line& line, uint16_t cx, uint16_t dx) {
    line.decimal(cx >> 8, 2).character(':').decimal(cx & 0xFFu, 2).character(':');
    line.decimal(dx >> 8, 2).character('.').decimal(dx & 0xFFu, 2).text("\r\n");
}

void print(const char* text) { dos::write_handle(1, text, length(text)); }

bool write_whole_file(const char* name, const char* data, size_t size) {
    dos::Registers r = dos::registers(0x3C00);
    r.edx = dos::offset_of(name);
    dos::dos_call(r);
    if (r.carry()) return false;
    const uint16_t handle = r.ax();
    const bool written = dos::write_handle(handle, data, size) == static_cast<long>(size);
    // The handle is closed even after a short write, and a failed close counts as a failed write.
    r = dos::registers(0x3E00);
    r.ebx = handle;
    dos::dos_call(r);
    return written && !r.carry();
}

void release_memory() {
    dos::Registers r = dos::registers(0x4A00);
    r.ebx = static_cast<uint16_t>(reinterpret_cast<uintptr_t>(__memory_paragraphs));
    dos::dos_call(r);
    if (r.carry()) fail("cannot release memory");
}

int run_child(const char* program) {
    // The EXEC parameter block: environment (0: ours), command tail, FCBs.
    static uint16_t block[7];
    // Same layout as the tail at PSP offset 80h: length zero, then the carriage return.
    static const char empty_tail[2] = {0, '\r'};
    const uint16_t segment = dos::own_segment();
    block[0] = 0;
    block[1] = dos::offset_of(empty_tail);
    block[2] = segment;
    // 5Ch and 6Ch are the two default FCBs in this program's own PSP.
    block[3] = 0x5C;
    block[4] = segment;
    block[5] = 0x6C;
    block[6] = segment;
    dos::Registers r = dos::registers(0x4B00);
    r.edx = dos::offset_of(program);
    r.ebx = dos::offset_of(block);
    exec_program(&r);
    if (r.carry()) return -1;
    // AH=4Dh fetches the ended child's exit code in AL. It is asked only after a successful EXEC.
    r = dos::registers(0x4D00);
    dos::dos_call(r);
    return r.al();
}

void write_clock_reading() {
    static Line line;
    if (hook_clock_seen != 0) {
        put_time(line, hook_clock_cx, hook_clock_dx);
    } else {
        line.text("none\r\n");
    }
    if (!write_whole_file("CLOCK.TXT", line.data(), line.size())) fail("cannot write CLOCK.TXT");
}

void fail(const char* why) {
    print(why);
    print("\r\n");
    dos::terminate(254);
}

}  // namespace tool
