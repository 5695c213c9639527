// The main window's AUI tool bars: the icon tool bar, the drive tool bar
// (one button per mounted volume) and the function-key bars, filled from
// tables of command names, and the right-click menus on them.
#pragma once

#include <functional>
#include <vector>

#include <wx/arrstr.h>
#include <wx/aui/auibar.h>

#include "helpers/cachedlook.h"
#include "helpers/keys.h"

class wxBitmapMap;
class CKeyBar;
class COptions;
struct DriveInfo;

// One key of a key bar: command id (-2 a separator), tool-tip message (0
// none), kind (0 normal, 1 check).
struct ToolTableEntry {
  int id;
  void* reserved;
  int tipMessage;
  int kind;
};
enum { KEYBAR_KEY_COUNT = 12, KEYBAR_LAYOUT_COUNT = 4 };
// The twelve entries of key-bar layout 0-3 (none, Ctrl, Alt, Shift); null
// for another layout. Ids are looked up on the first call.
const ToolTableEntry* GetKeyBarLayout(int layout);
// The label message of the layout (0 for layout 3).
int GetKeyBarLabelMessage(int layout);

// Tool bars keep their look: each Realize and paint makes drawing contexts.
class wxAuiToolBarEx : public CCachedLook<wxAuiToolBar> {
 public:
  wxAuiToolBarEx(wxWindow* parent, wxWindowID id = wxID_ANY, const wxPoint& pos = wxDefaultPosition,
                 const wxSize& size = wxDefaultSize, long style = 0);

  bool FillFromTable(const ToolTableEntry* entries, const wxAcceleratorArray& accelerators,
                     const wxString& labels, bool relayout);
  bool FillKeyBar(bool relayout, int layout, const wxAcceleratorArray& accelerators);
  bool FillMainToolBar(const wxBitmapMap* bitmaps, const wxAcceleratorArray& accelerators);
  // One check tool per volume, ids "<pattern % i>"; roots (when given) gets
  // each volume's root in tool order. True when a drive was listed.
  bool FillDriveToolBar(const wxString& pattern, wxArrayString* roots);

 protected:
  void OnRightClick(wxAuiToolBarEvent& event);

 private:
  wxDECLARE_EVENT_TABLE();
};

class CDriveToolbar : public wxAuiToolBarEx {
 public:
  CDriveToolbar(wxWindow* parent, wxWindowID id = wxID_ANY, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxDefaultSize, long style = 0);
  ~CDriveToolbar() override;

  // The root of the drive last right-clicked.
  const wxString& GetContextPath() const { return m_contextPath; }

 protected:
  void OnDriveRightClick(wxAuiToolBarEvent& event);
  void OnMouseMove(wxMouseEvent& event);
  void OnMenu(wxCommandEvent& event);

 private:
  wxString m_contextPath;
  int m_tipTool = wxID_NONE;
  wxDECLARE_EVENT_TABLE();
};

// The program's options when a module runs; null otherwise (tests), and
// the bars then use the defaults.
const COptions* GetToolbarOptions();

// Free-standing fillers (the viewers fill their own key bars with
// FillToolBar).
bool FillToolBar(wxAuiToolBar* bar, const ToolTableEntry* entries,
                 const wxAcceleratorArray& accelerators, const wxString& labels, bool relayout);
bool FillIconToolbar(wxAuiToolBarEx* bar, const wxBitmapMap* bitmaps,
                     const wxAcceleratorArray& accelerators);
bool FillKeyBar(wxAuiToolBar* bar, int flags, int index, const wxAcceleratorArray& accelerators);
bool FillDriveToolbar(wxAuiToolBar* bar, const wxString& prefix, wxArrayString& roots);
// The drive ids are reserved for this many volumes; more are not shown.
enum { DRIVE_TOOL_COUNT = 32 };

// Debug switch of the drive bar: the first drive is shown a second time.
void SetDriveToolbarDebug(bool on);
bool GetDriveToolbarDebug();
// Where the drive bar takes its volumes from (tests give fixture drives);
// an empty function restores the mounted volumes.
void SetDriveListSource(std::function<std::vector<DriveInfo>()> source);

// The toolbars menu (tool bar and pane visibility) over a window; by
// default the module's, replaceable (tests).
void ShowToolbarsMenu(wxWindow* window);
void SetToolbarsMenuHandler(std::function<void(wxWindow*)> handler);
// The menu of a drive's root at a point of the bar (by default the
// desktop's volume menu, ShowDriveContextMenu); false when none was shown,
// and the toolbars menu is shown instead. An empty function restores the
// default.
void SetDriveContextMenuHandler(
    std::function<bool(wxWindow* bar, const wxString& root, const wxPoint& point)> handler);
// A command of that shell menu ("expctx%d", given as its offset from
// "expctx0") for the root last right-clicked; true when it was carried out.
void SetDriveContextCommandHandler(std::function<bool(int offset, const wxString& root)> handler);
// Tip text of a drive tool; by default the folder last used on the drive
// (else its root), its name and its free and total space.
void SetDriveToolTipHandler(std::function<wxString(const wxString& root)> handler);
