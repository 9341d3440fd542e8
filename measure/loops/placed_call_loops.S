/* placed_call_loop_K(copy, destination, source, count, calls): the ticks of
 * `calls` calls of copy(destination, source, count), from a loop whose
 * first instruction sits K * 8 bytes past a 64-byte boundary. Where the
 * caller's loop sits changes what a call of a few cycles costs by whole
 * cycles (the processor fetches and predicts by blocks of code), so a
 * ratio of two routines timed from one loop is one sample of that spread.
 * LFENCE before each reading of the counter, as read_timestamp does. */
#define PLACED_CALL_LOOP(K)                                                   \
    .p2align 6;                                                               \
    .globl placed_call_loop_##K;                                              \
    .type placed_call_loop_##K, @function;                                    \
placed_call_loop_##K:                                                         \
    push %rbx; push %rbp; push %r12; push %r13; push %r14; push %r15;         \
    sub $8, %rsp;                                                             \
    mov %rdi, %rbx; mov %rsi, %r12; mov %rdx, %r13; mov %rcx, %r14;           \
    mov %r8, %r15;                                                            \
    lfence; rdtsc; shl $32, %rdx; or %rax, %rdx; mov %rdx, %rbp;              \
    test %r15, %r15; jz 2f;                                                   \
    jmp 1f;                                                                   \
    .p2align 6;                                                               \
    .fill K * 8, 1, 0xcc;                                                     \
1:  mov %r12, %rdi; mov %r13, %rsi; mov %r14, %rdx; call *%rbx;               \
    sub $1, %r15; jnz 1b;                                                     \
2:  lfence; rdtsc; shl $32, %rdx; or %rdx, %rax; sub %rbp, %rax;              \
    add $8, %rsp;                                                             \
    pop %r15; pop %r14; pop %r13; pop %r12; pop %rbp; pop %rbx; ret;          \
    .size placed_call_loop_##K, .-placed_call_loop_##K

    .text
PLACED_CALL_LOOP(0)
PLACED_CALL_LOOP(1)
PLACED_CALL_LOOP(2)
PLACED_CALL_LOOP(3)
PLACED_CALL_LOOP(4)
PLACED_CALL_LOOP(5)
PLACED_CALL_LOOP(6)
PLACED_CALL_LOOP(7)

    .section .note.GNU-stack,"",@progbits
