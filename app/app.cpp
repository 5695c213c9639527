#include "app/app.h"

#include <cxxabi.h>
#include <glib-unix.h>

#include <functional>

#include <wx/aui/auibook.h>
#include <wx/html/htmlwin.h>
#include <wx/listctrl.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>
#include <wx/aui/auibar.h>
#include <wx/busyinfo.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/dialog.h>
#include <wx/evtloop.h>
#include <wx/frame.h>
#include <wx/log.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/panel.h>
#include <wx/stattext.h>
#include <wx/stc/stc.h>
#include <wx/statusbr.h>
#include <wx/textctrl.h>
#include <wx/toolbar.h>
#include <wx/utils.h>
#include <wx/xrc/xmlres.h>

#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <typeinfo>
#include <vector>

#include "core/coreutils.h"
#include "core/artprovider.h"
#include "core/companion.h"
#include "core/drives.h"
#include "core/favorites.h"
#include "core/hostsfile.h"
#include "core/icons.h"
#include "core/messages.h"
#include "core/options.h"
#include "core/resources.h"
#include "core/startup.h"
#include "app/subsystems.h"
#include "app/trayicon.h"
#include "app/panel.h"
#include "fileops/oprun.h"
#include "app/twopanes.h"
#include "app/viewerpanel.h"
#include "core/viewerwindow.h"
#include "panes/foldertree.h"
#include "panes/listview.h"
#include "panes/pane.h"
#include "helpers/shortcutmenu.h"
#include "helpers/configfile.h"
#include "helpers/hotkey.h"
#include "helpers/messagebox.h"
#include "helpers/shellutil.h"
#include "helpers/smallwin.h"
#include "helpers/stdpaths.h"
#include "helpers/stocktext.h"
#include "helpers/tooltips.h"
#include "helpers/updateinfo.h"
#include "helpers/winutil.h"
#include "helpers/xrcutil.h"

namespace {

wxFrame* TopFrame() {
  return wxTheApp ? dynamic_cast<wxFrame*>(wxTheApp->GetTopWindow()) : nullptr;
}

// SIGTERM (the session manager's or the system's request to end) and SIGHUP
// (the session went away) reach the main loop through GLib's signal source,
// which runs this on the main thread: nothing happens inside the signal
// handler itself.
gboolean OnTerminateSignal(gpointer) {
  if (App* app = GetApp()) app->EndSession();
  return G_SOURCE_CONTINUE;
}

void ReportWindowsForTest();

// Test mode: the texts of the toolkit's message boxes while they are shown
// (they are the desktop's own windows, outside the toolkit's window list).
class CTestMessageWatch : public wxModalDialogHook {
 public:
  std::vector<wxString> shown;

 protected:
  int Enter(wxDialog* dialog) override {
    if (auto* box = dynamic_cast<wxMessageDialog*>(dialog)) shown.push_back(box->GetMessage());
    return wxID_NONE;
  }
  void Exit(wxDialog* dialog) override {
    if (dynamic_cast<wxMessageDialog*>(dialog) && !shown.empty()) shown.pop_back();
  }
};

CTestMessageWatch& TestMessageWatch() {
  static CTestMessageWatch watch;
  return watch;
}

// Test mode: SIGUSR1 asks for the report again, so that a test driving the
// program with keys sees what they did.
gboolean OnReportSignal(gpointer) {
  ReportWindowsForTest();
  return G_SOURCE_CONTINUE;
}

// Test mode: what the window and its children list and show.
void ReportDialogContentForTest(wxWindow* window) {
  if (!window->IsShown()) return;
  if (auto* list = dynamic_cast<wxListCtrl*>(window)) {
    for (long row = 0; row < list->GetItemCount(); ++row) {
      wxString line =
          wxString::Format("row\t%d", list->GetItemState(row, wxLIST_STATE_SELECTED) ? 1 : 0);
      for (int column = 0; column < list->GetColumnCount(); ++column)
        line += "\t" + list->GetItemText(row, column);
      std::fputs((line + "\n").utf8_str(), stdout);
    }
  } else if (auto* book = dynamic_cast<wxAuiNotebook*>(window)) {
    for (size_t page = 0; page < book->GetPageCount(); ++page)
      std::fputs(wxString::Format("page\t%zu\t%s\t%d\n", page, book->GetPageText(page),
                                  book->GetSelection() == static_cast<int>(page) ? 1 : 0)
                     .utf8_str(),
                 stdout);
  } else if (auto* html = dynamic_cast<wxHtmlWindow*>(window)) {
    wxString text = html->ToText();
    text.Replace("\n", " | ");
    std::fputs(wxString("html\t" + text.Left(4000) + "\n").utf8_str(), stdout);
  }
  for (wxWindow* child : window->GetChildren())
    if (!child->IsTopLevel()) ReportDialogContentForTest(child);
}

// Test mode: the multi-line text controls of a window of its own (a
// console): the window's title, the caret, the selection and the text, its
// line breaks, tabs and backslashes written as \n, \t and \\.
void ReportConsoleTextForTest(wxWindow* window, const wxString& title) {
  if (!window->IsShown()) return;
  if (auto* text = dynamic_cast<wxTextCtrl*>(window); text && text->IsMultiLine()) {
    long from = 0, to = 0;
    text->GetSelection(&from, &to);
    wxString value = text->GetValue();
    value.Replace("\\", "\\\\");
    value.Replace("\n", "\\n");
    value.Replace("\t", "\\t");
    std::fputs(wxString::Format("console\t%s\t%ld\t%ld\t%ld\t%s\n", title,
                                text->GetInsertionPoint(), from, to, value)
                   .utf8_str(),
               stdout);
  }
  for (wxWindow* child : window->GetChildren())
    if (!child->IsTopLevel()) ReportConsoleTextForTest(child, title);
}

// Test mode: the top-level windows, one line each, on standard output.
void ReportWindowsForTest() {
  std::printf("report-begin\n");
  for (wxWindowList::const_iterator it = wxTopLevelWindows.begin(); it != wxTopLevelWindows.end();
       ++it) {
    wxWindow* window = *it;
    int status = 0;
    char* type = abi::__cxa_demangle(typeid(*window).name(), nullptr, nullptr, &status);
    const wxString cls =
        type && status == 0 ? wxString(type) : wxString(window->GetClassInfo()->GetClassName());
    std::free(type);
    const wxString line = wxString::Format("window\t%s\t%s\t%d\t%s\n", cls, window->GetName(),
                                           window->IsShown() ? 1 : 0, window->GetLabel());
    std::fputs(line.utf8_str(), stdout);
    // A shown message box's text, on one line: what the user is asked.
    if (dynamic_cast<CMessageBox*>(window) && window->IsShown())
      if (auto* text = dynamic_cast<wxStaticText*>(window->FindWindow("text"))) {
        wxString said = text->GetLabel();
        said.Replace("\n", " ");
        std::fputs(wxString("message\t" + said + "\n").utf8_str(), stdout);
      }
  }
  for (wxString said : TestMessageWatch().shown) {
    said.Replace("\n", " ");
    std::fputs(wxString("message\t" + said + "\n").utf8_str(), stdout);
  }
  // What a shown dialog lists and shows: each list's rows (the selected one
  // marked), each book's pages, the text of each HTML page shown.
  for (wxWindow* window : wxTopLevelWindows)
    if (dynamic_cast<wxDialog*>(window) && window->IsShown()) ReportDialogContentForTest(window);
  wxOrviskModule* module = GetModule();
  // What the windows of their own beside the main window show as text.
  for (wxWindow* window : wxTopLevelWindows)
    if (!dynamic_cast<wxDialog*>(window) && (!module || window != module->GetFrameWindow()))
      ReportConsoleTextForTest(window, window->GetLabel());
  std::printf("pid\t%ld\n", static_cast<long>(getpid()));
  if (wxWindow* focus = wxWindow::FindFocus())
    std::fputs(
        wxString::Format("focus\t%s\t%s\n", focus->GetClassInfo()->GetClassName(), focus->GetName())
            .utf8_str(),
        stdout);
  // Each shown styled text of the main window: its name, its selection
  // (start, end, the start's line from 1) and the selected text, as a find
  // leaves them.
  if (wxWindow* main = module ? module->GetFrameWindow() : nullptr) {
    std::function<void(wxWindow*)> styledTexts = [&](wxWindow* window) {
      if (!window->IsShown()) return;
      if (auto* styled = dynamic_cast<wxStyledTextCtrl*>(window)) {
        wxString selected = styled->GetSelectedText();
        selected.Replace("\n", "\\n");
        std::fputs(
            wxString::Format("styled\t%s\t%d\t%d\t%d\t%s\n", styled->GetName(),
                             styled->GetSelectionStart(), styled->GetSelectionEnd(),
                             styled->LineFromPosition(styled->GetSelectionStart()) + 1, selected)
                .utf8_str(),
            stdout);
      }
      for (wxWindow* child : window->GetChildren())
        if (!child->IsTopLevel()) styledTexts(child);
    };
    styledTexts(main);
  }
  std::printf("tray\t%d\n", module && module->HasTaskBarIcon() ? 1 : 0);
  std::printf("mainframe\t%d\n", module && module->GetFrameWindow() ? 1 : 0);
  // The status bar's clock and folder fields.
  if (wxFrame* frame = TopFrame())
    if (wxStatusBar* bar = frame->GetStatusBar(); bar && bar->GetFieldsCount() >= 4)
      std::fputs(wxString::Format("status\t%s\t%s\n", bar->GetStatusText(3), bar->GetStatusText(1))
                     .utf8_str(),
                 stdout);
  // The status bar's message field, where a viewer says what it did ("Ready",
  // "Reloaded").
  if (wxFrame* frame = TopFrame())
    if (wxStatusBar* bar = frame->GetStatusBar(); bar && bar->GetFieldsCount() >= 1)
      std::fputs(wxString::Format("statusmessage\t%s\n", bar->GetStatusText(0)).utf8_str(), stdout);
  // Each pane: its folder, rows, whether it is the active one, whether its
  // list has the keyboard focus, its view mode and the name under the
  // cursor; then every visible cell whose text its column cuts.
  if (module) {
    for (CFilePane* listed : module->GetPanes()) {
      CPane* pane = static_cast<CPane*>(listed);
      // The pane's status line last: it says what the user reads about
      // the entry under the cursor.
      wxStaticText* status = dynamic_cast<wxStaticText*>(pane->GetStatus());
      // Last, where the pane stands on the screen (-1 hidden): left or right.
      const wxString line = wxString::Format(
          "pane\t%s\t%ld\t%d\t%d\t%d\t%s\t%s\t%d\n", pane->GetDirectoryPath(), pane->GetRowCount(),
          pane->IsActivePane() ? 1 : 0, pane->IsFocusedView() ? 1 : 0, pane->GetViewMode(),
          MakeDisplayName(pane->GetCurrentRecordName()), status ? status->GetLabel() : wxString(),
          pane->IsShownOnScreen() ? pane->GetScreenPosition().x : -1);
      std::fputs(line.utf8_str(), stdout);
      if (CListViewImpl* list = pane->GetListView())
        for (const wxString& cell : list->FindCutCells())
          std::fputs(wxString("cut\t" + cell + "\n").utf8_str(), stdout);
    }
    // The folder totals a quick view shows: its text, files and folders.
    for (CFilePane* listed : module->GetPanes()) {
      CPane* pane = static_cast<CPane*>(listed);
      wxWindow* content = pane->IsQuickView() ? pane->GetQuickViewContent() : nullptr;
      if (!content || !content->FindWindow("static1")) continue;
      wxString line = "quick";
      for (const char* name : {"static0", "static1", "static2"})
        if (auto* text = dynamic_cast<wxStaticText*>(content->FindWindow(name)))
          line += "\t" + text->GetLabel();
      std::fputs((line + "\n").utf8_str(), stdout);
    }
    // Each shown folder tree of a pane: the folder it selects, the folders
    // it lists below it, as the user reads them, and whether that branch is
    // open.
    for (CFilePane* listed : module->GetPanes()) {
      CPane* pane = static_cast<CPane*>(listed);
      COrviskTree* tree = pane->GetFolderTree();
      if (!tree || !pane->IsFolderTreeShown()) continue;
      wxTreeCtrl* ctrl = tree->GetTreeCtrl();
      const wxTreeItemId selected = ctrl->GetSelection();
      wxString children;
      wxTreeItemIdValue cookie;
      if (selected.IsOk())
        for (wxTreeItemId child = ctrl->GetFirstChild(selected, cookie); child.IsOk();
             child = ctrl->GetNextChild(selected, cookie))
          children += (children.empty() ? "" : "/") + ctrl->GetItemText(child);
      std::fputs(wxString::Format("tree\t%s\t%s\t%s\t%d\n", pane->GetDirectoryPath(),
                                  tree->GetItemPath(selected), children,
                                  selected.IsOk() && ctrl->IsExpanded(selected) ? 1 : 0)
                     .utf8_str(),
                 stdout);
      // Each row the tree shows: its folder, whether its branch is open,
      // and where its label stands on the screen (for a click on it).
      for (wxTreeItemId item = ctrl->GetFirstVisibleItem(); item.IsOk() && ctrl->IsVisible(item);
           item = ctrl->GetNextVisible(item)) {
        wxRect label;
        if (!ctrl->GetBoundingRect(item, label, true)) continue;
        // A deep folder's label may reach past the tree's edge: the part
        // the user sees.
        label.Intersect(wxRect(ctrl->GetClientSize()));
        if (label.IsEmpty()) continue;
        const wxPoint at = ctrl->ClientToScreen(label.GetPosition());
        std::fputs(
            wxString::Format("treerow\t%s\t%d\t%d\t%d\t%d\t%d\n", tree->GetItemPath(item),
                             ctrl->IsExpanded(item) ? 1 : 0, at.x, at.y, label.width, label.height)
                .utf8_str(),
            stdout);
      }
    }
  }
  // The title each two-pane window shows (a tab's label in the tabbed window).
  if (module)
    for (CTwoPaneHost* host : module->GetTwoPanesList())
      if (wxFrame* owner = host ? host->GetMenuOwner() : nullptr)
        std::fputs(wxString("title\t" + owner->GetTitle() + "\n").utf8_str(), stdout);
  // The bars of each two-pane window (tool bars, key bar, prompt, tree):
  // each one's name, whether it is shown, the size it has and the size it
  // needs (a squashed prompt hides the typed command). Then each button of
  // a tool bar with a label: the width it has and the width its label and
  // picture need, and whether it fits in the bar at all.
  if (module)
    for (CTwoPaneHost* host : module->GetTwoPanesList())
      if (CTwoPanes* panes = dynamic_cast<CTwoPanes*>(host); panes && panes->GetPanel()) {
        wxAuiPaneInfoArray& bars = panes->GetPanel()->GetManager().GetAllPanes();
        for (size_t i = 0; i < bars.GetCount(); ++i) {
          if (bars[i].name.StartsWith("pane")) continue;
          wxWindow* window = bars[i].window;
          const wxSize size = window ? window->GetSize() : wxSize();
          const wxSize best = window ? window->GetBestSize() : wxSize();
          std::fputs(wxString::Format("bar\t%s\t%d\t%d\t%d\t%d\t%d\n", bars[i].name,
                                      bars[i].IsShown() ? 1 : 0, size.x, size.y, best.x, best.y)
                         .utf8_str(),
                     stdout);
          wxAuiToolBar* tools = dynamic_cast<wxAuiToolBar*>(window);
          if (!tools || !tools->GetArtProvider()) continue;
          wxClientDC dc(tools);
          dc.SetFont(tools->GetFont());
          for (int k = 0; k < static_cast<int>(tools->GetToolCount()); ++k) {
            wxAuiToolBarItem* item = tools->FindToolByIndex(k);
            if (!item || item->GetKind() == wxITEM_SEPARATOR || item->GetLabel().empty()) continue;
            const wxSize need = tools->GetArtProvider()->GetToolSize(dc, tools, *item);
            std::fputs(wxString::Format("tool\t%s\t%s\t%d\t%d\t%d\n", bars[i].name,
                                        item->GetLabel(), tools->GetToolRect(item->GetId()).width,
                                        need.x, tools->GetToolFitsByIndex(k) ? 1 : 0)
                           .utf8_str(),
                       stdout);
          }
        }
      }
  // The tools of a viewer's own tool bar: the tip (up to its key), whether
  // the tool is enabled, and its place on the screen, for a test to click.
  if (module)
    for (CTwoPaneHost* host : module->GetTwoPanesList())
      if (CTwoPanes* panes = dynamic_cast<CTwoPanes*>(host);
          panes && panes->HasViewer() && panes->GetViewerPanel()->GetViewer())
        if (auto* tools =
                dynamic_cast<wxAuiToolBar*>(panes->GetViewerPanel()->GetViewer()->GetToolBar());
            tools && tools->IsShownOnScreen())
          for (int k = 0; k < static_cast<int>(tools->GetToolCount()); ++k) {
            wxAuiToolBarItem* item = tools->FindToolByIndex(k);
            if (!item || item->GetKind() == wxITEM_SEPARATOR || item->GetShortHelp().empty())
              continue;
            const wxRect rect = tools->GetToolRect(item->GetId());
            const wxPoint at = tools->ClientToScreen(rect.GetTopLeft());
            std::fputs(wxString::Format("viewertool\t%s\t%d\t%d\t%d\t%d\t%d\n",
                                        item->GetShortHelp().BeforeFirst('(').Trim(),
                                        item->GetState() & wxAUI_BUTTON_STATE_DISABLED ? 0 : 1,
                                        at.x, at.y, rect.width, rect.height)
                           .utf8_str(),
                       stdout);
          }
  // The main menu as the user would find it opened: each command's label,
  // whether it is enabled and checked, and the key it shows.
  if (wxFrame* owner = module ? module->GetFrameWindow() : nullptr)
    if (wxMenuBar* bar = owner->GetMenuBar()) {
      // Whether the menus still waited for their items (nothing before the
      // user opens one should need them), then the items.
      auto* waiting = dynamic_cast<wxMenuBarHack*>(bar);
      std::printf("menus-waiting\t%d\n", waiting && waiting->HasMenusToFill() ? 1 : 0);
      FillMenuBar(bar);
      bar->UpdateMenus();
      // Each menu's place: the labels leading to it, as the user reads them,
      // and for every entry of it the label with its access key ("&").
      std::vector<wxMenu*> menus;
      std::vector<wxString> places;
      for (size_t i = 0; i < bar->GetMenuCount(); ++i) {
        menus.push_back(bar->GetMenu(i));
        places.push_back(bar->GetMenuLabelText(i));
        std::fputs(wxString::Format("menukey\t\t%s\n", bar->GetMenuLabel(i)).utf8_str(), stdout);
      }
      for (size_t m = 0; m < menus.size(); ++m)
        for (wxMenuItem* item : menus[m]->GetMenuItems()) {
          if (!item->IsSeparator())
            std::fputs(wxString::Format("menukey\t%s\t%s\n", places[m],
                                        item->GetItemLabel().BeforeFirst('\t'))
                           .utf8_str(),
                       stdout);
          if (wxMenu* sub = item->GetSubMenu()) {
            sub->UpdateUI();
            menus.push_back(sub);
            places.push_back(places[m] + " > " + item->GetItemLabelText());
            continue;
          }
          if (item->IsSeparator()) continue;
          std::fputs(wxString::Format("menu\t%s\t%d\t%d\t%s\t%s\n", item->GetItemLabelText(),
                                      item->IsEnabled() ? 1 : 0,
                                      item->IsCheckable() && item->IsChecked() ? 1 : 0,
                                      item->GetItemLabel().AfterFirst('\t'), item->GetHelp())
                         .utf8_str(),
                     stdout);
        }
    }
  // A picture of the main window, kept by the tests as evidence of what a
  // user would have seen.
  wxString shot;
  wxWindow* frame = module ? module->GetFrameWindow() : nullptr;
  if (frame && frame->IsShown() && wxGetEnv("PVX_TEST_SCREENSHOT", &shot)) {
    frame->Update();
    const wxRect rect = frame->GetScreenRect();
    wxBitmap bitmap(rect.GetSize());
    {
      wxScreenDC screen;
      wxMemoryDC memory(bitmap);
      memory.Blit(0, 0, rect.width, rect.height, &screen, rect.x, rect.y);
    }
    if (bitmap.SaveFile(shot, wxBITMAP_TYPE_PNG))
      std::printf("screenshot\t%s\n", shot.utf8_str().data());
  }
  std::printf("report-end\n");
  std::fflush(stdout);
}

wxAssertHandler_t g_defaultAssertHandler = nullptr;

// GTK's clipboard code asserts when the answer for the other selection
// (primary versus clipboard) arrives late; the answer is dropped and nothing
// is lost, so it is noted instead of stopping the user with a dialog. In the
// test mode every assertion is printed rather than shown.
void OnToolkitAssert(const wxString& file, int line, const wxString& func, const wxString& cond,
                     const wxString& msg) {
  if (msg.Contains("alien clipboard") || IsStartupTestMode()) {
    const wxString text =
        wxString::Format("assertion %s (%s) in %s at %s:%d\n", cond, msg, func, file, line);
    std::fputs(text.utf8_str(), stderr);
    return;
  }
  if (g_defaultAssertHandler) g_defaultAssertHandler(file, line, func, cond, msg);
}

}  // namespace

App* GetApp() { return dynamic_cast<App*>(wxTheApp); }

bool IsDebugMode() {
  wxOrviskModule* module = GetModule();
  return module && module->GetCommandLine().Given(CMDLINE_DEBUG);
}

bool EmptyFolderContents(wxWindow* parent, const wxString& folder, bool ask) {
  if (folder.empty()) return false;
  if (ask) {
    const int answer =
        MessageBoxPrintf(parent, wxOK | wxCANCEL | wxICON_QUESTION, GetMessageText(244), folder);
    if (answer != wxOK && answer != wxID_OK) return false;
  }
  wxBusyCursor busy;
  return RemoveFolder(folder,
                      REMOVE_FOLDER_RECURSIVE | REMOVE_FOLDER_CONTENTS | REMOVE_FOLDER_SHELL);
}

// clang-format off
wxBEGIN_EVENT_TABLE(App, wxApp)
  EVT_CONTEXT_MENU(App::OnContextMenu)
  EVT_MENU(XRCID("help_usage"), App::OnHelpUsage)
  EVT_MENU(XRCID("help_changelog"), App::OnHelpChangelog)
  EVT_MENU(XRCID("help_website"), App::OnHelpWebsite)
  EVT_UPDATE_UI(XRCID("help_changelog"), App::OnUpdateWebsite)
  EVT_UPDATE_UI(XRCID("help_website"), App::OnUpdateWebsite)
  EVT_MENU(XRCID("help_update"), App::OnHelpUpdate)
  EVT_UPDATE_UI(XRCID("help_update"), App::OnUpdateHelpUpdate)
  EVT_MENU(XRCID("edit_hosts"), App::OnEditHosts)
  EVT_UPDATE_UI(XRCID("window_vantrel"), App::OnUpdateVantrel)
  EVT_UPDATE_UI(XRCID("disable0"), App::OnUpdateDisabled)
  EVT_UPDATE_UI(XRCID("disable1"), App::OnUpdateDisabled)
  EVT_UPDATE_UI(XRCID("disable2"), App::OnUpdateDisabled)
  EVT_UPDATE_UI(XRCID("disable3"), App::OnUpdateDisabled)
  EVT_UPDATE_UI(XRCID("disable4"), App::OnUpdateDisabled)
  EVT_UPDATE_UI(XRCID("disable5"), App::OnUpdateDisabled)
  EVT_MENU(XRCID("clear_temp"), App::OnClearTemp)
  EVT_MENU(XRCID("clear_download"), App::OnClearDownload)
  EVT_MENU(XRCID("exitnow"), App::OnExitNow)
  EVT_ACTIVATE_APP(App::OnActivateApp)
  EVT_END_SESSION(App::OnEndSessionEvent)
  EVT_QUERY_END_SESSION(App::OnQueryEndSession)
  EVT_MENU(XRCID("view_fullscreen"), App::OnFullScreen)
  EVT_UPDATE_UI(XRCID("view_fullscreen"), App::OnUpdateFullScreen)
  EVT_MENU(XRCID("statusbar"), App::OnStatusBar)
  wx__DECLARE_EVT1(PVX_EVT_HOTKEY, XRCID("window_vantrel"), wxKeyEventHandler(App::OnHotKey))
  EVT_UPDATE_UI(XRCID("statusbar"), App::OnUpdateStatusBar)
  wx__DECLARE_EVT0(PVX_EVT_IDLE_ONCE, wxIdleEventHandler(App::OnIdleOnce))
  EVT_MENU(wxID_ANY, App::OnAnyCommand)
wxEND_EVENT_TABLE()
// clang-format on

namespace {

// Commands of the menus, bars and keys whose code has not landed yet: they
// stay off rather than do nothing when chosen. A command leaves this list
// with the code that runs it. Each says why in its help, where the user
// looks for it.
const struct {
  const char* name;
  const char* why;
} kCommandsNotYetHere[] = {
    {"lua_terminal",
     wxTRANSLATE("The console docked in the main window is not in this build yet; \"Lua Console "
                 "in a New Window\" opens one.")},
};

}  // namespace

App::App() : m_commandLine(new CommandLineRecord) {
  // Last in every command's way: a handler that lands for one of them
  // answers its state before this.
  for (const auto& command : kCommandsNotYetHere) {
    const char* why = command.why;
    Bind(
        wxEVT_UPDATE_UI,
        [why](wxUpdateUIEvent& event) { EnableUIOrSayWhy(event, false, wxGetTranslation(why)); },
        XRCID(command.name));
  }
}

App::~App() {
  if (m_module) m_module->SetCommandLine(nullptr);
  delete m_commandLine;
  m_commandLine = nullptr;
  WriteExitTrace("dtor1");
  delete m_idleHandler;
  m_idleHandler = nullptr;
  WriteExitTrace("dtor2");
  delete m_module;
  m_module = nullptr;
}

void App::SetIdleHandler(wxIdleOnceEvtHandler* handler) {
  delete m_idleHandler;
  m_idleHandler = handler;
}

bool App::GetToolsDllPath(wxString& out) const {
  CompanionLibrary* library = m_module ? m_module->GetCompanion() : nullptr;
  if (!library || library->GetPath().empty()) return false;
  out = library->GetPath();
  return true;
}

bool App::ProcessEvent(wxEvent& event) {
  if (m_module && m_module->GetFavorites() && m_module->GetFavorites()->ProcessEventLocally(event))
    return true;
  return wxApp::ProcessEvent(event);
}

void App::OnInitCmdLine(wxCmdLineParser& parser) {
  parser.SetDesc(GetCommandLineTable());
  wxApp::OnInitCmdLine(parser);
}

bool App::OnCmdLineParsed(wxCmdLineParser& parser) {
  ReadCommandLine(parser, *m_commandLine);
  return wxApp::OnCmdLineParsed(parser);
}

bool App::Initialize(int& argc, wxChar** argv) {
  // Nothing of the program draws with OpenGL, yet GDK opens the GL driver
  // stack while it opens the display, only to choose visuals for it: that
  // was a third of the start's work. GDK reads the switch while the toolkit
  // starts; it is taken away again at once, so that the programs we start
  // get the environment the user gave us (a value the user set is kept).
  const bool userSet = std::getenv("GDK_GL") != nullptr;
  if (!userSet) setenv("GDK_GL", "disable", 1);
  const bool ok = wxApp::Initialize(argc, argv);
  if (!userSet) unsetenv("GDK_GL");
  return ok;
}

bool App::OnInit() {
  g_defaultAssertHandler = wxSetAssertHandler(&OnToolkitAssert);
  // A test run has nobody to close message boxes: logged errors go to the
  // standard error output instead.
  if (IsStartupTestMode()) delete wxLog::SetActiveTarget(new wxLogStderr);
  RegisterSubsystems();
  m_module = new wxOrviskModule;
  m_module->SetCommandLine(m_commandLine);
  bool ok = wxApp::OnInit();
  if (ok && m_commandLine->Given(CMDLINE_LANGDIALOG)) {
    wxArrayInt languages;
    ok = ListCatalogLanguages(languages) &&
         ChooseLanguageFromList(languages, m_commandLine->language);
  }
  if (!ok) {
    OnExit();
    return false;
  }
  if (!m_module->OnInit()) return false;
  m_sessionSource = g_unix_signal_add(SIGTERM, &OnTerminateSignal, nullptr);
  g_unix_signal_add(SIGHUP, &OnTerminateSignal, nullptr);
  if (IsStartupTestMode()) {
    g_unix_signal_add(SIGUSR1, &OnReportSignal, nullptr);
    TestMessageWatch().Register();
  }
  return true;
}

int App::OnRun() {
  SetExitOnFrameDelete(true);
  return wxApp::OnRun();
}

int App::OnExit() {
  if (m_module) m_module->OnExit();
  return wxApp::OnExit();
}

void App::EndSession() {
  if (!m_module || m_ending) return;
  // A file operation still running is cancelled first, its open question
  // answered as by Cancel (never Yes), and the windows go only once its
  // worker has been joined and its stack has unwound: the worker uses the
  // panes' folders and the dialog until then.
  if (CFileOpRun* run = CFileOpRun::Active()) {
    if (m_cancellingRun) return;
    m_cancellingRun = true;
    const bool asking = run->ShowsQuestion();
    run->Cancel();
    // The newest modal window is the question over the run (or the
    // question whether to cancel it): closed as by its Cancel button.
    wxDialog* question = nullptr;
    for (wxWindow* window : wxTopLevelWindows) {
      wxDialog* dialog = dynamic_cast<wxDialog*>(window);
      if (dialog && dialog->IsModal()) question = dialog;
    }
    if (asking && question) {
      m_endedLoop = wxEventLoopBase::GetActive();
      question->EndModal(wxID_CANCEL);
    }
    CFileOpRun::WhenNoneRuns([this] {
      m_cancellingRun = false;
      EndSession();
    });
    return;
  }
  // A dialog open modally runs a loop of its own over code that still uses
  // the windows (the dialog itself may live on that code's stack): it is
  // closed as by Cancel, and the end goes on once its loop has returned.
  wxDialog* modal = nullptr;
  for (wxWindow* window : wxTopLevelWindows) {
    wxDialog* dialog = dynamic_cast<wxDialog*>(window);
    if (dialog && dialog->IsModal()) modal = dialog;
  }
  if (modal) {
    if (wxEventLoopBase::GetActive() != m_endedLoop) {
      m_endedLoop = wxEventLoopBase::GetActive();
      modal->EndModal(wxID_CANCEL);
    }
    if (!m_endTimerBound) {
      m_endTimerBound = true;
      m_endTimer.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { EndSession(); });
    }
    m_endTimer.StartOnce(20);
    return;
  }
  m_ending = true;
  m_module->SetEnding(true);
  if (m_module->GetConfig()) m_module->SaveOptions(m_module->GetConfig());
  m_module->GetTwoPanesList().Broadcast(MODULE_NOTIFY_SESSION_END, 0, 0);
  // Every frame closes without asking; the loop then ends and the exit steps
  // run as after any other close.
  m_module->DestroyTaskBarIcon();
  if (m_module->GetFrameWindow()) m_module->Exit();
  for (wxWindowList::const_iterator it = wxTopLevelWindows.begin(); it != wxTopLevelWindows.end();
       ++it)
    (*it)->Close(true);
  ExitMainLoop();
}

void App::OnContextMenu(wxContextMenuEvent& event) {
  wxObject* object = event.GetEventObject();
  wxPanel* panel = dynamic_cast<wxPanel*>(object);
  const bool bar = dynamic_cast<wxToolBar*>(object) || dynamic_cast<wxAuiToolBar*>(object) ||
                   dynamic_cast<wxStatusBar*>(object) ||
                   (panel && panel->GetId() == XRCID("prompt"));
  if (!bar || !m_module) {
    event.Skip();
    return;
  }
  m_module->PopupToolbarsMenu(wxWindow::FindFocus() ? wxWindow::FindFocus()
                                                    : dynamic_cast<wxWindow*>(object));
}

void App::OnHelpUsage(wxCommandEvent&) { ShowCommandLineUsage(GetTopWindow()); }

void App::OnHelpChangelog(wxCommandEvent&) {
  if (!OpenWebPage(GetVersionString(VERSION_WEBSITE) + "/changelog", GetStockText(20), 0))
    MessageBoxPrintf(GetTopWindow(), wxOK | wxICON_ERROR, GetMessageText(309));
}

void App::OnHelpWebsite(wxCommandEvent&) {
  if (!OpenWebPage(GetVersionString(VERSION_WEBSITE), GetStockText(20), 0))
    MessageBoxPrintf(GetTopWindow(), wxOK | wxICON_ERROR, GetMessageText(309));
}

// The website's pages need a website: a build that names none would open
// "/changelog" as if it were an address.
void App::OnUpdateWebsite(wxUpdateUIEvent& event) {
  EnableUIOrSayWhy(event, !GetVersionString(VERSION_WEBSITE).empty(),
                   _("This build names no web site of the program, so there is no page to open."));
}

void App::OnHelpUpdate(wxCommandEvent&) {
  ShowUpdateDialog(GetTopWindow(), MakeArtIconEx("www", "wxART_OTHER_C", wxDefaultSize, false));
}

// The check asks the program's web site for its newest version: a build
// that names no site has nobody to ask, and the item says so in its help,
// which the status bar shows while the item is highlighted. (The start-up
// tests name a site of their own.)
void App::OnUpdateHelpUpdate(wxUpdateUIEvent& event) {
  const bool site = !GetVersionString(VERSION_WEBSITE).empty() ||
                    (IsStartupTestMode() && std::getenv("PVX_TEST_WEBSITE"));
  EnableUIOrSayWhy(
      event, site,
      _("This build names no web site of the program, so there is none to ask for updates."));
}

void App::OnEditHosts(wxCommandEvent&) { EditHostsFile(); }

void App::OnUpdateVantrel(wxUpdateUIEvent& event) {
  event.Enable(m_module && m_module->GetFrameWindow());
}

void App::OnUpdateDisabled(wxUpdateUIEvent& event) { event.Enable(false); }

void App::OnClearTemp(wxCommandEvent&) {
  // Only the program's own temporary folder: the system's is shared with
  // every other program of the session.
  const wxFileName folder = GetStandardFolder(STD_FOLDER_TEMP, false);
  if (!folder.IsOk()) return;
  if (!EmptyFolderContents(GetTopWindow(), folder.GetPath(), true)) return;
  wxLogNull quiet;
  wxFileName pvx;
  CreateTempSubfolder(pvx, "pvx", true);
  // The file-system library's scratch folder, private like its parent.
  wxMkdir(pvx.GetPath() + "/fs", 0700);
  // The pictures of the menus and bars are read from the bundle file: it is
  // written again.
  if (m_module && m_module->GetResource())
    ExtractResourceToFile("pvx.xrs", &m_module->GetResource()->File());
}

void App::OnClearDownload(wxCommandEvent&) {
  COptions* options = GetOptions();
  if (!options) return;
  wxFileName folder;
  if (!ResolveKnownFolder(GetTopWindow(), 19, folder, options->pluginFolder,
                          options->downloadsFolder))
    return;
  EmptyFolderContents(GetTopWindow(), folder.GetPath(), true);
}

void App::OnExitNow(wxCommandEvent&) {
  if (!m_module) return;
  m_module->SetEnding(true);
  m_module->Exit();
}

void App::OnActivateApp(wxActivateEvent& event) {
  event.Skip();
  if (event.GetActive() || !m_module || !m_module->GetFrameWindow()) return;
  wxFrame* frame = m_module->GetFrameWindow();
  m_module->GetPanes().Broadcast(MODULE_NOTIFY_APP_DEACTIVATED, 0, 0, true);
  frame->SetToolTip(wxString());
  COptions* options = GetOptions();
  if (options && options->Word(OPT_FOCUS_LOST_MINIMIZE)) frame->Iconize(true);
}

void App::OnEndSessionEvent(wxCloseEvent& event) {
  if (m_module) {
    m_module->SetEnding(true);
    if (m_module->GetConfig()) m_module->SaveOptions(m_module->GetConfig());
    m_module->GetTwoPanesList().Broadcast(MODULE_NOTIFY_SESSION_END, 0, 0);
  }
  // The toolkit closes the windows after this handler.
  event.Skip();
}

void App::OnQueryEndSession(wxCloseEvent& event) {
  if (m_module) m_module->SetEnding(true);
  event.Skip();
}

void App::OnFullScreen(wxCommandEvent&) {
  wxFrame* frame = TopFrame();
  COptions* options = GetOptions();
  if (frame)
    ToggleFullScreen(frame, (options ? options->fullScreenStyle : 0) | wxFULLSCREEN_NOBORDER);
}

void App::OnUpdateFullScreen(wxUpdateUIEvent& event) {
  if (wxFrame* frame = TopFrame()) UpdateFullScreenCheck(frame, event);
}

void App::OnStatusBar(wxCommandEvent&) {
  wxFrame* frame = TopFrame();
  if (frame && frame->GetStatusBar()) ToggleBarVisibility(frame->GetStatusBar());
}

void App::OnUpdateStatusBar(wxUpdateUIEvent& event) {
  wxFrame* frame = TopFrame();
  event.Check(frame && frame->GetStatusBar() && frame->GetStatusBar()->IsShown());
}

void App::OnHotKey(wxKeyEvent&) {
  if (m_module) m_module->ToggleMainFrame();
}

void App::OnIdleOnce(wxIdleEvent&) {
  wxString report;
  if (!IsStartupTestMode() || !wxGetEnv("PVX_TEST_REPORT", &report)) return;
  if (report != "exit") ReportWindowsForTest();
  if (report == "stay") return;
  // Close as the desktop would at the end of a session: no questions.
  CallAfter([this] { EndSession(); });
}

void App::OnAnyCommand(wxCommandEvent& event) {
  if (!m_module) {
    event.Skip();
    return;
  }
  const int count = static_cast<int>(m_module->GetVersionList().size());
  const int k = XrcRangeIndex(event.GetId(), "dlltool%d", 0);
  if (k < 0 || k >= count || !IsInXrcRange(event.GetId(), "dlltool%d", 0, 10)) {
    event.Skip();
    return;
  }
  if (k < 2)
    m_module->OpenDocument(k);
  else
    m_module->RunToolsDllToolAt(k, false);
}
