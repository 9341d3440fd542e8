// The threshold text (COPYLIB_NONTEMPORAL_THRESHOLD) against the byte-count
// spelling: digits, then at most one K, M or G in either case, not 0; every
// other text refused, with the verdict the documentation gives for it. And
// the byte-count reader itself, both forms, with 0 refused and accepted.
#include <string>

#include "copylib/processor/threshold_text.h"
#include "fuzz/byte_count_reference.h"
#include "fuzz/fuzz_check.h"
#include "fuzz/fuzz_input.h"
#include "fuzz/fuzz_targets.h"

int fuzz_threshold_text(const std::uint8_t *data, std::size_t size)
{
    // What an environment variable or argument can hold: text up to a zero byte.
    const std::string text = FuzzInput(data, size).text_piece();
    const ThresholdText read = parse_threshold_text(text.c_str());
    const ThresholdText expected = expected_byte_count(text, ZeroBytes::refused);
    FUZZ_CHECK(read.verdict == expected.verdict, quoted(text), " read with verdict ", static_cast<int>(read.verdict),
               " (", threshold_text_verdict_phrase(read.verdict), "), expected ", static_cast<int>(expected.verdict),
               " (", threshold_text_verdict_phrase(expected.verdict), ")");
    FUZZ_CHECK(read.bytes == expected.bytes, quoted(text), " read as ", read.bytes, " bytes, expected ",
               expected.bytes);
    const bool has_phrase = *threshold_text_verdict_phrase(read.verdict) != '\0';
    FUZZ_CHECK(has_phrase == (read.verdict != ThresholdTextVerdict::accepted), quoted(text),
               ": a refusal must say why, an acceptance must not");
    // The reader behind it, on the same text as a view and as a C string.
    for (const ZeroBytes zero : {ZeroBytes::refused, ZeroBytes::accepted}) {
        const ByteCount expected_count = expected_byte_count(text, zero);
        for (const ByteCount count : {parse_byte_count(std::string_view(text), zero), parse_byte_count(text.c_str(), zero)}) {
            FUZZ_CHECK(count.verdict == expected_count.verdict && count.bytes == expected_count.bytes, quoted(text),
                       " read as a byte count with verdict ", static_cast<int>(count.verdict), " and ", count.bytes,
                       " bytes, expected ", static_cast<int>(expected_count.verdict), " and ", expected_count.bytes,
                       zero == ZeroBytes::accepted ? " (0 accepted)" : " (0 refused)");
        }
    }
    return 0;
}
