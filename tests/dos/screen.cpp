// SCREEN FILE
// Writes to FILE what a test wants to know of the machine's state: the
// cursor (row and column from 1) and its shape, Ctrl-Break checking, the
// video mode, the handlers of INT 00h, 04h, 23h and 24h, and every row of
// the active text page.
// SCREEN /P SHAPE
// Prepares the screen for a program under test: sets the cursor shape
// (hex), switches Ctrl-Break checking on, fills every row with '#' and
// writes a mark into the bottom row.
#include "tool.h"

namespace {

constexpr uint16_t BIOS_DATA = 0x0040;

void put_vector(tool::Line& line, uint8_t number) {
    const dos::Vector v = dos::get_vector(number);
    line.text("vector ").hex(number, 2).character(' ').hex(v.segment).character(':').hex(v.offset).text("\r\n");
}

}  // namespace

extern "C" [[noreturn]] void dos_main() {
    const tool::Arguments args = tool::arguments();
    uint16_t shape = 0;
    const bool prepare = args.count == 2 && tool::same(args.word[0], "/P");
    if (!(args.count == 1 || (prepare && tool::parse_hex(args.word[1], shape)))) {
        tool::fail("usage: SCREEN FILE | SCREEN /P SHAPE");
    }

    dos::Registers r = dos::registers(0x0F00);
    dos::bios_video(r);
    const uint8_t mode = r.al() & 0x7Fu;
    const uint8_t columns = r.ah();
    const uint8_t page = static_cast<uint8_t>(r.ebx >> 8);
    uint8_t rows = static_cast<uint8_t>(dos::far_read8(BIOS_DATA, 0x84) + 1);
    if (rows < 2) rows = 25;

    r = dos::registers(0x0300);
    r.ebx = static_cast<uint32_t>(page) << 8;
    dos::bios_video(r);
    const uint16_t cursor = r.dx();
    const uint16_t cursor_shape = r.cx();

    r = dos::registers(0x3300);
    dos::dos_call(r);
    const bool break_on = (r.edx & 0xFFu) != 0;

    static tool::Line line;
    line.text("cursor ").decimal((cursor >> 8) + 1u, 2).character(' ').decimal((cursor & 0xFFu) + 1u, 2).text("\r\n");
    line.text("shape ").hex(cursor_shape).text("\r\n");
    line.text("break ").text(break_on ? "on" : "off").text("\r\n");
    line.text("mode ").hex(mode, 2).text(" columns ").decimal(columns, 3).text(" rows ").decimal(rows, 2);
    line.text(" page ").decimal(page, 1).text("\r\n");
    put_vector(line, 0x00);
    put_vector(line, 0x04);
    put_vector(line, 0x23);
    put_vector(line, 0x24);
    const uint16_t video = mode == 7 ? 0xB000 : 0xB800;
    const uint16_t start = dos::far_read16(BIOS_DATA, 0x4E);
    auto cell = [&](unsigned row, unsigned column) {
        return static_cast<uint16_t>(start + (row * columns + column) * 2);
    };
    if (prepare) {
        static const char MARK[] = "BOTTOM ROW MARK";
        for (unsigned row = 0; row < rows; ++row) {
            for (unsigned column = 0; column < columns; ++column) {
                const bool mark = row == rows - 1u && column < sizeof MARK - 1;
                dos::far_write8(video, cell(row, column), mark ? MARK[column] : '#');
            }
        }
        dos::Registers s = dos::registers(0x0100);
        s.ecx = shape;
        dos::bios_video(s);
        s = dos::registers(0x3301);
        s.edx = 1;
        dos::dos_call(s);
        dos::terminate(0);
    }
    for (unsigned row = 0; row < rows; ++row) {
        line.text("row ").decimal(row + 1, 2).character(' ').character('|');
        for (unsigned column = 0; column < columns; ++column) {
            const char c = static_cast<char>(dos::far_read8(video, cell(row, column)));
            line.character(c == '\0' ? ' ' : c);
        }
        line.text("|\r\n");
    }
    if (!tool::write_whole_file(args.word[0], line.data(), line.size())) tool::fail("SCREEN: cannot write the file");
    dos::terminate(0);
}
