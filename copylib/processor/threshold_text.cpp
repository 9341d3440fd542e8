/*
 * Leaves parsing to parse_byte_count, with zero refused, and words the zero verdict itself; other
 * verdicts use the shared phrases.
 */
#include "copylib/processor/threshold_text.h"

ThresholdText parse_threshold_text(const char *text) { return parse_byte_count(text, ZeroBytes::refused); }

const char *threshold_text_verdict_phrase(ThresholdTextVerdict verdict)
{
    if (verdict == ThresholdTextVerdict::zero) return "is 0, which is no threshold (1 streams every large block)";
    return byte_count_verdict_phrase(verdict);
}
