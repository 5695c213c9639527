/*
 * Turns the document framework's open requests into calls of the viewer router and stores the
 * recent-file lists. Silent opens go straight to OpenDocumentInViewer, while an open without a
 * path first passes through OpenWithDialog, which then calls the same function. A cancelled choice
 * travels back as one shared placeholder document, so that it differs from null, which means
 * failure. The template lookup by class name serves both the dialog's filter and the history
 * groups.
 */
#include "viewers/docmanager.h"

#include <memory>

#include <wx/app.h>
#include <wx/config.h>
#include <wx/filefn.h>
#include <wx/filehistory.h>
#include <wx/filename.h>
#include <wx/log.h>

#include "core/filters.h"
#include "core/fsclasses.h"
#include "core/messages.h"
#include "core/module.h"
#include "core/services.h"
#include "filesystem/vfs_types.h"
#include "helpers/drawtext.h"
#include "helpers/filechooser.h"
#include "helpers/messagebox.h"
#include "viewers/viewerchoice.h"
#include "viewers/viewerdocs.h"

namespace {

// The document classes File > Open lists, in order; a viewer that is not
// built yet has no template and no entry.
const char* const kOpenFilterClasses[] = {"SlideShowDoc",    "TextDoc",      "DatabaseDocument",
                                          "ArchiveDocument", "XrcDocument",  "XmlDocument",
                                          "HtmlDocument",    "MediaDocument"};

// Each viewer template's recent files and the configuration group below
// "Viewers" that keeps them. The HTML viewer's are never kept.
const struct {
  const char* docClass;
  const char* group;
} kHistoryGroups[] = {
    {"TextDoc", "Editor"},          {"SlideShowDoc", "Image"}, {"DatabaseDocument", "Database"},
    {"XrcDocument", "XRC"},         {"XmlDocument", "XML"},    {"MediaDocument", "Media"},
    {"VectorDocument", "Vector"},   {"KTLDocument", "WLX"},    {"HexDocument", "Hex"},
    {"ArchiveDocument", "Archive"},
};

wxDocTemplate* TemplateOfClass(wxDocManager* manager, const char* name) {
  wxClassInfo* info = wxClassInfo::FindClass(name);
  return info ? FindTemplateForDocClass(manager, info) : nullptr;
}

// Stands for "the user cancelled the choice": a document, so that nothing
// reports an error, that no view ever shows.
wxDocument* CancelledDocument() {
  // One static object, so SelectDocumentPath can recognise a cancelled choice by its address. It
  // must not be deleted by whoever receives it.
  static wxDocument cancelled;
  return &cancelled;
}

}  // namespace

wxBEGIN_EVENT_TABLE(DocManager, wxDocManagerEx)
  EVT_MENU(wxID_NEW, DocManager::OnNewWindow)
wxEND_EVENT_TABLE()

DocManager::DocManager() {
  // The manager owns its history, so the one the base class made is freed before a longer one
  // takes its place. Menu ids count up from wxID_FILE1.
  delete m_fileHistory;
  m_fileHistory = new wxFileHistory(kHistorySize, wxID_FILE1);
}

void DocManager::OnNewWindow(wxCommandEvent&) { Service<CMainWindowServices>().NewMainWindow(); }

wxDocument* DocManager::CreateDocument(const wxString& path, long flags) {
  // The silent flag is tested first, so it wins over both an empty path and wxDOC_NEW.
  if (flags & wxDOC_SILENT) return OpenDocumentInViewer(wxTheApp->GetTopWindow(), path);
  if (path.empty() && !(flags & wxDOC_NEW)) return OpenWithDialog(nullptr);
  return wxDocManagerEx::CreateDocument(path, flags);
}

wxDocTemplate* DocManager::SelectDocumentPath(wxDocTemplate** /*templates*/, int /*count*/,
                                              wxString& path, long /*flags*/, bool /*save*/) {
  wxString chosen;
  wxDocument* document = OpenWithDialog(&chosen);
  // The toolkit expects a template here, and the placeholder is no opened file, so a cancelled
  // choice ends like a failure: null, with path left as it was.
  if (!document || document == CancelledDocument()) return nullptr;
  path = chosen;
  return document->GetDocumentTemplate();
}

wxString DocManager::BuildOpenFilter() {
  wxString filter;
  for (const char* name : kOpenFilterClasses) {
    wxDocTemplate* docTemplate = TemplateOfClass(this, name);
    if (!docTemplate || docTemplate->GetFileFilter().empty()) continue;
    wxString list = docTemplate->GetFileFilter();
    // Only the visible list is rewritten; the pattern part keeps the template's own filter.
    // "*.xml;*.xsl" is shown as "xml xsl" but still matches as "*.xml;*.xsl".
    list.Replace("*.", "");
    list.Replace(";", " ");
    filter += wxString::Format("%s %s|%s|", docTemplate->GetDescription(), QuoteString(list, '('),
                               docTemplate->GetFileFilter());
  }
  return filter + GetFileFilter(0);
}

// Counts the entries that come before All Files, so it has to skip exactly the classes
// BuildOpenFilter skips. With six of the eight classes registered with a filter, the result is 6,
// counted from zero.
int DocManager::GetAllFilesFilterIndex() {
  int index = 0;
  for (const char* name : kOpenFilterClasses) {
    wxDocTemplate* docTemplate = TemplateOfClass(this, name);
    if (docTemplate && !docTemplate->GetFileFilter().empty()) ++index;
  }
  return index;
}

wxDocument* DocManager::OpenWithDialog(wxString* chosenPath) {
  wxWindow* parent = wxTheApp->GetTopWindow();
  wxFileName file;
  if (wxOrviskModule* module = GetModule()) {
    const wxString folder = module->GetActivePaneFolder();
    // A pane may show a folder that is not on the disk; then the name stays empty and the dialog
    // gets no starting folder from here.
    if (!folder.empty() && wxDirExists(folder)) file.AssignDir(folder);
  }
  FileNameDialogRequest request;
  request.wildcard = BuildOpenFilter();
  request.style = wxFD_OPEN | wxFD_FILE_MUST_EXIST;
  request.filterIndex = GetAllFilesFilterIndex();
  if (!ShowFileNameDialog(parent, file, request)) return nullptr;
  const wxString path = file.GetFullPath();
  wxDocument* document = OpenDocumentInViewer(parent, path);
  // The path is handed out for the cancelled placeholder too, so the caller must look at the
  // document before using it.
  if (document && chosenPath) *chosenPath = path;
  return document;
}

void DocManager::LoadSaveFileHistory(wxConfigBase* config, int mode) {
  if (!config || (mode != 0 && mode != 1)) return;
  auto loadOrSave = [&](wxFileHistory* history) {
    FileHistoryMenu holder(history);
    if (mode == 1)
      LoadFileHistory(holder, config);
    else
      SaveFileHistory(holder, config);
  };
  // Runs first, at whatever path the configuration has on entry. The loop below sets absolute
  // paths and leaves the configuration at "/".
  loadOrSave(m_fileHistory);
  for (const auto& entry : kHistoryGroups) {
    // Gives null both for a class that is not registered and for a template of another type, which
    // has no history to keep.
    auto* docTemplate = dynamic_cast<ViewerDocTemplate*>(TemplateOfClass(this, entry.docClass));
    if (!docTemplate) continue;
    // The history's group "MRU" lies below the template's own path.
    config->SetPath(wxString::Format("/%s/%s", "Viewers", entry.group));
    loadOrSave(&docTemplate->GetHistory());
    config->SetPath("/");
  }
}

wxDocument* OpenDocumentInViewer(wxWindow* parent, const wxString& path) {
  wxOrviskModule* module = GetModule();
  CTwoPaneHost* panes = module ? module->GetActiveTwoPanes() : nullptr;
  wxFileName name(path);
  name.MakeAbsolute();
  // Trailing slashes are cut off, so "/home/a/" becomes "/home/a", while a lone "/" stays.
  wxString fullPath = name.GetFullPath();
  while (fullPath.length() > 1 && fullPath.EndsWith("/")) fullPath.RemoveLast();
  int result = 0;
  wxDocument* document = nullptr;
  if (panes) {
    // A stream that cannot be opened leaves document null and result 0, which ends in the error
    // message below.
    std::unique_ptr<wxInputStream> stream(OpenFileNameStream(name, VFS_MODE_READ_EXISTING));
    if (stream)
      document = Service<CViewerServices>().OpenFileInViewer(
          panes, nullptr, fullPath, stream, wxArrayString(), true, VIEWER_MODE_OPEN, &result);
  }
  if (document) return document;
  if (!panes) {
    // The window without panes: the file gets a frame of its own, and
    // external viewers may take it. Nothing is said when nothing opens it,
    // and no empty frame is left behind.
    CTwoPaneHost* host = Service<CMainWindowServices>().CreateViewerHost(parent);
    if (!host) return nullptr;
    std::unique_ptr<wxInputStream> stream(OpenFileNameStream(name, VFS_MODE_READ_EXISTING));
    if (stream)
      document = Service<CViewerServices>().OpenFileInViewer(
          host, nullptr, fullPath, stream, wxArrayString(), false, VIEWER_MODE_OPEN, &result);
    if (document) return document;
    Service<CMainWindowServices>().DiscardViewerHost(host);
    if (wxTheApp) wxTheApp->ProcessIdle();
    return nullptr;
  }
  // Reached only with panes, since the other branch returns by itself. The router's result tells a
  // cancelled choice, which stays silent, from a real failure.
  if (result == VIEWER_RESULT_CANCELLED) return CancelledDocument();
  MessageBoxPrintf(parent, wxOK | wxICON_ERROR, GetMessageText(320), fullPath);
  return nullptr;
}
