// The pane document, its views, the "Pane Files" template and the pane's
// clipboard command handler.
#include "panes/paneview.h"

#include <wx/config.h>
#include <wx/intl.h>

#include "core/module.h"
#include "panes/pane.h"

// ---- PaneDoc -------------------------------------------------------------------

wxIMPLEMENT_DYNAMIC_CLASS(PaneDoc, wxDocument);

// The flag is cleared after the name is set, so the framework has no unsaved change to ask about
// on closing.
bool PaneDoc::OnOpenDocument(const wxString& path) {
  // A pane document holds no data: opening one reads nothing.
  SetFilename(path, true);
  Modify(false);
  UpdateAllViews();
  return true;
}

// Writes no file and always reports success. The pane's settings are stored by
// PaneView::SaveSettings, on another path.
bool PaneDoc::OnSaveDocument(const wxString& path) {
  SetFilename(path, true);
  Modify(false);
  return true;
}

// ---- PaneView ------------------------------------------------------------------

wxIMPLEMENT_DYNAMIC_CLASS(PaneView, wxViewEx);

// The watcher stops first, so that it queues nothing more for the pane while the view is taken
// apart, and the folder closes last. After OnClose or ClearPane m_pane is already null and the
// pane is not called.
PaneView::~PaneView() {
  m_folder.m_monitor.Stop();
  m_folder.m_monitor.m_pane = nullptr;
  if (m_pane) m_pane->ClearView();
  m_pane = nullptr;
  m_folder.Close();
}

void PaneView::SetPane(CPane* pane) {
  m_pane = pane;
  // The watcher has its own copy of the pane pointer. Whoever changes m_pane must change this copy
  // too, or notifications go to the old pane.
  m_folder.m_monitor.m_pane = pane;
  // Menu and update events offered to this view go to the pane's handler
  // chain (its clipboard handler first, then its command table).
  SetWindow(pane);
  if (pane && pane->GetTwoPanes()) SetFrame(pane->GetTwoPanes()->GetMenuOwner());
}

// Cuts the link without calling the pane, unlike OnClose, which saves its settings and releases
// its items. The folder stays open until the view is destroyed.
void PaneView::ClearPane() {
  m_folder.m_monitor.Stop();
  m_folder.m_monitor.m_pane = nullptr;
  m_pane = nullptr;
  SetWindow(nullptr);
}

wxString PaneView::CMyFileSystemArray::GetOptionsPath() const {
  return GetPath(GetPathSeparatorOption());
}

void PaneView::SaveSettings() {
  if (!m_pane) return;
  wxConfigBase* config = GetModule() ? GetModule()->GetConfig() : nullptr;
  // The false keeps wxWidgets from creating a configuration on demand; when there is none, nothing
  // is saved.
  if (!config) config = wxConfigBase::Get(false);
  if (!config) return;
  // The pane's own answer counts only when it has no two-pane panel. Otherwise its index decides:
  // 1 is the right side, any other result the left.
  bool left = m_pane->IsLeftPane();
  if (m_pane->GetTwoPanes()) left = m_pane->GetTwoPanes()->IndexOfPane(m_pane) != 1;
  config->SetPath(left ? "/Left" : "/Right");
  m_pane->SaveSettings(config);
  // The configuration object is shared, so its path goes back to the root for later users with
  // relative keys.
  config->SetPath("/");
}

// A refusal by the base class returns before anything is changed, leaving the view usable. The
// settings must be saved before m_pane is cleared, since SaveSettings does nothing without a pane.
bool PaneView::OnClose(bool deleteWindow) {
  if (!wxViewEx::OnClose(deleteWindow)) return false;
  Activate(false);
  SaveSettings();
  if (m_pane) {
    m_folder.m_monitor.Stop();
    m_pane->ReleaseItems(true, true);
    m_pane->ClearView();
  }
  m_pane = nullptr;
  m_folder.m_monitor.m_pane = nullptr;
  SetWindow(nullptr);
  return true;
}

void PaneView::Activate(bool activate) {
  wxDocManager* manager = GetDocumentManager();
  // The base call is skipped when this view is already the manager's current one, so repeated
  // activation does not run the framework's activation again. Deactivation always goes through.
  // The document's active view is updated in either case of activation and is left alone on
  // deactivation.
  if (!manager || manager->GetCurrentView() != this || !activate) wxViewEx::Activate(activate);
  if (activate)
    if (PaneDoc* doc = dynamic_cast<PaneDoc*>(GetDocument())) doc->SetActiveView(this);
}

wxPrintout* PaneView::OnCreatePrintout() { return wxViewEx::OnCreatePrintout(); }

// ---- template ------------------------------------------------------------------

PaneDocTemplate::PaneDocTemplate(wxDocManager* manager)
    : wxDocTemplateEx(manager, "Pane Files", "*.pane", wxString(), "pane", _("Pane"), "pane view",
                      CLASSINFO(PaneDoc), CLASSINFO(PaneView), wxTEMPLATE_VISIBLE) {}

// The template's base constructor adds it to the manager, which then owns it; the caller must not
// delete the result.
PaneDocTemplate* CreatePaneDocTemplate(wxDocManager* manager) {
  return new PaneDocTemplate(manager);
}

// ---- PaneClipboard -------------------------------------------------------------

namespace {
// One set serves all panes, which is why each handler is passed its pane. All pointers start null.
PaneClipboardHandlers g_clipboardHandlers;
}

void SetPaneClipboardHandlers(const PaneClipboardHandlers& handlers) {
  // Replaces the whole set: a pointer left null in the new one removes the handler installed
  // before.
  g_clipboardHandlers = handlers;
}

wxBEGIN_EVENT_TABLE(PaneClipboard, wxEvtHandler)
  EVT_MENU(wxID_CUT, PaneClipboard::OnCut)
  EVT_MENU(wxID_COPY, PaneClipboard::OnCopy)
  EVT_MENU(wxID_PASTE, PaneClipboard::OnPaste)
  EVT_MENU(wxID_UNDO, PaneClipboard::OnUndoRedo)
  EVT_MENU(wxID_REDO, PaneClipboard::OnUndoRedo)
  EVT_MENU(wxID_CLEAR, PaneClipboard::OnClear)
  EVT_MENU(wxID_SELECTALL, PaneClipboard::OnSelectAll)
  EVT_UPDATE_UI(wxID_CUT, PaneClipboard::OnUpdateCutCopy)
  EVT_UPDATE_UI(wxID_COPY, PaneClipboard::OnUpdateCutCopy)
  EVT_UPDATE_UI(wxID_PASTE, PaneClipboard::OnUpdatePaste)
  EVT_UPDATE_UI(wxID_UNDO, PaneClipboard::OnUpdateUndoRedo)
  EVT_UPDATE_UI(wxID_REDO, PaneClipboard::OnUpdateUndoRedo)
  EVT_UPDATE_UI(wxID_CLEAR, PaneClipboard::OnUpdateClear)
  EVT_UPDATE_UI(wxID_SELECTALL, PaneClipboard::OnUpdateSelectAll)
wxEND_EVENT_TABLE()

void PaneClipboard::OnCut(wxCommandEvent& event) {
  // With no handler, or one that returns false, the event is skipped and goes on to the next
  // handler in the chain.
  if (!g_clipboardHandlers.cut || !g_clipboardHandlers.cut(m_pane)) event.Skip();
}

void PaneClipboard::OnCopy(wxCommandEvent& event) {
  if (!g_clipboardHandlers.copy || !g_clipboardHandlers.copy(m_pane)) event.Skip();
}

void PaneClipboard::OnPaste(wxCommandEvent& event) {
  // Once a paste handler is installed the event counts as handled, whatever the handler returns.
  if (!g_clipboardHandlers.paste) {
    event.Skip();
    return;
  }
  g_clipboardHandlers.paste(m_pane);
}

// Undo and Redo share this handler: both call open_trash, and no operation is reversed or repeated
// here.
void PaneClipboard::OnUndoRedo(wxCommandEvent& event) {
  if (!g_clipboardHandlers.open_trash) {
    event.Skip();
    return;
  }
  wxBusyCursor busy;
  g_clipboardHandlers.open_trash(m_pane);
}

void PaneClipboard::OnClear(wxCommandEvent&) {
  // Without a handler of its own the pane deletes its selection.
  if (g_clipboardHandlers.clear)
    g_clipboardHandlers.clear(m_pane);
  else
    m_pane->FileOperationOnSelection(FILEOP_DELETE);
}

void PaneClipboard::OnSelectAll(wxCommandEvent&) { m_pane->SetAllMarks(true); }

void PaneClipboard::OnUpdateCutCopy(wxUpdateUIEvent& event) {
  // The event's id picks the pointer to test, so Copy can be enabled while Cut has no handler.
  bool handled = event.GetId() == wxID_CUT ? g_clipboardHandlers.cut != nullptr
                                           : g_clipboardHandlers.copy != nullptr;
  event.Enable(handled && m_pane->IsReadable() && m_pane->IsShownOnScreen() &&
               m_pane->HasSelection() && m_pane->IsDisk());
}

void PaneClipboard::OnUpdatePaste(wxUpdateUIEvent& event) {
  // can_paste comes last, so it is not asked for an unreadable pane.
  event.Enable(g_clipboardHandlers.can_paste && m_pane->IsReadable() &&
               g_clipboardHandlers.can_paste(m_pane));
}

void PaneClipboard::OnUpdateUndoRedo(wxUpdateUIEvent& event) {
  event.Enable(g_clipboardHandlers.open_trash != nullptr);
}

void PaneClipboard::OnUpdateClear(wxUpdateUIEvent& event) {
  // Either way OnClear can work is enough: a clear handler, or the file operation service behind
  // its fallback. A running operation disables the command.
  event.Enable((g_clipboardHandlers.clear || HasService<CFileOpServices>()) &&
               m_pane->IsReadable() && m_pane->IsShownOnScreen() && m_pane->IsWritable() &&
               m_pane->HasSelection() && !m_pane->IsOperationRunning());
}

void PaneClipboard::OnUpdateSelectAll(wxUpdateUIEvent& event) {
  event.Enable(m_pane->IsReadable() && !m_pane->IsQuickView());
}
