// The module's services that make, find and close frames, and the last
// start-up step, which makes the main frame.
#include <cstdlib>

#include <wx/app.h>
#include <wx/docview.h>
#include <wx/msgdlg.h>

#include "app/app.h"
#include "app/app_services.h"
#include "app/artprovider.h"
#include "app/drives.h"
#include "app/shortcuts.h"
#include "app/icons.h"
#include "app/mdiframe.h"
#include "app/messages.h"
#include "app/module.h"
#include "app/options.h"
#include "app/resources.h"
#include "app/sdiframe.h"
#include "app/startup.h"
#include "app/trayicon.h"
#include "app/twopanes.h"
#include "helpers/docmanager.h"
#include "helpers/tooltips.h"
#include "helpers/winutil.h"
#include "panes/pane.h"
#include "panes/paneview.h"

CTwoPanes* wxOrviskModule::GetActiveTwoPanes() const {
  if (!m_mainWindow) return nullptr;
  CTwoPanes* pair = nullptr;
  if (GetCommandLine().Given(CMDLINE_SDI)) {
    pair = dynamic_cast<CSDIFrame*>(m_mainWindow);
  } else if (CMDIFrame* frame = dynamic_cast<CMDIFrame*>(m_mainWindow)) {
    pair = frame->GetActiveTwoPaneChild();
  }
  return pair && m_twoPanes.Contains(pair) ? pair : nullptr;
}

CSDIFrame* wxOrviskModule::CreateSDIFrame() {
  CSDIFrame* frame = new CSDIFrame;
  if (!frame->Create(m_docManager, GetAppTitle(APP_TITLE_NAME))) {
    delete frame;
    return nullptr;
  }
  return frame;
}

CMDIFrame* wxOrviskModule::CreateMDIFrame() {
  CMDIFrame* frame = new CMDIFrame;
  if (!frame->Create(m_docManager)) {
    delete frame;
    return nullptr;
  }
  SetStayOnTop(frame, m_options && m_options->Word(OPT_ALWAYS_ON_TOP));
  return frame;
}

void wxOrviskModule::CreateTaskBarIcon() {
  if (!m_trayIcon) m_trayIcon = new CTaskBarIcon;
}

void wxOrviskModule::DestroyTaskBarIcon() {
  if (!m_trayIcon) return;
  CTaskBarIcon* icon = m_trayIcon;
  m_trayIcon = nullptr;
  icon->Remove();
  delete icon;
}

wxDocument* wxOrviskModule::OpenDocument(int kind) {
  if (kind == 0) {
    if (m_mainWindow) BringFrameToFront(m_mainWindow);
    return nullptr;
  }
  if (kind != 1) return nullptr;
  // A new text file needs the internal editor or the panes' text-file maker,
  // neither of which is part of this build yet.
  return nullptr;
}

void wxOrviskModule::CloseAllPaneDocuments() {
  if (!m_docManager) return;
  std::vector<CTwoPanes*> pairs(m_twoPanes.begin(), m_twoPanes.end());
  for (CTwoPanes* pair : pairs) {
    if (!m_twoPanes.Contains(pair)) continue;
    PaneView* view = pair->GetActivePaneView();
    wxDocument* document = view ? view->GetDocument() : nullptr;
    if (document) m_docManager->CloseDocument(document, true);
  }
}

bool wxOrviskModule::OnInit_Done() {
  const CommandLineRecord& cmd = GetCommandLine();
  LoadPlugins(true);

  // The icon sets: the program's art, then the desktop's icons.
  const char* const ids[3] = {"wxART_FOLDER", "wxART_GO_TO_PARENT", "wxART_NORMAL_FILE"};
  for (int set = 0; set < 2; ++set) {
    const bool host = set == 1;
    for (int i = 0; i < 3; ++i)
      m_icons[set * 4 + i] = MakeArtIconEx(ids[i], "wxART_OTHER_C", GetSmallIconSize(), host);
    m_icons[set * 4 + 3] = m_icons[set * 4];
    if (m_icons[set * 4 + 3].IsOk()) MakeFadedIcon(m_icons[set * 4 + 3]);
  }

  wxWindow* window = nullptr;
  if (!cmd.run.empty()) {
    if (cmd.run == "editor") {
      wxDocument* document = OpenDocument(1);
      wxView* view = document ? document->GetFirstView() : nullptr;
      window = view ? view->GetFrame() : nullptr;
    } else {
      window = RunToolsDllTool(cmd.run, true);
    }
    if (!window)
      wxMessageBox(wxString::Format(TranslateText("Tool \"%s\" not found"), cmd.run),
                   GetAppName(), wxOK | wxICON_ERROR | wxCENTRE);
  }
  if (!cmd.translate.empty())
    wxMessageBox(wxString::Format("%s -> %s", cmd.translate, wxGetTranslation(cmd.translate)),
                 GetAppName(), wxOK | wxCENTRE);

  bool hidden = false;
  if (!window) {
    if (cmd.Given(CMDLINE_TRAY)) {
      CreateTaskBarIcon();
      hidden = true;
      // The first start after an installation renews an existing autostart
      // entry so that it starts to the tray without showing anything.
      if ((m_flags & MODULE_RUN_ONCE) && GetStartupShortcutPath().FileExists())
        CreateStartupShortcut(true, SHOW_MIN_NO_ACTIVE, nullptr);
    }
    if (cmd.Given(CMDLINE_SDI)) {
      CSDIFrame* frame = CreateSDIFrame();
      if (frame) {
        SetMainFrame(frame, frame);
        window = frame;
      }
    } else {
      // "aui" alone has no frame of its own: a process with no window would
      // linger unseen, so it starts like the default.
      CMDIFrame* frame = CreateMDIFrame();
      if (frame) {
        OpenCommandLineFiles();
        if (m_editorApp) {
          frame->Destroy();
        } else {
          if (!frame->GetActiveTwoPaneChild()) frame->NewChild();
          SetMainFrame(frame, frame);
          window = frame;
        }
      }
    }
  }

  if (window) {
    if (cmd.Given(CMDLINE_SDI)) m_panes.Broadcast(MODULE_NOTIFY_SDI_CREATED, 0, 0, false);
    if (!hidden) window->Show(true);
  }

  wxWindow* top = wxTheApp ? wxTheApp->GetTopWindow() : nullptr;
  if (!top) top = window;
  if (top) {
    wxIdleOnceEvtHandler* handler = new wxIdleOnceEvtHandler(top);
    if (App* app = GetApp())
      app->SetIdleHandler(handler);
    else
      delete handler;
  }
  return true;
}
