// Calls into DOS and the BIOS with a register block.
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

