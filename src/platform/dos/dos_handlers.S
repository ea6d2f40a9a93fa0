// The handlers gridgen puts on DOS's interrupts while it runs, and the DOS
// call that a critical error can abandon.
        .code16

#include "platform/dos/dos_macros.inc"

// A DOS call during which a disk or device failure abandons the request:
// the critical-error handler comes back here, on this stack, and the call
// answers 20000h. It takes AX, BX, CX, DX and SI, all that the file calls
// need (the writes, the opens, the close, the drive's free space and
// folder), loaded straight: no register block to fill and read back.
// Otherwise it answers AX in bits 0-15, with bit 16 set when DOS answered
// with carry (AX is then the error code).
        .globl  dos_call_guarded
dos_call_guarded:
        SAVE_CALLER
        movl    %esp, critical_resume_sp
        movb    $1, critical_armed
        movl    24(%esp), %eax
        movl    28(%esp), %ebx
        movl    32(%esp), %ecx
        movl    36(%esp), %edx
        movl    40(%esp), %esi
        int     $0x21
        movb    $0, critical_armed
        movzwl  %ax, %eax           // keeps the carry
        jnc     1f
        orl     $0x10000, %eax
1:      RESTORE_CALLER
        retl

// The call answers 20000h when a critical error abandoned the request.
critical_resume:
        movb    $0, critical_armed
        RESTORE_CALLER
        movl    $0x20000, %eax
        retl

// INT 24h. DOS passes the failure in AH (bit 7: not a disk read/write
// failure), AL (drive), DI (code) and BP:SI (the device's header).
        .globl  critical_error_handler
critical_error_handler:
        cmpb    $0, %cs:critical_ignore
        je      1f
        movb    $0, %al             // ignore: the disk reset goes on
        iret
1:      cmpb    $0, %cs:critical_armed
        jne     2f
        movb    $3, %al             // no call of ours to resume: fail it
        iret
2:      movw    %ax, %cs:critical_ax
        movw    %di, %cs:critical_di
        movw    %bp, %es
        movw    %es:4(%si), %bx
        movw    %bx, %cs:critical_attribute
        // Never back into DOS: our own stack and segments, then the call
        // that made the request.
        movw    %cs, %ax
        movw    %ax, %ss
        movl    %cs:critical_resume_sp, %esp
        movw    %ax, %ds
        movw    %ax, %es
        sti
        cld
        jmp     critical_resume

// INT 23h: Ctrl-C and Ctrl-Break do nothing.
        .globl  ctrl_c_handler
ctrl_c_handler:
        iret

// INT 00h and INT 04h: a divide error or an overflow trap. The program
// never raises them; should one come, the program ends on a fresh stack.
        .globl  processor_trap_handler
processor_trap_handler:
        movw    %cs, %ax
        movw    %ax, %ss
        movl    $__stack_top, %esp
        movw    %ax, %ds
        movw    %ax, %es
        sti
        cld
        calll   dos_processor_trap
1:      hlt
        jmp     1b

        .section .bss
        .globl  critical_ignore, critical_ax, critical_di, critical_attribute
critical_resume_sp:     .long 0
critical_armed:         .byte 0
critical_ignore:        .byte 0
critical_ax:            .word 0
critical_di:            .word 0
critical_attribute:     .word 0
