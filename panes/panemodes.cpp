// The pane's view modes: brief list, full list, quick view and thumbnails,
// the commands that switch them, and the quick view's side in the pane (it
// shows the item under the other pane's cursor and follows that cursor).
#include <memory>

#include <wx/menu.h>
#include <wx/splitter.h>
#include <wx/xrc/xmlres.h>

#include "core/fsclasses.h"
#include "core/popupmenus.h"
#include "filesystem/enabled_drivers.h"
#include "filesystem/vfs_dir.h"
#include "filesystem/vfs_entry.h"
#include <wx/wupdlock.h>
#include "panes/pane.h"
#include "panes/panecaption.h"
#include "panes/paneview.h"
#include "panes/quickview.h"

namespace {

int ModeOfCommand(int id) {
  if (id == wxID_VIEW_LIST) return PANE_MODE_BRIEF;
  if (id == wxID_VIEW_DETAILS) return PANE_MODE_FULL;
  if (id == XRCID("mode_quick")) return PANE_MODE_QUICK;
  if (id == XRCID("mode_thumb")) return PANE_MODE_THUMBNAILS;
  return -1;
}

}  // namespace

void CPane::BindViewModeCommands() {
  for (int id : {static_cast<int>(wxID_VIEW_LIST), static_cast<int>(wxID_VIEW_DETAILS),
                 XRCID("mode_quick"), XRCID("mode_thumb")}) {
    Bind(wxEVT_MENU, &CPane::OnViewMode, this, id);
    Bind(wxEVT_UPDATE_UI, &CPane::OnUpdateViewMode, this, id);
  }
  Bind(wxEVT_MENU, &CPane::OnQuickKey, this, XRCID("quick_key"));
  // Checked while the other pane shows this one's item.
  Bind(
      wxEVT_UPDATE_UI,
      [this](wxUpdateUIEvent& event) { event.Check(m_otherPane && m_otherPane->IsQuickView()); },
      XRCID("quick_key"));
  // The caption's buttons and F9: the pane menu (modes and sort order)
  // below the caption's drop-down button, hiding this pane, and giving it
  // the whole window by hiding the other one.
  for (const char* name : {"caption_menu", "pulldown"})
    Bind(
        wxEVT_MENU, [this](wxCommandEvent&) { ShowPaneMenu(); }, XRCID(name));
  Bind(
      wxEVT_MENU, [this](wxCommandEvent&) { RequestToggle(IsLeftPane()); }, XRCID("caption_close"));
  Bind(
      wxEVT_MENU, [this](wxCommandEvent&) { RequestToggle(!IsLeftPane()); },
      XRCID("caption_maximize"));
  for (const char* name : {"caption_menu", "pulldown", "caption_close", "caption_maximize"})
    Bind(
        wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& event) { event.Enable(IsShown()); }, XRCID(name));
}

void CPane::ShowPaneMenu() {
  std::unique_ptr<wxMenu> menu(LoadPopupMenu(POPUP_PANE));
  if (!menu) return;
  wxPoint at = wxDefaultPosition;
  if (auto* caption = dynamic_cast<CPaneCaption*>(m_caption); caption && caption->IsShown())
    at = ScreenToClient(caption->ClientToScreen(caption->GetMenuButtonPoint()));
  // The commands come back to this pane, which answers their states too,
  // before the menu shows.
  menu->UpdateUI(GetEventHandler());
  PopupMenu(menu.get(), at);
}

void CPane::RequestToggle(bool leftPane) {
  // Showing and hiding belong to the window that holds both panes (never
  // both hidden); the request goes up to it.
  wxCommandEvent* toggle =
      new wxCommandEvent(wxEVT_MENU, XRCID(leftPane ? "left_toggle" : "right_toggle"));
  toggle->SetEventObject(this);
  wxWindow* holder = GetParent() ? GetParent() : this;
  holder->GetEventHandler()->QueueEvent(toggle);
}

void CPane::OnViewMode(wxCommandEvent& event) {
  int mode = ModeOfCommand(event.GetId());
  if (mode < 0) return;
  if (mode == m_viewMode) {
    // The current mode again: back to the one before.
    mode = m_previousViewMode;
    if (mode < 0 || mode == m_viewMode) return;
  }
  SetViewMode(mode);
}

void CPane::OnUpdateViewMode(wxUpdateUIEvent& event) {
  const int mode = ModeOfCommand(event.GetId());
  event.Enable(IsReadable() && IsShown() && (mode != PANE_MODE_THUMBNAILS || m_thumbnails));
  event.Check(mode == m_viewMode);
}

void CPane::OnQuickKey(wxCommandEvent& event) {
  // The key shows (or leaves) the quick view in the other pane.
  if (!IsShown() || !m_otherPane) {
    event.Skip();
    return;
  }
  wxCommandEvent command(wxEVT_MENU, XRCID("mode_quick"));
  command.SetEventObject(m_otherPane);
  m_otherPane->OnViewMode(command);
}

bool CPane::SetViewMode(int mode) {
  wxWindow* focus = wxWindow::FindFocus();
  wxWindow* view = GetViewWindow();
  const bool hadFocus = view && focus && (focus == view || focus->GetParent() == view);
  const wxString name = GetCurrentRecordName();
  if (IsQuickView() && mode == PANE_MODE_QUICK)
    return SetViewMode(m_previousViewMode >= 0 ? m_previousViewMode : PANE_MODE_FULL);
  const int before = m_viewMode;
  const int previousBefore = m_previousViewMode;
  if (mode != m_viewMode) {
    m_previousViewMode = m_viewMode;
    m_viewMode = mode;
  }
  wxWindow* status = m_status;
  if (mode == PANE_MODE_QUICK) {
    if (m_splitter) m_splitter->Hide();
    if (status) status->Hide();
    m_quickShown.clear();
    if (!UpdateQuickView(true)) {
      // Nothing to show: the pane stays as it was, the mode to go back to
      // included.
      m_viewMode = before;
      m_previousViewMode = previousBefore;
      if (m_splitter) m_splitter->Show();
      if (status) status->Show();
      Layout();
      return false;
    }
  } else {
    if (before == PANE_MODE_QUICK) UpdateQuickView(false);
    if (m_splitter) m_splitter->Show();
    if (status) status->Show();
    ShowCurrentView();
  }
  Layout();
  if (m_previousViewMode >= 0 && mode != PANE_MODE_QUICK && HasFolder()) {
    // Thumbnails show no ".." entry: the folder is read again for the mode.
    ReadDirectory(true);
    SetCurrentRow(0);
  }
  if (mode != PANE_MODE_QUICK) {
    if (!m_pendingName.empty()) {
      SelectItemByName(m_pendingName);
      m_pendingName.clear();
    } else if (!name.empty()) {
      SelectItemByName(name);
    }
  }
  if (hadFocus) {
    if (wxWindow* now = GetViewWindow(); now && mode != PANE_MODE_QUICK)
      now->SetFocus();
    else if (m_otherPane && m_otherPane->GetViewWindow())
      m_otherPane->GetViewWindow()->SetFocus();
  }
  return true;
}

bool CPane::UpdateQuickView(bool show) {
  wxSizer* sizer = m_caption ? m_caption->GetContainingSizer() : nullptr;
  std::unique_ptr<wxInputStream> stream;
  if (!show) {
    m_quickShown.clear();
    if (sizer) ShowQuickView(this, sizer, false, m_quickView, nullptr, stream, nullptr);
    m_quickFolder.reset();
    UpdateCaption();
    Layout();
    return true;
  }
  CPane* other = m_otherPane;
  if (!sizer || !other || !other->HasFolder()) return false;
  const long index = other->GetRecordIndexAtRow(other->GetCurrentRow());
  if (index < 0) return false;
  const size_t i = static_cast<size_t>(index);
  COVFileSystem* folder = other->GetFolder();
  const CxFileArray& list = other->m_list;
  vfs_entry entry;
  list.GetEntry(i, &entry);
  QuickViewItem item;
  item.onDisk = folder->IsOnDisk();
  const bool parent = list.IsParent(i);
  vfs_time mtime = vfs_entry_mtime(list.GetLayout(), &entry);
  // At the top of an archive, ".." leads out of it: what shows is the
  // archive's own file, looked up in the folder that holds it.
  std::unique_ptr<COVFileSystem> container;
  const wxString inside = folder->GetRelativePath();
  if (parent && !folder->IsOnDisk() && !other->IsFtp() && (inside.empty() || inside == "/")) {
    std::unique_ptr<COVFileSystem> up(folder->Clone());
    std::vector<wchar_t> left(VFS_MAX_PATH, 0);
    vfs_entry found;
    if (up->GetHandle() &&
        vfs_dir_change(up->GetHandle(), L"..", left.data(), left.size(), g_enabledDrivers) != 0 &&
        left[0] && up->StatItem(wxString(left.data()), &found)) {
      const uint32_t layout = up->UsesStatLayout();
      item.name = wxString(left.data());
      item.isFolder = vfs_entry_is_dir(layout, &found);
      item.size = vfs_entry_size(layout, &found);
      item.onDisk = up->IsOnDisk();
      item.relativePath = up->MakeItemPath(item.name.wc_str(), false, 0);
      item.path = up->MakeItemPath(item.name.wc_str(), true, '/');
      mtime = vfs_entry_mtime(layout, &found);
      container = std::move(up);
    }
  }
  if (container) {
    // Found above.
  } else if (parent) {
    // ".." shows the folder the other pane is in.
    item.isFolder = true;
    item.relativePath = folder->GetRelativePath();
    item.path = other->GetDirectoryPath();
    item.name = wxFileName(item.path).GetFullName();
    if (item.name.empty()) item.name = item.path;
  } else {
    item.name = list.GetName(i);
    item.isFolder = list.IsDir(i);
    item.size = list.GetSize(i);
    item.relativePath = folder->MakeItemPath(item.name.wc_str(), false, 0);
    item.path = folder->MakeItemPath(item.name.wc_str(), true, '/');
  }
  // The same entry as last time: nothing to do. A folder's size is its
  // count's, written back below, so it is not part of the key.
  auto makeKey = [&](uint64_t size) {
    return item.path + wxString::Format("|%d|%llu|%lld", item.isFolder ? 1 : 0,
                                        static_cast<unsigned long long>(size),
                                        static_cast<long long>(mtime));
  };
  const wxString key = makeKey(item.isFolder ? 0 : item.size);
  if (key == m_quickShown && m_quickView) return false;
  wxWindowUpdateLocker freeze(this);
  if (!IsShown()) Show();
  m_quickShown = key;
  CFileSystemDir* itemFolder = container ? container.get() : folder;
  if (!item.isFolder && item.size > 0)
    stream.reset(itemFolder->OpenInputStream(item.name, VFS_MODE_READ_EXISTING, false));
  if (m_caption) m_caption->SetLabel(item.path);
  QuickViewTotals totals;
  const bool shown =
      ShowQuickView(this, sizer, true, m_quickView, &item, stream, itemFolder, &totals);
  // The panel of the last item is gone now: so may its folder be.
  m_quickFolder = std::move(container);
  if (item.isFolder && totals.counted && !m_quickFolder) {
    // The counted total becomes the folder's size in the other pane's list.
    other->m_list.SetSize(i, totals.totals.bytes);
    if (wxWindow* view = other->GetViewWindow()) view->Refresh();
  }
  if (m_quickView) {
    m_quickView->Bind(wxEVT_CHILD_FOCUS, [this](wxChildFocusEvent& event) {
      // The panel's controls take no focus of their own: it stays with the
      // pane's view, and the pane becomes the active one.
      if (wxWindow* target = m_otherPane ? m_otherPane->GetViewWindow() : nullptr)
        target->SetFocus();
      event.Skip();
    });
  }
  Layout();
  return shown || item.isFolder;
}
