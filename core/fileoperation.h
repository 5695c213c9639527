// The one record of a file operation that a pane fills and the operation
// dialog and runner (fileops/) read and fill: what is copied, moved, packed,
// unpacked, deleted or renamed, from where to where, with the pack options.
// The record owns its texts and options; the folders and the node tree are
// borrowed from their owners.
#pragma once

#include <cstdint>

#include <wx/string.h>

#include "filesystem/vfs_types.h"

class wxWindow;
struct vfs_dir;

// Operation kinds; token n of messages 45 (label) and 46 (verb).
enum FileOperationKind : int {
  FILEOP_COMPRESS = 0,
  FILEOP_DECOMPRESS = 1,
  FILEOP_COPY = 2,
  FILEOP_MOVE = 3,
  FILEOP_DELETE = 4,
  FILEOP_RENAME = 5,
  FILEOP_PASTE_COPY = 6,
  FILEOP_PASTE_MOVE = 7,
};

// Archive types of the compress page, in the order of its format choice.
enum ArchiveType : int {
  ARCHIVE_ZIP = 0,
  ARCHIVE_ZIP_EXE = 1,
  ARCHIVE_ISO = 2,
  ARCHIVE_ISO_ZIP = 3,
  ARCHIVE_GZ = 4,
  ARCHIVE_TAR = 5,
  ARCHIVE_TAR_GZ = 6,
  ARCHIVE_BZ2 = 7,
  ARCHIVE_TAR_BZ2 = 8,
  ARCHIVE_DSK = 9,
  ARCHIVE_PLUGIN = 10,
  ARCHIVE_TYPE_COUNT = 11,
};

// Delete methods of the delete page (the options record keeps the last one).
enum DeleteMethod : int {
  DELETE_TO_TRASH = 0,
  DELETE_QUICK = 1,
  DELETE_WIPE = 2,
  DELETE_WIPE_EXTRA = 3,
};

// The pack options that the type panels edit.
struct FileOperationOptions {
  wxString isoCreator;
  wxString isoComment;  // also the comment of iso.zip
  wxString isoLabel;
  int isoEncoding = 0;   // 0 long names (Joliet), 1 short names
  int dskCapacity = 0;   // 0 the 178K format, 1 the 716K format
  wxString zipPassword;  // never preset from the settings store
  wxString zipComment;
  int zipCompression = 0;  // 0 maximum, 1 stored
  void* packerPlugin = nullptr;
};

struct FileOperation;
// Results of a perform callback and of the runner.
enum : int { FILEOP_REFUSED = 0, FILEOP_DONE = 1, FILEOP_FAILED = 2 };
typedef int (*FileOperationCallback)(FileOperation& op, void* context);

struct FileOperation {
  uint64_t bufferSize = 0;  // copy buffer in bytes; 0 for unpack and delete
  FileOperationOptions options;
  FileOperationCallback perform = nullptr;
  void* context = nullptr;
  int kind = FILEOP_COPY;
  wxChar separator = '/';
  vfs_dir* source = nullptr;
  const vfs_tree* nodes = nullptr;  // the selection's top-level chain (or its full tree)
  vfs_dir* target = nullptr;
  wxString targetText;
  int archiveType = ARCHIVE_ZIP;
  uint64_t entryCount = 0;  // files plus folders of the expanded selection
  uint64_t totalBytes = 0;  // bytes of its files
  wxWindow* dialog = nullptr;
  bool fromPaste = false;
};

// The four pack choices a new compress dialog opens with; kept for the run of
// the program (not stored).
struct LastPackSettings {
  int zipCompression = 0;
  int archiveType = 0;
  int isoEncoding = 0;
  int dskCapacity = 0;
};
