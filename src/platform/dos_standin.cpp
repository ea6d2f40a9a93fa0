/*
 * Runs a fixed series of DOS calls with a critical error handler on vector 0x24, printing results
 * as hex words to handle 1, then exits with code 7.
 */
#include "platform/dos_services.h"
struct Hello { const char* text; Hello() : text("constructed\r\n") {} };
Hello hello;
// Shifts of 12, 8, 4 and 0 put the high digit first: 0x0305 prints as "0305 ".
static void hex(uint16_t v) { char b[5]; for (int i=0;i<4;++i) b[i]="0123456789ABCDEF"[(v>>(12-4*i))&15]; b[4]=' '; dos::write_handle(1,b,5); }
extern "C" [[noreturn]] void dos_main() {
    dos::write_handle(1, hello.text, 13);
    dos::set_vector(0x24, dos::own_vector(critical_error_handler));
    dos::Registers r = dos::registers(0x3C00);
    r.edx = dos::offset_of("X.TXT");
    int c = interrupt_0x21_guarded(&r);
    hex((uint16_t)c); hex(r.ax());
    // Saved now because r is rebuilt for the write, which takes it in ebx.
    uint16_t h = r.ax();
    r = dos::registers(0x4000); r.ebx = h; r.ecx = 3; r.edx = dos::offset_of("abc");
    c = interrupt_0x21_guarded(&r);
    hex((uint16_t)c); hex(critical_ax); hex(critical_di); hex(critical_attribute);
    critical_ignore = 1; r = dos::registers(0x0D00); dos::dos_call(r); critical_ignore = 0;
    r = dos::registers(0x3000); dos::dos_call(r); hex(r.ax());
    dos::write_handle(1, "\r\n", 2);
    dos::terminate(7);
}
extern "C" [[noreturn]] void dos_processor_trap() { dos::terminate(255); }
