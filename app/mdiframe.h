// The default main window: a multiple-document frame whose client area holds
// any number of two-pane child windows and viewer child windows, painted
// with the program's name while it is empty.
//
// The desktop's own multiple-document frame is a notebook; the program uses
// the docking library's notebook frame instead, whose tabs the user can
// close, drag and split side by side, and whose empty client area the
// program paints itself.
#pragma once
#include <memory>
#include <wx/aui/tabmdi.h>
#include <wx/docview.h>

#include "app/frame.h"
#include "app/twopanes.h"

class CMDIChild;
class wxDocManager;
class wxViewerWindow;

// Paints the empty client area: a black-to-blue gradient with the name in
// yellow outlined in blue near the bottom left. It is pushed onto the client
// window's handlers and removes itself again.
class wxMdiFace : public wxEvtHandler {
 public:
  wxMdiFace(wxWindow* client, const wxString& text);
  ~wxMdiFace() override;
  const wxString& GetText() const { return m_text; }
  // The part of the client area no shown child window hides.
  wxRegion GetOpenRegion() const;

 protected:
  void OnPaint(wxPaintEvent& event);
  void OnEraseBackground(wxEraseEvent& event);
  void OnSize(wxSizeEvent& event);

 private:
  wxWindow* m_client;
  wxString m_text;
};

// The drawing of the face, on any device context of the given size; the
// name is left out when it would fall outside the visible region (if given).
void DrawMdiFace(wxDC& dc, const wxSize& size, const wxString& text,
                 const wxRegion* visible = nullptr);

typedef wxDocParentFrameAny<wxAuiMDIParentFrame> CMDIFrameBase;

class CMDIFrame : public CMDIFrameBase, public COrviskFrame {
 public:
  CMDIFrame();
  ~CMDIFrame() override;

  bool Create(wxDocManager* docManager);
  wxMenuBar* CreateMenuBar();
  // The frame's own keys (help, open, mount, new window, new text file,
  // exit, full screen, about, options, the companion tools).
  void AddFrameAccelerators(wxAcceleratorArray& entries);
  // Besides a bar given to show, the docking frame passes the bar it kept
  // aside (or the shown one, or none) when it means the frame's own: that
  // is made here the first time it is shown, as while a child is active
  // the child's bar is the one shown.
  void SetMenuBar(wxMenuBar* menuBar) override;
  // The frame's own bar; null until it has been needed.
  wxMenuBar* GetOwnMenuBar() const { return m_ownBar; }
  // While one lives, an active child replacing its bar: the frame's own bar
  // is not put back in between.
  class ChildBarSwap {
   public:
    explicit ChildBarSwap(wxAuiMDIParentFrame* parent);
    ~ChildBarSwap();
    ChildBarSwap(const ChildBarSwap&) = delete;
    ChildBarSwap& operator=(const ChildBarSwap&) = delete;

   private:
    CMDIFrame* m_frame;
    bool m_was = false;
  };
  bool Show(bool show = true) override;
  bool Layout() override;
  // A new two-pane child; null when it could not be made.
  CMDIChild* NewChild();
  void NewWindow() override;
  CMDIChild* GetActiveTwoPaneChild() const;

  // The frame's dispatch: the active child's viewer, the frame's command
  // handler, the active child's two panes, then the document manager, the
  // frame's own table and the application.
  bool ProcessEvent(wxEvent& event) override;

 protected:
  bool TryBefore(wxEvent& event) override;

  void OnCharHook(wxKeyEvent& event);
  void OnClose(wxCloseEvent& event);
  void OnSize(wxSizeEvent& event);
  void OnActivate(wxActivateEvent& event);
  void OnDiskMount(wxCommandEvent& event);
  void OnNewTextFile(wxCommandEvent& event);
  void OnFrameCommand(wxCommandEvent& event);
  void OnEraseBackground(wxEraseEvent& event);

 private:
  void FitClientWindow();
  void KeepOwnBarAside();
  wxMenuBar* CreateOwnMenuBar();

  std::unique_ptr<wxMdiFace> m_face;
  wxMenuBar* m_ownBar = nullptr;
  std::unique_ptr<wxMenuBar> m_ownBarStandIn;
  bool m_swappingChildBar = false;
  // Set when the frame starts going: no bar is shown any more.
  bool m_closing = false;
  bool m_skipDocManager = false;
  // Set once the frame's own parts are going (see ProcessEvent).
  bool m_destroying = false;
};

class CMDIChild : public wxAuiMDIChildFrame, public CTwoPanes {
 public:
  CMDIChild();
  ~CMDIChild() override;

  // Loads the child window "ov_mdi" into the parent frame.
  bool Create(CMDIFrame* parent);
  void SetIcon(const wxIcon& icon) override;
  void SetTitle(const wxString& title) override;
  void SetPaneTitle(const wxString& title) override { SetTitle(title); }
  bool Show(bool show = true) override;
  void SetMenuBar(wxMenuBar* menuBar) override;
  void ApplyAccelerators() override;
  // A child frame is a page inside its parent, not a GTK window: the
  // toolkit's top-level handling of the realized widget would ask GTK for
  // the window's resize grip of a widget that has none (a GTK critical at
  // every start). Only the plain window's handling applies.
  void GTKHandleRealized() override { wxWindow::GTKHandleRealized(); }

  // The close handling of the child (also run by wxID_CLOSE): a shown
  // viewer closes and the child stays; otherwise the panes' documents close
  // and the child goes.
  void HandleClose(wxCloseEvent& event);

 protected:
  void OnClose(wxCloseEvent& event);
  void OnCloseCommand(wxCommandEvent& event);
  void OnPanelOnOff(wxCommandEvent& event);
  void OnUpdatePanelOnOff(wxUpdateUIEvent& event);
  void OnMenuOpen(wxMenuEvent& event);
  void OnActivate(wxActivateEvent& event);
  void OnIconize(wxIconizeEvent& event);
  void OnMaximize(wxMaximizeEvent& event);

 private:
  wxDECLARE_DYNAMIC_CLASS(CMDIChild);
  wxDECLARE_NO_COPY_CLASS(CMDIChild);
};

// A child window that shows one internal viewer.
class ViewerMDIChildFrame : public wxAuiMDIChildFrame {
 public:
  ViewerMDIChildFrame() = default;
  ~ViewerMDIChildFrame() override;

  bool Create(CMDIFrame* parent);
  void SetViewer(wxViewerWindow* viewer);
  void SetMenuBar(wxMenuBar* menuBar) override;
  // As for CMDIChild: a page, not a GTK window.
  void GTKHandleRealized() override { wxWindow::GTKHandleRealized(); }
  wxDocument* GetViewerDocument() const { return m_document; }
  // What the viewer router places its viewer through, in a frame without
  // panes (app/viewerhost.cpp): the viewer is made in this frame and
  // shown in it; no pane, no drive bar, no pane document.
  CTwoPaneHost* GetViewerHost() { return &m_host; }
  static ViewerMDIChildFrame* FromHost(CTwoPaneHost* host);

 protected:
  bool TryAfter(wxEvent& event) override;
  void OnClose(wxCloseEvent& event);
  void OnUpdateHexView(wxUpdateUIEvent& event);
  // Open Recent of the viewer's menu: its own template's list, not the
  // document manager's that the parent frame would take it from.
  void OnRecentFile(wxCommandEvent& event);

 private:
  class Host : public CTwoPaneHost {
   public:
    explicit Host(ViewerMDIChildFrame* frame) : m_frame(frame) {}
    void Notify(int code, long a, long b) override;
    wxFrame* GetMenuOwner() const override;
    bool HasViewer() const override;
    int IndexOfPane(const wxWindow* pane) const override;
    void EnableAccelerators(bool enable) override;
    const wxArrayString& GetDriveRoots() const override;
    void SetPaneTitle(const wxString& title) override;
    CFilePane* GetActiveFilePane() const override;
    wxDocument* GetActivePaneDocument() const override;
    int ShowViewer(int readOnlyMode, wxViewerWindow* viewer, int border) override;
    wxWindow* GetViewerParent() const override;
    ViewerMDIChildFrame* m_frame;
  };
  wxDocument* m_document = nullptr;
  wxViewerWindow* m_viewer = nullptr;
  Host m_host{this};
};

// The art provider's folder icon as the frame's icon (the children's icon).
void SetFolderIcon(wxTopLevelWindow* frame);
