// Shared pieces of the small DOS programs the tests run beside gridgen:
// the command tail, text output, files, and running a program as a child
// with an INT 21h hook in place.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "platform/dos/dos_services.h"

namespace tool {

// The words of the command tail, blank-separated; at most 8.
struct Arguments {
    int count = 0;
    const char* word[8] = {};
};
Arguments arguments();

size_t length(const char* text);
bool same(const char* a, const char* b);
// A hexadecimal number; false if the text is not one.
bool parse_hex(const char* text, uint16_t& value);

// Text built up in a fixed buffer.
class Line {
public:
    Line& text(const char* t);
    Line& hex(uint16_t value, int digits = 4);
    Line& decimal(unsigned value, int digits);
    Line& character(char c);
    const char* data() const { return buffer_; }
    size_t size() const { return size_; }

private:
    char buffer_[4096] = {};
    size_t size_ = 0;
};

// A time of day as DOS gives it (CH hour, CL minute, DH second, DL
// hundredths), as HH:MM:SS.hh and a line end.
void put_time(Line& line, uint16_t cx, uint16_t dx);

void print(const char* text);
// Creates the file and writes the text to it; false on any failure.
bool write_whole_file(const char* name, const char* data, size_t size);

// Gives DOS back the memory past this program, so that a child fits.
void release_memory();
// Runs the program (a full name) with an empty command tail and this
// program's environment; its exit code, or -1 when DOS could not run it.
int run_child(const char* program);

// Writes to CLOCK.TXT the first time of day the child got (the hook's
// note), or "none"; fails when it cannot.
void write_clock_reading();

[[noreturn]] void fail(const char* why);

}  // namespace tool

extern "C" {
// The hook on INT 21h (tool_hooks.S) and what it does.
void hook_int21();
extern dos::Vector previous_int21;
// Clock: the first reading of the time (AH=2Ch) the child got; or, with
// hook_clock_answer set, hook_clock_cx and hook_clock_dx given as the
// answer to every such request.
extern volatile uint8_t hook_clock_wanted;
extern volatile uint8_t hook_clock_answer;
extern volatile uint16_t hook_clock_cx, hook_clock_dx;
extern volatile uint8_t hook_clock_seen;
// Critical error: on the first call with AH = hook_crit_function (and BX =
// hook_crit_handle unless that is FFFFh) INT 24h is called the way DOS
// calls it, with hook_crit_ah, the drive in AL and hook_crit_code in DI.
// Every disk reset (AH=0Dh) calls it too with a write-protect failure; the
// handler's answers are kept. With hook_crit_returned set, that call
// instead answers with hook_crit_code as its error code (carry set), as DOS
// does when a driver reports the failure without INT 24h.
extern volatile uint8_t hook_crit_function;
extern volatile uint8_t hook_crit_returned;
extern volatile uint16_t hook_crit_handle;
extern volatile uint8_t hook_crit_ah;
extern volatile uint16_t hook_crit_code;
extern volatile uint16_t hook_crit_attribute;
extern volatile uint8_t hook_crit_raised;
extern volatile uint8_t hook_reset_calls;
extern volatile uint8_t hook_reset_answer;
// Runs the EXEC call (AX=4B00h) in the block and survives DOS versions that
// lose SS:SP across it.
void exec_program(dos::Registers* r);
}
