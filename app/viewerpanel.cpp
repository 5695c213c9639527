/*
 * Swaps a frame between its panes and one internal viewer, and back. The viewer must be set before
 * ShowViewer(true), which puts aside the frame's menu bar, title and active pane index;
 * ShowViewer(false) gives them back and clears the viewer pointer. CloseViewer joins the two
 * halves by closing the document's views first and restoring the frame if they agreed. Command
 * events that nothing on the panel handled are offered to the viewer's window in TryAfter before
 * they go on to the parent.
 */
#include "app/viewerpanel.h"

#include <memory>

#include <wx/aui/auibar.h>
#include <wx/docview.h>
#include <wx/filehistory.h>
#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/stream.h>
#include <wx/toplevel.h>
#include <wx/xrc/xmlres.h>

#include "core/coreutils.h"
#include "core/module.h"
#include "core/services.h"
#include "core/cmdbitmaps.h"
#include "app/frame.h"
#include "app/panel.h"
#include "app/twopanes.h"
#include "core/viewerwindow.h"
#include "helpers/docmanager.h"
#include "helpers/menuutil.h"
#include "helpers/shortcutmenu.h"
#include "helpers/stocktext.h"
#include "helpers/winplacement.h"
#include "panes/pane.h"

wxIMPLEMENT_DYNAMIC_CLASS(CViewerPanel, wxPanel);

namespace {

enum { STOCK_READY = 4 };

bool ProcessAtLevelZero(wxEvtHandler* handler, wxEvent& event) {
  if (!handler) return false;
  wxPropagationDisabler noPropagation(event);
  return handler->ProcessEvent(event);
}

}  // namespace

CViewerPanel::CViewerPanel() {
  Bind(wxEVT_MENU, &CViewerPanel::OnOpen, this, wxID_OPEN);
  Bind(wxEVT_MENU, &CViewerPanel::OnHexView, this, XRCID("hexview"));
  Bind(wxEVT_UPDATE_UI, &CViewerPanel::OnUpdateHexView, this, XRCID("hexview"));
  Bind(wxEVT_UPDATE_UI, &CViewerPanel::OnUpdateNever, this, XRCID("view_prompt"));
  Bind(wxEVT_UPDATE_UI, &CViewerPanel::OnUpdateNever, this, XRCID("tree"));
  // The range includes both ends, hence the minus one; OnRecentFile turns the id back into a
  // history index.
  Bind(wxEVT_MENU, &CViewerPanel::OnRecentFile, this, wxID_FILE1,
       wxID_FILE1 + kViewerRecentFileCount - 1);
  Bind(wxEVT_AUITOOLBAR_TOOL_DROPDOWN, &CViewerPanel::OnOpenDropDown, this, wxID_OPEN);
  Bind(wxEVT_CHAR_HOOK, &CViewerPanel::OnCharHook, this);
}

// The pointer is null unless a viewer's copy has replaced the frame's bar, since ShowViewer(false)
// hands the bar back and clears it.
CViewerPanel::~CViewerPanel() {
  // A frame destroyed while a viewer is shown still owns its own menu bar.
  delete m_savedMenuBar;
}

wxDocument* CViewerPanel::GetViewerDocument() const {
  return m_viewer ? m_viewer->GetDocument() : nullptr;
}

// The owner's frame comes first because in a multiple-document window the top-level window is not
// the frame that holds the menu. The result can be null, which ShowViewer checks.
wxFrame* CViewerPanel::GetFrame() const {
  if (m_owner && m_owner->GetMenuOwner()) return m_owner->GetMenuOwner();
  return dynamic_cast<wxFrame*>(wxGetTopLevelParent(const_cast<CViewerPanel*>(this)));
}

namespace {

// The recent files can come from two lists, the module's and the document manager's; each must let
// go of the bar.
void ReleaseHistoryMenus(wxMenuBar* bar) {
  if (!bar) return;
  wxOrviskModule* module = GetModule();
  if (module && module->GetFileHistory()) FileHistoryMenu(module->GetFileHistory()).Detach(bar);
  wxDocManager* manager = wxDocManager::GetDocumentManager();
  if (manager && manager->GetFileHistory()) FileHistoryMenu(manager->GetFileHistory()).Detach(bar);
}

}  // namespace

void CViewerPanel::ShowViewer(bool show, wxMenuBar* viewerMenuBar) {
  wxFrame* frame = GetFrame();
  if (show) {
    if (!m_viewer) {
      // The caller has given the bar away, so it is deleted when there is no viewer to use it.
      delete viewerMenuBar;
      return;
    }
    if (viewerMenuBar) {
      wxMenuBar* copy = CloneMenuBarWithBitmaps(viewerMenuBar, GetAppBitmapMap(), true);
      m_viewer->SetMenuBarCopy(copy);
      // When one viewer follows another, the bar saved first is kept, so the first viewer's copy
      // is not mistaken for the frame's own.
      if (frame) {
        // The frame's own bar is kept (with its recent-file list attached)
        // and comes back when the viewer goes.
        if (!m_savedMenuBar) m_savedMenuBar = frame->GetMenuBar();
        frame->SetMenuBar(copy);
      }
    }
    if (wxWindow* toolBar = m_viewer->GetToolBar()) {
      toolBar->Show(Service<CViewerServices>().ShowViewerToolBar());
    }
    if (m_owner) m_owner->ApplyAccelerators();
    // The viewer names the top-level window after its document.
    if (auto* top = dynamic_cast<wxTopLevelWindow*>(wxGetTopLevelParent(this));
        top && !m_titleSaved) {
      // The qualified call reads the plain window title past any override in the frame class; the
      // restore writes it the same way, so nothing a frame adds to its title is added twice.
      m_savedTitle = top->wxTopLevelWindow::GetTitle();
      m_titleSaved = true;
    }
    if (m_owner) {
      CPane* pane = m_owner->GetActivePane();
      // Remembered because no pane may be active when the viewer closes; the hiding half uses the
      // index to pick one.
      if (pane) m_fromPane = m_owner->IndexOfPane(pane);
    }
    SwitchWindows();
    // The keys go to the viewer now: the focused pane was hidden, and a
    // window cannot take the focus before it is shown.
    if (wxWindow* window = m_viewer->GetWindow()) window->SetFocus();
    return;
  }

  if (m_owner) m_owner->SetIcon(wxNullIcon);
  // Its title goes with it, as the menu bar does.
  if (auto* top = dynamic_cast<wxTopLevelWindow*>(wxGetTopLevelParent(this)); top && m_titleSaved)
    top->wxTopLevelWindow::SetTitle(m_savedTitle);
  m_titleSaved = false;
  // Cleared before SwitchWindows, which decides by this pointer which side to show. The viewer
  // itself is not deleted here.
  m_viewer = nullptr;
  // False detaches the windows without destroying them; their views own that step. The sizer stays
  // for the next viewer.
  if (GetSizer()) GetSizer()->Clear(false);
  if (frame) {
    if (m_savedMenuBar) {
      wxMenuBar* shown = frame->GetMenuBar();
      frame->SetMenuBar(m_savedMenuBar);
      // Compared so that the frame's own bar, if it is the one on show, is not deleted. The
      // viewer's copy is out of the frame by now and can go.
      if (shown != m_savedMenuBar) {
        // The frame shows every bar with the recent files attached: the
        // list lets go of the viewer's "Open Recent" before that goes, or
        // it would later write into a destroyed menu.
        ReleaseHistoryMenus(shown);
        delete shown;
      }
      if (m_owner && m_owner->GetFramePart())
        SetMenuBarAcceleratorTable(m_savedMenuBar,
                                   WithoutDeleteKey(m_owner->GetFramePart()->GetAccelerators()));
    }
    m_savedMenuBar = nullptr;
    ShowStockStatusText(STOCK_READY, frame);
  }
  if (m_owner) m_owner->ApplyAccelerators();
  SwitchWindows();
  if (m_owner) {
    // The keys go back to the pane the viewer was opened from. A viewer
    // whose own views became the document manager's current ones (the
    // markup viewers' panes do) leaves none current as they close: that
    // pane is made the active one again.
    CPane* pane = m_owner->GetActivePane();
    if (!pane && m_owner->GetPanel()) {
      // With a remembered index of 1 the second pane is taken; with -1, when no pane was active at
      // the start, the first.
      pane = m_owner->GetPanel()->GetPane(m_fromPane >= 0 ? m_fromPane : 0);
      if (pane) pane->Activate(true, false);
    }
    m_fromPane = -1;
    if (pane) pane->UpdateCaption();
    if (pane && pane->GetViewWindow())
      pane->GetViewWindow()->SetFocus();
    else if (CPanel* panel = m_owner->GetPanel())
      panel->SetFocus();
  }
}

// Both directions go through here: the panes and the split window get the opposite visibility of
// this panel. Inner layout runs before the root's, which then shares out the space anew.
void CViewerPanel::SwitchWindows() {
  const bool viewerShown = m_viewer != nullptr;
  wxWindow* root = m_owner && m_owner->GetChildRoot() ? m_owner->GetChildRoot() : GetParent();
  if (root) {
    if (wxWindow* pane = root->FindWindow(XRCID("pane"))) pane->Show(!viewerShown);
    if (wxWindow* split = root->FindWindow("split")) split->Show(!viewerShown);
  }
  Show(viewerShown);
  if (GetSizer()) GetSizer()->Layout();
  if (root) root->Layout();
}

// A viewer without a document counts as closed. If a view refuses, the viewer stays on show and
// the caller gets false.
bool CViewerPanel::CloseViewer(wxCloseEvent& event) {
  wxDocument* document = GetViewerDocument();
  bool closed = true;
  if (document) closed = CloseDocumentViews(document, event);
  // The hiding path does not use the viewer object, which may already be gone with its view.
  if (closed) ShowViewer(false);
  return closed;
}

bool CViewerPanel::TryAfter(wxEvent& event) {
  const wxEventType type = event.GetEventType();
  // Create and destroy events are command events too, but they concern the window that sent them,
  // so they are not passed to the viewer.
  if (m_viewer && event.IsCommandEvent() && type != wxEVT_DESTROY && type != wxEVT_CREATE) {
    wxWindow* window = m_viewer->GetWindow();
    wxWindow* from = static_cast<wxWindow*>(event.GetPropagatedFrom());
    // An event that came up from the viewer's window has been offered there already; sending it
    // down again would handle it twice or go round in a circle.
    const bool fromViewer = from && window && (from == window || window->IsDescendant(from));
    if (window && !fromViewer && ProcessAtLevelZero(window->GetEventHandler(), event)) return true;
  }
  return wxPanel::TryAfter(event);
}

wxFileHistory* CViewerPanel::GetHistory() const {
  wxDocument* document = GetViewerDocument();
  return document ? Service<CViewerServices>().GetTemplateHistory(document) : nullptr;
}

void CViewerPanel::OnOpen(wxCommandEvent&) {
  if (m_viewer) m_viewer->OpenFile(this, wxString());
}

void CViewerPanel::OnHexView(wxCommandEvent&) {
  if (!m_viewer) return;
  wxDocument* document = m_viewer->GetDocument();
  const wxString name = document ? document->GetFilename() : wxString();
  // Name, file details and data are all taken before CloseViewer, because closing the views can
  // destroy the viewer they come from.
  const bool hasInfo = !m_viewer->GetFileInfo().name.empty();
  const ViewerFileInfo info = m_viewer->GetFileInfo();
  std::unique_ptr<wxInputStream> stream(dynamic_cast<wxInputStream*>(m_viewer->DetachData()));
  wxCloseEvent close(wxEVT_CLOSE_WINDOW);
  // Vetoable, so the document can still refuse to close.
  close.SetCanVeto(true);
  CTwoPanes* owner = m_owner;
  // A viewer that refuses to close stays without its data; the stream goes.
  if (!CloseViewer(close)) return;
  if (owner) owner->OpenHexViewer(name, stream, hasInfo ? &info : nullptr);
}

void CViewerPanel::OnUpdateHexView(wxUpdateUIEvent& event) {
  event.Enable(m_viewer && m_viewer->GetData() != nullptr);
}

void CViewerPanel::OnUpdateNever(wxUpdateUIEvent& event) { event.Enable(false); }

void OpenViewerRecentFile(wxWindow* parent, wxViewerWindow* viewer, size_t index) {
  wxDocument* document = viewer ? viewer->GetDocument() : nullptr;
  wxFileHistory* history =
      document ? Service<CViewerServices>().GetTemplateHistory(document) : nullptr;
  // The menu ids cover a fixed range, while the list may be shorter or have shrunk, so the index
  // is checked here.
  if (!history || index >= history->GetCount()) return;
  const wxString name = history->GetHistoryFile(index);
  if (name.empty()) return;
  if (viewer->OpenFile(parent, name)) {
    viewer->SetDocument(viewer->GetDocument());
    return;
  }
  const wxString question = wxString::Format(
      _("The file '%s' cannot be opened.\nDo you want to remove the reference from the Recent "
        "list?"),
      name);
  // A failed open does not drop the entry by itself; the file may be on a medium that is absent
  // for now.
  if (wxMessageBox(question, GetAppName(), wxYES_NO | wxICON_QUESTION, parent) == wxYES)
    history->RemoveFileFromHistory(index);
}

void CViewerPanel::OnRecentFile(wxCommandEvent& event) {
  // The id wxID_FILE1 + 2 gives index 2, the third entry.
  OpenViewerRecentFile(this, m_viewer, static_cast<size_t>(event.GetId() - wxID_FILE1));
}

void CViewerPanel::OnOpenDropDown(wxAuiToolBarEvent& event) {
  // A click on the button beside its arrow arrives as the same event, and is turned into the plain
  // open command.
  if (!event.IsDropDownClicked()) {
    wxCommandEvent open(wxEVT_MENU, wxID_OPEN);
    OnOpen(open);
    return;
  }
  wxWindow* bar = dynamic_cast<wxWindow*>(event.GetEventObject());
  // The menu can live on the stack because AddFilesToMenu appends the entries to it without the
  // history keeping a pointer to it.
  wxMenu menu;
  if (wxFileHistory* history = GetHistory()) history->AddFilesToMenu(&menu);
  if (bar) PopupToolMenu(bar, wxID_OPEN, &menu);
}

void CViewerPanel::OnCharHook(wxKeyEvent& event) {
  if (event.GetKeyCode() == WXK_ESCAPE && m_viewer) {
    // Posted, since closing at once could destroy the viewer's window while it is still handling
    // this key. Without Skip, Escape goes no further.
    PostMenuCommand(GetFrame(), wxID_CLOSE);
    return;
  }
  event.Skip();
}
