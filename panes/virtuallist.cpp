#include "panes/virtuallist.h"

#include <algorithm>

#include <wx/dcbuffer.h>
#include <wx/dcclient.h>
#include <wx/headerctrl.h>
#include <wx/settings.h>
#include <wx/textctrl.h>
#include <wx/timer.h>
#include <wx/toplevel.h>

// The header reads its columns from the list, so titles, widths and the sort
// arrow live in one place.
class CListHeader : public wxHeaderCtrl {
 public:
  CListHeader(CVirtualList* list)
      : wxHeaderCtrl(list, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0), m_list(list) {}

  const wxHeaderColumn& GetColumn(unsigned int idx) const override {
    const CVirtualList::Column& column = m_list->m_columns[idx];
    m_column = wxHeaderColumnSimple(column.title, column.width,
                                    column.align == wxLIST_FORMAT_RIGHT    ? wxALIGN_RIGHT
                                    : column.align == wxLIST_FORMAT_CENTRE ? wxALIGN_CENTRE
                                                                           : wxALIGN_LEFT,
                                    wxCOL_RESIZABLE | wxCOL_SORTABLE);
    if (static_cast<int>(idx) == m_list->m_sortColumn)
      m_column.SetSortOrder(m_list->m_sortAscending);
    else
      m_column.UnsetAsSortKey();
    return m_column;
  }

 private:
  CVirtualList* m_list;
  mutable wxHeaderColumnSimple m_column{wxString()};
};

namespace {

// The lines measured so far: the font's full description and the screen's
// scale name a measurement. A handful of fonts is normal; more are dropped
// at once rather than kept for the rest of the session.
struct MeasuredFont {
  wxString font;
  double scale;
  CVirtualList::LineMetrics metrics;
};
std::vector<MeasuredFont> g_measuredFonts;
const size_t kMaxMeasuredFonts = 16;
int g_lineMeasurements = 0;
// The header's height in the theme; -1 until asked.
int g_headerHeight = -1;
// The hidden window being shown now, if any.
wxWindow* g_showingWindow = nullptr;

// A new theme (or a move to a screen of another scale) draws text and
// headers at other sizes.
void ForgetMeasurements(wxEvent& event) {
  g_measuredFonts.clear();
  g_headerHeight = -1;
  event.Skip();
}

}  // namespace

wxBEGIN_EVENT_TABLE(CVirtualList, wxControl)
  EVT_SIZE(CVirtualList::OnSize)
  EVT_PAINT(CVirtualList::OnPaint)
  EVT_ERASE_BACKGROUND(CVirtualList::OnEraseBackground)
  EVT_SCROLLWIN(CVirtualList::OnScrollWin)
  EVT_MOUSEWHEEL(CVirtualList::OnMouseWheel)
  EVT_KEY_DOWN(CVirtualList::OnKeyDown)
  EVT_LEFT_DOWN(CVirtualList::OnLeftDown)
  EVT_LEFT_DCLICK(CVirtualList::OnLeftDClick)
  EVT_SET_FOCUS(CVirtualList::OnFocus)
  EVT_KILL_FOCUS(CVirtualList::OnFocus)
wxEND_EVENT_TABLE()

wxIMPLEMENT_DYNAMIC_CLASS(CVirtualList, wxControl);

CVirtualList::CVirtualList() { Init(); }

CVirtualList::CVirtualList(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                           long style, const wxString& name) {
  Init();
  Create(parent, id, pos, size, style, name);
}

CVirtualList::~CVirtualList() {
  if (m_editTimer) m_editTimer->Stop();
  delete m_editTimer;
}

void CVirtualList::Init() {}

bool CVirtualList::Create(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                          long style, const wxString& name) {
  if (!(style & (wxLC_REPORT | wxLC_LIST))) style |= wxLC_REPORT;
  // The rows are painted whole in one buffered pass; the toolkit erases
  // nothing, so nothing flickers between the clear and the rows.
  SetBackgroundStyle(wxBG_STYLE_PAINT);
  if (!wxControl::Create(parent, id, pos, size,
                         style | wxWANTS_CHARS | wxHSCROLL | wxVSCROLL | wxFULL_REPAINT_ON_RESIZE,
                         wxDefaultValidator, name))
    return false;
  SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_LISTBOX));
  SetForegroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_LISTBOXTEXT));
  m_editTimer = new wxTimer(this);
  Bind(wxEVT_TIMER, &CVirtualList::OnEditTimer, this, m_editTimer->GetId());
  Bind(wxEVT_SYS_COLOUR_CHANGED, &ForgetMeasurements);
  Bind(wxEVT_DPI_CHANGED, &ForgetMeasurements);
  m_rowHeight = 0;
  if (InReportView() && !HasFlag(wxLC_NO_HEADER)) {
    m_header = new CListHeader(this);
    m_header->Bind(wxEVT_HEADER_CLICK, &CVirtualList::OnHeaderClick, this);
    m_header->Bind(wxEVT_HEADER_RIGHT_CLICK, &CVirtualList::OnHeaderRightClick, this);
    m_header->Bind(wxEVT_HEADER_RESIZING, &CVirtualList::OnHeaderResizing, this);
    m_header->Bind(wxEVT_HEADER_END_RESIZE, &CVirtualList::OnHeaderResizing, this);
  }
  LayoutHeader();
  UpdateScrollbars();
  return true;
}

void CVirtualList::SetReportView(bool report) {
  if (report == InReportView()) return;
  long style = GetWindowStyleFlag() & ~(wxLC_REPORT | wxLC_LIST);
  SetWindowStyleFlag(style | (report ? wxLC_REPORT : wxLC_LIST));
  if (report && !m_header && !HasFlag(wxLC_NO_HEADER)) {
    m_header = new CListHeader(this);
    m_header->Bind(wxEVT_HEADER_CLICK, &CVirtualList::OnHeaderClick, this);
    m_header->Bind(wxEVT_HEADER_RIGHT_CLICK, &CVirtualList::OnHeaderRightClick, this);
    m_header->Bind(wxEVT_HEADER_RESIZING, &CVirtualList::OnHeaderResizing, this);
    m_header->Bind(wxEVT_HEADER_END_RESIZE, &CVirtualList::OnHeaderResizing, this);
    m_header->SetColumnCount(m_columns.size());
  }
  if (m_header) m_header->Show(report);
  m_top = 0;
  m_scrollX = 0;
  LayoutHeader();
  UpdateScrollbars();
  EnsureVisible(m_focus);
  Refresh();
}

// ---- geometry ----

int CVirtualList::GetHeaderHeight() const {
  if (!m_header || !m_header->IsShown() || !InReportView()) return 0;
  // The toolkit sizes every header button of the theme alike, whatever the
  // list; asking it lays out a button each time.
  if (g_headerHeight < 0) g_headerHeight = m_header->GetBestSize().y;
  return g_headerHeight;
}

wxRect CVirtualList::GetRowsArea() const {
  const wxSize client = GetClientSize();
  const int header = GetHeaderHeight();
  return wxRect(0, header, client.x, std::max(0, client.y - header));
}

void CVirtualList::LayoutHeader() {
  if (!m_header) return;
  const int height = GetHeaderHeight();
  m_header->SetSize(0, 0, std::max(1, GetClientSize().x), std::max(1, height));
}

int CVirtualList::GetCountPerPage() const {
  const int height = GetRowsArea().height;
  // A list with no room yet holds one row, whatever its font.
  if (height <= 0) return 1;
  return std::max(1, height / GetRowHeight());
}

int CVirtualList::GetRowHeight() const {
  // Measured when first needed: a list made and then given its font (as the
  // panes' lists are) measures only the font it shows.
  if (m_rowHeight <= 0 && GetHandle())
    m_rowHeight = std::max(1, const_cast<CVirtualList*>(this)->MeasureRowHeight());
  return m_rowHeight > 0 ? m_rowHeight : kUnmeasuredRowHeight;
}

int CVirtualList::GetColumnsPerPage() const {
  if (InReportView()) return 1;
  return std::max(1, GetClientSize().x / std::max(1, m_listColumnWidth));
}

int CVirtualList::GetColumnsWidth() const {
  int sum = 0;
  for (const Column& column : m_columns) sum += column.width;
  return sum;
}

bool CVirtualList::GetItemRect(long row, wxRect& rect) const {
  if (row < 0 || row >= m_count) return false;
  if (InReportView()) {
    const wxRect area = GetRowsArea();
    const int height = GetRowHeight();
    rect = wxRect(-m_scrollX, area.y + static_cast<int>(row - m_top) * height,
                  std::max(GetColumnsWidth(), area.width + m_scrollX), height);
    return true;
  }
  const long perColumn = GetCountPerPage();
  const long offset = row - m_top;
  // Rows before the top fall in columns to the left (negative x).
  long column = offset >= 0 ? offset / perColumn : -((-offset + perColumn - 1) / perColumn);
  const long inColumn = offset - column * perColumn;
  const int height = GetRowHeight();
  rect = wxRect(static_cast<int>(column) * m_listColumnWidth, static_cast<int>(inColumn) * height,
                m_listColumnWidth, height);
  return true;
}

long CVirtualList::HitTest(const wxPoint& point, int* column) const {
  if (column) *column = -1;
  const wxRect area = GetRowsArea();
  if (!area.Contains(point)) return -1;
  long row;
  if (InReportView()) {
    row = m_top + (point.y - area.y) / GetRowHeight();
    if (point.x + m_scrollX >= GetColumnsWidth()) {
      // Beside the columns: the row is still hit, no column.
      if (column) *column = -1;
    } else if (column) {
      *column = HeaderColumnAt(point.x);
    }
  } else {
    const long perColumn = GetCountPerPage();
    const long inColumn = point.y / GetRowHeight();
    if (inColumn >= perColumn) return -1;
    row = m_top + (point.x / std::max(1, m_listColumnWidth)) * perColumn + inColumn;
    if (column) *column = 0;
  }
  return row >= 0 && row < m_count ? row : -1;
}

int CVirtualList::HeaderColumnAt(int x) const {
  int left = -m_scrollX;
  for (size_t i = 0; i < m_columns.size(); ++i) {
    if (x >= left && x < left + m_columns[i].width) return static_cast<int>(i);
    left += m_columns[i].width;
  }
  return -1;
}

// ---- rows ----

void CVirtualList::SetItemCount(long count) {
  if (m_edit) FinishEdit(true, true);
  m_count = std::max(0L, count);
  if (m_focus >= m_count) m_focus = m_count ? m_count - 1 : -1;
  if (m_count && m_focus < 0) m_focus = 0;
  UpdateScrollbars();
  Refresh();
}

void CVirtualList::SetFocusedItem(long row) {
  if (row >= m_count) row = m_count - 1;
  if (row < -1) row = -1;
  if (row == m_focus) return;
  const long old = m_focus;
  m_focus = row;
  RefreshRow(old);
  RefreshRow(row);
}

void CVirtualList::SelectRow(long row, bool sendEvents) {
  if (row < 0 || row >= m_count) return;
  const bool changed = row != m_focus;
  SetFocusedItem(row);
  if (changed && sendEvents) {
    SendListEvent(wxEVT_LIST_ITEM_FOCUSED, row);
    SendListEvent(wxEVT_LIST_ITEM_SELECTED, row);
  }
}

bool CVirtualList::ScrollToTop(long row) {
  long top;
  if (InReportView()) {
    const long maxTop = std::max(0L, m_count - GetCountPerPage());
    top = std::clamp(row, 0L, maxTop);
  } else {
    const long perColumn = GetCountPerPage();
    const long columns = (m_count + perColumn - 1) / perColumn;
    const long maxColumn = std::max(0L, columns - GetColumnsPerPage());
    top = std::clamp(row / perColumn, 0L, maxColumn) * perColumn;
  }
  if (top == m_top) return false;
  m_top = top;
  UpdateScrollbars();
  Refresh();
  return true;
}

bool CVirtualList::EnsureVisible(long row) {
  if (row < 0 || row >= m_count) return false;
  if (InReportView()) {
    const long perPage = GetCountPerPage();
    if (row < m_top) return ScrollToTop(row);
    if (row >= m_top + perPage) return ScrollToTop(row - perPage + 1);
    return false;
  }
  const long perColumn = GetCountPerPage();
  const long column = row / perColumn;
  const long topColumn = m_top / perColumn;
  const long shown = GetColumnsPerPage();
  if (column < topColumn) return ScrollToTop(column * perColumn);
  if (column >= topColumn + shown) return ScrollToTop((column - shown + 1) * perColumn);
  return false;
}

void CVirtualList::SetRowHeight(int height) {
  m_fixedRowHeight = height;
  m_rowHeight = height > 0 ? height : 0;
  UpdateScrollbars();
  Refresh();
}

void CVirtualList::SetListColumnWidth(int width) {
  m_listColumnWidth = std::max(1, width);
  UpdateScrollbars();
  Refresh();
}

void CVirtualList::RefreshRow(long row) {
  wxRect rect;
  if (!GetItemRect(row, rect)) return;
  rect.width = std::max(rect.width, GetClientSize().x);
  if (InReportView()) rect.x = 0;
  RefreshRect(rect, false);
}

void CVirtualList::RefreshRows(long from, long to) {
  if (from > to) std::swap(from, to);
  if (to - from > 200) {
    Refresh();
    return;
  }
  for (long row = from; row <= to; ++row) RefreshRow(row);
}

CVirtualList::LineMetrics CVirtualList::MeasureLine(const wxFont& font) {
  const wxString key = font.IsOk() ? font.GetNativeFontInfoDesc() : wxString();
  const double scale = GetContentScaleFactor();
  for (const MeasuredFont& known : g_measuredFonts)
    if (known.scale == scale && known.font == key) return known.metrics;
  wxClientDC dc(this);
  dc.SetFont(font);
  int width = 0, height = 0, descent = 0, leading = 0;
  dc.GetTextExtent("Yy", &width, &height, &descent, &leading);
  ++g_lineMeasurements;
  if (g_measuredFonts.size() >= kMaxMeasuredFonts) g_measuredFonts.clear();
  g_measuredFonts.push_back(MeasuredFont{key, scale, LineMetrics{height, leading}});
  return g_measuredFonts.back().metrics;
}

int CVirtualList::GetLineMeasurementCount() { return g_lineMeasurements; }

int CVirtualList::MeasureRowHeight() {
  if (m_fixedRowHeight > 0) return m_fixedRowHeight;
  const LineMetrics line = MeasureLine(GetFont());
  return std::max(1, line.height + line.leading + 2);
}

bool CVirtualList::SetFont(const wxFont& font) {
  if (!CCachedLook<wxControl>::SetFont(font)) return false;
  m_rowHeight = 0;
  UpdateScrollbars();
  Refresh();
  return true;
}

wxSize CVirtualList::DoGetBestClientSize() const { return wxSize(200, 300); }

// ---- columns ----

int CVirtualList::AppendColumn(const wxString& title, int align, int width) {
  m_columns.push_back(Column{title, width < 0 ? 80 : width, align});
  if (m_header) m_header->SetColumnCount(m_columns.size());
  UpdateScrollbars();
  Refresh();
  return static_cast<int>(m_columns.size()) - 1;
}

bool CVirtualList::DeleteColumn(int column) {
  if (column < 0 || column >= GetColumnCount()) return false;
  m_columns.erase(m_columns.begin() + column);
  if (m_sortColumn == column)
    m_sortColumn = -1;
  else if (m_sortColumn > column)
    --m_sortColumn;
  if (m_header) m_header->SetColumnCount(m_columns.size());
  UpdateScrollbars();
  Refresh();
  return true;
}

void CVirtualList::DeleteAllColumns() {
  m_columns.clear();
  m_sortColumn = -1;
  if (m_header) m_header->SetColumnCount(0);
  UpdateScrollbars();
  Refresh();
}

wxString CVirtualList::GetColumnTitle(int column) const {
  return column >= 0 && column < GetColumnCount() ? m_columns[column].title : wxString();
}

bool CVirtualList::SetColumnTitle(int column, const wxString& title) {
  if (column < 0 || column >= GetColumnCount()) return false;
  m_columns[column].title = title;
  if (m_header) m_header->UpdateColumn(column);
  return true;
}

int CVirtualList::GetColumnWidth(int column) const {
  return column >= 0 && column < GetColumnCount() ? m_columns[column].width : 0;
}

bool CVirtualList::SetColumnWidth(int column, int width) {
  if (column < 0 || column >= GetColumnCount()) return false;
  // Saved widths are applied to columns that often have them already.
  if (m_columns[column].width == std::max(0, width)) return true;
  m_columns[column].width = std::max(0, width);
  if (m_header) m_header->UpdateColumn(column);
  UpdateScrollbars();
  Refresh();
  return true;
}

int CVirtualList::GetColumnAlign(int column) const {
  return column >= 0 && column < GetColumnCount() ? m_columns[column].align : wxLIST_FORMAT_LEFT;
}

bool CVirtualList::SetColumnAlign(int column, int align) {
  if (column < 0 || column >= GetColumnCount()) return false;
  m_columns[column].align = align;
  if (m_header) m_header->UpdateColumn(column);
  Refresh();
  return true;
}

void CVirtualList::ShowSortIndicator(int column, bool ascending) {
  const int old = m_sortColumn;
  m_sortColumn = column >= 0 && column < GetColumnCount() ? column : -1;
  m_sortAscending = ascending;
  if (!m_header) return;
  if (old >= 0 && old < GetColumnCount()) m_header->UpdateColumn(old);
  if (m_sortColumn >= 0) m_header->UpdateColumn(m_sortColumn);
}

// ---- scrolling ----

void CVirtualList::UpdateScrollbars() {
  // A list going away (itself or with the window holding it) shows no scroll
  // bars any more: a pane empties its lists as it is destroyed, and setting
  // the bars then made GTK signal and lay out for nothing.
  if (!GetHandle() || IsBeingDeleted()) return;
  // The rows in view follow at once, whether the bars are set now or later.
  ClampScrollPositions();
  // While the window holding the list has not been shown, the list is built
  // and sized step by step (columns, widths, rows, sizes): each step used to
  // set the bars, and GTK signalled and queued a layout for every one. They
  // are set once when they can be seen: when the list is sized or changed in
  // a shown window, and at the latest before its first paint.
  if (m_holdScrollbars || !IsTopLevelShown()) {
    m_scrollbarsDue = true;
    return;
  }
  SetScrollbars();
}

long CVirtualList::GetScrollPage() const {
  // An empty list has nothing to scroll down whatever its rows' height: it
  // is not measured for that (a new list is, once it has its font and rows).
  return m_count > 0 ? GetCountPerPage() : 1;
}

void CVirtualList::SetScrollbars() {
  m_scrollbarsDue = false;
  long perPage = GetScrollPage();
  // A bar that comes or goes takes room from the rows or the columns: the
  // page is measured again until the bars agree with the room they leave.
  for (int round = 0; round < 3; ++round) {
    const wxSize before = GetClientSize();
    if (InReportView()) {
      SetScrollbarIfChanged(wxVERTICAL, static_cast<int>(m_top), static_cast<int>(perPage),
                            static_cast<int>(m_count));
      // The vertical bar may have come or gone: the width is read again.
      const int width = GetColumnsWidth();
      const int client = GetClientSize().x;
      const int maxX = std::max(0, width - client);
      if (m_scrollX > maxX) ScrollHorizontally(maxX);
      SetScrollbarIfChanged(wxHORIZONTAL, m_scrollX, client, width > client ? width : 0);
    } else {
      const long columns = (m_count + perPage - 1) / perPage;
      const long shown = GetColumnsPerPage();
      SetScrollbarIfChanged(wxVERTICAL, 0, 0, 0);
      SetScrollbarIfChanged(wxHORIZONTAL, static_cast<int>(m_top / perPage),
                            static_cast<int>(shown),
                            columns > shown ? static_cast<int>(columns) : 0);
    }
    if (GetClientSize() == before) return;
    ClampScrollPositions();
    perPage = GetScrollPage();
  }
}

void CVirtualList::ClampScrollPositions() {
  // The top left is in range whatever the rows, columns and size: a list
  // that was not scrolled (every list while its window is built) asks
  // neither GTK for its size nor its font for its rows.
  if (m_top == 0 && m_scrollX == 0) return;
  const long perPage = GetScrollPage();
  if (InReportView()) {
    const long maxTop = std::max(0L, m_count - perPage);
    if (m_top > maxTop) m_top = maxTop;
    if (m_top < 0) m_top = 0;
    const int maxX = std::max(0, GetColumnsWidth() - GetClientSize().x);
    if (m_scrollX > maxX) ScrollHorizontally(maxX);
  } else {
    m_top -= m_top % perPage;
    const long columns = (m_count + perPage - 1) / perPage;
    const long maxColumn = std::max(0L, columns - GetColumnsPerPage());
    if (m_top / perPage > maxColumn) m_top = maxColumn * perPage;
    if (m_top < 0) m_top = 0;
  }
}

bool CVirtualList::IsTopLevelShown() const {
  const wxWindow* top = wxGetTopLevelParent(const_cast<CVirtualList*>(this));
  return !top || top->IsShown() || top == g_showingWindow;
}

void CVirtualList::HoldScrollbars() { m_holdScrollbars = true; }

CVirtualList::CShowing::CShowing(wxWindow* window) : m_previous(g_showingWindow) {
  if (!window || window->IsShown()) return;
  SetDueScrollbars(window);
  g_showingWindow = window;
}

CVirtualList::CShowing::~CShowing() { g_showingWindow = m_previous; }

void CVirtualList::SetDueScrollbars(wxWindow* window) {
  for (wxWindow* child : window->GetChildren()) {
    // A list kept hidden sets its bars when it is sized or painted shown.
    if (child->IsTopLevel() || !child->IsShown()) continue;
    if (auto* list = dynamic_cast<CVirtualList*>(child)) {
      if (list->m_scrollbarsDue && !list->m_holdScrollbars && list->GetHandle() &&
          !list->IsBeingDeleted())
        list->SetScrollbars();
      continue;
    }
    SetDueScrollbars(child);
  }
}

void CVirtualList::SetScrollbarIfChanged(int orient, int pos, int thumb, int range) {
  // The bars are brought in step after every column, count and size change,
  // mostly to what they show already; each setting makes GTK signal and lay
  // the bar out. What the toolkit holds is compared as it stores it: an
  // empty range as one step with a one-step thumb.
  if (range <= 0) {
    pos = 0;
    thumb = 1;
    range = 1;
  } else {
    thumb = std::max(thumb, 1);
  }
  if (GetScrollRange(orient) == range && GetScrollThumb(orient) == thumb &&
      GetScrollPos(orient) == pos)
    return;
  SetScrollbar(orient, pos, thumb, range);
}

void CVirtualList::ScrollHorizontally(int x) {
  x = std::max(0, x);
  if (x == m_scrollX) return;
  const int dx = x - m_scrollX;
  m_scrollX = x;
  if (m_header) m_header->ScrollWindow(-dx, 0);
  Refresh();
}

void CVirtualList::OnScrollWin(wxScrollWinEvent& event) {
  const wxEventType type = event.GetEventType();
  const bool vertical = event.GetOrientation() == wxVERTICAL;
  if (InReportView() && vertical) {
    long top = m_top;
    const long page = GetCountPerPage();
    if (type == wxEVT_SCROLLWIN_TOP)
      top = 0;
    else if (type == wxEVT_SCROLLWIN_BOTTOM)
      top = m_count;
    else if (type == wxEVT_SCROLLWIN_LINEUP)
      top -= 1;
    else if (type == wxEVT_SCROLLWIN_LINEDOWN)
      top += 1;
    else if (type == wxEVT_SCROLLWIN_PAGEUP)
      top -= page;
    else if (type == wxEVT_SCROLLWIN_PAGEDOWN)
      top += page;
    else
      top = event.GetPosition();
    ScrollToTop(top);
  } else if (InReportView()) {
    int x = m_scrollX;
    const int page = GetClientSize().x;
    if (type == wxEVT_SCROLLWIN_TOP)
      x = 0;
    else if (type == wxEVT_SCROLLWIN_BOTTOM)
      x = GetColumnsWidth();
    else if (type == wxEVT_SCROLLWIN_LINEUP)
      x -= 16;
    else if (type == wxEVT_SCROLLWIN_LINEDOWN)
      x += 16;
    else if (type == wxEVT_SCROLLWIN_PAGEUP)
      x -= page;
    else if (type == wxEVT_SCROLLWIN_PAGEDOWN)
      x += page;
    else
      x = event.GetPosition();
    ScrollHorizontally(std::min(x, std::max(0, GetColumnsWidth() - page)));
    SetScrollPos(wxHORIZONTAL, m_scrollX);
  } else if (!vertical) {
    const long perColumn = GetCountPerPage();
    long column = m_top / perColumn;
    const long page = GetColumnsPerPage();
    if (type == wxEVT_SCROLLWIN_TOP)
      column = 0;
    else if (type == wxEVT_SCROLLWIN_BOTTOM)
      column = m_count;
    else if (type == wxEVT_SCROLLWIN_LINEUP)
      column -= 1;
    else if (type == wxEVT_SCROLLWIN_LINEDOWN)
      column += 1;
    else if (type == wxEVT_SCROLLWIN_PAGEUP)
      column -= page;
    else if (type == wxEVT_SCROLLWIN_PAGEDOWN)
      column += page;
    else
      column = event.GetPosition();
    ScrollToTop(std::max(0L, column) * perColumn);
  }
}

void CVirtualList::OnMouseWheel(wxMouseEvent& event) {
  const int steps = event.GetWheelRotation() / std::max(1, event.GetWheelDelta());
  if (steps == 0) return;
  if (InReportView()) {
    ScrollToTop(m_top - steps * 3);
  } else {
    ScrollToTop(std::max(0L, m_top - steps * static_cast<long>(GetCountPerPage())));
  }
}

void CVirtualList::OnSize(wxSizeEvent& event) {
  LayoutHeader();
  m_rowHeight = 0;
  UpdateScrollbars();
  Refresh();
  event.Skip();
}

// ---- painting ----

void CVirtualList::OnEraseBackground(wxEraseEvent&) {}

void CVirtualList::OnPaint(wxPaintEvent&) {
  // Whatever is shown shows its bars: a list that was not sized again after
  // its window came up, or one kept back while it was closing.
  if (m_scrollbarsDue) {
    m_holdScrollbars = false;
    UpdateScrollbars();
  }
  wxAutoBufferedPaintDC dc(this);
  PaintRows(dc);
}

wxString CVirtualList::OnGetItemText(long, long) const { return wxString(); }

void CVirtualList::PaintRows(wxDC& dc) {
  const wxSize client = GetClientSize();
  dc.SetBackground(wxBrush(GetBackgroundColour()));
  dc.Clear();
  dc.SetFont(GetFont());
  const long perPage = GetCountPerPage();
  const long end = std::min(m_count, m_top + perPage * GetColumnsPerPage() + perPage + 1);
  const wxColour highlight = wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHT);
  for (long row = m_top; row < end; ++row) {
    wxRect rect;
    if (!GetItemRect(row, rect) || rect.x > client.x) continue;
    if (row == m_focus) {
      dc.SetBrush(wxBrush(highlight));
      dc.SetPen(*wxTRANSPARENT_PEN);
      dc.DrawRectangle(rect);
      dc.SetTextForeground(wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHTTEXT));
    } else {
      dc.SetTextForeground(GetForegroundColour());
    }
    if (InReportView()) {
      int x = rect.x;
      for (int column = 0; column < GetColumnCount(); ++column) {
        const wxRect cell(x + 2, rect.y, std::max(0, m_columns[column].width - 6), rect.height);
        wxDCClipper clip(dc, cell);
        dc.DrawLabel(OnGetItemText(row, column), cell, wxALIGN_CENTRE_VERTICAL | wxALIGN_LEFT);
        x += m_columns[column].width;
      }
    } else {
      wxDCClipper clip(dc, rect);
      dc.DrawLabel(OnGetItemText(row, 0), rect.Deflate(2, 0), wxALIGN_CENTRE_VERTICAL);
    }
  }
}

// ---- keys and mouse ----

long CVirtualList::TargetOfKey(int key) const {
  if (m_count <= 0) return -1;
  const long last = m_count - 1;
  const long focus = m_focus;
  const long perPage = GetCountPerPage();
  switch (key) {
    case WXK_HOME:
    case WXK_NUMPAD_HOME: return 0;
    case WXK_END:
    case WXK_NUMPAD_END: return last;
    default: break;
  }
  if (focus < 0) {
    switch (key) {
      case WXK_UP:
      case WXK_DOWN:
      case WXK_PAGEUP:
      case WXK_PAGEDOWN:
      case WXK_LEFT:
      case WXK_RIGHT:
      case WXK_NUMPAD_UP:
      case WXK_NUMPAD_DOWN:
      case WXK_NUMPAD_PAGEUP:
      case WXK_NUMPAD_PAGEDOWN: return 0;
      default: return -1;
    }
  }
  switch (key) {
    case WXK_UP:
    case WXK_NUMPAD_UP: return std::max(0L, focus - 1);
    case WXK_DOWN:
    case WXK_NUMPAD_DOWN: return std::min(last, focus + 1);
    default: break;
  }
  if (InReportView()) {
    switch (key) {
      case WXK_PAGEUP:
      case WXK_NUMPAD_PAGEUP:
        // First to the top of the page, then a page further up.
        return focus > m_top ? m_top : std::max(0L, focus - perPage + 1);
      case WXK_PAGEDOWN:
      case WXK_NUMPAD_PAGEDOWN: {
        const long bottom = std::min(last, m_top + perPage - 1);
        return focus < bottom ? bottom : std::min(last, focus + perPage - 1);
      }
      default: return -1;
    }
  }
  const long page = perPage * GetColumnsPerPage();
  switch (key) {
    case WXK_LEFT:
    case WXK_NUMPAD_LEFT: return focus >= perPage ? focus - perPage : 0;
    case WXK_RIGHT:
    case WXK_NUMPAD_RIGHT: return std::min(last, focus + perPage);
    case WXK_PAGEUP:
    case WXK_NUMPAD_PAGEUP: return std::max(0L, focus - page + 1);
    case WXK_PAGEDOWN:
    case WXK_NUMPAD_PAGEDOWN: return std::min(last, focus + page - 1);
    default: return -1;
  }
}

void CVirtualList::OnKeyDown(wxKeyEvent& event) {
  const int key = event.GetKeyCode();
  // Alt with a navigation key belongs to the window's commands (back,
  // forward), not to the cursor.
  if (event.AltDown()) {
    event.Skip();
    return;
  }
  const long target = TargetOfKey(key);
  if (target >= 0) {
    SelectRow(target);
    EnsureVisible(target);
    return;
  }
  if ((key == WXK_RETURN || key == WXK_NUMPAD_ENTER) && m_focus >= 0) {
    SendListEvent(wxEVT_LIST_ITEM_ACTIVATED, m_focus);
    return;
  }
  event.Skip();
}

void CVirtualList::OnLeftDown(wxMouseEvent& event) {
  const bool hadFocus = FindFocus() == this;
  if (!hadFocus) SetFocus();
  const long row = HitTest(event.GetPosition());
  if (row < 0) return;
  // A click on the cursor row of a focused list starts renaming unless a
  // double click follows in time.
  if (hadFocus && row == m_focus && !event.ShiftDown() && !event.ControlDown() && !event.AltDown())
    ArmEditTimer(row);
  SelectRow(row);
  EnsureVisible(row);
}

void CVirtualList::ArmEditTimer(long row) {
  if (!HasFlag(wxLC_EDIT_LABELS) || row < 0) return;
  m_editTimerRow = row;
  m_editTimer->StartOnce(500);
}

void CVirtualList::OnLeftDClick(wxMouseEvent& event) {
  m_editTimer->Stop();
  const long row = HitTest(event.GetPosition());
  if (row >= 0) SendListEvent(wxEVT_LIST_ITEM_ACTIVATED, row);
}

void CVirtualList::OnEditTimer(wxTimerEvent&) {
  if (m_editTimerRow >= 0 && m_editTimerRow == m_focus && FindFocus() == this)
    EditLabel(m_editTimerRow);
  m_editTimerRow = -1;
}

void CVirtualList::OnFocus(wxFocusEvent& event) {
  RefreshRow(m_focus);
  event.Skip();
}

void CVirtualList::OnHeaderClick(wxHeaderCtrlEvent& event) {
  SendListEvent(wxEVT_LIST_COL_CLICK, -1, event.GetColumn());
}

void CVirtualList::OnHeaderRightClick(wxHeaderCtrlEvent& event) {
  const wxPoint point = ScreenToClient(wxGetMousePosition());
  SendListEvent(wxEVT_LIST_COL_RIGHT_CLICK, -1, event.GetColumn(), point);
}

void CVirtualList::OnHeaderResizing(wxHeaderCtrlEvent& event) {
  const int column = event.GetColumn();
  if (column >= 0 && column < GetColumnCount()) {
    m_columns[column].width = std::max(0, event.GetWidth());
    m_header->UpdateColumn(column);
    OnColumnResizedByUser(column);
    UpdateScrollbars();
    Refresh();
  }
}

bool CVirtualList::SendListEvent(wxEventType type, long row, int column, const wxPoint& point) {
  wxListEvent event(type, GetId());
  event.SetEventObject(this);
  event.m_itemIndex = row;
  event.m_col = column;
  event.m_pointDrag = point;
  event.m_item.SetId(row);
  event.m_item.SetColumn(column);
  if (row >= 0 && row < m_count) event.m_item.SetText(GetItemName(row));
  GetEventHandler()->ProcessEvent(event);
  return event.IsAllowed();
}

// ---- label editing ----

wxTextCtrl* CVirtualList::EditLabel(long row, wxClassInfo* textControlClass) {
  if (row < 0 || row >= m_count) return nullptr;
  if (m_edit) FinishEdit(true, true);
  EnsureVisible(row);
  if (!SendListEvent(wxEVT_LIST_BEGIN_LABEL_EDIT, row)) return nullptr;
  wxRect rect;
  if (!GetItemRect(row, rect)) return nullptr;
  const int nameColumn = GetItemNameColumn();
  if (InReportView() && nameColumn >= 0 && nameColumn < GetColumnCount()) {
    for (int column = 0; column < nameColumn; ++column) rect.x += m_columns[column].width;
    rect.width = m_columns[nameColumn].width;
  }
  wxTextCtrl* edit = nullptr;
  if (!textControlClass) textControlClass = m_editClass;
  if (textControlClass) edit = dynamic_cast<wxTextCtrl*>(textControlClass->CreateObject());
  if (!edit) edit = new wxTextCtrl;
  m_editRow = row;
  m_edit = edit;
  m_editLeaving = false;
  const wxString text = GetItemName(row);
  edit->Create(this, wxID_ANY, text, rect.GetPosition(), rect.GetSize(), wxTE_PROCESS_ENTER);
  edit->Bind(wxEVT_KEY_DOWN, &CVirtualList::OnEditKeyDown, this);
  edit->Bind(wxEVT_KILL_FOCUS, &CVirtualList::OnEditKillFocus, this);
  OnEditControlCreated(edit, row);
  edit->SetFocus();
  return edit;
}

void CVirtualList::OnEditKeyDown(wxKeyEvent& event) {
  if (!m_edit || event.GetEventObject() != m_edit) {
    event.Skip();
    return;
  }
  const int key = event.GetKeyCode();
  if (key == WXK_RETURN || key == WXK_NUMPAD_ENTER) {
    FinishEdit(false, true);
    SetFocus();
    return;
  }
  if (key == WXK_ESCAPE) {
    FinishEdit(true, true);
    SetFocus();
    return;
  }
  event.Skip();
}

void CVirtualList::OnEditKillFocus(wxFocusEvent& event) {
  // Leaving the edit accepts the text, as the desktop's lists do, once the
  // window that took the focus has had its say: a pane the user turns to
  // gives up a rename in the other pane. The control cannot be deleted
  // inside its own focus handler.
  if (m_edit && event.GetEventObject() == m_edit) {
    wxTextCtrl* edit = m_edit;
    m_editLeaving = true;
    CallAfter([this, edit] {
      if (m_edit != edit) return;
      if (wxWindow::FindFocus() != edit)
        FinishEdit(false, true);
      else
        m_editLeaving = false;  // it has the focus again
    });
  }
  event.Skip();
}

bool CVirtualList::EndEditLabel(bool cancel) {
  if (!m_edit) return false;
  FinishEdit(cancel, true);
  return true;
}

void CVirtualList::FinishEdit(bool cancel, bool destroyLater) {
  if (!m_edit || m_endingEdit) return;
  m_endingEdit = true;
  wxTextCtrl* edit = m_edit;
  const long row = m_editRow;
  const wxString text = edit->GetValue();
  m_edit = nullptr;
  m_editRow = -1;
  m_editLeaving = false;
  // The handlers stay bound (this may run inside one of them); they ignore
  // an edit that is no longer the open one.
  edit->Hide();
  wxListEvent event(wxEVT_LIST_END_LABEL_EDIT, GetId());
  event.SetEventObject(this);
  event.m_itemIndex = row;
  event.m_item.SetId(row);
  event.m_item.SetText(text);
  event.SetEditCanceled(cancel);
  GetEventHandler()->ProcessEvent(event);
  if (destroyLater) {
    if (!wxTheApp->IsScheduledForDestruction(edit)) wxTheApp->ScheduleForDestruction(edit);
  } else {
    edit->Destroy();
  }
  m_endingEdit = false;
  RefreshRow(row);
}
