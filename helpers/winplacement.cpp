/*
 * Stores a window's geometry and show state as one configuration text and brings them back, and
 * helps windows with posted commands, context-menu positions and activation. Saving first undoes a
 * minimized, maximized or full-screen display so that the normal rectangle is written; restoring
 * fits that rectangle into a work area and then reapplies the state. The list and tree popups
 * differ only in how they find the row's rectangle and share PopupAt for the rest.
 */
#include "helpers/winplacement.h"

#include <algorithm>

#include <wx/app.h>
#include <wx/config.h>
#include <wx/crt.h>
#include <wx/dialog.h>
#include <wx/display.h>
#include <wx/listctrl.h>
#include <wx/toplevel.h>
#include <wx/treectrl.h>
#include <wx/xrc/xmlres.h>

#include "helpers/contextmenu.h"
#include "helpers/listhelpers.h"

namespace {

wxString PlacementKey(const wxString& name) { return "WndPos/" + name; }

wxRect WorkAreaAt(const wxPoint& point) {
  int index = wxDisplay::GetFromPoint(point);
  if (index == wxNOT_FOUND) index = 0;
  return wxDisplay(static_cast<unsigned>(index)).GetClientArea();
}

bool IsDefaultPosition(const wxPoint& p) { return p == wxDefaultPosition; }

}  // namespace

int GetWindowShowState(const wxTopLevelWindow* window) {
  if (window->IsIconized()) return WINDOW_STATE_MINIMIZED;
  if (window->IsMaximized()) return WINDOW_STATE_MAXIMIZED;
  if (window->IsFullScreen()) return WINDOW_STATE_FULLSCREEN;
  return WINDOW_STATE_NORMAL;
}

bool LoadWindowPlacement(wxConfigBase* config, const wxString& name, wxRect& rect, int& state) {
  if (!config) return false;
  const wxString text = config->Read(PlacementKey(name), wxString());
  if (text.empty()) return false;
  int s, x, y, w, h;
  // Parsed into locals first, so a text with fewer than five numbers leaves rect and state
  // untouched. "2,10,20,800,600" means maximized, with an 800 by 600 rectangle at (10, 20).
  if (wxSscanf(text, "%d,%d,%d,%d,%d", &s, &x, &y, &w, &h) != 5) return false;
  state = s;
  rect = wxRect(x, y, w, h);
  return true;
}

bool SaveWindowPlacement(wxConfigBase* config, const wxString& name, const wxRect& rect,
                         int state) {
  if (!config) return false;
  return config->Write(PlacementKey(name), wxString::Format("%d,%d,%d,%d,%d", state, rect.x, rect.y,
                                                            rect.width, rect.height));
}

bool SaveWindowPlacementOf(wxConfigBase* config, const wxString& name, wxTopLevelWindow* window) {
  // Read before the window is changed, since afterwards it would no longer tell how the window was
  // shown. A minimized window is stored as normal, so it does not come back iconized; maximized
  // and full screen keep their state next to the normal rectangle.
  int state = GetWindowShowState(window);
  switch (state) {
    case WINDOW_STATE_MINIMIZED:
      window->Iconize(false);
      state = WINDOW_STATE_NORMAL;
      break;
    case WINDOW_STATE_MAXIMIZED: window->Maximize(false); break;
    case WINDOW_STATE_FULLSCREEN: window->ShowFullScreen(false, wxFULLSCREEN_ALL); break;
  }
  return SaveWindowPlacement(config, name, wxRect(window->GetPosition(), window->GetSize()), state);
}

wxRect FitRectToWorkArea(const wxRect& rect) {
  // The display under the window's centre decides; a window whose centre is
  // on no display (a screen that is gone) comes back on the primary one.
  const wxRect area = WorkAreaAt(rect.GetPosition() + rect.GetSize() / 2);
  wxRect r = rect;
  r.width = std::max(1, std::min(r.width, area.width));
  r.height = std::max(1, std::min(r.height, area.height));
  // The size is already limited, so both edges can be met. GetRight() is the last pixel inside,
  // hence the + 1: for an area 1920 wide from 0, a window 400 wide at 1800 moves to 1920 - 400 =
  // 1520.
  r.x = std::max(area.x, std::min(r.x, area.GetRight() + 1 - r.width));
  r.y = std::max(area.y, std::min(r.y, area.GetBottom() + 1 - r.height));
  return r;
}

bool RestoreWindowPlacement(wxConfigBase* config, const wxString& name, wxTopLevelWindow* window,
                            bool applyState, bool allowFullScreen) {
  wxRect rect;
  int state = 0;
  if (!window || !LoadWindowPlacement(config, name, rect, state)) return false;
  // The normal rectangle goes in before the state, so that leaving the maximized state later has
  // it to return to.
  window->SetSize(FitRectToWorkArea(rect), wxSIZE_AUTO);
  if (applyState) {
    switch (state) {
      case WINDOW_STATE_MINIMIZED: window->Iconize(true); break;
      case WINDOW_STATE_MAXIMIZED: window->Maximize(true); break;
      case WINDOW_STATE_FULLSCREEN:
        // Posted rather than done here: the window's own handler for the command runs it once
        // pending events are processed.
        if (allowFullScreen) PostMenuCommand(window, XRCID("view_fullscreen"));
        break;
    }
  }
  return true;
}

bool RestoreWindowPlacementAtStart(wxConfigBase* config, const wxString& name,
                                   wxTopLevelWindow* window, bool allowFullScreen) {
  return RestoreWindowPlacement(config, name, window, true, allowFullScreen);
}

wxRect GetWorkAreaOf(const wxWindow* window) {
  int index = window ? wxDisplay::GetFromWindow(window) : wxNOT_FOUND;
  if (index == wxNOT_FOUND) index = 0;
  return wxDisplay(static_cast<unsigned>(index)).GetClientArea();
}

void PlaceWindowOnScreen(wxTopLevelWindow* window, const wxPoint& position, const wxSize& size,
                         int marginPercent) {
  if (size == wxDefaultSize) {
    const wxRect area = GetWorkAreaOf(window);
    // The margin counts on both sides: 10 percent gives a share of 40, and 40 * 1920 * 2 / 100 =
    // 1536 pixels, 80 percent of the width.
    const int share = 50 - marginPercent;
    window->SetSize(share * area.width * 2 / 100, share * area.height * 2 / 100);
  }
  if (IsDefaultPosition(position)) window->Centre(wxBOTH);
}

void MatchParentFramePlacement(wxTopLevelWindow* frame, wxWindow* parent) {
  wxWindow* reference =
      parent ? wxGetTopLevelParent(parent) : (wxTheApp ? wxTheApp->GetTopWindow() : nullptr);
  auto* top = dynamic_cast<wxTopLevelWindow*>(reference);
  if (!top || !frame) return;
  // A full-screen reference also gives a maximized frame; copying its rectangle would make a
  // normal window as large as the screen.
  if (top->IsMaximized() || top->IsFullScreen())
    frame->Maximize(true);
  else
    frame->SetSize(top->GetRect());
}

void PostCommandEvent(wxWindow* window, wxEventType type, int id) {
  if (!window && wxTheApp) window = wxTheApp->GetTopWindow();
  if (!window) return;
  wxCommandEvent event(type, id);
  event.SetEventObject(window);
  // Queues a copy, so the local event may go out of scope; the handler runs later, not inside this
  // call.
  window->GetEventHandler()->AddPendingEvent(event);
}

void PostMenuCommand(wxWindow* window, int id) { PostCommandEvent(window, wxEVT_MENU, id); }

bool ContextMenuPosToClient(wxWindow* window, wxPoint& position) {
  // Converting the default position would turn the marker of a keyboard request into an ordinary
  // point.
  if (IsDefaultPosition(position)) return true;
  position = window->ScreenToClient(position);
  return wxRect(wxPoint(0, 0), window->GetClientSize()).Contains(position);
}

bool ContextMenuPosOrRectCentre(wxWindow* window, wxPoint& position, const wxRect& rect) {
  if (IsDefaultPosition(position)) {
    position = wxPoint(rect.x + rect.width / 2, rect.y + rect.height / 2);
    return true;
  }
  return ContextMenuPosToClient(window, position);
}

void RequestContextMenuOnRightDoubleClick(wxWindow* window) {
  window->Bind(wxEVT_RIGHT_DCLICK, [window](wxMouseEvent& event) {
    event.Skip();
    window->WXSendContextMenuEvent(window->ClientToScreen(event.GetPosition()));
  });
}

namespace {

bool PopupAt(wxWindow* window, CContextMenu* menu, const wxPoint& requested, const wxRect& rect) {
  wxPoint position = requested;
  if (!menu || !ContextMenuPosOrRectCentre(window, position, rect)) return false;
  // Tested on the request, because position may have been overwritten with the centre of the
  // rectangle by now.
  menu->m_keyboard = IsDefaultPosition(requested);
  return menu->ShowMenu(window, position);
}

}  // namespace

bool PopupListContextMenu(wxListCtrl* list, CContextMenu* menu, const wxPoint& position) {
  wxRect rect;
  const long row = list->GetNextItem(
      -1, wxLIST_NEXT_ALL, list->InReportView() ? wxLIST_STATE_SELECTED : wxLIST_STATE_FOCUSED);
  // Without a usable row the rectangle is empty, and a keyboard menu opens at the client origin
  // (0, 0).
  if (row < 0 || !GetSubItemRectEx(list, row, 0, rect)) rect = wxRect();
  return PopupAt(list, menu, position, rect);
}

bool PopupTreeContextMenu(wxTreeCtrl* tree, CContextMenu* menu, const wxPoint& position) {
  wxRect rect;
  const wxTreeItemId item = tree->GetFocusedItem();
  if (!item.IsOk() || !tree->GetBoundingRect(item, rect)) rect = wxRect();
  return PopupAt(tree, menu, position, rect);
}

void ActivateWindow(wxWindow* window) {
  if (!window) return;
  window->SetFocusFromKbd();
  if (wxWindow* top = wxGetTopLevelParent(window)) top->Raise();
}

bool SetShown(wxWindow* window, bool show, bool* wasShown) {
  // Must come before Show, which changes the answer.
  if (wasShown) *wasShown = window->IsShown();
  return window->Show(show);
}

void CentreDialog(wxDialog* dialog, bool keepPosition) {
  if (!keepPosition) dialog->Centre(wxBOTH);
}

bool AppendAboutToSystemMenu(wxWindow*, const wxString*) { return false; }

bool HandleSystemAboutCommand(unsigned message, unsigned command, long, wxEvtHandler* target) {
  if (message != SYSTEM_COMMAND_MESSAGE || command != SYSTEM_ABOUT_COMMAND) return false;
  if (!target) target = wxTheApp;
  if (target) {
    wxCommandEvent event(wxEVT_MENU, wxID_ABOUT);
    target->AddPendingEvent(event);
  }
  // The command counts as handled even when there is no target to post to.
  return true;
}

bool IsKeyDownMsg(const wxKeyEvent& event, int keyCode) {
  return event.GetEventType() == wxEVT_KEY_DOWN && event.GetKeyCode() == keyCode;
}
