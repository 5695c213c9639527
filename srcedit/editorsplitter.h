// A split button: a small handle at the end of a scroll bar that paints
// itself (a raised bevel); pressing it starts the drag of a split.
class wxSourceEditorSplitButton : public wxWindow {
 public:
  wxSourceEditorSplitButton(wxWindow* parent, wxWindowID id);

 private:
  void OnPaint(wxPaintEvent& event);
};

// One page of the editor window: a splitter that shows one document in one
// editor or, split, in two editors that are two views of the same document.
// Unsplit it lays out its editor itself, with scroll bars of its own that
// carry a small split button at their ends: dragging the button beside the
// horizontal bar into the text splits the view left and right there, the one
// above the vertical bar splits it into an upper and a lower view.
#pragma once

#include <wx/fdrepdlg.h>
#include <wx/scrolbar.h>
#include <wx/splitter.h>

#include "srcedit/editoroptions.h"
#include "srcedit/finddialog.h"

class wxMenu;
class wxMenuBar;
class wxToolBar;
class wxSourceEditor;

// A scroll bar that hides itself while everything it scrolls fits, and has
// its splitter lay out the editor again when it does.
class wxSourceEditorScrollBar : public wxScrollBar {
 public:
  wxSourceEditorScrollBar() = default;
  wxSourceEditorScrollBar(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                          long style, const wxString& name)
      : wxScrollBar(parent, id, pos, size, style, wxDefaultValidator, name) {}

  void SetScrollbar(int position, int thumbSize, int range, int pageSize,
                    bool refresh = true) override;
  // Shown while there is more to scroll than shows. The editor sets the bar
  // up while it paints, so the change of layout waits until it has painted.
  void UpdateVisibility();

 private:
  void ApplyVisibility();
  bool m_visibilityPending = false;
  wxDECLARE_DYNAMIC_CLASS_NO_COPY(wxSourceEditorScrollBar);
};

class wxSourceEditorSplitter : public wxSplitterWindow, public CSourceEditorHolder {
 public:
  wxSourceEditorSplitter() = default;
  wxSourceEditorSplitter(wxWindow* parent, wxWindowID id = wxID_ANY,
                         const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                         long style = wxSP_3D, const wxString& name = "wxSourceEditorSplitter");
  ~wxSourceEditorSplitter() override;

  // Sends the splitter-ready event to the parent once the window exists.
  bool Create(wxWindow* parent, wxWindowID id = wxID_ANY, const wxPoint& pos = wxDefaultPosition,
              const wxSize& size = wxDefaultSize, long style = wxSP_3D,
              const wxString& name = "wxSourceEditorSplitter");
  bool Destroy() override;

  // Takes the options and, unless they say the caller gives it, makes the
  // first editor; builds the shared splitter pop-up when asked and absent.
  virtual void AdoptOptions(const wxSourceEditorOptions& options);
  const wxSourceEditorOptions& GetOptions() const { return m_options; }

  // Split and unsplit always work on the splitter's own editors; sash
  // position 0 lets the toolkit choose. False without a first editor.
  using wxSplitterWindow::SplitHorizontally;
  using wxSplitterWindow::SplitVertically;
  virtual bool SplitVertically(int sashPosition = 0);
  virtual bool SplitHorizontally(int sashPosition = 0);
  virtual bool Unsplit();

  virtual void RefreshAllCommandStates();
  virtual void RefreshCommandStates(wxMenu* menu, wxMenuBar* menuBar, wxToolBar* toolBar);
  // Unsplit (224), split horizontally (225) and vertically (226).
  virtual bool HandleMenuCommand(wxCommandEvent& event);
  // An editor for this splitter: one a parent supplies through the
  // need-editor event, else a second view of the first editor's document,
  // else a new editor given the splitter's options.
  virtual wxSourceEditor* CreateEditor(wxWindowID id = wxID_ANY);
  // The splitter's own scroll bars and split buttons (option bit 4).
  virtual void SetUseSplitScrollbars(bool use);

  // The current editor: the second view when it has the focus last, else the first.
  wxSourceEditor* GetEditor() const;
  wxSourceEditor* GetEditor1() const { return m_editor1; }
  wxSourceEditor* GetEditor2() const { return m_editor2; }
  // Makes a child editor of this splitter its first editor (the old one is destroyed).
  void SetEditor(wxSourceEditor* editor);
  void SetSendEvents(bool send);

  // Outside a notebook a find dialog belongs to the splitter and searches its document.
  wxSourceEditor* GetHeldEditor() override { return GetEditor(); }
  bool SearchesAllDocuments() const override { return false; }

  wxSourceEditorScrollBar* GetVerticalBar() const { return m_vScrollBar; }
  wxSourceEditorScrollBar* GetHorizontalBar() const { return m_hScrollBar; }
  wxWindow* GetSplitButton(int mode) const { return mode == 2 ? m_vSplitButton : m_hSplitButton; }
  // The layout of the unsplit editor with the bars and the buttons.
  void SizeEditorAndBars();
  // Mode 2: strictly between the rectangle's left and right; 1: top and bottom.
  static bool IsInSplitRange(const wxPoint& point, const wxRect& rect, int mode);
  // While a split button is dragged: 2 or 1; else 0.
  int GetDragMode() const { return m_dragMode; }

 protected:
  void OnUnsplit(wxWindow* removed) override;
  void SizeWindows() override;
  bool DoSplit(wxSplitMode mode, int sashPosition);
  void PaintScrollCorner(wxDC& dc);
  void DrawTracker(const wxPoint& point, const wxRect& editorRect);
  void EraseTracker();
  void EndDrag();

  void OnRightUp(wxMouseEvent& event);
  void OnMenu(wxCommandEvent& event);
  void OnFocusEvent(wxCommandEvent& event);
  void OnSplitButton(wxCommandEvent& event);
  void OnSplitButtonDown(wxMouseEvent& event);
  void OnFindReplace(wxFindDialogEvent& event);
  void OnScroll(wxScrollEvent& event);
  void OnPaint(wxPaintEvent& event);
  void OnSize(wxSizeEvent& event);
  void OnMouse(wxMouseEvent& event);
  void OnCaptureLost(wxMouseCaptureLostEvent& event);

  wxSourceEditorOptions m_options;
  bool m_resplitting = false;
  bool m_firstIsCurrent = true;
  wxSourceEditor* m_editor1 = nullptr;
  wxSourceEditor* m_editor2 = nullptr;
  wxSourceEditorScrollBar* m_vScrollBar = nullptr;
  wxSourceEditorScrollBar* m_hScrollBar = nullptr;
  wxWindow* m_vSplitButton = nullptr;  // id 2256, beside the horizontal bar
  wxWindow* m_hSplitButton = nullptr;  // id 2257, above the vertical bar
  int m_dragMode = 0;
  wxPoint m_lastTracker = wxPoint(-10, -10);
  int m_savedCaretPeriod = -1;
  // The tracking line: a thin child window over the editor, which paints
  // itself. GTK 3 has no inverted drawing on a client context that could
  // draw the line and erase it again.
  wxWindow* m_tracker = nullptr;
  int m_menuDepth = 0, m_commandDepth = 0, m_findDepth = 0, m_scrollDepth = 0;

 private:
  wxDECLARE_DYNAMIC_CLASS_NO_COPY(wxSourceEditorSplitter);
  wxDECLARE_EVENT_TABLE();
};
