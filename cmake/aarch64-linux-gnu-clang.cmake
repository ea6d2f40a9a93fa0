# Cross-builds gridgen for arm64 Linux with the host's Clang, the aarch64
# binutils and Debian's arm64 multiarch libraries (libstdc++, libfaketime,
# GoogleTest). Debian's aarch64 cross GCC is not used: it cannot be installed
# beside gcc-multilib, which the DOS build needs.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)

set(triple aarch64-linux-gnu)
set(CMAKE_C_COMPILER clang)
set(CMAKE_C_COMPILER_TARGET ${triple})
set(CMAKE_CXX_COMPILER clang++)
set(CMAKE_CXX_COMPILER_TARGET ${triple})
# Links with the aarch64 binutils' ld, which Clang finds by the triple.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-fuse-ld=bfd")
# The host's objcopy knows x86-64 only (llvm-objcopy is not always there).
set(CMAKE_OBJCOPY ${triple}-objcopy CACHE FILEPATH "objcopy for arm64")

# Libraries and headers come from the multiarch folders of this system.
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE BOTH)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)
set(CMAKE_FIND_ROOT_PATH /)
set(CMAKE_IGNORE_PATH /usr/lib/x86_64-linux-gnu /lib/x86_64-linux-gnu)

# qemu-user runs the tests. -L / takes the arm64 loader and libraries of this
# system; the cross toolchain's own loader would hang on fork.
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64;-L;/)
