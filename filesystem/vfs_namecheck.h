// The check of names from outside (archive members, FTP listings,
// plug-ins), shared by the program and the self-extracting program.
#pragma once

#include <cstddef>

// 1 when every component of the name is safe to put below a folder: not
// empty, ".", "..", absolute or drive-prefixed. A trailing separator, as
// folder members carry, is allowed. sep '/' splits at '/' only; any other
// splits at '/' and '\\'.
int vfs_name_is_safe(const wchar_t* name, wchar_t sep);
