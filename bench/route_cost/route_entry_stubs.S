/* Entries in front of copy_medium_avx512 that each add one thing to the
 * route a tuned entry takes to it: a jump, a loaded test, the short path's
 * two tests. Every path ends in copy_medium_avx512, which copies any count,
 * so each stub is an exact copy routine. Blocks start on 64-byte
 * boundaries, as the tuned entries' do. */
    .text

    .p2align 6
    .globl route_after_jump
    .type route_after_jump, @function
route_after_jump:
    jmp copy_medium_avx512@PLT
    .size route_after_jump, .-route_after_jump

/* The bound is all ones: the test is never taken. */
    .p2align 6
    .globl route_after_loaded_test
    .type route_after_loaded_test, @function
route_after_loaded_test:
    cmp route_stub_bound(%rip), %rdx
    jae 1f
    jmp copy_medium_avx512@PLT
1:
    jmp copy_medium_avx512@PLT
    .size route_after_loaded_test, .-route_after_loaded_test

/* As the tuned entries test a count above 128: both tests taken. */
    .p2align 6
    .globl route_after_short_path_tests
    .type route_after_short_path_tests, @function
route_after_short_path_tests:
    cmp $64, %rdx
    ja 1f
    jmp copy_medium_avx512@PLT
    .p2align 6
1:
    cmp $128, %rdx
    ja copy_medium_avx512@PLT
    jmp copy_medium_avx512@PLT
    .size route_after_short_path_tests, .-route_after_short_path_tests

    .data
    .p2align 3
route_stub_bound:
    .quad -1

    .section .note.GNU-stack,"",@progbits
