// Replacing a disk file: new data is written beside the file, under a
// hidden name of its own in the same folder, and only then put in place.
#pragma once

#include <sys/types.h>

#include <string>

// Creates a new file beside `target` (a path, or a name in the folder dirfd;
// AT_FDCWD for paths): ".pvx-" and ten random characters in the target's
// folder, whatever the length of the target's own name. open flags
// O_CREAT | O_EXCL | O_CLOEXEC are added to `flags` (O_WRONLY or O_RDWR);
// `mode` is the new file's mode (the umask applies). Its descriptor, with
// its name (a path relative to dirfd) in *temp; -1 with errno on failure.
int vfs_create_beside(int dirfd, const char* target, int flags, mode_t mode, std::string* temp);
