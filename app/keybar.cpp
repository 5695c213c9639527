#include "app/keybar.h"

#include <memory>

#include <wx/config.h>
#include <wx/menu.h>
#include <wx/utils.h>
#include <wx/xrc/xmlres.h>

#include "core/popupmenus.h"
#include "core/services.h"
#include "core/usermenu.h"
#include "app/panel.h"
#include "app/toolbars.h"
#include "helpers/configlist.h"
#include "helpers/menuutil.h"
#include "helpers/stocktext.h"
#include "panes/pane.h"

namespace {

std::function<bool(wxKeyCode)> g_keyState;
std::function<wxArrayString()> g_userMenuSource;

bool KeyDown(wxKeyCode key) { return g_keyState ? g_keyState(key) : wxGetKeyState(key); }

wxArrayString ReadUserMenu() {
  if (g_userMenuSource) return g_userMenuSource();
  wxArrayString entries;
  if (wxConfigBase* config = wxConfigBase::Get(false)) {
    const wxString path = config->GetPath();
    ReadStringList(config, "/Usermenu", entries, 0);
    config->SetPath(path);
  }
  return entries;
}

// Name, program, folder and parameters of a user-menu entry.
wxArrayString EntryFields(const wxString& entry) {
  return UserMenuFields(SplitUserMenuEntry(entry));
}

}  // namespace

const char* GetKeyBarName(int index) {
  static const char* const names[] = {"toolbar_f", "toolbar_f_c", "toolbar_f_a", "toolbar_f_s"};
  return index >= 0 && index < 4 ? names[index] : "";
}

bool IsKeyBarModifierDown(int index) {
  switch (index) {
    case KEYBAR_CTRL: return KeyDown(WXK_CONTROL);
    case KEYBAR_ALT: return KeyDown(WXK_ALT);
    case KEYBAR_SHIFT: return KeyDown(WXK_SHIFT);
    default: return false;
  }
}

int KeyBarIndexFromModifiers(bool ctrl, bool alt) {
  if (ctrl == alt) return KEYBAR_PLAIN;
  return ctrl ? KEYBAR_CTRL : KEYBAR_ALT;
}

int GetKeyBarModifierIndex() {
  return KeyBarIndexFromModifiers(IsKeyBarModifierDown(KEYBAR_CTRL),
                                  IsKeyBarModifierDown(KEYBAR_ALT));
}

void SetKeyStateSource(std::function<bool(wxKeyCode)> source) { g_keyState = std::move(source); }
void SetUserMenuSource(std::function<wxArrayString()> source) {
  g_userMenuSource = std::move(source);
}

CKeyBar::CKeyBar(CPanel* panel, wxWindow* parent, wxWindowID id, const wxPoint& pos,
                 const wxSize& size, long style)
    : CCachedLook<wxAuiToolBar>(parent, id, pos, size, style), m_panel(panel) {}

void CKeyBar::OnIdle(wxIdleEvent& event) {
  // The hidden variants keep still: only the shown bar follows the
  // commands' states.
  if (!IsShown()) return;
  DoIdleUpdate();
  event.Skip();
}

void CKeyBar::OnRightClick(wxAuiToolBarEvent& event) {
  const int id = event.GetId();
  if (id == wxXmlResource::GetXRCID("usermenu")) {
    const wxArrayString entries = ReadUserMenu();
    if (entries.empty()) return;
    wxMenu menu;
    for (size_t i = 0; i < entries.size(); ++i) {
      const wxArrayString fields = EntryFields(entries[i]);
      // Ids count from 1: 0 is no command to the toolkit.
      menu.Append(static_cast<int>(i) + 1, fields[0].empty() ? fields[1] : fields[0]);
    }
    const int chosen = GetPopupSelectionBelowTool(this, id, &menu, TOOL_MENU_LEFT | TOOL_MENU_TOP);
    if (chosen >= 1 && static_cast<size_t>(chosen) <= entries.size()) {
      // The entry works on the active pane's disk folder and the item under
      // its cursor, as from the user-menu dialog.
      wxString folder, selection;
      CPane* pane = m_panel ? m_panel->GetActivePane() : nullptr;
      if (pane && pane->GetFolderAndFile(folder, selection) && selection == "..") selection.clear();
      Service<CToolServices>().RunUserMenuEntry(nullptr, EntryFields(entries[chosen - 1]),
                                                UserMenuContext{folder, selection});
    }
    return;
  }
  if (id == wxID_CLEAR) {
    PopupNamedMenuUnderTool(this, id, "popup_del", nullptr, TOOL_MENU_LEFT | TOOL_MENU_TOP);
    return;
  }
  ShowToolbarsMenu(this);
  event.Skip();
}

wxBEGIN_EVENT_TABLE(CKeyBar, wxAuiToolBar)
  EVT_IDLE(CKeyBar::OnIdle)
  EVT_AUITOOLBAR_RIGHT_CLICK(wxID_ANY, CKeyBar::OnRightClick)
wxEND_EVENT_TABLE()

CKeyBarWatcher::CKeyBarWatcher(std::function<void(int)> onChange, int intervalMs)
    : m_onChange(std::move(onChange)), m_interval(intervalMs) {
  Poll();
  if (m_interval > 0) wxEvtHandler::AddFilter(this);
}

CKeyBarWatcher::~CKeyBarWatcher() {
  if (m_interval > 0) wxEvtHandler::RemoveFilter(this);
  Stop();
}

int CKeyBarWatcher::FilterEvent(wxEvent& event) {
  const wxEventType type = event.GetEventType();
  // Any key may come with a modifier held since before the window had the
  // focus; the application's activation may follow a release elsewhere.
  if (type == wxEVT_KEY_DOWN || type == wxEVT_KEY_UP || type == wxEVT_ACTIVATE_APP) {
    Poll();
    if (m_held && !IsRunning()) Start(m_interval);
  }
  return Event_Skip;
}

bool CKeyBarWatcher::Poll() {
  // One reading decides both the variant and whether to go on polling: a
  // second question may already see the release (a quick Ctrl+Q that closes
  // a window lets no key event follow), which would leave the Ctrl variant
  // shown with nothing left to poll.
  const bool ctrl = IsKeyBarModifierDown(KEYBAR_CTRL);
  const bool alt = IsKeyBarModifierDown(KEYBAR_ALT);
  m_held = ctrl || alt;
  const int index = KeyBarIndexFromModifiers(ctrl, alt);
  if (index == m_index) return false;
  m_index = index;
  if (m_onChange) m_onChange(index);
  return true;
}

void CKeyBarWatcher::Notify() {
  Poll();
  if (!m_held) Stop();
}
