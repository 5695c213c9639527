// The editor splitter: one document in one editor or two views, its own
// scroll bars with split buttons, and the drag of a split button.
#include "srcedit/editorsplitter.h"

#include <wx/dcclient.h>
#include <wx/renderer.h>
#include <wx/settings.h>

#include <algorithm>
#include <wx/fdrepdlg.h>
#include <wx/menu.h>

#include "srcedit/commandids.h"
#include "srcedit/findreplacedata.h"
#include "srcedit/menumanager.h"
#include "srcedit/sourceeditor.h"

wxIMPLEMENT_DYNAMIC_CLASS(wxSourceEditorScrollBar, wxScrollBar);
wxIMPLEMENT_DYNAMIC_CLASS(wxSourceEditorSplitter, wxSplitterWindow);

namespace {

// Raises a counter for as long as it lives.
struct SplitterDepth {
  // The destructor lowers the counter on every way out of a handler, early returns included. The
  // handlers below refuse a call that arrives while their counter is above zero.
  explicit SplitterDepth(int& counter) : m_counter(counter) { ++m_counter; }
  ~SplitterDepth() { --m_counter; }
  int& m_counter;
};

}  // namespace

// --- scroll bar ---

void wxSourceEditorScrollBar::SetScrollbar(int position, int thumbSize, int range, int pageSize,
                                           bool refresh) {
  // The base class must store the new thumb and range first, because UpdateVisibility reads them
  // back from the bar.
  wxScrollBar::SetScrollbar(position, thumbSize, range, pageSize, refresh);
  UpdateVisibility();
}

// Compares the wanted state with the shown one and only queues the change. A thumb of 40 in a
// range of 100 wants the bar shown, a thumb of 100 in a range of 100 wants it hidden. A bar whose
// parent is not this splitter keeps its visibility.
void wxSourceEditorScrollBar::UpdateVisibility() {
  if (!dynamic_cast<wxSourceEditorSplitter*>(GetParent())) return;
  const bool show = GetThumbSize() < GetRange();
  if (show == IsShown() || m_visibilityPending) return;
  // While the flag is set further calls return early, so many SetScrollbar calls in one paint
  // queue a single ApplyVisibility.
  m_visibilityPending = true;
  CallAfter(&wxSourceEditorScrollBar::ApplyVisibility);
}

// Works the state out again instead of taking it from the queued call, since thumb and range may
// have changed in between. The flag is cleared first, so that a SetScrollbar call caused by the
// new layout can queue the next change.
void wxSourceEditorScrollBar::ApplyVisibility() {
  m_visibilityPending = false;
  auto* splitter = dynamic_cast<wxSourceEditorSplitter*>(GetParent());
  const bool show = GetThumbSize() < GetRange();
  if (!splitter || show == IsShown()) return;
  Show(show);
  splitter->SizeEditorAndBars();
}

// --- split button ---

wxSourceEditorSplitButton::wxSourceEditorSplitButton(wxWindow* parent, wxWindowID id)
    : wxWindow(parent, id, wxDefaultPosition, wxSize(6, 6), wxBORDER_NONE, "button") {
  // With this style the system does not erase the background, so OnPaint has to cover the whole
  // client area, which its filled rectangle does.
  SetBackgroundStyle(wxBG_STYLE_PAINT);
  Bind(wxEVT_PAINT, &wxSourceEditorSplitButton::OnPaint, this);
}

void wxSourceEditorSplitButton::OnPaint(wxPaintEvent&) {
  wxPaintDC dc(this);
  const wxRect rect(GetClientSize());
  dc.SetPen(*wxTRANSPARENT_PEN);
  // Darker than the scroll bars beside it, so that the handle is seen.
  dc.SetBrush(wxBrush(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNSHADOW)));
  dc.DrawRectangle(rect);
  // A raised edge: light above and left, shadow below and right.
  dc.SetPen(wxPen(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNHIGHLIGHT)));
  dc.DrawLine(rect.GetLeft(), rect.GetTop(), rect.GetRight(), rect.GetTop());
  dc.DrawLine(rect.GetLeft(), rect.GetTop(), rect.GetLeft(), rect.GetBottom());
  dc.SetPen(wxPen(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNSHADOW)));
  // DrawLine leaves out its end point. The extra 1 makes this line cover the lower right corner:
  // in a 6 by 6 button it runs over x 0 to 5.
  dc.DrawLine(rect.GetLeft(), rect.GetBottom(), rect.GetRight() + 1, rect.GetBottom());
  dc.DrawLine(rect.GetRight(), rect.GetTop(), rect.GetRight(), rect.GetBottom());
}

// --- splitter ---

wxBEGIN_EVENT_TABLE(wxSourceEditorSplitter, wxSplitterWindow)
  EVT_RIGHT_UP(wxSourceEditorSplitter::OnRightUp)
  EVT_MENU_RANGE(ID_SREDIT_UNSPLIT, ID_SREDIT_SPLIT_VERTICAL, wxSourceEditorSplitter::OnMenu)
  EVT_COMMAND(wxID_ANY, wxEVT_SREDIT_FOCUS, wxSourceEditorSplitter::OnFocusEvent)
  EVT_COMMAND(wxID_ANY, wxEVT_SREDIT_SPLIT_BUTTON, wxSourceEditorSplitter::OnSplitButton)
  EVT_FIND(wxID_ANY, wxSourceEditorSplitter::OnFindReplace)
  EVT_FIND_NEXT(wxID_ANY, wxSourceEditorSplitter::OnFindReplace)
  EVT_FIND_REPLACE(wxID_ANY, wxSourceEditorSplitter::OnFindReplace)
  EVT_FIND_REPLACE_ALL(wxID_ANY, wxSourceEditorSplitter::OnFindReplace)
  EVT_FIND_CLOSE(wxID_ANY, wxSourceEditorSplitter::OnFindReplace)
  EVT_SCROLL(wxSourceEditorSplitter::OnScroll)
  EVT_PAINT(wxSourceEditorSplitter::OnPaint)
  EVT_SIZE(wxSourceEditorSplitter::OnSize)
  EVT_MOUSE_EVENTS(wxSourceEditorSplitter::OnMouse)
  EVT_MOUSE_CAPTURE_LOST(wxSourceEditorSplitter::OnCaptureLost)
wxEND_EVENT_TABLE()

wxSourceEditorSplitter::wxSourceEditorSplitter(wxWindow* parent, wxWindowID id, const wxPoint& pos,
                                               const wxSize& size, long style,
                                               const wxString& name) {
  // The ready event goes out from inside this constructor, so a handler of the parent meets the
  // object before any derived class has been constructed.
  Create(parent, id, pos, size, style, name);
}

// The bars are taken off the first editor while both still exist. Left to the base class, the
// child windows would go one by one and the editor could hold a bar that is already gone.
wxSourceEditorSplitter::~wxSourceEditorSplitter() {
  if (m_editor1 && m_vScrollBar) SetUseSplitScrollbars(false);
  SetSendEvents(false);
}

// The ready event is processed synchronously: whatever the parent's handler does to the splitter
// is done before Create returns. A failed base Create sends nothing.
bool wxSourceEditorSplitter::Create(wxWindow* parent, wxWindowID id, const wxPoint& pos,
                                    const wxSize& size, long style, const wxString& name) {
  if (!wxSplitterWindow::Create(parent, id, pos, size, style, name)) return false;
  wxCommandEvent event(wxEVT_SREDIT_SPLITTER_READY, GetId());
  event.SetEventObject(this);
  if (parent) parent->GetEventHandler()->ProcessEvent(event);
  return true;
}

bool wxSourceEditorSplitter::Destroy() {
  SetSendEvents(false);
  return wxSplitterWindow::Destroy();
}

void wxSourceEditorSplitter::SetSendEvents(bool send) {
  if (m_editor1) m_editor1->SetSendEvents(send);
  if (m_editor2) m_editor2->SetSendEvents(send);
}

// Called again, this replaces the first editor. CreateEditor then returns a twin on the same
// document, and SetEditor destroys the old editor and puts the twin in its place. A null from
// CreateEditor changes nothing, because SetEditor ignores it.
void wxSourceEditorSplitter::AdoptOptions(const wxSourceEditorOptions& options) {
  if (!m_options.IsSameAs(options)) m_options = options;
  // The pop-up menu is built when first opened.
  if (!m_options.HasSplitterOption(STE_SPLITTER_NO_EDITOR)) SetEditor(CreateEditor(wxID_ANY));
}

// Null until a first editor is set. Without a second editor the flag does not matter.
wxSourceEditor* wxSourceEditorSplitter::GetEditor() const {
  return m_editor2 && !m_firstIsCurrent ? m_editor2 : m_editor1;
}

// Asks through the event first, then makes a twin of the first editor, then a fresh editor. The
// caller must cope with null: a supplied editor that is not a child of this splitter is refused,
// without falling back to the other two ways.
wxSourceEditor* wxSourceEditorSplitter::CreateEditor(wxWindowID id) {
  wxCommandEvent need(wxEVT_SREDIT_NEED_EDITOR, GetId());
  // The event object carries the question and the answer. It starts as the splitter, which is no
  // editor, so an event nobody answers fails the cast below and creation goes on here.
  need.SetEventObject(this);
  need.SetInt(id);
  GetEventHandler()->ProcessEvent(need);
  if (auto* supplied = dynamic_cast<wxSourceEditor*>(need.GetEventObject()))
    return supplied->GetParent() == this ? supplied : nullptr;
  // Made at a size its scroll bars fit in: GTK lays a new window out at the
  // size it is made with before the splitter gives it its place.
  const wxSize client = GetClientSize();
  // A client area of 0 by 0 gives 100 by 100, one of 640 by 480 is used as it is.
  const wxSize size(std::max(client.x, 100), std::max(client.y, 100));
  if (m_editor1) {
    wxSourceEditor* twin =
        m_editor1->MakeTwinEditor(this, id, wxDefaultPosition, size, 0, "wxSourceEditor");
    if (twin) twin->ShareDocumentOf(m_editor1);
    return twin;
  }
  auto* editor = new wxSourceEditor(this, id, wxDefaultPosition, size, 0, "wxSourceEditor");
  editor->AdoptOptions(m_options);
  return editor;
}

// Takes only a child of this splitter and leaves everything as it was otherwise. A split is undone
// first, which leaves a single old editor to replace.
void wxSourceEditorSplitter::SetEditor(wxSourceEditor* editor) {
  if (!editor || editor->GetParent() != this) return;
  if (IsSplit()) Unsplit();
  if (m_editor1) {
    // Must run while m_editor1 is still the old editor, since the bars are detached from whatever
    // m_editor1 points to. It also clears m_vScrollBar, without which the call with true below
    // would return early and leave the new editor without bars.
    SetUseSplitScrollbars(false);
    m_editor1->Destroy();
  }
  m_editor1 = editor;
  m_firstIsCurrent = true;
  Initialize(editor);
  SetUseSplitScrollbars(true);
  SizeWindows();
}

// --- split and unsplit ---

bool wxSourceEditorSplitter::SplitVertically(int sashPosition) {
  return DoSplit(wxSPLIT_VERTICAL, sashPosition);
}

bool wxSourceEditorSplitter::SplitHorizontally(int sashPosition) {
  return DoSplit(wxSPLIT_HORIZONTAL, sashPosition);
}

// The base class calls OnUnsplit, which destroys the second editor and restores the unsplit
// layout. False means there was no second editor.
bool wxSourceEditorSplitter::Unsplit() {
  return m_editor2 ? wxSplitterWindow::Unsplit(m_editor2) : false;
}

// Serves a first split and a change of direction alike. In the second case the existing second
// editor is kept and only the panes are arranged anew.
bool wxSourceEditorSplitter::DoSplit(wxSplitMode mode, int sashPosition) {
  if (!m_editor1) return false;
  if (IsSplit()) {
    // The flag makes OnUnsplit stop before it destroys the second editor. The base class hides a
    // removed pane, hence the Show afterwards.
    m_resplitting = true;
    wxSplitterWindow::Unsplit(m_editor2);
    m_resplitting = false;
    m_editor2->Show();
  }
  if (!m_editor2) {
    wxSourceEditor* editor = CreateEditor(wxID_ANY);
    if (!editor) return false;
    // CreateEditor is virtual, so an override may return an editor with another parent, which the
    // splitter could not hold as a pane.
    if (editor->GetParent() != this) {
      editor->Destroy();
      return false;
    }
    m_editor2 = editor;
    // A twin shares the document already. An editor supplied through the event may not, and both
    // panes have to show the same text.
    m_editor2->ShareDocumentOf(m_editor1);
  }
  // Read before the panes change size, which can scroll the first view.
  const int firstLine = m_editor1->GetFirstVisibleLine();
  // The splitter's own bars belong to the unsplit layout only. OnUnsplit makes them again.
  SetUseSplitScrollbars(false);
  const bool done = mode == wxSPLIT_VERTICAL
                        ? wxSplitterWindow::SplitVertically(m_editor1, m_editor2, sashPosition)
                        : wxSplitterWindow::SplitHorizontally(m_editor1, m_editor2, sashPosition);
  RefreshAllCommandStates();
  m_editor2->GotoPos(m_editor1->GetCurrentPos());
  // Once the views have their new sizes: the control keeps its caret in view
  // as it is resized, which would scroll the line away again.
  CallAfter([this, firstLine] {
    // The members are read when the queued call runs. If the view was unsplit in the meantime
    // m_editor2 is null and is passed over.
    for (wxSourceEditor* editor : {m_editor1, m_editor2})
      if (editor) editor->SetFirstVisibleLine(firstLine);
  });
  return done;
}

// Called by the base class for each unsplit, whichever pane goes. The editor that stays becomes
// the first one and takes over the caret of the view used last: with the second view current at
// position 120 and the first at 10, the first editor moves to 120.
void wxSourceEditorSplitter::OnUnsplit(wxWindow* removed) {
  // Read before anything is destroyed, since GetEditor chooses between the two pointers changed
  // below.
  wxSourceEditor* current = GetEditor();
  const int caret = current ? current->GetCurrentPos() : 0;
  wxSplitterWindow::OnUnsplit(removed);
  // DoSplit is only turning the panes round and needs both editors alive.
  if (m_resplitting) return;
  // The first pane went, so the second editor moves up into m_editor1. The rest of the class
  // relies on m_editor1 being the one that exists while unsplit.
  if (removed == m_editor1 && m_editor2) {
    m_editor1->Destroy();
    m_editor1 = m_editor2;
  } else if (m_editor2) {
    m_editor2->Destroy();
  }
  m_editor2 = nullptr;
  m_firstIsCurrent = true;
  if (!m_editor1) return;
  if (m_editor1->GetCurrentPos() != caret) m_editor1->GotoPos(caret);
  m_editor1->SetSTCFocus(true);
  // The split had removed the bars. They are made before SizeWindows, which picks its layout by
  // whether m_vScrollBar exists.
  SetUseSplitScrollbars(true);
  SizeWindows();
  RefreshAllCommandStates();
}

// --- command states and commands ---

void wxSourceEditorSplitter::RefreshAllCommandStates() {
  RefreshCommandStates(m_options.GetEditorPopupMenu(), m_options.GetMenuBar(),
                       m_options.GetToolBar());
  if (wxMenu* menu = m_options.GetNotebookPopupMenu()) RefreshCommandStates(menu, nullptr, nullptr);
  if (wxMenu* menu = m_options.GetSplitterPopupMenu()) RefreshCommandStates(menu, nullptr, nullptr);
}

// Any of the three places may be null. The loop relies on the three command ids being consecutive,
// with unsplit lowest and vertical highest.
void wxSourceEditorSplitter::RefreshCommandStates(wxMenu* menu, wxMenuBar* menuBar,
                                                  wxToolBar* toolBar) {
  if (!menu && !menuBar && !toolBar) return;
  for (int id = ID_SREDIT_UNSPLIT; id <= ID_SREDIT_SPLIT_VERTICAL; ++id)
    wxSourceEditorMenuManager::EnableCommand(menu, menuBar, toolBar, id, m_editor1 != nullptr);
  if (!m_editor1) return;
  int present = ID_SREDIT_UNSPLIT;
  if (IsSplit())
    present =
        GetSplitMode() == wxSPLIT_VERTICAL ? ID_SREDIT_SPLIT_VERTICAL : ID_SREDIT_SPLIT_HORIZONTAL;
  // Radio items: checking the present one unchecks the others.
  wxSourceEditorMenuManager::CheckCommand(menu, menuBar, toolBar, present, true);
}

// True means that the id was one of the three, not that a split took place. A command arriving
// while another is being carried out is refused with false.
bool wxSourceEditorSplitter::HandleMenuCommand(wxCommandEvent& event) {
  if (m_commandDepth > 0) return false;
  SplitterDepth depth(m_commandDepth);
  switch (event.GetId()) {
    case ID_SREDIT_UNSPLIT: Unsplit(); return true;
    case ID_SREDIT_SPLIT_HORIZONTAL: SplitHorizontally(0); return true;
    case ID_SREDIT_SPLIT_VERTICAL: SplitVertically(0); return true;
    default: return false;
  }
}

// An event that comes back while one is handled ends here without Skip, so it is not passed round
// again. Ids HandleMenuCommand refuses go on to the parent.
void wxSourceEditorSplitter::OnMenu(wxCommandEvent& event) {
  if (m_menuDepth > 0) return;
  SplitterDepth depth(m_menuDepth);
  if (!HandleMenuCommand(event)) event.Skip();
}

void wxSourceEditorSplitter::OnRightUp(wxMouseEvent& event) {
  wxMenu* menu = m_options.EnsureSplitterPopupMenu();
  if (!menu) return;
  // The menu may have just been built, and its check marks have to match the present split before
  // it opens.
  RefreshCommandStates(menu, nullptr, nullptr);
  PopupMenu(menu, event.GetPosition());
}

// Remembers the view for GetEditor. While split, any sender other than the first editor counts as
// the second view. Skip lets the windows above see the focus change too.
void wxSourceEditorSplitter::OnFocusEvent(wxCommandEvent& event) {
  m_firstIsCurrent = event.GetEventObject() == m_editor1 || !m_editor2;
  RefreshAllCommandStates();
  event.Skip();
}

void wxSourceEditorSplitter::OnFindReplace(wxFindDialogEvent& event) {
  wxSourceEditor* editor = GetEditor();
  // A search over every document, or one the editor passed on, belongs to the notebook.
  if (m_findDepth > 0 || !editor || (event.GetFlags() & SREDIT_FIND_ALLDOCS) ||
      event.GetEventObject() == m_editor1 || event.GetEventObject() == m_editor2) {
    event.Skip();
    return;
  }
  // If handling sends the same kind of event back here, the counter makes it go on to the parent
  // instead of into the editor again.
  SplitterDepth depth(m_findDepth);
  editor->HandleFindEvent(event);
}

// The bars are children of the splitter, so their events arrive here and are handed to the editor
// they scroll. An event the editor leaves unhandled travels up to its parent, this splitter, and
// the counter stops it from going round for ever.
void wxSourceEditorSplitter::OnScroll(wxScrollEvent& event) {
  if (m_scrollDepth > 0 || !m_editor1) return;
  SplitterDepth depth(m_scrollDepth);
  wxObject* from = event.GetEventObject();
  // Without the null test an event that has no sender would match bars that do not exist.
  if (from && (from == m_vScrollBar || from == m_hScrollBar))
    m_editor1->GetEventHandler()->ProcessEvent(event);
}

// --- the splitter's own scroll bars ---

void wxSourceEditorSplitter::SetUseSplitScrollbars(bool use) {
  if (!m_editor1) return;
  if (!use || !m_options.HasSplitterOption(STE_SPLITTER_SCROLLBARS)) {
    if (m_hScrollBar) {
      // The editor has to let go of a bar before the bar is destroyed.
      m_editor1->SetHScrollBar(nullptr);
      m_hScrollBar->Destroy();
    }
    if (m_vScrollBar) {
      m_editor1->SetVScrollBar(nullptr);
      m_vScrollBar->Destroy();
    }
    for (wxWindow* button : {m_hSplitButton, m_vSplitButton}) {
      if (!button) continue;
      button->Unbind(wxEVT_LEFT_DOWN, &wxSourceEditorSplitter::OnSplitButtonDown, this);
      button->Destroy();
    }
    // Null pointers switch SizeWindows and OnSize back to the base class layout.
    m_hScrollBar = m_vScrollBar = nullptr;
    m_hSplitButton = m_vSplitButton = nullptr;
    return;
  }
  if (m_vScrollBar) return;
  m_vScrollBar = new wxSourceEditorScrollBar(this, ID_SREDIT_SPLITTER_SCROLL_V, wxDefaultPosition,
                                             wxDefaultSize, wxSB_VERTICAL, "scrollBar");
  m_hScrollBar = new wxSourceEditorScrollBar(this, ID_SREDIT_SPLITTER_SCROLL_H, wxDefaultPosition,
                                             wxDefaultSize, wxSB_HORIZONTAL, "scrollBar");
  // Hidden until the editor sets them up with more to scroll than it shows.
  m_vScrollBar->Hide();
  m_hScrollBar->Hide();
  m_editor1->SetVScrollBar(m_vScrollBar);
  m_editor1->SetHScrollBar(m_hScrollBar);
  // The buttons are named after the split they make, not the bar they sit by. The horizontal one
  // lies above the vertical bar and is dragged up and down, hence its north-south cursor.
  m_hSplitButton = new wxSourceEditorSplitButton(this, ID_SREDIT_SPLIT_BUTTON_HORIZONTAL);
  m_vSplitButton = new wxSourceEditorSplitButton(this, ID_SREDIT_SPLIT_BUTTON_VERTICAL);
  m_vSplitButton->SetCursor(wxCursor(wxCURSOR_SIZEWE));
  m_hSplitButton->SetCursor(wxCursor(wxCURSOR_SIZENS));
  // Reached by the mouse only: the split commands have the keyboard.
  for (wxWindow* button : {m_hSplitButton, m_vSplitButton}) {
    button->SetCanFocus(false);
    button->Bind(wxEVT_LEFT_DOWN, &wxSourceEditorSplitter::OnSplitButtonDown, this);
  }
  m_editor1->Raise();
}

// For a client area of 400 by 300, a border of 2 and bars 16 thick, the editor gets x 2, y 2 and
// 380 by 280. The vertical bar stands at x 382, y 8, 274 high, below its button of height 6. The
// horizontal bar lies at x 2, y 282, 374 wide, with its button at x 375.
void wxSourceEditorSplitter::SizeEditorAndBars() {
  if (!m_editor1) return;
  const wxSize client = GetClientSize();
  const int W = client.x, H = client.y, B = GetBorderSize();
  // A hidden bar counts as zero wide, so the editor takes its space and its button is hidden with
  // it.
  const int VW = m_vScrollBar && m_vScrollBar->IsShown() ? m_vScrollBar->GetBestSize().x : 0;
  const int HH = m_hScrollBar && m_hScrollBar->IsShown() ? m_hScrollBar->GetBestSize().y : 0;
  const int BV = m_hSplitButton ? 6 : 0;
  const int BH = m_vSplitButton ? 6 : 0;
  // A splitter not laid out yet is too small for its bars: no window gets a
  // size below nothing (GTK refuses to lay one out).
  auto place = [](wxWindow* window, wxRect rect) {
    rect.width = std::max(rect.width, 1);
    rect.height = std::max(rect.height, 1);
    // A window already in place is left alone, which spares it a needless size event and repaint.
    if (window->GetRect() != rect) window->SetSize(rect, wxSIZE_AUTO);
  };
  if (m_vScrollBar && VW) place(m_vScrollBar, wxRect(W - VW - B, B + BV, VW, H - 2 * B - BV - HH));
  if (m_hScrollBar && HH) place(m_hScrollBar, wxRect(B, H - HH - B, W - 2 * B - BH - VW, HH));
  if (m_hSplitButton) {
    m_hSplitButton->Show(VW != 0);
    if (VW) place(m_hSplitButton, wxRect(W - VW - B, B, VW, BV));
  }
  if (m_vSplitButton) {
    m_vSplitButton->Show(HH != 0);
    if (HH) place(m_vSplitButton, wxRect(B + (W - 2 * B - BH - VW) - 1, H - HH - B, BH, HH));
  }
  place(m_editor1, wxRect(B, B, W - 2 * B - VW, H - 2 * B - HH));
  // The corner between the bars is painted at paint time.
  if (VW && HH) RefreshRect(wxRect(W - VW - B - 1, H - HH - B - 1, VW + B + 1, HH + B + 1));
}

void wxSourceEditorSplitter::SizeWindows() {
  if (m_vScrollBar && m_editor1 && !IsSplit())
    SizeEditorAndBars();
  else
    wxSplitterWindow::SizeWindows();
}

// With the bar from x 382 and y 8, 274 high, in a client area of 400 by 300, this fills from x
// 381, y 281 to the client's edges. It starts one pixel inside the bar's end so that no gap stays.
void wxSourceEditorSplitter::PaintScrollCorner(wxDC& dc) {
  if (!m_vScrollBar || !m_vScrollBar->IsShown()) return;
  const wxRect bar = m_vScrollBar->GetRect();
  const wxSize client = GetClientSize();
  const int x = bar.x - 1, y = bar.y + bar.height - 1;
  const int width = client.x - bar.x + 1, height = client.y - y + 1;
  if (width <= 0 || height <= 0) return;
  dc.SetPen(*wxTRANSPARENT_PEN);
  dc.SetBrush(wxBrush(GetBackgroundColour()));
  dc.DrawRectangle(x, y, width, height);
}

// The corner exists only unsplit, with own bars, and the sash only when split, so at most one of
// the two calls draws. The wxPaintDC is made in any case, as a paint handler must.
void wxSourceEditorSplitter::OnPaint(wxPaintEvent&) {
  wxPaintDC dc(this);
  PaintScrollCorner(dc);
  DrawSash(dc);
}

void wxSourceEditorSplitter::OnSize(wxSizeEvent& event) {
  // When the splitter lays itself out the event is not skipped, so the base class's size handler
  // does not run as well.
  if (m_vScrollBar && m_editor1 && !IsSplit())
    SizeEditorAndBars();
  else
    event.Skip();
}

// --- dragging a split button ---

bool wxSourceEditorSplitter::IsInSplitRange(const wxPoint& point, const wxRect& rect, int mode) {
  if (mode == 2) return rect.x < point.x && point.x < rect.x + rect.width - 1;
  if (mode == 1) return rect.y < point.y && point.y < rect.y + rect.height - 1;
  return false;
}

// Turns the press into a command event carrying the mode. Command events travel up from the button
// to its parent, so OnSplitButton receives it through the event table.
void wxSourceEditorSplitter::OnSplitButtonDown(wxMouseEvent& event) {
  auto* button = dynamic_cast<wxWindow*>(event.GetEventObject());
  if (!button) return;
  const int mode = button->GetId() == ID_SREDIT_SPLIT_BUTTON_VERTICAL     ? 2
                   : button->GetId() == ID_SREDIT_SPLIT_BUTTON_HORIZONTAL ? 1
                                                                          : 0;
  if (!mode) return;
  wxCommandEvent split(wxEVT_SREDIT_SPLIT_BUTTON, button->GetId());
  split.SetEventObject(button);
  split.SetInt(mode);
  button->GetEventHandler()->ProcessEvent(split);
}

// Starts the drag. The caret's blink is stopped with a period of 0, and EndDrag puts the saved
// period back.
void wxSourceEditorSplitter::OnSplitButton(wxCommandEvent& event) {
  if (!m_editor1) return;
  m_lastTracker = wxPoint(-10, -10);
  m_dragMode = event.GetInt();
  m_savedCaretPeriod = m_editor1->GetCaretPeriod();
  m_editor1->SetCaretPeriod(0);
  // With the mouse captured, moves over the editor come to the splitter's OnMouse instead of to
  // the editor.
  if (!HasCapture()) CaptureMouse();
}

void wxSourceEditorSplitter::DrawTracker(const wxPoint& point, const wxRect& editorRect) {
  if (!m_tracker) {
    m_tracker =
        new wxWindow(this, wxID_ANY, wxDefaultPosition, wxSize(1, 1), wxBORDER_NONE, "tracker");
    m_tracker->SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOWTEXT));
  }
  // The line is two pixels thick around the pointer: at x 200 in mode 2 it covers 199 and 200 over
  // the editor's height.
  const wxRect line = m_dragMode == 2 ? wxRect(point.x - 1, editorRect.y, 2, editorRect.height)
                                      : wxRect(editorRect.x, point.y - 1, editorRect.width, 2);
  m_tracker->SetSize(line);
  m_tracker->Show();
  // The line is a sibling of the editor, so it has to be raised to show in front of it.
  m_tracker->Raise();
  m_lastTracker = point;
}

void wxSourceEditorSplitter::EraseTracker() {
  if (m_tracker) m_tracker->Hide();
  m_lastTracker = wxPoint(-10, -10);
}

// Ends a drag however it came to an end, and can be called twice: after the first call the saved
// period is -1, which stands for nothing to restore.
void wxSourceEditorSplitter::EndDrag() {
  m_dragMode = 0;
  EraseTracker();
  if (m_savedCaretPeriod >= 0 && m_editor1) m_editor1->SetCaretPeriod(m_savedCaretPeriod);
  m_savedCaretPeriod = -1;
}

// During a drag this follows the pointer and consumes the events it uses. Without one it passes
// events to the base class, whose sash dragging depends on them.
void wxSourceEditorSplitter::OnMouse(wxMouseEvent& event) {
  if (m_dragMode && HasCapture() && m_editor1) {
    const wxRect rect = m_editor1->GetRect();
    const wxPoint point = event.GetPosition();
    if (event.Dragging() || (event.Moving() && event.LeftIsDown())) {
      // Leaving the editor's area hides the line but does not end the drag. Coming back shows it
      // again.
      if (IsInSplitRange(point, rect, m_dragMode))
        DrawTracker(point, rect);
      else
        EraseTracker();
      return;
    }
    if (event.LeftUp()) {
      // EndDrag sets m_dragMode to 0, so the mode is copied first. The capture is released before
      // the split changes the windows.
      const int mode = m_dragMode;
      ReleaseMouse();
      EndDrag();
      // A release within about ten pixels of the edge cancels the split. An editor from x 2, 380
      // wide, accepts x from 13 to 370, which avoids slivers of a view.
      if (IsInSplitRange(point, wxRect(rect).Deflate(10), mode)) {
        if (mode == 2)
          SplitVertically(point.x);
        else
          SplitHorizontally(point.y);
      }
      return;
    }
    // Other buttons pressed in mid-drag must not reach the base class and start a sash drag.
    if (event.ButtonDown() || event.ButtonDClick() || event.ButtonUp()) return;
  }
  // The capture can be gone without a release seen here. The next mouse event then clears the
  // leftover drag.
  if (m_dragMode && !HasCapture()) EndDrag();
  event.Skip();
}

// The capture has already been taken away, so it must not be released here. The drag ends without
// a split.
void wxSourceEditorSplitter::OnCaptureLost(wxMouseCaptureLostEvent&) { EndDrag(); }
