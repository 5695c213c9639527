/*
 * Supplies the rows, marks, columns, keys and mouse handling of the file lists. COrviskListView
 * keeps the marks, the column kinds and the colours; CListViewImpl adds the link to a pane, from
 * which it pulls names, sizes and icons row by row whenever the list asks, so it holds no copy of
 * the files. Control flows the other way as menu commands queued to the pane's command window, or
 * as direct calls to the pane. Until AttachToPane has run, the rows of a CListViewImpl are blank.
 * The options and their colour scheme are held by pointer and shared by painting, measuring and
 * formatting.
 */
#include "panes/listview.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <ctime>
#include <map>

#include <wx/clipbrd.h>
#include <wx/dcclient.h>
#include <wx/menu.h>
#include <wx/mimetype.h>
#include <wx/settings.h>
#include <wx/textctrl.h>
#include <wx/utils.h>
#include <wx/wupdlock.h>
#include <wx/xrc/xmlres.h>

#include "core/descriptions.h"
#include "core/messages.h"
#include "core/options.h"
#include "filesystem/sh_format.h"
#include "filesystem/vfs_entry.h"
#include "helpers/stocktext.h"
#include "helpers/tooltips.h"
#include "panes/fileitem.h"
#include "core/fsclasses.h"
#include "panes/quicksearch.h"

namespace {

// The command is queued, not run at once, so the mouse or key handler that posts it finishes
// first. QueueEvent takes ownership of the event. A null window drops the command.
void PostMenu(wxWindow* window, int id) {
  if (!window) return;
  wxCommandEvent* event = new wxCommandEvent(wxEVT_MENU, id);
  event->SetEventObject(window);
  window->GetEventHandler()->QueueEvent(event);
}

bool IsRightAligned(int kind) {
  return kind == COLUMN_SIZE || kind == COLUMN_CREATED || kind == COLUMN_MODIFIED ||
         kind == COLUMN_LINKTIME || kind == COLUMN_VERSION;
}

// Whether the desktop's type registry knows the extension; asked once per
// extension for the run of the program.
bool IsKnownExtension(const wxString& extension) {
  static std::map<wxString, bool> known;
  const auto found = known.find(extension);
  if (found != known.end()) return found->second;
  // Silences the toolkit's log messages during the lookup, until this function returns.
  wxLogNull quiet;
  std::unique_ptr<wxFileType> type(wxTheMimeTypesManager->GetFileTypeFromExtension(extension));
  const bool result = type != nullptr;
  // Unknown extensions are stored as well, so a miss is not looked up again either.
  known[extension] = result;
  return result;
}

}  // namespace

// The pointer leads into the record itself, so it is good for no longer than the record is.
const vfs_entry* CListViewOwner::GetRowEntry(long row) {
  PaneFileRecord* record = GetRowRecord(row);
  return record ? &record->entry : nullptr;
}

// For showing only. Values 0xDC80 to 0xDCFF stand for single bytes, so 0xDCE9 is shown as \xE9,
// and a tab as \x09. The result cannot be turned back into the name, because a backslash already
// in the name is left as it is. Code that acts on a file takes GetItemName instead.
wxString MakeDisplayName(const wxString& name) {
  wxString shown;
  bool changed = false;
  for (wxString::const_iterator it = name.begin(); it != name.end(); ++it) {
    const wxUniChar c = *it;
    const unsigned value = c.GetValue();
    if (value >= 0xDC80 && value <= 0xDCFF) {
      shown += wxString::Format("\\x%02X", value - 0xDC00);
      changed = true;
    } else if (value < 0x20 || value == 0x7f) {
      // A line break or other control character would break the row.
      shown += wxString::Format("\\x%02X", value);
      changed = true;
    } else {
      shown += c;
    }
  }
  return changed ? shown : name;
}

// ======================================================================
// COrviskListView

wxBEGIN_EVENT_TABLE(COrviskListView, CVirtualList)
  EVT_KEY_DOWN(COrviskListView::OnListKeyDown)
wxEND_EVENT_TABLE()

wxIMPLEMENT_DYNAMIC_CLASS(COrviskListView, CVirtualList);

const std::vector<int>& COrviskListView::DefaultColumnKinds() {
  static const std::vector<int> kinds = {COLUMN_NAME, COLUMN_TYPE, COLUMN_SIZE, COLUMN_MODIFIED,
                                         COLUMN_ATTR};
  return kinds;
}

// Two-step creation: the window itself does not exist until Create is called, as
// CListViewXmlHandler does. Init therefore sets up just what needs no window.
COrviskListView::COrviskListView() { Init(); }

COrviskListView::COrviskListView(wxWindow* parent, wxWindowID id, const wxPoint& pos,
                                 const wxSize& size, long style, const wxString& name) {
  Init();
  Create(parent, id, pos, size, style, name);
}

COrviskListView::~COrviskListView() = default;

// The titles come as one message with parts divided by bars, in the order of the COLUMN_
// constants. A missing or empty part falls back to the built-in title of the same position, so
// both orders must follow those constants.
void COrviskListView::Init() {
  wxString titles = GetMessageText(120);
  StripTranslationContext(titles);
  // With 0 as the escape character, wxSplit cuts at a bar even when a backslash stands before it.
  const wxArrayString parts = wxSplit(titles, '|', 0);
  static const char* const fallback[COLUMN_KIND_COUNT] = {
      "Name", "Size", "Created", "Modified", "Attr", "Link time", "Version", "Type"};
  for (int kind = 0; kind < COLUMN_KIND_COUNT; ++kind)
    m_titles[kind] = kind < static_cast<int>(parts.size()) && !parts[kind].empty()
                         ? parts[kind]
                         : wxString(fallback[kind]);
  m_columnKinds = DefaultColumnKinds();
  Bind(wxEVT_MENU, &COrviskListView::OnRepaint, this, XRCID("repaint"));
}

void COrviskListView::Repaint() { Refresh(); }

void COrviskListView::OnRepaint(wxCommandEvent&) { Refresh(); }

// ---- marks ----

void COrviskListView::SetRowCount(long count) {
  // A new count clears the marks even when the number is the same. The marks are resized before
  // SetItemCount, so a row asked for from then on finds an entry of the new size.
  m_marks.assign(count > 0 ? static_cast<size_t>(count) : 0, 0);
  m_markedCount = 0;
  // The swap gives the memory back; assigning zero elements would keep the capacity.
  if (count <= 0) std::vector<uint8_t>().swap(m_marks);
  SetItemCount(count);
  Refresh();
}

// Out-of-range rows, -1 included, count as unmarked.
bool COrviskListView::IsMarked(long row) {
  return row >= 0 && static_cast<size_t>(row) < m_marks.size() && m_marks[row] != 0;
}

// Row -1 means the whole list, and this path includes the ".." row. Otherwise a row out of range
// is ignored. m_markedCount must equal the number of ones in m_marks, which is why a row that
// already has the wanted value returns before the count is stepped.
void COrviskListView::SetMark(long row, bool on) {
  const uint8_t value = on ? 1 : 0;
  if (row == -1) {
    bool changed = false;
    for (uint8_t& mark : m_marks) {
      if (mark != value) {
        mark = value;
        changed = true;
      }
    }
    m_markedCount = on ? static_cast<long>(m_marks.size()) : 0;
    if (changed) Refresh();
    return;
  }
  if (row < 0 || static_cast<size_t>(row) >= m_marks.size()) return;
  if (m_marks[row] == value) return;
  m_marks[row] = value;
  m_markedCount += on ? 1 : -1;
  RefreshRow(row);
}

// Since IsMarked(-1) is false, row -1 marks the whole list here and does not invert it.
void COrviskListView::ToggleMark(long row) { SetMark(row, !IsMarked(row)); }

bool COrviskListView::IsParentRow(long row) const { return GetItemName(row) == ".."; }

// Keys and mouse set marks through this method and ToggleMarkUnlessParent, which keeps the ".."
// row out of the marks they make.
void COrviskListView::SetMarkUnlessParent(long row) {
  if (!IsParentRow(row)) SetMark(row, true);
}

void COrviskListView::ToggleMarkUnlessParent(long row) {
  if (!IsParentRow(row)) ToggleMark(row);
}

// Both ends are included and either may be the larger: 5 to 3 marks 5, 4 and 3. The test for the
// end follows the work, so equal ends still mark one row.
void COrviskListView::SetMarkRange(long from, long to) {
  const long step = from <= to ? 1 : -1;
  for (long row = from;; row += step) {
    SetMarkUnlessParent(row);
    if (row == to) break;
  }
}

// Walks like SetMarkRange but inverts, so rows of the range that were marked lose their mark.
void COrviskListView::ToggleMarkRange(long from, long to) {
  const long step = from <= to ? 1 : -1;
  for (long row = from;; row += step) {
    ToggleMarkUnlessParent(row);
    if (row == to) break;
  }
}

long COrviskListView::GetMarkedCount() const { return m_markedCount; }

// Returns false when there is no cursor row. On the last row, or without advance, the cursor stays
// and the row is just redrawn. On the ".." row the mark is skipped but the cursor still advances.
bool COrviskListView::MarkCurrentAndAdvance(bool advance) {
  const long row = GetFocusedItem();
  if (row < 0) return false;
  ToggleMarkUnlessParent(row);
  if (advance && row + 1 < GetItemCount()) {
    SetCurrent(row + 1);
  } else {
    RefreshRow(row);
  }
  return true;
}

// ---- wxCheckableControl ----

void COrviskListView::SetCurrent(long row) {
  // A negative row removes the cursor, while a row past the end is ignored and leaves the cursor
  // where it was.
  if (row < 0) {
    SetFocusedItem(-1);
    return;
  }
  if (row >= GetItemCount()) return;
  SelectRow(row);
  EnsureVisible(row);
}

long COrviskListView::GetCurrent(wxString* name) {
  const long row = GetFocusedItem();
  if (name) *name = row >= 0 ? GetItemName(row) : wxString();
  return row;
}

// Kind 0 copies the rows of the whole list, kind 1 the cursor row, and other kinds a single cell.
// The text is that of OnGetItemText, not GetCellText, so in a pane's list a name is copied without
// escapes and with its extension even where that is hidden on screen.
bool COrviskListView::CopyToClipboard(int kind, const wxPoint& point) {
  auto rowText = [this](long row) {
    wxString line;
    const int columns = InReportView() ? std::max(1, GetColumnCount()) : 1;
    for (int column = 0; column < columns; ++column) {
      const wxString cell = OnGetItemText(row, column);
      // Empty cells leave no separator behind, so the parts of a line do not map to fixed columns:
      // name, empty size and date give "name;date".
      if (cell.empty()) continue;
      if (!line.empty()) line += ';';
      line += cell;
    }
    return line;
  };
  wxString text;
  if (kind == 0) {
    for (long row = 0; row < GetItemCount(); ++row) {
      if (row) text += "\r\n";
      text += rowText(row);
    }
  } else if (kind == 1) {
    const long row = GetFocusedItem();
    if (row < 0) return false;
    text = rowText(row);
  } else {
    int column = -1;
    long row = point == wxDefaultPosition ? -1 : HitTest(point, &column);
    // Asked from the menu bar or a key, with no cell under a menu's point:
    // the name of the row under the cursor.
    if (row < 0 || column < 0) {
      row = GetFocusedItem();
      column = 0;
    }
    if (row < 0) return false;
    text = OnGetItemText(row, column);
  }
  if (text.empty()) return false;
  if (!wxTheClipboard->Open()) return false;
  // The clipboard takes ownership of the data object. Close must follow a successful Open even
  // when SetData fails, or the clipboard stays open.
  const bool done = wxTheClipboard->SetData(new wxTextDataObject(text));
  wxTheClipboard->Close();
  return done;
}

// ---- rows ----

bool COrviskListView::IsCurrentRow(long row) {
  // m_cursorWithoutFocus lets the row keep its cursor colours while another window has the focus;
  // OnSetFocusPane clears it when the focus comes back.
  return row >= 0 && row == GetFocusedItem() && (HasFocus() || m_cursorWithoutFocus);
}

// The text as painted and measured. Here it equals OnGetItemText; CListViewImpl overrides it to
// show names differently from the way they are stored.
wxString COrviskListView::GetCellText(long row, long column) { return OnGetItemText(row, column); }

// Returns a pointer to m_rowAttr, which is refilled on the next call, so a caller must be done
// with one row before it asks for another. Without a scheme the list's own two colours are used.
const wxListItemAttr* COrviskListView::OnGetItemAttr(long row) {
  const bool current = IsCurrentRow(row);
  m_rowAttr = wxListItemAttr();
  if (!m_scheme) {
    m_rowAttr.SetTextColour(GetForegroundColour());
    m_rowAttr.SetBackgroundColour(GetBackgroundColour());
    return &m_rowAttr;
  }
  const bool marked = IsMarked(row);
  const bool even = row % 2 == 0;
  // For text the mark goes before the cursor, for the background the cursor goes before the mark.
  // A marked cursor row thus shows the selected text colour on the focus background, and both
  // states stay visible.
  m_rowAttr.SetTextColour(marked    ? m_scheme->selected.text
                          : current ? m_scheme->focus.text
                                    : m_scheme->normal.text);
  wxColour background;
  if (current && m_scheme->focus.back0.IsOk()) {
    background = m_scheme->focus.back0;
  } else {
    const ColorTriple& triple = marked ? m_scheme->selected : m_scheme->normal;
    // Row 0 is even and takes back0, row 1 takes back1, and so on.
    background = even ? triple.back0 : triple.back1;
  }
  // With the list's own background PaintRows sees no difference and skips the fill.
  if (!background.IsOk()) background = GetBackgroundColour();
  m_rowAttr.SetBackgroundColour(background);
  return &m_rowAttr;
}

// ---- keys ----

void COrviskListView::KeepCursorInPage() {
  const long cursor = GetFocusedItem();
  if (cursor < 0) return;
  const long top = GetTopItem();
  // The cursor is clamped to the page: with top row 10 and 20 rows a page, bottom is 29, so a
  // cursor at 5 moves to 10 and one at 35 moves to 29.
  const long bottom = top + GetCountPerPage() - 1;
  const long wanted = std::min(std::max(cursor, top), bottom);
  if (wanted != cursor) SetCurrent(wanted);
}

// With Shift the marks are changed first, and then Skip passes the key on, so the list's own
// handling still follows. Ctrl with Up or Down is dealt with completely here and is not passed on.
void COrviskListView::OnListKeyDown(wxKeyEvent& event) {
  const int key = event.GetKeyCode();
  const bool shift = event.ShiftDown();
  const bool ctrl = event.ControlDown();
  const long cursor = GetFocusedItem();
  const long count = GetItemCount();
  if (shift && count > 0 && cursor >= 0) {
    if (key == WXK_END || key == WXK_NUMPAD_END) {
      // The range runs from the cursor to the last row, both included; ToggleMarkRange leaves ".."
      // alone.
      ToggleMarkRange(cursor, count - 1);
    } else if (key == WXK_HOME || key == WXK_NUMPAD_HOME) {
      ToggleMarkRange(cursor, 0);
    } else if (key == WXK_UP || key == WXK_DOWN || key == WXK_NUMPAD_UP || key == WXK_NUMPAD_DOWN) {
      // Up and Down toggle just the row that the cursor stands on when the key arrives, whichever
      // way it goes.
      ToggleMarkUnlessParent(cursor);
    }
  } else if (ctrl && !shift && (key == WXK_UP || key == WXK_NUMPAD_UP)) {
    // Scrolls by one row. The cursor stays on its file unless that file leaves the page, in which
    // case KeepCursorInPage pulls it back in.
    const long top = GetTopItem();
    if (top > 0 && EnsureVisible(top - 1)) KeepCursorInPage();
    return;
  } else if (ctrl && !shift && (key == WXK_DOWN || key == WXK_NUMPAD_DOWN)) {
    // The first row under the page: top 10 with 20 rows a page gives 30. When it is not below
    // count, the end of the list is already in view.
    const long below = GetTopItem() + GetCountPerPage();
    if (below < count && EnsureVisible(below)) KeepCursorInPage();
    return;
  }
  event.Skip();
}

// ---- columns ----

int COrviskListView::ColumnOfKind(int kind) const {
  // Outside report view there is a single column, the name. In report view the search stops at the
  // shorter of the wanted kinds and the columns that exist. A kind that is not shown gives -1,
  // which callers must expect.
  if (!InReportView()) return kind == COLUMN_NAME ? 0 : -1;
  for (size_t i = 0; i < m_columnKinds.size() && static_cast<int>(i) < GetColumnCount(); ++i)
    if (m_columnKinds[i] == kind) return static_cast<int>(i);
  return -1;
}

int COrviskListView::KindOfColumn(int column) const {
  if (!InReportView()) return column == 0 ? COLUMN_NAME : COLUMN_NONE;
  return column >= 0 && column < static_cast<int>(m_columnKinds.size()) ? m_columnKinds[column]
                                                                        : COLUMN_NONE;
}

wxString COrviskListView::GetKindTitle(int kind) const {
  return kind >= 0 && kind < COLUMN_KIND_COUNT ? m_titles[kind] : wxString();
}

// Columns are reused by position, so a width stays with its place and not with its kind; added
// columns start at 80 pixels and surplus ones go from the end. The titles are set plain, so a " -
// GMT" suffix is lost here and SetColumnTitles has to follow.
void COrviskListView::RebuildColumns() {
  if (!InReportView()) return;
  const int wanted = static_cast<int>(m_columnKinds.size());
  for (int i = 0; i < wanted; ++i) {
    const int kind = m_columnKinds[i];
    if (i < GetColumnCount())
      SetColumnTitle(i, GetKindTitle(kind));
    else
      AppendColumn(GetKindTitle(kind), wxLIST_FORMAT_LEFT, 80);
    SetColumnAlign(i, IsRightAligned(kind) ? wxLIST_FORMAT_RIGHT : wxLIST_FORMAT_LEFT);
  }
  while (GetColumnCount() > wanted) DeleteColumn(GetColumnCount() - 1);
}

// Unknown kinds are dropped. If nothing valid remains, the present kinds stay and the columns are
// merely rebuilt, so the list cannot end up without columns.
void COrviskListView::SetColumns(const std::vector<int>& kinds) {
  std::vector<int> valid;
  for (int kind : kinds)
    if (kind >= 0 && kind < COLUMN_KIND_COUNT) valid.push_back(kind);
  if (!valid.empty()) m_columnKinds = valid;
  RebuildColumns();
  Refresh();
}

void COrviskListView::ShowSortArrow(int kind, bool ascending) {
  ShowSortIndicator(ColumnOfKind(kind), ascending);
}

void COrviskListView::SetColumnTitles(bool utc) {
  // The plain titles stay with the list, so switching back and forth never
  // doubles the suffix.
  for (int kind : {COLUMN_MODIFIED, COLUMN_CREATED}) {
    const int column = ColumnOfKind(kind);
    if (column < 0 || !InReportView()) continue;
    SetColumnTitle(column, wxString::Format("%s%s", GetKindTitle(kind), utc ? " - GMT" : ""));
  }
}

std::vector<int> COrviskListView::GetColumnWidths() const {
  std::vector<int> widths;
  for (int i = 0; i < GetColumnCount(); ++i) widths.push_back(GetColumnWidth(i));
  return widths;
}

// Takes the widths in the order GetColumnWidths gives them. Zero or negative entries leave a
// column as it is, and entries beyond the last column are ignored.
void COrviskListView::SetColumnWidths(const std::vector<int>& widths) {
  for (size_t i = 0; i < widths.size() && static_cast<int>(i) < GetColumnCount(); ++i)
    if (widths[i] > 0) SetColumnWidth(static_cast<int>(i), widths[i]);
}

// ---- options ----

void COrviskListView::SetIconSize(int size) {
  // A size of zero or less falls back to 16 pixels.
  m_iconSize = size > 0 ? size : 16;
  SetRowHeight(0);
}

void COrviskListView::EnableOwnerDraw() {
  m_ownerDrawn = true;
  Refresh();
}

// The normal colours also become the list's own, because PaintRows fills its area with
// GetBackgroundColour and then repaints just the rows that differ. Invalid colours or an invalid
// font leave the present ones in place.
void COrviskListView::ApplyColours() {
  if (m_scheme) {
    if (m_scheme->normal.text.IsOk()) SetForegroundColour(m_scheme->normal.text);
    if (m_scheme->normal.back0.IsOk()) SetBackgroundColour(m_scheme->normal.back0);
  }
  if (m_options && m_options->fonts[FONT_PANE].IsOk()) SetFont(m_options->fonts[FONT_PANE]);
  Refresh();
}

// Keeps the address of options and of its current scheme, so the options must outlive the list,
// and this has to be called again when another scheme becomes current.
void COrviskListView::ApplyOptions(const COptions& options) {
  m_options = &options;
  m_scheme = &options.CurrentScheme();
  m_focusFrame = options.Word(OPT_SHOW_FOCUS) != 0;
  m_showIcons = options.Word(OPT_SHOW_ICONS) != 0;
  m_briefDividers = options.Word(OPT_LIST_DIVIDERS) != 0;
  if (InReportView()) SetColumns();
  ApplyColours();
  // Must come after SetColumns, which writes the titles without the suffix.
  SetColumnTitles(options.Word(OPT_TIME_UTC) != 0);
  if (!InReportView()) SetListColumnWidth(200);
}

// ======================================================================
// CListViewImpl

wxBEGIN_EVENT_TABLE(CListViewImpl, COrviskListView)
  EVT_CHAR(CListViewImpl::OnChar)
  EVT_LEFT_DOWN(CListViewImpl::OnLeftDownPane)
  EVT_LEFT_UP(CListViewImpl::OnLeftUp)
  EVT_LEFT_DCLICK(CListViewImpl::OnLeftDClickPane)
  EVT_RIGHT_DOWN(CListViewImpl::OnRightDown)
  EVT_RIGHT_UP(CListViewImpl::OnRightUpEvent)
  EVT_MOTION(CListViewImpl::OnMotion)
  EVT_CONTEXT_MENU(CListViewImpl::OnContextMenu)
  EVT_SET_FOCUS(CListViewImpl::OnSetFocusPane)
  EVT_LIST_ITEM_SELECTED(wxID_ANY, CListViewImpl::OnItemSelected)
  EVT_LIST_ITEM_ACTIVATED(wxID_ANY, CListViewImpl::OnItemActivated)
  EVT_LIST_COL_CLICK(wxID_ANY, CListViewImpl::OnColClick)
  EVT_LIST_COL_RIGHT_CLICK(wxID_ANY, CListViewImpl::OnColRightClick)
  EVT_LIST_BEGIN_LABEL_EDIT(wxID_ANY, CListViewImpl::OnBeginLabelEdit)
  EVT_LIST_END_LABEL_EDIT(wxID_ANY, CListViewImpl::OnEndLabelEdit)
  EVT_SIZE(CListViewImpl::OnSizePane)
wxEND_EVENT_TABLE()

wxIMPLEMENT_DYNAMIC_CLASS(CListViewImpl, COrviskListView);

CListViewImpl::CListViewImpl() { Init(); }

CListViewImpl::CListViewImpl(wxWindow* parent, wxWindowID id, const wxPoint& pos,
                             const wxSize& size, long style, const wxString& name) {
  Init();
  Create(parent, id, pos, size, style, name);
}

// The edit class chosen here is the one OnEditControlCreated looks for when it sets the selection
// rules of the rename box.
void CListViewImpl::Init() {
  m_headerMenu.reset(new CHeaderContextMenu);
  m_editClass = CLASSINFO(wxBlockingTextCtrl);
  Bind(wxEVT_AUX1_DOWN, &CListViewImpl::OnMouseSide, this);
  Bind(wxEVT_AUX2_DOWN, &CListViewImpl::OnMouseSide, this);
}

// A pushed handler has to leave the window's chain before the window goes. RemoveEventHandler
// finds it even if others were pushed on top of it later, where PopEventHandler would take the
// topmost.
CListViewImpl::~CListViewImpl() {
  if (m_search) {
    RemoveEventHandler(m_search);
    delete m_search;
    m_search = nullptr;
  }
}

// May be called again: the search handler is pushed once, while pane, icon size and search mode
// are set anew on each call. The pane is kept as a plain pointer, so it must live as long as the
// list uses it.
void CListViewImpl::AttachToPane(CListViewOwner* pane, int iconSize, int searchMode) {
  m_pane = pane;
  SetIconSize(iconSize);
  if (!m_search) {
    // Once pushed, this handler gets key events before the list's own event table does.
    m_search = new CSearchEvtHandlerImpl(this, XRCID("file_openexplore"), XRCID("file_open"),
                                         CursorWithoutFocusFlag());
    PushEventHandler(m_search);
  }
  m_search->SetMode(searchMode);
  if (pane && pane->GetViewToolTipDelay() > 0) InitToolTipDelay(this, pane->GetViewToolTipDelay());
}

void CListViewImpl::SetQuickSearchMode(int mode) {
  if (m_search) m_search->SetMode(mode);
}

// ---- rows ----

wxString CListViewImpl::OnGetItemText(long row, long column) const {
  if (!m_pane) return wxString();
  const int kind = KindOfColumn(static_cast<int>(column));
  // These three kinds need the whole record and the folder, which GetRecordText passes on to
  // FileItem; the others are formatted from the entry alone.
  if (kind == COLUMN_LINKTIME || kind == COLUMN_VERSION || kind == COLUMN_TYPE) {
    PaneFileRecord* record = m_pane->GetRowRecord(row);
    if (!record) return wxString();
    return GetRecordText(record, kind);
  }
  const vfs_entry* found = m_pane->GetRowEntry(row);
  if (!found) return wxString();
  const vfs_entry& entry = *found;
  if (kind == COLUMN_NAME) return wxString(entry.name);
  // Tells sh_format_entry_column and vfs_entry_is_dir which layout the entry has: 1 for the stat
  // layout, 0 for the other. The same value must go with the entry wherever it is read.
  const uint32_t layout = m_pane->ViewUsesStatLayout() ? 1 : 0;
  const COptions* options = m_options;
  const int utc = options ? options->Word(OPT_TIME_UTC) : 0;
  const int relative = options ? options->Word(OPT_TIME_TODAY_YESTERDAY) : 0;
  const int folderCreation = options ? options->Word(OPT_TIME_FOLDER_CREATE) : 0;
  const int scaled = options ? (options->dateStyle != 0) : 1;
  wchar_t buffer[256];
  buffer[0] = 0;
  switch (kind) {
    case COLUMN_SIZE:
    case COLUMN_CREATED:
    case COLUMN_MODIFIED:
    case COLUMN_ATTR:
      // kind goes to the formatter unchanged, so these COLUMN_ values have to match the SH_COLUMN_
      // ones that FitColumns uses for the same columns.
      sh_format_entry_column(layout, buffer, 255, kind, &entry, 0, 0, utc, relative, folderCreation,
                             scaled, 0);
      return wxString(buffer);
    default: return wxString();
  }
}

// Relies on OnGetItemText having checked both m_pane and record. Without a folder the cell stays
// empty.
wxString CListViewImpl::GetRecordText(PaneFileRecord* record, int kind) const {
  CFileSystemDir* folder = m_pane->GetViewFolder();
  if (!folder) return wxString();
  const COptions* options = m_options;
  switch (kind) {
    case COLUMN_LINKTIME: {
      const int64_t link = FileItem::GetLinkTime(record, folder);
      // Zero or a negative value means there is no link time to show, and the cell is left blank.
      if (link <= 0) return wxString();
      wchar_t buffer[256];
      sh_format_entry_column(m_pane->ViewUsesStatLayout() ? 1 : 0, buffer, 255, SH_COLUMN_TIME,
                             &record->entry, link, 0, options ? options->Word(OPT_TIME_UTC) : 0,
                             options ? options->Word(OPT_TIME_TODAY_YESTERDAY) : 0, 0, 1, 0);
      return wxString(buffer);
    }
    case COLUMN_VERSION: return wxString(FileItem::GetVersionText(record, folder));
    case COLUMN_TYPE: return FileItem::GetTypeText(record, folder);
    default: return wxString();
  }
}

wxString CListViewImpl::GetItemName(long row) const {
  const vfs_entry* entry = m_pane ? m_pane->GetRowEntry(row) : nullptr;
  return entry ? wxString(entry->name) : wxString();
}

// Icons belong to the first column; -1 stands for no image in the others, and for a row without a
// record.
int CListViewImpl::OnGetItemColumnImage(long row, long column) const {
  if (column != 0 || !m_pane) return -1;
  const PaneFileRecord* record = m_pane->GetRowRecord(row);
  return record ? record->icon_index : -1;
}

// Gives a name its screen form: escapes first, then the folder format or the hidden extension.
// Other columns pass through as they are. Since names can differ from the real ones here, renaming
// and copying must not use this text.
wxString CListViewImpl::GetCellText(long row, long column) {
  const int kind = KindOfColumn(static_cast<int>(column));
  if (kind != COLUMN_NAME) return OnGetItemText(row, column);
  const vfs_entry* entry = m_pane ? m_pane->GetRowEntry(row) : nullptr;
  if (!entry) return wxString();
  wxString name = MakeDisplayName(wxString(entry->name));
  const uint32_t layout = m_pane->ViewUsesStatLayout() ? 1 : 0;
  if (vfs_entry_is_dir(layout, entry)) {
    if (m_options) FormatFolderName(name, *m_options);
    return name;
  }
  if (m_options && !m_options->Word(OPT_SHOW_KNOWN_EXT)) {
    // The search runs from the end, so "a.tar.gz" can lose ".gz" but not ".tar.gz". A name that
    // ends in a dot has no extension to look up and stays whole.
    const int dot = name.Find('.', true);
    if (dot != wxNOT_FOUND && dot + 1 < static_cast<int>(name.length()) &&
        IsKnownExtension(name.Mid(dot + 1)))
      name.Truncate(dot);
  }
  return name;
}

// The base call fills m_rowAttr with the colours and must come first, because it starts by
// resetting the object; the font is then added to it. PaintRows and MeasureCellText both take the
// font from here, so bold folders are measured as they are drawn.
const wxListItemAttr* CListViewImpl::OnGetItemAttr(long row) {
  COrviskListView::OnGetItemAttr(row);
  if (!m_attributesOn) return &m_rowAttr;
  wxFont font = GetFont();
  if (m_options && m_options->Word(OPT_FOLDER_BOLD) && m_boldFont.IsOk() && m_pane) {
    const vfs_entry* entry = m_pane->GetRowEntry(row);
    if (entry && vfs_entry_is_dir(m_pane->ViewUsesStatLayout() ? 1 : 0, entry)) font = m_boldFont;
  }
  m_rowAttr.SetFont(font);
  return &m_rowAttr;
}

bool CListViewImpl::GetRowIcon(long row, wxBitmap& icon) {
  return m_pane && m_pane->GetViewRowIcon(row, icon);
}

void CListViewImpl::OnActivateRow(long) {
  if (m_pane) PostMenu(m_pane->GetCommandWindow(), XRCID("file_openexplore"));
}

void CListViewImpl::OnSelectRow(long) {
  if (m_pane) m_pane->OnViewSelectionChanged();
}

// The name column sends wxID_VIEW_SORTTYPE, while the type column has the separate id "sort_type".
// Attributes, link time and version have no sort command, so a click there does nothing.
void CListViewImpl::OnColumnClick(int column) {
  if (!m_pane) return;
  int id = wxID_NONE;
  switch (KindOfColumn(column)) {
    case COLUMN_NAME: id = wxID_VIEW_SORTTYPE; break;
    case COLUMN_SIZE: id = wxID_VIEW_SORTSIZE; break;
    case COLUMN_CREATED: id = XRCID("sort_create"); break;
    case COLUMN_MODIFIED: id = wxID_VIEW_SORTDATE; break;
    case COLUMN_TYPE: id = XRCID("sort_type"); break;
    default: return;
  }
  PostMenu(m_pane->GetCommandWindow(), id);
}

// ---- marks by the mouse ----

long CListViewImpl::MarkAt(const wxPoint& point) {
  // Returns the row that was hit even when it is "..", which stays unmarked; -1 means no row was
  // hit.
  const long row = HitTest(point);
  if (row < 0) return -1;
  SetMarkUnlessParent(row);
  return row;
}

// Two settings exist, one for the plain button and one with Ctrl. Mode 2 makes the right button
// mark rows; the other values lead to the context menu.
int CListViewImpl::GetRightButtonMode(bool ctrl) const {
  if (!m_options) return 0;
  return ctrl ? m_options->mouseRightCtrl : m_options->mouseRight;
}

// In mode 2 a drag has already marked its rows in OnMotion, so the release changes nothing more; a
// plain click toggles the row under the pointer. A release outside the client area without such a
// drag is reported as not handled.
bool CListViewImpl::OnRightUp(const wxPoint& screenPoint) {
  bool handled = false;
  if (GetRightButtonMode(wxGetKeyState(WXK_CONTROL)) == 2) {
    if (m_rightDragHandled) {
      handled = true;
    } else {
      const wxPoint client = ScreenToClient(screenPoint);
      if (wxRect(GetClientSize()).Contains(client)) {
        const long row = HitTest(client);
        if (row >= 0) ToggleMarkUnlessParent(row);
        handled = true;
      }
    }
  } else {
    // Cleared before the menu call as well as after it, so nothing that arrives while the menu is
    // open finds a press still armed.
    m_dragArmed = m_rightDragHandled = 0;
    handled = m_pane && m_pane->ShowViewContextMenu(this, screenPoint, false);
  }
  m_dragArmed = m_rightDragHandled = 0;
  return handled;
}

// ---- events ----

void CListViewImpl::OnChar(wxKeyEvent& event) {
  // The pane is asked first and may use up the key. After that come Delete, the keys passed
  // straight on, and text for the command line; what is left is skipped to the default handling.
  if (m_pane && m_pane->HandleViewChar(event)) return;
  const int key = event.GetKeyCode();
  if ((key == WXK_DELETE || key == WXK_NUMPAD_DELETE) && !event.ControlDown() && !event.AltDown() &&
      m_pane) {
    // Delete, with or without Shift, asks the pane to delete its selection
    // (the frame's key table leaves every Delete key to the focused view).
    wxQueueEvent(m_pane->GetCommandWindow(), new wxCommandEvent(wxEVT_MENU, wxID_CLEAR));
    return;
  }
  if (key == WXK_TAB || key == WXK_ESCAPE || key == WXK_DELETE || key == WXK_NUMPAD_TAB) {
    event.Skip();
    return;
  }
  const int mode = m_search ? m_search->GetMode() : 0;
  if (key >= 32 && key <= 300 && !event.ControlDown() && !event.AltDown() &&
      (mode == 2 || mode == 3) && m_pane) {
    // A key without a Unicode value gives WXK_NONE, and its key code is used instead.
    const wxChar c =
        event.GetUnicodeKey() != WXK_NONE ? event.GetUnicodeKey() : static_cast<wxChar>(key);
    // If the pane does not take the character, it falls through to Skip and is treated as an
    // ordinary key.
    if (m_pane->InsertIntoCommandLine(c)) return;
  }
  event.Skip();
}

void CListViewImpl::OnMouseSide(wxMouseEvent& event) {
  if (!m_pane) return;
  PostMenu(m_pane->GetCommandWindow(),
           event.GetEventType() == wxEVT_AUX1_DOWN ? wxID_BACKWARD : wxID_FORWARD);
}

// Reaching the distance on one axis is enough: at 4 pixels, moving from (10, 10) to (14, 10)
// starts a drag, and to (13, 13) does not. A metric the system does not know comes back negative,
// and 4 is used.
bool IsBeyondDragDistance(const wxPoint& start, const wxPoint& point, wxWindow* window) {
  int dx = wxSystemSettings::GetMetric(wxSYS_DRAG_X, window);
  int dy = wxSystemSettings::GetMetric(wxSYS_DRAG_Y, window);
  if (dx <= 0) dx = 4;
  if (dy <= 0) dy = 4;
  return std::abs(point.x - start.x) >= dx || std::abs(point.y - start.y) >= dy;
}

bool CPanelListCtrl::IsDragDistance(const wxPoint& point, wxWindow* window) const {
  return IsBeyondDragDistance(m_dragStart, point, window);
}

// The press is not skipped, so focus, cursor and marks are all settled here. cursor is read before
// anything moves, because a Shift click marks from the old cursor row: cursor 3 and a click on 7
// mark rows 3 to 7.
void CListViewImpl::OnLeftDownPane(wxMouseEvent& event) {
  m_dragArmed = m_pane && m_pane->ViewIsOnHostDisk() ? 1 : 0;
  m_dragStart = event.GetPosition();
  const long hit = HitTest(event.GetPosition());
  const long cursor = GetFocusedItem();
  // Read before SetFocus. The click that brings the focus must not also count as the click that
  // starts a rename.
  const bool hadFocus = FindFocus() == this;
  if (!hadFocus) {
    if (hit >= 0 && hit != cursor) SetCurrent(hit);
    SetFocus();
  } else if (hit >= 0 && hit != cursor) {
    SelectRow(hit);
    EnsureVisible(hit);
  } else if (hit >= 0 && hit == cursor && !event.ShiftDown() && !event.ControlDown() &&
             !event.AltDown()) {
    // Reached by a plain click on the row that was already current in a focused list.
    ArmEditTimer(hit);
  }
  if (event.ShiftDown() && cursor >= 0 && hit >= 0) SetMarkRange(cursor, hit);
  if (event.ControlDown() && hit >= 0) ToggleMarkUnlessParent(hit);
}

void CListViewImpl::OnLeftUp(wxMouseEvent& event) {
  m_dragArmed = m_rightDragHandled = 0;
  // A single click opens the row when mouseLeft is set. With Shift or Ctrl the click is for
  // marking and opens nothing.
  if (m_options && m_options->mouseLeft && !event.ShiftDown() && !event.ControlDown() && m_pane &&
      HitTest(event.GetPosition()) >= 0)
    PostMenu(m_pane->GetCommandWindow(), XRCID("file_openexplore"));
  event.Skip();
}

void CListViewImpl::OnLeftDClickPane(wxMouseEvent& event) {
  m_dragArmed = m_rightDragHandled = 0;
  event.Skip();
}

void CListViewImpl::OnRightDown(wxMouseEvent& event) {
  // In mode 2 a move with the right button marks rows, so no drag is armed for it.
  m_dragArmed =
      m_pane && m_pane->ViewIsOnHostDisk() && GetRightButtonMode(event.ControlDown()) != 2;
  if (FindFocus() != this) SetFocus();
  event.Skip();
}

void CListViewImpl::OnRightUpEvent(wxMouseEvent& event) {
  if (!InReportView()) {
    const long row = HitTest(event.GetPosition());
    // Outside report view the row under the pointer becomes the cursor before the menu or the mark
    // is dealt with.
    if (row >= 0) SetCurrent(row);
  }
  if (OnRightUp(ClientToScreen(event.GetPosition()))) return;
  event.Skip();
}

// Marking by a right drag just sets marks, so passing over a row twice does no harm.
// m_rightDragHandled then tells OnRightUp not to toggle the last row again.
void CListViewImpl::OnMotion(wxMouseEvent& event) {
  if (event.RightIsDown() && GetRightButtonMode(event.ControlDown()) == 2) {
    const long row = HitTest(event.GetPosition());
    if (row >= 0) {
      SetMarkUnlessParent(row);
      if (row != GetFocusedItem()) SetCurrent(row);
      m_rightDragHandled = 1;
    }
  } else if (event.LeftIsDown() && m_dragArmed) {
    if (m_pane && IsDragDistance(event.GetPosition(), this)) {
      // One drag a press: the drag's own loop ends with the button up.
      m_dragArmed = 0;
      m_pane->HandleViewMouseMove(this, event);
    }
  } else if (!event.LeftIsDown() && !event.RightIsDown()) {
    // A release outside the window may not reach this list, so a move with both buttons up ends
    // what was armed.
    m_dragArmed = m_rightDragHandled = 0;
  }
  event.Skip();
}

void CListViewImpl::OnContextMenu(wxContextMenuEvent& event) {
  // With the rename box open the request is passed on, and the list shows no menu of its own.
  if (GetEditControl()) {
    event.Skip();
    return;
  }
  if (event.GetPosition() == wxDefaultPosition) {
    // From the keyboard: at the centre of the cursor row.
    wxRect rect;
    const long row = GetFocusedItem();
    // The row's width is capped at the client width, since a report row can reach past the window
    // and its middle would then be out of sight. Without a visible cursor row the centre of the
    // list is used.
    wxPoint point = row >= 0 && GetItemRect(row, rect)
                        ? wxPoint(rect.x + std::min(rect.width, GetClientSize().x) / 2,
                                  rect.y + rect.height / 2)
                        : wxPoint(GetClientSize().x / 2, GetClientSize().y / 2);
    if (m_pane && m_pane->ShowViewContextMenu(this, ClientToScreen(point), true)) return;
    event.Skip();
    return;
  }
  // A mouse request is answered when the right button is released.
}

void CListViewImpl::OnSetFocusPane(wxFocusEvent& event) {
  // In whole seconds; CanBeginRename compares against it to refuse a rename too soon after the
  // focus came.
  m_focusTime = static_cast<long>(std::time(nullptr));
  // Back from its own edit box (a click in the list): the name is taken, as
  // on leaving it anywhere but for the other pane.
  if (IsEditLeaving())
    EndEditLabel(false);
  else if (GetEditControl())
    CancelRename();
  m_cursorWithoutFocus = false;
  if (m_pane) m_pane->OnViewFocused(this);
  event.Skip();
}

void CListViewImpl::OnItemSelected(wxListEvent& event) {
  OnSelectRow(GetFocusedItem());
  event.Skip();
}

void CListViewImpl::OnItemActivated(wxListEvent& event) {
  OnActivateRow(GetFocusedItem());
  event.Skip();
}

void CListViewImpl::OnColClick(wxListEvent& event) { OnColumnClick(event.GetColumn()); }

void CListViewImpl::OnColRightClick(wxListEvent& event) {
  // Without the menu resource just the column is remembered and nothing is shown.
  if (!m_headerMenu->LoadMenu("popup_column")) {
    m_headerMenu->m_column = event.GetColumn();
    return;
  }
  if (wxMenu* menu = m_headerMenu->GetMenu()) {
    const int sortId = XRCID("sort");
    if (menu->FindItem(sortId)) {
      menu->Check(sortId, true);
      menu->Delete(sortId);
    }
  }
  // Set before ShowMenu, so that the column is known while the menu is open.
  m_headerMenu->m_column = event.GetColumn();
  m_headerMenu->ShowMenu(this, event.GetPoint());
}

void CListViewImpl::OnSizePane(wxSizeEvent& event) {
  // While the flag is set, a new size fits the columns again. OnColumnResizedByUser clears it, so
  // widths chosen by hand are kept.
  if (m_fitColumnsPending && event.GetSize().x > 0) FitColumns();
  EnsureVisible(GetFocusedItem());
  Refresh();
  event.Skip();
}

// ---- columns ----

void CListViewImpl::SetColumns(const std::vector<int>& kinds) {
  // These values hold when there is no pane to ask: sorted by name, ascending.
  int sortKind = COLUMN_NAME;
  bool ascending = true;
  if (m_pane) m_pane->GetViewSortColumn(&sortKind, &ascending);
  std::vector<int> valid;
  for (int kind : kinds)
    if (kind >= 0 && kind < COLUMN_KIND_COUNT) valid.push_back(kind);
  if (!valid.empty()) m_columnKinds = valid;
  RebuildColumns();
  if (InReportView()) {
    // The rows cannot stay sorted by a column that is no longer shown, so the pane gets a new
    // order and the arrow goes to the name.
    if (ColumnOfKind(sortKind) < 0) {
      // The rows follow the word at once, so arrow and order agree.
      if (m_pane) m_pane->SetViewSortOrder(0x104);
      ShowSortArrow(COLUMN_NAME, true);
    } else {
      ShowSortArrow(sortKind, ascending);
    }
  }
  Refresh();
}

// A column gets the widest of its title, the samples and its first 500 rows, plus the margins that
// GetCellTextInset gives. The name column is the exception: it takes the room the others leave.
void CListViewImpl::FitColumns() {
  if (!InReportView() || GetColumnCount() == 0) return;
  // Holds back repainting until the method returns, so the widths change in one step on screen.
  wxWindowUpdateLocker freeze(this);
  wxClientDC dc(this);
  const wxFont bold = m_boldFont.IsOk() ? m_boldFont : GetFont();
  // Samples of what a column shows in other folders, so that the widths
  // suit the next folder too: a folder, a large file, a date of today and
  // one of long ago, in the bold face folders may have.
  const COptions* options = m_options;
  const int utc = options ? options->Word(OPT_TIME_UTC) : 0;
  const int relative = options ? options->Word(OPT_TIME_TODAY_YESTERDAY) : 0;
  const int scaled = options ? (options->dateStyle != 0) : 1;
  const vfs_time now = static_cast<vfs_time>(std::time(nullptr));
  vfs_entry samples[3];
  std::memset(samples, 0, sizeof samples);
  // Octal stat modes: 0040755 is a folder, 0100644 a plain file. The samples fill the st fields,
  // which is why the formatter is called with layout 1 below.
  samples[0].st.mode = 0040755;
  samples[0].st.mtime = samples[0].st.ctime = samples[0].st.atime = now;
  samples[1].st.mode = 0100644;
  samples[1].st.size = 99999999ULL;
  samples[1].st.mtime = samples[1].st.ctime = samples[1].st.atime = now - 400 * 86400;
  samples[2] = samples[0];
  samples[2].st.mtime = samples[2].st.ctime = samples[2].st.atime = now - 3 * 86400;

  std::vector<int> widths(static_cast<size_t>(GetColumnCount()), 0);
  for (int column = 0; column < GetColumnCount(); ++column) {
    // The title with room for the sort arrow.
    dc.SetFont(GetFont());
    widths[column] = dc.GetTextExtent(GetColumnTitle(column)).x + 24;
    int sh = -1;
    switch (KindOfColumn(column)) {
      case COLUMN_SIZE: sh = SH_COLUMN_SIZE; break;
      case COLUMN_MODIFIED: sh = SH_COLUMN_MODIFIED; break;
      case COLUMN_CREATED: sh = SH_COLUMN_CREATED; break;
      case COLUMN_ATTR: sh = SH_COLUMN_ATTRIBUTES; break;
      default: break;
    }
    // Name, type, link time and version have no sample and depend on their title and rows.
    if (sh < 0) continue;
    for (const vfs_entry& sample : samples) {
      wchar_t buffer[256];
      buffer[0] = 0;
      sh_format_entry_column(1, buffer, 255, sh, &sample, 0, 0, utc, relative, 0, scaled, 0);
      // The samples are told apart by address, so the loop variable has to stay a reference.
      // Sample 1 is the file and is measured in the plain font.
      dc.SetFont(&sample == &samples[1] ? GetFont() : bold);
      widths[column] = std::max(widths[column], dc.GetTextExtent(wxString(buffer)).x);
    }
  }
  // The rows' own texts; a huge folder is sampled at its start.
  const long rows = std::min(GetItemCount(), 500L);
  for (long row = 0; row < rows; ++row)
    for (int column = 0; column < GetColumnCount(); ++column) {
      const wxString text = GetCellText(row, column);
      if (!text.empty()) widths[column] = std::max(widths[column], MeasureCellText(dc, row, text));
    }
  for (int column = 0; column < GetColumnCount(); ++column)
    widths[column] += GetCellTextInset(column) + 2;

  const int name = ColumnOfKind(COLUMN_NAME);
  // An unknown metric is negative and counts as no scrollbar.
  const int scrollbar = std::max(0, wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, this));
  const int client = GetClientSize().x - scrollbar - 4;
  int others = 0;
  for (int column = 0; column < GetColumnCount(); ++column)
    if (column != name) others += widths[column];
  for (int column = 0; column < GetColumnCount(); ++column)
    if (column != name) SetColumnWidth(column, widths[column]);
  // In a client width of 800 with a scrollbar of 16, 780 pixels are shared out. Others of 400
  // leave 380 for the name; others of 700 would leave 80, so the name gets its minimum of 120 and
  // the columns run past the edge.
  if (name >= 0) SetColumnWidth(name, std::max(120, client - others));
}

void CListViewImpl::OnColumnResizedByUser(int) { m_fitColumnsPending = false; }

void CListViewImpl::ApplyOptions(const COptions& options) {
  COrviskListView::ApplyOptions(options);
  SetQuickSearchMode(options.searchMode);
  // Derived after the base class has set the pane font; taken earlier, the bold face would belong
  // to the old font.
  m_boldFont = GetFont();
  if (m_boldFont.IsOk()) m_boldFont.SetWeight(wxFONTWEIGHT_BOLD);
}

// ---- renaming ----

bool CListViewImpl::CanBeginRename(long row) {
  // m_focusTime is 0 when BeginEditLabel asked for the rename, and then neither the modifier keys
  // nor the waiting time count. Otherwise a click is behind it, and a held key means marking.
  if (m_focusTime != 0 &&
      (wxGetKeyState(WXK_SHIFT) || wxGetKeyState(WXK_CONTROL) || wxGetKeyState(WXK_ALT)))
    return false;
  if (!m_pane || !m_pane->CanRenameViewRow(row)) return false;
  if (m_focusTime == 0) return true;
  // With the focus gained at second 100, a rename is refused at 101 and allowed from 102 on.
  return static_cast<long>(std::time(nullptr)) - m_focusTime > 1;
}

wxTextCtrl* CListViewImpl::BeginEditLabel() {
  const long row = GetFocusedItem();
  if (row < 0) return nullptr;
  // Must precede EditLabel, because CanBeginRename takes 0 as an explicit request. It stays 0
  // until the list next gains the focus.
  m_focusTime = 0;
  return EditLabel(row);
}

void CListViewImpl::CancelRename() {
  if (GetEditControl()) EndEditLabel(true);
}

void CListViewImpl::OnBeginLabelEdit(wxListEvent& event) {
  if (!CanBeginRename(event.GetIndex())) {
    event.Veto();
    return;
  }
  // Switched off once the edit is allowed; OnEndLabelEdit switches them on again, whether the edit
  // was cancelled or not.
  if (m_pane) m_pane->EnableViewAccelerators(false);
}

void CListViewImpl::OnEditControlCreated(wxTextCtrl* edit, long row) {
  wxRect rect = edit->GetRect();
  // Icons stand in the first column.
  if (m_showIcons && GetItemNameColumn() <= 0) {
    // Moves the box past the icon so that it covers just the name: 16-pixel icons shift it by 21,
    // and a width of 100 becomes 79, with 20 as the least.
    const int shift = m_iconSize + 3 + 2;
    rect.x += shift;
    rect.width = std::max(20, rect.width - shift);
  }
  edit->SetSize(rect);
  if (wxBlockingTextCtrl* blocking = dynamic_cast<wxBlockingTextCtrl*>(edit)) {
    const vfs_entry* entry = m_pane ? m_pane->GetRowEntry(row) : nullptr;
    const bool folder = entry && vfs_entry_is_dir(m_pane->ViewUsesStatLayout() ? 1 : 0, entry);
    // Folders are told apart because a dot in their name does not begin an extension, so the whole
    // name is selected.
    blocking->m_selectAllOnly = folder;
    blocking->m_selectBaseName = m_options && m_options->Word(OPT_RENAME_MARKUP);
    blocking->m_pinPosition = false;
  }
}

void CListViewImpl::OnEndLabelEdit(wxListEvent& event) {
  if (m_pane) m_pane->EnableViewAccelerators(true);
  if (!event.IsEditCancelled() && m_pane) {
    const long row = event.GetIndex();
    const wxString name = event.GetLabel();
    // The box starts with the shown name (escapes for bytes and control
    // characters): left as it was, it is no new name.
    const wxString current = GetItemName(row);
    if (!name.empty() && name != current && name != MakeDisplayName(current))
      m_pane->RenameViewRow(row, name);
  }
  event.Skip();
}

// ======================================================================
// Resources

CListViewXmlHandler::CListViewXmlHandler() {
  // A style name in a resource file is understood only if it has been added here.
  XRC_ADD_STYLE(wxLC_LIST);
  XRC_ADD_STYLE(wxLC_REPORT);
  XRC_ADD_STYLE(wxLC_ICON);
  XRC_ADD_STYLE(wxLC_SMALL_ICON);
  XRC_ADD_STYLE(wxLC_ALIGN_TOP);
  XRC_ADD_STYLE(wxLC_ALIGN_LEFT);
  XRC_ADD_STYLE(wxLC_AUTOARRANGE);
  XRC_ADD_STYLE(wxLC_USER_TEXT);
  XRC_ADD_STYLE(wxLC_EDIT_LABELS);
  XRC_ADD_STYLE(wxLC_NO_HEADER);
  XRC_ADD_STYLE(wxLC_SINGLE_SEL);
  XRC_ADD_STYLE(wxLC_SORT_ASCENDING);
  XRC_ADD_STYLE(wxLC_SORT_DESCENDING);
  XRC_ADD_STYLE(wxLC_VIRTUAL);
  XRC_ADD_STYLE(wxLC_HRULES);
  XRC_ADD_STYLE(wxLC_VRULES);
  XRC_ADD_STYLE(wxLC_NO_SORT_HEADER);
  AddWindowStyles();
}

// The names accepted here must be those DoCreateResource can build; it makes a COrviskListView for
// whatever is not "CListViewImpl".
bool CListViewXmlHandler::CanHandle(wxXmlNode* node) {
  return IsOfClass(node, "CListViewImpl") || IsOfClass(node, "COrviskListView");
}

wxObject* CListViewXmlHandler::DoCreateResource() {
  // An object passed in by the loader is filled in place; if there is none, or it is of another
  // class, a new list is made. Both then go through Create, whose style defaults to report view.
  COrviskListView* list = m_instance ? dynamic_cast<COrviskListView*>(m_instance) : nullptr;
  if (!list) list = m_class == "CListViewImpl" ? new CListViewImpl : new COrviskListView;
  list->Create(m_parentAsWindow, GetID(), GetPosition(), GetSize(), GetStyle("style", wxLC_REPORT),
               GetName());
  SetupWindow(list);
  return list;
}

// Further calls do nothing, so the handler is added once. The resource system takes ownership of
// it and deletes it.
void RegisterListViewXmlHandler() {
  static bool done = false;
  if (done) return;
  done = true;
  wxXmlResource::Get()->AddHandler(new CListViewXmlHandler);
}
