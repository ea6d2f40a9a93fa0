# gridgen for MS-DOS: GRIDGEN.COM from the same core, with the DOS backend,
# our own start-up code and linker script, and the small DOS tools the tests
# run beside it under DOSBox.
enable_language(ASM)

set(DOS_LINKER_SCRIPT ${CMAKE_SOURCE_DIR}/src/platform/dos/dos.ld)
# No library at all: what the compiler calls for is in dos_compiler_support.
set(CMAKE_CXX_LINK_EXECUTABLE
    "ld -m elf_i386 -nostdlib --gc-sections -z noexecstack --no-warn-rwx-segments -T ${DOS_LINKER_SCRIPT} -o <TARGET> <OBJECTS> <LINK_LIBRARIES>")

add_library(gridgen_dos_start STATIC
  src/platform/dos/dos_start.S
  src/platform/dos/dos_interrupts.S
  src/platform/dos/dos_compiler_support.cpp)
target_include_directories(gridgen_dos_start PUBLIC src)

# The program's own handlers and the DOS backend.
set(DOS_BACKEND_SOURCES src/platform/dos/dos_backend.cpp src/platform/dos/dos_handlers.S)

# A .COM file is the bare image: the ELF file keeps the symbols for a look
# with objdump.
function(dos_program target com_name)
  add_executable(${target} ${ARGN})
  target_link_libraries(${target} PRIVATE gridgen_dos_start)
  set_target_properties(${target} PROPERTIES SUFFIX ".elf" LINK_DEPENDS ${DOS_LINKER_SCRIPT})
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND objcopy -O binary $<TARGET_FILE:${target}> ${CMAKE_BINARY_DIR}/${com_name}
    BYPRODUCTS ${CMAKE_BINARY_DIR}/${com_name}
    VERBATIM)
endfunction()

# The draw, where a run spends most of its time, and the code of the
# day loop are compiled for speed, the rest for size. Tuned so that a step
# of the source is one multiply: tuning for the 386 would unroll it into
# eight shifts and adds, which a 386 fetches in about the time of the
# multiply (docs/speed.md).
set_source_files_properties(${GRIDGEN_DRAW_SOURCE} src/generator/daily_run.cpp src/generator/letter_dice.cpp
  src/runtime/file_output.cpp src/runtime/console_writes.cpp src/runtime/console.cpp
  src/platform/dos/dos_backend.cpp
  PROPERTIES COMPILE_OPTIONS "-O2;-mtune=generic")
dos_program(gridgen_dos GRIDGEN.COM src/dos_main.cpp ${GRIDGEN_CORE_SOURCES} ${DOS_BACKEND_SOURCES})
include(cmake/Packaging.cmake)

if(GRIDGEN_TESTS)
  add_library(gridgen_dos_tool STATIC tests/dos/tool.cpp tests/dos/tool_hooks.S)
  target_link_libraries(gridgen_dos_tool PUBLIC gridgen_dos_start)
  dos_program(dos_clock CLOCK.COM tests/dos/clock.cpp)
  dos_program(dos_crit24 CRIT24.COM tests/dos/crit24.cpp)
  dos_program(dos_screen SCREEN.COM tests/dos/screen.cpp)
  dos_program(dos_reader READER.COM tests/dos/reader.cpp)
  dos_program(dos_state STATE.COM tests/dos/state.cpp)
  dos_program(dos_room ROOM.COM tests/dos/room.cpp)
  foreach(tool dos_clock dos_crit24 dos_screen dos_reader dos_state dos_room)
    target_link_libraries(${tool} PRIVATE gridgen_dos_tool)
  endforeach()
  # The bench's yardstick (bench/dos): the plainest C program writing the
  # same month, checked by the tests to write it.
  enable_language(C)
  dos_program(dos_baseline BASELINE.COM bench/dos_baseline.c)
  # Compiled for speed, and tuned as gridgen's draw is (one IMUL a step).
  set_source_files_properties(bench/dos_baseline.c PROPERTIES COMPILE_OPTIONS "-O2;-mtune=generic")
  set_target_properties(dos_baseline PROPERTIES LINKER_LANGUAGE CXX C_STANDARD 11 C_EXTENSIONS OFF)
  dos_program(dos_timer TIMER.COM bench/dos_timer.cpp)
  target_link_libraries(dos_timer PRIVATE gridgen_dos_tool)
endif()

if(GRIDGEN_TESTS)
  enable_testing()
  find_program(DOSBOX dosbox REQUIRED)
  find_program(NODE node REQUIRED)
  find_program(NPM npm REQUIRED)
  find_program(MCOPY mcopy REQUIRED)
  find_program(MKFS_FAT mkfs.fat PATHS /usr/sbin /sbin REQUIRED)
  find_package(Python3 REQUIRED COMPONENTS Interpreter)
  # DOSBox-X: the npm package "emulators" at the version the lock file
  # pins, installed into the build tree.
  set(DOS_NPM_DIR ${CMAKE_BINARY_DIR}/npm)
  add_custom_command(
    OUTPUT ${DOS_NPM_DIR}/node_modules/emulators/package.json
    COMMAND ${CMAKE_COMMAND} -E make_directory ${DOS_NPM_DIR}
    COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/tests/dos/package.json
            ${CMAKE_SOURCE_DIR}/tests/dos/package-lock.json ${DOS_NPM_DIR}
    COMMAND ${CMAKE_SOURCE_DIR}/tools/heartbeat "Still downloading DOSBox-X"
            ${NPM} ci --prefix ${DOS_NPM_DIR} --no-audit --no-fund --loglevel=error
    COMMAND ${CMAKE_COMMAND} -E touch ${DOS_NPM_DIR}/node_modules/emulators/package.json
    DEPENDS tests/dos/package.json tests/dos/package-lock.json
    COMMENT "Downloading DOSBox-X (npm package emulators, about 20 MB unpacked) from the npm registry"
    VERBATIM)
  add_custom_target(dos_dosbox_x ALL DEPENDS ${DOS_NPM_DIR}/node_modules/emulators/package.json)
  # One emulator session for each group of checks; the floppy images and
  # the pipe only DOSBox-X can show.
  # The time limits are about five times a group's time on a busy machine of
  # two processors; DOSBox-X starts a session for each run.
  foreach(group MonthTest BaselineTest ScreenTest RedirectedOutputTest LeftBehindTest ReadOnlyDriveTest DosVersionTest
                CriticalErrorTest DeepFolderTest HelpTest SameFileAndFullRootTest DeviceHandlesTest)
    add_test(NAME dos_${group}
      COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tests/dos/dos_tests.py ${CMAKE_BINARY_DIR} dosbox ${group})
    set_tests_properties(dos_${group} PROPERTIES TIMEOUT 120)
  endforeach()
  foreach(group MonthTest BaselineTest ScreenTest RedirectedOutputTest LeftBehindTest ReadOnlyDriveTest DosVersionTest
                CriticalErrorTest DeepFolderTest HelpTest SameFileAndFullRootTest DeviceHandlesTest FloppyTest PipeTest)
    add_test(NAME dosbox_x_${group}
      COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tests/dos/dos_tests.py ${CMAKE_BINARY_DIR} dosbox-x ${group})
    set_tests_properties(dosbox_x_${group} PROPERTIES TIMEOUT 300)
  endforeach()
  # The memory need once, under DOSBox 0.74: the block the program gets is
  # ROOM.COM's doing, the same under either emulator.
  add_test(NAME dos_MemoryNeedTest
    COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tests/dos/dos_tests.py ${CMAKE_BINARY_DIR} dosbox MemoryNeedTest)
  set_tests_properties(dos_MemoryNeedTest PROPERTIES TIMEOUT 120)
  # The release ZIP is made and checked once; its program runs under DOSBox.
  add_test(NAME dos_ReleaseZipTest
    COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tests/dos/dos_tests.py ${CMAKE_BINARY_DIR} dosbox ReleaseZipTest)
  set_tests_properties(dos_ReleaseZipTest PROPERTIES TIMEOUT 120)
endif()
