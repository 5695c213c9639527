// Small operations of the application that the panes and frames call: icons
// of the desktop's theme and of files, native style bits, the file-compare
// test, the pane font dialog and the quick view's look.
#pragma once

#include <functional>

#include <wx/string.h>

#include "core/module.h"

class wxIcon;
class wxMenuBar;
class wxWindow;

// The icon of the theme that stands for the shell icon number (0 file,
// 1 document, 2 program, 3 folder, 4 open folder, 7 removable drive, 8 disk,
// 9 network drive, 11 optical drive, 15 computer, 31 and 32 the trash);
// false for another number or when the theme has none.
bool SetShellIcon(wxIcon& icon, int shellIconNumber, bool small);
// The icon of the file's type; a folder gets the (open) folder icon. Size
// flag 1 asks for the small icon.
bool SetFileIcon(wxIcon& icon, const wxString& path, int sizeFlags, bool open);

// Native style bits have no counterpart in the toolkit here: the selection
// always stays shown and the program's own lists show their tool tips, so
// these succeed without changing anything. Refreshing the frame repaints it.
bool SetListViewExStyle(wxWindow* window, long mask, long bits);
bool SetWindowStyleBits(wxWindow* window, long mask, long bits);
void SwitchWindowStyleBit(wxWindow* window, bool on);
void RefreshWindowFrame(wxWindow* window);
// The toolkit's menu bars cannot put their last menu at the right edge:
// always false.
bool RightJustifyLastMenu(wxMenuBar* menuBar);

// One file here needs exactly one in the other pane; two here are always
// enough; any other count is not.
bool CanCompareFiles(int selectedHere, int selectedThere);
// The pane font dialog (options font 0 and the scheme's text colour); on OK
// every pane and the frame learn that the options changed.
inline bool ChoosePaneFont(wxWindow* window);
// The same with the options record and the notification given.
bool ChoosePaneFontFor(wxWindow* window, COptions* options,
                       const std::function<void()>& notifyChanged);
// The quick view's font (options font 2) and the viewers' colours and colour
// mode on the window and its children.
void ApplyQuickViewStyle(wxWindow* window, const COptions* options = GetOptions());

inline bool ChoosePaneFont(wxWindow* window) {
  return ChoosePaneFontFor(window, GetOptions(), [] {
    if (wxOrviskModule* module = GetModule()) module->NotifyOptionsChanged();
  });
}
