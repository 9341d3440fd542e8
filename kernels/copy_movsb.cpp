#include "kernels/copy_movsb.h"

extern "C" void *copy_movsb(void *destination, const void *source, uint64_t count)
{
    // The direction flag is clear on entry (both ABIs guarantee it), so the
    // bytes go in ascending order.
    void *string_destination = destination;
    asm volatile("rep movsb"
                 : "+D"(string_destination), "+S"(source), "+c"(count)
                 :
                 : "memory");
    return destination;
}
