/*
 * Shows a folder path as a caption bar whose parts act as links, next to up to three buttons.
 * SetLabel shortens the text, splits it into m_parts and resets m_hot, the index of the part under
 * the pointer. The mouse handlers refresh m_hot through HitTest; ClickAt then acts on it, and Draw
 * underlines that part. Buttons, hit testing and painting all take their positions from
 * GetTextRect, so a change there moves all three together. Without a pane set, the caption has no
 * buttons, links or click actions.
 */
#include "panes/panecaption.h"

#include <algorithm>

#include <wx/dcbuffer.h>
#include <wx/dcclient.h>
#include <wx/settings.h>
#include <wx/xrc/xmlres.h>

#include "core/captionglyphs.h"
#include "core/descriptions.h"
#include "core/module.h"
#include "core/options.h"
#include "core/popupmenus.h"
#include "filesystem/vfs_path.h"
#include "helpers/drawtext.h"
#include "panes/listview.h"

// For "/usr/lib" the root length is 1 and the parts are "/", "usr/" and "lib". A text starting
// with two slashes goes to vfs_path_root_part instead, like drive paths.
wxArrayString SplitCaptionPath(const wxString& text) {
  wxArrayString parts;
  if (text.empty()) return parts;
  size_t root = 0;
  if (text[0] == '/' && !(text.length() > 1 && text[1] == '/')) {
    root = 1;  // the file system's root
  } else {
    wchar_t buffer[4096];
    root = vfs_path_root_part(text.wc_str(), buffer, 4096);
  }
  if (root == 0 || root > text.length()) return parts;
  parts.Add(text.Left(root));
  wxString part;
  for (size_t i = root; i < text.length(); ++i) {
    const wxUniChar c = text[i];
    part += c;
    if (c == '/' || c == '\\') {
      parts.Add(part);
      part.clear();
    }
  }
  if (!part.empty()) parts.Add(part);
  return parts;
}

// With the parts "/", "usr/" and "lib", hot 1 joins to "/usr/" and returns "/usr", while hot 0
// stays "/". An index past the end yields the whole path.
wxString CaptionPartTarget(const wxArrayString& parts, int hot) {
  wxString path;
  for (int i = 0; i <= hot && i < static_cast<int>(parts.size()); ++i) path += parts[i];
  const bool ownRoot = path == "/" || vfs_path_is_drive_absolute(path.wc_str(), 1);
  if (!ownRoot) {
    while (path.length() > 1 && (path.Last() == '/' || path.Last() == '\\')) path.RemoveLast();
  }
  return path;
}

namespace {

bool CenterCaption() {
  const COptions* options = GetModule() ? GetOptions() : nullptr;
  return options && options->Word(OPT_CENTER_CAPTION) != 0;
}

}  // namespace

wxBEGIN_EVENT_TABLE(CPaneCaption, wxControl)
  EVT_PAINT(CPaneCaption::OnPaint)
  EVT_ERASE_BACKGROUND(CPaneCaption::OnEraseBackground)
  EVT_LEFT_DOWN(CPaneCaption::OnLeftDown)
  EVT_LEFT_DCLICK(CPaneCaption::OnLeftDClick)
  EVT_MOTION(CPaneCaption::OnMotion)
  EVT_LEAVE_WINDOW(CPaneCaption::OnLeave)
  EVT_SET_CURSOR(CPaneCaption::OnSetCursor)
  EVT_CONTEXT_MENU(CPaneCaption::OnContextMenu)
  EVT_SIZE(CPaneCaption::OnSize)
wxEND_EVENT_TABLE()

wxIMPLEMENT_DYNAMIC_CLASS(CPaneCaption, wxControl);

CPaneCaption::CPaneCaption() { SetBackgroundStyle(wxBG_STYLE_PAINT); }

CPaneCaption::CPaneCaption(wxWindow* parent, wxWindowID id, const wxString& label,
                           const wxPoint& pos, const wxSize& size, long style,
                           const wxString& name) {
  // wxAutoBufferedPaintDC in OnPaint requires this background style.
  SetBackgroundStyle(wxBG_STYLE_PAINT);
  Create(parent, id, label, pos, size, style, name);
}

bool CPaneCaption::Create(wxWindow* parent, wxWindowID id, const wxString& label,
                          const wxPoint& pos, const wxSize& size, long style,
                          const wxString& name) {
  SetBackgroundStyle(wxBG_STYLE_PAINT);
  // Buttons and centred text move with the width, so a resize has to invalidate the whole window,
  // not just the newly exposed strip.
  if (!wxControl::Create(parent, id, pos, size, style | wxFULL_REPAINT_ON_RESIZE,
                         wxDefaultValidator, name))
    return false;
  // Has to follow the window's creation, because SetLabel measures text against this window.
  if (!label.empty()) SetLabel(label);
  return true;
}

wxSize CPaneCaption::DoGetBestClientSize() const {
  wxClientDC dc(const_cast<CPaneCaption*>(this));
  dc.SetFont(GetFont());
  // The width is left open (-1). The height follows the taller of button and text: a text height
  // of 14 gives 16 + 4 = 20, one of 20 gives 24.
  return wxSize(-1, std::max<int>(BUTTON_SIZE, dc.GetTextExtent("Yy").y) + 4);
}

// ---- text and colours ----

void CPaneCaption::SetLabel(const wxString& text) {
  wxString shown = text;
  if (!shown.empty()) ShortenTextForWindow(this, shown);
  // The whole text is kept for the tool tip: the stored one may be cut.
  m_fullText = text;
  // Different full texts can shorten to the same shown text, so the tool tip is updated even when
  // nothing needs repainting. The parts are then unchanged too, and m_hot stays valid.
  if (shown == m_text) {
    UpdateToolTip();
    return;
  }
  m_text = shown;
  // m_hot indexes m_parts, so it must not outlive the old parts.
  m_hot = -1;
  m_parts = SplitCaptionPath(m_text);
  UpdateToolTip();
  Repaint();
}

void CPaneCaption::SetActiveColours(bool refresh) {
  const bool active = m_pane && m_pane->IsActivePane();
  SetBackgroundColour(wxSystemSettings::GetColour(active ? wxSYS_COLOUR_ACTIVECAPTION
                                                         : wxSYS_COLOUR_INACTIVECAPTION));
  SetForegroundColour(wxSystemSettings::GetColour(active ? wxSYS_COLOUR_CAPTIONTEXT
                                                         : wxSYS_COLOUR_INACTIVECAPTIONTEXT));
  if (refresh) Repaint();
}

void CPaneCaption::UpdateToolTip() {
  const wxString tip = TextFits() ? wxString() : m_fullText;
  if (GetToolTipText() != tip) SetToolTip(tip);
}

void CPaneCaption::Repaint() {
  ++m_repaints;
  Refresh(false);
}

// ---- geometry ----

int CPaneCaption::GetButtonCount() const {
  if (!m_pane) return 0;
  // The conditions must match those in GetButtonLeft, or the space GetTextRect reserves would
  // differ from the buttons placed in it.
  return (m_dropDownButton ? 1 : 0) + (m_maximizeButton && m_pane->HasOtherPane() ? 1 : 0) +
         (m_closeButton ? 1 : 0);
}

// A client width of 200 with three buttons leaves 200 - 3 - 48 = 149 for the text, so the buttons
// start at 152 and end at 200. In a very narrow window the width turns negative, and TextFits is
// then false.
wxRect CPaneCaption::GetTextRect() const {
  const wxSize client = GetClientSize();
  return wxRect(3, -1, client.x - 3 - BUTTON_SIZE * GetButtonCount(), client.y);
}

// Hidden buttons leave no gap. At a client width of 200 without an other pane, drop-down sits at
// 168 and close at 184.
int CPaneCaption::GetButtonLeft(int button) const {
  if (!m_pane) return -1;
  const bool shown[3] = {m_dropDownButton, m_maximizeButton && m_pane->HasOtherPane(),
                         m_closeButton};
  if (button < 0 || button > 2 || !shown[button]) return -1;
  const wxRect text = GetTextRect();
  int x = text.x + text.width;
  for (int i = 0; i < button; ++i)
    if (shown[i]) x += BUTTON_SIZE;
  return x;
}

int CPaneCaption::ButtonAt(int x) const {
  for (int button = 0; button < 3; ++button) {
    const int left = GetButtonLeft(button);
    if (left >= 0 && left < x && x < left + BUTTON_SIZE) return button;
  }
  return -1;
}

wxRect CPaneCaption::GetTextExtentRect() const {
  wxClientDC dc(const_cast<CPaneCaption*>(this));
  dc.SetFont(GetFont());
  const wxSize extent = dc.GetTextExtent(m_text);
  wxRect rect(0, 0, extent.x, extent.y);
  // The offset is relative to the text rectangle, not the window: a text 49 wide in a width of 149
  // gets x = 50.
  if (CenterCaption()) rect.x = (GetTextRect().width - extent.x) / 2;
  return rect;
}

bool CPaneCaption::TextFits() const { return GetTextExtentRect().width < GetTextRect().width - 2; }

wxPoint CPaneCaption::GetMenuButtonPoint() const {
  const wxRect text = GetTextRect();
  return wxPoint(text.x + text.width, text.y + (text.height - BUTTON_SIZE) / 2 + BUTTON_SIZE);
}

int CPaneCaption::GetMaximizeGlyph() const {
  return m_pane && !m_pane->IsOtherPaneShown() ? CAPTION_GLYPH_RESTORE : CAPTION_GLYPH_MAXIMIZE;
}

// The result and m_hot are separate answers: over a text that does not fit, or in quick view, this
// returns true but leaves m_hot at -1.
bool CPaneCaption::HitTest(const wxPoint& point) {
  const wxRect extent = GetTextExtentRect();
  const bool over = extent.Contains(wxPoint(point.x - 2, point.y));
  m_hot = -1;
  if (over && TextFits() && m_pane && !m_pane->IsQuickView()) {
    wxClientDC dc(this);
    dc.SetFont(GetFont());
    wxString joined;
    for (size_t i = 0; i < m_parts.size(); ++i) {
      joined += m_parts[i];
      // Measures the joined text up to each part and takes the first whose right end reaches the
      // point. With joined widths 10, 40 and 60 and extent.x 0, a point at x = 30 fails 12 and
      // passes 42, giving part 1.
      if (extent.x + dc.GetTextExtent(joined).x + 2 >= point.x) {
        m_hot = static_cast<int>(i);
        break;
      }
    }
  }
  return over;
}

// ---- mouse ----

void CPaneCaption::ClickAt(const wxPoint& point) {
  if (!m_pane) return;
  if (!m_pane->IsActivePane()) m_pane->FocusFromCaption(false);
  HitTest(point);
  if (m_hot >= 0) {
    // The last part stands for the whole path shown, so a click on it opens nothing, and it does
    // not fall through to the drive chooser either.
    if (m_hot + 1 < static_cast<int>(m_parts.size()))
      m_pane->OpenCaptionFolder(CaptionPartTarget(m_parts, m_hot));
    return;
  }
  const int button = ButtonAt(point.x);
  // In quick view the close button ends that view instead of posting the close command.
  if (button == 2 && m_pane->IsQuickView()) {
    m_pane->LeaveQuickViewFromCaption();
    return;
  }
  if (button >= 0) {
    // Indexed by the button number from ButtonAt, so the order must match GetButtonLeft and the
    // glyphs in Draw.
    static const char* const commands[3] = {"caption_menu", "caption_maximize", "caption_close"};
    if (wxWindow* target = m_pane->GetCaptionCommandWindow()) {
      wxCommandEvent* event = new wxCommandEvent(wxEVT_MENU, XRCID(commands[button]));
      event->SetEventObject(this);
      // Queued, so the command runs after this mouse handler has returned. QueueEvent takes
      // ownership of the event.
      target->GetEventHandler()->QueueEvent(event);
    }
    return;
  }
  if (m_pane->IsActivePane()) {
    m_pane->ChooseDriveFromCaption();
  } else {
    m_pane->FocusFromCaption(m_pane->IsQuickView());
  }
}

void CPaneCaption::OnLeftDown(wxMouseEvent& event) {
  ClickAt(event.GetPosition());
  event.Skip();
}

void CPaneCaption::OnLeftDClick(wxMouseEvent& event) {
  event.Skip();
  if (!m_pane) return;
  HitTest(event.GetPosition());
  // The first press has already gone through ClickAt. Links and buttons ignore the second, so a
  // double click on a button posts its command once.
  if (m_hot < 0 && ButtonAt(event.GetPosition().x) < 0) m_pane->ChooseDriveFromCaption();
}

void CPaneCaption::OnMotion(wxMouseEvent& event) {
  const int old = m_hot;
  HitTest(event.GetPosition());
  if (old != m_hot) Repaint();
  event.Skip();
}

void CPaneCaption::OnLeave(wxMouseEvent& event) {
  if (m_hot >= 0) {
    m_hot = -1;
    Repaint();
  }
  event.Skip();
}

void CPaneCaption::OnSetCursor(wxSetCursorEvent& event) {
  const int old = m_hot;
  HitTest(wxPoint(event.GetX(), event.GetY()));
  // Both this handler and OnMotion update m_hot. Whichever runs first sees the change and must
  // repaint, as the other then finds no difference.
  if (old != m_hot) Repaint();
  if (m_hot >= 0) {
    event.SetCursor(wxCursor(wxCURSOR_HAND));
    return;
  }
  // Skipping lets the default cursor apply; the hand above stays because that path does not skip.
  event.Skip();
}

void CPaneCaption::OnContextMenu(wxContextMenuEvent&) {
  const int id = XRCID("copy_dir");
  if (PopupCopyMenu(this, nullptr, id) && GetParent()) {
    wxCommandEvent* event = new wxCommandEvent(wxEVT_MENU, id);
    event->SetEventObject(this);
    GetParent()->GetEventHandler()->QueueEvent(event);
  }
}

void CPaneCaption::OnSize(wxSizeEvent& event) {
  UpdateToolTip();
  // Calls Refresh directly, so resizes are not counted in m_repaints.
  Refresh(false);
  event.Skip();
}

// ---- painting ----

void CPaneCaption::OnPaint(wxPaintEvent&) {
  wxAutoBufferedPaintDC dc(this);
  Draw(dc);
}

void CPaneCaption::Draw(wxDC& dc) {
  SetupDCFromWindow(dc, this);
  // OnEraseBackground paints nothing, so the background has to be filled here.
  dc.Clear();
  const wxRect text = GetTextRect();
  if (m_pane) {
    const bool active = m_pane->IsActivePane();
    const int y = (text.height - BUTTON_SIZE) / 2;
    const int glyphs[3] = {CAPTION_GLYPH_DROPDOWN, GetMaximizeGlyph(), CAPTION_GLYPH_CLOSE};
    for (int button = 0; button < 3; ++button) {
      const int left = GetButtonLeft(button);
      if (left < 0) continue;
      const wxBitmap glyph = GetCaptionButtonBitmap(glyphs[button], active);
      if (glyph.IsOk()) dc.DrawBitmap(glyph, left, y, true);
    }
  }
  const bool centred = CenterCaption();
  DrawTextInRect(dc, m_text, text, centred ? wxALIGN_CENTRE : 0);
  if (m_hot < 0 || m_hot >= static_cast<int>(m_parts.size())) return;
  wxString before;
  for (int i = 0; i < m_hot; ++i) before += m_parts[i];
  int start = before.empty() ? 0 : dc.GetTextExtent(before).x - 1;
  int end;
  if (m_hot + 1 == static_cast<int>(m_parts.size())) {
    end = dc.GetTextExtent(m_text).x - 1;
  } else {
    const wxString upTo = before + m_parts[m_hot];
    // The trailing separator is left out of the underline. For "/usr/" 30 wide with "/" 4 wide,
    // the line for part 1 runs from 3 to 26.
    end = dc.GetTextExtent(upTo).x - dc.GetTextExtent(wxString(upTo.Last())).x;
  }
  const wxSize extent = dc.GetTextExtent(m_text);
  int shift = text.x;
  if (centred) shift += (text.width - extent.x) / 2;
  // Lands on the text's bottom pixel row: a height of 20 and a text height of 14 give 3 - 1 + 14 -
  // 1 = 15.
  const int y = (text.height - extent.y) / 2 + text.y + extent.y - 1;
  dc.SetPen(wxPen(dc.GetTextForeground(), 1, wxPENSTYLE_SOLID));
  dc.DrawLine(start + shift, y, end + shift, y);
}

// ---- resources ----

CPaneCaptionXmlHandler::CPaneCaptionXmlHandler() {
  XRC_ADD_STYLE(wxALIGN_LEFT);
  XRC_ADD_STYLE(wxALIGN_RIGHT);
  XRC_ADD_STYLE(wxALIGN_CENTRE);
  XRC_ADD_STYLE(wxALIGN_CENTRE_HORIZONTAL);
  XRC_ADD_STYLE(wxST_NO_AUTORESIZE);
  AddWindowStyles();
}

bool CPaneCaptionXmlHandler::CanHandle(wxXmlNode* node) { return IsOfClass(node, "CPaneCaption"); }

wxObject* CPaneCaptionXmlHandler::DoCreateResource() {
  // An instance supplied by the loader is filled in place; otherwise a new one is made. Both still
  // need Create, which the default constructor does not call.
  CPaneCaption* caption = m_instance ? dynamic_cast<CPaneCaption*>(m_instance) : nullptr;
  if (!caption) caption = new CPaneCaption;
  caption->Create(m_parentAsWindow, GetID(), GetText("label"), GetPosition(), GetSize(),
                  GetStyle("style", wxALIGN_CENTRE_HORIZONTAL), GetName());
  SetupWindow(caption);
  return caption;
}

void RegisterPaneXmlHandlers() {
  // Keeps repeated calls from adding the handlers again. The resource object owns the handler
  // passed to AddHandler.
  static bool done = false;
  if (done) return;
  done = true;
  RegisterListViewXmlHandler();
  wxXmlResource::Get()->AddHandler(new CPaneCaptionXmlHandler);
}
