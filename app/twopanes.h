// The part of a main frame that shows the two file panes: it finds the
// frame's two-pane panel and viewer panel, builds the panel's layout,
// installs the main menu bar, routes command events to the prompt, the
// viewer and the panes, answers whether the frame may close, shows internal
// viewers inside the frame and reacts to the module's two-pane
// notifications. The multiple-document child and the single-window frame
// derive from it.
#pragma once
#include <memory>
#include <wx/string.h>
#include "app/viewerpanel.h"
#include "core/services.h"
#include "helpers/keys.h"

class COrviskFrame;
class CPane;
class CPanel;
class CViewerPanel;
class PaneView;
class wxCloseEvent;
class wxDocTemplate;
class wxDocument;
class wxEvent;
class wxFrame;
class wxIcon;
class wxInputStream;
class wxKeyEvent;
class wxMenuBar;
class wxViewerWindow;
class wxWindow;
struct ViewerFileInfo;

// Notification codes that reach every two-pane part.
enum TwoPaneNotification {
  NOTIFY_FAVORITES_CHANGED = 127,
  NOTIFY_SESSION_END = 130,
  NOTIFY_DRIVE_ARRIVED = 132,
  NOTIFY_DRIVE_REMOVED = 133,
  NOTIFY_MEDIUM_CHANGED = 134,
};

// The frame's key table never holds the Delete key (the focused control gets
// it, whatever modifiers), and is empty while accelerators are off (a name is
// being edited in place).
wxAcceleratorArray WithoutDeleteKey(const wxAcceleratorArray& entries);
void ApplyFrameAccelerators(wxWindow* window, const wxAcceleratorArray& entries, bool enabled);

// Lets a document's views close: every view is asked first (a refusal vetoes
// a vetoable event and nothing closes), then the views are deleted. True when
// they closed.
bool CloseDocumentViews(wxDocument* document, wxCloseEvent& event);

class CTwoPanes : public CTwoPaneHost {
 public:
  CTwoPanes(wxFrame* frame, COrviskFrame* framePart);
  virtual ~CTwoPanes();

  // The icon of a shown viewer; nothing here, the child frame restores its
  // own.
  virtual void SetIcon(const wxIcon& icon);
  // The frame's title for a pane's title text (the single-window frame adds
  // its own title, the child frame takes the text).
  void SetPaneTitle(const wxString& title) override;

  // Puts the frame part's keys on the frame (none while the panel has its
  // accelerators off).
  virtual void ApplyAccelerators();

  // Second-stage set-up after the frame's XRC content is loaded.
  bool Create();
  wxMenuBar* CreateMenuBar();
  void InstallMenuBar();
  void FillFavoritesMenu(wxMenuBar* bar);
  void RebuildFavoritesMenu();
  void LoadLayout();
  void SaveLayout();
  void Notify(int code, long a, long b) override;

  bool HasViewer() const override { return m_viewerPanel && m_viewerPanel->IsViewerShown(); }
  int IndexOfPane(const wxWindow* pane) const override;
  void EnableAccelerators(bool enable) override;
  const wxArrayString& GetDriveRoots() const override;
  CFilePane* GetActiveFilePane() const override;
  wxDocument* GetActivePaneDocument() const override;
  CPane* GetActivePane() const;
  PaneView* GetActivePaneView() const;
  wxString GetActivePanePath() const;
  void ForwardToPanel(const wxString& title) { SetPaneTitle(title); }

  // Shows an internal viewer inside the frame; 1 when shown, else the
  // value of the viewer's key-bar creation. A read-only mode of 2 leaves the
  // document's mode alone.
  int ShowViewer(int readOnlyMode, wxViewerWindow* viewer, int border) override;
  // Closes a shown viewer instead of the frame; otherwise the exit question
  // (unless forced) and the active pane document's views.
  bool CanClose(wxCloseEvent& event, bool force);
  // Escape and Tab for the frame; true when consumed.
  bool OnCharHook(wxKeyEvent& event);
  bool OnTabKey(wxKeyEvent& event);

  bool RouteToPrompt(wxEvent& event);
  bool RouteToViewer(wxEvent& event);
  bool RouteCommand(wxEvent& event);

  // A stream in the hex viewer placed in this frame (through the viewer
  // services, when installed); on success the pointer is empty.
  bool OpenHexViewer(const wxString& fileName, std::unique_ptr<wxInputStream>& stream,
                     const ViewerFileInfo* info);
  wxWindow* GetViewerParent() const override;

  CPanel* GetPanel() const { return m_panel; }
  CViewerPanel* GetViewerPanel() const { return m_viewerPanel; }
  COrviskFrame* GetFramePart() const { return m_framePart; }
  void SetFramePart(COrviskFrame* framePart) { m_framePart = framePart; }
  wxFrame* GetMenuOwner() const override { return m_menuOwner; }
  wxFrame* GetChildRoot() const { return m_childRoot; }

 protected:
  COrviskFrame* m_framePart;
  wxFrame* m_menuOwner;
  wxFrame* m_childRoot;
  CPanel* m_panel = nullptr;
  CViewerPanel* m_viewerPanel = nullptr;

 private:
  CTwoPanes(const CTwoPanes&) = delete;
  CTwoPanes& operator=(const CTwoPanes&) = delete;
};
