/*
 * Runs a viewer window that shows one text model in two panes, a canvas and a source editor, and
 * ties them to a wxWidgets document with a view for each pane. Create builds the document, panes
 * and views, and CreateKeyBar later fills the panes and starts change tracking. After that, menu
 * commands, find events and newly opened files pass through the viewer to the focused pane, the
 * editor or the document. Viewer and document point at each other, so both ways of closing cut
 * these links before anything is destroyed.
 */
#include "markup/markupviewer.h"

#include <wx/app.h>
#include <wx/artprov.h>
#include <wx/aui/framemanager.h>
#include <wx/docview.h>
#include <wx/fdrepdlg.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/menu.h>
#include <wx/numdlg.h>
#include <wx/stc/stc.h>
#include <wx/toolbar.h>
#include <wx/wfstream.h>
#include <wx/xrc/xmlres.h>

#include "core/accelerators.h"
#include "core/coreutils.h"
#include "core/externalprogs.h"
#include "core/messages.h"
#include "core/module.h"
#include "core/options.h"
#include "core/services.h"
#include "helpers/drawtext.h"
#include "helpers/imageutil.h"
#include "helpers/keys.h"
#include "helpers/listtreecmds.h"
#include "helpers/printpreview.h"
#include "helpers/shortcutmenu.h"
#include "helpers/smallwin.h"
#include "helpers/stdpaths.h"
#include "helpers/stocktext.h"
#include "helpers/winutil.h"
#include "markup/texteditor.h"

namespace {

// The ids are looked up by name at run time and cannot be case labels, so OnCommand and OnUpdate
// compare them in if chains.
int Id(const char* name) { return wxXmlResource::GetXRCID(name); }

// OnCommand and OnUpdate both use this list, so an id added here is offered to the panes for its
// state as well as for its action.
bool IsEditCommand(int id) {
  switch (id) {
    case wxID_COPY:
    case wxID_CUT:
    case wxID_PASTE:
    case wxID_CLEAR:
    case wxID_UNDO:
    case wxID_REDO:
    case wxID_SELECTALL: return true;
    default: return false;
  }
}

}  // namespace

// ---- wxTextProvider_StyledTextCtrl -------------------------------------------

wxTextProvider_StyledTextCtrl::wxTextProvider_StyledTextCtrl(wxStyledTextCtrl* control,
                                                             const wxFont& font)
    : m_control(control) {
  m_font = font;
}

int wxTextProvider_StyledTextCtrl::GetLineCount() { return m_control->GetLineCount(); }

// The control returns a line with its line end still attached, so "abc\r\n" becomes "abc"; an
// empty last line stays empty.
wxString wxTextProvider_StyledTextCtrl::GetLine(int line) {
  wxString text = m_control->GetLine(line);
  while (!text.empty() && (text.Last() == '\n' || text.Last() == '\r')) text.RemoveLast();
  return text;
}

// ---- MarkupViewer ------------------------------------------------------------

MarkupViewer::MarkupViewer(const MarkupViewerKind& kind, std::unique_ptr<TextModel> model)
    : m_kind(kind) {
  m_viewerIcon = wxArtProvider::GetIcon(kind.artId, "wxART_OTHER_C");
  // No pane exists yet, so storing the model shows nothing; CreateKeyBar tells the views about it
  // later.
  SetModel(std::move(model));
  if (kind.downloadAddress)
    m_downloadAddress =
        wxString::Format("%s/links/%s", GetVersionString(VERSION_WEBSITE), "markup-viewers");
}

MarkupViewer::~MarkupViewer() {
  // The false keeps the handler from being deleted here, because m_find owns it. It must leave the
  // chain before the window goes.
  if (m_findPushed) PopEventHandler(false);
  // A viewer that goes by another road than its views' closing (its frame
  // closed) takes its document along, asking nothing more.
  if (ControllerDocument* document = GetControllerDocument()) {
    // With the controller cleared, ViewerOf returns null, so the views' OnClose, run by
    // DeleteAllViews below, neither asks the user nor destroys this viewer a second time.
    document->SetController(0, nullptr);
    wxViewerWindow::SetDocument(nullptr);
    for (wxList::compatibility_iterator node = document->GetViews().GetFirst(); node;
         node = node->GetNext())
      if (auto* view = dynamic_cast<wxViewEx*>(static_cast<wxView*>(node->GetData())))
        view->SetWindow(nullptr);
    // Whoever destroys the window asked about the changes before (the frame's
    // close asks through the views); the toolkit would ask again as the last
    // view goes, from inside this destructor.
    document->Modify(false);
    // Deleting the last view also deletes the document, so the pointer must not be used after this
    // line.
    document->DeleteAllViews();
  }
  // The panes go while the controller still stands: their views leave it.
  if (m_aui->GetManagedWindow()) m_aui->UnInit();
  // The provider holds a plain pointer to the editor, which DestroyChildren is about to delete.
  m_textProvider.reset();
  // Left to the wxPanel destructor, the children would go after the TextController base is already
  // gone, since bases are destroyed in reverse order of declaration.
  DestroyChildren();
}

// Gives null both when no document is set and when it is of another class, so callers test the
// result.
ControllerDocument* MarkupViewer::GetControllerDocument() const {
  return dynamic_cast<ControllerDocument*>(GetDocument());
}

// The order matters: the document needs its controller before the views are made, and the panes
// must exist by then, because the views' OnCreate reaches through the document to the viewer and
// takes its canvas and editor as windows.
bool MarkupViewer::Create(wxWindow* parent, int id) {
  if (!wxPanel::Create(parent, id, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER,
                       "markupviewer"))
    return false;
  wxDocManager* manager = wxDocManager::GetDocumentManager();
  // The template is found by the document class in the kind's table, so a kind whose template is
  // not registered with the manager cannot be created.
  wxDocTemplate* docTemplate =
      manager ? FindTemplateForDocClass(manager, m_kind.documentClass) : nullptr;
  if (!docTemplate) return false;
  auto* document = wxDynamicCast(docTemplate->CreateDocument(wxString(), 0), ControllerDocument);
  if (!document) return false;
  document->SetDocumentName(docTemplate->GetDocumentName());
  document->SetDocumentTemplate(docTemplate);
  document->SetDocumentSaved(true);
  // ViewerOf finds the viewer through this link.
  document->SetController(0, this);
  // The qualified call skips this class's own SetDocument, which would refill the views and set
  // the editor's mode before there are panes.
  wxViewerWindow::SetDocument(document);
  if (!TextController::Create(this)) return false;
  wxClassInfo* const views[] = {m_kind.canvasViewClass, m_kind.editorViewClass};
  if (!CreateDocumentViews(document, 0, parent, views, 2)) return false;
  wxAcceleratorArray entries;
  AddAccelerators(entries);
  SetAcceleratorEntries(this, entries);
  m_find.reset(new wxFindEvtHandler(this, document));
  PushEventHandler(m_find.get());
  // Tells the destructor that there is a handler to pop; a Create that failed earlier leaves it
  // false.
  m_findPushed = true;
  Bind(wxEVT_MENU, &MarkupViewer::OnCommand, this);
  Bind(wxEVT_UPDATE_UI, &MarkupViewer::OnUpdate, this);
  Bind(wxEVT_FIND, &MarkupViewer::OnFindDialog, this);
  Bind(wxEVT_FIND_NEXT, &MarkupViewer::OnFindDialog, this);
  return true;
}

// TextController::Create calls this while it sets up the panes, so m_toolBar is already known when
// CreateKeyBar and the toolbar commands ask for it.
wxToolBar* MarkupViewer::CreateToolBar() {
  auto* toolBar = new wxToolBar(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                wxTB_FLAT | wxTB_NODIVIDER, "toolbar");
  wxAcceleratorArray entries;
  AddAccelerators(entries);
  wxBitmapMap* bitmaps = GetModule() ? &GetModule()->GetBitmapMap() : nullptr;
  for (int id : m_kind.tools) {
    if (id == wxID_SEPARATOR) {
      toolBar->AddSeparator();
      continue;
    }
    wxBitmap bitmap;
    // A tool without a usable bitmap gets the missing-image picture, so it still appears and can
    // be clicked.
    if (!bitmaps || !bitmaps->GetBitmap(id, &bitmap) || !bitmap.IsOk())
      bitmap = wxArtProvider::GetBitmap(wxART_MISSING_IMAGE, wxART_TOOLBAR);
    wxToolBarToolBase* tool = toolBar->AddTool(id, wxString(), bitmap, wxString(), wxITEM_NORMAL);
    // The tooltip is the menu label without its mnemonic and dots: "Save &As..." becomes "Save
    // As", and the accelerator found in entries is then added.
    wxString label = GetStockMenuLabel(id, 0);
    label.Replace("&", "");
    if (label.EndsWith("...")) label.RemoveLast(3);
    SetToolShortHelpWithAccelerator(tool, label, entries);
  }
  toolBar->Realize();
  GrowToolBarWidthByOne(toolBar);
  m_toolBar = toolBar;
  return toolBar;
}

wxWindow* MarkupViewer::GetToolBar() { return m_toolBar; }

// Returns 0 when the document, editor or model is missing, and passes on any answer of
// PrepareToShow other than 1 before the panes are touched.
int MarkupViewer::CreateKeyBar() {
  ControllerDocument* document = GetControllerDocument();
  TextEditor* editor = GetEditor();
  if (!document || !editor || !GetTextModel()) return 0;
  const int ready = PrepareToShow();
  if (ready != 1) return ready;
  // The panes are filled before the text handler below is bound, so filling them does not mark the
  // document modified through it.
  NotifyViews(true, nullptr);
  if (!GetTextModel()->GetName().empty()) document->SetTitle(GetTextModel()->GetName());
  // Every edit marks the document modified at once; the document is looked
  // up each time, since the viewer may outlive it.
  editor->Bind(wxEVT_TEXT, [this](wxCommandEvent& event) {
    if (ControllerDocument* current = GetControllerDocument())
      current->OnChange(event);
    else
      event.Skip();
  });
  if (m_toolBar) {
    GetAuiManager().GetPane("view").CaptionVisible(false);
    GetAuiManager().GetPane("editor").CaptionVisible(false);
  }
  GetAuiManager().Update();
  // Until this point GetTextProvider gives null and the editor view makes no printout.
  m_textProvider = std::make_unique<wxTextProvider_StyledTextCtrl>(editor, editor->GetFont());
  if (m_kind.tabWidthFromOptions) {
    COptions* options = GetOptions();
    if (options && options->editorTabWidth > 0) editor->SetTabWidth(options->editorTabWidth);
  }
  OnPlaced();
  // As keyboard navigation gives it the focus: the whole text selected.
  // The focus is asked at once, so that no control of the canvas (a
  // previewed dialog's button) takes it first, and again once the placer
  // has shown the viewer, as a window that was not shown yet may hand the
  // focus on wrongly. The text is selected then, once: on GTK the control
  // copies a selection into the display's primary selection, which for a
  // large file is work the first paint need not wait for.
  editor->SetFocus();
  // The editor is looked up again because this runs later from the event loop, not within this
  // call.
  CallAfter([this] {
    TextEditor* source = GetEditor();
    if (!source) return;
    if (IsShownOnScreen()) source->SetFocus();
    source->SelectAll();
  });
  return 1;
}

wxMenuBar* MarkupViewer::CreateMenuBar(int) {
  wxAcceleratorArray entries;
  AddAccelerators(entries);
  wxMenuBar* menuBar = LoadMenuBarWithAccelerators(m_kind.menuBar, entries);
  if (menuBar) {
    // The address is put in the item's help text, which a frame normally shows in its status bar
    // while the item is highlighted.
    if (wxMenuItem* item = menuBar->FindItem(Id("download"))) item->SetHelp(m_downloadAddress);
  }
  return menuBar;
}

// Called separately for the window's keys, the tooltips and the menu bar, each with a fresh array,
// so a key added here reaches all three.
void MarkupViewer::AddAccelerators(wxAcceleratorArray& entries) {
  wxViewerWindow::AddAccelerators(entries);
  BuildViewerAccelerators(entries, false);
  for (int id : m_kind.standardKeys) {
    const wxAcceleratorEntry entry = StandardAcceleratorFor(id);
    // A key code of zero means the command has no standard key, and such an entry is left out.
    if (entry.GetKeyCode()) entries.Add(entry);
  }
  entries.Add(wxAcceleratorEntry(wxACCEL_ALT, WXK_BACK, wxID_UNDO));
  entries.Add(wxAcceleratorEntry(wxACCEL_NORMAL, WXK_F5, wxID_PRINT));
  entries.Add(wxAcceleratorEntry(wxACCEL_NORMAL, WXK_F6, wxID_PREVIEW));
  entries.Add(wxAcceleratorEntry(wxACCEL_CTRL, 'G', Id("goto")));
  entries.Add(wxAcceleratorEntry(wxACCEL_NORMAL, WXK_F8, Id("goto")));
}

void MarkupViewer::UpdateTitle() {
  ControllerDocument* document = GetControllerDocument();
  if (document && !document->GetFilename().empty()) {
    const wxFileName file(document->GetFilename());
    ViewerFileInfo info;
    // The facts are replaced only when the file exists and could be examined; otherwise the
    // earlier ones stay.
    if (file.FileExists() && FillViewerFileInfo(file, info)) m_fileInfo = info;
  }
  wxViewerWindow::UpdateTitle();
}

void MarkupViewer::SetDocument(wxDocument* document) {
  wxViewerWindow::SetDocument(document);
  if (!document) return;
  // The model the document's load left is shown again; the editor ends in
  // the state the document's mode says.
  SetEditable(true);
  NotifyViews(true, nullptr);
  auto* controllerDocument = dynamic_cast<ControllerDocument*>(document);
  // A readonly value of 1 locks the editor; any other value, or a document of another class,
  // leaves it editable.
  SetEditable(!controllerDocument || controllerDocument->GetReadonly() != 1);
}

wxObject* MarkupViewer::GetData() {
  ControllerDocument* document = GetControllerDocument();
  return document ? document->GetPayload() : nullptr;
}

wxObject* MarkupViewer::DetachData() {
  ControllerDocument* document = GetControllerDocument();
  return document ? document->DetachPayload() : nullptr;
}

// By default no file is read and the caller's model pointer stays untouched.
bool MarkupViewer::LoadModelFromFile(const wxString&, std::unique_ptr<TextModel>&) { return false; }

// An empty name asks the user for a file. Cancelling that dialog or the question about unsaved
// changes returns false before anything is loaded.
bool MarkupViewer::OpenFile(wxWindow* parent, const wxString& fileName) {
  ControllerDocument* document = GetControllerDocument();
  if (!document) return false;
  wxString path = fileName;
  if (path.empty()) {
    wxString filter;
    // A description "XML" with the filter "*.xml" gives "XML (*.xml)|*.xml|", and the entry for
    // all files is appended to it.
    if (wxDocTemplate* docTemplate = document->GetDocumentTemplate())
      filter = docTemplate->GetDescription() + " (" + docTemplate->GetFileFilter() + ")|" +
               docTemplate->GetFileFilter() + "|";
    filter += wxString(GetMessageText(135)) + " (*)|*";
    path = wxFileSelector(wxFileSelectorPromptStr, wxString(), wxString(), wxString(), filter,
                          wxFD_OPEN | wxFD_FILE_MUST_EXIST, parent ? parent : this);
    if (path.empty()) return false;
  }
  // The text shown is the user's until they say otherwise.
  if (!document->OnSaveModified()) return false;
  // Only a result of 1 counts as loaded; with any other the file is not added to the history and
  // the title is not refreshed.
  if (document->LoadFile(path, nullptr) != 1) return false;
  if (wxDocManager* manager = document->GetDocumentManager()) manager->AddFileToHistory(path);
  UpdateTitle();
  return true;
}

void MarkupViewer::ActivateView(ViewBase* view) {
  ControllerDocument* document = GetControllerDocument();
  if (!document || !view) return;
  // The view is matched by its window, which the views' OnCreate set to the canvas or the editor.
  if (wxView* docView = document->FindViewByWindow(view->GetWindow())) docView->Activate(true);
}

void MarkupViewer::SetStatusText(const wxString& text) {
  m_lastStatus = text;
  SetFrameStatusText(text, nullptr);
}

void MarkupViewer::AddPropertyLines(wxArrayString& lines) {
  TextModel* model = GetTextModel();
  // The line is added even without a model, with nothing after the tab.
  lines.Add(wxString::Format("%s:\t%s", _("Encoding"), model ? model->GetEncoding() : wxString()));
}

void MarkupViewer::ShowProperties() {
  wxArrayString lines;
  AddPropertyLines(lines);
  Service<CFileOpServices>().ShowViewerProperties(this, wxGetTopLevelParent(this), lines);
}

// The search starts at the edge of the selection, so repeating it moves on to the next match. With
// positions 10 to 12 selected, down starts at 12 and up at 10. It does not wrap round at either
// end of the text.
bool MarkupViewer::Search(const wxString& text, bool down, bool matchCase) {
  TextEditor* editor = GetEditor();
  if (!editor || text.empty()) return false;
  const int flags = matchCase ? wxSTC_FIND_MATCHCASE : 0;
  int found;
  if (down)
    found = editor->FindText(editor->GetSelectionEnd(), editor->GetLength(), text, flags);
  else
    found = editor->FindText(editor->GetSelectionStart(), 0, text, flags);
  if (found < 0) {
    wxFindEvtHandler::ShowNotFoundMessage(wxGetTopLevelParent(this), text);
    return false;
  }
  editor->SetSelection(found, found + static_cast<int>(text.length()));
  editor->EnsureCaretVisible();
  return true;
}

void MarkupViewer::AskGoto() {
  TextEditor* editor = GetEditor();
  if (!editor) return;
  const long lines = editor->GetLineCount();
  // The control counts lines from 0 and the user from 1: a caret on line index 4 is offered as 5,
  // and an answer of 5 goes to index 4.
  const long current = editor->GetCurrentLine() + 1;
  const long chosen = wxGetNumberFromUser(wxString(), _("Line:"), _("Go To"), current, 1, lines,
                                          wxGetTopLevelParent(this));
  // Cancelling the dialog gives -1, which leaves the caret and the focus alone.
  if (chosen >= 1) {
    editor->GotoLine(static_cast<int>(chosen - 1));
    editor->SetFocus();
  }
}

namespace {

// An Edit command goes to the focused pane alone. Not handled there, it
// must not climb back through the pane's parents to this window (a tree
// hands what it does not handle on whole), which would offer it to the
// pane again without end.
bool OfferToPane(wxWindow* pane, wxEvent& event) {
  const int level = event.StopPropagation();
  const bool handled = pane->GetEventHandler()->ProcessEventLocally(event);
  // The former level is put back so that an event no pane handled can climb on as usual once the
  // caller skips it.
  event.ResumePropagation(level);
  return handled;
}

}  // namespace

void MarkupViewer::OnFindDialog(wxFindDialogEvent& event) {
  Search(event.GetFindString(), (event.GetFlags() & wxFR_DOWN) != 0,
         (event.GetFlags() & wxFR_MATCHCASE) != 0);
}

void MarkupViewer::ShowLoadedModel(std::unique_ptr<ModelBase> model, const wxString& path,
                                   std::unique_ptr<wxInputStream> stream, const wxString& title) {
  SetModel(std::move(model));
  // The editor's mode is noted before it is unlocked, to be restored after the refill.
  const bool editable = GetEditor() && !GetEditor()->GetReadOnly();
  // A read-only styled text control refuses text set by code too, so the editor must be writable
  // while the views take the new model.
  SetEditable(true);
  NotifyViews(true, nullptr);
  SetEditable(editable);
  if (ControllerDocument* document = GetControllerDocument()) {
    // The unique_ptr gives up the stream here; without a controller document it keeps it and
    // closes it on return.
    document->AttachFile(path, stream.release());
    document->SetTitle(title);
    // Refilling the editor can raise the text events that mark the document modified, so the mark
    // is cleared after NotifyViews.
    document->Modify(false);
  }
  ViewerFileInfo info;
  if (FillViewerFileInfo(wxFileName(path), info)) SetFileInfo(info);
  if (GetEditor()) GetEditor()->FocusAtStart();
}

void MarkupViewer::OnCommand(wxCommandEvent& event) {
  const int id = event.GetId();
  ControllerDocument* document = GetControllerDocument();
  if (IsEditCommand(id)) {
    // The Edit menu acts on the focused pane.
    wxWindow* focus = wxWindow::FindFocus();
    wxWindow* pane = nullptr;
    if (GetEditor() && (focus == GetEditor())) pane = GetEditor();
    // Focus on a child inside the canvas counts as the canvas. With the focus in neither pane, the
    // editor gets the command.
    if (GetCanvas() && focus && (focus == GetCanvas() || GetCanvas()->IsDescendant(focus)))
      pane = GetCanvas();
    if (!pane) pane = GetEditor();
    if (pane && OfferToPane(pane, event)) return;
    // Skipping lets handlers further along the chain try a command the pane did not take.
    event.Skip();
  } else if (id == Id("toolbar")) {
    if (m_toolBar) ToggleAuiPane(&GetAuiManager(), m_toolBar, true);
  } else if (id == wxID_SAVEAS) {
    if (document && document->SaveAs()) UpdateTitle();
  } else if (id == wxID_SAVE) {
    if (document && document->Save()) UpdateTitle();
  } else if (id == Id("download")) {
    if (!m_downloadAddress.empty()) LaunchUrl(m_downloadAddress);
  } else if (id == wxID_PROPERTIES) {
    ShowProperties();
  } else if (id == Id("goto")) {
    AskGoto();
  } else if (id == Id("find_next") || id == Id("find_prev")) {
    // Before the first search there is no text to repeat, and the command does nothing.
    wxFindReplaceData* data = m_find ? m_find->GetFindReplaceData() : nullptr;
    if (data && !data->GetFindString().empty()) {
      const bool down = (data->GetFlags() & wxFR_DOWN) != 0;
      // Find previous reverses the direction last chosen in the find dialog: after a search
      // upwards, find next goes up and find previous goes down.
      Search(data->GetFindString(), id == Id("find_next") ? down : !down,
             (data->GetFlags() & wxFR_MATCHCASE) != 0);
    }
  } else {
    event.Skip();
  }
}

void MarkupViewer::OnUpdate(wxUpdateUIEvent& event) {
  const int id = event.GetId();
  if (IsEditCommand(id)) {
    wxWindow* focus = wxWindow::FindFocus();
    wxWindow* pane = GetEditor();
    // The pane is chosen by the same rule as in OnCommand, so an item's enabled state comes from
    // the pane that would carry out the command.
    if (GetCanvas() && focus && (focus == GetCanvas() || GetCanvas()->IsDescendant(focus)))
      pane = GetCanvas();
    if (pane && OfferToPane(pane, event)) return;
    event.Skip();
  } else if (id == Id("toolbar")) {
    if (m_toolBar)
      CheckUIIfShown(m_toolBar, event);
    else
      event.Check(false);
  } else if (id == wxID_REPLACE) {
    event.Enable(false);
  } else if (id == wxID_SAVE) {
    ControllerDocument* document = GetControllerDocument();
    // Save is enabled whenever there is a document, whether or not it has changes.
    event.Enable(document != nullptr);
  } else {
    event.Skip();
  }
}

// On false the stream still belongs to the caller, as it is released only after the document was
// found. The title is the name without its folder: "/a/b.xml" gives "b.xml".
bool LoadMarkupViewerDocument(MarkupViewer* viewer, const wxString& fileName,
                              std::unique_ptr<wxInputStream>& stream, const ViewerFileInfo* info) {
  ControllerDocument* document = viewer ? viewer->GetControllerDocument() : nullptr;
  if (!document) return false;
  document->AttachFile(fileName, stream.release());
  document->SetTitle(wxFileName(fileName).GetFullName());
  if (info) viewer->SetFileInfo(*info);
  return true;
}

// ---- Views -------------------------------------------------------------------

wxIMPLEMENT_DYNAMIC_CLASS(MarkupCanvasView, ControllerView);
wxIMPLEMENT_DYNAMIC_CLASS(MarkupEditorView, ControllerView);

namespace {

// Null once the document's controller was cleared, which the views' OnClose take as the sign that
// the viewer is already going.
MarkupViewer* ViewerOf(wxDocument* document) {
  auto* controllerDocument = dynamic_cast<ControllerDocument*>(document);
  return controllerDocument ? dynamic_cast<MarkupViewer*>(controllerDocument->GetController())
                            : nullptr;
}

}  // namespace

// Succeeds without a viewer too; the view then simply has no window.
bool MarkupCanvasView::OnCreate(wxDocument* document, long) {
  MarkupViewer* viewer = ViewerOf(document);
  if (viewer) SetWindow(viewer->GetCanvas());
  return true;
}

bool MarkupCanvasView::OnClose(bool deleteWindow) {
  MarkupViewer* viewer = ViewerOf(GetDocument());
  // A viewer already on its way asks nothing.
  if (viewer && !wxView::OnClose(deleteWindow)) return false;
  auto* document = dynamic_cast<ControllerDocument*>(GetDocument());
  if (viewer && document) {
    // Both links are cut before Destroy, so the viewer's destructor finds no document and does not
    // delete the views while one of them is still closing.
    document->SetController(0, nullptr);
    viewer->wxViewerWindow::SetDocument(nullptr);
    for (wxList::compatibility_iterator node = document->GetViews().GetFirst(); node;
         node = node->GetNext())
      if (auto* view = dynamic_cast<wxViewEx*>(static_cast<wxView*>(node->GetData())))
        view->SetWindow(nullptr);
    // By now the document's wxViewEx views have let go of their windows, so they hold no pointer
    // to a pane that is deleted with the viewer.
    viewer->Destroy();
  }
  SetWindow(nullptr);
  return true;
}

void MarkupCanvasView::OnChangeFilename() {
  wxViewEx::OnChangeFilename();
  if (MarkupViewer* viewer = ViewerOf(GetDocument())) viewer->UpdateTitle();
}

bool MarkupEditorView::OnCreate(wxDocument* document, long) {
  MarkupViewer* viewer = ViewerOf(document);
  if (viewer) SetWindow(viewer->GetEditor());
  return true;
}

bool MarkupEditorView::OnClose(bool deleteWindow) {
  // Without a viewer the close is accepted at once, with no question about changes.
  if (!ViewerOf(GetDocument())) return true;
  return wxView::OnClose(deleteWindow);
}

wxPrintout* MarkupEditorView::OnCreatePrintout() {
  MarkupViewer* viewer = ViewerOf(GetDocument());
  if (!viewer || !viewer->GetTextProvider()) return nullptr;
  // The provider stays owned by the viewer, so the printout must not outlive it.
  return new wxPrintout_TextCtrl(viewer->GetTextProvider(), GetDocumentTitle(GetDocument(), false));
}
