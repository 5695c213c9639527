/*
 * Runs the table viewer: a splitter with the records list on the left and the fields of the
 * focused record on the right, tied to a document that owns the model and its stream. Create must
 * come first, as it makes the lists, the document and its two views. Load then fills the document,
 * and CreateKeyBar adds the status bar and hands the model to the lists. The lists hold the model
 * by plain pointer, so each step that replaces or drops it has to update them too. Row numbers
 * here are display rows of the records list, not rows of the model.
 */
#include "tables/tableviewer.h"

#include <wx/fdrepdlg.h>
#include <wx/filehistory.h>
#include <wx/filename.h>
#include <wx/menu.h>
#include <wx/numdlg.h>
#include <wx/prntbase.h>
#include <wx/sizer.h>
#include <wx/utils.h>
#include <wx/weakref.h>
#include <wx/xrc/xmlres.h>

#include <algorithm>

#include "core/accelerators.h"
#include "core/appdrawing.h"
#include "core/coreutils.h"
#include "core/externalprogs.h"
#include "core/module.h"
#include "core/messages.h"
#include "core/options.h"
#include "core/services.h"
#include "formats/csvtable.h"
#include "helpers/docmanager.h"
#include "helpers/drawtext.h"
#include "helpers/fontutil.h"
#include "helpers/keys.h"
#include "helpers/listctrlhelpers.h"
#include "helpers/listtreecmds.h"
#include "helpers/shortcutmenu.h"
#include "helpers/winutil.h"
#include "tables/tablemodels.h"

namespace {

// These ids are given out at run time by name, so they are no constants: the command handlers
// compare them in an if chain instead of a switch.
int Id(const char* name) { return wxXmlResource::GetXRCID(name); }

}  // namespace

// Only notes which document class, plain tables or archive listings, Create is to look up a
// template for. The lists do not exist until Create has run.
DatabaseViewer::DatabaseViewer(wxClassInfo* documentClass) : m_documentClass(documentClass) {}

DatabaseViewer::~DatabaseViewer() {
  DetachHistoryMenu();
  // The handler belongs to m_find, so it is popped without being deleted. It has to leave the
  // chain before the window itself is destroyed.
  if (m_findPushed) PopEventHandler(false);
  // The lists never read the model again, whatever happens to it now.
  if (m_list) m_list->SetModel(nullptr);
  if (m_record) m_record->SetModel(nullptr);
  // The document and this viewer forget each other before the views are closed. Otherwise the
  // closing of the records view would find the viewer through the document and call Destroy on it
  // while it is already being destroyed.
  if (auto* document = GetTableDocument()) {
    document->SetViewer(nullptr);
    SetDocument(nullptr);
    for (wxList::compatibility_iterator node = document->GetViews().GetFirst(); node;
         node = node->GetNext())
      if (auto* view = dynamic_cast<wxViewEx*>(static_cast<wxView*>(node->GetData())))
        view->SetWindow(nullptr);
    // Deleting the last view deletes the document.
    document->DeleteAllViews();
  }
  // The status bar is a child of the parent window, so it would outlive this viewer, and its
  // update handler holds a pointer to the viewer.
  if (m_status) m_status->Destroy();
}

DatabaseDocument* DatabaseViewer::GetTableDocument() const {
  return dynamic_cast<DatabaseDocument*>(GetDocument());
}

// Builds the window and then the document behind it. False means that the window, the template,
// the document or its views could not be made; the event handlers are bound only after all of
// these exist.
bool DatabaseViewer::Create(wxWindow* parent, int id) {
  if (!wxSplitterWindow::Create(parent, id, wxDefaultPosition, wxDefaultSize,
                                wxSP_3D | wxSP_LIVE_UPDATE | wxWANTS_CHARS, "splitter"))
    return false;
  m_record = new CDatabaseRecordList(this, wxID_ANY);
  m_list = new CDatabaseList(this, Id("dblist"));
  SplitVertically(m_list, m_record);
  SetSashGravity(0.5);
  // Each resize puts the sash back in the middle: a width of 800 gives 400 to each list, and a
  // sash the user has moved is centred again.
  Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
    event.Skip();
    SetSashPosition(event.GetSize().x / 2);
  });
  // The document and its view, whose window is the records list.
  wxDocManager* manager = wxDocManager::GetDocumentManager();
  wxDocTemplate* docTemplate =
      manager ? FindTemplateForDocClass(manager, m_documentClass) : nullptr;
  if (!docTemplate) return false;
  auto* document = wxDynamicCast(docTemplate->CreateDocument(wxString(), 0), DatabaseDocument);
  if (!document) return false;
  document->SetDocumentName(docTemplate->GetDocumentName());
  document->SetDocumentTemplate(docTemplate);
  // Two views of the one document: the records list's, whose close closes
  // the viewer, and the record list's. Each prints its own list.
  wxClassInfo* const views[] = {CLASSINFO(DatabaseListView), CLASSINFO(DatabaseRecordView)};
  if (!document->GetFirstView() && !CreateDocumentViews(document, 0, parent, views, 2)) {
    // Without views the document would stay in the manager's list.
    document->DeleteAllViews();
    return false;
  }
  // Each view is tied to its own list. GetViewOf later finds a view by that window, which is how
  // printing picks the list to print.
  for (wxList::compatibility_iterator node = document->GetViews().GetFirst(); node;
       node = node->GetNext()) {
    auto* view = static_cast<wxView*>(node->GetData());
    view->SetFrame(parent);
    if (auto* records = dynamic_cast<DatabaseListView*>(view))
      records->SetWindow(m_list);
    else if (auto* record = dynamic_cast<DatabaseRecordView*>(view))
      record->SetWindow(m_record);
  }
  document->SetViewer(this);
  document->SetDocumentSaved(true);
  SetDocument(document);

  // Pushed on top of this window's handlers so that it sees events before the viewer does. The
  // flag tells the destructor whether there is anything to pop, as Create can return before this
  // point.
  m_find.reset(new wxFindEvtHandler(this, nullptr));
  PushEventHandler(m_find.get());
  m_findPushed = true;
  Bind(wxEVT_MENU, &DatabaseViewer::OnCommand, this);
  Bind(wxEVT_UPDATE_UI, &DatabaseViewer::OnUpdate, this);
  Bind(wxEVT_FIND, &DatabaseViewer::OnFindDialog, this);
  Bind(wxEVT_FIND_NEXT, &DatabaseViewer::OnFindDialog, this);
  // The list also reports the focus leaving every row (a new row count):
  // the record shown stays until a row has it again.
  m_list->Bind(wxEVT_LIST_ITEM_FOCUSED, [this](wxListEvent& event) {
    if (event.GetIndex() >= 0) ShowRecord(event.GetIndex());
  });
  m_list->Bind(wxEVT_LIST_ITEM_SELECTED, [this](wxListEvent& event) {
    ShowRecord(event.GetIndex());
    event.Skip();
  });
  m_list->Bind(wxEVT_LIST_ITEM_ACTIVATED, [this](wxListEvent&) { m_record->SetFocus(); });
  // A sort selects row 0, which may have had the focus already while another record now stands
  // there. The record list is therefore refilled here and does not wait for a focus event.
  m_list->Bind(wxEVT_LIST_COL_CLICK, [this](wxListEvent& event) {
    m_list->SortByColumn(event.GetColumn());
    CallAfter([this] { ShowRecord(m_list->GetFocusedItem()); });
  });
  // Ctrl+Tab moves between the two lists.
  m_list->Bind(wxEVT_KEY_DOWN, &DatabaseViewer::OnKey, this);
  m_record->Bind(wxEVT_KEY_DOWN, &DatabaseViewer::OnKey, this);
  ApplyColours();
  return true;
}

// Ctrl+Tab is consumed here, or the toolkit could use it for its own navigation. Other keys are
// passed on so that the lists keep their arrow and page keys.
void DatabaseViewer::OnKey(wxKeyEvent& event) {
  if (event.GetKeyCode() == WXK_TAB && event.ControlDown()) {
    if (m_list->HasFocus())
      m_record->SetFocus();
    else
      m_list->SetFocus();
    return;
  }
  event.Skip();
}

// The stream is moved from only after the checks, so on false the caller still has it, while the
// model, passed by value, is destroyed. The lists are not touched here; CreateKeyBar gives them
// the model.
bool DatabaseViewer::Load(const wxString& path, std::unique_ptr<wxInputStream>& stream,
                          std::unique_ptr<wxDataModel> model, const ViewerFileInfo* info) {
  DatabaseDocument* document = GetTableDocument();
  if (!document || !stream || !model) return false;
  document->AttachStream(path, std::move(stream));
  document->SetModel(std::move(model));
  if (info) m_fileInfo = *info;
  return true;
}

wxView* DatabaseViewer::GetViewOf(wxWindow* list) const {
  DatabaseDocument* document = GetTableDocument();
  return document && list ? document->FindViewByWindow(list) : nullptr;
}

void DatabaseViewer::SetMenuBarCopy(wxMenuBar* menuBar) {
  wxViewerWindow::SetMenuBarCopy(menuBar);
  DatabaseDocument* document = GetTableDocument();
  wxFileHistory* history = Service<CViewerServices>().GetTemplateHistory(document);
  if (!history) return;
  // A file shown from a pane joins its template's recent files; one inside
  // an archive or on a network folder could not be opened again from there.
  const wxString path = document ? document->GetFilename() : wxString();
  if (!path.empty() && wxFileName::FileExists(path)) history->AddFileToHistory(path);
  // The frame binds the manager's recent files to the first bar it gets, by
  // the same placeholder: it goes now, and the template's list fills its
  // menu once the frame has the bar.
  wxMenu* menu = TakeHistoryPlaceholder(menuBar, history);
  if (!menu) return;
  CallAfter([this, menu] {
    // This runs later, from the event loop. By then the bar may have been taken away, or
    // AttachHistoryMenu may have bound a menu already; a second binding would list the files
    // twice.
    if (GetMenuBarCopy() && !m_historyMenu) BindHistoryMenu(menu);
  });
}

// Removes the placeholder item from the bar and returns the menu it stood in, or null when the bar
// has no such item. The placeholder is found by the history's first id, the same one the first
// recent file will use, so it must be gone before the files are added.
wxMenu* DatabaseViewer::TakeHistoryPlaceholder(wxMenuBar* menuBar, wxFileHistory* history) {
  wxMenu* menu = nullptr;
  wxMenuItem* item = menuBar ? menuBar->FindItem(history->GetBaseId(), &menu) : nullptr;
  if (!item || !menu) return nullptr;
  menu->Destroy(item);
  return menu;
}

// The history keeps a bare pointer to the menu. Both are remembered so that DetachHistoryMenu can
// take the menu out again without asking the document, which may be gone by then.
void DatabaseViewer::BindHistoryMenu(wxMenu* menu) {
  wxFileHistory* history = Service<CViewerServices>().GetTemplateHistory(GetTableDocument());
  if (!history || !menu) return;
  history->UseMenu(menu);
  history->AddFilesToMenu(menu);
  m_history = history;
  m_historyMenu = menu;
}

void DatabaseViewer::AttachHistoryMenu(wxMenuBar* menuBar) {
  // The old menu is let go first, so the history does not go on updating a menu that belongs to a
  // bar no longer in use.
  DetachHistoryMenu();
  wxFileHistory* history = Service<CViewerServices>().GetTemplateHistory(GetTableDocument());
  if (wxMenu* menu = history ? TakeHistoryPlaceholder(menuBar, history) : nullptr)
    BindHistoryMenu(menu);
}

void DatabaseViewer::DetachHistoryMenu() {
  // By the menu remembered, never through the bar, which its frame may have
  // deleted already.
  if (m_history && m_historyMenu) m_history->RemoveMenu(m_historyMenu);
  // Cleared so that a second call does nothing; the destructor calls this too, whether or not a
  // menu is still bound.
  m_history = nullptr;
  m_historyMenu = nullptr;
}

// An empty name asks the user for a file. A failed load and a cancelled choice of table both
// return false, and the document then keeps the model it had.
bool DatabaseViewer::OpenFile(wxWindow* parent, const wxString& fileName) {
  DatabaseDocument* document = GetTableDocument();
  if (!document) return false;
  wxString path = fileName;
  if (path.empty()) {
    path = wxFileSelector(wxFileSelectorPromptStr, wxString(), wxString(), wxString(),
                          wxFileSelectorDefaultWildcardStr, wxFD_OPEN | wxFD_FILE_MUST_EXIST,
                          parent ? parent : this);
    if (path.empty()) return false;
  }
  if (document->Load(path) != 1) return false;
  Service<CViewerServices>().AddToTemplateHistory(document, path);
  m_fileInfo = ViewerFileInfo();
  m_fileInfo.name = path.AfterLast('/');
  // This call is needed for more than the title: Load has destroyed the old model, and the lists
  // point to it until UpdateTitle gives them the new one. Nothing that paints the lists may come
  // in between.
  UpdateTitle();
  return true;
}

// Returns 1 when the viewer is ready, 0 without a model, and VIEWER_RESULT_CANCELLED when no
// Access table was opened. The table has to be settled before the lists get the model, since they
// read its columns and row count at once.
int DatabaseViewer::CreateKeyBar() {
  DatabaseDocument* document = GetTableDocument();
  if (!document || !document->GetModel()) return 0;
  if (auto* access = dynamic_cast<wxADOModel*>(document->GetModel())) {
    // A table chosen already (the document's own load) is not asked for
    // again.
    if (!access->HasTable()) {
      const int chosen = access->ChooseTable(wxGetTopLevelParent(this), GetAppName());
      if (chosen != 1) {
        if (chosen == 0)
          wxMessageBox(wxString::Format(GetMessageText(320), document->GetFilename()), GetAppName(),
                       wxOK | wxICON_ERROR, wxGetTopLevelParent(this));
        document->SetModel(nullptr);
        // A failure is said once, here: the placer's caller then keeps quiet
        // as after a cancelled choice, instead of saying it again.
        return VIEWER_RESULT_CANCELLED;
      }
    }
    document->SetTitle(access->GetTableName());
  }
  wxSizer* sizer = GetContainingSizer();
  // Made once and kept for later calls. It sits in the parent, below this window in the same
  // sizer, so the parent has to be laid out again afterwards.
  if (!m_status && GetParent()) {
    m_status = new wxStatusBar(GetParent(), Id("dbf_status"), wxSTB_DEFAULT_STYLE & ~wxSTB_SIZEGRIP,
                               "statusBar");
    const int widths[2] = {-1, 85};
    const int styles[2] = {wxSB_FLAT, wxSB_NORMAL};
    m_status->SetFieldsCount(2, widths);
    m_status->SetStatusStyles(2, styles);
    if (sizer) sizer->Add(m_status, 0, wxEXPAND | wxBOTTOM, 2);
    // The bar fetches its texts on idle updates, so no other code has to refresh it when the focus
    // moves. A field is set only when its text differs, which spares needless repaints.
    m_status->Bind(wxEVT_UPDATE_UI, [this](wxUpdateUIEvent&) {
      for (int field = 0; field < 2; ++field)
        if (m_status->GetStatusText(field) != GetStatusText(field))
          m_status->SetStatusText(GetStatusText(field), field);
    });
    GetParent()->Layout();
  }
  GiveModelToLists();
  m_list->SetFocus();
  return 1;
}

// Gives both lists the document's present model, or null when there is none, and shows the first
// record. It undoes any sorting and hiding of deleted rows, because the records list starts over
// with each model it is given.
void DatabaseViewer::GiveModelToLists() {
  DatabaseDocument* document = GetTableDocument();
  wxDataModel* model = document ? document->GetModel() : nullptr;
  m_list->SetModel(model);
  m_record->SetModel(model);
  if (m_status) {
    // The position field is as wide as the last row's position, so that a
    // table of millions of rows shows its count whole.
    const int count = m_list->GetItemCount();
    const int text = m_status->GetTextExtent(FormatPositionOfTotal(count - 1, count)).GetWidth();
    // The measured text gets 24 pixels of room, but the field is at least 85 wide: a text of 50
    // gives 74 and so 85, a text of 100 gives 124.
    const int widths[2] = {-1, std::max(85, text + 24)};
    m_status->SetStatusWidths(2, widths);
  }
  if (model && model->GetRowCount() > 0) {
    m_list->SelectRow(0);
    ShowRecord(0);
  } else {
    m_record->SetTexts(wxArrayString());
  }
}

// Gives the lists the document's model again along with the title. A change of file name reaches
// this through the records view, so it also puts the selection back on the first row.
void DatabaseViewer::UpdateTitle() {
  GiveModelToLists();
  wxViewerWindow::UpdateTitle();
}

wxString DatabaseViewer::GetStatusText(int field) const {
  const long row = m_list ? m_list->GetFocusedItem() : -1;
  // With no focused row both fields are blank. The position is passed on counting from 0, as
  // GiveModelToLists does when it measures the last one.
  if (row < 0) return wxString();
  if (field == 0) {
    wxString text;
    // Joined by the list separator: ";" only where the decimal point is ","
    // (or as the option sets it), so that an English figure's point and the
    // joining stay apart as in the saved CSV.
    JoinListRowTexts(m_list, &text, row, false, static_cast<wxChar>(csv_list_separator()));
    return text;
  }
  return FormatPositionOfTotal(static_cast<int>(row), m_list->GetItemCount());
}

// Takes the texts from the records list and not from the model, so the row follows the sort order
// on screen. A row out of range, such as -1 for no focus, blanks the values.
void DatabaseViewer::ShowRecord(long row) {
  wxArrayString texts;
  if (row >= 0 && row < m_list->GetItemCount()) GetListRowTexts(m_list, &texts, row, false);
  m_record->SetTexts(texts);
}

wxMenuBar* DatabaseViewer::CreateMenuBar(int) {
  wxAcceleratorArray entries;
  AddAccelerators(entries);
  wxMenuBar* bar = LoadMenuBarWithAccelerators("database", entries);
  if (bar)
    if (wxMenuItem* website = bar->FindItem(Id("download"))) website->SetHelp(GetHelpLink());
  return bar;
}

// Empty when no website is known; OnUpdate then greys the command and OnCommand starts nothing.
wxString DatabaseViewer::GetHelpLink() const {
  const wxString site = GetVersionString(VERSION_WEBSITE);
  return site.empty() ? wxString() : wxString::Format("%s/links/%s", site, "1/dbase");
}

void DatabaseViewer::AddAccelerators(wxAcceleratorArray& entries) {
  wxViewerWindow::AddAccelerators(entries);
  BuildViewerAccelerators(entries, true);
  for (int id : {wxID_PRINT, wxID_PREVIEW, wxID_COPY, wxID_SAVEAS, wxID_OPEN}) {
    const wxAcceleratorEntry entry = StandardAcceleratorFor(id);
    // A command without a standard key comes back with key code 0 and is left out.
    if (entry.GetKeyCode()) entries.Add(entry);
  }
  entries.Add(wxAcceleratorEntry(wxACCEL_CTRL, 'G', Id("goto")));
  entries.Add(wxAcceleratorEntry(wxACCEL_CTRL, 'X', Id("export")));
}

// The stream is only lent: the document still owns it and its model reads through it.
wxObject* DatabaseViewer::GetData() {
  DatabaseDocument* document = GetTableDocument();
  return document ? document->GetStream() : nullptr;
}

wxObject* DatabaseViewer::DetachData() {
  DatabaseDocument* document = GetTableDocument();
  if (!document) return nullptr;
  // The lists must let go of the model first, because DetachStream destroys it. The stream then
  // passes to the caller, who has to delete it.
  m_list->SetModel(nullptr);
  m_record->SetModel(nullptr);
  return document->DetachStream().release();
}

bool DatabaseViewer::Search(const wxString& text, bool down, bool matchCase) {
  if (text.empty()) return false;
  wxBusyCursor busy;
  const long focused = m_list->GetFocusedItem();
  // The search starts beside the focused row, so a repeated search moves on from the last hit.
  // With row 4 focused it starts at 5 going down and at 3 going up; with no focus in 10 rows it
  // starts at 0 or at 9.
  const long start = down ? focused + 1 : (focused < 0 ? m_list->GetItemCount() - 1 : focused - 1);
  int flags = LIST_FIND_PARTIAL | LIST_FIND_ALL_COLUMNS;
  if (matchCase) flags |= LIST_FIND_MATCH_CASE;
  if (down) flags |= LIST_FIND_FORWARD;
  const long found = FindListItem(m_list, start, text, flags);
  if (found < 0) {
    wxFindReplaceDialog* dialog = m_find->GetFindDialog();
    // The message belongs to the find dialog while that is showing, so that it does not come up
    // behind it. After a hit the dialog is hidden instead, to leave the found row in view.
    wxFindEvtHandler::ShowNotFoundMessage(
        dialog && dialog->IsShown() ? static_cast<wxWindow*>(dialog) : this, text);
    return false;
  }
  if (wxFindReplaceDialog* dialog = m_find->GetFindDialog()) dialog->Hide();
  m_list->SelectRow(found);
  ShowRecord(found);
  return true;
}

void DatabaseViewer::OnFindDialog(wxFindDialogEvent& event) {
  Search(event.GetFindString(), (event.GetFlags() & wxFR_DOWN) != 0,
         (event.GetFlags() & wxFR_MATCHCASE) != 0);
}

void DatabaseViewer::AskGoto() {
  const long rows = m_list->GetItemCount();
  if (rows <= 0) return;
  // The user counts from 1 and the list from 0: an entry of 41 selects row 40. Without a focused
  // row this is 0, which the dialog's lower bound raises to 1. A cancelled dialog returns -1 and
  // changes nothing.
  const long current = m_list->GetFocusedItem() + 1;
  const long chosen =
      wxGetNumberFromUser(wxString(), GetMessageText(278) + ":", GetMessageText(262),
                          std::max(current, 1L), 1, rows, wxGetTopLevelParent(this));
  if (chosen >= 1) {
    m_list->SelectRow(chosen - 1);
    ShowRecord(chosen - 1);
  }
}

void DatabaseViewer::ShowProperties() {
  DatabaseDocument* document = GetTableDocument();
  wxDataModel* model = document ? document->GetModel() : nullptr;
  wxArrayString lines;
  // The line with the kind of model is put on top only when the model describes itself; otherwise
  // the properties are shown with no lines from the table.
  if (model && model->Describe(&lines, true) > 0)
    lines.Insert(FormatLabelValue(GetMessageText(177), model->GetModelKindName(), "%s:\t%s\t\t\t"),
                 0);
  Service<CFileOpServices>().ShowViewerProperties(this, wxGetTopLevelParent(this), lines);
}

// Both lists get the same font and colours. The classic mode uses a fixed white and dark blue, the
// other modes the colours from the options. An invalid font is passed as null in classic mode.
void DatabaseViewer::ApplyColours() {
  COptions* options = GetOptions();
  if (!options) return;
  for (wxWindow* list : {static_cast<wxWindow*>(m_list), static_cast<wxWindow*>(m_record)}) {
    const wxFont& font = options->fonts[FONT_DATABASE];
    if (options->databaseDefaultColours != COLOUR_MODE_CLASSIC)
      ApplyColorsAndFont(list, options->databaseColours, options->databaseDefaultColours, font,
                         false);
    else
      SetWindowColours(list, *wxWHITE, wxColour(0, 0, 128), font.IsOk() ? &font : nullptr, false);
  }
}

// Handles the viewer's own commands and skips the others, so that they travel on to the frame.
void DatabaseViewer::OnCommand(wxCommandEvent& event) {
  const int id = event.GetId();
  DatabaseDocument* document = GetTableDocument();
  if (id == Id("goto")) {
    AskGoto();
  } else if (id == Id("export")) {
    if (document) document->Export();
  } else if (id == Id("find_next") || id == Id("find_prev")) {
    wxFindReplaceData* data = m_find->GetFindReplaceData();
    // The text and the flags come from the find dialog's data, so both commands do nothing until a
    // dialog has been made.
    if (m_find->GetFindDialog() && data)
      Search(data->GetFindString(), id == Id("find_next") && (data->GetFlags() & wxFR_DOWN),
             (data->GetFlags() & wxFR_MATCHCASE) != 0);
  } else if (id == Id("view_deleted")) {
    m_list->ToggleDeleted();
    // Hiding or showing rows renumbers them, so the record is read again for the row that now has
    // the focus.
    ShowRecord(m_list->GetFocusedItem());
  } else if (id == wxID_SAVEAS) {
    if (document && document->SaveAs()) UpdateTitle();
  } else if (id == Id("font")) {
    COptions* options = GetOptions();
    wxFont font = options && options->fonts[FONT_DATABASE].IsOk() ? options->fonts[FONT_DATABASE]
                                                                  : m_list->GetFont();
    wxColour colour = m_list->GetForegroundColour();
    if (ChooseFont(this, font, &colour, wxString()) && options) {
      options->fonts[FONT_DATABASE] = font;
      // Choosing only a font leaves the colour mode alone. A new text colour is stored together
      // with the present background, because the pair mode takes both from the options.
      if (colour != m_list->GetForegroundColour()) {
        options->databaseColours.text = colour;
        options->databaseColours.back = m_list->GetBackgroundColour();
        options->databaseDefaultColours = COLOUR_MODE_PAIR;
      }
      ApplyColours();
      m_list->Refresh();
      m_record->Refresh();
    }
  } else if (id == Id("download")) {
    if (!GetHelpLink().empty()) LaunchUrl(GetHelpLink());
  } else if (id == wxID_PROPERTIES) {
    ShowProperties();
  } else if (id == wxID_COPY) {
    wxWindow* focus = m_record->HasFocus() ? static_cast<wxWindow*>(m_record) : m_list;
    // Sent to the top of the list's handler chain, where its copy handler was pushed; the window's
    // own method would start below that handler.
    focus->GetEventHandler()->ProcessEvent(event);
  } else if (id == wxID_PRINT || id == wxID_PREVIEW || id == wxID_PRINT_SETUP) {
    // The list with the keys prints, through its own view. The manager's
    // current view stays the active pane's: the panes go by it.
    auto* manager = dynamic_cast<wxDocManagerEx*>(wxDocManager::GetDocumentManager());
    wxView* view = GetViewOf(m_record->HasFocus() ? static_cast<wxWindow*>(m_record) : m_list);
    wxWindow* parent = wxGetTopLevelParent(this);
    if (!manager)
      event.Skip();
    else if (id == wxID_PRINT_SETUP)
      manager->PageSetup(parent);
    else if (view && id == wxID_PRINT)
      manager->PrintView(view, parent, true);
    else if (view)
      if (wxPreviewFrame* preview = manager->ShowPreview(view, parent)) {
        // The preview disables the other windows while it shows, which
        // takes the keys from the list: they come back to it afterwards.
        // The list may go first (the program ends): it is held weakly.
        wxWeakRef<wxWindow> list(view == GetViewOf(m_record) ? static_cast<wxWindow*>(m_record)
                                                             : m_list);
        preview->Bind(wxEVT_DESTROY, [list](wxWindowDestroyEvent& destroyed) {
          destroyed.Skip();
          if (list)
            list->CallAfter([list] {
              if (list) list->SetFocus();
            });
        });
      }
  } else {
    event.Skip();
  }
}

void DatabaseViewer::OnUpdate(wxUpdateUIEvent& event) {
  const int id = event.GetId();
  if (id == Id("view_deleted")) {
    DatabaseListModel* sorted = m_list->GetSortedModel();
    // Without a sorted model the list shows every row, deleted ones included, so the item is
    // checked.
    event.Check(!sorted || sorted->GetShowDeleted());
  } else if (id == wxID_REPLACE) {
    event.Enable(false);
  } else if (id == Id("download")) {
    event.Enable(!GetHelpLink().empty());
  } else if (id == wxID_SAVEAS || id == Id("export") || id == Id("goto")) {
    // These commands work on a table, so they follow the records list's model and are greyed once
    // DetachData has taken it away.
    event.Enable(m_list->GetTableModel() != nullptr);
  } else if (id == wxID_COPY) {
    // Answered here, for the list that Copy copies: left to the frame, the
    // hidden pane behind the viewer answered it and turned it off.
    const wxListCtrl* focus = m_record->HasFocus() ? static_cast<wxListCtrl*>(m_record) : m_list;
    event.Enable(focus->GetItemCount() > 0);
  } else {
    event.Skip();
  }
}
