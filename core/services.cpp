/*
 * Supplies the fallback behaviour of the services while no library has installed its own, and
 * keeps the shared table of viewer kinds. The fallbacks hand their work to helpers in core or to
 * the plain document classes. Viewer kinds enter and leave the table through the add and remove
 * functions, and readers get the table itself rather than a copy.
 */
#include "core/services.h"

#include <algorithm>

#include "core/appclipboard.h"
#include "core/favoritedialogs.h"
#include "core/usermenu.h"
#include "helpers/docmanager.h"
#include "helpers/docview.h"

bool CSettingsServices::EditFavorite(wxWindow* parent, StoredFavorite& item,
                                     const wxString& title) {
  return ShowFavoriteEditDialog(parent, item, title);
}

bool CSettingsServices::OrganizeFavorites(wxWindow*, CFavorites&, int&) { return false; }

bool CViewerServices::CanSaveClipboard() {
  // Asked by the menu's update at every idle moment.
  return CanPasteIntoFrame(true);
}

wxDocManagerEx* CViewerServices::CreateDocManager() { return new wxDocManagerEx; }

void CViewerServices::LoadSaveFileHistory(wxDocManager* manager, wxConfigBase* config, int mode) {
  // A manager can exist without a file history, so that is checked too. Modes other than 0 and 1
  // do nothing.
  if (!manager || !config || !manager->GetFileHistory()) return;
  FileHistoryMenu holder(manager->GetFileHistory());
  if (mode == 1)
    LoadFileHistory(holder, config);
  else if (mode == 0)
    SaveFileHistory(holder, config);
}

wxDocTemplate* CViewerServices::CreateViewerTemplate(
    wxDocManager* manager, const wxString& description, const wxString& filter, const wxString& ext,
    const wxString& docTypeName, const wxString& viewTypeName, wxClassInfo* docClass,
    wxClassInfo* viewClass, long flags) {
  return new wxDocTemplateEx(manager, description, filter, wxString(), ext, docTypeName,
                             viewTypeName, docClass, viewClass, flags);
}

void CViewerServices::AddToTemplateHistory(wxDocument* document, const wxString& path) {
  // A document reaches its manager through its template, so one made without a template may have
  // none; the path is then dropped.
  wxDocManager* manager = document ? document->GetDocumentManager() : nullptr;
  if (manager && !path.empty()) manager->AddFileToHistory(path);
}

namespace {

std::vector<CViewerKind*>& ViewerKindTable() {
  // Made on the first call, so kinds may be added in any order of start-up. The table stores bare
  // pointers and deletes none of them.
  static std::vector<CViewerKind*> kinds;
  return kinds;
}

}  // namespace

// Adding a kind twice keeps its first position, and with it its place in the order the kinds are
// asked.
void AddViewerKind(CViewerKind* kind) {
  std::vector<CViewerKind*>& kinds = ViewerKindTable();
  if (kind && std::find(kinds.begin(), kinds.end(), kind) == kinds.end()) kinds.push_back(kind);
}

void RemoveViewerKind(CViewerKind* kind) {
  std::vector<CViewerKind*>& kinds = ViewerKindTable();
  kinds.erase(std::remove(kinds.begin(), kinds.end(), kind), kinds.end());
}

// The reference shows later changes. Adding or removing a kind while walking it invalidates the
// iterators.
const std::vector<CViewerKind*>& GetViewerKinds() { return ViewerKindTable(); }

// The pointers are those installed at the time of the call; a service installed later needs a new
// call.
std::vector<CSubsystemServices*> AllSubsystemServices() {
  // Bottom up: the panes' classes are named by the main window's resources.
  return {&Service<CPaneServices>(),       &Service<CFileOpServices>(),
          &Service<CSettingsServices>(),   &Service<CViewerServices>(),
          &Service<CEditorServices>(),     &Service<CToolServices>(),
          &Service<CTableServices>(),      &Service<CMarkupServices>(),
          &Service<CMarkupPageServices>(), &Service<CMainWindowServices>()};
}

bool CToolServices::RunUserMenuEntry(wxWindow* dialog, const wxArrayString& entry,
                                     const UserMenuContext& context) {
  // Short entries are accepted: one with two strings sets name and file and leaves folder and parm
  // at their defaults.
  UserMenuItem item;
  if (entry.size() > 0) item.name = entry[0];
  if (entry.size() > 1) item.file = entry[1];
  if (entry.size() > 2) item.folder = entry[2];
  if (entry.size() > 3) item.parm = entry[3];
  return RunUserMenuItem(dialog, item, context);
}
