// Free functions over windows shared by the frames, panes, dialogs and
// viewers: status texts, full-screen and stay-on-top switches, bar
// visibility, splitter layouts, sizing to labels, the AUI layout snapshot and
// a few system queries. Global hot keys are in hotkey.h.
#pragma once

#include <wx/aui/framemanager.h>
#include <wx/event.h>
#include <wx/font.h>
#include <wx/string.h>

class wxBusyInfo;
class wxButton;
class wxColour;
class wxFrame;
class wxHtmlWindow;
class wxSplitterWindow;
class wxStaticBoxSizer;
class wxStatusBar;
class wxThread;
class wxToolBar;
class wxUpdateUIEvent;
class wxWindow;

void BringFrameToFront(wxFrame* frame);
void SetStayOnTop(wxFrame* frame, bool on);
void ToggleFullScreen(wxFrame* frame, long style);
void UpdateFullScreenCheck(wxFrame* frame, wxUpdateUIEvent& event);
bool ToggleBarVisibility(wxWindow* bar);
// The frame is the window's top-level parent (the application's top window
// when none is given); false when that is no frame with a status bar.
bool PushFrameStatusText(const wxString& text, wxWindow* window);
bool PopFrameStatusText(wxWindow* window);
bool SetFrameStatusText(const wxString& text, wxWindow* window);
int FindStatusFieldAt(wxStatusBar* bar, const wxPoint& point);
void RelateHtmlToMainStatusBar(wxHtmlWindow* html);
void ShowHtmlFromMemory(wxHtmlWindow* html, const wxString& name, const char* bytes);
bool IsShownWithAncestors(wxWindow* window);
void GrowToolBarWidthByOne(wxWindow* toolBar);

void FitButtonToLabel(wxButton* button, wxWindow* companion);
void FitStaticBoxSizerToLabel(wxStaticBoxSizer* sizer);
void MatchWindowWidths(wxWindow* first, wxWindow* second);
void GetWindowSizeInChars(wxWindow* window, int& columns, int& rows);
int DialogSpacingPixels(wxWindow* window);
void ChangeWindowStyle(wxWindow* window, long clear, long set);
void SetWindowColours(wxWindow* window, const wxColour& foreground, const wxColour& background,
                      const wxFont* font, bool children);
bool TransferData(wxWindow* window, bool fromWindow);
void SetLabelIfChanged(wxWindow* window, const wxString& text);
wxBusyInfo* NewBusyInfo(const wxString& text, wxWindow* parent);

void ApplySplitterPosition(wxSplitterWindow* splitter, wxWindow* window, int position);
void ToggleSplitterWindow(wxSplitterWindow* splitter, wxWindow* first, wxWindow* second,
                          wxWindow* shown, int position);

// A snapshot of an AUI layout that a menu command brings back.
class wxAuiPerspective : public wxEvtHandler {
 public:
  wxAuiPerspective(wxAuiManager* manager, int commandId);
  ~wxAuiPerspective() override;
  void Save();
  bool Restore(bool update);
  virtual void RestoreAndUpdate() { Restore(true); }
  const wxString& GetSaved() const { return m_saved; }
  // A pane added after the save gets its part (wxAuiManager::SavePaneInfo)
  // in the saved arrangement.
  void AddPanePart(const wxString& part);

 private:
  void OnCommand(wxCommandEvent& event);
  wxAuiManager* m_manager;
  wxWindow* m_window;
  int m_commandId;
  wxString m_saved;
};
// The perspective with one pane's part (as wxAuiManager::SavePaneInfo gives
// it) added before the dock sizes that end it.
wxString InsertAuiPanePart(const wxString& perspective, const wxString& part);
// The manager's perspective without the sizes of the docks that hold only
// tool bars. The manager works those out from the bars at every layout, so
// the stored number says nothing; but it is whatever the last layout left,
// which is the minimum when the window closes before the layout after a
// load has run. Left in, it made the stored text change at every other exit
// although nothing did.
wxString SaveAuiPerspectiveWithoutBarDocks(wxAuiManager& manager);
wxAuiPaneInfo& SetAuiPaneBestSizeToWindow(wxAuiManager* manager, wxWindow* window);

wxMemorySize GetFreeMemory();
wxChar GetDecimalPoint();
wxFont GetFixedFont();
void RunOrPauseThread(wxThread* thread, bool run);
