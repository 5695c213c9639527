// Archives that a loaded packer plug-in reads and writes, as folders: the
// plug-in lists the archive and extracts members by the archive's disk
// path; packing hands a selection of disk files to the plug-in's PackFiles.
#pragma once

#include <string>

#include "filesystem/vfs_types.h"

struct wcx_plugin;
struct wcx_list;

extern const vfs_fs_type g_wcxFsType;

// Members are extracted through the plug-in's streamed interface when it
// has one and this is nonzero (the "7zStream" test value).
extern int g_wcxStreamUnpack;

// The plug-in that opens the archive at the host path (tried in slot
// order, each asked whether it handles the file when it can answer), with
// its handle open for listing; null when none does. The archive's handle is
// closed and freed by wcx_close_archive.
struct wcx_archive;
wcx_archive* wcx_find_plugin_for_archive(wcx_list* list, const char* native_path);
void wcx_close_archive(wcx_archive** archive);

// The file name of the plug-in behind a file system of this driver, "" for
// another file system.
std::wstring wcx_plugin_name(vfs_fs* fs);
