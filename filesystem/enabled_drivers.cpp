// The enabled drivers, in the order in which a file is offered to them, and
// the lookups from archive kinds to drivers and extensions.
#include "filesystem/enabled_drivers.h"

#include <cwchar>

#include "filesystem/vfs_fs.h"

// The list ends at the first null. The extra slot keeps room for that null when all 15 places are
// taken, and loops over the list rely on it.
const vfs_fs_type* g_enabledDrivers[VFS_MAX_ENABLED_DRIVERS + 1] = {&g_hostFsType};

// Appends the driver, so the order of calls is the order of the list. Returns 1 when it was added,
// and 0 for null, a driver already listed or a full list.
int EnableDriver(const vfs_fs_type* type) {
  if (!type) return 0;
  int count = 0;
  while (g_enabledDrivers[count]) {
    if (g_enabledDrivers[count] == type) return 0;
    ++count;
  }
  if (count >= VFS_MAX_ENABLED_DRIVERS) return 0;
  g_enabledDrivers[count] = type;
  g_enabledDrivers[count + 1] = nullptr;
  return 1;
}

// Keeps the disk driver's entry at the front and clears everything after it, including the extra
// last slot.
void ResetEnabledDrivers() {
  int keep = 0;
  while (keep < VFS_MAX_ENABLED_DRIVERS && g_enabledDrivers[keep] == &g_hostFsType) ++keep;
  for (int i = keep; i <= VFS_MAX_ENABLED_DRIVERS; ++i) g_enabledDrivers[i] = nullptr;
}

int IndexOfEnabledDriver(const vfs_fs_type* type) {
  if (!type) return -1;
  for (int i = 0; g_enabledDrivers[i]; ++i)
    if (g_enabledDrivers[i] == type) return i;
  return -1;
}

// Maps a registry row to its driver only while that driver is enabled. A row that still holds null
// also gives null, since the search rejects it.
const vfs_fs_type* GetEnabledDriver(int registry_row) {
  if (registry_row < 0 || registry_row >= VFS_DRIVER_COUNT) return nullptr;
  const vfs_fs_type* type = g_vfsDrivers[registry_row].type;
  return IndexOfEnabledDriver(type) >= 0 ? type : nullptr;
}

// Searches the whole registry, whether or not the driver is enabled.
int IndexOfDriver(const vfs_fs_type* type) {
  if (!type) return -1;  // rows of drivers not registered yet hold null
  for (int row = 0; row < VFS_DRIVER_COUNT; ++row)
    if (g_vfsDrivers[row].type == type) return row;
  return -1;
}

// The archive type is the index into `rows`, so the table must keep the order of the type numbers;
// types 0 and 1 both lead to the ZIP row. The result can be a driver that is not enabled, or null
// for a row not registered yet.
const vfs_fs_type* GetDriverForArchiveType(int archive_type) {
  static const int rows[] = {
      VFS_ROW_ZIP, VFS_ROW_ZIP, VFS_ROW_ARJ, VFS_ROW_ARJ, VFS_ROW_GZIP, VFS_ROW_BZIP,
      VFS_ROW_ISO, VFS_ROW_TAR, VFS_ROW_DSK, VFS_ROW_CAB, VFS_ROW_MSI,  VFS_ROW_WINSS,
      VFS_ROW_WCX, VFS_ROW_WCX, VFS_ROW_RAR, VFS_ROW_RAR,
  };
  if (archive_type < 0 || archive_type >= static_cast<int>(sizeof rows / sizeof rows[0]))
    return nullptr;
  return g_vfsDrivers[rows[archive_type]].type;
}

// These kinds are numbered differently from the archive types above: 2 is ISO here but ARJ there.
// Single formats take their extension from the registry, while combined ones such as "tar.gz" are
// spelled out.
int GetArchiveKindExtension(int pack_kind, wchar_t* buffer, size_t capacity) {
  const wchar_t* text = nullptr;
  switch (pack_kind) {
    case 0: text = g_vfsDrivers[VFS_ROW_ZIP].extension; break;
    case 1: text = L"zip.exe"; break;
    case 2: text = g_vfsDrivers[VFS_ROW_ISO].extension; break;
    case 3: text = L"iso.zip"; break;
    case 4: text = g_vfsDrivers[VFS_ROW_GZIP].extension; break;
    case 5: text = g_vfsDrivers[VFS_ROW_TAR].extension; break;
    case 6: text = L"tar.gz"; break;
    case 7: text = g_vfsDrivers[VFS_ROW_BZIP].extension; break;
    case 8: text = L"tar.bz2"; break;
    case 9: text = g_vfsDrivers[VFS_ROW_DSK].extension; break;
    default: return 0;
  }
  if (!text || !buffer || capacity == 0) return 0;
  // Extensions are short; a buffer too small for one gets what fits.
  size_t n = wcslen(text);
  // "tar.bz2" in a buffer of 5 becomes "tar." and the function still returns 1, so the result does
  // not reveal a cut.
  if (n >= capacity) n = capacity - 1;
  wmemcpy(buffer, text, n);
  buffer[n] = 0;
  return 1;
}
