// The editor frame: building it from the options, its settings, its title
// and the files dropped on it.
#include "srcedit/editorframe.h"

#include <wx/config.h>
#include <wx/display.h>
#include <wx/docview.h>
#include <wx/menu.h>
#include <wx/notebook.h>
#include <wx/splitter.h>
#include <wx/statusbr.h>
#include <wx/toolbar.h>

#include <algorithm>

#include "helpers/keys.h"
#include "helpers/shortcutmenu.h"
#include "helpers/winplacement.h"
#include "srcedit/commandids.h"
#include "srcedit/editorart.h"
#include "srcedit/editornotebook.h"
#include "srcedit/editorsplitter.h"
#include "srcedit/findreplacedata.h"
#include "srcedit/menumanager.h"
#include "srcedit/sourceeditor.h"

// Builds an editor window in two steps: Create makes and places the bare toolkit frame, then
// AdoptOptions copies the options record and makes the bars, the side bar, the editor area and the
// drop target from it. The bars come first, so the record handed on to the notebook or splitter
// already names them. Menu items may be made later, so the work that needs them waits in
// FinishMenuBar. Stored settings are read once the panes exist. Destroy takes the bars out of the
// record and saves history and find flags before the toolkit deletes the window.
wxIMPLEMENT_DYNAMIC_CLASS(wxSourceEditorFrame, wxFrame);

namespace {

const char* const kFrameConfigPath = "/wxSourceEditor/Frame";
const char* const kFindConfigPath = "/wxSourceEditor/FindReplace/";

// Null when the options hold no find data or data of another class, so callers test the result
// before use.
wxSourceEditorFindReplaceData* FindData(const wxSourceEditorOptions& options) {
  return dynamic_cast<wxSourceEditorFindReplaceData*>(options.GetFindReplaceData());
}

// Writes the value only when the configuration holds another, so that an
// unchanged setting never makes the configuration file be written again.
void WriteIfChanged(wxConfigBase& config, const wxString& key, const wxString& value) {
  wxString stored;
  // A missing key counts as different, so a first value is stored even when it is empty.
  if (config.Read(key, &stored) && stored == value) return;
  config.Write(key, value);
}

}  // namespace

// With a display of 0,0,1920,1040, the text "1800,100,400,300" is clipped at the right edge to
// 1800,100,120,300 and accepted. The same text starting at 1900 would leave a width of 20 and be
// ignored.
wxRect ParseFrameSizeText(const wxString& text, const wxRect& current, const wxRect& display) {
  // The '\0' turns off wxSplit's backslash escape, so a comma is a separator wherever it stands.
  const wxArrayString parts = wxSplit(text, ',', '\0');
  if (parts.size() != 4) return wxRect();
  long values[4];
  // Half the int range is the limit because the rectangle's right and bottom edges are sums: a
  // position and a size both within it cannot overflow an int when added.
  for (int i = 0; i < 4; ++i)
    if (!parts[i].Strip(wxString::both).ToLong(&values[i]) || values[i] < INT_MIN / 2 ||
        values[i] > INT_MAX / 2)
      return wxRect();
  wxRect rect{int(values[0]), int(values[1]), int(values[2]), int(values[3])};
  if (rect.width <= 0 || rect.height <= 0) return wxRect();
  rect.Intersect(display);
  // Both tests look at the clipped rectangle, so a stored size that reaches past the display but
  // clips to the present place causes no move.
  if (rect == current || rect.width < 100 || rect.height < 100) return wxRect();
  return rect;
}

wxSourceEditorFrame::wxSourceEditorFrame(wxWindow* parent, wxWindowID id, const wxString& title,
                                         const wxPoint& pos, const wxSize& size, long style,
                                         const wxString& name) {
  Create(parent, id, title, pos, size, style, name);
}

bool wxSourceEditorFrame::Create(wxWindow* parent, wxWindowID id, const wxString& title,
                                 const wxPoint& pos, const wxSize& size, long style,
                                 const wxString& name) {
  // Kept apart from the shown title, which MakeTitle composes anew with the file's path in front
  // of this text.
  m_titleBase = title;
  if (!wxFrame::Create(parent, id, title, pos, size, style, name)) return false;
  SetIcons(GetEditorIconBundle());
  PlaceWindowOnScreen(this, pos, size, 5);
  return true;
}

wxSourceEditorFrame::~wxSourceEditorFrame() {
  // After Destroy the toolkit deletes the frame later, and the flag then keeps the release from
  // running a second time.
  if (!m_destroyed) {
    // Deleted without Destroy: the same order, with this class's configuration.
    SetSendEvents(false);
    ReleaseBars();
  }
}

void wxSourceEditorFrame::ReleaseBars() {
  // Menus still waiting are never made for a frame that goes.
  if (auto* waiting = dynamic_cast<wxMenuBarHack*>(GetMenuBar())) waiting->OnFilled(this, {});
  // A bar is dropped from the options only if it is this frame's own; a record naming some other
  // bar keeps it.
  if (GetToolBar() && m_options.GetToolBar() == GetToolBar()) m_options.SetToolBar(nullptr);
  if (GetMenuBar() && m_options.GetMenuBar() == GetMenuBar()) m_options.SetMenuBar(nullptr);
  if (GetStatusBar() && m_options.GetStatusBar() == GetStatusBar()) m_options.SetStatusBar(nullptr);
}

bool wxSourceEditorFrame::Destroy() {
  // Destroy can be called again before the deferred deletion happens; the release and the saving
  // are done the first time only.
  if (!m_destroyed) {
    // Set before anything else, because FinishMenuBar and UpdateStatusLine check it and do nothing
    // once the frame is going.
    m_destroyed = true;
    SetSendEvents(false);
    ReleaseBars();
    // Saved while the frame's own class still answers which configuration it keeps.
    if (wxConfigBase* config = GetConfigBase()) {
      if (m_options.HasConfigOption(STE_CONFIG_FILEHISTORY)) m_options.SaveFileConfig(*config);
      wxSourceEditorFindReplaceData* find = FindData(m_options);
      if (m_options.HasConfigOption(STE_CONFIG_FINDREPLACE) && find)
        find->SaveFlags(config, m_options.GetConfigPath(STE_OPTION_CFG_FINDREPLACE));
    }
  }
  return wxFrame::Destroy();
}

// The false argument keeps wxWidgets from creating a configuration when none is set. The result
// can therefore be null, and callers then skip loading and saving.
wxConfigBase* wxSourceEditorFrame::GetConfigBase() { return wxConfigBase::Get(false); }

void wxSourceEditorFrame::AdoptOptions(const wxSourceEditorOptions& options) {
  // From here on the frame works with its own copy, into which it also puts the bars and the file
  // history it makes.
  if (!m_options.IsSameAs(options)) m_options = options;
  wxConfigBase* config = GetConfigBase();
  wxSourceEditorMenuManager* manager = m_options.GetMenuManager();

  if (manager) {
    // Must run before the entries are read below, for the frame's accelerators and, in
    // FinishMenuBar, for the key texts in the menus.
    manager->BuildAcceleratorEntries();
    if (m_options.HasFrameOption(STE_FRAME_MENUBAR)) {
      // The menus get their items when one first opens or an item is looked
      // up: the window's first paint waits only for their titles.
      wxMenuBar* menuBar = GetMenuBar() ? GetMenuBar() : new wxMenuBarHack;
      manager->FillMenuBar(menuBar, true);
      // A bar the frame already had is filled in place; only a new one has to be attached.
      if (menuBar != GetMenuBar()) SetMenuBar(menuBar);
      SetAcceleratorEntries(this, manager->GetAcceleratorEntries());
      // The recent files are kept from now on; their submenu follows Open.
      if (m_options.HasFrameOption(STE_FRAME_FILEHISTORY) && !m_options.GetFileHistory() &&
          (manager->GetMenuItemMask(STE_MENU_FILE) & 0x02)) {
        // Nine entries numbered from wxID_FILE1 match the range up to wxID_FILE9 that
        // HandleMenuCommand opens.
        m_options.SetFileHistory(new wxFileHistory(9, wxID_FILE1), true);
        // Only a request: the submenu goes below the Open item, which may not exist yet, so
        // FinishMenuBar inserts it and clears the flag.
        m_recentMenuWanted = true;
        if (config) m_options.LoadFileConfig(*config);
      }
      // Set before FinishMenuBar can run, because RefreshAllCommandStates takes the bar from the
      // options and would otherwise pass over its items.
      m_options.SetMenuBar(menuBar);
      if (auto* waiting = dynamic_cast<wxMenuBarHack*>(menuBar))
        waiting->OnFilled(this, [this](wxMenuBar* bar) { FinishMenuBar(bar); });
      else
        FinishMenuBar(menuBar);
    }
  }
  if (m_options.HasFrameOption(STE_FRAME_TOOLBAR) && manager) {
    wxToolBar* toolBar = GetToolBar();
    if (!toolBar) toolBar = CreateToolBar(wxTB_DEFAULT_STYLE, wxID_ANY, "toolbar");
    manager->FillToolBar(toolBar);
    m_options.SetToolBar(toolBar);
  }
  if (!GetStatusBar() && m_options.HasFrameOption(STE_FRAME_STATUSBAR)) {
    wxStatusBar* status =
        CreateStatusBar(1, wxSTB_SIZEGRIP | wxFULL_REPAINT_ON_RESIZE, 0, "status_line");
    m_options.SetStatusBar(status);
  }
  // The pop-up menus are built when first opened (EnsureEditorPopupMenu and
  // its kin), not before the window's first paint.

  if (!m_sideSplitter && m_options.HasFrameOption(STE_FRAME_SIDEBAR)) {
    m_sideSplitter = new wxSplitterWindow(this, ID_SREDIT_SIDEBAR_SPLITTER, wxDefaultPosition,
                                          wxDefaultSize, wxSP_3D, "splitter");
    m_sideSplitter->SetMinimumPaneSize(10);
    // Without the book m_sideWindow1 stays null, the main area fills the splitter alone, and
    // ShowSidebar builds the book on first use.
    if (ShowsSidebarAtStart()) BuildSidebarBook();
  }
  // A splitter's panes must be its children, so the main area is made inside the side splitter
  // whenever there is one.
  wxWindow* mainParent = m_sideSplitter ? static_cast<wxWindow*>(m_sideSplitter) : this;
  if (!m_notebook && m_options.HasFrameOption(STE_FRAME_NOTEBOOK)) {
    m_mainSplitter = new wxSplitterWindow(mainParent, ID_SREDIT_MAIN_SPLITTER, wxDefaultPosition,
                                          wxDefaultSize, wxSP_3D, "splitter");
    m_mainSplitter->SetMinimumPaneSize(10);
    m_notebook =
        new wxSourceEditorNotebook(m_mainSplitter, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                   wxCLIP_CHILDREN, "wxSourceEditorNotebook");
    // The notebook gets the options before its first page is made.
    m_notebook->AdoptOptions(m_options);
    m_notebook->InsertNewEditorPage(-1, wxID_ANY, m_options.GetDefaultFileName(), true);
    m_notebook->RefreshAllCommandStates();
    m_mainSplitter->Initialize(m_notebook);
    m_sideWindow2 = m_mainSplitter;
  } else if (!m_notebook && !m_splitter && m_options.HasFrameOption(STE_FRAME_SINGLE)) {
    m_mainSplitter = new wxSplitterWindow(mainParent, ID_SREDIT_MAIN_SPLITTER, wxDefaultPosition,
                                          wxDefaultSize, wxSP_3D, "splitter");
    m_mainSplitter->SetMinimumPaneSize(10);
    m_splitter = new wxSourceEditorSplitter(m_mainSplitter, wxID_ANY, wxDefaultPosition,
                                            wxDefaultSize, 0, "wxSourceEditorSplitter");
    m_splitter->AdoptOptions(m_options);
    m_mainSplitter->Initialize(m_splitter);
    // The single editor stands in the side bar's place too, so that the side
    // bar can be shown beside it as beside a notebook.
    m_sideWindow2 = m_mainSplitter;
  }
  // Two panes are split side by side, while a lone pane is given to Initialize, which leaves the
  // splitter unsplit but filled. ShowSidebar can still split it later.
  if (m_options.HasFrameOption(STE_FRAME_SIDEBAR) && m_sideSplitter && m_sideWindow1 &&
      m_sideWindow2)
    m_sideSplitter->SplitVertically(m_sideWindow1, m_sideWindow2, SidebarWidth());
  else if (m_sideSplitter && m_sideWindow1)
    m_sideSplitter->Initialize(m_sideWindow1);
  else if (m_sideSplitter && m_sideWindow2)
    m_sideSplitter->Initialize(m_sideWindow2);

  // The window owns its drop target and deletes it, so the target can hold a plain pointer back to
  // the frame.
  SetDropTarget(new wxSourceEditorFrameFileDropTarget(this));

  wxSourceEditorFindReplaceData* find = FindData(m_options);
  // Find data that is already loaded is left alone, so choices made since then are not overwritten
  // by the stored ones.
  if (config && m_options.HasConfigOption(STE_CONFIG_FINDREPLACE) && find && !find->IsLoaded())
    find->LoadFlags(config, kFindConfigPath);
  // Comes after the panes are in place, because a stored side bar state is applied through
  // ShowSidebar, which returns early when a pane is missing.
  if (config) LoadConfig(*config, kFrameConfigPath);

  RefreshAllCommandStates();
  if (wxSourceEditor* editor = GetEditor()) editor->RefreshAllCommandStates();
  UpdateFileTreeCtrl();
  if (wxSourceEditor* editor = GetEditor()) SetTitle(MakeTitle(editor));
  // The splitters size their panes only when they are sized: until then the
  // notebook keeps the few pixels it was made with, fewer than its tab row
  // needs, and the toolkit's first allocation of the window, at its show,
  // hands it that.
  SendSizeEvent();
}

void wxSourceEditorFrame::FinishMenuBar(wxMenuBar* menuBar) {
  // The call may come long after AdoptOptions, so it is ignored if the frame has since taken
  // another bar or is being destroyed.
  if (!menuBar || menuBar != GetMenuBar() || m_destroyed) return;
  wxSourceEditorMenuManager* manager = m_options.GetMenuManager();
  if (manager) SetMenuBarAcceleratorTexts(menuBar, manager->GetAcceleratorEntries());
  wxMenu* fileMenu = nullptr;
  wxFileHistory* history = m_options.GetFileHistory();
  if (m_recentMenuWanted && history && menuBar->FindItem(wxID_OPEN, &fileMenu) && fileMenu) {
    // Cleared before the insertion, so that a later call for the same bar does not add a second
    // submenu.
    m_recentMenuWanted = false;
    size_t position = 0;
    fileMenu->FindChildItem(wxID_OPEN, &position);
    auto* recent = new wxMenu;
    // Placed directly after Open: with Open at position 1, the submenu goes in at 2.
    fileMenu->Insert(position + 1, wxID_ANY, _("Open &Recent"), recent, wxString());
    // UseMenu ties the submenu to the history so that files added later appear in it;
    // AddFilesToMenu puts in the names already loaded.
    history->UseMenu(recent);
    history->AddFilesToMenu(recent);
  }
  // The states set while the items were not there yet.
  RefreshAllCommandStates();
  if (m_notebook) m_notebook->RefreshAllCommandStates();
  if (wxSourceEditorSplitter* splitter = GetEditorSplitter()) splitter->RefreshAllCommandStates();
  if (wxSourceEditor* editor = GetEditor()) editor->RefreshAllCommandStates();
  // Editor commands may have been switched off while the items did not exist, so the setting is
  // applied again to the new items. The tool bar needs no repeat.
  if (manager && !manager->GetEditorCommandsEnabled())
    manager->SetEditorCommandsEnabled(false, nullptr, menuBar, nullptr);
}

wxSourceEditorSplitter* wxSourceEditorFrame::GetEditorSplitter(int page) {
  // The page number matters only with a notebook; a single splitter is returned for any page.
  if (m_notebook) return m_notebook->GetEditorSplitter(page);
  return m_splitter;
}

wxSourceEditor* wxSourceEditorFrame::GetEditor(int page) {
  wxSourceEditorSplitter* splitter = GetEditorSplitter(page);
  return splitter ? splitter->GetEditor() : nullptr;
}

void wxSourceEditorFrame::RefreshAllCommandStates() {
  // The bars come from the options, not from the frame, so after ReleaseBars this frame's bars are
  // no longer touched.
  RefreshCommandStates(m_options.GetEditorPopupMenu(), m_options.GetMenuBar(),
                       m_options.GetToolBar());
  if (wxMenu* menu = m_options.GetNotebookPopupMenu()) RefreshCommandStates(menu, nullptr, nullptr);
  if (wxMenu* menu = m_options.GetSplitterPopupMenu()) RefreshCommandStates(menu, nullptr, nullptr);
}

void wxSourceEditorFrame::RefreshCommandStates(wxMenu* menu, wxMenuBar* menuBar,
                                               wxToolBar* toolBar) {
  if (!menu && !menuBar && !toolBar) return;
  // The command is available when a side splitter exists, and checked while that splitter shows
  // both panes.
  wxSourceEditorMenuManager::EnableCommand(menu, menuBar, toolBar, ID_SREDIT_SHOW_SIDEBAR,
                                           m_sideSplitter != nullptr);
  wxSourceEditorMenuManager::CheckCommand(menu, menuBar, toolBar, ID_SREDIT_SHOW_SIDEBAR,
                                          m_sideSplitter && m_sideSplitter->IsSplit());
  wxSourceEditorMenuManager::CheckCommand(menu, menuBar, toolBar, ID_SREDIT_FULLSCREEN,
                                          IsFullScreen());
}

// The notebook, when there is one, is the single receiver. The last branch matters to a class that
// overrides GetEditor, since the version here finds no editor without a splitter.
void wxSourceEditorFrame::SetSendEvents(bool send) {
  if (m_notebook)
    m_notebook->SetSendEvents(send);
  else if (wxSourceEditorSplitter* splitter = GetEditorSplitter())
    splitter->SetSendEvents(send);
  else if (wxSourceEditor* editor = GetEditor())
    editor->SetSendEvents(send);
}

bool wxSourceEditorFrame::ShowFullScreen(bool show, long) {
  // The caller's style is ignored: full screen hides the menu bar, tool bar, status line, border
  // and caption whatever was asked for.
  return wxFrame::ShowFullScreen(show, wxFULLSCREEN_ALL);
}

void wxSourceEditorFrame::BuildSidebarBook() {
  // Repeated calls change nothing, and without a side splitter there is no parent to build the
  // book in.
  if (m_sideNotebook || !m_sideSplitter) return;
  m_sideNotebook = new wxNotebook(m_sideSplitter, ID_SREDIT_SIDE_NOTEBOOK, wxDefaultPosition,
                                  wxDefaultSize, 0, "notebook");
  m_fileTree = new wxTreeCtrl(m_sideNotebook, ID_SREDIT_SIDEBAR_FILE_TREE, wxDefaultPosition,
                              wxDefaultSize, wxTR_HAS_BUTTONS | wxTR_LINES_AT_ROOT | wxTR_HIDE_ROOT,
                              wxDefaultValidator, "treeCtrl");
  m_fileTree->SetIndent(6);
  // The root is hidden by wxTR_HIDE_ROOT, so the nodes below it appear as the tree's top level.
  m_fileTree->AddRoot(_("Files"));
  m_sideNotebook->AddPage(m_fileTree, _("Files"), false);
  m_sideWindow1 = m_sideNotebook;
}

void wxSourceEditorFrame::ShowSidebar(bool show) {
  // First showing of a side bar that was left out at the start: the book is built and its tree
  // filled before the split. A request to hide an unbuilt side bar ends at the next test.
  if (show && m_sideSplitter && m_sideWindow2 && !m_sideWindow1) {
    BuildSidebarBook();
    UpdateFileTreeCtrl();
  }
  if (!m_sideSplitter || !m_sideWindow1 || !m_sideWindow2) return;
  if (show && !m_sideSplitter->IsSplit()) {
    m_sideSplitter->SplitVertically(m_sideWindow1, m_sideWindow2, SidebarWidth());
    m_sideNotebook->Show();
  } else if (!show && m_sideSplitter->IsSplit()) {
    // Unsplit hides the book without deleting it, so the tree is still there for the next showing.
    m_sideSplitter->Unsplit(m_sideWindow1);
  }
  RefreshAllCommandStates();
}

void wxSourceEditorFrame::LoadConfig(wxConfigBase& config, const wxString& givenPath) {
  // The path is wanted without a trailing slash because the keys appended below begin with one.
  const wxString path = wxSourceEditorOptions::AdjustTrailingSlash(givenPath, false);
  long show = 0;
  // A bar whose menus wait gets the item's check from the side bar itself
  // once they are made.
  wxMenuBar* ready = wxSourceEditorMenuManager::ReadyMenuBar(GetMenuBar());
  wxSourceEditorMenuManager* manager = m_options.GetMenuManager();
  // Looking an item up would make waiting menus create their items, so for such a bar the
  // manager's mask tells whether the item will exist.
  const bool hasItem =
      ready ? ready->FindItem(ID_SREDIT_SHOW_SIDEBAR) != nullptr
            : GetMenuBar() && manager && (manager->GetMenuItemMask(STE_MENU_WINDOW) & 0x02);
  if (hasItem && config.Read(path + "/ShowSidebar", &show)) {
    if (ready) ready->Check(ID_SREDIT_SHOW_SIDEBAR, show != 0);
    // Checking a menu item from code sends no event, so one is made here. Its int carries the
    // wanted state, which HandleMenuCommand passes to ShowSidebar.
    wxCommandEvent event(wxEVT_MENU, ID_SREDIT_SHOW_SIDEBAR);
    event.SetInt(int(show));
    HandleMenuCommand(event);
  }
  wxString size;
  if (config.Read(path + "/FrameSize", &size)) {
    const wxRect rect = ParseFrameSizeText(size, GetRect(), wxDisplay(this).GetClientArea());
    // An empty rectangle means the stored text was rejected, and the frame keeps its place.
    if (!rect.IsEmpty()) SetSize(rect);
  }
}

void wxSourceEditorFrame::SaveConfig(wxConfigBase& config, const wxString& givenPath) {
  const wxString path = wxSourceEditorOptions::AdjustTrailingSlash(givenPath, false);
  if (GetMenuBar() && GetMenuBar()->FindItem(ID_SREDIT_SHOW_SIDEBAR))
    WriteIfChanged(config, path + "/ShowSidebar",
                   GetMenuBar()->IsChecked(ID_SREDIT_SHOW_SIDEBAR) ? "1" : "0");
  const wxRect rect = GetRect();
  // A frame at -8,20 or one 90 pixels wide leaves the last stored size as it was. The minimum of
  // 100 matches the one ParseFrameSizeText applies on loading.
  if (rect.x >= 0 && rect.y >= 0 && rect.width >= 100 && rect.height >= 100)
    WriteIfChanged(config, path + "/FrameSize",
                   wxString::Format("%d,%d,%d,%d", rect.x, rect.y, rect.width, rect.height));
}

int wxSourceEditorFrame::SidebarWidth() const {
  // At normal scaling a client width of 1600 gives 220, since a quarter would be 400; 600 gives
  // 150; 300 gives 100, because the lower bound outweighs the quarter of 75.
  return std::max(100, std::min(GetClientSize().x / 4, FromDIP(220)));
}

wxString wxSourceEditorFrame::MakeTitle(wxSourceEditor* editor) const {
  if (!editor) return m_titleBase;
  // If FormatPath yields "main.cpp" and the base title is "SrcEdit", a modified file shows as
  // "main.cpp* - SrcEdit".
  wxString path = m_options.FormatPath(editor->GetFileName().GetFullPath());
  if (editor->IsModified()) path += "*";
  return wxString::Format("%s - %s", path, m_titleBase);
}

bool wxSourceEditorFrameFileDropTarget::OnDropFiles(wxCoord, wxCoord, const wxArrayString& names) {
  // Destruction is deferred, so a drop can still arrive at a frame already on its way out; it is
  // refused, as is an empty list.
  if (!m_frame || m_frame->IsBeingDeleted() || names.empty()) return false;
  if (wxSourceEditorNotebook* notebook = m_frame->GetEditorNotebook()) {
    notebook->LoadFiles(&names, wxString());
  } else if (wxSourceEditor* editor = m_frame->GetEditor()) {
    editor->LoadFile(wxFileName(names[0]), wxString(), true, wxString());
  }
  // Tells the toolkit that the drop was taken, whatever the loading itself returned.
  return true;
}
