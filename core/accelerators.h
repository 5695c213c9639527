// Keyboard shortcuts of the main window and the viewers, built in code (the
// program never takes its shortcuts from menu labels), and the small menu
// operations the frames use when they set up their menu bars.
#pragma once

#include <cstddef>
#include <vector>

#include "helpers/keys.h"

class wxMenu;
class wxMenuBar;
class wxMenuItem;
struct wxVersionInfoEx;

// The companion tools have one reserved command id each ("dlltool0" to
// "dlltool10"); tools beyond that get neither a key nor a menu entry.
enum { TOOL_COMMAND_COUNT = 11 };

// Appends the main window's key bindings. mdi picks what Ctrl+W does (close
// the active child, or exit). Tool rows (Ctrl+1, Ctrl+2, ...) are added only
// for a non-empty tool list.
void BuildMainAccelerators(wxAcceleratorArray& entries, bool mdi,
                           const std::vector<wxVersionInfoEx>* tools);
// Ctrl + '1'+i -> "dlltool<i>" for i from 0 to count-1 (at most the reserved
// command count).
void AddToolAccelerators(wxAcceleratorArray& entries, size_t count);
// The command name of tool i ("dlltool3"); empty past the reserved range.
wxString GetToolCommandName(size_t index);
// Find, find next and previous, go to line, and (unless noReplace) replace.
void BuildViewerAccelerators(wxAcceleratorArray& entries, bool noReplace);
// The entries become the menu bar's (and its frame's) accelerator table.
void ApplyMenuBarAccelerators(wxMenuBar* menuBar, const wxAcceleratorArray& entries);

// Help texts of the sort, refresh, info and quick-view items from the stock
// labels.
void SetStockMenuHelp(wxMenuBar* menuBar);
// The item's label (help text) used as a format with the product name.
void FormatMenuLabelWithAppName(wxMenuItem* item);
void FormatMenuHelpWithAppName(wxMenuItem* item);
// One entry per tool ("dlltool<i>"), numbered "&1 name" .. "&9 name" when
// asked; appended at position -1, else inserted from position on.
void AddToolMenuItems(wxMenu* menu, const std::vector<wxVersionInfoEx>& tools, bool numbering,
                      int position);
// Adapts a freshly loaded main menu bar ("ov" or "ov_mdi") in place.
void PrepareMainMenuBar(wxMenuBar* menuBar, bool mdi, const std::vector<wxVersionInfoEx>* tools);
inline void AdjustMainMenuBar(wxMenuBar* menuBar, bool mdi,
                              const std::vector<wxVersionInfoEx>* tools) {
  PrepareMainMenuBar(menuBar, mdi, tools);
}
// Removes every item of the menu, by position; submenus are left to their
// owner (they are not destroyed).
void ClearNativeMenu(wxMenu* menu);
// A new copy of the pointers, with a null slot in front when asked; none
// when the array is empty and no slot is asked for. The caller deletes it.
std::vector<void*>* CopyPointerArray(const std::vector<void*>& array, bool leadingNull);
