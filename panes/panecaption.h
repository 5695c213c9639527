// The caption bar above a pane's view: the folder path coloured like a
// window title (active or inactive), with up to three small buttons at its
// right end (the pane menu, maximize/restore of the other pane, close). The
// path is a row of links while it fits: pointing at a part underlines it and
// shows a hand, and a click opens that folder. A click elsewhere activates
// the pane, or opens the drive chooser on the active pane; a right click
// offers to copy the folder path.
#pragma once

#include <wx/arrstr.h>
#include <wx/control.h>
#include <wx/string.h>
#include <wx/xrc/xmlres.h>

#include "helpers/cachedlook.h"

// What the caption needs from its pane. The pane implements it.
class CPaneCaptionOwner {
 public:
  virtual ~CPaneCaptionOwner() = default;
  virtual bool IsActivePane() const = 0;
  virtual bool IsQuickView() const = 0;
  // There is an other pane, and whether it is shown.
  virtual bool HasOtherPane() const = 0;
  virtual bool IsOtherPaneShown() const = 0;
  // Opens the folder in the pane (recording the folder left in the history).
  virtual void OpenCaptionFolder(const wxString& path) = 0;
  // The pane's drive chooser; after a choice the pane takes the focus.
  virtual void ChooseDriveFromCaption() = 0;
  // Leaves the quick view (the view-mode command with "mode_quick").
  virtual void LeaveQuickViewFromCaption() = 0;
  // The pane takes the focus; with activate also activated (quick view).
  virtual void FocusFromCaption(bool activate) = 0;
  // The pane's window: commands of the buttons are posted there.
  virtual wxWindow* GetCaptionCommandWindow() = 0;
};

// Splits a caption text into its path parts: the root part (a "/", a drive
// letter with colon and separator, or a share prefix) is part 0; the rest is
// split after every '/' and '\' (the separator stays with its part). A text
// without a root part has no parts. Joining parts 0 to n gives the text's
// first characters.
wxArrayString SplitCaptionPath(const wxString& text);
// The folder a click on part `hot` opens: the parts up to it, without the
// trailing separators unless that is a root of its own.
wxString CaptionPartTarget(const wxArrayString& parts, int hot);

// A control of our own rather than the toolkit's static text: the desktop's
// labels cannot be painted over, and the caption draws its links, underline
// and buttons itself. Resources name it "CPaneCaption" (RegisterPaneXmlHandlers).
// The look is kept: sizing, fitting and pointing measure the text through a
// drawing context each time.
class CPaneCaption : public CCachedLook<wxControl> {
 public:
  enum { BUTTON_SIZE = 16 };

  CPaneCaption();
  CPaneCaption(wxWindow* parent, wxWindowID id, const wxString& label = wxString(),
               const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
               long style = wxALIGN_CENTRE_HORIZONTAL | wxBORDER_STATIC,
               const wxString& name = "caption");
  bool Create(wxWindow* parent, wxWindowID id, const wxString& label = wxString(),
              const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
              long style = wxALIGN_CENTRE_HORIZONTAL | wxBORDER_STATIC,
              const wxString& name = "caption");
  bool AcceptsFocus() const override { return false; }
  wxSize DoGetBestClientSize() const override;

  void SetPane(CPaneCaptionOwner* pane) { m_pane = pane; }
  CPaneCaptionOwner* GetPane() const { return m_pane; }

  // Shortens the text to the width (an ellipsis in the middle) and stores
  // it; an equal text changes nothing (no repaint).
  void SetLabel(const wxString& text) override;
  wxString GetLabel() const override { return m_text; }
  // The whole text as last given (the tool tip of a text that does not fit).
  const wxString& GetFullText() const { return m_fullText; }
  void SetActiveColours(bool refresh);
  // Below the left edge of the drop-down button: where the pane menu opens.
  wxPoint GetMenuButtonPoint() const;
  void UpdateToolTip();

  // ---- geometry and state (tests and the pane read them) ----
  wxRect GetTextRect() const;
  int GetButtonCount() const;
  // Left edge of button i (0 drop-down, 1 maximize, 2 close) among those
  // shown, -1 when it is not shown.
  int GetButtonLeft(int button) const;
  bool TextFits() const;
  int GetHotPart() const { return m_hot; }
  const wxArrayString& GetParts() const { return m_parts; }
  // Sets the hot part for the point; true when the point is over the text.
  bool HitTest(const wxPoint& point);
  int GetRepaintCount() const { return m_repaints; }
  // Glyph of the maximize button now: 1 (maximize) or 2 (restore).
  int GetMaximizeGlyph() const;
  // What a left click at the point does (see OnLeftDown); for tests.
  void ClickAt(const wxPoint& point);
  // Paints the caption (buttons, text, the hot part's underline) on the DC.
  void Draw(wxDC& dc);

 protected:
  void OnPaint(wxPaintEvent& event);
  void OnEraseBackground(wxEraseEvent& event) { (void)event; }
  void OnLeftDown(wxMouseEvent& event);
  void OnLeftDClick(wxMouseEvent& event);
  void OnMotion(wxMouseEvent& event);
  void OnLeave(wxMouseEvent& event);
  void OnSetCursor(wxSetCursorEvent& event);
  void OnContextMenu(wxContextMenuEvent& event);
  void OnSize(wxSizeEvent& event);
  void Repaint();
  wxRect GetTextExtentRect() const;
  // The button under x, -1 none.
  int ButtonAt(int x) const;

  CPaneCaptionOwner* m_pane = nullptr;
  wxString m_text;
  wxString m_fullText;
  int m_hot = -1;
  wxArrayString m_parts;
  bool m_dropDownButton = true;
  bool m_maximizeButton = true;
  bool m_closeButton = true;
  int m_repaints = 0;

 private:
  wxDECLARE_DYNAMIC_CLASS(CPaneCaption);
  wxDECLARE_EVENT_TABLE();
};

// Resources create the caption by its class name "CPaneCaption".
class CPaneCaptionXmlHandler : public wxXmlResourceHandler {
 public:
  CPaneCaptionXmlHandler();
  wxObject* DoCreateResource() override;
  bool CanHandle(wxXmlNode* node) override;
};
// Installs the handlers of the pane's own controls (lists and caption) once.
void RegisterPaneXmlHandlers();
