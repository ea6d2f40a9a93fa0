// The INT 21h hook of the test tools, and the EXEC call.
        .code16
#include "platform/dos/dos_macros.inc"

// Calls INT 24h as DOS does on a disk or device failure: the caller's
// registers on the stack under the handler's frame, the failure in AH, the
// drive in AL, the code in DI and the device header at BP:SI. The answer
// (if the handler returns at all) goes to \answer.
.macro RAISE_CRITICAL ah_value, code, header, answer
        pushw   %es
        pushw   %ds
        pushw   %bp
        pushw   %di
        pushw   %si
        pushw   %dx
        pushw   %cx
        pushw   %bx
        pushw   %ax
        movb    \ah_value, %ah
        movb    $2, %al
        movw    \code, %di
        movw    %cs, %bp
        movw    $\header, %si
        int     $0x24
        movb    %al, %cs:\answer
        popw    %ax
        popw    %bx
        popw    %cx
        popw    %dx
        popw    %si
        popw    %di
        popw    %bp
        popw    %ds
        popw    %es
.endm

        .section .text.hook, "ax"
        .globl  hook_int21
hook_int21:
        cmpb    $0, %cs:hook_clock_wanted
        je      1f
        cmpb    $0x2C, %ah
        jne     1f
        cmpb    $0, %cs:hook_clock_answer
        jne     4f
        cmpb    $0, %cs:hook_clock_seen
        jne     1f
        pushf
        lcall   *%cs:previous_int21
        movw    %cx, %cs:hook_clock_cx
        movw    %dx, %cs:hook_clock_dx
        movb    $1, %cs:hook_clock_seen
        iret
4:      movw    %cs:hook_clock_cx, %cx
        movw    %cs:hook_clock_dx, %dx
        xorb    %al, %al
        iret
1:      cmpb    $0, %cs:hook_crit_function
        je      chain
        cmpb    $0x0D, %ah
        jne     2f
        incb    %cs:hook_reset_calls
        RAISE_CRITICAL $0x39, $0x0000, disk_header, hook_reset_answer
        jmp     chain
2:      cmpb    %cs:hook_crit_function, %ah
        jne     chain
        cmpb    $0, %cs:hook_crit_raised
        jne     chain
        cmpw    $0xFFFF, %cs:hook_crit_handle
        je      3f
        cmpw    %cs:hook_crit_handle, %bx
        jne     chain
3:      movb    $1, %cs:hook_crit_raised
        cmpb    $0, %cs:hook_crit_returned
        jne     4f
        RAISE_CRITICAL %cs:hook_crit_ah, %cs:hook_crit_code, device_header, hook_crit_answer
        jmp     chain
        // The call answers with the code as its error: carry set, AX.
4:      movw    %cs:hook_crit_code, %ax
        pushw   %bp
        movw    %sp, %bp
        orw     $1, 6(%bp)
        popw    %bp
        iret
chain:
        ljmp    *%cs:previous_int21

        .globl  exec_program
exec_program:
        SAVE_CALLER
        movl    %esp, %cs:exec_saved_sp
        movl    24(%esp), %ebp
        movw    30(%ebp), %es
        movl    0(%ebp), %eax
        movl    4(%ebp), %ebx
        movl    12(%ebp), %edx
        int     $0x21
        cli
        movw    %cs, %bp
        movw    %bp, %ss
        movl    %cs:exec_saved_sp, %esp
        sti
        movw    %bp, %ds
        pushfl
        movl    28(%esp), %ebp
        movl    %eax, 0(%ebp)
        popl    32(%ebp)
        RESTORE_CALLER
        retl

        .section .data
        .globl  previous_int21, hook_clock_wanted, hook_clock_answer, hook_clock_cx, hook_clock_dx, hook_clock_seen
        .globl  hook_crit_function, hook_crit_handle, hook_crit_ah, hook_crit_code
        .globl  hook_crit_returned, hook_crit_attribute, hook_crit_raised, hook_crit_answer, hook_reset_calls, hook_reset_answer
        .balign 4
previous_int21:         .long 0
exec_saved_sp:          .long 0
hook_clock_cx:          .word 0
hook_clock_dx:          .word 0
hook_crit_handle:       .word 0xFFFF
hook_crit_code:         .word 0
hook_clock_wanted:      .byte 0
hook_clock_seen:        .byte 0
hook_clock_answer:      .byte 0
hook_crit_function:     .byte 0
hook_crit_ah:           .byte 0
hook_crit_raised:       .byte 0
hook_crit_returned:     .byte 0
hook_crit_answer:       .byte 0xFF
hook_reset_calls:       .byte 0
hook_reset_answer:      .byte 0xFF
        .balign 2
// Device headers as DOS passes them: the attribute word at offset 4
// (bit 15: a character device).
device_header:
        .long   -1
hook_crit_attribute:
        .word   0
        .word   0, 0
        .ascii  "CON     "
disk_header:
        .long   -1
        .word   0
        .word   0, 0
        .byte   1
        .ascii  "       "
