/*
 * Plugs the viewer code into the service interface that callers use, so they need to know only
 * CViewerServices. RegisterViewers installs one long-lived object, and its overrides either
 * forward to free functions or work on the framework's own manager and template classes. The
 * history methods test the real class of the object they are given first. For another class they
 * fall back to the base class or return null.
 */
#include "viewers/register.h"

#include "core/services.h"
#include "viewers/docmanager.h"
#include "viewers/viewerchoice.h"
#include "viewers/viewerdocs.h"

namespace {

class CViewers : public CViewerServices {
 public:
  void AddDocTemplates(wxDocManager* manager) override {
    RegisterViewerDocTemplates(manager);
    for (CViewerKind* kind : GetViewerKinds()) kind->AddDocTemplates(manager);
  }

  wxDocManagerEx* CreateDocManager() override { return new DocManager; }

  void LoadSaveFileHistory(wxDocManager* manager, wxConfigBase* config, int mode) override {
    if (auto* own = dynamic_cast<DocManager*>(manager))
      own->LoadSaveFileHistory(config, mode);
    else
      CViewerServices::LoadSaveFileHistory(manager, config, mode);
  }

  wxDocument* OpenFileInViewer(CTwoPaneHost* panes, CFileSystemDir* folder, const wxString& path,
                               std::unique_ptr<wxInputStream>& stream,
                               const wxArrayString& selection, bool skipExternal, int mode,
                               int* result) override {
    // The leading :: picks the free function. Without it the name would find this method, which
    // would call itself without end.
    return ::OpenFileInViewer(panes, folder, path, stream, selection, skipExternal, mode, result);
  }

  bool OpenHexViewer(CTwoPaneHost* owner, const wxString& fileName,
                     std::unique_ptr<wxInputStream>& stream, const ViewerFileInfo* info) override {
    return ::OpenHexViewer(owner, fileName, stream, info);
  }

  wxFileHistory* GetTemplateHistory(wxDocument* document) override {
    // A null document and a template of another class both end as null here, so one test below
    // covers both.
    auto* docTemplate =
        document ? dynamic_cast<ViewerDocTemplate*>(document->GetDocumentTemplate()) : nullptr;
    return docTemplate ? &docTemplate->GetHistory() : nullptr;
  }

  wxDocTemplate* CreateViewerTemplate(wxDocManager* manager, const wxString& description,
                                      const wxString& filter, const wxString& ext,
                                      const wxString& docTypeName, const wxString& viewTypeName,
                                      wxClassInfo* docClass, wxClassInfo* viewClass,
                                      long flags) override {
    return new ViewerDocTemplate(manager, description, filter, ext, docTypeName, viewTypeName,
                                 docClass, viewClass, flags);
  }

  void AddToTemplateHistory(wxDocument* document, const wxString& path) override {
    auto* docTemplate =
        document ? dynamic_cast<ViewerDocTemplate*>(document->GetDocumentTemplate()) : nullptr;
    if (docTemplate)
      docTemplate->AddFileToHistory(path);
    else
      CViewerServices::AddToTemplateHistory(document, path);
  }
};

}  // namespace

void RegisterViewers() {
  // Static, because the installed pointer must stay valid after this function returns.
  static CViewers services;
  InstallService<CViewerServices>(&services);
}
