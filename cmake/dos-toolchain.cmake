# The host's GCC as a compiler for real-mode DOS: 32-bit code with operand
# prefixes (-m16) for a 386 or later, freestanding, linked by our own script.
set(CMAKE_SYSTEM_NAME Generic)
set(CMAKE_SYSTEM_PROCESSOR i386)
set(CMAKE_CXX_COMPILER g++)
set(CMAKE_C_COMPILER gcc)
set(CMAKE_ASM_COMPILER gcc)
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)

set(GRIDGEN_DOS_FLAGS "-m16 -march=i386 -mtune=i386 -fno-pic -fno-pie -ffreestanding")
# -msoft-float: the program's own code uses no x87 instruction, so it runs on
# a 386 without a coprocessor; only the coprocessor's product (inline
# assembly, used when the equipment list reports one) touches the x87.
# -mstringop-strategy: the block copies and fills the compiler writes out
# itself move four bytes a step (REP MOVSD), on a 386 in the time of one.
set(CMAKE_CXX_FLAGS_INIT "${GRIDGEN_DOS_FLAGS} -mstringop-strategy=rep_4byte -msoft-float -nostdinc++ -fno-exceptions -fno-rtti -fno-threadsafe-statics -fno-asynchronous-unwind-tables -fno-unwind-tables -fno-stack-protector")
set(CMAKE_ASM_FLAGS_INIT "${GRIDGEN_DOS_FLAGS}")
# C only for the bench's plain program, which uses the x87.
set(CMAKE_C_FLAGS_INIT "${GRIDGEN_DOS_FLAGS} -fno-asynchronous-unwind-tables -fno-stack-protector")
