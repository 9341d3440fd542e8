// Reading the non-temporal threshold from text: a byte count (the shared
// spelling, copylib/settings/byte_count_text.h) of at least one byte.
#pragma once

#include <cstdint>

#include "copylib/settings/byte_count_text.h"

// `zero` here: 0 is the library's "no threshold set", never a threshold.
using ThresholdTextVerdict = ByteCountVerdict;
using ThresholdText = ByteCount;

// Reads only the text; no allocation, no library call, so the copy library
// can use it on fast_copy's first call.
ThresholdText parse_threshold_text(const char *text);

// What a verdict means, as a phrase ("has a suffix other than K, M or G");
// "" for accepted.
const char *threshold_text_verdict_phrase(ThresholdTextVerdict verdict);
