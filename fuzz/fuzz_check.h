// What a fuzz target does when an input breaks a promise: it throws a
// FuzzFinding naming the broken promise. The libFuzzer entry turns it into
// a crash (which libFuzzer records with its input); the replay test turns it
// into a test failure with the same message.
#pragma once

#include <cstdio>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>

class FuzzFinding : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

// Builds the finding's message from any streamable parts.
template <class... Parts>
[[noreturn]] void report_finding(const Parts &...parts)
{
    std::ostringstream message;
    (message << ... << parts);
    throw FuzzFinding(message.str());
}

// Text from an input for a message: quoted, bytes outside printable ASCII
// as \xNN, and cut after 160 bytes with the full length given.
inline std::string quoted(std::string_view text)
{
    constexpr std::size_t shown = 160;
    std::string out = "'";
    for (const char c : text.substr(0, shown)) {
        if (c >= ' ' && c <= '~' && c != '\\') {
            out += c;
        } else {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", static_cast<unsigned char>(c));
            out += escaped;
        }
    }
    out += "'";
    if (text.size() > shown) out += "... (" + std::to_string(text.size()) + " bytes)";
    return out;
}

// Checks a promise; the message parts are formatted only when it is broken.
#define FUZZ_CHECK(condition, ...)                                                                                     \
    do {                                                                                                               \
        if (!(condition)) report_finding("broken: " #condition ": ", __VA_ARGS__);                                     \
    } while (false)
