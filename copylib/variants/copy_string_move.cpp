// copy_string_move: the whole block in one REP MOVSB, the route a tuning
// plan gives the counts where the processor's string move wins. Kept here,
// not borrowed from the kernels: copylib stands alone.
#include "copylib/variants/variants.h"

extern "C" void *copy_string_move(void *destination, const void *source, uint64_t count)
{
    // The direction flag is clear on entry (both ABIs guarantee it), so the
    // bytes go in ascending order.
    void *string_destination = destination;
    asm volatile("rep movsb" : "+D"(string_destination), "+S"(source), "+c"(count) : : "memory");
    return destination;
}
