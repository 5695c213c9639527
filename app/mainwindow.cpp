// The main window's side of the module: the main frames the last start-up
// step makes, the tray icon, the two-pane part the user works in and the
// frame's reaction to changed options.
#include "app/mainwindow.h"

#include <wx/app.h>

#include "app/app.h"
#include "app/mdiframe.h"
#include "app/sdiframe.h"
#include "app/trayicon.h"
#include "core/coreutils.h"
#include "core/module.h"
#include "core/options.h"
#include "core/resources.h"
#include "core/services.h"
#include "helpers/docmanager.h"
#include "helpers/tooltips.h"
#include "helpers/winutil.h"

namespace {

// The tray icon is the only state kept here. The methods that need the main frame look it up
// through the module at each call, so before a frame exists they return null or do nothing.
class CMainWindow : public CMainWindowServices {
 public:
  // Null means either that no frame could be made or that the editor took over the run. The
  // command line's files are opened first, because the editor's claim on the run is read right
  // after.
  wxFrame* CreateMainFrame(bool sdi) override {
    wxOrviskModule* module = GetModule();
    if (!module) return nullptr;
    if (sdi) return CreateSDIFrame();
    CMDIFrame* frame = CreateMDIFrame();
    if (!frame) return nullptr;
    module->OpenCommandLineFiles();
    // Files that went to the editor make the run the editor's alone.
    if (Service<CEditorServices>().OwnsTheRun()) {
      frame->Destroy();
      return nullptr;
    }
    // An active viewer child does not count, since only a CMDIChild passes the cast: a run that
    // opened just a viewer still gets its two panes.
    if (!frame->GetActiveTwoPaneChild()) frame->NewChild();
    return frame;
  }

  void OnStartupDone(wxWindow* top) override {
    wxIdleOnceEvtHandler* handler = new wxIdleOnceEvtHandler(top);
    if (App* app = GetApp())
      app->SetIdleHandler(handler);
    else
      delete handler;
  }

  CTwoPaneHost* GetActiveTwoPanes() override {
    wxOrviskModule* module = GetModule();
    wxFrame* window = module ? module->GetFrameWindow() : nullptr;
    if (!window) return nullptr;
    // The command line decides which frame class is expected. In the MDI frame the result is also
    // null while a viewer child is the active one.
    if (module->GetCommandLine().Given(CMDLINE_SDI)) return dynamic_cast<CSDIFrame*>(window);
    CMDIFrame* frame = dynamic_cast<CMDIFrame*>(window);
    return frame ? frame->GetActiveTwoPaneChild() : nullptr;
  }

  CTwoPaneHost* CreateViewerHost(wxWindow* parent) override {
    CMDIFrame* frame = dynamic_cast<CMDIFrame*>(parent);
    wxOrviskModule* module = GetModule();
    // A parent that is not the MDI frame itself falls back to the main frame; when that is an SDI
    // frame, the cast fails and no host is made.
    if (!frame && module) frame = dynamic_cast<CMDIFrame*>(module->GetFrameWindow());
    if (!frame) return nullptr;
    auto* child = new ViewerMDIChildFrame;
    if (!child->Create(frame)) {
      delete child;
      return nullptr;
    }
    return child->GetViewerHost();
  }

  void DiscardViewerHost(CTwoPaneHost* host) override {
    // Destroy sends no close event, so the child's OnClose does not run and the document is not
    // asked.
    if (ViewerMDIChildFrame* child = ViewerMDIChildFrame::FromHost(host)) child->Destroy();
  }

  void NewMainWindow() override {
    if (COrviskFrame* frame = GetMainFramePart()) frame->NewWindow();
  }

  void CreateTaskBarIcon() override {
    if (!m_trayIcon) m_trayIcon = new CTaskBarIcon;
  }

  void DestroyTaskBarIcon() override {
    if (!m_trayIcon) return;
    CTaskBarIcon* icon = m_trayIcon;
    // Cleared before the removal, so that HasTaskBarIcon already answers false while the icon
    // goes.
    m_trayIcon = nullptr;
    icon->Remove();
    delete icon;
  }

  // An icon only counts once the desktop shows it: without a notification
  // area a program hidden to the tray could never be brought back.
  bool HasTaskBarIcon() const override { return m_trayIcon && m_trayIcon->HasIcon(); }

  void OnOptionsChanged() override {
    if (COrviskFrame* frame = GetMainFramePart())
      frame->OnOptionsChanged(MODULE_NOTIFY_OPTIONS_CHANGED);
  }

 private:
  CTaskBarIcon* m_trayIcon = nullptr;
};

}  // namespace

COrviskFrame* GetMainFramePart() {
  wxOrviskModule* module = GetModule();
  // The frame part is a base class beside wxFrame, so this casts across the object and needs the
  // run-time check.
  return module ? dynamic_cast<COrviskFrame*>(module->GetFrameWindow()) : nullptr;
}

CSDIFrame* CreateSDIFrame() {
  wxOrviskModule* module = GetModule();
  CSDIFrame* frame = new CSDIFrame;
  if (!frame->Create(module ? module->GetDocManager() : nullptr, GetAppTitle(APP_TITLE_NAME))) {
    delete frame;
    return nullptr;
  }
  return frame;
}

CMDIFrame* CreateMDIFrame() {
  wxOrviskModule* module = GetModule();
  CMDIFrame* frame = new CMDIFrame;
  if (!frame->Create(module ? module->GetDocManager() : nullptr)) {
    delete frame;
    return nullptr;
  }
  const COptions* options = module ? module->GetOptions() : nullptr;
  SetStayOnTop(frame, options && options->Word(OPT_ALWAYS_ON_TOP));
  return frame;
}

void RegisterMainWindow() {
  // The static object lasts until the program exits, so the installed pointer stays valid, and a
  // repeated call installs the same object with its tray icon.
  static CMainWindow services;
  InstallService<CMainWindowServices>(&services);
}
