/*
 * Builds pop-up menus of desktop actions for files and drives and carries out the chosen one.
 * PopupWithShellMenu asks a provider for the actions, keeps them with the paths and the window,
 * and puts them into a program menu or a menu of their own. An action's index in that kept list is
 * also the offset of its command id, so OnShellCommand can turn an id back into an action and hand
 * it to the provider. The desktop provider tells actions apart by their verb, which GetItems sets
 * and Invoke compares.
 */
#include "core/contextmenus.h"

#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>

#include <algorithm>

#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/stockitem.h>
#include <wx/utils.h>
#include <wx/weakref.h>
#include <wx/window.h>

#include "core/eject.h"
#include "core/externalprogs.h"
#include "core/messages.h"
#include "core/popupmenus.h"
#include "core/services.h"
#include "filesystem/sh_run.h"
#include "filesystem/vfs_path.h"
#include "helpers/nativename.h"
#include "helpers/xrcutil.h"
#include "platform/fsname.h"

namespace {

// The factory is created on first use and starts out empty, which MakeProvider takes as the
// request for the desktop's provider.
ShellMenuProviderFactory& Factory() {
  static ShellMenuProviderFactory factory;
  return factory;
}

// The mount whose root is the path, or null (a reference the caller drops).
GMount* MountAt(const wxString& path) {
  GFile* file = g_file_new_for_path(Native(path).c_str());
  // GIO returns the mount that contains the path, at whatever depth. For "/media/stick/docs" that
  // is the mount with the root "/media/stick"; the comparison below then fails and the result is
  // null.
  GMount* mount = g_file_find_enclosing_mount(file, nullptr, nullptr);
  if (mount) {
    GFile* root = g_mount_get_root(mount);
    const bool isRoot = g_file_equal(root, file);
    g_object_unref(root);
    if (!isRoot) {
      g_object_unref(mount);
      mount = nullptr;
    }
  }
  g_object_unref(file);
  return mount;
}

// Asks the file manager over the session bus and blocks until it answers, for at most 5000
// milliseconds. True means that a reply came; without a session bus the result is false.
bool ShowInFileManager(const wxArrayString& paths) {
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
  if (!bus) return false;
  GVariantBuilder uris;
  g_variant_builder_init(&uris, G_VARIANT_TYPE("as"));
  for (const wxString& path : paths) {
    char* uri = g_filename_to_uri(Native(path).c_str(), nullptr, nullptr);
    // A path that cannot be turned into a URI, such as a relative one, is left out and the others
    // are still sent.
    if (uri) g_variant_builder_add(&uris, "s", uri);
    g_free(uri);
  }
  // The call consumes the floating parameters, and building them consumes the array builder, so
  // neither is released here.
  GVariant* reply = g_dbus_connection_call_sync(
      bus, "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1",
      "org.freedesktop.FileManager1", "ShowItems", g_variant_new("(ass)", &uris, ""), nullptr,
      G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr);
  const bool ok = reply != nullptr;
  if (reply) g_variant_unref(reply);
  g_object_unref(bus);
  return ok;
}

class DesktopShellMenuProvider : public CShellMenuProvider {
 public:
  // The applications are looked up for the first path alone, though Invoke later opens all the
  // paths with the chosen one. No paths give no actions.
  std::vector<ShellMenuItem> GetItems(const wxArrayString& paths) override {
    std::vector<ShellMenuItem> items;
    if (paths.empty()) return items;
    const wxString& first = paths[0];
    items.push_back(Item(wxGetStockLabel(wxID_OPEN, wxSTOCK_WITH_MNEMONIC), "open",
                         _("Opens the item with the desktop's application for its type")));
    wchar_t** apps = sh_list_apps_for_file(first.wc_str());
    for (wchar_t** a = apps; a && *a; ++a) {
      GDesktopAppInfo* info = g_desktop_app_info_new(Native(*a).c_str());
      // An id without a loadable desktop entry gets no menu item.
      if (!info) continue;
      const wxString name = wxString::FromUTF8(g_app_info_get_display_name(G_APP_INFO(info)));
      const char* description = g_app_info_get_description(G_APP_INFO(info));
      // The description belongs to the application info, so it is copied into a wxString before
      // the info is released below.
      const wxString help = description && *description
                                ? wxString::FromUTF8(description)
                                : wxString::Format(_("Opens the item with %s"), name);
      g_object_unref(info);
      ShellMenuItem item = Item(wxString::Format(_("Open with %s"), name), "openwith", help);
      item.argument = *a;
      items.push_back(item);
    }
    if (apps) vfs_free_string_array(&apps);
    ShellMenuItem separator;
    separator.separator = true;
    items.push_back(separator);
    // Unmount and eject act on a single volume, so they are looked up for a single path.
    if (paths.size() == 1) {
      if (GMount* mount = MountAt(first)) {
        if (g_mount_can_unmount(mount))
          items.push_back(Item(GetMessageText(248), "unmount", _("Unmounts the volume")));
        if (g_mount_can_eject(mount))
          items.push_back(Item(GetMessageText(35), "eject", _("Ejects the volume's medium")));
        g_object_unref(mount);
      }
    }
    items.push_back(Item(_("Show in file manager"), "show",
                         _("Shows the items in the desktop's file manager")));
    ShellMenuItem properties = Item(wxGetStockLabel(wxID_PROPERTIES, wxSTOCK_WITH_MNEMONIC),
                                    "properties", _("Shows the item's properties"));
    // Invoke passes on just the first path for this verb, so the action is disabled for a
    // selection of several.
    properties.enabled = HasService<CFileOpServices>() && paths.size() == 1;
    items.push_back(properties);
    return items;
  }

  bool Invoke(const ShellMenuItem& item, const wxArrayString& paths, wxWindow* window) override {
    if (paths.empty()) return false;
    bool ok = true;
    if (item.verb == "open") {
      // The call stands before "&& ok" so that a failure does not stop the loop: if the second of
      // three paths fails, the third is still opened and the result is false.
      for (const wxString& path : paths) ok = OpenWithShell(path) && ok;
      return ok;
    }
    if (item.verb == "openwith") {
      for (const wxString& path : paths)
        ok = sh_open_with_app(item.argument.wc_str(), path.wc_str(), nullptr) && ok;
      return ok;
    }
    if (item.verb == "unmount") {
      // The mount is looked up again, as the volume may have gone since the menu was built.
      GMount* mount = MountAt(paths[0]);
      if (!mount) return false;
      // The desktop reports a busy volume itself; the volume leaves the
      // drive list once it is gone.
      g_mount_unmount_with_operation(
          mount, G_MOUNT_UNMOUNT_NONE, nullptr, nullptr,
          [](GObject* source, GAsyncResult* result, gpointer) {
            g_mount_unmount_with_operation_finish(G_MOUNT(source), result, nullptr);
          },
          nullptr);
      // The running operation holds its own reference to the mount. The true returned next means
      // that unmounting has started, not that it has finished.
      g_object_unref(mount);
      return true;
    }
    if (item.verb == "eject") return EjectDrive(paths[0]);
    if (item.verb == "show") return ShowInFileManager(paths);
    if (item.verb == "properties") return ShellExecuteFile(window, paths[0], wxString());
    // An unknown verb counts as a failure.
    return false;
  }

 private:
  static ShellMenuItem Item(const wxString& label, const char* verb, const wxString& help) {
    ShellMenuItem item;
    item.label = label;
    item.verb = verb;
    item.help = help;
    return item;
  }
};

std::unique_ptr<CShellMenuProvider> MakeProvider() {
  return Factory() ? Factory()() : CreateDesktopShellMenuProvider();
}

// Gives the command id for an offset, 5 standing for "expctx5"; XrcRangeIndex is used for the way
// back.
int ReservedId(int offset) { return XrcIdFromPattern("expctx%d", offset); }

}  // namespace

std::unique_ptr<CShellMenuProvider> CreateDesktopShellMenuProvider() {
  return std::unique_ptr<CShellMenuProvider>(new DesktopShellMenuProvider);
}

// Takes effect with the next menu that asks for desktop actions, since MakeProvider runs anew for
// each of those.
void SetShellMenuProviderFactory(ShellMenuProviderFactory factory) {
  Factory() = std::move(factory);
}

COrviskContextMenu::COrviskContextMenu() = default;

COrviskContextMenu::~COrviskContextMenu() = default;

wxMenu* COrviskContextMenu::GetMenu(wxWindow*, const wxPoint&, const wxArrayString&) {
  return nullptr;
}

bool COrviskContextMenu::PopupWithShellMenu(wxWindow* window, const wxPoint& point,
                                            const wxArrayString& paths, bool withShell) {
  // The list, paths and window are kept beyond this call, because InvokeShellCommand works on
  // them. Clearing the list first means that a menu without desktop actions leaves none of the
  // previous menu's to invoke.
  m_items.clear();
  m_paths = paths;
  m_window = window;
  if (withShell) {
    m_provider = MakeProvider();
    if (m_provider) m_items = m_provider->GetItems(paths);
  }
  // Either end of the range may have the lower id, and both the capacity and the Bind calls below
  // need them in order.
  const int lowest = std::min(m_firstId, m_lastId);
  const int highest = std::max(m_firstId, m_lastId);
  const size_t capacity = static_cast<size_t>(highest - lowest + 1);
  // Actions beyond the reserved range are dropped, as their ids would fall outside the bound
  // range. Ids 5000 to 5999, for example, leave room for 1000.
  if (m_items.size() > capacity) m_items.resize(capacity);

  // The program menu's own submenu at that place takes the actions (it is
  // enabled exactly when there are some); a menu without one gets a new
  // submenu there, when there are actions.
  wxMenu* menu = m_ownMenu ? nullptr : GetMenu(window, point, paths);
  wxMenuItem* submenuItem = nullptr;
  size_t at = 0;
  if (menu) {
    const size_t count = menu->GetMenuItemCount();
    // With 10 entries and a position of 3 the place is 7, the third entry from the end. A menu of
    // 2 entries is too short, so the place is 2, its end.
    at = count > static_cast<size_t>(m_explorerPosition)
             ? count - static_cast<size_t>(m_explorerPosition)
             : count;
    wxMenuItem* existing = at < count ? menu->FindItemByPosition(at) : nullptr;
    if (existing && existing->IsSubMenu()) {
      submenuItem = existing;
      // The submenu is emptied before it is filled, so that it holds the current actions alone.
      wxMenu* old = existing->GetSubMenu();
      while (old->GetMenuItemCount() > 0) old->Destroy(old->FindItemByPosition(0));
    }
  }
  // A new submenu has no owner yet: below it becomes the menu itself, is inserted into the program
  // menu, or is deleted when empty.
  wxMenu* shell = submenuItem ? submenuItem->GetSubMenu() : new wxMenu;
  // The id comes from the index in m_items, not from the position in the menu, so a skipped
  // separator shifts nothing: with Open at 0 and a separator at 1, the next action is "expctx2"
  // either way.
  for (size_t i = 0; i < m_items.size(); ++i) {
    const ShellMenuItem& item = m_items[i];
    if (item.separator) {
      // No separator at the start, the end or twice.
      if (shell->GetMenuItemCount() > 0 && i + 1 < m_items.size() &&
          !shell->FindItemByPosition(shell->GetMenuItemCount() - 1)->IsSeparator())
        shell->AppendSeparator();
      continue;
    }
    // The frame shows the help text in its status bar while the item is
    // highlighted, and its own text again once the menu closes.
    shell->Append(ReservedId(static_cast<int>(i)), item.label, item.help)->Enable(item.enabled);
  }
  if (!menu) {
    menu = shell;
  } else if (submenuItem) {
    submenuItem->Enable(shell->GetMenuItemCount() > 0);
  } else if (shell->GetMenuItemCount() > 0) {
    menu->Insert(at, wxID_ANY, _("Desktop"), shell);
  } else {
    delete shell;
    // The null keeps the Bind calls below away from the deleted submenu.
    shell = nullptr;
  }
  // Nothing to show, for example a menu of its own for which the provider returned no actions.
  if (menu->GetMenuItemCount() == 0) {
    delete menu;
    return false;
  }
  // A desktop action's help text shows in the frame's status bar while the
  // action is highlighted; the bar's own text comes back when another item is
  // highlighted or the menu closes. (The frame itself looks only in its menu
  // bar for help texts.)
  auto* frame = window ? wxDynamicCast(wxGetTopLevelParent(window), wxFrame) : nullptr;
  if (frame) {
    // The handlers hold a weak reference and a copy of the actions, so they depend neither on the
    // frame still existing nor on m_items staying unchanged.
    wxWeakRef<wxFrame> weak(frame);
    const std::vector<ShellMenuItem> items = m_items;
    auto onHighlight = [weak, items](wxMenuEvent& event) {
      if (!weak) return;
      const int offset = XrcRangeIndex(event.GetMenuId(), "expctx%d", 0);
      const bool shellItem = offset >= 0 && static_cast<size_t>(offset) < items.size();
      if (shellItem && !items[static_cast<size_t>(offset)].help.empty())
        weak->DoGiveHelp(items[static_cast<size_t>(offset)].help, true);
      else
        weak->DoGiveHelp(wxString(), false);
    };
    menu->Bind(wxEVT_MENU_HIGHLIGHT, onHighlight);
    // When the actions form the whole menu, shell and menu are the same object, and a second Bind
    // would run the handler twice.
    if (shell && shell != menu) shell->Bind(wxEVT_MENU_HIGHLIGHT, onHighlight);
    menu->Bind(wxEVT_MENU_CLOSE, [weak](wxMenuEvent& event) {
      if (weak) weak->DoGiveHelp(wxString(), false);
      event.Skip();
    });
  }
  menu->Bind(wxEVT_MENU, &COrviskContextMenu::OnShellCommand, this, lowest, highest);
  // A submenu of the program's resources does not pass its commands on to
  // the menu it sits in: it hears them itself.
  if (submenuItem)
    shell->Bind(wxEVT_MENU, &COrviskContextMenu::OnShellCommand, this, lowest, highest);
  SetMenu(menu);
  // The base class version is named outright: CExplorerContextMenu overrides ShowMenu to call this
  // method, so a virtual call would recurse without end.
  return CContextMenu::ShowMenu(window, point);
}

void COrviskContextMenu::OnShellCommand(wxCommandEvent& event) {
  const int offset = XrcRangeIndex(event.GetId(), "expctx%d", 0);
  // A command that was not carried out, including one whose action failed, is passed on to further
  // handlers.
  if (!InvokeShellCommand(offset, m_window)) event.Skip();
}

// Accepts offsets from 0 up to the number of actions less one, and refuses separators and disabled
// actions even if their id arrives. Without a provider there is nothing to call. A null window
// falls back to the one the menu was opened for.
bool COrviskContextMenu::InvokeShellCommand(int offset, wxWindow* window) {
  if (offset < 0 || static_cast<size_t>(offset) >= m_items.size() || !m_provider) return false;
  const ShellMenuItem& item = m_items[static_cast<size_t>(offset)];
  if (item.separator || !item.enabled) return false;
  wxBusyCursor busy;
  return m_provider->Invoke(item, m_paths, window ? window : m_window);
}

CExplorerContextMenu::CExplorerContextMenu() {
  m_firstId = ReservedId(0);
  m_lastId = ReservedId(999);
  // With a menu of its own, PopupWithShellMenu does not ask GetMenu for a program menu.
  m_ownMenu = true;
}

CExplorerContextMenu::~CExplorerContextMenu() = default;

wxMenu* CExplorerContextMenu::GetMenu(wxWindow*, const wxPoint&, const wxArrayString&) {
  return LoadPopupMenu(POPUP_OV);
}

// m_path has to be set beforehand. It is passed as a list of one, which is the case in which the
// desktop provider offers unmount and eject.
bool CExplorerContextMenu::ShowMenu(wxWindow* window, const wxPoint& point) {
  wxBusyCursor busy;
  wxArrayString paths;
  paths.Add(m_path);
  return PopupWithShellMenu(window, point, paths, true);
}

bool ShowDriveContextMenu(wxWindow* bar, const wxString& root, const wxPoint& point) {
  // The pop-up carries out the chosen action itself, before it returns.
  CExplorerContextMenu menu;
  menu.m_path = root;
  return menu.ShowMenu(bar, point);
}
