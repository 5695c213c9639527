/*
 * Wraps toolkit calls on frames, status bars, window sizes, splitters, wxAUI layouts and threads
 * in small helpers that mostly stand alone. The status-text functions share StatusFrameOf and
 * report false when it finds no frame with a status bar. A wxAuiPerspective keeps one saved layout
 * text from its construction on and reloads it on a menu command, while the free wxAUI functions
 * edit such texts piece by piece between the '|' marks. The window helpers belong on the main
 * thread, as wxWidgets demands.
 */
#include "helpers/winutil.h"

#include <algorithm>
#include <set>

#include <wx/app.h>
#include <wx/busyinfo.h>
#include <wx/button.h>
#include <wx/frame.h>
#include <wx/fs_mem.h>
#include <wx/html/htmlwin.h>
#include <wx/intl.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/splitter.h>
#include <wx/statbox.h>
#include <wx/statusbr.h>
#include <wx/thread.h>
#include <wx/tokenzr.h>
#include <wx/utils.h>

#include "helpers/shellutil.h"

namespace {

// A null window stands for the application's top window. Gives null when the top-level window is
// no frame, such as a dialog, or has no status bar, so callers need just one test.
wxFrame* StatusFrameOf(wxWindow* window) {
  wxWindow* top =
      window ? wxGetTopLevelParent(window) : (wxTheApp ? wxTheApp->GetTopWindow() : nullptr);
  auto* frame = dynamic_cast<wxFrame*>(top);
  return frame && frame->GetStatusBar() ? frame : nullptr;
}

}  // namespace

void BringFrameToFront(wxFrame* frame) {
  if (frame->IsIconized()) frame->Iconize(false);
  frame->Show();
  frame->Raise();
}

void SetStayOnTop(wxFrame* frame, bool on) {
  const long style = frame->GetWindowStyleFlag();
  frame->SetWindowStyleFlag(on ? (style | wxSTAY_ON_TOP) : (style & ~wxSTAY_ON_TOP));
}

void ToggleFullScreen(wxFrame* frame, long style) {
  frame->ShowFullScreen(!frame->IsFullScreen(), style);
}

void UpdateFullScreenCheck(wxFrame* frame, wxUpdateUIEvent& event) {
  event.Check(frame->IsFullScreen());
}

bool ToggleBarVisibility(wxWindow* bar) {
  const bool show = !bar->IsShown();
  bar->Show(show);
  wxWindow* owner = bar->GetParent();
  // A frame places its bars and client area when it handles a size event; another kind of parent
  // gets a plain layout.
  if (auto* frame = dynamic_cast<wxFrame*>(owner)) {
    frame->SendSizeEvent();
  } else if (owner) {
    owner->Layout();
  }
  return show;
}

bool PushFrameStatusText(const wxString& text, wxWindow* window) {
  wxFrame* frame = StatusFrameOf(window);
  if (!frame) return false;
  // Stacks over the present text, so each push needs one PopFrameStatusText to bring the old text
  // back.
  frame->PushStatusText(text, 0);
  // Repaints at once, so the text shows even if the caller goes on working without returning to
  // the event loop.
  frame->GetStatusBar()->Update();
  return true;
}

bool PopFrameStatusText(wxWindow* window) {
  wxFrame* frame = StatusFrameOf(window);
  if (!frame) return false;
  frame->PopStatusText(0);
  frame->GetStatusBar()->Update();
  return true;
}

bool SetFrameStatusText(const wxString& text, wxWindow* window) {
  wxFrame* frame = StatusFrameOf(window);
  if (!frame) return false;
  frame->SetStatusText(text, 0);
  return true;
}

int FindStatusFieldAt(wxStatusBar* bar, const wxPoint& point) {
  for (int i = 0; i < bar->GetFieldsCount(); ++i) {
    wxRect rect;
    if (!bar->GetFieldRect(i, rect)) break;
    if (rect.Contains(point)) return i;
  }
  return -1;
}

void RelateHtmlToMainStatusBar(wxHtmlWindow* html) {
  wxFrame* frame = StatusFrameOf(nullptr);
  RelateHtmlToStatusBar(html, frame ? frame->GetStatusBar() : nullptr, 0);
}

void ShowHtmlFromMemory(wxHtmlWindow* html, const wxString& name, const char* bytes) {
  // The page stays in the memory file system only while it is loaded. The name must not be in use
  // there already, and bytes must end with a zero, since strlen finds the length.
  wxMemoryFSHandler::AddFile(name, bytes, strlen(bytes));
  html->LoadPage("memory:" + name);
  wxMemoryFSHandler::RemoveFile(name);
}

bool IsShownWithAncestors(wxWindow* window) {
  for (; window; window = window->GetParent())
    if (!window->IsShown()) return false;
  return true;
}

void GrowToolBarWidthByOne(wxWindow* toolBar) {
  const wxSize size = toolBar->GetSize();
  toolBar->SetSize(size.x + 1, size.y);
}

void FitButtonToLabel(wxButton* button, wxWindow* companion) {
  // With a label 60 wide, edges of 2 and borders of 1 this is 60 + 4 + 2 + 4 = 70.
  const int label = button->GetTextExtent(button->GetLabelText()).x +
                    2 * wxSystemSettings::GetMetric(wxSYS_EDGE_X, button) +
                    2 * wxSystemSettings::GetMetric(wxSYS_BORDER_X, button) + 4;
  // The toolkit's own frame and padding around the label may need more
  // than the system metrics say (GTK's themes do): never less than the
  // button asks for, or its label is cut.
  button->InvalidateBestSize();
  const int width = std::max(label, button->GetBestSize().x);
  const int height = companion ? companion->GetSize().y : button->GetSize().y;
  button->SetInitialSize(wxSize(width, height));
}

void FitStaticBoxSizerToLabel(wxStaticBoxSizer* sizer) {
  wxStaticBox* box = sizer->GetStaticBox();
  sizer->SetMinSize(box->GetTextExtent(box->GetLabelText()).x + 20, sizer->GetMinSize().y);
}

void MatchWindowWidths(wxWindow* first, wxWindow* second) {
  // An unset minimum is -1, so one that is set wins, and two unset ones stay unset.
  const int width = std::max(first->GetMinSize().x, second->GetMinSize().x);
  first->SetMinSize(wxSize(width, first->GetMinSize().y));
  second->SetMinSize(wxSize(width, second->GetMinSize().y));
}

void GetWindowSizeInChars(wxWindow* window, int& columns, int& rows) {
  const wxSize client = window->GetClientSize();
  // Keeps the divisions below from dividing by zero. Partly visible cells are dropped: 405 pixels
  // at 8 each give 50 columns.
  const int w = std::max(1, window->GetCharWidth());
  const int h = std::max(1, window->GetCharHeight());
  columns = client.x / w;
  rows = client.y / h;
}

int DialogSpacingPixels(wxWindow* window) { return window->ConvertDialogToPixels(wxSize(2, 0)).x; }

void ChangeWindowStyle(wxWindow* window, long clear, long set) {
  window->SetWindowStyleFlag((window->GetWindowStyleFlag() & ~clear) | set);
}

void SetWindowColours(wxWindow* window, const wxColour& foreground, const wxColour& background,
                      const wxFont* font, bool children) {
  if (font) window->SetFont(*font);
  window->SetBackgroundColour(background);
  window->SetForegroundColour(foreground);
  if (!children) return;
  // Reaches direct children only, and passes them the text colour and font but not the background.
  for (wxWindow* child : window->GetChildren()) {
    child->SetForegroundColour(foreground);
    if (font) child->SetFont(*font);
  }
}

bool TransferData(wxWindow* window, bool fromWindow) {
  return fromWindow ? window->TransferDataFromWindow() : window->TransferDataToWindow();
}

void SetLabelIfChanged(wxWindow* window, const wxString& text) {
  if (window->GetLabel() != text) window->SetLabel(text);
}

wxBusyInfo* NewBusyInfo(const wxString& text, wxWindow* parent) {
  return new wxBusyInfo(text, parent);
}

void ApplySplitterPosition(wxSplitterWindow* splitter, wxWindow* window, int position) {
  if (!window) window = splitter->GetWindow1();
  if (!window) return;
  // Positions of 2 or less mean a closed pane: 150 shows it with the sash there, 0 hides and
  // unsplits it.
  if (position > 2) {
    window->Show();
    splitter->SetSashPosition(position, false);
  } else {
    window->Hide();
    splitter->SetSashPosition(2, true);
    if (splitter->IsSplit()) splitter->Unsplit(window);
  }
}

void ToggleSplitterWindow(wxSplitterWindow* splitter, wxWindow* first, wxWindow* second,
                          wxWindow* shown, int position) {
  if (!shown) shown = first;
  // Opens only from the unsplit state; a call while split closes the pane again, whatever the
  // position.
  if (position != 0 && !splitter->IsSplit()) {
    shown->Show();
    splitter->SplitVertically(first, second, position);
    splitter->SetSashPosition(position, true);
  } else {
    shown->Hide();
    if (splitter->IsSplit()) splitter->Unsplit(shown);
  }
}

// Saving at once gives Restore a layout before anyone calls Save. Neither the manager nor its
// window is owned, and the window must outlive this object because the destructor unbinds from it.
wxAuiPerspective::wxAuiPerspective(wxAuiManager* manager, int commandId)
    : m_manager(manager), m_window(manager->GetManagedWindow()), m_commandId(commandId) {
  if (m_window) m_window->Bind(wxEVT_MENU, &wxAuiPerspective::OnCommand, this, m_commandId);
  Save();
}

wxAuiPerspective::~wxAuiPerspective() {
  if (m_window) m_window->Unbind(wxEVT_MENU, &wxAuiPerspective::OnCommand, this, m_commandId);
}

void wxAuiPerspective::OnCommand(wxCommandEvent&) { RestoreAndUpdate(); }

void wxAuiPerspective::Save() { m_saved = m_manager->SavePerspective(); }

bool wxAuiPerspective::Restore(bool update) { return m_manager->LoadPerspective(m_saved, update); }

void wxAuiPerspective::AddPanePart(const wxString& part) {
  m_saved = InsertAuiPanePart(m_saved, part);
}

wxString InsertAuiPanePart(const wxString& perspective, const wxString& part) {
  wxString result = perspective;
  // New pane parts go in front of the first dock size: "layout2|name=a|dock_size(4,0,0)=30|" with
  // "name=b" becomes "layout2|name=a|name=b|dock_size(4,0,0)=30|".
  const int docks = result.Find("|dock_size(");
  if (docks == wxNOT_FOUND) {
    if (!result.empty() && !result.EndsWith("|")) result += "|";
    result += part + "|";
  } else {
    result.insert(static_cast<size_t>(docks) + 1, part + "|");
  }
  return result;
}

wxString SaveAuiPerspectiveWithoutBarDocks(wxAuiManager& manager) {
  // Docks are named "dir,layer,row" in the text; a dock with any pane that is
  // not a tool bar keeps its size (the user sets it with the sash).
  std::set<wxString> bars, others;
  const wxAuiPaneInfoArray& panes = manager.GetAllPanes();
  for (size_t i = 0; i < panes.GetCount(); ++i) {
    const wxAuiPaneInfo& pane = panes[i];
    if (!pane.IsDocked()) continue;
    const wxString dock =
        wxString::Format("%d,%d,%d", pane.dock_direction, pane.dock_layer, pane.dock_row);
    (pane.IsToolbar() ? bars : others).insert(dock);
  }
  wxString result;
  wxStringTokenizer parts(manager.SavePerspective(), "|", wxTOKEN_RET_EMPTY_ALL);
  while (parts.HasMoreTokens()) {
    const wxString part = parts.GetNextToken();
    wxString rest;
    if (part.StartsWith("dock_size(", &rest)) {
      const wxString dock = rest.BeforeFirst(')');
      // Drops only docks that hold tool bars alone: "dock_size(1,10,0)=28" goes if "1,10,0" is in
      // bars and not in others.
      if (bars.count(dock) && !others.count(dock)) continue;
    }
    // Otherwise the empty piece after the last '|' would add a second '|' at the end.
    if (!parts.HasMoreTokens() && part.empty()) break;  // the text's closing '|'
    result += part + "|";
  }
  return result;
}

wxAuiPaneInfo& SetAuiPaneBestSizeToWindow(wxAuiManager* manager, wxWindow* window) {
  // An unknown window yields the manager's invalid pane, which comes back unchanged, so callers
  // need to check IsOk. Otherwise width and height are chosen separately (120x24 and 90x30 give
  // 120x30) and take effect with the manager's next Update.
  wxAuiPaneInfo& pane = manager->GetPane(window);
  // The larger of the present and the wanted size: a tool bar measured
  // before it is shown would cut its labels.
  if (pane.IsOk()) {
    const wxSize size = window->GetSize(), best = window->GetBestSize();
    pane.BestSize(std::max(size.x, best.x), std::max(size.y, best.y));
  }
  return pane;
}

wxMemorySize GetFreeMemory() { return wxGetFreeMemory(); }

wxChar GetDecimalPoint() {
  const wxString point = wxLocale::GetInfo(wxLOCALE_DECIMAL_POINT, wxLOCALE_CAT_NUMBER);
  return point.empty() ? wxChar('.') : static_cast<wxChar>(point[0].GetValue());
}

wxFont GetFixedFont() { return wxSystemSettings::GetFont(wxSYS_ANSI_FIXED_FONT); }

void RunOrPauseThread(wxThread* thread, bool run) {
  if (!thread) return;
  if (run) {
    // A paused thread must be resumed, and is tested first because IsRunning is false for it as
    // well, while Run is meant for a thread not yet started.
    if (thread->IsPaused())
      thread->Resume();
    else if (!thread->IsRunning())
      thread->Run();
  } else if (thread->IsRunning()) {
    // Takes hold when the thread next calls TestDestroy, not at once.
    thread->Pause();
  }
}
