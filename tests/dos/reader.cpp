// READER FILE
// The far end of a pipe: reads standard input to its end and writes what
// came to FILE.
#include "tool.h"

extern "C" [[noreturn]] void dos_main() {
    const tool::Arguments args = tool::arguments();
    if (args.count != 1) tool::fail("usage: READER FILE");
    static char data[8192];
    size_t size = 0;
    for (;;) {
        dos::Registers r = dos::registers(0x3F00);
        r.ebx = 0;
        r.ecx = static_cast<uint32_t>(sizeof data - size);
        r.edx = dos::offset_of(data + size);
        dos::dos_call(r);
        if (r.carry()) tool::fail("READER: cannot read standard input");
        if (r.ax() == 0 || size + r.ax() == sizeof data) {
            size += r.ax();
            break;
        }
        size += r.ax();
    }
    if (!tool::write_whole_file(args.word[0], data, size)) tool::fail("READER: cannot write the file");
    dos::terminate(0);
}
