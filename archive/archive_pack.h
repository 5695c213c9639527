// Finishing or giving up a new archive. A pack that failed or was cancelled
// leaves no archive and no temporary file behind: every writer driver hands
// its container back through archive_writer_container at detach.
#pragma once

#include "filesystem/vfs_types.h"

// The container a writer's detach returns. Complete: as it is, to be closed
// (the disk driver then puts it in place). Otherwise the container is
// abandoned (vfs_file_abandon): nothing of it stays and whatever the target
// was stays as it was; where its driver cannot abandon it, it is closed and
// removed here and null is returned.
vfs_file* archive_writer_container(vfs_fs* fs, vfs_file* container, bool complete);

// Gives up an archive being packed (a pack runner's cancel, a failure seen
// outside the driver): at its release nothing of it is kept. 0, or -1 when
// fs is no archive writer of this library.
int archive_pack_abandon(vfs_fs* fs);
