// Which copy variant suits this processor.
#pragma once

#include "copylib/copy_function.h"

// Initialises the non-temporal threshold, then picks the variant for this
// processor without binding or calling it.
CopyFunction select_copy_variant();
