#include "kernels/set_stosb.h"

extern "C" void *set_stosb(void *destination, int value, uint64_t count)
{
    // The direction flag is clear on entry (both ABIs guarantee it), so the
    // bytes go in ascending order; REP STOSB stores AL.
    void *string_destination = destination;
    asm volatile("rep stosb"
                 : "+D"(string_destination), "+c"(count)
                 : "a"(value)
                 : "memory");
    return destination;
}
