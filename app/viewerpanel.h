// The viewer panel "viewer" of a main frame: it shows one internal viewer in
// place of the two panes (with the viewer's own menu bar) until the viewer is
// closed, offers the viewer's recent files and the switch to the hex viewer,
// and closes the viewer on Esc.
#pragma once
#include <wx/panel.h>

class CTwoPanes;
class CViewerPanel;
class wxDocTemplate;
class wxDocument;
class wxFileHistory;
class wxInputStream;
class wxMenuBar;
class wxViewerWindow;
class wxAuiToolBarEvent;
struct ViewerFileInfo;

// How many recent-file commands (wxID_FILE1 on) a viewer's menu offers.
constexpr int kViewerRecentFileCount = 19;

// The recent file `index` of the viewer's own template list opened in that
// viewer; when it cannot be opened, the user may drop it from the list.
// Both hosts of a viewer (the panel over the panes, the frame of the window
// without panes) take their Open Recent commands through it, so that the
// entry picked is the file opened.
void OpenViewerRecentFile(wxWindow* parent, wxViewerWindow* viewer, size_t index);

class CViewerPanel : public wxPanel {
 public:
  CViewerPanel();
  ~CViewerPanel() override;

  bool IsViewerShown() const { return m_viewer != nullptr; }
  wxViewerWindow* GetViewer() const { return m_viewer; }
  wxDocument* GetViewerDocument() const;
  // Stores the viewer the next ShowViewer(true) shows.
  void SetViewer(wxViewerWindow* viewer) { m_viewer = viewer; }
  // Shows the stored viewer with (a copy of) its menu bar, or hides it and
  // brings the panes and the frame's own menu bar back.
  void ShowViewer(bool show, wxMenuBar* viewerMenuBar = nullptr);
  // Lets the viewer's document close its views (which may refuse); when it
  // closed, the panes come back. True when closed.
  bool CloseViewer(wxCloseEvent& event);

  CTwoPanes* GetOwner() const { return m_owner; }
  void SetOwner(CTwoPanes* owner) { m_owner = owner; }
  // The frame whose menu bar and panes the panel switches.
  wxFrame* GetFrame() const;

 protected:
  bool TryAfter(wxEvent& event) override;

  void OnOpen(wxCommandEvent& event);
  void OnHexView(wxCommandEvent& event);
  void OnUpdateHexView(wxUpdateUIEvent& event);
  void OnUpdateNever(wxUpdateUIEvent& event);
  void OnRecentFile(wxCommandEvent& event);
  void OnOpenDropDown(wxAuiToolBarEvent& event);
  void OnCharHook(wxKeyEvent& event);

 private:
  // Shows the viewer panel or the panes, whichever is to be shown.
  void SwitchWindows();
  wxFileHistory* GetHistory() const;

  wxMenuBar* m_savedMenuBar = nullptr;
  // The window's title before the viewer named it; back when the viewer goes.
  wxString m_savedTitle;
  bool m_titleSaved = false;
  wxViewerWindow* m_viewer = nullptr;
  CTwoPanes* m_owner = nullptr;
  // The pane the viewer was opened from (0 or 1), -1 when none was active.
  int m_fromPane = -1;
  wxString m_text;

  wxDECLARE_DYNAMIC_CLASS(CViewerPanel);
  wxDECLARE_NO_COPY_CLASS(CViewerPanel);
};
