#include <wx/app.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/msgdlg.h>

#include "core/coreutils.h"
#include "core/fsclasses.h"
#include "core/messages.h"
#include "core/services.h"
#include "filesystem/vfs_wxstream.h"
#include "helpers/stocktext.h"
#include "tables/tablemodels.h"
#include "tables/tableviewer.h"

wxIMPLEMENT_DYNAMIC_CLASS(DatabaseDocument, wxDocumentEx);
wxIMPLEMENT_DYNAMIC_CLASS(ArchiveDocument, DatabaseDocument);
wxIMPLEMENT_DYNAMIC_CLASS(DatabaseListView, wxListCtrlView);
wxIMPLEMENT_DYNAMIC_CLASS(DatabaseRecordView, wxListCtrlView);

namespace {

// The kinds chosen last in the run, apart for Save As and export.
int& LastSaveKind() {
  static int kind = 0;
  return kind;
}
int& LastExportKind() {
  static int kind = 0;
  return kind;
}

wxString Filter(unsigned message, const char* pattern) {
  return wxString::Format("%s (%s)|%s", GetMessageText(message), pattern, pattern);
}

// The proposal of the save dialogs: the document's file name with the
// model's table name as its name part.
wxString DefaultName(DatabaseDocument& document) {
  wxFileName name(document.GetFilename());
  if (wxDataModel* model = document.GetModel()) {
    const wxString table = wxFileName(model->GetTableName()).GetName();
    if (!table.empty()) name.SetName(table);
  }
  return name.GetFullPath();
}

void ReportFailure(const wxString& path) {
  wxMessageBox(wxString::Format("%s\n%s", GetStockText(25), path), GetAppName(),
               wxOK | wxICON_ERROR, wxTheApp ? wxTheApp->GetTopWindow() : nullptr);
}

}  // namespace

DatabaseDocument::DatabaseDocument() = default;

DatabaseDocument::~DatabaseDocument() {
  // The model reads through the stream: it goes first.
  m_model.reset();
  m_stream.reset();
}

void DatabaseDocument::AttachStream(const wxString& path, std::unique_ptr<wxInputStream> stream) {
  m_stream = std::move(stream);
  wxString name = path;
  while (name.length() > 1 && name.EndsWith("/")) name.RemoveLast();
  SetFilename(name, false);
  SetTitle(wxFileName(name).GetFullName());
}

void DatabaseDocument::SetModel(std::unique_ptr<wxDataModel> model) { m_model = std::move(model); }

std::unique_ptr<wxInputStream> DatabaseDocument::DetachStream() {
  // A model without its stream cannot read: it goes too.
  m_model.reset();
  return std::move(m_stream);
}

bool DatabaseDocument::DeleteContents() {
  m_model.reset();
  m_stream.reset();
  return true;
}

int DatabaseDocument::Load(const wxString& path) {
  const wxFileName fileName(path);
  std::unique_ptr<wxInputStream> stream(OpenFileNameStream(fileName, 5));
  if (!stream) return 0;
  // The memo file of a dBase table is looked up beside it.
  COVFileSystem folder;
  const bool haveFolder = folder.OpenUserPath(fileName.GetPath(), nullptr, false);
  std::unique_ptr<wxDataModel> model = CreateDataModelAny(
      TABLE_ANY, *stream, path, fileName, haveFolder ? &folder : nullptr, GetFileSystemContext());
  if (!model) return 0;
  if (auto* access = dynamic_cast<wxADOModel*>(model.get())) {
    const int chosen =
        access->ChooseTable(wxTheApp ? wxTheApp->GetTopWindow() : nullptr, GetAppName());
    if (chosen != 1) return chosen;
  }
  // The old model goes before the stream it read.
  m_model.reset();
  AttachStream(path, std::move(stream));
  m_model = std::move(model);
  if (auto* access = dynamic_cast<wxADOModel*>(m_model.get())) SetTitle(access->GetTableName());
  return 1;
}

bool DatabaseDocument::DoOpenDocument(const wxString& path) {
  if (Load(path) != 1) return false;
  if (m_viewer) m_viewer->GiveModelToLists();
  return true;
}

bool DatabaseDocument::SaveAs() {
  if (!m_model) return false;
  const wxString filters =
      Filter(153, "*.dbf") + "|" + Filter(154, "*.csv") + "|" + Filter(135, "*");
  const wxFileName proposal(DefaultName(*this));
  wxFileDialog dialog(wxTheApp ? wxTheApp->GetTopWindow() : nullptr, wxFileSelectorPromptStr,
                      proposal.GetPath(), proposal.GetFullName(), filters,
                      wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
  dialog.SetFilterIndex(LastSaveKind());
  if (dialog.ShowModal() != wxID_OK) return false;
  LastSaveKind() = dialog.GetFilterIndex();
  wxFileName target(dialog.GetPath());
  if (target.GetExt().empty()) target.SetExt("dbf");
  const wxString ext = target.GetExt().Lower();
  const int kind = ext == "csv" || ext == "msg" ? TABLE_CSV : TABLE_DBASE;
  const wxString path = target.GetFullPath();
  // Written beside the file and put in place when complete: the file shown
  // (when it is the one chosen) is read until then.
  if (!m_model->SaveTable(kind, path)) {
    ReportFailure(path);
    return false;
  }
  if (!OnOpenDocument(path)) {
    ReportFailure(path);
    return false;
  }
  Service<CViewerServices>().AddToTemplateHistory(this, path);
  return true;
}

bool DatabaseDocument::Export() {
  if (!m_model) return false;
  const wxString filters =
      Filter(138, "*.xml") + "|" + Filter(139, "*.html") + "|" + Filter(135, "*");
  const wxFileName proposal(DefaultName(*this));
  wxFileDialog dialog(wxTheApp ? wxTheApp->GetTopWindow() : nullptr, wxFileSelectorPromptStr,
                      proposal.GetPath(), proposal.GetName(), filters,
                      wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
  dialog.SetFilterIndex(LastExportKind());
  if (dialog.ShowModal() != wxID_OK) return false;
  LastExportKind() = dialog.GetFilterIndex();
  wxFileName target(dialog.GetPath());
  if (target.GetExt().empty()) target.SetExt("html");
  const int kind = target.GetExt().IsSameAs("xml", false) ? TABLE_XML : TABLE_HTML;
  if (!m_model->SaveTable(kind, target.GetFullPath())) {
    ReportFailure(target.GetFullPath());
    return false;
  }
  return true;
}

bool DatabaseListView::OnClose(bool) {
  auto* document = dynamic_cast<DatabaseDocument*>(GetDocument());
  DatabaseViewer* viewer = document ? document->GetViewer() : nullptr;
  if (document) document->SetViewer(nullptr);
  // The views go with their windows; the toolkit then deletes the document
  // with its last view.
  if (document)
    for (wxList::compatibility_iterator node = document->GetViews().GetFirst(); node;
         node = node->GetNext())
      if (auto* view = dynamic_cast<wxViewEx*>(static_cast<wxView*>(node->GetData())))
        view->SetWindow(nullptr);
  SetWindow(nullptr);
  if (viewer) {
    viewer->SetDocument(nullptr);
    viewer->Destroy();
  }
  return true;
}

bool DatabaseRecordView::OnClose(bool) {
  SetWindow(nullptr);
  return true;
}

void DatabaseListView::OnChangeFilename() {
  wxListCtrlView::OnChangeFilename();
  auto* document = dynamic_cast<DatabaseDocument*>(GetDocument());
  if (document && document->GetViewer()) document->GetViewer()->UpdateTitle();
}

void RegisterTableDocTemplates(wxDocManager* manager) {
  // Made by the viewer library, so that tables and archive listings each
  // keep their own recent files, stored with the other viewers' lists.
  CViewerServices& viewers = Service<CViewerServices>();
  viewers.CreateViewerTemplate(manager, GetMessageText(153), "*.dbf;*.csv;*.mdb;*.msg", "dbf",
                               GetMessageText(207), "database view", CLASSINFO(DatabaseDocument),
                               CLASSINFO(DatabaseListView), wxTEMPLATE_VISIBLE);
  viewers.CreateViewerTemplate(manager, wxString(), wxString(), wxString(), GetMessageText(208),
                               "archive view", CLASSINFO(ArchiveDocument),
                               CLASSINFO(DatabaseListView), wxTEMPLATE_INVISIBLE);
}
