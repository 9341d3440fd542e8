/*
 * Learns from the kernel's text files whether transparent huge pages back this process's memory,
 * and puts the answer into words. The probe maps a block, writes it, reads back what its mapping
 * received, and looks for a cause only when nothing was granted. A file that cannot be opened
 * yields no lines, so the readers then answer with an empty mode, false or 0 instead of failing.
 */
#include "measure/memory/huge_page_grant.h"

#include <cstring>
#include <fstream>
#include <sstream>

#include "measure/memory/block_memory.h"

namespace {

constexpr const char *enabled_path = "/sys/kernel/mm/transparent_hugepage/enabled";
constexpr std::uint64_t probe_size = 2 * huge_page_size;
constexpr std::uint64_t kib = 1024;

// The number after the colon of a "Key:   1234 kB" line.
std::uint64_t line_value(const std::string &line)
{
    // Extraction skips the blanks and stops before the unit; text without a number gives 0.
    std::istringstream fields(line.substr(line.find(':') + 1));
    std::uint64_t value = 0;
    fields >> value;
    return value;
}

bool starts_with(const std::string &line, const char *key)
{
    // Searching backwards from position 0 can match only at the start, so the rest of the line is
    // not scanned.
    return line.rfind(key, 0) == 0;
}

// A mapping's first line: "7f0000000000-7f0000400000 rw-p ...".
bool mapping_holds(const std::string &line, std::uintptr_t address)
{
    std::uintptr_t start = 0;
    std::uintptr_t end = 0;
    char dash = 0;
    std::istringstream fields(line);
    fields >> std::hex >> start >> dash >> end;
    // The end is exclusive: 7f0000400000 in the example above belongs to the next mapping, if
    // there is one.
    return fields && dash == '-' && start <= address && address < end;
}

bool is_mapping_line(const std::string &line)
{
    const std::size_t dash = line.find('-');
    // The first character that is not a lower-case hex digit must be the dash. An attribute line
    // such as "AnonHugePages: 0 kB" has no dash and is turned down.
    return dash != std::string::npos && dash > 0 && line.find(':') > dash &&
           line.find_first_not_of("0123456789abcdef") == dash;
}

std::string refusal_reason(const HugePageGrant &grant, int advice_error)
{
    // Causes are tried from the widest to the narrowest: kernel, system setting, process, this
    // block's advice. The first that holds is reported, since it alone explains the refusal; the
    // last text states just what was observed.
    const std::string mode = huge_page_mode();
    if (mode.empty()) return std::string("this kernel offers no transparent huge pages (no ") + enabled_path + ")";
    if (mode == "never") return std::string("transparent huge pages are off (") + enabled_path + ": never)";
    if (huge_pages_disabled_for_process()) {
        return "transparent huge pages are disabled for this process (THP_enabled: 0 in /proc/self/status)";
    }
    if (advice_error != 0) return std::string("madvise(MADV_HUGEPAGE) failed: ") + std::strerror(advice_error);
    return "the kernel put none of a " + std::to_string(grant.probe_bytes / kib) +
           " kB probe block in huge pages (AnonHugePages: 0)";
}

} // namespace

std::string selected_huge_page_mode(const std::string &enabled_text)
{
    // The kernel brackets the mode in force: "always [madvise] never" has its brackets at 7 and
    // 15, so 7 characters from 8 give "madvise".
    const std::size_t open = enabled_text.find('[');
    const std::size_t close = enabled_text.find(']', open);
    if (open == std::string::npos || close == std::string::npos) return {};
    return enabled_text.substr(open + 1, close - open - 1);
}

std::string huge_page_mode()
{
    std::ifstream file(enabled_path);
    std::string text;
    std::getline(file, text);
    return selected_huge_page_mode(text);
}

bool huge_pages_disabled_for_process()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        // A value of 0 means disabled. Without the line nothing is known to be disabled, and the
        // answer is false.
        if (starts_with(line, "THP_enabled:")) return line_value(line) == 0;
    }
    return false;
}

std::uint64_t huge_page_bytes_at(const void *address)
{
    const auto wanted = reinterpret_cast<std::uintptr_t>(address);
    std::ifstream smaps("/proc/self/smaps");
    // Holds from one mapping's first line to the next, tying attribute lines to their mapping. The
    // figure returned is for the entire mapping around the address, not for a single page.
    bool inside = false;
    for (std::string line; std::getline(smaps, line);) {
        if (is_mapping_line(line)) {
            inside = mapping_holds(line, wanted);
        } else if (inside && starts_with(line, "AnonHugePages:")) {
            return line_value(line) * kib;
        }
    }
    return 0;
}

std::uint64_t process_huge_page_bytes()
{
    // The rollup file sums all mappings of the process, so its one matching line is the total.
    std::ifstream rollup("/proc/self/smaps_rollup");
    for (std::string line; std::getline(rollup, line);) {
        if (starts_with(line, "AnonHugePages:")) return line_value(line) * kib;
    }
    return 0;
}

HugePageGrant probe_huge_pages()
{
    HugePageGrant grant;
    {
        // The block must outlive the reading of smaps and of its advice error; the scope then
        // frees it before the grant is returned.
        const BlockMemory probe(probe_size, PageKind::huge);
        // Anonymous memory gets its pages on first write; unwritten, the probe would show no huge
        // pages whatever the settings.
        std::memset(probe.data(), 1, probe_size);
        grant.probe_bytes = probe_size;
        grant.huge_bytes = huge_page_bytes_at(probe.data());
        if (!grant.granted()) grant.refusal = refusal_reason(grant, probe.advice_error());
    }
    return grant;
}

std::string describe_huge_pages(bool asked, const HugePageGrant &grant)
{
    if (!asked) return "not asked: blocks on ordinary pages";
    if (!grant.granted()) return "asked; refused: " + grant.refusal + "; blocks on ordinary pages";
    // The sizes come from the earlier probe, while the mode is read afresh here. A fully backed
    // probe reads "4096 of 4096 kB".
    return "asked; granted: " + std::to_string(grant.huge_bytes / kib) + " of " +
           std::to_string(grant.probe_bytes / kib) +
           " kB of a probe block in huge pages (AnonHugePages; transparent_hugepage/enabled: " + huge_page_mode() +
           ")";
}
