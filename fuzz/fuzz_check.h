// What a fuzz target does when an input breaks a promise: it throws a
// FuzzFinding naming the broken promise. The libFuzzer entry turns it into
// a crash (which libFuzzer records with its input); the replay test turns it
// into a test failure with the same message.
#pragma once

#include <sstream>
#include <stdexcept>
#include <string>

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

// Checks a promise; the message parts are formatted only when it is broken.
#define FUZZ_CHECK(condition, ...)                                                                                     \
    do {                                                                                                               \
        if (!(condition)) report_finding("broken: " #condition ": ", __VA_ARGS__);                                     \
    } while (false)
