#include "viewers/textwindow.h"

#include <algorithm>
#include <cstring>

#include <wx/datetime.h>
#include <wx/utils.h>

#include <wx/clipbrd.h>
#include <wx/fdrepdlg.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/progdlg.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/stopwatch.h>
#include <wx/wfstream.h>
#include <wx/xrc/xmlres.h>

#include "core/accelerators.h"
#include "core/coreutils.h"
#include "core/messages.h"
#include "core/options.h"
#include "core/smalldialogs.h"
#include "helpers/docview.h"
#include "helpers/filechooser.h"
#include "helpers/keys.h"
#include "helpers/shortcutmenu.h"
#include "helpers/stocktext.h"
#include "viewers/viewerdocs.h"
#include "viewers/viewerkeybar.h"
#include "viewers/viewerproperties.h"

namespace {

const int kScrollRange = 100000;
const int kTabWidth = 8;
const int64_t kMaxCopyBytes = 64 * 1024 * 1024;
// Up to this size the status line counts the caret's line.
const int64_t kMaxCountedBytes = 8 * 1024 * 1024;

int EncodingOfCommand(int id) {
  static const char* const names[TEXT_ENC_COUNT] = {"enc_utf8",  "enc_utf16le", "enc_latin1",
                                                    "enc_oem",   "enc_ansi",    "enc_utf16be"};
  for (int e = 0; e < TEXT_ENC_COUNT; ++e)
    if (id == wxXmlResource::GetXRCID(names[e])) return e;
  return -1;
}

// What a character looks like on screen: control characters as a middle dot.
wchar_t Shown(wchar_t c) { return (c < 0x20 || c == 0x7F) ? wchar_t(0xB7) : c; }

}  // namespace

int FindFlagsOf(int dialogFlags) {
  int flags = 0;
  if (dialogFlags & wxFR_DOWN) flags |= TEXT_FIND_DOWN;
  if (dialogFlags & wxFR_WHOLEWORD) flags |= TEXT_FIND_WHOLE_WORD;
  if (dialogFlags & wxFR_MATCHCASE) flags |= TEXT_FIND_MATCH_CASE;
  return flags;
}

// ---- canvas -------------------------------------------------------------------

CTextCanvas::CTextCanvas(wxWindow* parent, TextWindow* owner) : m_owner(owner) {
  CreateCells(parent, wxID_ANY, wxBORDER_NONE, "text");
  Bind(wxEVT_SIZE, &CTextCanvas::OnSize, this);
  Bind(wxEVT_LEFT_DOWN, &CTextCanvas::OnMouse, this);
  Bind(wxEVT_LEFT_UP, &CTextCanvas::OnMouse, this);
  Bind(wxEVT_MOTION, &CTextCanvas::OnMouse, this);
  Bind(wxEVT_CHAR, &CTextCanvas::OnChar, this);
}

void CTextCanvas::SetSource(CTextSource* source) {
  m_source = source;
  m_top = source ? source->GetTextStart() : 0;
  m_topRow = 0;
  m_left = 0;
  m_widest = 0;
  m_selA = m_selB = m_top;
  Changed();
}

void CTextCanvas::LayoutLine(int64_t lineStart, std::vector<Row>& rows, int64_t* next,
                             int64_t firstRow, int64_t maxRows, int64_t* rowCount) {
  rows.clear();
  int64_t contentEnd = lineStart;
  const int64_t after = m_source->NextLine(lineStart, &contentEnd);
  if (next) *next = after;
  std::wstring text;
  std::vector<uint32_t> offsets;
  m_source->Decode(lineStart, contentEnd, text, &offsets);
  Row row;
  row.start = lineStart;
  row.text.reserve(text.size() + kTabWidth);
  row.columns.reserve(text.size() + kTabWidth + 1);
  for (size_t i = 0; i < text.size(); ++i) {
    const int64_t at = lineStart + offsets[i];
    if (text[i] == '\t') {
      do {
        row.text.push_back(' ');
        row.columns.push_back(at);
      } while (row.text.size() % kTabWidth);
    } else {
      row.text.push_back(Shown(text[i]));
      row.columns.push_back(at);
    }
  }
  row.columns.push_back(contentEnd);
  row.end = contentEnd;
  const size_t width = m_wrap ? static_cast<size_t>(GetColumnCount()) : 0;
  if (!width || row.text.size() <= width) {
    if (rowCount) *rowCount = 1;
    if (firstRow == 0 && maxRows > 0) rows.push_back(std::move(row));
    return;
  }
  // A narrow window splits a long line into very many rows: only those
  // asked for are built, so a paint costs what it shows.
  const int64_t total = static_cast<int64_t>((row.text.size() + width - 1) / width);
  if (rowCount) *rowCount = total;
  const int64_t last = std::min(total, firstRow + std::max<int64_t>(0, maxRows));
  if (firstRow < last) rows.reserve(static_cast<size_t>(last - firstRow));
  for (int64_t r = std::max<int64_t>(0, firstRow); r < last; ++r) {
    const size_t from = static_cast<size_t>(r) * width;
    const size_t n = std::min(width, row.text.size() - from);
    Row piece;
    piece.text = row.text.substr(from, n);
    piece.columns.assign(row.columns.begin() + static_cast<long>(from),
                         row.columns.begin() + static_cast<long>(from + n + 1));
    piece.start = piece.columns.front();
    piece.end = piece.columns.back();
    rows.push_back(std::move(piece));
  }
}

int64_t CTextCanvas::RowCountOf(int64_t lineStart, int64_t* next) {
  std::vector<Row> none;
  int64_t count = 1;
  LayoutLine(lineStart, none, next, 0, 0, &count);
  return count;
}

void CTextCanvas::UpdateRows() {
  m_painted.clear();
  if (!m_source) return;
  const int64_t wanted = GetVisibleRowCount() + 1;
  int64_t line = m_top;
  int64_t skip = m_topRow;
  std::vector<Row> rows;
  while (static_cast<int64_t>(m_painted.size()) < wanted) {
    int64_t next = line;
    LayoutLine(line, rows, &next, skip, wanted - static_cast<int64_t>(m_painted.size()));
    for (Row& row : rows) m_painted.push_back(std::move(row));
    skip = 0;
    if (next >= m_source->GetSize() || next <= line) break;
    line = next;
  }
  for (const Row& row : m_painted) m_widest = std::max(m_widest, static_cast<int>(row.text.size()));
}

void CTextCanvas::Draw(wxDC& dc) {
  BeginDraw(dc);
  if (!m_source) return;
  UpdateRows();
  const int64_t selStart = GetSelectionStart(), selEnd = GetSelectionEnd();
  const int left = m_wrap ? 0 : m_left;
  // Only the columns the window shows are drawn (a row may hold 64 KiB).
  const size_t shownColumns = static_cast<size_t>(GetColumnCount()) + 1;
  for (size_t r = 0; r < m_painted.size(); ++r) {
    const Row& row = m_painted[r];
    const int y = static_cast<int>(r) * m_cellHeight;
    if (static_cast<int>(row.text.size()) <= left && !(selStart < selEnd)) continue;
    const wxString shown = static_cast<int>(row.text.size()) > left
                               ? wxString(row.text.substr(static_cast<size_t>(left), shownColumns))
                               : wxString();
    // Selected columns get the highlight; the row's line end counts when
    // the selection runs on to the next line.
    int first = -1, last = -1;
    const size_t lastColumn = std::min(row.text.size(), static_cast<size_t>(left) + shownColumns);
    for (size_t c = static_cast<size_t>(left); c < lastColumn; ++c) {
      if (row.columns[c] >= selStart && row.columns[c] < selEnd) {
        if (first < 0) first = static_cast<int>(c);
        last = static_cast<int>(c);
      }
    }
    dc.DrawText(shown, 0, y);
    if (first >= 0)
      DrawSelectedText(dc,
                       wxString(row.text.substr(static_cast<size_t>(first),
                                                static_cast<size_t>(last - first + 1))),
                       (first - left) * m_cellWidth, y, last - first + 1);
  }
  // The caret of a document that can be changed.
  size_t caretRow = 0, caretColumn = 0;
  if (m_owner && m_owner->IsEditable() && CaretCell(&caretRow, &caretColumn)) {
    const int x = (static_cast<int>(caretColumn) - left) * m_cellWidth;
    dc.SetPen(wxPen(GetCellTextColour(), 2));
    dc.DrawLine(x, static_cast<int>(caretRow) * m_cellHeight, x,
                static_cast<int>(caretRow + 1) * m_cellHeight);
  }
}

bool CTextCanvas::CaretCell(size_t* rowIndex, size_t* column) {
  const int64_t caret = m_selB;
  for (size_t r = 0; r < m_painted.size(); ++r) {
    const Row& row = m_painted[r];
    if (caret < row.start || caret > row.end) continue;
    // The end of a wrapped row is the start of the next one: the caret
    // goes there, unless this is the line's last row.
    if (caret == row.end && r + 1 < m_painted.size() && m_painted[r + 1].start == caret &&
        row.end != row.start)
      continue;
    size_t c = 0;
    while (c + 1 < row.columns.size() && row.columns[c] < caret) ++c;
    *rowIndex = r;
    *column = c;
    return true;
  }
  return false;
}

int64_t CTextCanvas::NextCharOffset(int64_t offset) {
  if (!m_source || offset >= m_source->GetSize()) return offset;
  const int unit = m_source->GetUnit();
  std::wstring text;
  std::vector<uint32_t> offsets;
  m_source->Decode(offset, std::min(m_source->GetSize(), offset + 4 * unit), text, &offsets);
  if (text.empty()) return m_source->GetSize();
  if (text[0] == '\r' && text.size() > 1 && text[1] == '\n') return offset + offsets[2];
  return offset + offsets[1];
}

int64_t CTextCanvas::PrevCharOffset(int64_t offset) {
  if (!m_source) return offset;
  const int64_t start = m_source->GetTextStart();
  if (offset <= start) return start;
  const int unit = m_source->GetUnit();
  const int64_t before = m_source->AlignToChar(offset - unit);
  std::wstring text;
  if (before - unit >= start) {
    m_source->Decode(before - unit, offset, text, nullptr);
    if (text.size() == 2 && text[0] == '\r' && text[1] == '\n') return before - unit;
  }
  return before;
}

void CTextCanvas::MoveCaret(int64_t offset, bool extend) {
  if (!m_source) return;
  offset = std::clamp(offset, m_source->GetTextStart(), m_source->GetSize());
  if (!extend) m_selA = offset;
  m_selB = offset;
  ShowOffset(offset);
  Refresh(false);
  if (m_owner) m_owner->UpdateStatus();
}

bool CTextCanvas::OnKeyFirst(wxKeyEvent& event) {
  if (!m_source || !m_owner || !m_owner->IsEditable()) return false;
  const bool ctrl = event.ControlDown(), shift = event.ShiftDown();
  if (event.AltDown()) return false;
  const int key = event.GetKeyCode();
  // Up and down keep the caret's column; the window scrolls when the caret
  // would leave it.
  const auto vertical = [&](int64_t rows) {
    ShowOffset(m_selB);
    UpdateRows();
    size_t r = 0, c = 0;
    if (!CaretCell(&r, &c)) return;
    int64_t target = static_cast<int64_t>(r) + rows;
    const int64_t visible = GetVisibleRowCount();
    if (target < 0 || target >= visible) {
      const int64_t top = m_top, topRow = m_topRow;
      ScrollRows(target < 0 ? target : target - visible + 1);
      if (m_top == top && m_topRow == topRow) {
        MoveCaret(target < 0 ? m_source->GetTextStart() : m_source->GetSize(), shift);
        return;
      }
      UpdateRows();
      if (!CaretCell(&r, &c)) r = target < 0 ? 0 : m_painted.size() - 1, c = 0;
      target = std::clamp<int64_t>(static_cast<int64_t>(r) + rows, 0,
                                   static_cast<int64_t>(m_painted.size()) - 1);
    }
    if (target >= static_cast<int64_t>(m_painted.size())) {
      MoveCaret(m_source->GetSize(), shift);
      return;
    }
    const Row& row = m_painted[static_cast<size_t>(target)];
    MoveCaret(row.columns[std::min(c, row.columns.size() - 1)], shift);
  };
  const int64_t page = std::max(1, GetVisibleRowCount() - 1);
  switch (key) {
    case WXK_LEFT:
      MoveCaret(!shift && HasSelection() ? GetSelectionStart() : PrevCharOffset(m_selB), shift);
      return true;
    case WXK_RIGHT:
      MoveCaret(!shift && HasSelection() ? GetSelectionEnd() : NextCharOffset(m_selB), shift);
      return true;
    case WXK_UP:
      vertical(-1);
      return true;
    case WXK_DOWN:
      vertical(1);
      return true;
    case WXK_PAGEUP:
      vertical(-page);
      return true;
    case WXK_PAGEDOWN:
      vertical(page);
      return true;
    case WXK_HOME:
    case WXK_END: {
      if (ctrl) {
        MoveCaret(key == WXK_HOME ? m_source->GetTextStart() : m_source->GetSize(), shift);
        return true;
      }
      ShowOffset(m_selB);
      UpdateRows();
      size_t r = 0, c = 0;
      if (CaretCell(&r, &c))
        MoveCaret(key == WXK_HOME ? m_painted[r].start : m_painted[r].end, shift);
      return true;
    }
    case WXK_BACK:
    case WXK_DELETE:
      if (ctrl) return false;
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
    case WXK_NUMPAD_ENTER:
      m_owner->TypeText(m_owner->GetLineBreak());
      return true;
    default:
      return false;
  }
}

void CTextCanvas::OnChar(wxKeyEvent& event) {
  const wxChar c = event.GetUnicodeKey();
  const bool plain = !event.ControlDown() && !event.AltDown();
  if (m_owner && m_owner->IsEditable()) {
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

void CTextCanvas::UpdateScrollBars() {
  if (!m_source) return;
  const int64_t start = m_source->GetTextStart();
  const int64_t total = std::max<int64_t>(1, m_source->GetSize() - start);
  int64_t shownBytes = 1;
  if (!m_painted.empty()) shownBytes = std::max<int64_t>(1, m_painted.back().end - m_top);
  const bool all = m_top <= start && m_topRow == 0 &&
                   (m_painted.empty() || m_painted.back().end >= m_source->GetSize()) &&
                   static_cast<int>(m_painted.size()) <= GetVisibleRowCount();
  if (all) {
    SetBar(wxVERTICAL, 0, 0, 0);
  } else {
    const int thumb = static_cast<int>(
        std::clamp<int64_t>(shownBytes * kScrollRange / total, 1, kScrollRange));
    const int pos = static_cast<int>((m_top - start) * kScrollRange / total);
    SetBar(wxVERTICAL, pos, thumb, kScrollRange + thumb);
  }
  if (m_wrap || m_widest <= GetColumnCount()) {
    SetBar(wxHORIZONTAL, 0, 0, 0);
    if (!m_wrap) m_left = 0;
  } else {
    SetBar(wxHORIZONTAL, m_left, GetColumnCount(), m_widest + 1);
  }
}

void CTextCanvas::Changed() {
  UpdateRows();
  UpdateScrollBars();
  Refresh(false);
  if (m_owner) m_owner->UpdateStatus();
}

void CTextCanvas::Edited(int64_t from) {
  if (!m_source) return;
  if (m_top >= from || m_top > m_source->GetSize()) {
    m_top = m_source->LineStartOf(std::min(from, m_source->GetSize()));
    m_topRow = 0;
  }
  const int64_t size = m_source->GetSize();
  m_selA = std::min(m_selA, size);
  m_selB = std::min(m_selB, size);
}

void CTextCanvas::SetWrap(bool wrap) {
  if (m_wrap == wrap) return;
  m_wrap = wrap;
  m_topRow = 0;
  m_left = 0;
  Changed();
}

void CTextCanvas::ScrollRows(int64_t rows) {
  if (!m_source || rows == 0) return;
  if (rows > 0) {
    // Never past the point where the last line is at the top. Each line is
    // measured once, however many of its rows the move passes.
    int64_t left = rows;
    while (left > 0) {
      int64_t next = m_top;
      const int64_t count = RowCountOf(m_top, &next);
      const int64_t within = std::min(left, count - 1 - m_topRow);
      if (within > 0) {
        m_topRow += within;
        left -= within;
        continue;
      }
      if (next >= m_source->GetSize() || next <= m_top) break;
      m_top = next;
      m_topRow = 0;
      --left;
    }
  } else {
    int64_t left = -rows;
    while (left > 0) {
      if (m_topRow > 0) {
        const int64_t within = std::min(left, m_topRow);
        m_topRow -= within;
        left -= within;
        continue;
      }
      if (m_top <= m_source->GetTextStart()) break;
      m_top = m_source->PrevLine(m_top);
      m_topRow = RowCountOf(m_top, nullptr) - 1;
      --left;
    }
  }
  Changed();
}

void CTextCanvas::ScrollToTop() {
  if (!m_source) return;
  m_top = m_source->GetTextStart();
  m_topRow = 0;
  Changed();
}

void CTextCanvas::ScrollToEnd() {
  if (!m_source) return;
  m_top = m_source->LineStartOf(m_source->GetSize());
  m_topRow = RowCountOf(m_top, nullptr) - 1;
  if (GetVisibleRowCount() > 1) ScrollRows(-(GetVisibleRowCount() - 1));
  else Changed();
}

void CTextCanvas::ShowOffset(int64_t offset) {
  if (!m_source) return;
  const int64_t line = m_source->LineStartOf(offset);
  // Already on screen: nothing moves.
  UpdateRows();
  const int visible = GetVisibleRowCount();
  for (int r = 0; r < static_cast<int>(m_painted.size()) && r < visible; ++r) {
    const Row& row = m_painted[static_cast<size_t>(r)];
    if (offset >= row.start && (offset < row.end || (offset == row.end && row.start == row.end))) {
      Changed();
      return;
    }
  }
  m_top = line;
  m_topRow = 0;
  // The row holding the offset, found from the row's width without
  // building the line's rows.
  std::vector<Row> layout;
  LayoutLine(line, layout, nullptr, 0, 1);
  if (m_wrap && !layout.empty()) {
    const int64_t count = RowCountOf(line, nullptr);
    int64_t lo = 0, hi = count - 1;
    while (lo < hi) {
      const int64_t mid = (lo + hi + 1) / 2;
      LayoutLine(line, layout, nullptr, mid, 1);
      if (!layout.empty() && layout.front().start <= offset) lo = mid;
      else hi = mid - 1;
    }
    m_topRow = lo;
  }
  ScrollRows(-std::min(3, visible / 3));
  if (!m_wrap) {
    UpdateRows();
    for (const Row& row : m_painted) {
      if (offset < row.start || offset > row.end) continue;
      int column = 0;
      while (column + 1 < static_cast<int>(row.columns.size()) && row.columns[column] < offset)
        ++column;
      const int columns = GetColumnCount();
      if (column < m_left || column >= m_left + columns) m_left = std::max(0, column - columns / 3);
      break;
    }
    Changed();
  }
}

void CTextCanvas::SetSelection(int64_t from, int64_t to) {
  m_selA = from;
  m_selB = to;
  Refresh(false);
  if (m_owner) m_owner->UpdateStatus();
}

bool CTextCanvas::GetSelectedText(wxString& text) {
  text.clear();
  if (!m_source || !HasSelection()) return true;
  if (GetSelectionEnd() - GetSelectionStart() > kMaxCopyBytes) return false;
  std::wstring decoded;
  m_source->Decode(GetSelectionStart(), GetSelectionEnd(), decoded, nullptr);
  text = wxString(decoded);
  return true;
}

void CTextCanvas::OnSize(wxSizeEvent& event) {
  Changed();
  event.Skip();
}

void CTextCanvas::ScrollToThumb(int position) {
  if (!m_source) return;
  // The thumb stands for a byte offset: the line there comes to the top.
  const int64_t start = m_source->GetTextStart();
  const int64_t total = m_source->GetSize() - start;
  const int64_t offset = start + total * std::min(position, kScrollRange) / kScrollRange;
  m_top = m_source->LineStartOf(offset);
  m_topRow = 0;
  Changed();
}

void CTextCanvas::OnOtherKey(wxKeyEvent& event) {
  const bool ctrl = event.ControlDown();
  switch (event.GetKeyCode()) {
    case WXK_HOME:
      if (ctrl || m_wrap) ScrollToTop();
      else ScrollColumns(-m_left);
      return;
    case WXK_END:
      if (ctrl || m_wrap) ScrollToEnd();
      else ScrollColumns(m_widest);
      return;
    case WXK_LEFT:
      ScrollColumns(-1);
      return;
    case WXK_RIGHT:
      ScrollColumns(1);
      return;
    default:
      event.Skip();
  }
}

int64_t CTextCanvas::OffsetAt(const wxPoint& point) const {
  if (m_painted.empty()) return m_top;
  const int r = std::clamp(point.y / m_cellHeight, 0, static_cast<int>(m_painted.size()) - 1);
  const Row& row = m_painted[static_cast<size_t>(r)];
  const int column = std::max(0, point.x / m_cellWidth + (m_wrap ? 0 : m_left));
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
    if (!HasCapture()) CaptureMouse();
    Refresh(false);
  } else if (event.Dragging() && m_dragging) {
    const wxPoint point = event.GetPosition();
    if (point.y < 0) ScrollRows(-1);
    else if (point.y >= GetClientSize().y) ScrollRows(1);
    m_selB = OffsetAt(point);
    Refresh(false);
  } else if (event.LeftUp()) {
    m_dragging = false;
    if (HasCapture()) ReleaseMouse();
  }
  if (m_owner) m_owner->UpdateStatus();
  event.Skip();
}

// ---- window -------------------------------------------------------------------

TextWindow::TextWindow() = default;

TextWindow::~TextWindow() {
  ReleaseViewerDocument(this);
  if (m_find) {
    RemoveEventHandler(m_find.get());
    if (wxWindow* dialog = m_find->GetFindDialog()) dialog->Hide();
  }
}

bool TextWindow::Create(wxWindow* parent, int id) {
  if (!wxPanel::Create(parent, id, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL, "textview"))
    return false;
  m_canvas = new CTextCanvas(this, this);
  m_status = new wxStaticText(this, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize,
                              wxST_NO_AUTORESIZE, "status");
  // The status line draws on this panel: it gets the colours of the
  // system, whatever colours the window around it has.
  SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE));
  m_status->SetForegroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNTEXT));
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  sizer->Add(m_canvas, 1, wxEXPAND);
  sizer->Add(m_status, 0, wxEXPAND | wxALL, 2);
  SetSizer(sizer);
  m_viewerIcon = wxIcon();
  ApplyCellOptions(m_canvas, FONT_EDITOR);
  if (!CreateViewerDocument(this, CLASSINFO(TextDoc), parent)) return false;
  // Replace is offered while the document may be changed.
  m_find.reset(new wxFindEvtHandler(this, dynamic_cast<wxReadonlyClass*>(GetDocument())));
  PushEventHandler(m_find.get());
  // The window's own keys, wherever it is shown; Delete stays the text's.
  wxAcceleratorArray entries, keys;
  AddAccelerators(entries);
  for (size_t i = 0; i < entries.GetCount(); ++i)
    if (!(entries[i].GetKeyCode() == WXK_DELETE && entries[i].GetFlags() == wxACCEL_NORMAL))
      keys.Add(entries[i]);
  SetAcceleratorEntries(this, keys);
  Bind(wxEVT_MENU, &TextWindow::OnCommand, this);
  Bind(wxEVT_UPDATE_UI, &TextWindow::OnUpdate, this);
  Bind(wxEVT_FIND, &TextWindow::OnFindDialog, this);
  Bind(wxEVT_FIND_NEXT, &TextWindow::OnFindDialog, this);
  Bind(wxEVT_FIND_REPLACE, &TextWindow::OnFindDialog, this);
  Bind(wxEVT_FIND_REPLACE_ALL, &TextWindow::OnFindDialog, this);
  Bind(wxEVT_SET_FOCUS, &TextWindow::OnFocus, this);
  return true;
}

bool TextWindow::LoadStream(std::unique_ptr<wxInputStream>& stream, const wxString& path,
                            const ViewerFileInfo* info) {
  if (!stream) return false;
  m_lineCount.source = nullptr;
  m_source.reset(new CTextSource(std::move(stream), path));
  m_canvas->SetSource(m_source.get());
  if (info) m_fileInfo = *info;
  SetViewerDocumentPath(GetDocument(), path);
  UpdateStatus();
  return true;
}

bool TextWindow::OpenFile(wxWindow* parent, const wxString& fileName) {
  return OpenViewerDiskFile(this, parent ? parent : this, fileName, CLASSINFO(TextDoc),
                            [this](const wxString& path, std::unique_ptr<wxInputStream>& stream,
                                   const ViewerFileInfo* info) {
                              return LoadStream(stream, path, info);
                            });
}

int TextWindow::CreateKeyBar() {
  if (!m_keyBar) {
    const int ids[12] = {wxID_HELP,        XRCID("disable0"), XRCID("disable1"),
                         wxID_REPLACE,     wxID_PRINT,        wxID_PREVIEW,
                         wxID_FIND,        XRCID("goto"),     XRCID("disable4"),
                         wxID_CLOSE,       XRCID("view_fullscreen"), XRCID("disable5")};
    wxAcceleratorArray entries;
    AddAccelerators(entries);
    m_keyBar = CreateViewerKeyBar(this, this, GetMessageText(26), ids, entries);
    GetSizer()->Add(m_keyBar, 0, wxEXPAND);
    Layout();
  }
  UpdateStatus();
  m_canvas->SetFocus();
  return 1;
}

void TextWindow::AddAccelerators(wxAcceleratorArray& entries) {
  wxViewerWindow::AddAccelerators(entries);
  // Find (its standard key and F7), find next and previous, go to, and
  // Replace (its standard key and F4).
  BuildViewerAccelerators(entries, false);
  for (int id : {wxID_OPEN, wxID_COPY, wxID_PASTE, wxID_CUT, wxID_PRINT, wxID_PREVIEW,
                 wxID_SELECTALL, wxID_UNDO, wxID_REDO, wxID_SAVE, wxID_SAVEAS}) {
    const wxAcceleratorEntry entry = StandardAcceleratorFor(id);
    if (entry.GetKeyCode()) entries.Add(entry);
  }
  entries.Add(wxAcceleratorEntry(wxACCEL_ALT, WXK_BACK, wxID_UNDO));
  entries.Add(wxAcceleratorEntry(wxACCEL_NORMAL, WXK_F5, wxID_PRINT));
  entries.Add(wxAcceleratorEntry(wxACCEL_NORMAL, WXK_F6, wxID_PREVIEW));
  entries.Add(wxAcceleratorEntry(wxACCEL_NORMAL, WXK_F8, wxXmlResource::GetXRCID("goto")));
  // W (word wrap while the file is only viewed) is the window's own key:
  // as an accelerator it would take the letter from typing.
}

wxWindow* TextWindow::GetToolBar() { return m_keyBar; }

wxPrintout* TextWindow::CreateViewerPrintout() {
  if (!m_source) return nullptr;
  auto lines = std::make_unique<CTextSourceLines>(m_source.get());
  lines->m_font = m_canvas->GetCellFont();
  return new CViewerPrintout(std::move(lines), GetDocumentTitle(GetDocument(), false));
}

wxArrayString TextWindow::GetPropertyLines() const {
  wxArrayString lines;
  if (!m_source) return lines;
  lines.Add(wxString::Format("%s:\t%s", _("Encoding"), GetTextEncodingName(m_source->GetEncoding())));
  lines.Add(wxString::Format("%s:\t%s", _("BOM"), m_source->GetMarkLength() > 0 ? _("Yes") : _("No")));
  return lines;
}

wxMenuBar* TextWindow::CreateMenuBar(int) {
  wxAcceleratorArray entries;
  AddAccelerators(entries);
  return LoadMenuBarWithAccelerators("textview", entries);
}

// An edited document is more than its file: its stream is not handed to
// another viewer (the hex view), which would take the edits away with it.
wxObject* TextWindow::GetData() {
  return m_source && !m_source->IsEdited() ? m_source->GetStream() : nullptr;
}

wxObject* TextWindow::DetachData() {
  if (!m_source || m_source->IsEdited()) return nullptr;
  std::unique_ptr<wxInputStream> stream = m_source->DetachStream();
  m_canvas->SetSource(nullptr);
  m_lineCount.source = nullptr;
  m_source.reset();
  return stream.release();
}

void TextWindow::SetEncoding(int encoding) {
  if (!m_source) return;
  if (m_source->IsEdited() && encoding != m_source->GetEncoding()) {
    // The edits are bytes of the encoding they were typed in: another
    // encoding would show them as something else.
    wxMessageBox(_("Save or undo the changes before choosing another encoding."), GetAppName(),
                 wxOK | wxICON_INFORMATION, this);
    return;
  }
  m_source->SetEncoding(encoding);
  m_canvas->SetSource(m_source.get());
}

wxString TextWindow::GetStatusText() const {
  if (!m_source) return wxString();
  const int64_t size = m_source->GetSize();
  const int64_t top = m_canvas->GetTopOffset();
  const int percent = size > 0 ? static_cast<int>(top * 100 / size) : 100;
  wxString text = wxString::Format("%s: %lld / %lld (%d%%)   %s", _("Offset"),
                                   static_cast<long long>(top), static_cast<long long>(size),
                                   percent, GetTextEncodingName(m_source->GetEncoding()));
  if (m_source->GetMarkLength() > 0) text += " BOM";
  if (m_canvas->GetWrap()) text += "   " + wxString(_("Wrap"));
  if (m_canvas->HasSelection())
    text += wxString::Format("   %s: %lld", _("Selected"),
                             static_cast<long long>(m_canvas->GetSelectionEnd() -
                                                    m_canvas->GetSelectionStart()));
  // The caret's line and column, counted while that stays quick: a big
  // file shows its offset only.
  const int64_t caret = m_canvas->GetCaret();
  if (size <= kMaxCountedBytes) {
    if (m_lineCount.source != m_source.get() || m_lineCount.version != m_source->GetVersion() ||
        m_lineCount.caret != caret) {
      m_lineCount.source = m_source.get();
      m_lineCount.version = m_source->GetVersion();
      m_lineCount.caret = caret;
      m_lineCount.line = CountLinesBefore(*m_source, caret, TextSearchProgress());
    }
    const int64_t line = m_lineCount.line;
    const int64_t lineStart = m_source->LineStartOf(caret);
    std::wstring before;
    m_source->Decode(lineStart, caret, before, nullptr);
    if (line >= 0)
      text += "   " + wxString::Format(_("Ln %d, Col %d"), static_cast<int>(line + 1),
                                       static_cast<int>(before.size() + 1));
  }
  if (!IsEditable()) text += "   " + wxString(_("Read"));
  if (m_overwrite) text += "   " + wxString(_("OVR"));
  if (wxGetKeyState(WXK_CAPITAL)) text += "   " + wxString(_("CAPS"));
  return text;
}

void TextWindow::UpdateStatus() {
  if (m_status) m_status->SetLabel(GetStatusText());
}

bool TextWindow::Find(const wxString& text, int flags) {
  if (!m_source || text.empty()) return false;
  m_lastFind = text;
  const bool down = (flags & TEXT_FIND_DOWN) != 0;
  // Find next goes on after the selection, find previous before it.
  const int64_t anchor = down ? m_canvas->GetSelectionEnd() : m_canvas->GetSelectionStart();
  std::unique_ptr<wxProgressDialog> progress;
  const TextMatch match =
      FindInText(*m_source, text, flags, anchor, MakeSearchProgress(this, text, progress));
  progress.reset();
  if (match.cancelled) return false;
  if (match.offset < 0) {
    wxWindow* parent = m_find && m_find->GetFindDialog() && m_find->GetFindDialog()->IsShown()
                           ? static_cast<wxWindow*>(m_find->GetFindDialog())
                           : static_cast<wxWindow*>(this);
    wxFindEvtHandler::ShowNotFoundMessage(parent, text);
    return false;
  }
  m_canvas->SetSelection(match.offset, match.offset + match.length);
  m_canvas->ShowOffset(match.offset);
  return true;
}

// ---- editing -------------------------------------------------------------------

bool TextWindow::IsEditable() const {
  auto* mode = dynamic_cast<wxReadonlyClass*>(GetDocument());
  return m_source && m_source->GetStream() && (!mode || mode->GetReadonly() == 0);
}

void TextWindow::SetEditable(bool editable) {
  if (auto* mode = dynamic_cast<wxReadonlyClass*>(GetDocument())) mode->SetReadonly(editable ? 0 : 1);
  UpdateTitle();
  UpdateStatus();
  m_canvas->Refresh(false);
}

bool TextWindow::CheckEditable() {
  if (IsEditable()) return true;
  wxBell();
  return false;
}

void TextWindow::DocumentChanged() {
  if (wxDocument* document = GetDocument()) document->Modify(m_source->IsModified());
  m_canvas->Changed();
  m_canvas->ShowOffset(m_canvas->GetCaret());
  UpdateStatus();
}

bool TextWindow::EditText(int64_t from, int64_t to, const wxString& text, bool typing) {
  if (!CheckEditable()) return false;
  int64_t end = from;
  if (!m_source->ReplaceText(from, to, text.ToStdWstring(), typing, &end)) {
    wxMessageBox(wxString::Format(_("The encoding %s cannot hold this text."),
                                  GetTextEncodingName(m_source->GetEncoding())),
                 GetAppName(), wxOK | wxICON_ERROR, this);
    return false;
  }
  m_canvas->Edited(std::min(from, to));
  m_canvas->SetSelection(end, end);
  DocumentChanged();
  return true;
}

void TextWindow::TypeText(const wxString& text) {
  if (!CheckEditable()) return;
  int64_t from = m_canvas->GetSelectionStart(), to = m_canvas->GetSelectionEnd();
  if (from == to && m_overwrite) {
    // Overwrite replaces the next character, never the line end.
    const int64_t next = m_canvas->NextCharOffset(from);
    std::wstring over;
    m_source->Decode(from, next, over, nullptr);
    if (!over.empty() && over[0] != '\n' && over[0] != '\r') to = next;
  }
  EditText(from, to, text, from == to || m_overwrite);
}

void TextWindow::Undo() {
  int64_t from = 0, to = 0;
  if (!m_source || !CheckEditable() || !m_source->Undo(&from, &to)) return;
  m_canvas->Edited(from);
  m_canvas->SetSelection(from, to);
  DocumentChanged();
}

void TextWindow::Redo() {
  int64_t from = 0, to = 0;
  if (!m_source || !CheckEditable() || !m_source->Redo(&from, &to)) return;
  m_canvas->Edited(from);
  m_canvas->SetSelection(to, to);
  DocumentChanged();
}

wxString TextWindow::GetLineBreak() const {
  if (!m_source) return "\n";
  int64_t contentEnd = 0;
  const int64_t next = m_source->NextLine(m_source->GetTextStart(), &contentEnd);
  return next - contentEnd == 2 * m_source->GetUnit() ? "\r\n" : "\n";
}

bool TextWindow::ReplaceNext(const wxString& find, const wxString& replacement, int flags) {
  if (!CheckEditable() || find.empty()) return false;
  // The next match after the selection (before it, searching up) takes the
  // replacement, which is then selected.
  if (!Find(find, flags)) return false;
  const int64_t from = m_canvas->GetSelectionStart();
  if (!EditText(from, m_canvas->GetSelectionEnd(), replacement)) return false;
  m_canvas->SetSelection(from, m_canvas->GetCaret());
  return true;
}

int TextWindow::ReplaceAll(const wxString& find, const wxString& replacement, int flags) {
  if (!CheckEditable() || find.empty()) return 0;
  // Only the selection when there is one: nothing outside it changes. Each
  // search goes on after the text just put in, so a replacement that holds
  // the searched text cannot make it run forever.
  int64_t from = m_canvas->HasSelection() ? m_canvas->GetSelectionStart() : m_source->GetTextStart();
  int64_t to = m_canvas->HasSelection() ? m_canvas->GetSelectionEnd() : m_source->GetSize();
  const int64_t first = from;
  std::unique_ptr<wxProgressDialog> progress;
  const TextSearchProgress report = MakeSearchProgress(this, find, progress);
  int count = 0;
  m_source->BeginUndoGroup();
  while (from < to) {
    const TextMatch match = FindInTextRange(*m_source, find, flags | TEXT_FIND_DOWN, from, to, report);
    if (match.cancelled || match.offset < 0) break;
    int64_t end = match.offset;
    if (!m_source->ReplaceText(match.offset, match.offset + match.length,
                               replacement.ToStdWstring(), false, &end)) {
      wxMessageBox(wxString::Format(_("The encoding %s cannot hold this text."),
                                    GetTextEncodingName(m_source->GetEncoding())),
                   GetAppName(), wxOK | wxICON_ERROR, this);
      break;
    }
    ++count;
    to += (end - match.offset) - match.length;
    from = end;
  }
  m_source->EndUndoGroup();
  progress.reset();
  if (count > 0) {
    m_canvas->Edited(first);
    m_canvas->SetSelection(first, first);
    DocumentChanged();
  }
  wxWindow* dialog = m_find ? m_find->GetReplaceDialog() : nullptr;
  wxMessageBox(wxString::Format(_("%d occurrences have been replaced"), count),
               GetStockMenuLabel(wxID_REPLACE, STOCK_LABEL_NO_ELLIPSIS), wxOK | wxICON_INFORMATION,
               dialog && dialog->IsShown() ? dialog : static_cast<wxWindow*>(this));
  return count;
}

bool TextWindow::SaveDocumentTo(const wxString& path) {
  if (!m_source || path.empty()) return false;
  int error = 0;
  bool inPlace = false;
  if (!SaveTextSource(*m_source, path, &error, &inPlace)) {
    // The file stays as it was, and so do the edits: nothing is lost.
    wxMessageBox(wxString::Format(_("Cannot save the file \"%s\":\n%s"), path,
                                  wxString(strerror(error))),
                 GetAppName(), wxOK | wxICON_ERROR, this);
    return false;
  }
  const wxString shown = GetDocument() ? GetDocument()->GetFilename() : wxString();
  if (inPlace && path == shown) {
    // The file was written where it lies: the document reads it again.
    auto stream = std::make_unique<wxFileInputStream>(path);
    if (stream->IsOk()) {
      const int encoding = m_source->GetEncoding();
      const int64_t caret = m_canvas->GetCaret();
      std::unique_ptr<wxInputStream> input(stream.release());
      m_lineCount.source = nullptr;
      m_source.reset(new CTextSource(std::move(input), path));
      m_source->SetEncoding(encoding);
      m_canvas->SetSource(m_source.get());
      m_canvas->SetSelection(std::min(caret, m_source->GetSize()), std::min(caret, m_source->GetSize()));
    }
  } else if (path == shown || shown.empty()) {
    m_source->MarkSaved();
  }
  if (wxDocument* document = GetDocument()) document->Modify(m_source->IsModified());
  UpdateStatus();
  return true;
}

bool TextWindow::SaveAsPath(const wxString& givenPath) {
  wxFileName name(givenPath);
  if (!name.HasExt()) name.SetExt("txt");
  name.MakeAbsolute();
  const wxString path = name.GetFullPath();
  wxDocument* document = GetDocument();
  const wxString before = document ? document->GetFilename() : wxString();
  if (document) document->SetFilename(path, false);
  if (!SaveDocumentTo(path)) {
    if (document) document->SetFilename(before, false);
    return false;
  }
  if (auto* extended = dynamic_cast<wxDocumentEx*>(document)) {
    extended->SetTitle(wxString());
    extended->SetDocumentSaved(true);
    extended->SetFilenameAndNotify(path, true);
  }
  AddToViewerHistory(CLASSINFO(TextDoc), path);
  UpdateTitle();
  return true;
}

bool TextWindow::SaveDocumentAs() {
  wxDocument* document = GetDocument();
  wxFileName file = document ? wxFileName(document->GetFilename()) : wxFileName();
  if (!file.IsOk() && document) file = wxFileName(document->GetTitle());
  FileNameDialogRequest request;
  request.wildcard = wxString::Format("%s (*.txt)|*.txt|%s (*)|*", _("Text Files"), _("All Files"));
  request.style = wxFD_SAVE | wxFD_OVERWRITE_PROMPT;
  if (!ShowFileNameDialog(this, file, request)) return false;
  return SaveAsPath(file.GetFullPath());
}

void TextWindow::OnFindDialog(wxFindDialogEvent& event) {
  // Find next and previous go on with what the dialog searched last.
  if (wxFindReplaceData* data = m_find ? m_find->GetFindReplaceData() : nullptr) {
    data->SetFindString(event.GetFindString());
    data->SetReplaceString(event.GetReplaceString());
    data->SetFlags(event.GetFlags());
  }
  const int flags = FindFlagsOf(event.GetFlags());
  if (event.GetEventType() == wxEVT_FIND_REPLACE) {
    ReplaceNext(event.GetFindString(), event.GetReplaceString(), flags);
    return;
  }
  if (event.GetEventType() == wxEVT_FIND_REPLACE_ALL) {
    ReplaceAll(event.GetFindString(), event.GetReplaceString(), flags);
    return;
  }
  if (Find(event.GetFindString(), flags) && m_find && m_find->GetFindDialog())
    m_find->GetFindDialog()->Hide();
}

void TextWindow::OnCommand(wxCommandEvent& event) {
  const int id = event.GetId();
  const int encoding = EncodingOfCommand(id);
  if (encoding >= 0) {
    SetEncoding(encoding);
    return;
  }
  wxFindReplaceData* data = m_find ? m_find->GetFindReplaceData() : nullptr;
  if (id == wxXmlResource::GetXRCID("find_next") || id == wxXmlResource::GetXRCID("find_prev")) {
    if (!data || data->GetFindString().empty()) {
      // Nothing searched yet: the dialog asks first.
      wxCommandEvent find(wxEVT_MENU, wxID_FIND);
      ProcessWindowEvent(find);
      return;
    }
    int flags = FindFlagsOf(data->GetFlags());
    if (id == wxXmlResource::GetXRCID("find_prev"))
      flags &= ~TEXT_FIND_DOWN;
    else
      flags |= TEXT_FIND_DOWN;
    Find(data->GetFindString(), flags);
  } else if (id == wxID_UNDO) {
    Undo();
  } else if (id == wxID_REDO) {
    Redo();
  } else if (id == wxID_PASTE) {
    if (!CheckEditable()) return;
    wxString text;
    if (wxTheClipboard->Open()) {
      wxTextDataObject data;
      if (wxTheClipboard->IsSupported(wxDF_UNICODETEXT) && wxTheClipboard->GetData(data))
        text = data.GetText();
      wxTheClipboard->Close();
    }
    if (!text.empty())
      EditText(m_canvas->GetSelectionStart(), m_canvas->GetSelectionEnd(), text);
  } else if (id == wxID_CLEAR) {
    if (CheckEditable() && m_canvas->HasSelection())
      EditText(m_canvas->GetSelectionStart(), m_canvas->GetSelectionEnd(), wxString());
  } else if (id == wxXmlResource::GetXRCID("datetime")) {
    if (CheckEditable()) TypeText(wxDateTime::Now().Format("%c"));
  } else if (id == wxXmlResource::GetXRCID("readonly")) {
    SetEditable(!IsEditable());
  } else if (id == wxID_SAVE) {
    if (wxDocument* document = GetDocument()) document->Save();
  } else if (id == wxID_SAVEAS) {
    if (wxDocument* document = GetDocument()) document->SaveAs();
  } else if (id == wxID_COPY || id == wxID_CUT) {
    if (id == wxID_CUT && !CheckEditable()) return;
    wxString text;
    if (!m_canvas->GetSelectedText(text)) {
      wxMessageBox(_("The selection is too large to copy."), GetAppName(), wxOK | wxICON_ERROR,
                   this);
      return;
    }
    if (!text.empty() && wxTheClipboard->Open()) {
      wxTheClipboard->SetData(new wxTextDataObject(text));
      wxTheClipboard->Close();
      if (id == wxID_CUT)
        EditText(m_canvas->GetSelectionStart(), m_canvas->GetSelectionEnd(), wxString());
    }
  } else if (id == wxID_PRINT || id == wxID_PREVIEW || id == wxID_PRINT_SETUP) {
    wxDocument* document = GetDocument();
    PrintViewerView(document ? document->GetFirstView() : nullptr, this, id);
  } else if (id == wxID_PROPERTIES) {
    ShowViewerProperties(this, this, GetPropertyLines());
  } else if (id == wxXmlResource::GetXRCID("font")) {
    if (ChooseCellFont(m_canvas, this, FONT_EDITOR)) {
      m_canvas->SetSource(m_source.get());
      Layout();
    }
  } else if (id == wxXmlResource::GetXRCID("toolbar")) {
    if (m_keyBar) {
      m_keyBar->Show(!m_keyBar->IsShown());
      Layout();
    }
  } else if (id == wxID_SELECTALL) {
    if (m_source) m_canvas->SetSelection(m_source->GetTextStart(), m_source->GetSize());
  } else if (id == wxXmlResource::GetXRCID("wordwrap")) {
    m_canvas->SetWrap(!m_canvas->GetWrap());
    UpdateStatus();
  } else if (id == wxXmlResource::GetXRCID("bof")) {
    m_canvas->ScrollToTop();
  } else if (id == wxXmlResource::GetXRCID("eof")) {
    m_canvas->ScrollToEnd();
  } else if (id == wxXmlResource::GetXRCID("goto")) {
    if (!m_source) return;
    int line = 0;
    if (!AskLineNumber(this, line, 1, INT_MAX)) return;
    const int64_t start = FindLineStartByNumber(*m_source, line, TextSearchProgress());
    if (start >= 0) {
      m_canvas->SetSelection(start, start);
      m_canvas->ShowOffset(start);
    }
  } else {
    event.Skip();
  }
}

void TextWindow::OnUpdate(wxUpdateUIEvent& event) {
  const int id = event.GetId();
  const int encoding = EncodingOfCommand(id);
  if (encoding >= 0) {
    event.Check(m_source && m_source->GetEncoding() == encoding);
  } else if (id == wxXmlResource::GetXRCID("wordwrap")) {
    event.Check(m_canvas->GetWrap());
  } else if (id == wxID_COPY) {
    event.Enable(m_canvas->HasSelection());
  } else if (id == wxID_CUT || id == wxID_CLEAR) {
    event.Enable(IsEditable() && m_canvas->HasSelection());
  } else if (id == wxID_PASTE || id == wxXmlResource::GetXRCID("datetime")) {
    event.Enable(IsEditable());
  } else if (id == wxID_UNDO) {
    event.Enable(IsEditable() && m_source->CanUndo());
  } else if (id == wxID_REDO) {
    event.Enable(IsEditable() && m_source->CanRedo());
  } else if (id == wxID_SAVE) {
    event.Enable(m_source && GetDocument() && GetDocument()->IsModified());
  } else if (id == wxID_SAVEAS) {
    event.Enable(m_source != nullptr);
  } else if (id == wxXmlResource::GetXRCID("readonly")) {
    event.Enable(m_source && m_source->GetStream());
    event.Check(!IsEditable());
  } else if (id == wxID_PRINT || id == wxID_PREVIEW) {
    event.Enable(m_source != nullptr);
  } else if (id == wxXmlResource::GetXRCID("toolbar")) {
    event.Enable(m_keyBar != nullptr);
    event.Check(m_keyBar && m_keyBar->IsShown());
  } else if (id == wxXmlResource::GetXRCID("find_next") ||
             id == wxXmlResource::GetXRCID("find_prev") || id == wxXmlResource::GetXRCID("goto")) {
    event.Enable(m_source != nullptr);
  } else {
    event.Skip();
  }
}

void TextWindow::OnFocus(wxFocusEvent& event) {
  if (m_canvas) m_canvas->SetFocus();
  event.Skip();
}
