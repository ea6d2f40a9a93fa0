// Start-up: the program's entry into the run time, from the version check
// to the call of the run itself.
#pragma once

namespace runtime {

// The program that start-up runs, once; it ends the program itself, or its
// return ends it normally.
using Program = void (*)();
[[noreturn]] void start_program(Program program);

}  // namespace runtime
