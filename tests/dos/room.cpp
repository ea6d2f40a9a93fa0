// ROOM PARAGRAPHS PROGRAM
// Runs PROGRAM in a memory block of exactly PARAGRAPHS (hexadecimal)
// paragraphs, its program segment prefix included, and writes to CLOCK.TXT
// the time of day that DOS gave it at its first request ("none" if it asked
// for none). Ends with PROGRAM's exit code.
//
// DOS puts the child's environment in the first free block that holds it
// and the child itself in the largest: so the tool leaves two free blocks,
// a small one for the environment below one of PARAGRAPHS, and holds all
// the rest of memory while the child runs.
#include "tool.h"

namespace {

// Room for the child's copy of the environment, and less than any block
// the tests ask for.
constexpr uint16_t ENVIRONMENT_PARAGRAPHS = 0x100;
constexpr uint8_t MARK = 0xA5;

uint16_t allocate(uint16_t paragraphs) {
    const dos::Registers r = dos::dos(0x4800, paragraphs);
    if (r.carry()) tool::fail("ROOM: cannot allocate a block");
    return r.ax();
}

void release(uint16_t segment) {
    dos::Registers r = dos::registers(0x4900);
    r.es = segment;
    dos::dos_call(r);
    if (r.carry()) tool::fail("ROOM: cannot free a block");
}

// The largest block DOS could give now, in paragraphs.
uint16_t largest_free() {
    const dos::Registers r = dos::dos(0x4800, 0xFFFF);
    return r.carry() ? r.bx() : 0xFFFF;
}

}  // namespace

extern "C" [[noreturn]] void dos_main() {
    const tool::Arguments args = tool::arguments();
    uint16_t wanted = 0;
    if (args.count != 2 || !tool::parse_hex(args.word[0], wanted) || wanted <= ENVIRONMENT_PARAGRAPHS ||
        wanted >= 0xF00) {
        tool::fail("usage: ROOM PARAGRAPHS PROGRAM (hexadecimal, 101 to EFF)");
    }

    tool::release_memory();
    // Every free block taken, small holes too, so that what follows comes
    // out of the largest one in order.
    uint16_t area = 0;
    for (int pieces = 0; pieces < 16; ++pieces) {
        const uint16_t size = largest_free();
        if (size == 0) break;
        const uint16_t block = allocate(size);
        if (pieces == 0) area = block;
    }
    if (largest_free() != 0) tool::fail("ROOM: memory in too many pieces");
    // The largest becomes the environment's block, then one paragraph that
    // keeps the two free blocks apart (DOS would join them), then the
    // child's block, then the rest, held.
    dos::Registers r = dos::registers(0x4A00);
    r.es = area;
    r.ebx = ENVIRONMENT_PARAGRAPHS;
    dos::dos_call(r);
    if (r.carry()) tool::fail("ROOM: cannot shrink a block");
    allocate(1);
    const uint16_t child = allocate(wanted);
    const uint16_t rest = largest_free();
    if (rest != 0) allocate(rest);
    // The rest of the child's 64 KB segment, past its block and the next
    // block's header, is marked, to see whether the child writes there; all
    // but its last 256 bytes: DOSBox starts every .COM program with its
    // stack at offset FFFEh, whatever its block, and the loader and any
    // interrupt before the program moves its stack write there.
    constexpr uint16_t LOADER_STACK_PARAGRAPH = 0xFF0;
    const uint16_t past = static_cast<uint16_t>(LOADER_STACK_PARAGRAPH - wanted - 1);
    const uint16_t reach = rest < past ? rest : past;
    const uint16_t beyond = static_cast<uint16_t>(child + wanted + 1);
    for (uint16_t paragraph = 0; paragraph < reach; ++paragraph) {
        for (uint16_t i = 0; i < 16; ++i) dos::far_write8(static_cast<uint16_t>(beyond + paragraph), i, MARK);
    }
    release(child);
    release(area);
    const uint16_t offered = largest_free();
    if (offered != wanted) {
        static tool::Line line;
        line.text("ROOM: the largest free block is ").hex(offered).text(" paragraphs, not ").hex(wanted);
        tool::fail(line.data());
    }

    previous_int21 = dos::get_vector(0x21);
    hook_clock_wanted = 1;
    dos::set_vector(0x21, dos::own_vector(hook_int21));
    const int code = tool::run_child(args.word[1]);
    dos::set_vector(0x21, previous_int21);
    if (code < 0) tool::fail("ROOM: cannot run the program");
    for (uint16_t paragraph = 0; paragraph < reach; ++paragraph) {
        for (uint16_t i = 0; i < 16; ++i) {
            if (dos::far_read8(static_cast<uint16_t>(beyond + paragraph), i) != MARK) {
                static tool::Line line;
                line.text("ROOM: the program wrote past its block, at ");
                line.hex(child).character(':').hex(static_cast<uint16_t>((wanted + 1 + paragraph) * 16 + i));
                tool::fail(line.data());
            }
        }
    }

    tool::write_clock_reading();
    // DOS frees the blocks this program holds as it ends.
    dos::terminate(static_cast<uint8_t>(code));
}
