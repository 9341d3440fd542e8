/*
 * Gathers the facts that tell whether the running C library can be tuned, and turns them into a
 * refusal or an empty string. The loader's path comes from the program's own headers, the version
 * from a symbol looked up at run time.
 */
#include "tools/tune/libc/libc_identity.h"

#include <algorithm>
#include <dlfcn.h>
#include <elf.h>
#include <link.h>

std::string refusal_of_libc(const LibcFacts &facts, const std::vector<std::string> &keys)
{
    // The order matters: each test relies on the facts the earlier ones found present, so the
    // first missing fact gives the reason.
    if (facts.loader.empty()) return "this program is statically linked: no dynamic loader lists the C library's tunables";
    if (facts.version.empty()) return "the C library is not the GNU C library: it has no tunables to set";
    if (facts.list_status != 0 || facts.tunables.empty())
        return "the GNU C library " + facts.version + " does not list its tunables (" + facts.loader +
               " --list-tunables: 2.33 and later)";
    const bool any = std::any_of(keys.begin(), keys.end(),
                                 [&](const std::string &key) { return find_tunable(facts.tunables, key) != nullptr; });
    if (!any) return "the GNU C library " + facts.version + " lists none of the x86-64 string tunables";
    return "";
}

namespace {

int first_object_interpreter(dl_phdr_info *info, std::size_t, void *data)
{
    // Segment addresses are relative to where the program was loaded, hence the added base.
    // Without a PT_INTERP segment the string stays empty.
    auto *found = static_cast<std::string *>(data);
    for (ElfW(Half) i = 0; i < info->dlpi_phnum; ++i)
        if (info->dlpi_phdr[i].p_type == PT_INTERP)
            *found = reinterpret_cast<const char *>(info->dlpi_addr + info->dlpi_phdr[i].p_vaddr);
    return 1; // the first object is the program itself
}

} // namespace

std::string program_interpreter()
{
    std::string interpreter;
    dl_iterate_phdr(first_object_interpreter, &interpreter);
    return interpreter;
}

std::string gnu_libc_version()
{
    using Version = const char *(*)();
    const auto version = reinterpret_cast<Version>(dlsym(RTLD_DEFAULT, "gnu_get_libc_version"));
    return version != nullptr ? version() : "";
}
