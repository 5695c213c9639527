// Packing a selection into a new archive of one of the archive types: the
// archive file systems are made at the target, filled by the run, and
// written when released; a failed or cancelled pack leaves nothing of this
// run behind.
#pragma once

#include "core/fileoperation.h"

class CFileDialog;

// 1 done, 2 failed or cancelled (nothing of it stays), 0 the archive could
// not be made (a message has been shown).
int PackFileOperation(CFileDialog* dialog, FileOperation& op, int deleteMethod);
// The extension of an archive type ("tar.gz"); empty for the plug-in type.
wxString GetArchiveTypeExtension(int type);
