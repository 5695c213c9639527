// The password hooks of the archive drivers.
#include "filesystem/vfs_archive.h"

#include <cstdlib>
#include <cwchar>

#include "platform/fsname.h"

namespace {
// These hooks stay null until the program installs them, so each use below tests for null first.
// No lock guards them.
vfs_password_prompt g_passwordPrompt = nullptr;
vfs_save_changes_prompt g_saveChangesPrompt = nullptr;
vfs_write_back_failed_fn g_writeBackFailed = nullptr;
}  // namespace

void vfs_set_password_prompt(vfs_password_prompt fn) { g_passwordPrompt = fn; }
void vfs_set_save_changes_prompt(vfs_save_changes_prompt fn) { g_saveChangesPrompt = fn; }
void vfs_set_write_back_failed(vfs_write_back_failed_fn fn) { g_writeBackFailed = fn; }

int vfs_confirm_save_changes(const wchar_t* name) {
  // Folds the prompt's answer to 0 or 1: a prompt returning 6 gives 1.
  return g_saveChangesPrompt ? (g_saveChangesPrompt(name) != 0 ? 1 : 0) : 1;
}

void vfs_report_write_back_failed(const wchar_t* name, const wchar_t* reason) {
  if (g_writeBackFailed) g_writeBackFailed(name, reason);
}

const wchar_t* g_vfsPresetPassword = nullptr;
const wchar_t* g_vfsPackPassword = nullptr;

bool vfs_ask_password(const wchar_t* member, bool preset_tried, std::string* password) {
  // An empty preset counts as none. A caller whose preset failed must pass preset_tried as true,
  // or the same password comes back and the prompt is never reached.
  if (!preset_tried && g_vfsPresetPassword && *g_vfsPresetPassword) {
    *password = pvx_name_to_native(g_vfsPresetPassword);
    return true;
  }
  if (!g_passwordPrompt) return false;
  wchar_t* answer = nullptr;
  int given = g_passwordPrompt(nullptr, member, &answer, nullptr);
  // A nonzero return with no text counts as declined, while an empty text is accepted.
  bool ok = given && answer;
  if (ok) *password = pvx_name_to_native(answer);
  // Also runs when the prompt returned 0 but left text behind. The volatile writes keep the
  // compiler from dropping stores made just before the free.
  if (answer) {
    // The typed text does not linger in freed memory.
    for (size_t i = 0, n = std::wcslen(answer); i < n; ++i)
      reinterpret_cast<volatile wchar_t*>(answer)[i] = 0;
    std::free(answer);
  }
  return ok;
}
