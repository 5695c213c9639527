// The single-window main frame (started with "sdi"): one frame that holds
// the two-pane panel and, in the same place, the viewer panel, which shows an
// internal viewer instead of the panes until the viewer is closed.
#pragma once
#include <wx/docview.h>

#include "app/frame.h"
#include "app/twopanes.h"

// Something that holds a title text.
class wxTitleClass {
 public:
  virtual ~wxTitleClass() {}
  virtual void SetTitle(const wxString& title) { m_title = title; }
  virtual wxString GetTitle() const { return m_title; }

 protected:
  wxString m_title;
};

class CSDIFrame : public wxDocParentFrame,
                  public COrviskFrame,
                  public CTwoPanes,
                  public wxTitleClass {
 public:
  CSDIFrame();
  ~CSDIFrame() override;

  // Loads "ov_frame" into this frame and sets it up; false (and nothing
  // else) when the frame cannot be loaded.
  bool Create(wxDocManager* docManager, const wxString& title);

  void SetMenuBar(wxMenuBar* menuBar) override;
  bool Show(bool show = true) override;
  // "<text> - <application title>".
  void SetTitle(const wxString& text) override;
  wxString GetTitle() const override { return wxDocParentFrame::GetTitle(); }
  void SetPaneTitle(const wxString& title) override { SetTitle(title); }
  // The viewer's icon: nothing here.
  void SetIcon(const wxIcon&) override {}
  void NewWindow() override { COrviskFrame::NewWindow(); }
  void ApplyAccelerators() override;
  const wxString& GetAppTitleText() const { return m_appTitle; }

  bool ProcessEvent(wxEvent& event) override;

  // The close handling (also run by wxID_CLOSE).
  void HandleClose(wxCloseEvent& event);

 protected:
  bool TryBefore(wxEvent& event) override;
  bool TryAfter(wxEvent& event) override;

  void OnUpdatePanelOnOff(wxUpdateUIEvent& event);
  void OnCharHook(wxKeyEvent& event);
  void OnSetFocus(wxFocusEvent& event);
  void OnActivate(wxActivateEvent& event);
  void OnClose(wxCloseEvent& event);
  void OnCloseCommand(wxCommandEvent& event);

 private:
  wxString m_appTitle;
  bool m_ownTableOnly = false;
  // Set once the frame's own parts are going: events that arrive while the
  // bases are destroyed get the plain frame's handling only.
  bool m_destroying = false;

  wxDECLARE_DYNAMIC_CLASS_NO_COPY(CSDIFrame);
};
