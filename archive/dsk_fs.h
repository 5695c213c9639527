// The CPC disk-image driver: an Amstrad CPC floppy image entered as a
// folder, user areas 1 to 15 shown as folders named by their number and the
// system tracks as the file "SYSTEMTRACKS". Changes are made in memory and
// written back when the file system is released, as a whole new image that
// replaces the old one only once it is complete.
#pragma once

#include "filesystem/vfs_types.h"

extern const vfs_fs_type g_dskFsType;

// Opens the container through the parent (the context's root when null).
// With VFS_MODE_EXISTING the image is read and stays read-only; without, a
// new formatted disk is made in memory (the pack options' value: 1 ROMDOS
// D1, 3 System, 2 Data of 42 tracks, else Data of 40) and written at release.
vfs_fs* dsk_fs_open(vfs_context* context, vfs_fs* parent, const wchar_t* path, uint32_t mode,
                    void* options);
// Reads the image from an open file; writable when the file and the file
// systems that hold it are.
vfs_fs* dsk_fs_open_on_file(vfs_file* file);

// Whether an image read from a file holds changes not yet written into it.
int dsk_fs_unwritten(vfs_fs* fs);
// Writes the changed image into its file now, as a whole new file that
// replaces the old one only once complete (no question asked: the caller
// has asked). 0, also when there was nothing to write, and the image then
// counts as unchanged; -1 with errno and the words in fs's error text.
int dsk_fs_write_back(vfs_fs* fs);
// Gives up a new image being packed: at its release nothing of it is kept
// (a file it would have replaced stays as it was). 0, or -1 when fs is no
// new image.
int dsk_abandon(vfs_fs* fs);
