#include "preload/record_files.h"

#include <cstdio>
#include <cstring>
#include <limits.h>

#include "files/replace_file.h"

namespace {

// A buffer in front of the file: no stdio stream, so nothing of the
// program's own output state is touched at exit. The file appears whole at
// the end or not at all (files/replace_file.h).
class RecordFile {
public:
    explicit RecordFile(const char *path) : file_(path, 0644) {}

    void append(const char *text, std::size_t length)
    {
        for (std::size_t i = 0; i < length; ++i) {
            // A full buffer is written only when another byte arrives, so the last bytes wait for
            // finish.
            if (used_ == sizeof buffer_) flush();
            buffer_[used_++] = text[i];
        }
    }

    // 0 when everything reached the file, else the errno of the failure.
    int finish()
    {
        flush();
        return file_.commit();
    }

private:
    void flush()
    {
        file_.write(buffer_, used_);
        used_ = 0;
    }

    ReplacingFile file_;
    std::size_t used_ = 0;
    char buffer_[8192]; // small: this runs on the stack of whichever thread exits
};

std::uint64_t total_calls(const CopySizeCounts &counts)
{
    std::uint64_t calls = 0;
    for (const std::uint64_t count : counts.exact) calls += count;
    for (const std::uint64_t count : counts.large) calls += count;
    return calls;
}

void write_distribution(RecordFile &file, const CopySizeCounts &counts)
{
    // Large calls are in the divisor but not on the line: three calls of size 8 and one of 100000
    // give 0.75 at position 8, and the line sums to 0.75.
    const std::uint64_t calls = total_calls(counts);
    // Drops the zeros after the largest size seen. With no exact calls end reaches 0, so nothing
    // is divided and the line is empty.
    std::uint64_t end = largest_exact_size + 1;
    while (end > 0 && counts.exact[end - 1] == 0) --end;
    char number[32];
    for (std::uint64_t size = 0; size < end; ++size) {
        const double probability = static_cast<double>(counts.exact[size]) / static_cast<double>(calls);
        const int length = std::snprintf(number, sizeof number, size == 0 ? "%g" : ",%g", probability);
        file.append(number, static_cast<std::size_t>(length));
    }
    file.append("\n", 1);
}

void write_large_buckets(RecordFile &file, const CopySizeCounts &counts)
{
    char line[64];
    for (int bucket = 0; bucket < large_bucket_count; ++bucket) {
        if (counts.large[bucket] == 0) continue;
        // Five calls in bucket 16 give "65537,5".
        const int length = std::snprintf(line, sizeof line, "%llu,%llu\n",
                                         static_cast<unsigned long long>(large_bucket_lower_bound(bucket)),
                                         static_cast<unsigned long long>(counts.large[bucket]));
        file.append(line, static_cast<std::size_t>(length));
    }
}

template <typename Writer>
bool write_one(const char *path, const CopySizeCounts &counts, Writer writer, char *error, std::size_t error_size)
{
    RecordFile file(path);
    writer(file, counts);
    const int failure = file.finish();
    if (failure == 0) return true;
    std::snprintf(error, error_size, "cannot write the copy-size record %s: %s", path, std::strerror(failure));
    return false;
}

} // namespace

const char *record_suffix(CallFamily family)
{
    switch (family) {
    case CallFamily::copy: return "";
    case CallFamily::move: return ".move";
    case CallFamily::set: return ".set";
    case CallFamily::compare: return ".compare";
    }
    return "";
}

bool write_record_files(const CopySizeCounts &counts, const char *path, char *error, std::size_t error_size)
{
    char large_path[PATH_MAX + 32]; // room for a family suffix and ".large"
    std::snprintf(large_path, sizeof large_path, "%s.large", path);
    // The second file is not tried when the first fails, so error describes the first failure.
    return write_one(path, counts, write_distribution, error, error_size) &&
           write_one(large_path, counts, write_large_buckets, error, error_size);
}
