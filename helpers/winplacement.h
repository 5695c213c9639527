// Where the frames and dialogs were and how they were shown, kept in the
// configuration under "WndPos/" + the window's name as "state,x,y,w,h"
// (state 0 normal, 1 minimized, 2 maximized, 3 full screen), and the small
// helpers the frames use around it: posting commands, context-menu
// positions, activation.
#pragma once

#include <wx/event.h>
#include <wx/gdicmn.h>
#include <wx/string.h>

class CContextMenu;
class wxConfigBase;
class wxDialog;
class wxFrame;
class wxKeyEvent;
class wxListCtrl;
class wxTopLevelWindow;
class wxTreeCtrl;
class wxWindow;

enum {
  WINDOW_STATE_NORMAL = 0,
  WINDOW_STATE_MINIMIZED = 1,
  WINDOW_STATE_MAXIMIZED = 2,
  WINDOW_STATE_FULLSCREEN = 3,
};

int GetWindowShowState(const wxTopLevelWindow* window);
// True only when the entry holds all five numbers.
bool LoadWindowPlacement(wxConfigBase* config, const wxString& name, wxRect& rect, int& state);
bool SaveWindowPlacement(wxConfigBase* config, const wxString& name, const wxRect& rect, int state);
// Brings the window back to its normal geometry (it changes the window:
// meant for the moment it closes) and saves that with its show state.
bool SaveWindowPlacementOf(wxConfigBase* config, const wxString& name, wxTopLevelWindow* window);
// The stored rectangle, moved and shrunk into the work area of the display
// it falls on (the primary display when none), so that a window stored on a
// larger or a vanished screen comes back visible.
wxRect FitRectToWorkArea(const wxRect& rect);
bool RestoreWindowPlacement(wxConfigBase* config, const wxString& name, wxTopLevelWindow* window,
                            bool applyState, bool allowFullScreen);
// The desktop hands no start show command to a program here, so the stored
// state always applies.
bool RestoreWindowPlacementAtStart(wxConfigBase* config, const wxString& name,
                                   wxTopLevelWindow* window, bool allowFullScreen);
// The work area of the display that shows most of the window (the primary
// display when none).
wxRect GetWorkAreaOf(const wxWindow* window);
void PlaceWindowOnScreen(wxTopLevelWindow* window, const wxPoint& position, const wxSize& size,
                         int marginPercent);
void MatchParentFramePlacement(wxTopLevelWindow* frame, wxWindow* parent);

void PostCommandEvent(wxWindow* window, wxEventType type, int id);
void PostMenuCommand(wxWindow* window, int id);

// Screen -> client position of a context-menu request; the default position
// (asked for from the keyboard) stays as it is. True when inside the client
// area.
bool ContextMenuPosToClient(wxWindow* window, wxPoint& position);
bool ContextMenuPosOrRectCentre(wxWindow* window, wxPoint& position, const wxRect& rect);
bool PopupListContextMenu(wxListCtrl* list, CContextMenu* menu, const wxPoint& position);
bool PopupTreeContextMenu(wxTreeCtrl* tree, CContextMenu* menu, const wxPoint& position);
// Makes a second right click soon after the first (the display reports it as
// a right double click, which asks for no menu) ask the window for its
// context menu again, as every right press does: a menu closed and asked for
// once more at once would otherwise not come back.
void RequestContextMenuOnRightDoubleClick(wxWindow* window);

// Keyboard focus as by navigation, then the window's top-level parent is
// raised (the desktop's activation).
void ActivateWindow(wxWindow* window);
bool SetShown(wxWindow* window, bool show, bool* wasShown);
void CentreDialog(wxDialog* dialog, bool keepPosition);

// GTK windows have no system menu: nothing is appended and false says so;
// About stays in the Help menu.
bool AppendAboutToSystemMenu(wxWindow* window, const wxString* label);
// The system-command message with the About item's command posts wxID_ABOUT.
enum { SYSTEM_COMMAND_MESSAGE = 0x0112, SYSTEM_ABOUT_COMMAND = 0xE140 };
bool HandleSystemAboutCommand(unsigned message, unsigned command, long parameter,
                              wxEvtHandler* target);
bool IsKeyDownMsg(const wxKeyEvent& event, int keyCode);
