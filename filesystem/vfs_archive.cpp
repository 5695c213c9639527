// The password hooks of the archive drivers.
#include "filesystem/vfs_archive.h"

#include <cstdlib>
#include <cwchar>

#include "platform/fsname.h"

vfs_password_prompt g_vfsPasswordPrompt = nullptr;
int (*g_vfsSaveChangesPrompt)(const wchar_t* name) = nullptr;
void (*g_vfsWriteBackFailed)(const wchar_t* name, const wchar_t* reason) = nullptr;
const wchar_t* g_vfsPresetPassword = nullptr;
const wchar_t* g_vfsPackPassword = nullptr;

bool vfs_ask_password(const wchar_t* member, bool preset_tried, std::string* password) {
  if (!preset_tried && g_vfsPresetPassword && *g_vfsPresetPassword) {
    *password = pvx_name_to_native(g_vfsPresetPassword);
    return true;
  }
  if (!g_vfsPasswordPrompt) return false;
  wchar_t* answer = nullptr;
  int given = g_vfsPasswordPrompt(nullptr, member, &answer, nullptr);
  bool ok = given && answer;
  if (ok) *password = pvx_name_to_native(answer);
  if (answer) {
    // The typed text does not linger in freed memory.
    for (size_t i = 0, n = std::wcslen(answer); i < n; ++i) reinterpret_cast<volatile wchar_t*>(answer)[i] = 0;
    std::free(answer);
  }
  return ok;
}
