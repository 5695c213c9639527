// The editor frame's commands and the events it follows: the menus opening,
// the editors' state, the status line, page changes, the file tree and
// closing.
#include <wx/config.h>
#include <wx/docview.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/splitter.h>
#include <wx/statusbr.h>
#include <wx/stc/stc.h>

#include "srcedit/commandids.h"
#include "srcedit/editorcommands.h"
#include "srcedit/editorframe.h"
#include "srcedit/editornotebook.h"
#include "srcedit/editorsplitter.h"
#include "srcedit/menumanager.h"
#include "srcedit/sourceeditor.h"

namespace {

// Passes most menu commands to the notebook, the current editor's splitter and that editor in
// turn, and handles in the frame what they leave. Two depth counters, raised by a scope guard for
// the length of a call, keep a command that comes back to the frame from being handled again. In
// the other direction, editor state and page changes renew the title and the file tree, and caret
// updates are gathered into one deferred status line write. Closing first asks about modified
// pages, then silences the editors and leaves the rest to the toolkit.
struct FrameDepth {
  explicit FrameDepth(int& counter) : m_counter(counter) { ++m_counter; }
  ~FrameDepth() { --m_counter; }
  // Held by reference, so the frame's own counter goes down again on whichever return ends the
  // scope.
  int& m_counter;
};

}  // namespace

// With wxID_ANY every menu id arrives at OnMenu, which skips the ones left unhandled so that they
// can travel on.
wxBEGIN_EVENT_TABLE(wxSourceEditorFrame, wxFrame)
  EVT_MENU_OPEN(wxSourceEditorFrame::OnMenuOpen)
  EVT_MENU(wxID_ANY, wxSourceEditorFrame::OnMenu)
  EVT_COMMAND(wxID_ANY, wxEVT_SREDIT_STATE, wxSourceEditorFrame::OnStateEvent)
  EVT_STC_UPDATEUI(wxID_ANY, wxSourceEditorFrame::OnUpdateUI)
  EVT_COMMAND(wxID_ANY, wxEVT_SREDIT_CONTEXT_MENU, wxSourceEditorFrame::OnPopupMenu)
  wx__DECLARE_EVT1(wxEVT_SREDIT_PAGES_CHANGED, wxID_ANY,
                   wxBookCtrlEventHandler(wxSourceEditorFrame::OnPagesChanged))
      EVT_TREE_ITEM_ACTIVATED(ID_SREDIT_SIDEBAR_FILE_TREE, wxSourceEditorFrame::OnTreeItemActivated)
          EVT_CLOSE(wxSourceEditorFrame::OnClose)
wxEND_EVENT_TABLE()

// --- commands ---

bool wxSourceEditorFrame::HandleMenuCommand(wxCommandEvent& event) {
  // A child that passes the command back to the frame gets false here instead of starting an
  // endless round. The counter is separate from OnMenu's because LoadConfig calls this method
  // directly.
  if (m_commandDepth > 0) return false;
  FrameDepth depth(m_commandDepth);
  const int id = event.GetId();
  // Taken before the children see it, so the frame's side bar state and size are stored along with
  // the options.
  if (id == ID_SREDIT_SAVE_PREFERENCES) {
    if (wxConfigBase* config = GetConfigBase()) {
      SaveConfig(*config, m_options.GetConfigPath(STE_OPTION_CFG_FRAME));
      m_options.SaveConfig(*config);
    }
    return true;
  }
  if (m_notebook && m_notebook->HandleMenuCommand(event)) return true;
  wxSourceEditor* editor = GetEditor();
  if (editor)
    if (auto* splitter = dynamic_cast<wxSourceEditorSplitter*>(editor->GetParent()))
      if (splitter->HandleMenuCommand(event)) return true;
  if (editor && editor->HandleMenuCommand(event)) return true;
  if (id >= wxID_FILE1 && id <= wxID_FILE9) {
    wxFileHistory* history = m_options.GetFileHistory();
    // An id past the end of the list is consumed without effect: with two files, wxID_FILE3 gives
    // index 2 and stops here.
    if (!history || size_t(id - wxID_FILE1) >= history->GetCount()) return true;
    const wxFileName fileName(history->GetHistoryFile(id - wxID_FILE1));
    bool loaded = false;
    if (m_notebook)
      loaded = m_notebook->LoadFile(fileName, wxString(), wxString());
    else if (editor)
      loaded = editor->LoadFile(fileName, wxString(), true, wxString());
    if (!loaded)
      wxMessageBox(wxString::Format(_("Error opening file: '%s'"),
                                    m_options.FormatPath(fileName.GetFullPath())),
                   "SrcEdit", wxOK | wxICON_ERROR, this);
    return true;
  }
  switch (id) {
    case ID_SREDIT_FULLSCREEN:
      // The key (F11) toggles as the menu item does; its event carries no check state.
      ShowFullScreen(!IsFullScreen());
      // The menu item's check mark follows the new state only through this refresh.
      RefreshAllCommandStates();
      return true;
    // The int is the item's check state, so an event made in code must set it, as LoadConfig does.
    case ID_SREDIT_SHOW_SIDEBAR: ShowSidebar(event.GetInt() != 0); return true;
    case wxID_EXIT:
      // Destroy is used instead of Close because Close would go through OnClose and ask about the
      // same pages again.
      if (QueryCloseAll(wxYES_NO | wxCANCEL)) Destroy();
      return true;
    case wxID_ABOUT:
      if (GetSourceEditorCommandHooks().aboutBox) GetSourceEditorCommandHooks().aboutBox(this);
      return true;
    default: return false;
  }
}

bool wxSourceEditorFrame::QueryCloseAll(int buttons) {
  if (m_notebook) return m_notebook->QueryCloseAll(buttons);
  wxSourceEditor* editor = GetEditor();
  // Without a notebook only Cancel stops the closing; answering No gives up the changes and goes
  // on, and with no editor there is nothing to ask.
  return !editor || editor->AskToSaveModified(true, buttons) != wxCANCEL;
}

void wxSourceEditorFrame::OnMenu(wxCommandEvent& event) {
  // A nested event returns without Skip, so it ends here and is not passed on.
  if (m_menuDepth > 0) return;
  FrameDepth depth(m_menuDepth);
  if (!HandleMenuCommand(event)) event.Skip();
}

void wxSourceEditorFrame::OnMenuOpen(wxMenuEvent& event) {
  event.Skip();
  wxSourceEditor* editor = dynamic_cast<wxSourceEditor*>(FindFocus());
  // The focused editor is preferred, but focus may lie in another frame's window; then the current
  // page's editor decides the menu states.
  if (!editor || wxGetTopLevelParent(editor) != this) editor = GetEditor();
  if (editor && GetMenuBar()) editor->RefreshCommandStates(nullptr, GetMenuBar(), nullptr);
}

// --- the editors' events ---

void wxSourceEditorFrame::OnStateEvent(wxCommandEvent& event) {
  event.Skip();
  const unsigned changed = unsigned(event.GetInt());
  // The int is a set of flags; changes other than modified, editable or file name affect neither
  // title nor tree.
  if (!(changed & (STE_MODIFIED | STE_EDITABLE | STE_FILENAME_CHANGED))) return;
  auto* editor = dynamic_cast<wxSourceEditor*>(event.GetEventObject());
  // The title belongs to the current editor alone, while the tree lists other pages too and is
  // updated for them as well.
  if (editor && editor == GetEditor()) SetTitle(MakeTitle(editor));
  UpdateFileTreeCtrl();
  // A name without a file on disk, such as that of a new page, stays out of the recent files.
  if ((changed & STE_FILENAME_CHANGED) && m_options.GetFileHistory() &&
      wxFileName::FileExists(event.GetString()))
    m_options.GetFileHistory()->AddFileToHistory(event.GetString());
}

void wxSourceEditorFrame::OnUpdateUI(wxStyledTextEvent& event) {
  event.Skip();
  auto* ctrl = dynamic_cast<wxStyledTextCtrl*>(event.GetEventObject());
  if (!GetStatusBar() || !ctrl) return;
  // The latest editor wins, and the weak reference turns null if that control is deleted before
  // the deferred call.
  m_statusSource = ctrl;
  // One pending call serves several events: three updates before it runs lead to a single write.
  if (m_statusPending) return;
  m_statusPending = true;
  CallAfter(&wxSourceEditorFrame::UpdateStatusLine);
}

void wxSourceEditorFrame::UpdateStatusLine() {
  // Cleared before the early return, or no later update would ever be queued.
  m_statusPending = false;
  wxStatusBar* status = GetStatusBar();
  wxStyledTextCtrl* ctrl = m_statusSource.get();
  if (!status || !ctrl || m_destroyed) return;
  const int pos = ctrl->GetCurrentPos();
  wxString text =
      wxString::Format("Line %6d of %6d, Col %4d, Chars %6d  ", ctrl->LineFromPosition(pos) + 1,
                       ctrl->GetLineCount(), ctrl->GetColumn(pos) + 1, ctrl->GetTextLength());
  text += ctrl->GetOvertype() ? "[OVR]" : "[INS]";
  // Setting the same text again would only repaint the status line.
  if (status->GetStatusText(0) != text) status->SetStatusText(text, 0);
}

void wxSourceEditorFrame::OnPopupMenu(wxCommandEvent& event) {
  event.Skip();
  auto* editor = dynamic_cast<wxSourceEditor*>(event.GetEventObject());
  if (editor) RefreshCommandStates(editor->GetOptions().GetEditorPopupMenu(), nullptr, nullptr);
}

void wxSourceEditorFrame::OnPagesChanged(wxNotebookEvent& event) {
  event.Skip();
  wxString title = m_titleBase;
  wxSourceEditorMenuManager* manager = m_options.GetMenuManager();
  // The manager is called only when the state turns: commands go off when no editor is left and on
  // again when one appears. Without an editor the title is the base alone.
  if (wxSourceEditor* editor = GetEditor()) {
    if (manager && !manager->GetEditorCommandsEnabled())
      manager->SetEditorCommandsEnabled(true, nullptr, GetMenuBar(), GetToolBar());
    title = MakeTitle(editor);
  } else if (manager && manager->GetEditorCommandsEnabled()) {
    manager->SetEditorCommandsEnabled(false, nullptr, GetMenuBar(), GetToolBar());
  }
  UpdateFileTreeCtrl();
  SetTitle(title);
}

void wxSourceEditorFrame::OnTreeItemActivated(wxTreeEvent& event) {
  if (!m_notebook || !m_fileTree) return;
  auto* data = dynamic_cast<wxSRETreeItemData*>(m_fileTree->GetItemData(event.GetItem()));
  // The index dates from when the item's data was set, so it is checked against the present page
  // count. Items with the default -1 stand for no page and keep the tree's own reaction.
  if (data && data->m_pageIndex >= 0 && data->m_pageIndex < int(m_notebook->GetPageCount()))
    m_notebook->SetSelection(data->m_pageIndex);
  else
    event.Skip();
}

void wxSourceEditorFrame::OnClose(wxCloseEvent& event) {
  // When the close cannot be refused, no Cancel button is offered.
  const int buttons = event.CanVeto() ? (wxYES_NO | wxCANCEL) : wxYES_NO;
  if (QueryCloseAll(buttons)) {
    SetSendEvents(false);
    // Skipping lets the toolkit's default close handler run, which destroys the frame.
    event.Skip();
    return;
  }
  if (event.CanVeto()) event.Veto();
}
