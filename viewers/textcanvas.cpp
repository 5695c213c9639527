// The text viewer's drawing surface: laying lines out in rows, painting
// them, and scrolling by lines, rows and the thumb. Its caret, keys and
// selection are textcaret.cpp.
#include "viewers/textwindow.h"

#include <algorithm>

#include <wx/dcclient.h>
#include <wx/settings.h>

namespace {

// Vertical scroll positions are shares of this range, since a 64-bit file offset need not fit the
// bar's int. Position 50000 stands for the middle of the text.
const int kScrollRange = 100000;

// What a character looks like on screen: control characters as a middle dot.
wchar_t Shown(wchar_t c) { return (c < 0x20 || c == 0x7F) ? wchar_t(0xB7) : c; }

}  // namespace

CTextCanvas::CTextCanvas(wxWindow* parent, TextWindow* owner) : m_owner(owner) {
  CreateCells(parent, wxID_ANY, wxBORDER_NONE, "text");
  // Press, move and release share one handler, because a drag is one state, m_dragging, that runs
  // through all three.
  Bind(wxEVT_SIZE, &CTextCanvas::OnSize, this);
  Bind(wxEVT_LEFT_DOWN, &CTextCanvas::OnMouse, this);
  Bind(wxEVT_LEFT_UP, &CTextCanvas::OnMouse, this);
  Bind(wxEVT_MOTION, &CTextCanvas::OnMouse, this);
  Bind(wxEVT_CHAR, &CTextCanvas::OnChar, this);
}

// The canvas only borrows the source, and null leaves it blank. View, caret and selection go back
// to the start of the text, as offsets into the old source mean nothing in the new one.
void CTextCanvas::SetSource(CTextSource* source) {
  m_source = source;
  m_top = source ? source->GetTextStart() : 0;
  m_topRow = 0;
  m_left = 0;
  m_widest = 0;
  m_selA = m_selB = m_top;
  Changed();
}

// Turns one line into screen rows. The columns of a row hold the file offset of each shown
// character plus one closing entry for the row's end, so columns is always one longer than text.
// The caret, the mouse and the highlight all rely on that extra entry. rowCount receives the
// line's full number of rows even when fewer are built.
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
  row.text.reserve(text.size() + m_tabWidth);
  row.columns.reserve(text.size() + m_tabWidth + 1);
  for (size_t i = 0; i < text.size(); ++i) {
    const int64_t at = lineStart + offsets[i];
    if (text[i] == '\t') {
      // The loop runs at least once, so a tab that already stands on a tab stop still moves on.
      // With a width of 8, a tab after "ab" gives 6 spaces and one in column 8 gives 8. Each space
      // carries the tab's own offset.
      do {
        row.text.push_back(' ');
        row.columns.push_back(at);
      } while (row.text.size() % static_cast<size_t>(m_tabWidth));
    } else {
      row.text.push_back(Shown(text[i]));
      row.columns.push_back(at);
    }
  }
  // The closing entry: the offset just after the last character, where the caret stands at the end
  // of the line.
  row.columns.push_back(contentEnd);
  row.end = contentEnd;
  const size_t width = m_wrap ? static_cast<size_t>(GetColumnCount()) : 0;
  // A width of 0 means no wrapping. An empty line ends here too and still counts as one row.
  if (!width || row.text.size() <= width) {
    if (rowCount) *rowCount = 1;
    if (firstRow == 0 && maxRows > 0) rows.push_back(std::move(row));
    return;
  }
  // A narrow window splits a long line into very many rows: only those
  // asked for are built, so a paint costs what it shows.
  const int64_t total = static_cast<int64_t>((row.text.size() + width - 1) / width);
  // The division above rounds up: 200 characters at width 80 make (200 + 79) / 80 = 3 rows, the
  // last one 40 wide.
  if (rowCount) *rowCount = total;
  const int64_t last = std::min(total, firstRow + std::max<int64_t>(0, maxRows));
  if (firstRow < last) rows.reserve(static_cast<size_t>(last - firstRow));
  for (int64_t r = std::max<int64_t>(0, firstRow); r < last; ++r) {
    const size_t from = static_cast<size_t>(r) * width;
    const size_t n = std::min(width, row.text.size() - from);
    Row piece;
    piece.text = row.text.substr(from, n);
    // Takes n + 1 entries, so the last one is the offset of the next row's first character, or the
    // end of the line. One row's end therefore equals the next row's start.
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

// Rebuilds m_painted from the top position, which is a line start (m_top) plus a number of rows
// skipped in that line (m_topRow). Painting, caret and mouse code read m_painted, so it must be
// rebuilt after the text or the position changes.
void CTextCanvas::UpdateRows() {
  m_painted.clear();
  if (!m_source) return;
  // One row more than fits, for the row cut off at the bottom edge.
  const int64_t wanted = GetVisibleRowCount() + 1;
  int64_t line = m_top;
  int64_t skip = m_topRow;
  std::vector<Row> rows;
  while (static_cast<int64_t>(m_painted.size()) < wanted) {
    int64_t next = line;
    LayoutLine(line, rows, &next, skip, wanted - static_cast<int64_t>(m_painted.size()));
    for (Row& row : rows) m_painted.push_back(std::move(row));
    skip = 0;
    // The second test ends the loop if NextLine does not move on.
    if (next >= m_source->GetSize() || next <= line) break;
    line = next;
  }
  // m_widest only grows here, so the horizontal bar does not shrink as long lines scroll out of
  // view. SetSource and SetTabWidth set it back.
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
      // The selection holds its start but not its end. The spaces of a tab share one offset, so
      // they are highlighted together or not at all.
      if (row.columns[c] >= selStart && row.columns[c] < selEnd) {
        if (first < 0) first = static_cast<int>(c);
        last = static_cast<int>(c);
      }
    }
    // The whole visible text goes down first, and the selected stretch is then drawn over it.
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

// Finds the caret's row and column among the painted rows only, so m_painted must be current. When
// the caret is not there it returns false and leaves both results untouched.
bool CTextCanvas::CaretCell(size_t* rowIndex, size_t* column) {
  const int64_t caret = m_selB;
  for (size_t r = 0; r < m_painted.size(); ++r) {
    const Row& row = m_painted[r];
    // The end is included, so that the caret can stand after the last character of a line.
    if (caret < row.start || caret > row.end) continue;
    // The end of a wrapped row is the start of the next one: the caret
    // goes there, unless this is the line's last row.
    if (caret == row.end && r + 1 < m_painted.size() && m_painted[r + 1].start == caret &&
        row.end != row.start)
      continue;
    // Stops at the first column whose offset is not before the caret, or at the closing entry.
    size_t c = 0;
    while (c + 1 < row.columns.size() && row.columns[c] < caret) ++c;
    *rowIndex = r;
    *column = c;
    return true;
  }
  return false;
}

// Steps over one character, taking CR LF as one, so that the caret does not stop between the two.
// In a one-byte encoding, CR LF at offset 10 leads to 12.
int64_t CTextCanvas::NextCharOffset(int64_t offset) {
  if (!m_source || offset >= m_source->GetSize()) return offset;
  const int unit = m_source->GetUnit();
  std::wstring text;
  std::vector<uint32_t> offsets;
  // Four units are enough for the longest UTF-8 character and for a UTF-16 pair.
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
  // One unit back may land inside a longer character, which is why the offset is aligned.
  const int64_t before = m_source->AlignToChar(offset - unit);
  std::wstring text;
  // Looks one unit further back for a CR before the LF: from 12, with CR LF at 10 and 11, the
  // result is 10. The test keeps the read from going before the start of the text.
  if (before - unit >= start) {
    m_source->Decode(before - unit, offset, text, nullptr);
    if (text.size() == 2 && text[0] == '\r' && text[1] == '\n') return before - unit;
  }
  return before;
}

// Works from m_painted, so UpdateRows has to run first.
void CTextCanvas::UpdateScrollBars() {
  if (!m_source) return;
  const int64_t start = m_source->GetTextStart();
  // At least 1, as an empty text would otherwise divide by zero below.
  const int64_t total = std::max<int64_t>(1, m_source->GetSize() - start);
  int64_t shownBytes = 1;
  if (!m_painted.empty()) shownBytes = std::max<int64_t>(1, m_painted.back().end - m_top);
  // True when the whole text is in view. The row count matters because m_painted may hold one row
  // more than fits.
  const bool all = m_top <= start && m_topRow == 0 &&
                   (m_painted.empty() || m_painted.back().end >= m_source->GetSize()) &&
                   static_cast<int>(m_painted.size()) <= GetVisibleRowCount();
  if (all) {
    SetBar(wxVERTICAL, 0, 0, 0);
  } else {
    const int thumb =
        static_cast<int>(std::clamp<int64_t>(shownBytes * kScrollRange / total, 1, kScrollRange));
    const int pos = static_cast<int>((m_top - start) * kScrollRange / total);
    // The range is longer by the thumb, because a scroll bar's highest position is its range less
    // its thumb. With 1000 of 50000 bytes shown, the thumb is 2000 and the range 102000.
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

// Call this after the source has changed at from, and before Changed, which rebuilds the rows. A
// top line before the edit keeps its offset. One at or after it may no longer be a line start, so
// the view goes to the line of the edit.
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
  // A row number within a line means nothing at another wrap setting, so the view starts at the
  // line's first row.
  m_topRow = 0;
  m_left = 0;
  Changed();
}

void CTextCanvas::SetTabWidth(int width) {
  // The fallback also keeps the tab loop in LayoutLine from dividing by zero.
  if (width < 1 || width > 32) width = 8;
  if (m_tabWidth == width) return;
  m_tabWidth = width;
  m_widest = 0;
  Changed();
}

// Moves the top position by screen rows, down for positive numbers and up for negative ones, and
// stops at either end of the text.
void CTextCanvas::ScrollRows(int64_t rows) {
  if (!m_source || rows == 0) return;
  if (rows > 0) {
    // Never past the point where the last line is at the top. Each line is
    // measured once, however many of its rows the move passes.
    int64_t left = rows;
    while (left > 0) {
      int64_t next = m_top;
      const int64_t count = RowCountOf(m_top, &next);
      // The rows still below the top one in this line. With 5 rows, m_topRow 1 and a move of 6,
      // three are taken here, one goes to enter the next line and two are left.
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
      // Going up enters the line before at its last row, hence the count less one.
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
  // Puts the very last row at the top. The step back below then brings it to the bottom: 19 rows
  // when 20 are visible.
  m_topRow = RowCountOf(m_top, nullptr) - 1;
  if (GetVisibleRowCount() > 1)
    ScrollRows(-(GetVisibleRowCount() - 1));
  else
    Changed();
}

void CTextCanvas::ShowOffset(int64_t offset) {
  if (!m_source) return;
  const int64_t line = m_source->LineStartOf(offset);
  // Already on screen: nothing moves.
  UpdateRows();
  const int visible = GetVisibleRowCount();
  for (int r = 0; r < static_cast<int>(m_painted.size()) && r < visible; ++r) {
    const Row& row = m_painted[static_cast<size_t>(r)];
    // An offset equal to a row's end belongs to the next row, except in an empty row, where start
    // and end are the same.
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
    // Binary search for the last row that starts at or before the offset. The middle is rounded
    // up, because lo = mid would otherwise never move on when hi is lo + 1.
    int64_t lo = 0, hi = count - 1;
    while (lo < hi) {
      const int64_t mid = (lo + hi + 1) / 2;
      LayoutLine(line, layout, nullptr, mid, 1);
      if (!layout.empty() && layout.front().start <= offset)
        lo = mid;
      else
        hi = mid - 1;
    }
    m_topRow = lo;
  }
  // Leaves up to three rows of context above the offset, or fewer in a low window: two when 6 rows
  // are visible.
  ScrollRows(-std::min(3, visible / 3));
  if (!m_wrap) {
    UpdateRows();
    for (const Row& row : m_painted) {
      if (offset < row.start || offset > row.end) continue;
      int column = 0;
      while (column + 1 < static_cast<int>(row.columns.size()) && row.columns[column] < offset)
        ++column;
      const int columns = GetColumnCount();
      // Puts the column a third of the way into the window: column 200 in a window of 90 columns
      // gives m_left 170.
      if (column < m_left || column >= m_left + columns) m_left = std::max(0, column - columns / 3);
      break;
    }
    Changed();
  }
}

void CTextCanvas::OnSize(wxSizeEvent& event) {
  // The width decides where lines wrap, so rows and bars are worked out anew.
  Changed();
  event.Skip();
}

void CTextCanvas::ScrollToThumb(int position) {
  if (!m_source) return;
  // The thumb stands for a byte offset: the line there comes to the top.
  const int64_t start = m_source->GetTextStart();
  const int64_t total = m_source->GetSize() - start;
  // The reverse of the position set in UpdateScrollBars: 50000 in a text of 8000 bytes gives 4000.
  // Positions in the extra thumb length are cut to the end of the text.
  const int64_t offset = start + total * std::min(position, kScrollRange) / kScrollRange;
  m_top = m_source->LineStartOf(offset);
  m_topRow = 0;
  Changed();
}
