// The brief and full views of a pane. COrviskListView is a general marked
// list over our virtual list control: its own one-byte mark per row (the
// user's multiple selection; the cursor is the control's focused row), the
// column kinds, the options' colour scheme, and its own painting. The colour
// preview of the options uses it too. CListViewImpl binds it to a pane: cell
// texts from the pane's file list, icons, bold folders, sorting by column,
// the header menu, renaming in place, the panes' mouse conventions and the
// quick search.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <wx/bitmap.h>
#include <wx/font.h>
#include <wx/listbase.h>
#include <wx/string.h>
#include <wx/xrc/xmlres.h>

#include "helpers/contextmenu.h"
#include "helpers/smallcontrols.h"
#include "panes/virtuallist.h"

class COptions;
class CFileSystemDir;
class CSearchEvtHandlerImpl;
struct ColorScheme;
struct PaneFileRecord;
struct vfs_entry;

// Column kinds of the full view.
enum {
  COLUMN_NONE = -1,
  COLUMN_NAME = 0,
  COLUMN_SIZE = 1,
  COLUMN_CREATED = 2,
  COLUMN_MODIFIED = 3,
  COLUMN_ATTR = 4,
  COLUMN_LINKTIME = 5,
  COLUMN_VERSION = 6,
  COLUMN_TYPE = 7,
  COLUMN_KIND_COUNT = 8
};

// What a list view needs from the pane it shows. The pane implements it;
// tests implement it over a small model of their own.
class CListViewOwner {
 public:
  virtual ~CListViewOwner() = default;
  // The entry shown in row (sort order); null beyond the list. Asked only
  // for what needs the record's cache (type, version, link time).
  virtual PaneFileRecord* GetRowRecord(long row) = 0;
  // The directory entry of the row, for names, sizes, times and attributes;
  // the pointer is used at once and not kept. Null beyond the list.
  virtual const vfs_entry* GetRowEntry(long row);
  // The pane's folder (null while none is open).
  virtual CFileSystemDir* GetViewFolder() = 0;
  // The folder's file system describes entries in the stat layout.
  virtual bool ViewUsesStatLayout() = 0;
  // The folder lies on the host disk (dragging and dropping files works).
  virtual bool ViewIsOnHostDisk() = 0;
  // The window that commands of the views are posted to (the pane).
  virtual wxWindow* GetCommandWindow() = 0;
  // The sort column kind (COLUMN_*) and direction of the pane's sort word.
  virtual void GetViewSortColumn(int* kind, bool* ascending) = 0;
  // Sets the pane's sort word (and sorts again).
  virtual void SetViewSortOrder(int word) = 0;
  // The row's icon; false while there is none to draw.
  virtual bool GetViewRowIcon(long row, wxBitmap& icon) = 0;
  // The cursor moved (the pane updates its status line when idle).
  virtual void OnViewSelectionChanged() = 0;
  // The view took the focus: the pane becomes the active pane.
  virtual void OnViewFocused(wxWindow* view) = 0;
  // The pane's file system can rename this row's entry.
  virtual bool CanRenameViewRow(long row) = 0;
  // Renames the row's entry to the new name (the pane's rename operation).
  virtual void RenameViewRow(long row, const wxString& name) = 0;
  // Switches the main window's accelerators off while a name is edited.
  virtual void EnableViewAccelerators(bool on) = 0;
  // The pane's context menu at a screen point; true when it was shown.
  virtual bool ShowViewContextMenu(wxWindow* view, const wxPoint& screenPoint, bool keyboard) = 0;
  // The pane's key handling sees characters first; true when it took one.
  virtual bool HandleViewChar(wxKeyEvent& event) {
    (void)event;
    return false;
  }
  // Gives the main window's command line the focus and inserts the
  // character; false when no command line is shown.
  virtual bool InsertIntoCommandLine(wxChar c) {
    (void)c;
    return false;
  }
  // Mouse moves over a view (marking by right-drag, dragging files).
  virtual void HandleViewMouseMove(wxWindow* view, wxMouseEvent& event) {
    (void)view;
    (void)event;
  }
  // Delay of the pane's tool tips in milliseconds (0: the toolkit's).
  virtual int GetViewToolTipDelay() { return 0; }
  // The tool tip text of a row (empty: none).
  virtual wxString GetViewToolTipText(long row) {
    (void)row;
    return wxString();
  }
};

// The marked list. A row is marked when its byte is 1; the cursor is the
// control's focused row.
class COrviskListView : public CVirtualList, public wxCheckableControl {
 public:
  COrviskListView();
  COrviskListView(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                  const wxSize& size = wxSize(200, 300), long style = wxLC_REPORT,
                  const wxString& name = "listCtrl");
  ~COrviskListView() override;

  // ---- wxCheckableControl ----
  void SetCurrent(long row) override;
  long GetCurrent(wxString* name) override;
  void ToggleMark(long row) override;
  // Row -1: every row.
  void SetMark(long row, bool on) override;
  bool IsMarked(long row) override;
  bool CopyToClipboard(int kind, const wxPoint& point) override;

  // Marks from keys and the mouse never fall on the ".." row.
  void SetMarkUnlessParent(long row);
  void ToggleMarkUnlessParent(long row);
  // Every row from `from` to `to`, both included, either direction.
  void SetMarkRange(long from, long to);
  void ToggleMarkRange(long from, long to);
  long GetMarkedCount() const;

  // ---- rows ----
  // Resizes and clears the marks, sets the row count, repaints.
  void SetRowCount(long count);
  bool IsParentRow(long row) const;
  // Toggles the cursor row's mark (never on "..") and moves down one row
  // when asked and there is one; false without a cursor row.
  bool MarkCurrentAndAdvance(bool advance);
  // The cursor row is drawn as current although the list has no focus.
  void SetCursorWithoutFocus(bool on) {
    m_cursorWithoutFocus = on;
    RefreshRow(GetFocusedItem());
  }
  bool IsCursorWithoutFocus() const { return m_cursorWithoutFocus; }
  bool* CursorWithoutFocusFlag() { return &m_cursorWithoutFocus; }

  // ---- what rows show ----
  virtual bool IsCurrentRow(long row);
  virtual void OnActivateRow(long row) { (void)row; }
  virtual void OnSelectRow(long row) { (void)row; }
  virtual void OnColumnClick(int column) { (void)column; }
  virtual bool GetRowIcon(long row, wxBitmap& icon) {
    (void)row;
    (void)icon;
    return false;
  }
  // The text painted in a cell (decorated); the plain text is OnGetItemText.
  virtual wxString GetCellText(long row, long column);
  // Text colour, background and font of a row by the colour scheme.
  virtual const wxListItemAttr* OnGetItemAttr(long row);

  // ---- columns ----
  const std::vector<int>& GetColumnKinds() const { return m_columnKinds; }
  // The shown column of a kind, -1 when it is not shown.
  int ColumnOfKind(int kind) const;
  int KindOfColumn(int column) const;
  // Title of a kind (message 120).
  wxString GetKindTitle(int kind) const;
  // Empty kinds re-apply the current ones.
  virtual void SetColumns(const std::vector<int>& kinds = std::vector<int>());
  void RebuildColumns();
  void ShowSortArrow(int kind, bool ascending);
  // " - GMT" behind the Modified and Created titles while utc is on.
  void SetColumnTitles(bool utc);
  // Column widths by position, as stored in the settings.
  std::vector<int> GetColumnWidths() const;
  void SetColumnWidths(const std::vector<int>& widths);

  // ---- options and colours ----
  virtual void ApplyOptions(const COptions& options);
  void ApplyColours();
  const COptions* GetOptionsRecord() const { return m_options; }
  void SetColourScheme(const ColorScheme* scheme) { m_scheme = scheme; }
  const ColorScheme* GetColourScheme() const { return m_scheme; }
  bool IsOwnerDrawn() const { return m_ownerDrawn; }
  // Gives the header its sort arrows; the list paints itself already.
  void EnableOwnerDraw();
  int GetIconSize() const { return m_iconSize; }
  void SetIconSize(int size);
  bool m_focusFrame = false;
  bool m_dividers = true;
  bool m_showIcons = true;
  bool m_briefDividers = false;

  // ---- painting (listpaint.cpp) ----
  void PaintRows(wxDC& dc) override;
  int MeasureRowHeight() override;
  // Paints calls since construction (tests watch the repaint after scroll).
  int GetPaintCount() const { return m_paintCount; }
  // Rows drawn by the last paint, and whether the last paint drew rows.
  long GetLastPaintedFirst() const { return m_paintedFirst; }
  long GetLastPaintedEnd() const { return m_paintedEnd; }
  // What a column's width holds besides its text as the rows are painted:
  // the cell's margins and, in the first column, the icon.
  int GetCellTextInset(int column) const;
  // The width a text needs in a row: measured in the row's own font (bold
  // folders are wider).
  int MeasureCellText(wxDC& dc, long row, const wxString& text);
  // The cells of the visible rows whose text the column cuts, as
  // "row<TAB>column<TAB>text" lines (report layout only).
  wxArrayString FindCutCells();

  static const std::vector<int>& DefaultColumnKinds();

 protected:
  void OnListKeyDown(wxKeyEvent& event);
  void OnRepaint(wxCommandEvent& event);
  void KeepCursorInPage();
  void Repaint();
  // The rows are high enough for their icons.
  bool DrawsIcons() const;

  std::vector<uint8_t> m_marks;
  // How many rows are marked, kept with every change: the commands' states
  // ask at every idle moment, in folders of any size.
  long m_markedCount = 0;
  bool m_ownerDrawn = true;
  bool m_cursorWithoutFocus = false;
  bool m_attributesOn = true;
  std::vector<int> m_columnKinds;
  wxString m_titles[COLUMN_KIND_COUNT];
  int m_iconSize = 16;
  int m_lastScrollX = 0;
  long m_lastScrollY = 0;
  wxListItemAttr m_rowAttr;
  const ColorScheme* m_scheme = nullptr;
  const COptions* m_options = nullptr;
  int m_paintCount = 0;
  long m_paintedFirst = 0;
  long m_paintedEnd = 0;

 private:
  void Init();

  wxDECLARE_DYNAMIC_CLASS(COrviskListView);
  wxDECLARE_EVENT_TABLE();
};

// The pane side of a list: its pane and the two mouse flags.
// Whether the mouse at point has left the desktop's drag distance around
// start, where a button went down: only then does a drag begin.
bool IsBeyondDragDistance(const wxPoint& start, const wxPoint& point, wxWindow* window);

class CPanelListCtrl {
 public:
  virtual ~CPanelListCtrl() = default;
  virtual void SetCurrent(long row) = 0;
  // Marks the row at the client point (never ".."); the row or -1.
  virtual long MarkAt(const wxPoint& point) = 0;
  // Right button released at a screen point; true when handled.
  virtual bool OnRightUp(const wxPoint& screenPoint) = 0;

  CListViewOwner* m_pane = nullptr;
  uint8_t m_dragArmed = 0;
  uint8_t m_rightDragHandled = 0;
  // Where the left button went down: a drag starts only once the mouse has
  // left the desktop's drag distance around it.
  wxPoint m_dragStart;
  // Whether the mouse is far enough from the press point to start a drag.
  bool IsDragDistance(const wxPoint& point, wxWindow* window) const;
};

class CListViewImpl : public COrviskListView, public CPanelListCtrl {
 public:
  CListViewImpl();
  CListViewImpl(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxSize(200, 300), long style = wxLC_REPORT,
                const wxString& name = "listCtrl");
  ~CListViewImpl() override;

  // Stores the pane and the icon size, pushes the quick search handler
  // (Enter: "file_openexplore", Shift+Enter: "file_open") and sets the tool
  // tip delay. The search mode is the options' "EnableSearchMod".
  void AttachToPane(CListViewOwner* pane, int iconSize = 16, int searchMode = 1);
  CListViewOwner* GetPane() const { return m_pane; }
  void SetQuickSearchMode(int mode);
  CSearchEvtHandlerImpl* GetQuickSearch() const { return m_search; }

  // ---- rows ----
  wxString OnGetItemText(long row, long column) const override;
  // Type, version and link-time texts from the record's cache.
  wxString GetRecordText(PaneFileRecord* record, int kind) const;
  // The entry's name, whatever the order of the columns.
  wxString GetItemName(long row) const override;
  int GetItemNameColumn() const override { return ColumnOfKind(COLUMN_NAME); }
  int OnGetItemColumnImage(long row, long column) const;
  const wxListItemAttr* OnGetItemAttr(long row) override;
  wxString GetCellText(long row, long column) override;
  bool GetRowIcon(long row, wxBitmap& icon) override;
  void OnActivateRow(long row) override;
  void OnSelectRow(long row) override;
  void OnColumnClick(int column) override;

  // ---- CPanelListCtrl ----
  void SetCurrent(long row) override { COrviskListView::SetCurrent(row); }
  long MarkAt(const wxPoint& point) override;
  bool OnRightUp(const wxPoint& screenPoint) override;

  // ---- columns ----
  void SetColumns(const std::vector<int>& kinds = std::vector<int>()) override;
  // Widths fitted to the texts: every column but the name fits the widest
  // of its title, the rows' texts (the first few hundred rows) and samples of
  // what other folders show there; the name column takes the rest of the
  // width. While no widths are stored (the first start) the columns are
  // fitted again at each size and listing, until the user sizes one.
  void FitColumns();
  bool m_fitColumnsPending = false;
  void OnColumnResizedByUser(int column) override;
  void ApplyOptions(const COptions& options) override;
  const wxFont& GetBoldFont() const { return m_boldFont; }

  // ---- renaming ----
  // Starts renaming the cursor row as asked for by command (never refused
  // by the focus-time rule).
  wxTextCtrl* BeginEditLabel();
  // Ends an open edit, cancelling it.
  void CancelRename();
  // The edit control class is wxBlockingTextCtrl unless set otherwise
  // (SetEditControlClass).
  void OnEditControlCreated(wxTextCtrl* edit, long row) override;
  // Whether a rename started by the mouse may begin now.
  bool CanBeginRename(long row);
  // Seconds since the epoch when the list last got the focus; 0 allows a
  // rename at once.
  long m_focusTime = 0;

  // The right-button mode now: "MouseRight", or "MouseRightCtrl" with Ctrl.
  int GetRightButtonMode(bool ctrl) const;

  class CHeaderContextMenu : public CContextMenu {
   public:
    int m_column = -1;
  };
  CHeaderContextMenu* GetHeaderMenu() const { return m_headerMenu.get(); }

 protected:
  void OnChar(wxKeyEvent& event);
  void OnMouseSide(wxMouseEvent& event);
  void OnLeftDownPane(wxMouseEvent& event);
  void OnLeftUp(wxMouseEvent& event);
  void OnLeftDClickPane(wxMouseEvent& event);
  void OnRightDown(wxMouseEvent& event);
  void OnRightUpEvent(wxMouseEvent& event);
  void OnMotion(wxMouseEvent& event);
  void OnContextMenu(wxContextMenuEvent& event);
  void OnSetFocusPane(wxFocusEvent& event);
  void OnItemSelected(wxListEvent& event);
  void OnItemActivated(wxListEvent& event);
  void OnColClick(wxListEvent& event);
  void OnColRightClick(wxListEvent& event);
  void OnBeginLabelEdit(wxListEvent& event);
  void OnEndLabelEdit(wxListEvent& event);
  void OnSizePane(wxSizeEvent& event);

  CSearchEvtHandlerImpl* m_search = nullptr;
  wxFont m_boldFont;
  std::unique_ptr<CHeaderContextMenu> m_headerMenu;

 private:
  void Init();

  wxDECLARE_DYNAMIC_CLASS(CListViewImpl);
  wxDECLARE_EVENT_TABLE();
};

// The resources create the lists by class name ("CListViewImpl",
// "COrviskListView") with the toolkit's list styles; install once.
class CListViewXmlHandler : public wxXmlResourceHandler {
 public:
  CListViewXmlHandler();
  wxObject* DoCreateResource() override;
  bool CanHandle(wxXmlNode* node) override;
};
void RegisterListViewXmlHandler();

// The display form of a name: characters that stand for bytes which are not
// UTF-8, and control characters, are shown as \xNN, so such a name stays
// readable, distinct and on one line.
wxString MakeDisplayName(const wxString& name);
