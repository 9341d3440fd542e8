#pragma once

#include <cstdint>
#include <string>

// The shortest exact spelling in the library's own suffixes: "256K", "16M",
// "2G"; plain bytes when no suffix divides the size.
std::string size_text(std::uint64_t size);
