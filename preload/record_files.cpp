#include "preload/record_files.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <limits.h>
#include <unistd.h>

namespace {

// write(2) through a buffer: no stdio stream, so nothing of the program's
// own output state is touched at exit.
class RecordFile {
public:
    explicit RecordFile(const char *path)
    {
        // O_NONBLOCK: opening a FIFO nobody reads must fail, not hang the
        // exiting program. Writes then block as usual.
        descriptor_ = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0644);
        if (descriptor_ < 0) {
            error_ = errno;
            return;
        }
        fcntl(descriptor_, F_SETFL, fcntl(descriptor_, F_GETFL) & ~O_NONBLOCK);
    }
    ~RecordFile()
    {
        if (descriptor_ >= 0) close(descriptor_);
    }
    RecordFile(const RecordFile &) = delete;
    RecordFile &operator=(const RecordFile &) = delete;

    void append(const char *text, std::size_t length)
    {
        for (std::size_t i = 0; i < length; ++i) {
            if (used_ == sizeof buffer_) flush();
            buffer_[used_++] = text[i];
        }
    }

    // 0 when everything reached the file, else the errno of the failure.
    int finish()
    {
        flush();
        if (descriptor_ >= 0 && close(descriptor_) != 0 && error_ == 0) error_ = errno;
        descriptor_ = -1;
        return error_;
    }

private:
    void flush()
    {
        std::size_t done = 0;
        while (error_ == 0 && done < used_) {
            const ssize_t n = write(descriptor_, buffer_ + done, used_ - done);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                error_ = n < 0 ? errno : EIO;
                break;
            }
            done += static_cast<std::size_t>(n);
        }
        used_ = 0;
    }

    int descriptor_ = -1;
    int error_ = 0;
    std::size_t used_ = 0;
    char buffer_[16384];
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
    const std::uint64_t calls = total_calls(counts);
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
    return write_one(path, counts, write_distribution, error, error_size) &&
           write_one(large_path, counts, write_large_buckets, error, error_size);
}
