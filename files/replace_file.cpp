#include "files/replace_file.h"

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int open_flags = O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW;

// Byte loops, not library calls: this runs inside the preload's memcpy.
bool copy_text(char *to, std::size_t size, const char *from)
{
    std::size_t i = 0;
    for (; from[i] != '\0'; ++i) {
        if (i + 1 >= size) return false;
        to[i] = from[i];
    }
    to[i] = '\0';
    return true;
}

bool is_stream(mode_t mode) { return S_ISFIFO(mode) || S_ISCHR(mode) || S_ISSOCK(mode); }

// Whether the folder holding `path` is writable by its owner alone, and that
// owner is this user or root: nobody else can have planted a link in it.
// `scratch` holds the folder's name meanwhile.
bool in_private_folder(const char *path, char *scratch, std::size_t size)
{
    std::size_t slash = 0;
    bool has_slash = false;
    for (std::size_t i = 0; path[i] != '\0'; ++i) {
        if (path[i] == '/') {
            slash = i;
            has_slash = true;
        }
    }
    if (!has_slash) {
        if (!copy_text(scratch, size, ".")) return false;
    } else {
        if (slash + 2 > size) return false;
        for (std::size_t i = 0; i < slash; ++i) scratch[i] = path[i];
        scratch[slash == 0 ? 1 : slash] = '\0';
        if (slash == 0) scratch[0] = '/';
    }
    struct stat folder {};
    const bool private_folder = stat(scratch, &folder) == 0 && (folder.st_mode & (S_IWGRP | S_IWOTH)) == 0 &&
                                (folder.st_uid == geteuid() || folder.st_uid == 0);
    scratch[0] = '\0';
    return private_folder;
}

} // namespace

ReplacingFile::ReplacingFile(const char *path, mode_t mode)
{
    if (!copy_text(target_, sizeof target_, path)) {
        error_ = ENAMETOOLONG;
        return;
    }
    struct stat status {};
    const bool exists = lstat(path, &status) == 0;
    // A link someone else may have planted is replaced, never followed; one
    // in a folder only this user (or the system) writes, such as
    // /dev/stdout, is followed, as any program would.
    const bool followed = exists && S_ISLNK(status.st_mode) && in_private_folder(path, temporary_, sizeof temporary_);
    if (followed || (exists && is_stream(status.st_mode))) {
        // O_NONBLOCK: a FIFO nobody reads must fail, not hang the program.
        // Writes then block as usual.
        descriptor_ = followed ? open(path, O_WRONLY | O_CLOEXEC | O_NOCTTY | O_CREAT | O_TRUNC | O_NONBLOCK, mode)
                               : open(path, open_flags | O_NONBLOCK);
        if (descriptor_ < 0) {
            error_ = errno;
            return;
        }
        fcntl(descriptor_, F_SETFL, fcntl(descriptor_, F_GETFL) & ~O_NONBLOCK);
        in_place_ = true;
        copy_text(temporary_, sizeof temporary_, path);
        return;
    }
    if (S_ISDIR(status.st_mode)) {
        error_ = EISDIR;
        return;
    }
    open_beside(path, mode);
}

void ReplacingFile::open_beside(const char *path, mode_t mode)
{
    timespec now {};
    clock_gettime(CLOCK_REALTIME, &now);
    const long pid = static_cast<long>(getpid());
    for (int attempt = 0; attempt < 64; ++attempt) {
        const int length = std::snprintf(temporary_, sizeof temporary_, "%s.%ld-%lx.tmp", path, pid,
                                         static_cast<unsigned long>(now.tv_nsec) + attempt);
        if (length < 0 || static_cast<std::size_t>(length) >= sizeof temporary_) {
            temporary_[0] = '\0';
            error_ = ENAMETOOLONG;
            return;
        }
        descriptor_ = open(temporary_, open_flags | O_CREAT | O_EXCL, mode);
        if (descriptor_ >= 0) return;
        if (errno != EEXIST) break;
    }
    error_ = errno;
    temporary_[0] = '\0';
}

ReplacingFile::~ReplacingFile() { abandon(); }

void ReplacingFile::write(const void *data, std::size_t length)
{
    const char *bytes = static_cast<const char *>(data);
    std::size_t done = 0;
    while (error_ == 0 && descriptor_ >= 0 && done < length) {
        const ssize_t n = ::write(descriptor_, bytes + done, length - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            error_ = n < 0 ? errno : EIO;
            break;
        }
        done += static_cast<std::size_t>(n);
    }
}

int ReplacingFile::commit()
{
    if (descriptor_ < 0) {
        if (error_ == 0) error_ = EBADF;
        return error_;
    }
    const int closed = close(descriptor_);
    descriptor_ = -1;
    if (closed != 0 && error_ == 0) error_ = errno;
    if (!in_place_) {
        if (error_ == 0 && rename(temporary_, target_) != 0) error_ = errno;
        if (error_ != 0) unlink(temporary_);
    }
    temporary_[0] = '\0';
    return error_;
}

void ReplacingFile::abandon()
{
    if (descriptor_ >= 0) close(descriptor_);
    descriptor_ = -1;
    if (!in_place_ && temporary_[0] != '\0') unlink(temporary_);
    temporary_[0] = '\0';
}

int replace_file(const char *path, const void *text, std::size_t length, mode_t mode)
{
    ReplacingFile file(path, mode);
    file.write(text, length);
    return file.commit();
}
