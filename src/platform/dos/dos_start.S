// Start-up of a DOS .COM program. DOS has loaded the image at offset 100h
// with CS = DS = ES = SS = the program segment prefix. Before any compiled
// code runs: check that the segment holds the image, its zeroed data and
// the stack; move the stack to its own place; zero the data; run the static
// constructors. Then dos_main, which never returns.
//
// The compiled code is 32-bit code running in real mode (the compiler's
// -m16): calls push 4-byte return addresses, and the upper half of ESP must
// stay zero.
        .code16
        .section .text.start, "ax"
        .globl _start
_start:
        cld
        // PSP:0002 holds the first segment past the memory DOS gave us.
        movw    0x0002, %ax
        movw    %cs, %bx
        subw    %bx, %ax
        cmpw    $__memory_paragraphs, %ax
        jae     1f
        movw    $0x4000, %ax        // write to standard output
        movw    $1, %bx
        movw    $no_stack_text_end - no_stack_text, %cx
        movw    $no_stack_text, %dx
        int     $0x21
        movw    $0x4CFF, %ax
        int     $0x21
1:
        cli
        movw    %cs, %ax
        movw    %ax, %ss
        movl    $__stack_top, %esp
        sti
        xorl    %ebp, %ebp

        // Zero the data that has no place in the file.
        movw    $__bss_start, %di
        movw    $__bss_end, %cx
        subw    %di, %cx
        xorb    %al, %al
        rep stosb

        // Static constructors, in table order.
        movl    $__init_array_start, %esi
2:      cmpl    $__init_array_end, %esi
        jae     3f
        pushl   %esi
        calll   *(%esi)
        popl    %esi
        addl    $4, %esi
        jmp     2b
3:
        calll   dos_main
        // dos_main does not return; should it, end with 255.
        movw    $0x4CFF, %ax
        int     $0x21

        .section .rodata
no_stack_text:
        .ascii  "Out of stack space"
no_stack_text_end:
