// A list control of our own that holds no items: it is told how many rows
// there are and asks its subclass for texts row by row. Only the visible rows
// are ever touched, so a folder of a hundred thousand entries scrolls as fast
// as one of ten. It has two layouts: report (one row per entry, with a header
// of columns) and list (names only, flowing top to bottom in newspaper
// columns that go on to the right). The native list controls of the desktop
// cannot be painted over row by row, which the panes need, hence this one.
//
// The selection is a single cursor row (the focused row); whatever the owner
// marks on top of that is its own business. Notifications are sent as the
// toolkit's list events (wxEVT_LIST_ITEM_SELECTED, _ACTIVATED, _FOCUSED,
// _COL_CLICK, _COL_RIGHT_CLICK, _BEGIN_LABEL_EDIT, _END_LABEL_EDIT), so code
// written against the toolkit's list reads the same.
#pragma once

#include <vector>

#include <wx/control.h>
#include <wx/listbase.h>
#include <wx/string.h>

#include "helpers/cachedlook.h"

class wxHeaderCtrl;
class wxHeaderCtrlEvent;
class wxScrollWinEvent;
class wxTextCtrl;
class wxTimer;
class wxTimerEvent;

// Styles: the toolkit's list styles are understood (wxLC_REPORT, wxLC_LIST,
// wxLC_EDIT_LABELS, wxLC_NO_HEADER; wxLC_VIRTUAL and wxLC_SINGLE_SEL are
// implied and accepted).
// The look is kept, and so is the height of a line in each font: a list
// measures its rows when first needed after its creation, a resize or a font
// change, and the lists of both panes measure the same fonts. A drawing
// context measures a font once until the theme or the screen's scale changes.
class CVirtualList : public CCachedLook<wxControl> {
 public:
  CVirtualList();
  CVirtualList(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
               const wxSize& size = wxDefaultSize, long style = wxLC_REPORT,
               const wxString& name = "listCtrl");
  ~CVirtualList() override;

  bool Create(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
              const wxSize& size = wxDefaultSize, long style = wxLC_REPORT,
              const wxString& name = "listCtrl");

  bool InReportView() const { return HasFlag(wxLC_REPORT); }
  // Switches between report and list layout.
  void SetReportView(bool report);

  // ---- rows ----
  void SetItemCount(long count);
  long GetItemCount() const { return m_count; }
  // The cursor row, -1 when none. Setting it (without events) scrolls
  // nothing; -1 clears it.
  long GetFocusedItem() const { return m_focus; }
  void SetFocusedItem(long row);
  // The cursor row made current as by the keyboard: focused, selected (one
  // row), with the selected and focused events sent when it changed.
  void SelectRow(long row, bool sendEvents = true);
  long GetTopItem() const { return m_top; }
  // Rows that fit in the client area below the header (at least 1); in the
  // list layout, rows of one newspaper column.
  int GetCountPerPage() const;
  // Visible newspaper columns (list layout; 1 in report).
  int GetColumnsPerPage() const;
  // Scrolls as little as possible so that the row is fully visible.
  bool EnsureVisible(long row);
  // Makes row the top row (clamped); true when that scrolled.
  bool ScrollToTop(long row);
  // Row rectangle in client coordinates (report: the full width of the
  // columns; list: one newspaper cell); false for rows out of range.
  bool GetItemRect(long row, wxRect& rect) const;
  // The row at a client point, -1 when none; column (report) receives the
  // header column under it (-1 beside the columns).
  long HitTest(const wxPoint& point, int* column = nullptr) const;
  int GetRowHeight() const;
  // Overrides the row height computed from the font (0 = computed).
  void SetRowHeight(int height);
  // List layout: the width of one newspaper column.
  int GetListColumnWidth() const { return m_listColumnWidth; }
  void SetListColumnWidth(int width);
  void RefreshRow(long row);
  void RefreshRows(long from, long to);

  // ---- columns (report layout) ----
  int GetColumnCount() const { return static_cast<int>(m_columns.size()); }
  int AppendColumn(const wxString& title, int align = wxLIST_FORMAT_LEFT, int width = 80);
  bool DeleteColumn(int column);
  void DeleteAllColumns();
  wxString GetColumnTitle(int column) const;
  bool SetColumnTitle(int column, const wxString& title);
  int GetColumnWidth(int column) const;
  bool SetColumnWidth(int column, int width);
  // wxLIST_FORMAT_LEFT, _RIGHT or _CENTRE.
  int GetColumnAlign(int column) const;
  bool SetColumnAlign(int column, int align);
  // The header's sort arrow on one column (-1 none).
  void ShowSortIndicator(int column, bool ascending);
  int GetSortIndicatorColumn() const { return m_sortColumn; }
  bool IsSortIndicatorAscending() const { return m_sortAscending; }
  // The sum of the column widths.
  int GetColumnsWidth() const;
  int GetHeaderHeight() const;
  // The header column at a client x (scroll position counted), -1 when none.
  int HeaderColumnAt(int x) const;
  int GetScrollX() const { return m_scrollX; }
  wxHeaderCtrl* GetHeader() const { return m_header; }
  // The rows' area: the client area below the header.
  wxRect GetRowsArea() const;

  // ---- label editing ----
  // Starts editing the row's text (column 0) in a text control of the class
  // (a wxTextCtrl subclass); the begin event may veto it. Null when refused.
  wxTextCtrl* EditLabel(long row, wxClassInfo* textControlClass = nullptr);
  wxTextCtrl* GetEditControl() const { return m_edit; }
  long GetEditRow() const { return m_editRow; }
  // Ends an open edit (sending the end event); false when none was open.
  bool EndEditLabel(bool cancel);
  // Whether the open edit has lost the focus and is about to be accepted.
  bool IsEditLeaving() const { return m_edit && m_editLeaving; }
  // The class of the edit control when EditLabel is given none.
  void SetEditControlClass(wxClassInfo* info) { m_editClass = info; }

  // ---- what the subclass supplies ----
  virtual wxString OnGetItemText(long row, long column) const;
  // The row's item text (what searching, renaming and marks compare): the
  // first column's text unless a subclass knows better.
  virtual wxString GetItemName(long row) const { return OnGetItemText(row, 0); }
  // The column holding the item text (label edits open there).
  virtual int GetItemNameColumn() const { return 0; }
  // Called with the client DC of a buffered paint; the default draws plain
  // rows. Subclasses draw the rows their own way.
  virtual void PaintRows(wxDC& dc);
  // The row height for the current font.
  virtual int MeasureRowHeight();
  // The edit control of a label edit was just made (position, selection).
  virtual void OnEditControlCreated(wxTextCtrl* edit, long row) {
    (void)edit;
    (void)row;
  }
  // The user dragged a column's edge in the header.
  virtual void OnColumnResizedByUser(int column) { (void)column; }

  wxSize DoGetBestClientSize() const override;
  bool SetFont(const wxFont& font) override;

  // The height and leading of a line of text in a font, as a drawing context
  // on this window measures it (kept per font until the theme changes).
  struct LineMetrics {
    int height = 0;
    int leading = 0;
  };
  LineMetrics MeasureLine(const wxFont& font);
  // How many drawing contexts have measured lines so far in this process.
  static int GetLineMeasurementCount();
  bool AcceptsFocus() const override { return true; }
  // The list goes with the window that shows it (its view is closing): the
  // bars are no longer set, unless it is painted after all.
  void HoldScrollbars();
  // Lives while a hidden top-level window is being shown: the lists in it
  // set the bars they left waiting, and follow every change at once from
  // then on (showing sizes the window again), so GTK lays the window out
  // with its lists' bars, as when they were set on the way.
  class CShowing {
   public:
    explicit CShowing(wxWindow* window);
    ~CShowing();
    CShowing(const CShowing&) = delete;
    CShowing& operator=(const CShowing&) = delete;

   private:
    wxWindow* m_previous;
  };

 protected:
  // Sends a list event of the type for the row (and column); true when it
  // was not vetoed.
  bool SendListEvent(wxEventType type, long row, int column = -1, const wxPoint& point = wxPoint());
  // Keeps the scroll bars and the header in step with count, size and top.
  // While the window holding the list is not shown the rows in view follow
  // at once, and the bars wait until the window is being shown, the list is
  // next sized or changed in a shown window, or it paints.
  void UpdateScrollbars();
  // Whether the bars wait to be set (the window was not shown yet, or the
  // list is closing).
  bool AreScrollbarsDue() const { return m_scrollbarsDue; }
  void OnSize(wxSizeEvent& event);
  void OnPaint(wxPaintEvent& event);
  void OnEraseBackground(wxEraseEvent& event);
  void OnScrollWin(wxScrollWinEvent& event);
  void OnMouseWheel(wxMouseEvent& event);
  void OnKeyDown(wxKeyEvent& event);
  void OnLeftDown(wxMouseEvent& event);
  void OnLeftDClick(wxMouseEvent& event);
  void OnFocus(wxFocusEvent& event);
  void OnHeaderClick(wxHeaderCtrlEvent& event);
  void OnHeaderRightClick(wxHeaderCtrlEvent& event);
  void OnHeaderResizing(wxHeaderCtrlEvent& event);
  void OnEditTimer(wxTimerEvent& event);
  void OnEditKeyDown(wxKeyEvent& event);
  void OnEditKillFocus(wxFocusEvent& event);
  // The row a navigation key leads to, or -1 when the key is no navigation.
  long TargetOfKey(int key) const;
  void ScrollHorizontally(int x);
  // Brings the top row and the sideways scroll within the rows and columns.
  void ClampScrollPositions();
  // The rows of a page the vertical bar shows (of a newspaper column in the
  // list layout).
  long GetScrollPage() const;
  // Whether the window holding the list is shown or being shown.
  bool IsTopLevelShown() const;
  // Sets both bars now from the rows, the columns and the size.
  void SetScrollbars();
  // Sets a scroll bar unless it shows that already.
  void SetScrollbarIfChanged(int orient, int pos, int thumb, int range);
  // A click on the cursor row of a focused list renames it unless a double
  // click follows in time.
  void ArmEditTimer(long row);
  void FinishEdit(bool cancel, bool destroyLater);

  struct Column {
    wxString title;
    int width;
    int align;
  };

  long m_count = 0;
  long m_focus = -1;
  long m_top = 0;     // first visible row (list layout: first of a newspaper column)
  int m_scrollX = 0;  // report layout: pixels scrolled to the right
  // 0 until measured (again): measured when first needed.
  mutable int m_rowHeight = 0;
  static constexpr int kUnmeasuredRowHeight = 17;
  int m_fixedRowHeight = 0;
  int m_listColumnWidth = 200;
  std::vector<Column> m_columns;
  wxHeaderCtrl* m_header = nullptr;
  wxTimer* m_editTimer = nullptr;
  long m_editTimerRow = -1;
  int m_sortColumn = -1;
  bool m_sortAscending = true;
  wxTextCtrl* m_edit = nullptr;
  wxClassInfo* m_editClass = nullptr;
  long m_editRow = -1;
  bool m_endingEdit = false;
  bool m_editLeaving = false;
  bool m_scrollbarsDue = false;
  bool m_holdScrollbars = false;

 private:
  friend class CListHeader;
  void Init();
  // Sets the bars left waiting of every list shown in the window.
  static void SetDueScrollbars(wxWindow* window);
  void LayoutHeader();

  wxDECLARE_DYNAMIC_CLASS(CVirtualList);
  wxDECLARE_EVENT_TABLE();
};
