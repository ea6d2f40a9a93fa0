// STATE FILE
// Writes to FILE what a program run before this one could have left
// behind: every interrupt vector, the memory control block chain, the
// parent's (the shell's) program segment prefix (its saved vectors, its
// handle table) and the video and keyboard fields of the BIOS data area.
#include "tool.h"

namespace {

constexpr uint16_t BIOS_DATA = 0x0040;

void put_bytes(tool::Line& line, uint16_t segment, uint16_t from, uint16_t count) {
    for (uint16_t i = 0; i < count; ++i) line.hex(dos::far_read8(segment, static_cast<uint16_t>(from + i)), 2);
}

// The dump goes out in pieces: the vectors alone fill a line buffer.
uint16_t file;
tool::Line line;

void flush() {
    if (dos::write_handle(file, line.data(), line.size()) != static_cast<long>(line.size())) {
        tool::fail("STATE: cannot write the file");
    }
    line = tool::Line();
}

}  // namespace

extern "C" [[noreturn]] void dos_main() {
    const tool::Arguments args = tool::arguments();
    if (args.count != 1) tool::fail("usage: STATE FILE");
    dos::Registers r = dos::registers(0x3C00);
    r.edx = dos::offset_of(args.word[0]);
    dos::dos_call(r);
    if (r.carry()) tool::fail("STATE: cannot create the file");
    file = r.ax();
    for (unsigned n = 0; n < 256; ++n) {
        const uint16_t offset = static_cast<uint16_t>(n * 4);
        line.text("vector ").hex(static_cast<uint16_t>(n), 2).character(' ');
        line.hex(dos::far_read16(0, static_cast<uint16_t>(offset + 2))).character(':');
        line.hex(dos::far_read16(0, offset)).text("\r\n");
        if (n % 64 == 63) flush();
    }
    // The first memory control block sits in the word before DOS's list of lists.
    r = dos::registers(0x5200);
    dos::dos_call(r);
    uint16_t block = dos::far_read16(r.es, static_cast<uint16_t>(r.bx() - 2));
    for (int count = 0; count < 64; ++count) {
        const char type = static_cast<char>(dos::far_read8(block, 0));
        const uint16_t owner = dos::far_read16(block, 1);
        const uint16_t size = dos::far_read16(block, 3);
        line.text("block ").hex(block).text(" type ").character(type).text(" owner ").hex(owner);
        line.text(" size ").hex(size).text("\r\n");
        if (type != 'M') break;
        block = static_cast<uint16_t>(block + size + 1);
    }
    const uint16_t parent = dos::far_read16(dos::own_segment(), 0x16);
    line.text("parent ").hex(parent).text(" ends ");
    put_bytes(line, parent, 0x0A, 12);
    line.text(" handles ");
    put_bytes(line, parent, 0x18, 20);
    line.text(" table ").hex(dos::far_read16(parent, 0x36)).character(':').hex(dos::far_read16(parent, 0x34));
    line.text(" count ").hex(dos::far_read16(parent, 0x32)).text("\r\n");
    line.text("keyboard ");
    put_bytes(line, BIOS_DATA, 0x17, 2);
    line.text(" buffer ").hex(dos::far_read16(BIOS_DATA, 0x1A)).character(' ').hex(dos::far_read16(BIOS_DATA, 0x1C));
    line.text("\r\nvideo ");
    put_bytes(line, BIOS_DATA, 0x49, 7);
    line.text(" cursors ");
    put_bytes(line, BIOS_DATA, 0x50, 16);
    line.text(" shape ").hex(dos::far_read16(BIOS_DATA, 0x60)).text(" page ");
    put_bytes(line, BIOS_DATA, 0x62, 1);
    line.text(" rows ");
    put_bytes(line, BIOS_DATA, 0x84, 1);
    line.text("\r\n");
    flush();
    r = dos::registers(0x3E00);
    r.ebx = file;
    dos::dos_call(r);
    dos::terminate(r.carry() ? 254 : 0);
}
