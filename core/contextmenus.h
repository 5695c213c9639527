// Context menus with the desktop's actions for files and drives: open, open
// with each application that declares the file's type, unmount and eject
// for a drive, show in the desktop's file manager, and the program's own
// properties. The actions come from a provider, so that tests can use one of
// their own; the desktop's provider works through GIO and D-Bus.
//
// The actions are shown under the reserved commands "expctx0" to
// "expctx999", either merged into a program menu or as a menu of their own.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include <wx/arrstr.h>
#include <wx/string.h>

#include "helpers/contextmenu.h"

class wxMenu;

struct ShellMenuItem {
  wxString label;
  wxString verb;      // what the provider carries out ("open", "openwith", ...)
  wxString argument;  // e.g. the application's desktop id
  wxString help;      // shown in the status bar while the item is highlighted
  bool separator = false;
  bool enabled = true;
};

class CShellMenuProvider {
 public:
  virtual ~CShellMenuProvider() = default;
  // The actions for the paths, in menu order.
  virtual std::vector<ShellMenuItem> GetItems(const wxArrayString& paths) = 0;
  // Carries out one of them; false when it failed.
  virtual bool Invoke(const ShellMenuItem& item, const wxArrayString& paths, wxWindow* window) = 0;
};
// The desktop's actions: "open", "openwith" (argument: desktop id),
// "unmount" and "eject" (for the root of a mounted volume), "show" (the
// file manager's ShowItems), "properties" (enabled while a properties
// dialog is installed).
std::unique_ptr<CShellMenuProvider> CreateDesktopShellMenuProvider();
// Tests install a factory of their own; an empty one restores the desktop's.
typedef std::function<std::unique_ptr<CShellMenuProvider>()> ShellMenuProviderFactory;
void SetShellMenuProviderFactory(ShellMenuProviderFactory factory);

// The base of the program's menus that carry desktop actions: the range of
// command ids reserved for them, where they go in the program menu, and
// whether they form a menu of their own.
class COrviskContextMenu : public CContextMenu {
 public:
  COrviskContextMenu();
  ~COrviskContextMenu() override;

  // The program menu the actions are merged into (a new menu the caller
  // owns), or null for none.
  virtual wxMenu* GetMenu(wxWindow* window, const wxPoint& point, const wxArrayString& items);

  // Builds the actions for the paths (withShell), puts them under the
  // reserved ids, shows the menu and carries out a chosen action. True when
  // a menu was shown.
  bool PopupWithShellMenu(wxWindow* window, const wxPoint& point, const wxArrayString& paths,
                          bool withShell);
  // Carries out the action of the last menu under "expctx<offset>", for a
  // window that received the command itself.
  bool InvokeShellCommand(int offset, wxWindow* window);
  // The number of actions of the last menu.
  size_t GetShellItemCount() const { return m_items.size(); }

  int m_firstId = 0;  // the first and last reserved id
  int m_lastId = 0;
  int m_explorerPosition = 3;  // counted from the end of the program menu
  bool m_ownMenu = false;

 private:
  void OnShellCommand(wxCommandEvent& event);

  std::unique_ptr<CShellMenuProvider> m_provider;
  std::vector<ShellMenuItem> m_items;
  wxArrayString m_paths;
  wxWindow* m_window = nullptr;
};

// The desktop's actions for one path (a drive's root on the drive bar), as a
// menu of their own.
class CExplorerContextMenu : public COrviskContextMenu {
 public:
  CExplorerContextMenu();
  ~CExplorerContextMenu() override;

  // The program's "popup_ov" menu; not shown, as the actions form a menu of
  // their own.
  wxMenu* GetMenu(wxWindow* window, const wxPoint& point, const wxArrayString& items) override;
  // Under a busy cursor, the actions for the path at the point.
  bool ShowMenu(wxWindow* window, const wxPoint& point) override;

  wxString m_path;
};

// The drive bar's context menu for a drive's root (install it with
// SetDriveContextMenuHandler of app/toolbars.h).
bool ShowDriveContextMenu(wxWindow* bar, const wxString& root, const wxPoint& point);
