// Calls into DOS and the BIOS with a register block, and the one BIOS call
// a run makes every day without one.
        .code16

#include "platform/dos/dos_macros.inc"

.macro INTERRUPT_FUNCTION number
        .section .text.interrupt_\number, "ax"
        .globl  interrupt_\number
interrupt_\number:
        SAVE_CALLER
        movl    24(%esp), %ebp
        CALL_INTERRUPT \number
        RESTORE_CALLER
        retl
.endm

INTERRUPT_FUNCTION 0x10
INTERRUPT_FUNCTION 0x11
INTERRUPT_FUNCTION 0x16
INTERRUPT_FUNCTION 0x1a
INTERRUPT_FUNCTION 0x21


// The cursor's place (INT 10h, AH 02h) alone, for the run's moves: no
// register block to fill and read back. Takes BX (the page in BH) and DX
// (the row in DH, the column in DL).
        .section .text.bios_set_cursor, "ax"
        .globl  bios_set_cursor
bios_set_cursor:
        SAVE_CALLER
        movl    24(%esp), %ebx
        movl    28(%esp), %edx
        movb    $0x02, %ah
        int     $0x10
        RESTORE_CALLER
        retl
