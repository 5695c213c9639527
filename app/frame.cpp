#include "app/frame.h"

#include <wx/app.h>
#include <wx/artprov.h>
#include <wx/config.h>
#include <wx/frame.h>
#include <wx/xrc/xmlres.h>

#include "core/module.h"
#include "core/options.h"
#include "app/statusbar.h"
#include "helpers/imageutil.h"
#include "helpers/shortcutmenu.h"
#include "helpers/stdpaths.h"
#include "helpers/stocktext.h"
#include "helpers/winplacement.h"
#include "helpers/winutil.h"
#include "filesystem/vfs_fs.h"
#include "platform/syswatch.h"

const wxChar* const MAIN_FRAME_PLACEMENT_NAME = wxT("Vantrel");

namespace {

wxDEFINE_EVENT(EVT_PVX_TIME_CHANGED, wxThreadEvent);
wxDEFINE_EVENT(EVT_PVX_MOUNTS_CHANGED, wxThreadEvent);

enum { STOCK_READY = 4, STOCK_ABOUT_LABEL = 0 };

// The watcher threads only queue the news for the main thread; the queue
// belongs to the frame's command handler, whose destruction drops whatever
// is still pending.
void QueueTo(void* handler, wxEventType type) {
  static_cast<wxEvtHandler*>(handler)->QueueEvent(new wxThreadEvent(type));
}
void OnTimeWatch(void* handler) { QueueTo(handler, EVT_PVX_TIME_CHANGED); }
void OnMountWatch(void* handler) { QueueTo(handler, EVT_PVX_MOUNTS_CHANGED); }

wxConfigBase* Config() {
  wxOrviskModule* module = GetModule();
  return module ? module->GetConfig() : nullptr;
}

int OptionWord(int index) {
  COptions* options = GetOptions();
  return options ? options->Word(index) : 0;
}

}  // namespace

struct COrviskFrame::Watchers {
  pvx_syswatch* time = nullptr;
  pvx_syswatch* mounts = nullptr;
  ~Watchers() {
    pvx_syswatch_stop(&time);
    pvx_syswatch_stop(&mounts);
  }
};

COrviskFrame::COrviskFrame(wxFrame* frame)
    : m_frame(frame), m_menuHandler(this), m_watchers(new Watchers) {
  InitHotKeys();
  m_menuHandler.Bind(EVT_PVX_TIME_CHANGED, [this](wxThreadEvent&) { OnTimeChange(); });
  m_menuHandler.Bind(EVT_PVX_MOUNTS_CHANGED, [](wxThreadEvent&) {
    if (wxOrviskModule* module = GetModule()) module->OnDeviceChange(0, nullptr, 0);
  });
}

COrviskFrame::~COrviskFrame() {
  m_watchers.reset();
  wxFrame* const window = m_frame;
  if (m_frame) {
    if (m_frame->IsShown()) {
      OnBeforeShow(false);
      m_frame->wxFrame::Show(false);
    }
    if (m_frame->GetEventHandler() == &m_menuHandler) m_frame->PopEventHandler();
  }
  m_frame = nullptr;
  if (wxOrviskModule* module = GetModule()) {
    if (window && module->GetFrameWindow() == window) module->SetMainWindow(nullptr);
    if (module->HasTaskBarIcon()) module->DestroyTaskBarIcon();
  }
}

void COrviskFrame::InitHotKeys() {
  // The characters, not key positions: on any keyboard layout Ctrl with the
  // key that types a backslash goes home, Ctrl with "=" clones the panel.
  m_hotKeys[0] = HotKey{'\\', wxID_HOME};
  m_hotKeys[1] = HotKey{'=', XRCID("panel_clone")};
}

void COrviskFrame::NewWindow() { StartProgramInstance(nullptr); }

void COrviskFrame::Init() {
  if (!m_frame) return;
  SetAppIcon(m_frame);
  wxOrviskModule* module = GetModule();
  if (module && module->HasTaskBarIcon()) RegisterHotKey();

  wxConfigBase* config = Config();
  if (!config || !RestoreWindowPlacementAtStart(config, MAIN_FRAME_PLACEMENT_NAME, m_frame, false))
    PlaceWindowOnScreen(m_frame, wxDefaultPosition, wxDefaultSize, 5);

  CStatusBar* bar = new CStatusBar(m_frame, XRCID("statusbar"), 0);
  m_frame->SetStatusBar(bar);
  // The field widths, and the clock starts ticking.
  bar->SetupFields(true, OptionWord(OPT_TIME_UTC) != 0);
  ShowStockStatusText(STOCK_READY, m_frame);
  LoadState();

  // The desktop has no system menu: the close and minimise texts and the
  // About entry live in the menu bar instead; the calls say so by failing.
  const int closeIndex = FindAcceleratorEntry(m_accelerators, wxID_EXIT);
  if (closeIndex >= 0)
    SetSystemMenuItemAccelerator(m_frame, wxID_CLOSE_FRAME,
                                 GetAcceleratorText(m_accelerators[closeIndex]), true);
  const int minimizeIndex = FindAcceleratorEntry(m_accelerators, wxID_ICONIZE_FRAME);
  if (minimizeIndex >= 0)
    SetSystemMenuItemAccelerator(m_frame, wxID_ICONIZE_FRAME,
                                 GetAcceleratorText(m_accelerators[minimizeIndex]), true);
  AppendAboutToSystemMenu(m_frame, nullptr);

  // The desktop's colour and theme changes stand in for the setting-change
  // message; the watches for the clock and the mount table for the others.
  m_frame->Bind(wxEVT_SYS_COLOUR_CHANGED, [this](wxSysColourChangedEvent& event) {
    OnSettingChange();
    event.Skip();
  });
  if (!m_watchers->time) m_watchers->time = pvx_watch_time_change(OnTimeWatch, &m_menuHandler);
  if (!m_watchers->mounts) m_watchers->mounts = pvx_watch_mount_table(OnMountWatch, &m_menuHandler);
}

wxStatusBar* COrviskFrame::FrameStatusBar() const {
  return m_frame ? m_frame->GetStatusBar() : nullptr;
}

void COrviskFrame::LoadState() {
  wxConfigBase* config = Config();
  wxStatusBar* bar = FrameStatusBar();
  if (!config || !bar) return;
  config->SetPath("/WndPos");
  bool shown = true;
  if (config->Read("EnableStatusbar", &shown)) {
    bar->Show(shown);
    m_frame->SendSizeEvent();
  }
  config->SetPath("/");
}

void COrviskFrame::SaveState() {
  wxConfigBase* config = Config();
  wxStatusBar* bar = FrameStatusBar();
  if (!config || !bar) return;
  config->SetPath("/WndPos");
  config->Write("EnableStatusbar", bar->IsShown());
  config->SetPath("/");
}

void COrviskFrame::SavePlacement() {
  wxConfigBase* config = Config();
  if (config && m_frame) SaveWindowPlacementOf(config, MAIN_FRAME_PLACEMENT_NAME, m_frame);
}

void COrviskFrame::OnBeforeShow(bool show) {
  if (!show && m_frame && m_frame->IsShown() && !m_frame->IsIconized()) SavePlacement();
}

void COrviskFrame::RegisterHotKey() {
  if (wxOrviskModule* module = GetModule()) module->RegisterHotKey(m_frame, true);
}

void COrviskFrame::ApplyStatusBarOptions() {
  if (CStatusBar* bar = dynamic_cast<CStatusBar*>(FrameStatusBar())) {
    bar->SetUTC(OptionWord(OPT_TIME_UTC) != 0);
    bar->UpdateClock();
  }
}

void COrviskFrame::UpdateStatusBar(wxUpdateUIEvent&) {
  // Idle time: the field is drawn with the next paint. Update() would also
  // draw the whole bar at once, at every idle moment.
  if (auto* bar = dynamic_cast<CStatusBar*>(FrameStatusBar())) {
    bar->UpdateClipboardField();
    bar->UpdateFolderField();
  } else if (wxStatusBar* other = FrameStatusBar())
    other->Update();
}

void COrviskFrame::OnOptionsChanged(int code) {
  if (code == MODULE_NOTIFY_OPTIONS_CHANGED && m_frame)
    SetStayOnTop(m_frame, OptionWord(OPT_ALWAYS_ON_TOP) != 0);
}

bool COrviskFrame::TranslateHotKeys(const wxKeyEvent& event) {
  if (!m_frame || !event.ControlDown()) return false;
  const int character = event.GetUnicodeKey() != WXK_NONE ? static_cast<int>(event.GetUnicodeKey())
                                                          : event.GetKeyCode();
  for (const HotKey& key : m_hotKeys) {
    if (character == key.character) {
      PostMenuCommand(m_frame, key.commandId);
      return true;
    }
  }
  return false;
}

void COrviskFrame::OnSettingChange() {
  if (wxOrviskModule* module = GetModule()) module->NotifySettingChange();
}

void COrviskFrame::OnTimeChange() { vfs_init_utc_offset(); }
