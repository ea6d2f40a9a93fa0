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
set(DOS_BACKEND_SOURCES src/platform/dos/dos_platform.cpp src/platform/dos/dos_handlers.S)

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

dos_program(gridgen_dos GRIDGEN.COM src/dos_main.cpp ${GRIDGEN_CORE_SOURCES} ${DOS_BACKEND_SOURCES})
include(cmake/Packaging.cmake)

if(GRIDGEN_TESTS)
  add_library(gridgen_dos_tool STATIC tests/dos/tool.cpp tests/dos/tool_hooks.S)
  target_link_libraries(gridgen_dos_tool PUBLIC gridgen_dos_start)
  dos_program(dos_clock CLOCK.COM tests/dos/clock.cpp)
  dos_program(dos_crit24 CRIT24.COM tests/dos/crit24.cpp)
  dos_program(dos_screen SCREEN.COM tests/dos/screen.cpp)
  foreach(tool dos_clock dos_crit24 dos_screen)
    target_link_libraries(${tool} PRIVATE gridgen_dos_tool)
  endforeach()
endif()

if(GRIDGEN_TESTS)
  enable_testing()
  find_program(DOSBOX dosbox REQUIRED)
  find_package(Python3 REQUIRED COMPONENTS Interpreter)
  # One DOSBox session for each group of checks.
  foreach(group MonthTest ScreenTest RedirectedOutputTest ReadOnlyDriveTest DosVersionTest CriticalErrorTest
                DeepFolderTest HelpTest ReleaseZipTest)
    add_test(NAME dos_${group}
      COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tests/dos/dos_tests.py ${CMAKE_BINARY_DIR} ${group})
  endforeach()
endif()
