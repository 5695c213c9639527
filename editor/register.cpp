#include "editor/register.h"

#include <wx/app.h>
#include <wx/frame.h>
#include <wx/sstream.h>
#include <wx/wfstream.h>

#include <memory>

#include "core/icons.h"
#include "core/module.h"
#include "core/options.h"
#include "core/services.h"
#include "editor/editorapp.h"
#include "editor/editorframe.h"
#include "helpers/configfile.h"
#include "helpers/docmanager.h"
#include "srcedit/prefs.h"
#include "srcedit/sourceeditor.h"

namespace {

SourceEditorApp* g_editorApp = nullptr;

// The path format of the program's displayed paths.
int PathFormat() {
  COptions* options = GetOptions();
  return options && options->separator == '\\' ? STE_PATH_DOS : STE_PATH_UNIX;
}

wxWindow* MainFrame() {
  wxOrviskModule* module = GetModule();
  return module ? module->GetFrameWindow() : nullptr;
}

// The active pane's folder when it is a folder of the disk (a save can
// start there); empty otherwise.
wxString ActiveDiskFolder() {
  wxOrviskModule* module = GetModule();
  const wxString folder = module ? module->GetActivePaneFolder() : wxString();
  return !folder.empty() && wxDirExists(folder) ? folder : wxString();
}

// The hex viewer of the active pane pair shows the file.
int OpenInHexViewer(const wxString& path, void*) {
  wxOrviskModule* module = GetModule();
  CTwoPaneHost* panes = module ? module->GetActiveTwoPanes() : nullptr;
  if (!panes) return 0;
  std::unique_ptr<wxInputStream> stream = std::make_unique<wxFileInputStream>(path);
  if (!stream->IsOk()) return 0;
  return Service<CViewerServices>().OpenHexViewer(panes, path, stream, nullptr) ? 1 : 0;
}

class CEditor : public CEditorServices {
 public:
  void AddDocTemplates(wxDocManager* manager) override { RegisterEditorDocTemplate(manager); }

  void FillVersionInfo(wxVersionInfoEx& record) override { FillEditorVersionInfo(record); }

  // The extras: A the file's modification time (seconds, 0 unknown), B 1
  // when the file lies on no disk of this machine (an archive, a remote
  // folder), C 1 to mark the text modified, D the encoding (-1 detects it).
  wxDocument* OpenInEditor(const wxString& fileName, wxInputStream* stream, int mode, long extraA,
                           long extraB, long extraC, long extraD) override {
    if (!stream && fileName.empty()) return NewTextFile(ActiveDiskFolder(), MainFrame());
    SourceEditorApp* app = GetEditorApp();
    if (!app) return nullptr;
    SourceEditorOpenRequest request;
    request.fileName = wxFileName(fileName);
    std::unique_ptr<wxFileInputStream> own;
    if (!stream) {
      // A file of the disk named alone (the options' settings file).
      own = std::make_unique<wxFileInputStream>(fileName);
      if (!own->IsOk()) return nullptr;
      stream = own.get();
      request.fileName.MakeAbsolute();
    }
    request.stream = stream;
    request.readOnly = mode == 1;
    if (extraA > 0) request.modified = wxDateTime(static_cast<time_t>(extraA));
    request.markModified = extraC != 0;
    request.madeText = extraB == 1;
    request.encoding = extraD >= 0 && extraD <= 3 ? int(extraD) : -1;
    request.lastFolder = ActiveDiskFolder();
    request.parent = MainFrame();
    return app->OpenFile(request);
  }

  wxDocument* OpenTextInEditor(const wxString& title, const wxString& text,
                               const wxString& folder) override {
    SourceEditorApp* app = GetEditorApp();
    if (!app) return nullptr;
    wxStringInputStream stream(text);
    SourceEditorOpenRequest request;
    const wxString start = !folder.empty() && wxDirExists(folder) ? folder : ActiveDiskFolder();
    request.fileName = start.empty() ? wxFileName(title) : wxFileName(start, title);
    request.stream = &stream;
    request.encoding = 0;
    request.madeText = true;
    request.lastFolder = start;
    request.parent = MainFrame();
    return app->OpenFile(request);
  }

  wxDocument* NewTextFile(const wxString& folder, wxWindow* parent) override {
    SourceEditorApp* app = GetEditorApp();
    return app ? app->NewFile(PathFormat(), folder, parent ? parent : MainFrame()) : nullptr;
  }

  wxDocument* ActivateEditor(const wxString& folder, wxWindow* parent) override {
    SourceEditorApp* app = GetEditorApp();
    return app ? app->ActivateEditor(PathFormat(), parent ? parent : MainFrame(), folder) : nullptr;
  }

  bool QueryCloseEditor(wxWindow* /*parent*/, bool mayCancel) override {
    SourceEditorApp* app = GetEditorApp(false);
    if (!app) return true;
    if (!app->QueryCloseAll(mayCancel)) return false;
    // The windows go with the program: its end would otherwise wait for them.
    app->CloseAllFrames();
    return true;
  }

  bool OwnsTheRun() const override {
    SourceEditorApp* app = GetEditorApp(false);
    return app && !app->GetFrames().empty();
  }

  void CloseEditor() override {
    wxOrviskModule* module = GetModule();
    if (module && module->GetDocManager()) DetachEditorDocTemplate(module->GetDocManager());
    DestroyEditorApp(&g_editorApp);
  }
};

}  // namespace

SourceEditorApp* GetEditorApp(bool create) {
  if (!g_editorApp && create) {
    // The editor's settings lie beside the program's, in the component's
    // own file.
    g_editorApp = CreateEditorApp(GetSourceEditorConfigFileName(), &OpenInHexViewer, nullptr);
  }
  return g_editorApp;
}

void RegisterEditor() {
  static CEditor services;
  InstallService<CEditorServices>(&services);
}
