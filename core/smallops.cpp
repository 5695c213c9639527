/*
 * Finds icons for shell icon numbers and file paths, and does small window and options jobs for
 * the panes. Both icon functions load into a local icon and assign the caller's only on success,
 * so a failure leaves it as it was. Folders go through the theme lookup as numbers 3 and 4, other
 * paths through the file type loader.
 */
#include "core/smallops.h"

#include <wx/artprov.h>
#include <wx/filename.h>
#include <wx/icon.h>
#include <wx/log.h>
#include <wx/window.h>

#include "core/appdrawing.h"
#include "core/options.h"
#include "helpers/iconutil.h"

namespace {

// Null marks a number without a theme name; SetShellIcon then fails before it asks the theme.
const char* ThemeIconName(int number) {
  switch (number) {
    case 0: return "text-x-generic";
    case 1: return "x-office-document";
    case 2: return "application-x-executable";
    case 3: return "folder";
    case 4: return "folder-open";
    case 7: return "drive-removable-media";
    case 8: return "drive-harddisk";
    case 9: return "folder-remote";
    case 11: return "drive-optical";
    case 15: return "computer";
    case 31: return "user-trash";
    case 32: return "user-trash-full";
    default: return nullptr;
  }
}

wxIcon ThemeIcon(const char* name, bool small) {
  // A theme may lack an icon; the caller learns that from IsOk, so log messages are held back
  // until the return.
  wxLogNull quiet;
  const int side = small ? 16 : 32;
  return wxArtProvider::GetIcon(name, wxART_OTHER, wxSize(side, side));
}

}  // namespace

bool SetShellIcon(wxIcon& icon, int shellIconNumber, bool small) {
  const char* name = ThemeIconName(shellIconNumber);
  if (!name) return false;
  const wxIcon found = ThemeIcon(name, small);
  if (!found.IsOk()) return false;
  icon = found;
  return true;
}

bool SetFileIcon(wxIcon& icon, const wxString& path, int sizeFlags, bool open) {
  // Only the lowest bit counts: flags 1 and 3 give 16 pixels, 0 and 2 give 32.
  const bool small = (sizeFlags & 1) != 0;
  if (wxFileName::DirExists(path)) return SetShellIcon(icon, open ? 4 : 3, small);
  const int side = small ? 16 : 32;
  wxIcon found;
  if (!LoadFileTypeIcon(found, wxSize(side, side), path, wxString()) || !found.IsOk()) return false;
  icon = found;
  return true;
}

bool SetListViewExStyle(wxWindow* window, long, long) { return window != nullptr; }

bool SetWindowStyleBits(wxWindow* window, long, long) { return window != nullptr; }

void SwitchWindowStyleBit(wxWindow*, bool) {}

void RefreshWindowFrame(wxWindow* window) {
  // Refresh only marks the window for repainting; the drawing follows when paint events are
  // handled.
  if (window) window->Refresh();
}

bool RightJustifyLastMenu(wxMenuBar*) { return false; }

bool CanCompareFiles(int selectedHere, int selectedThere) {
  // The other pane's count matters only when one file is selected here: 1 and 2 fail, 2 and 5
  // pass.
  if (selectedHere == 1) return selectedThere == 1;
  return selectedHere == 2;
}

bool ChoosePaneFontFor(wxWindow* window, COptions* options,
                       const std::function<void()>& notifyChanged) {
  if (!options) return false;
  if (!ChoosePaneFontColour(window, *options, options->fonts[FONT_PANE])) return false;
  // Runs only after the dialog succeeded. An empty function is skipped, because calling it would
  // throw.
  if (notifyChanged) notifyChanged();
  return true;
}

void ApplyQuickViewStyle(wxWindow* window, const COptions* options) {
  if (!window || !options) return;
  ApplyTripleColorsAndFont(window, options->viewerColours, options->viewerDefaultColours,
                           options->fonts[FONT_QUICK], true);
}
