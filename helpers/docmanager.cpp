/*
 * Carries printing, preview, recent files and a diagnostic text on top of the toolkit's document
 * manager. Menu commands arrive through the event table and act on the current view, with the
 * application's top window as parent. Page setup and printing share m_pageSetup: each starts from
 * it and writes back only after success, so a choice made in one shows up in the next. The file
 * history is tied to menus separately, by FileHistoryMenu, which has to be detached before a menu
 * bar it uses is destroyed.
 */
#include "helpers/docmanager.h"

#include <memory>

#include <wx/app.h>
#include <wx/config.h>
#include <wx/filehistory.h>
#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/printdlg.h>
#include <wx/utils.h>

#include "helpers/docview.h"
#include "helpers/drawtext.h"
#include "helpers/messagebox.h"
#include "helpers/shortcutmenu.h"
#include "helpers/stocktext.h"

wxIMPLEMENT_CLASS(wxDocManagerEx, wxDocManager);

// Entries are tried from top to bottom. The wxID_ANY entry matches each menu command the entries
// above it have not taken, so OnMRUFile must skip whatever is not a recent file, or other commands
// would end there.
wxBEGIN_EVENT_TABLE(wxDocManagerEx, wxDocManager)
  EVT_MENU(wxID_PRINT_SETUP, wxDocManagerEx::OnPageSetup)
  EVT_MENU(wxID_PRINT, wxDocManagerEx::OnPrint)
  EVT_MENU(wxID_PREVIEW, wxDocManagerEx::OnPreview)
  EVT_UPDATE_UI(wxID_REVERT, wxDocManagerEx::OnUpdateRevert)
  EVT_MENU(wxID_ANY, wxDocManagerEx::OnMRUFile)
  EVT_UPDATE_UI(wxID_SAVE, wxDocManagerEx::OnUpdateSave)
wxEND_EVENT_TABLE()

// The manager flags of older toolkits (single-document mode) have no meaning
// any more; the frames decide how documents are shown.
wxDocManagerEx::wxDocManagerEx() : wxDocManager(0, true) {}

void wxDocManagerEx::OnUpdateSave(wxUpdateUIEvent& event) {
  wxDocument* document = GetCurrentDocument();
  // A document that was never saved can be saved even when it is unmodified.
  event.Enable(document && (document->IsModified() || !document->GetDocumentSaved()));
}

void wxDocManagerEx::OnUpdateRevert(wxUpdateUIEvent& event) {
  wxDocument* document = GetCurrentDocument();
  // Revert needs both changes to drop and a saved version to go back to.
  event.Enable(document && document->IsModified() && document->GetDocumentSaved());
}

bool wxDocManagerEx::PageSetup(wxWindow* parent) {
  std::unique_ptr<wxPageSetupDialog> dialog;
  {
    // The busy cursor covers only the making of the dialog; the inner block ends it before
    // ShowModal, or it would stay on while the user works in the dialog.
    wxBusyCursor busy;
    dialog.reset(new wxPageSetupDialog(parent, &m_pageSetup));
  }
  if (dialog->ShowModal() != wxID_OK) return false;
  // Copied only after OK, so a cancelled dialog leaves the record as it was.
  m_pageSetup = dialog->GetPageSetupDialogData();
  return true;
}

void wxDocManagerEx::OnPageSetup(wxCommandEvent&) { PageSetup(wxTheApp->GetTopWindow()); }

bool wxDocManagerEx::PrintView(wxView* view, wxWindow* parent, bool prompt) {
  if (!view) return false;
  std::unique_ptr<wxPrintout> printout(view->OnCreatePrintout());
  if (!printout) return false;
  // The printer works on a copy of the record's print data. What the user picks in the print
  // dialog reaches m_pageSetup only through the success branch.
  wxPrintDialogData data(m_pageSetup.GetPrintData());
  wxPrinter printer(&data);
  if (printer.Print(parent, printout.get(), prompt)) {
    m_pageSetup.SetPrintData(printer.GetPrintDialogData().GetPrintData());
    return true;
  }
  // Print also returns false when the user cancels; the last error tells the two apart, and only a
  // real error brings up a message.
  if (wxPrinter::GetLastError() == wxPRINTER_ERROR)
    MessageBoxPrintf(parent, wxOK | wxICON_ERROR, "%s", GetStockText(29));
  return false;
}

void wxDocManagerEx::OnPrint(wxCommandEvent&) {
  PrintView(GetCurrentView(), wxTheApp->GetTopWindow(), true);
}

wxPreviewFrame* wxDocManagerEx::ShowPreview(wxView* view, wxWindow* parent) {
  wxBusyCursor busy;
  if (!view) return nullptr;
  wxPrintout* printout = view->OnCreatePrintout();
  if (!printout) return nullptr;
  // Two printouts are needed: the first draws the preview pages, the second is used when the user
  // prints from the preview frame. The preview takes ownership of both.
  wxPrintout* forPrinting = view->OnCreatePrintout();
  wxPrintDialogData data(m_pageSetup.GetPrintData());
  wxPrintPreview* preview = new wxPrintPreview(printout, forPrinting, &data);
  if (!preview->IsOk()) {
    // Deleting the preview deletes both printouts with it, so they must not be deleted here as
    // well.
    delete preview;
    wxMessageBox(_("Sorry, print preview needs a printer to be installed."), _("Message"),
                 wxOK | wxCENTRE);
    return nullptr;
  }
  wxString title = GetStockMenuLabel(wxID_PREVIEW, STOCK_LABEL_NO_ELLIPSIS);
  wxPreviewFrame* frame = CreatePreviewFrame(preview, parent, title);
  frame->Centre(wxBOTH);
  // Initialize builds the canvas and the control bar, so it has to run before the frame is shown.
  // The frame owns the preview from its creation on.
  frame->Initialize();
  frame->Show(true);
  return frame;
}

void wxDocManagerEx::OnPreview(wxCommandEvent&) {
  ShowPreview(GetCurrentView(), wxTheApp->GetTopWindow());
}

wxPreviewFrame* wxDocManagerEx::CreatePreviewFrame(wxPrintPreviewBase* preview, wxWindow* parent,
                                                   const wxString& title) {
  return new wxPreviewFrame(preview, parent, title, wxDefaultPosition, wxDefaultSize,
                            wxDEFAULT_FRAME_STYLE | wxFRAME_FLOAT_ON_PARENT, "frame");
}

void wxDocManagerEx::OnMRUFile(wxCommandEvent& event) {
  // The history's ids run upwards from wxID_FILE1, so wxID_FILE1 + 2 gives index 2. A lower id
  // gives a negative index and one past the stored files fails the count check; both are skipped
  // for other handlers.
  int index = event.GetId() - wxID_FILE1;
  if (index >= 0 && static_cast<size_t>(index) < GetHistoryFilesCount())
    OpenRecentFile(index);
  else
    event.Skip();
}

void wxDocManagerEx::OpenRecentFile(size_t index) {
  wxString file = GetHistoryFile(index);
  // wxDOC_SILENT together with a path opens the file without a file dialog. A null result means
  // that it could not be opened, and the user decides whether the entry goes.
  if (CreateDocument(file, wxDOC_SILENT)) return;
  wxString question = wxString::Format(_("The file '%s' cannot be opened.\nDo you want to remove "
                                         "the reference from the Recent list?"),
                                       file);
  if (wxMessageBox(question, wxTheApp->GetAppDisplayName(), wxYES_NO | wxICON_QUESTION) == wxYES)
    RemoveFileFromHistory(index);
}

// ---- diagnostic text -------------------------------------------------------

namespace {

// Gives an empty string for a null object, so the callers below pass views and frames without
// checking them first.
wxString ClassName(const wxObject* object) {
  return object && object->GetClassInfo() ? wxString(object->GetClassInfo()->GetClassName())
                                          : wxString();
}

wxString ClassName(const wxClassInfo* info) {
  return info ? wxString(info->GetClassName()) : wxString();
}

wxString YesNo(bool value) { return value ? _("Yes") : _("No"); }

}  // namespace

size_t wxDocManagerEx::DescribeDocumentManager(wxArrayString& lines) {
  size_t before = lines.size();
  wxString current;
  if (wxView* view = GetCurrentView()) {
    current = wxString::Format(
        "%s (%s)", ClassName(view),
        view->GetDocument() ? view->GetDocument()->GetUserReadableName() : wxString());
    // Only a wxViewEx has a working window besides its frame. Its class follows in a second pair
    // of brackets, or "(-)" when there is no window; for other views nothing is added.
    if (wxViewEx* viewEx = wxDynamicCast(view, wxViewEx))
      current += wxString::Format(
          "(%s)", viewEx->GetWindow() ? ClassName(viewEx->GetWindow()) : wxString("-"));
  }
  lines.Add("Current view:\t" + current);
  lines.Add(wxString());
  lines.Add("Template\tDocument\tView\tCount");
  for (wxList::compatibility_iterator node = GetTemplates().GetFirst(); node;
       node = node->GetNext()) {
    wxDocTemplate* docTemplate = static_cast<wxDocTemplate*>(node->GetData());
    wxString line =
        docTemplate->GetDocumentName() + "\t" + ClassName(docTemplate->GetDocClassInfo()) + "\t";
    if (docTemplate->GetViewClassInfo()) line += ClassName(docTemplate->GetViewClassInfo()) + "\t";
    line << CountTemplateDocuments(this, docTemplate);
    lines.Add(line);
  }
  lines.Add(wxString());
  lines.Add("Open documents:\t");
  bool first = true;
  for (wxList::compatibility_iterator node = GetDocuments().GetFirst(); node;
       node = node->GetNext()) {
    // A blank line goes between two documents, not before the first.
    if (!first) lines.Add(wxString());
    first = false;
    DescribeDocument(static_cast<wxDocument*>(node->GetData()), lines);
  }
  return lines.size() - before;
}

void DescribeDocument(wxDocument* document, wxArrayString& lines) {
  lines.Add(FormatLabelValue("Doc class", ClassName(document)));
  // Of several views only one is described: the manager's current view if it belongs to this
  // document, otherwise the document's first view.
  wxView* view = GetDocumentView(document);
  if (view) {
    lines.Add(FormatLabelValue("View class", ClassName(view)));
    wxWindow* frame = view->GetFrame();
    lines.Add(FormatLabelValue("Frame class", ClassName(frame)));
    if (frame) lines.Add(FormatLabelValue("Frame label", frame->GetLabel()));
  }
  lines.Add(FormatLabelValue("GetTitle", document->GetTitle()));
  lines.Add(FormatLabelValue("GetFilename", document->GetFilename()));
  lines.Add(FormatLabelValue("GetUserReadableName", document->GetUserReadableName()));
  lines.Add(FormatLabelValue("IsModified", YesNo(document->IsModified())));
  lines.Add(FormatLabelValue("GetDocumentSaved", YesNo(document->GetDocumentSaved())));
  lines.Add(FormatLabelValue("GetDocumentName", document->GetDocumentName()));
}

// ---- recent files ----------------------------------------------------------

void FileHistoryMenu::Attach(wxMenuBar* menuBar) {
  // A holder without a history, or a frame without a bar, is normal here and does nothing.
  if (!history || !menuBar) return;
  // A bar whose menus are not made yet gets the history with its items.
  if (auto* waiting = dynamic_cast<wxMenuBarHack*>(menuBar); waiting && waiting->HasMenusToFill()) {
    wxFileHistory* const files = history;
    // The callback captures the history pointer and not this holder, which may be a temporary that
    // is gone when the bar is filled. It makes a new holder and runs Attach again. The history
    // itself must outlive the wait, unless Detach drops the callback first.
    waiting->OnFilled(files, [files](wxMenuBar* bar) { FileHistoryMenu(files).Attach(bar); });
    return;
  }
  wxMenu* menu = nullptr;
  wxMenuItem* item = menuBar->FindItem(history->GetBaseId(), &menu);
  if (!item || !menu) return;
  // The placeholder carries the history's base id, the same id the first file's item gets, so it
  // has to go before the files are added.
  menu->Destroy(item);
  history->UseMenu(menu);
  history->AddFilesToMenu(menu);
}

bool FileHistoryMenu::Detach(wxMenuBar* menuBar) {
  if (!history || !menuBar) return false;
  // Nothing of a bar whose menus are not made is used yet; it is not
  // filled for the question, and the attaching it waits for is dropped.
  if (auto* waiting = dynamic_cast<wxMenuBarHack*>(menuBar); waiting && waiting->HasMenusToFill()) {
    waiting->OnFilled(history, nullptr);
    return false;
  }
  // A history without files has no item left in the bar, yet still uses
  // its menu: every menu of this bar is released, or the history would
  // write into a destroyed menu later.
  bool found = menuBar->FindItem(history->GetBaseId()) != nullptr;
  // A copy of the list, because RemoveMenu takes the menu out of the history's own list while this
  // loop is running.
  wxList menus = history->GetMenus();
  for (wxList::compatibility_iterator node = menus.GetFirst(); node; node = node->GetNext()) {
    wxMenu* menu = static_cast<wxMenu*>(node->GetData());
    if (menu->GetMenuBar() == menuBar) {
      history->RemoveMenu(menu);
      found = true;
    }
  }
  return found;
}

bool FileHistoryMenu::DetachFrame(wxFrame* frame) { return frame && Detach(frame->GetMenuBar()); }

namespace {

// The unnamed history gives "MRU"; one named "Images" gives "MRU/Images".
wxString HistoryGroup(const FileHistoryMenu& holder) {
  return holder.name.empty() ? wxString("MRU") : "MRU/" + holder.name;
}

}  // namespace

void LoadFileHistory(FileHistoryMenu& holder, wxConfigBase* config) {
  if (!holder.history) return;
  if (!config) config = wxConfigBase::Get(true);
  if (!config) return;
  // This path is relative to the store's current path, so the store should stand at its root when
  // the call is made. Setting "/" at the end provides that for the next load or save.
  config->SetPath(HistoryGroup(holder));
  holder.history->Load(*config);
  config->SetPath("/");
}

void SaveFileHistory(FileHistoryMenu& holder, wxConfigBase* config) {
  if (!holder.history) return;
  if (!config) config = wxConfigBase::Get(true);
  if (!config) return;
  // Must name the same group as LoadFileHistory, which is why both take it from HistoryGroup.
  config->SetPath(HistoryGroup(holder));
  holder.history->Save(*config);
  config->SetPath("/");
}
