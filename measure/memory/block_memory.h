// Where every block the measuring tools copy comes from. By default
// page-aligned memory from the C++ allocator; with huge pages asked for, a
// mapping of its own, aligned to 2 MiB and advised to the kernel as one to
// back with transparent huge pages, so that large copies walk no 4 KiB page
// tables.
#pragma once

#include <cstdint>

inline constexpr std::uint64_t huge_page_size = 2 * 1024 * 1024;

enum class PageKind { ordinary, huge };

// The process's choice for blocks that do not name one (the suite's
// --huge_pages): applies to blocks allocated from then on. Off unless set.
void set_huge_pages(bool wanted);
bool huge_pages_wanted();

// `bytes` of untouched memory, owned until destroyed. Throws MemoryRefused
// (a std::bad_alloc) when there is none. The kernel's advice failing is not an error: whether
// huge pages came is read back afterwards (measure/memory/huge_page_grant.h).
class BlockMemory {
public:
    explicit BlockMemory(std::uint64_t bytes);
    BlockMemory(std::uint64_t bytes, PageKind pages);
    ~BlockMemory();
    BlockMemory(const BlockMemory &) = delete;
    BlockMemory &operator=(const BlockMemory &) = delete;

    unsigned char *data() const { return data_; }
    bool huge_pages() const { return mapped_ != 0; }
    // The error the kernel gave the advice, 0 when it took it or none was given.
    int advice_error() const { return advice_error_; }

private:
    unsigned char *data_;
    std::uint64_t mapped_; // bytes of the mapping; 0 for the allocator's memory
    int advice_error_ = 0;
};
