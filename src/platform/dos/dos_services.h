// DOS and BIOS calls from the program's own 64 KB segment, and access to
// memory outside it (video memory, the BIOS data area, the environment).
// Only the DOS backend and the DOS test tools include this.
#pragma once

#include <stddef.h>
#include <stdint.h>

namespace dos {

struct Registers {
    uint32_t eax = 0;
    uint32_t ebx = 0;
    uint32_t ecx = 0;
    uint32_t edx = 0;
    uint32_t esi = 0;
    uint32_t edi = 0;
    uint32_t ebp = 0;
    uint16_t ds = 0;
    uint16_t es = 0;
    uint32_t flags = 0;  // after the call

    bool carry() const { return (flags & 1u) != 0; }
    uint16_t ax() const { return static_cast<uint16_t>(eax); }
    uint8_t al() const { return static_cast<uint8_t>(eax); }
    uint8_t ah() const { return static_cast<uint8_t>(eax >> 8); }
    uint16_t bx() const { return static_cast<uint16_t>(ebx); }
    uint16_t cx() const { return static_cast<uint16_t>(ecx); }
    uint16_t dx() const { return static_cast<uint16_t>(edx); }
};

// The program's one segment: code, data and stack.
inline uint16_t own_segment() {
    uint16_t segment;
    asm volatile("movw %%cs, %0" : "=r"(segment));
    return segment;
}

// A register block with DS and ES on the program's segment.
inline Registers registers(uint16_t ax) {
    Registers r;
    r.eax = ax;
    r.ds = r.es = own_segment();
    return r;
}

// Offset of a pointer into the program's segment.
inline uint16_t offset_of(const volatile void* pointer) {
    return static_cast<uint16_t>(reinterpret_cast<uintptr_t>(pointer));
}

inline uint8_t far_read8(uint16_t segment, uint16_t offset) {
    uint8_t value;
    asm volatile("movw %w1, %%gs\n\tmovb %%gs:(%k2), %0"
                 : "=q"(value)
                 : "r"(segment), "r"(static_cast<uint32_t>(offset))
                 : "memory");
    return value;
}

inline uint16_t far_read16(uint16_t segment, uint16_t offset) {
    return static_cast<uint16_t>(far_read8(segment, offset) | far_read8(segment, static_cast<uint16_t>(offset + 1))
                                                                  << 8);
}

inline void far_write8(uint16_t segment, uint16_t offset, uint8_t value) {
    asm volatile("movw %w0, %%gs\n\tmovb %b2, %%gs:(%k1)"
                 :
                 : "r"(segment), "r"(static_cast<uint32_t>(offset)), "q"(value)
                 : "memory");
}

// The offset just past the NUL that ends the text from offset on in
// segment, found by REPNE SCASB (a byte a step, 8 clocks on a 386).
inline uint16_t far_past_text(uint16_t segment, uint16_t offset) {
    uint32_t at = offset;
    uint32_t left = 0xFFFF;
    asm volatile("pushw %%es\n\tmovw %w2, %%es\n\trepne scasb\n\tpopw %%es"
                 : "+D"(at), "+c"(left)
                 : "r"(segment), "a"(0u)
                 : "memory", "cc");
    return static_cast<uint16_t>(at);
}

// The characters of count text cells from offset on in segment, one byte in
// two: the attribute bytes between them stay as they are. Unrolled: runs of
// 32 cells, then a jump into the last run where the rest of the text starts.
// A cell is a MOVSB and an INC (2 bytes of code), 9 clocks on a 386 against
// 20 with a LOOP after them.
inline void far_write_cells(uint16_t segment, uint16_t offset, const char* text, size_t count) {
    uint32_t from = offset_of(text);
    uint32_t to = offset;
    uint32_t left = static_cast<uint32_t>(count);
    uint32_t target;
    asm volatile(
        "pushw %%es\n\tmovw %w4, %%es\n"
        "1:\tcmpl $32, %2\n\tjb 2f\n\tsubl $32, %2\n"
        ".rept 32\n\tmovsb\n\tincw %%di\n.endr\n\tjmp 1b\n"
        "2:\tmovl $3f, %3\n\tsubl %2, %3\n\tsubl %2, %3\n\tjmp *%3\n"
        ".rept 32\n\tmovsb\n\tincw %%di\n.endr\n"
        "3:\tpopw %%es"
        : "+S"(from), "+D"(to), "+r"(left), "=&r"(target)
        : "r"(segment)
        : "memory", "cc");
}

}  // namespace dos

extern "C" {
void interrupt_0x10(dos::Registers* r);
void interrupt_0x11(dos::Registers* r);
void interrupt_0x16(dos::Registers* r);
void interrupt_0x1a(dos::Registers* r);
void interrupt_0x21(dos::Registers* r);
// The BIOS cursor's place: BX and DX as INT 10h function 02h takes them.
void bios_set_cursor(uint32_t bx, uint32_t dx);
// A DOS call with AX, BX, CX, DX and SI: AX afterwards in bits 0-15,
// DOS_CARRY_ANSWER set when DOS answered with carry, or DOS_CRITICAL_ANSWER
// alone when a critical error abandoned the request.
uint32_t dos_call_guarded(uint32_t ax, uint32_t bx, uint32_t cx, uint32_t dx, uint32_t si);

// The handlers, by their offsets in the program's segment.
void critical_error_handler();
void ctrl_c_handler();
void processor_trap_handler();

// What the critical-error handler saw, and whether it is to ignore.
extern volatile uint8_t critical_ignore;
extern volatile uint16_t critical_ax;
extern volatile uint16_t critical_di;
extern volatile uint16_t critical_attribute;
}

namespace dos {

inline constexpr uint32_t DOS_CARRY_ANSWER = 0x10000;
inline constexpr uint32_t DOS_CRITICAL_ANSWER = 0x20000;

inline void bios_video(Registers& r) { interrupt_0x10(&r); }
inline void dos_call(Registers& r) { interrupt_0x21(&r); }

// Interrupt NUMBER with AX, BX, CX and DX loaded straight, for the calls
// that take nothing else: no register block to fill and read back. SI and
// DI count as changed (some BIOSes change them), BP and DS are kept around
// the call, ES is DOS's and the BIOS's to keep.
// The answer is in a register block (AX to DX and the carry), which the
// compiler keeps in registers.
template <uint8_t NUMBER>
inline Registers call(uint32_t ax, uint32_t bx = 0, uint32_t cx = 0, uint32_t dx = 0) {
    Registers r;
    r.eax = ax;
    r.ebx = bx;
    r.ecx = cx;
    r.edx = dx;
    bool carry = false;
    asm volatile("pushl %%ebp\n\tpushw %%ds\n\tint %5\n\tpopw %%ds\n\tpopl %%ebp"
                 : "+a"(r.eax), "+b"(r.ebx), "+c"(r.ecx), "+d"(r.edx), "=@ccc"(carry)
                 : "i"(NUMBER)
                 : "memory", "esi", "edi");
    r.flags = carry ? 1u : 0u;
    return r;
}

inline Registers dos(uint32_t ax, uint32_t bx = 0, uint32_t cx = 0, uint32_t dx = 0) {
    return call<0x21>(ax, bx, cx, dx);
}
inline Registers bios(uint32_t ax, uint32_t bx = 0, uint32_t cx = 0, uint32_t dx = 0) {
    return call<0x10>(ax, bx, cx, dx);
}

struct Vector {
    uint16_t offset = 0;
    uint16_t segment = 0;
};

// DOS answers in ES:BX.
inline Vector get_vector(uint8_t number) {
    uint32_t ax = 0x3500u | number;
    uint32_t bx = 0;
    uint16_t segment;
    asm volatile("pushw %%es\n\tint $0x21\n\tmovw %%es, %w2\n\tpopw %%es"
                 : "+a"(ax), "+b"(bx), "=r"(segment)
                 :
                 : "memory", "cc");
    return {static_cast<uint16_t>(bx), segment};
}

// DOS takes the handler in DS:DX.
inline void set_vector(uint8_t number, Vector vector) {
    uint32_t ax = 0x2500u | number;
    asm volatile("pushw %%ds\n\tmovw %w2, %%ds\n\tint $0x21\n\tpopw %%ds"
                 : "+a"(ax)
                 : "d"(static_cast<uint32_t>(vector.offset)), "r"(vector.segment)
                 : "memory", "cc");
}

inline Vector own_vector(void (*handler)()) {
    return {offset_of(reinterpret_cast<const void*>(handler)), own_segment()};
}

// Writes count bytes to a handle; the number written, or -1.
inline long write_handle(uint16_t handle, const char* data, size_t count) {
    Registers r = registers(0x4000);
    r.ebx = handle;
    r.ecx = static_cast<uint32_t>(count);
    r.edx = offset_of(data);
    dos_call(r);
    return r.carry() ? -1 : static_cast<long>(r.ax());
}

[[noreturn]] inline void terminate(uint8_t code) {
    dos(0x4C00u | code);
    for (;;) {
    }
}

}  // namespace dos
