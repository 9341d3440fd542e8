#include "bench/workloads/size_distribution.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <numeric>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string_view without_line_end(std::string_view text)
{
    // The two-character ending is tested first, or its carriage return would stay in the last
    // entry and make it no number. Only one line end is removed: a second one remains in the last
    // entry, which is then refused.
    if (text.ends_with("\r\n")) return text.substr(0, text.size() - 2);
    if (text.ends_with('\n')) return text.substr(0, text.size() - 1);
    return text;
}

std::string entry_name(std::uint64_t index)
{
    return "entry " + std::to_string(index) + " (size " + std::to_string(index) + ")";
}

// Why the field is not a probability; empty when it is one. The message is
// made only for a fault: a file of millions of entries reads at the speed of
// the number conversion.
std::string field_fault(std::string_view field, std::uint64_t index, double &value)
{
    const char *end = field.data() + field.size();
    const auto [stop, error] = std::from_chars(field.data(), end, value);
    // from_chars calls a number too small for any double out of range too;
    // it is a probability all the same, read as the C library rounds it (to
    // 0 or the least double). Too large a number stays refused.
    if (error == std::errc::result_out_of_range && stop == end) {
        // The copy supplies the terminating null that strtod needs and a string_view lacks.
        const double rounded = std::strtod(std::string(field).c_str(), nullptr);
        if (std::isfinite(rounded)) {
            // signbit also catches a tiny negative number that rounds to -0.0, which a comparison
            // with 0 would let through.
            if (std::signbit(rounded)) return entry_name(index) + " is negative: " + std::string(field);
            value = rounded;
            return {};
        }
    }
    // from_chars accepts "inf" and "nan" as numbers, hence the finiteness test; stop == end
    // refuses trailing characters, as in "0.5x".
    if (error == std::errc() && stop == end && std::isfinite(value) && value >= 0) return {};
    // An empty field also fails the conversion, so it must be told apart before the general
    // message.
    if (field.empty()) return entry_name(index) + " is empty";
    if (error != std::errc() || stop != end || !std::isfinite(value)) {
        return entry_name(index) + " is not a number: '" + std::string(field.substr(0, 32)) + "'";
    }
    return entry_name(index) + " is negative: " + std::string(field);
}

struct OpenFile {
    int descriptor;
    ~OpenFile()
    {
        if (descriptor >= 0) close(descriptor);
    }
};

std::string kind_of(mode_t mode)
{
    if (S_ISDIR(mode)) return "a directory";
    if (S_ISCHR(mode)) return "a character device";
    if (S_ISBLK(mode)) return "a block device";
    if (S_ISSOCK(mode)) return "a socket";
    return "not a regular file";
}

std::string too_large()
{
    return "is larger than the " + std::to_string(most_distribution_bytes) +
           " bytes a distribution file may have (32 bytes for each of its most entries)";
}

} // namespace

// A regular file, or a pipe (`--distribution=<(command)`) read up to the
// bound; nothing else, since a device such as /dev/zero never ends.
std::string read_distribution_file(const std::string &path, std::string &fault)
{
    // O_NONBLOCK: a FIFO with no writer must not hang the suite at its
    // start; it reads as empty instead.
    const OpenFile file{open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK)};
    const int descriptor = file.descriptor;
    if (descriptor < 0) {
        fault = std::string("cannot be opened: ") + std::strerror(errno);
        return {};
    }
    struct stat status {};
    if (fstat(descriptor, &status) != 0) {
        fault = std::string("cannot be read: ") + std::strerror(errno);
        return {};
    }
    if (!S_ISREG(status.st_mode) && !S_ISFIFO(status.st_mode)) {
        fault = "is " + kind_of(status.st_mode) + ", not a file of numbers";
        return {};
    }
    if (S_ISREG(status.st_mode) && static_cast<std::uint64_t>(status.st_size) > most_distribution_bytes) {
        fault = too_large();
        return {};
    }
    fcntl(descriptor, F_SETFL, fcntl(descriptor, F_GETFL) & ~O_NONBLOCK);
    std::string text;
    char buffer[1 << 16];
    for (;;) {
        const ssize_t got = read(descriptor, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            fault = std::string("cannot be read: ") + std::strerror(errno);
            return {};
        }
        if (got == 0) break;
        if (text.size() + static_cast<std::size_t>(got) > most_distribution_bytes) {
            fault = too_large();
            return {};
        }
        text.append(buffer, static_cast<std::size_t>(got));
    }
    return text;
}

DistributionReading parse_size_distribution(std::string_view text, std::string name)
{
    DistributionReading reading{{std::move(name), {}}, {}};
    const std::string_view line = without_line_end(text);
    if (line.empty()) {
        reading.fault = "is empty";
        return reading;
    }
    // Counted ahead of the parsing, so that the limit is enforced before reserve allocates
    // anything.
    const std::uint64_t entries = 1 + static_cast<std::uint64_t>(std::count(line.begin(), line.end(), ','));
    if (entries > most_distribution_entries) {
        reading.fault = "has " + std::to_string(entries) + " entries, more than the " +
                        std::to_string(most_distribution_entries) + " a distribution may have";
        return reading;
    }
    std::vector<double> &probabilities = reading.distribution.probabilities;
    probabilities.reserve(entries);
    std::size_t start = 0;
    for (std::uint64_t index = 0; index < entries; ++index) {
        // find gives npos for the last field, which min turns into the end of the line. For "1,2,"
        // there are three entries and the third starts at the end, so it is reported as empty.
        const std::size_t comma = std::min(line.find(',', start), line.size());
        double value = 0;
        reading.fault = field_fault(line.substr(start, comma - start), index, value);
        if (!reading.ok()) return reading;
        probabilities.push_back(value);
        start = comma + 1;
    }
    const double total = std::accumulate(probabilities.begin(), probabilities.end(), 0.0);
    // Every entry is at least 0 here, so a total of 0 means that all are, and the division below
    // would yield NaN.
    if (!(total > 0)) {
        reading.fault = "holds only zeros: no size has a probability";
        return reading;
    }
    // Finite entries can still add up to infinity, and dividing by that would turn each one into
    // 0.
    if (!std::isfinite(total)) {
        reading.fault = "has numbers whose sum exceeds the range of a double";
        return reading;
    }
    // Entries may thus be plain weights: "1,0,3" becomes 0.25, 0 and 0.75.
    for (double &probability : probabilities) probability /= total;
    return reading;
}

DistributionReading read_size_distribution(const std::string &path)
{
    std::string fault;
    const std::string text = read_distribution_file(path, fault);
    DistributionReading reading = fault.empty()
                                      ? parse_size_distribution(text, std::filesystem::path(path).stem().string())
                                      : DistributionReading{{}, fault};
    if (!reading.ok()) reading.fault = path + ": " + reading.fault;
    return reading;
}
