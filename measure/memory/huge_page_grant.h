// Whether the kernel really backs a tool's blocks with transparent huge
// pages: read back from what it reports, never assumed from the advice.
#pragma once

#include <cstdint>
#include <string>

// The selected mode in the text of /sys/kernel/mm/transparent_hugepage/enabled
// ("always [madvise] never" gives "madvise"); empty when none is marked.
std::string selected_huge_page_mode(const std::string &enabled_text);

// This kernel's mode; empty when it offers no transparent huge pages at all.
std::string huge_page_mode();

// True when transparent huge pages are disabled for this process alone
// (prctl(PR_SET_THP_DISABLE), "THP_enabled: 0" in /proc/self/status).
bool huge_pages_disabled_for_process();

// AnonHugePages of the mapping holding `address`, in bytes, from
// /proc/self/smaps; 0 when no mapping holds it.
std::uint64_t huge_page_bytes_at(const void *address);

// AnonHugePages of the whole process, in bytes, from /proc/self/smaps_rollup.
std::uint64_t process_huge_page_bytes();

struct HugePageGrant {
    std::uint64_t probe_bytes = 0; // size of the block tried
    std::uint64_t huge_bytes = 0;  // of it, backed by huge pages
    std::string refusal;           // why none were granted; empty when some were

    bool granted() const { return huge_bytes != 0; }
};

// Allocates a block on huge pages, as a tool asking for them does, writes it,
// reads back how much of it the kernel put in huge pages, and frees it.
HugePageGrant probe_huge_pages();

// The context's sentence: asked or not, and what the kernel granted.
std::string describe_huge_pages(bool asked, const HugePageGrant &grant);
