/* Layout of a DOS .COM image: one 64 KB segment shared by code, data and
   stack, loaded by DOS at offset 100h after the program segment prefix.
   Code, constant data, data and the constructor table are in the file; the
   zeroed data and the stack follow it in memory only. */
OUTPUT_FORMAT("elf32-i386")
OUTPUT_ARCH(i386)
ENTRY(_start)

/* The run's deepest calls hold the file's full name, 4 KB, on the stack. */
STACK_SIZE = 0x3000;

SECTIONS
{
  . = 0x100;
  .text : {
    KEEP(*(.text.start))
    *(.text .text.*)
  }
  .rodata : { *(.rodata .rodata.*) }
  .init_array : {
    __init_array_start = .;
    KEEP(*(SORT_BY_INIT_PRIORITY(.init_array.*) SORT_BY_INIT_PRIORITY(.ctors.*)))
    KEEP(*(.init_array .ctors))
    __init_array_end = .;
  }
  .data : { *(.data .data.*) }
  __image_end = .;

  .bss (NOLOAD) : ALIGN(4) {
    __bss_start = .;
    *(.bss .bss.* COMMON)
    . = ALIGN(4);
    __bss_end = .;
  }
  .stack (NOLOAD) : ALIGN(16) {
    . += STACK_SIZE;
    __stack_top = .;
  }
  /* Paragraphs from the start of the segment to the top of the stack. */
  __memory_paragraphs = (__stack_top + 15) / 16;

  ASSERT(__stack_top <= 0xFFF0, "the program does not fit in one 64 KB segment")
  ASSERT(STACK_SIZE >= 0x1000, "the stack needs at least 4 KB")

  /DISCARD/ : {
    *(.comment) *(.note*) *(.eh_frame*) *(.gcc_except_table*)
    *(.fini_array*) *(.dtors*)
  }
}
