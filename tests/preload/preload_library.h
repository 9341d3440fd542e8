// The preload library loaded privately (RTLD_LOCAL, so the test program keeps
// the C library's functions), and the functions it interposes, by name.
#pragma once

#include <cstddef>
#include <cstring>
#include <dlfcn.h>
#include <link.h>

// Opens the library at COPYLIB_PRELOAD_PATH and keeps a typed pointer to each routine it looks up,
// so that tests can call those routines directly. Construction reports no error: a failed open or
// lookup leaves null pointers, which complete() turns into false, so check it before calling
// through a member. No destructor closes the handle, so the pointers outlive the object.
struct PreloadLibrary {
    using Copy = void *(*)(void *, const void *, std::size_t);
    using CheckedCopy = void *(*)(void *, const void *, std::size_t, std::size_t);
    using Fill = void *(*)(void *, int, std::size_t);
    using CheckedFill = void *(*)(void *, int, std::size_t, std::size_t);
    using Zero = void (*)(void *, std::size_t);
    using Compare = int (*)(const void *, const void *, std::size_t);

    PreloadLibrary()
    {
        // RTLD_NOW binds every undefined symbol here, so an unresolved one fails the open instead
        // of a later call.
        handle = dlopen(COPYLIB_PRELOAD_PATH, RTLD_NOW | RTLD_LOCAL);
        // In glibc a null handle is RTLD_DEFAULT: dlsym would search the global scope and find the
        // C library's functions.
        if (handle == nullptr) return;
        memcpy = function<Copy>("memcpy");
        mempcpy = function<Copy>("mempcpy");
        memcpy_chk = function<CheckedCopy>("__memcpy_chk");
        memmove = function<Copy>("memmove");
        memmove_chk = function<CheckedCopy>("__memmove_chk");
        memset = function<Fill>("memset");
        memset_chk = function<CheckedFill>("__memset_chk");
        bzero = function<Zero>("bzero");
        memcmp = function<Compare>("memcmp");
        bcmp = function<Compare>("bcmp");
        memcmpeq = function<Compare>("__memcmpeq");
    }

    // Every function found, and each the library's own: with RTLD_LOCAL dlsym
    // could otherwise hand back the C library's through the library's
    // dependencies.
    bool complete() const
    {
        Dl_info info{};
        for (void *f : {reinterpret_cast<void *>(memcpy), reinterpret_cast<void *>(mempcpy),
                        reinterpret_cast<void *>(memcpy_chk), reinterpret_cast<void *>(memmove),
                        reinterpret_cast<void *>(memmove_chk), reinterpret_cast<void *>(memset),
                        reinterpret_cast<void *>(memset_chk), reinterpret_cast<void *>(bzero),
                        reinterpret_cast<void *>(memcmp), reinterpret_cast<void *>(bcmp),
                        reinterpret_cast<void *>(memcmpeq)}) {
            // The null test comes first: after a failed open it returns before library_name() uses
            // the null handle.
            if (f == nullptr || dladdr(f, &info) == 0 || std::strcmp(info.dli_fname, library_name()) != 0) return false;
        }
        return true;
    }

    void *handle = nullptr;
    // Inside the struct these names hide the C library's, so an unqualified memcpy in a method
    // calls through the pointer.
    Copy memcpy = nullptr;
    Copy mempcpy = nullptr;
    CheckedCopy memcpy_chk = nullptr;
    Copy memmove = nullptr;
    CheckedCopy memmove_chk = nullptr;
    Fill memset = nullptr;
    CheckedFill memset_chk = nullptr;
    Zero bzero = nullptr;
    Compare memcmp = nullptr;
    Compare bcmp = nullptr;
    Compare memcmpeq = nullptr;

private:
    template <class Function>
    Function function(const char *name) const
    {
        return reinterpret_cast<Function>(dlsym(handle, name));
    }

    // The loader's own name for the object, the form dladdr reports in dli_fname.
    const char *library_name() const
    {
        link_map *map = nullptr;
        return dlinfo(handle, RTLD_DI_LINKMAP, &map) == 0 ? map->l_name : "";
    }
};

inline const PreloadLibrary &preload()
{
    // Built on the first call, once even if threads race.
    static const PreloadLibrary library;
    return library;
}
