// A file written whole or not at all. The text goes to a new file beside the
// target, created exclusively (no link followed, nothing of anyone's
// truncated), which is renamed over the target once complete: a reader sees
// the old file or the new one, several processes writing one path leave one
// of their files whole (the last renamed), and a run that ends early leaves
// the old file as it was. A rename replaces a symbolic link at the target
// itself, never the file it points to, and is refused where the target is
// another user's in a sticky directory.
//
// A target that is already a FIFO, a terminal or another device is written
// in place: it holds no file to replace. So is a link in a folder that only
// its owner, this user or root, may write (/dev/stdout, a link of the
// user's own): nobody else can have planted it, and it is followed as any
// program follows it. A link in a folder others may write (/tmp) is never
// followed. Opening in place does not wait for a FIFO's reader.
//
// No allocation and no stdio: the copy library's preload writes its records
// through this from a destructor at exit.
#pragma once

#include <cstddef>
#include <limits.h>
#include <sys/types.h>

class ReplacingFile {
public:
    // `mode`: the permissions of the new file before the umask.
    ReplacingFile(const char *path, mode_t mode);
    ~ReplacingFile(); // an uncommitted file is removed, the target left alone
    ReplacingFile(const ReplacingFile &) = delete;
    ReplacingFile &operator=(const ReplacingFile &) = delete;

    // Every byte or the failure kept for commit().
    void write(const void *data, std::size_t length);
    // Puts the file in place. 0, or the errno of the first failure (opening,
    // a write, closing or the rename); the target is then untouched.
    int commit();
    // Leaves the target as it was.
    void abandon();

    // The name the text is written under until commit(): the target itself
    // for a device or FIFO. "" when nothing could be opened.
    const char *temporary_path() const { return temporary_; }

private:
    void open_beside(const char *path, mode_t mode);

    int descriptor_ = -1;
    int error_ = 0;
    bool in_place_ = false;
    char target_[PATH_MAX] = {};
    char temporary_[PATH_MAX] = {};
};

// The whole of `text` to `path` through a ReplacingFile: 0 or the errno.
int replace_file(const char *path, const void *text, std::size_t length, mode_t mode);
