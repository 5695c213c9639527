// The marked lists paint themselves: every visible row with its icon and
// texts, the column dividers and the focus frame, in one buffered pass, in
// the colours of the options' scheme (Normal, Focus and Selected, with
// alternating backgrounds) whatever the desktop's theme.
#include <algorithm>

#include <wx/dc.h>
#include <wx/xrc/xmlres.h>

#include "helpers/drawtext.h"
#include "panes/listview.h"

namespace {

// Icons are drawn while the row is at most this much lower than the icon.
const int kIconTolerance = 2;

}  // namespace

// A fixed height wins. Otherwise text slightly lower than the icon is raised to it: with 16-pixel
// icons, heights 13 to 15 become 16, while 12 stays 12. The 6-point Terminal font takes the first
// branch and so skips this rounding. The result is at least 1.
int COrviskListView::MeasureRowHeight() {
  if (m_fixedRowHeight > 0) return m_fixedRowHeight;
  const wxFont font = GetFont();
  const LineMetrics line = MeasureLine(font);
  // The toolkit's text height already holds the descent.
  int rowHeight = line.height + line.leading;
  if (font.IsOk() && font.GetPointSize() == 6 && font.GetFaceName() == "Terminal")
    --rowHeight;
  else if (rowHeight >= m_iconSize - 3 && rowHeight <= m_iconSize - 1)
    rowHeight = m_iconSize;
  return std::max(1, rowHeight);
}

// With 16-pixel icons, rows of 14 pixels still get icons and rows of 13 do not.
bool COrviskListView::DrawsIcons() const {
  return m_showIcons && GetRowHeight() >= m_iconSize - kIconTolerance;
}

// Has to stay in step with the cell arithmetic in PaintRows, since FindCutCells and FitColumns
// rely on it. A first column 100 wide with 16-pixel icons has an inset of 22, which leaves the
// same 78 pixels that PaintRows gets from 94 - 16.
int COrviskListView::GetCellTextInset(int column) const {
  // PaintRows: the cell starts 2 pixels in and ends 4 before the divider; the
  // first column's text follows the icon.
  return 6 + (column == 0 && InReportView() && DrawsIcons() ? m_iconSize : 0);
}

// Measures in the row's own font, as folders may be bold, and leaves that font set in dc.
int COrviskListView::MeasureCellText(wxDC& dc, long row, const wxString& text) {
  const wxListItemAttr* attr = OnGetItemAttr(row);
  dc.SetFont(attr && attr->HasFont() ? attr->GetFont() : GetFont());
  return dc.GetTextExtent(text).x;
}

wxArrayString COrviskListView::FindCutCells() {
  wxArrayString cut;
  if (!InReportView()) return cut;
  wxClientDC dc(this);
  // One row beyond the full page is included, for a last row that is partly visible.
  const long end = std::min(GetItemCount(), GetTopItem() + GetCountPerPage() + 1);
  for (long row = GetTopItem(); row < end; ++row)
    for (int column = 0; column < GetColumnCount(); ++column) {
      const wxString text = GetCellText(row, column);
      if (!text.empty() &&
          MeasureCellText(dc, row, text) > GetColumnWidth(column) - GetCellTextInset(column))
        cut.Add(wxString::Format("%ld\t%d\t%s", row, column, text));
    }
  return cut;
}

void COrviskListView::PaintRows(wxDC& dc) {
  if (!m_ownerDrawn || IsFrozen()) {
    CVirtualList::PaintRows(dc);
    return;
  }
  ++m_paintCount;
  m_paintedFirst = m_paintedEnd = 0;
  const wxColour background = GetBackgroundColour();
  // The positions are stored before the event is queued, so the repaint it causes through
  // OnRepaint finds them equal and queues no further one.
  if (GetScrollX() != m_lastScrollX || GetTopItem() != m_lastScrollY) {
    // After a scroll the whole control is painted once more.
    m_lastScrollX = GetScrollX();
    m_lastScrollY = GetTopItem();
    wxCommandEvent* repaint = new wxCommandEvent(wxEVT_MENU, XRCID("repaint"));
    repaint->SetEventObject(this);
    GetEventHandler()->QueueEvent(repaint);
  }
  const wxSize client = GetClientSize();
  dc.SetBackground(wxBrush(background));
  dc.SetBrush(wxBrush(background));
  dc.SetPen(*wxTRANSPARENT_PEN);
  // Done before the early return below, so an empty list is cleared too.
  dc.DrawRectangle(wxRect(wxPoint(0, 0), client));

  wxRect first;
  const long count = GetItemCount();
  if (count <= 0 || !GetItemRect(0, first) || first.IsEmpty()) return;

  const bool report = InReportView();
  const long top = GetTopItem();
  const long cursor = GetFocusedItem();
  const int rowWidth = report ? client.x : std::max(1, GetListColumnWidth());
  // Rounded up so that a column cut off at the right edge is counted: 500 pixels with columns of
  // 200 give 699 / 200 = 3.
  const long columnsPerPage = report ? 1 : (client.x + rowWidth - 1) / rowWidth;
  const long last = std::min(top + columnsPerPage * GetCountPerPage() + 1, count);
  const bool drawIcons = DrawsIcons();
  const wxRect rowsArea = GetRowsArea();

  const wxFont savedFont = dc.GetFont();
  dc.SetFont(GetFont());
  wxBitmap icon;
  for (long row = top; row < last; ++row) {
    // Points into the shared m_rowAttr, which the next OnGetItemAttr call overwrites.
    const wxListItemAttr* attr = OnGetItemAttr(row);
    const wxColour rowBack =
        attr && attr->HasBackgroundColour() ? attr->GetBackgroundColour() : background;
    dc.SetTextForeground(attr && attr->HasTextColour() ? attr->GetTextColour()
                                                       : GetForegroundColour());
    dc.SetTextBackground(rowBack);
    const bool ownFont = attr && attr->HasFont();
    if (ownFont) dc.SetFont(attr->GetFont());
    wxRect rect;
    if (GetItemRect(row, rect) && rect.Intersects(rowsArea)) {
      bool haveIcon = false;
      // icon outlives the loop step, so haveIcon keeps the previous row's bitmap from being drawn
      // when this row has none.
      if (drawIcons) haveIcon = GetRowIcon(row, icon) && icon.IsOk();
      // The whole area already has the list's background, so just a differing row needs filling.
      if (rowBack != background) {
        dc.SetBrush(wxBrush(rowBack));
        dc.SetPen(*wxTRANSPARENT_PEN);
        dc.DrawRectangle(rect);
      }
      if (report) {
        int x = rect.x;
        for (int column = 0; column < GetColumnCount(); ++column) {
          const int width = GetColumnWidth(column);
          wxRect cell(x + 2, rect.y, std::max(0, width - 6), rect.height);
          if (column == 0 && drawIcons) {
            if (haveIcon) {
              wxDCClipper clip(dc, cell);
              dc.DrawBitmap(icon, cell.x + (m_iconSize - icon.GetWidth()) / 2,
                            cell.y + (m_iconSize - icon.GetHeight()) / 2, true);
            }
            cell.x += m_iconSize + 2;
            cell.width = std::max(0, cell.width - m_iconSize);
          }
          if (cell.width > 0) {
            const int align = GetColumnAlign(column);
            wxDCClipper clip(dc, cell);
            DrawTextInRect(dc, GetCellText(row, column), cell,
                           align == wxLIST_FORMAT_RIGHT    ? wxALIGN_RIGHT
                           : align == wxLIST_FORMAT_CENTRE ? wxALIGN_CENTRE
                                                           : wxALIGN_LEFT);
          }
          // Advances even when the cell was too narrow for text, which keeps later columns in line
          // with the dividers.
          x += width;
        }
      } else {
        wxRect cell = rect;
        cell.x += 2;
        cell.width -= 2;
        if (drawIcons) {
          if (haveIcon) {
            wxDCClipper clip(dc, cell);
            dc.DrawBitmap(icon, cell.x + (m_iconSize - icon.GetWidth()) / 2,
                          cell.y + (m_iconSize - icon.GetHeight()) / 2, true);
          }
          cell.x += m_iconSize + 2;
          cell.width -= m_iconSize;
        }
        if (cell.width > 0) {
          wxDCClipper clip(dc, cell);
          DrawTextInRect(dc, GetCellText(row, 0), cell, wxALIGN_LEFT);
        }
      }
    }
    // The next row may have no font of its own and would otherwise inherit this one.
    if (ownFont) dc.SetFont(GetFont());
  }
  dc.SetFont(savedFont.IsOk() ? savedFont : GetFont());
  // The painted rows as a half-open range. It was reset to 0 and 0 at the start, so the return for
  // an empty list leaves it empty.
  m_paintedFirst = top;
  m_paintedEnd = last;

  if (m_dividers) {
    dc.SetPen(wxPen(GetForegroundColour(), 0, wxPENSTYLE_SOLID));
    if (report) {
      int x = -GetScrollX();
      for (int column = 0; column < GetColumnCount(); ++column) {
        x += GetColumnWidth(column);
        dc.DrawLine(x, 0, x, client.y);
      }
      dc.DrawLine(x, 0, x, client.y);
    } else if (m_briefDividers) {
      for (int x = rowWidth; x <= client.x + rowWidth; x += rowWidth)
        dc.DrawLine(x, 0, x, client.y);
    }
  }

  wxRect cursorRect;
  // Drawn last so that neither row fills nor dividers cover it.
  if (m_focusFrame && cursor >= 0 && HasFocus() && GetItemRect(cursor, cursorRect)) {
    cursorRect.Deflate(1, 0);
    DrawDottedFrame(dc, cursorRect);
  }
}
