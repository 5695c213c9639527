// The text viewer's caret and selection: the keys that move the caret and
// type, the mouse that selects, and the selected text.
#include "viewers/textwindow.h"

#include <algorithm>

namespace {

// Counts bytes in the file, not characters, so the limit can be tested before anything is decoded.
const int64_t kMaxCopyBytes = 64 * 1024 * 1024;

}  // namespace

// m_selA is the fixed end of the selection and m_selB the caret. Without extend both land on the
// same offset, which clears the selection. Offsets outside the text are pulled back to its ends.
void CTextCanvas::MoveCaret(int64_t offset, bool extend) {
  if (!m_source) return;
  offset = std::clamp(offset, m_source->GetTextStart(), m_source->GetSize());
  if (!extend) m_selA = offset;
  m_selB = offset;
  ShowOffset(offset);
  Refresh(false);
  if (m_owner) m_owner->UpdateStatus();
}

// True means the key has been dealt with. A document that cannot be edited gets false at once, as
// caret keys and typing have no meaning there.
bool CTextCanvas::OnKeyFirst(wxKeyEvent& event) {
  if (!m_source || !m_owner || !m_owner->IsEditable()) return false;
  const bool ctrl = event.ControlDown(), shift = event.ShiftDown();
  if (event.AltDown()) return false;
  const int key = event.GetKeyCode();
  // Up and down keep the caret's column; the window scrolls when the caret
  // would leave it.
  const auto vertical = [&](int64_t rows) {
    // CaretCell sees painted rows only, so the caret is first brought into view.
    ShowOffset(m_selB);
    UpdateRows();
    size_t r = 0, c = 0;
    if (!CaretCell(&r, &c)) return;
    int64_t target = static_cast<int64_t>(r) + rows;
    const int64_t visible = GetVisibleRowCount();
    if (target < 0 || target >= visible) {
      const int64_t top = m_top, topRow = m_topRow;
      // Scrolls just far enough: with 20 visible rows and the caret in row 19, one down gives
      // target 20 and a scroll of 20 - 20 + 1 = 1.
      ScrollRows(target < 0 ? target : target - visible + 1);
      // Nothing moved, so the view is at an end of the text, and the caret goes to that end.
      if (m_top == top && m_topRow == topRow) {
        MoveCaret(target < 0 ? m_source->GetTextStart() : m_source->GetSize(), shift);
        return;
      }
      UpdateRows();
      if (!CaretCell(&r, &c)) r = target < 0 ? 0 : m_painted.size() - 1, c = 0;
      // Scrolling has changed the caret's row number, so the target is counted again: row 19 is
      // now 18, and one down is 19.
      target = std::clamp<int64_t>(static_cast<int64_t>(r) + rows, 0,
                                   static_cast<int64_t>(m_painted.size()) - 1);
    }
    // Fewer rows than the window holds were painted, so the target lies below the end of the text.
    if (target >= static_cast<int64_t>(m_painted.size())) {
      MoveCaret(m_source->GetSize(), shift);
      return;
    }
    const Row& row = m_painted[static_cast<size_t>(target)];
    // A shorter row gives its closing entry, which puts the caret at the row's end.
    MoveCaret(row.columns[std::min(c, row.columns.size() - 1)], shift);
  };
  // One row less than the window, so that a row of the old page stays in sight.
  const int64_t page = std::max(1, GetVisibleRowCount() - 1);
  switch (key) {
    case WXK_LEFT:
      // Without Shift, a selection collapses to its near edge and the caret takes no further step.
      MoveCaret(!shift && HasSelection() ? GetSelectionStart() : PrevCharOffset(m_selB), shift);
      return true;
    case WXK_RIGHT:
      MoveCaret(!shift && HasSelection() ? GetSelectionEnd() : NextCharOffset(m_selB), shift);
      return true;
    case WXK_UP: vertical(-1); return true;
    case WXK_DOWN: vertical(1); return true;
    case WXK_PAGEUP: vertical(-page); return true;
    case WXK_PAGEDOWN: vertical(page); return true;
    case WXK_HOME:
    case WXK_END: {
      if (ctrl) {
        MoveCaret(key == WXK_HOME ? m_source->GetTextStart() : m_source->GetSize(), shift);
        return true;
      }
      ShowOffset(m_selB);
      UpdateRows();
      size_t r = 0, c = 0;
      // These are the ends of the screen row, which in a wrapped line is only a piece of the line.
      if (CaretCell(&r, &c))
        MoveCaret(key == WXK_HOME ? m_painted[r].start : m_painted[r].end, shift);
      return true;
    }
    case WXK_BACK:
    case WXK_DELETE:
      if (ctrl) return false;
      // A selection is deleted as a whole. Otherwise one character goes, and a CR LF counts as
      // one, so no half line break stays behind.
      if (HasSelection())
        m_owner->EditText(GetSelectionStart(), GetSelectionEnd(), wxString());
      else if (key == WXK_BACK && m_selB > m_source->GetTextStart())
        m_owner->EditText(PrevCharOffset(m_selB), m_selB, wxString());
      else if (key == WXK_DELETE && m_selB < m_source->GetSize())
        m_owner->EditText(m_selB, NextCharOffset(m_selB), wxString());
      return true;
    case WXK_SPACE:
      // Typed as a character, not the viewer's page move.
      event.Skip();
      return true;
    case WXK_INSERT:
      if (ctrl || shift) return false;
      m_owner->ToggleOverwrite();
      return true;
    case WXK_RETURN:
    case WXK_NUMPAD_ENTER: m_owner->TypeText(m_owner->GetLineBreak()); return true;
    default: return false;
  }
}

void CTextCanvas::OnChar(wxKeyEvent& event) {
  const wxChar c = event.GetUnicodeKey();
  const bool plain = !event.ControlDown() && !event.AltDown();
  if (m_owner && m_owner->IsEditable()) {
    // Control characters other than the tab are not typed. Enter, Backspace and Delete are handled
    // in OnKeyFirst.
    if (plain && (c == '\t' || (c >= 0x20 && c != 0x7F && c != WXK_NONE))) {
      m_owner->TypeText(wxString(c));
      return;
    }
  } else if (plain && (c == 'w' || c == 'W')) {
    // A viewer that only shows the file takes W for word wrap.
    SetWrap(!m_wrap);
    if (m_owner) m_owner->UpdateStatus();
    return;
  }
  event.Skip();
}

void CTextCanvas::SetSelection(int64_t from, int64_t to) {
  m_selA = from;
  m_selB = to;
  Refresh(false);
  if (m_owner) m_owner->UpdateStatus();
}

// Returns false only for a selection over the limit. No selection is a success with an empty text,
// so callers must test the text as well.
bool CTextCanvas::GetSelectedText(wxString& text) {
  text.clear();
  if (!m_source || !HasSelection()) return true;
  if (GetSelectionEnd() - GetSelectionStart() > kMaxCopyBytes) return false;
  std::wstring decoded;
  m_source->Decode(GetSelectionStart(), GetSelectionEnd(), decoded, nullptr);
  text = wxString(decoded);
  return true;
}

void CTextCanvas::OnOtherKey(wxKeyEvent& event) {
  const bool ctrl = event.ControlDown();
  switch (event.GetKeyCode()) {
    case WXK_HOME:
      // Wrapped text has no sideways scrolling, so Home alone goes to the top of the text there.
      if (ctrl || m_wrap)
        ScrollToTop();
      else
        ScrollColumns(-m_left);
      return;
    case WXK_END:
      if (ctrl || m_wrap)
        ScrollToEnd();
      else
        ScrollColumns(m_widest);
      return;
    case WXK_LEFT: ScrollColumns(-1); return;
    case WXK_RIGHT: ScrollColumns(1); return;
    default: event.Skip();
  }
}

int64_t CTextCanvas::OffsetAt(const wxPoint& point) const {
  if (m_painted.empty()) return m_top;
  // Points above or below the rows count as the first or last row, which a drag outside the window
  // needs.
  const int r = std::clamp(point.y / m_cellHeight, 0, static_cast<int>(m_painted.size()) - 1);
  const Row& row = m_painted[static_cast<size_t>(r)];
  const int column = std::max(0, point.x / m_cellWidth + (m_wrap ? 0 : m_left));
  // A point right of the text gets the closing entry, the row's end.
  return row.columns[static_cast<size_t>(std::min<int>(column, row.columns.size() - 1))];
}

void CTextCanvas::OnMouse(wxMouseEvent& event) {
  if (event.LeftDown()) {
    SetFocus();
    const int64_t at = OffsetAt(event.GetPosition());
    if (event.ShiftDown())
      m_selB = at;
    else
      m_selA = m_selB = at;
    m_dragging = true;
    // With the mouse captured, moves and the release still arrive when the pointer is outside the
    // canvas.
    if (!HasCapture()) CaptureMouse();
    Refresh(false);
  } else if (event.Dragging() && m_dragging) {
    const wxPoint point = event.GetPosition();
    if (point.y < 0)
      ScrollRows(-1);
    else if (point.y >= GetClientSize().y)
      ScrollRows(1);
    // Read after the scroll above, which has rebuilt the rows, so the selection grows to the row
    // now under the pointer.
    m_selB = OffsetAt(point);
    Refresh(false);
  } else if (event.LeftUp()) {
    m_dragging = false;
    if (HasCapture()) ReleaseMouse();
  }
  if (m_owner) m_owner->UpdateStatus();
  event.Skip();
}
