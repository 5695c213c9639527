// The pane list views over a small model of rows: cell texts and their
// decorations, marks and cursor from the keyboard, sorting by column, the
// column titles, renaming in place and its timing rule.
#include <algorithm>
#include <ctime>
#include <memory>

#include <wx/settings.h>
#include <wx/dcclient.h>
#include <wx/mimetype.h>
#include <wx/textctrl.h>

#include "helpers/wx_test_app.h"
#include "panes/listview_fixture.h"

PVX_WX_TEST_APP();

using namespace pvx_test;

namespace {

std::vector<RowSpec> SampleRows() {
  return {
      {L"..", true, 0},
      {L"src", true, 0},
      {L"a.b", true, 0},
      {L"readme.txt", false, 10},
      {L"big.bin", false, 1500000},
      {L"small", false, 999},
      {L"zeta.qqqzz", false, 5},
  };
}

struct KeyCase {
  const char* what;
  long start;
  int key;
  int modifiers;
  long cursor;               // expected cursor row
  std::vector<long> marked;  // expected marked rows
};

}  // namespace

TEST_F(ListFixture, CellTextsFollowTheOptions) {
  MakeList(wxLC_REPORT, SampleRows());
  const int name = list->ColumnOfKind(COLUMN_NAME);
  const int size = list->ColumnOfKind(COLUMN_SIZE);
  ASSERT_GE(name, 0);
  ASSERT_GE(size, 0);

  // Size form 0: exact digits without separators; 3: three digits and a unit.
  options->dateStyle = 0;
  EXPECT_EQ(list->OnGetItemText(4, size), "1500000");
  options->dateStyle = 3;
  EXPECT_EQ(list->OnGetItemText(4, size), "1.43 MB");
  EXPECT_EQ(list->OnGetItemText(5, size), "999");
  EXPECT_EQ(list->OnGetItemText(0, size), "<UP--DIR>");
  EXPECT_EQ(list->OnGetItemText(1, size), "<SUB-DIR>");

  // Folder decorations are for display only; the plain text stays.
  options->words[OPT_FOLDER_BRACKETS] = 1;
  options->words[OPT_FOLDER_UPCASE] = 1;
  EXPECT_EQ(list->GetCellText(1, name), "[SRC]");
  EXPECT_EQ(list->GetCellText(0, name), "[..]");
  EXPECT_EQ(list->OnGetItemText(1, name), "src");

  // Known extensions are hidden from files only; unknown ones stay.
  options->words[OPT_SHOW_KNOWN_EXT] = 0;
  std::unique_ptr<wxFileType> txt(wxTheMimeTypesManager->GetFileTypeFromExtension("txt"));
  EXPECT_EQ(list->GetCellText(3, name), txt ? "readme" : "readme.txt");
  EXPECT_EQ(list->GetCellText(6, name), "zeta.qqqzz");
  EXPECT_EQ(list->GetCellText(2, name), "[A.B]");
  options->words[OPT_SHOW_KNOWN_EXT] = 1;
  EXPECT_EQ(list->GetCellText(3, name), "readme.txt");

  // Rows beyond the list have no text.
  EXPECT_EQ(list->OnGetItemText(99, name), "");
}

TEST_F(ListFixture, NamesThatAreNotUtf8StayReadable) {
  // The byte 0xE9 of a Latin-1 name arrives as U+DCE9.
  std::wstring raw = L"caf";
  raw += wchar_t(0xDCE9);
  MakeList(wxLC_REPORT, {{raw, false, 1}, {L"plain", false, 1}});
  EXPECT_EQ(list->GetCellText(0, 0), "caf\\xE9");
  // The plain text keeps the lossless name for searching and renaming.
  EXPECT_EQ(list->OnGetItemText(0, 0), wxString(raw));
  EXPECT_EQ(MakeDisplayName("plain"), "plain");
  // Control characters would break the row or the status line apart.
  const struct {
    const wchar_t* name;
    const char* shown;
  } cases[] = {
      {L"two\nlines", "two\\x0Alines"},
      {L"tab\there", "tab\\x09here"},
      {L"bell\a\x7f", "bell\\x07\\x7F"},
      {L"back\\slash \u00e9", "back\\slash \u00e9"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(MakeDisplayName(c.name), wxString::FromUTF8(c.shown)) << c.shown;
}

TEST_F(ListFixture, KeysMoveTheCursorAndMark) {
  std::vector<RowSpec> rows = {{L"..", true}};
  for (int i = 1; i < 40; ++i) rows.push_back({L"f" + std::to_wstring(i), false, 1});
  MakeList(wxLC_REPORT, rows);
  ShowAndFocus();
  ASSERT_EQ(wxWindow::FindFocus(), list);
  const long page = list->GetCountPerPage();
  ASSERT_LT(page, 39);

  const KeyCase cases[] = {
      {"Down", 0, WXK_DOWN, 0, 1, {}},
      {"End", 3, WXK_END, 0, 39, {}},
      {"Home", 20, WXK_HOME, 0, 0, {}},
      {"Shift+End on the last row toggles only it", 39, WXK_END, wxMOD_SHIFT, 39, {39}},
      {"Shift+Up on .. marks nothing", 0, WXK_UP, wxMOD_SHIFT, 0, {}},
      {"Shift+Down marks the row it leaves", 5, WXK_DOWN, wxMOD_SHIFT, 6, {5}},
      {"Shift+Home marks up to row 1, never ..", 3, WXK_HOME, wxMOD_SHIFT, 0, {1, 2, 3}},
      {"PgDn goes to the page's last row", 0, WXK_PAGEDOWN, 0, page - 1, {}},
  };
  int keysUp = 0;
  list->Bind(wxEVT_KEY_UP, [&](wxKeyEvent& e) {
    if (e.GetKeyCode() != WXK_SHIFT) ++keysUp;
    e.Skip();
  });
  wxUIActionSimulator sim;
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(c.what);
    list->SetMark(-1, false);
    list->SetCurrent(0);
    list->SetCurrent(c.start);
    const int before = keysUp;
    sim.Char(c.key, c.modifiers);
    // The key has been handled once its release arrives.
    ASSERT_TRUE(PumpUntil([&] { return keysUp > before; }, 2000));
    EXPECT_EQ(list->GetFocusedItem(), c.cursor);
    std::vector<long> marked;
    for (long row = 0; row < list->GetItemCount(); ++row)
      if (list->IsMarked(row)) marked.push_back(row);
    EXPECT_EQ(marked, c.marked);
  }
  // The cursor moved by keys tells the pane (its status line).
  EXPECT_GT(owner->selectionChanges, 0);
}

TEST_F(ListFixture, CtrlArrowsScrollAndKeepTheCursorInThePage) {
  owner->SetManyRows(200);
  Attach(wxLC_REPORT);
  ShowAndFocus();
  list->SetCurrent(0);
  wxUIActionSimulator sim;
  sim.Char(WXK_DOWN, wxMOD_CONTROL);
  ASSERT_TRUE(PumpUntil([&] { return list->GetTopItem() == 1; }, 2000));
  // The cursor row 0 scrolled out of the page and follows the top.
  EXPECT_EQ(list->GetFocusedItem(), 1);
  sim.Char(WXK_UP, wxMOD_CONTROL);
  ASSERT_TRUE(PumpUntil([&] { return list->GetTopItem() == 0; }, 2000));
  EXPECT_EQ(list->GetFocusedItem(), 1);
}

TEST_F(ListFixture, MarkOperations) {
  MakeList(wxLC_REPORT, SampleRows());
  list->SetCurrent(0);
  // The cursor on "..": never marked, but the cursor still moves.
  EXPECT_TRUE(list->MarkCurrentAndAdvance(true));
  EXPECT_FALSE(list->IsMarked(0));
  EXPECT_EQ(list->GetFocusedItem(), 1);
  EXPECT_TRUE(list->MarkCurrentAndAdvance(true));
  EXPECT_TRUE(list->IsMarked(1));
  list->SetCurrent(6);
  EXPECT_TRUE(list->MarkCurrentAndAdvance(true));  // the last row stays
  EXPECT_EQ(list->GetFocusedItem(), 6);
  EXPECT_TRUE(list->IsMarked(6));
  list->SetMark(-1, true);
  EXPECT_EQ(list->GetMarkedCount(), 7);
  // A new row count (a re-read or a re-sort) clears every mark.
  list->SetRowCount(7);
  EXPECT_EQ(list->GetMarkedCount(), 0);
  list->SetRowCount(0);
  EXPECT_FALSE(list->IsMarked(0));
  EXPECT_EQ(list->GetCurrent(nullptr), -1);
  EXPECT_FALSE(list->MarkCurrentAndAdvance(true));
}

TEST_F(ListFixture, TheNameCountsWhateverTheColumnOrder) {
  MakeList(wxLC_REPORT, SampleRows());
  list->SetColumns({COLUMN_MODIFIED, COLUMN_SIZE, COLUMN_NAME});
  list->SetCurrent(0);
  wxString name;
  EXPECT_EQ(list->GetCurrent(&name), 0);
  EXPECT_EQ(name, "..");
  list->ToggleMarkUnlessParent(0);  // ".." is still recognised
  EXPECT_FALSE(list->IsMarked(0));
  list->SetCurrent(3);
  wxTextCtrl* edit = list->BeginEditLabel();
  ASSERT_NE(edit, nullptr);
  EXPECT_EQ(edit->GetValue(), "readme.txt");
  // The editor opens over the name's column.
  EXPECT_GE(edit->GetPosition().x, list->GetColumnWidth(0) + list->GetColumnWidth(1));
  list->CancelRename();
  pump_a_while(20);
}

TEST_F(ListFixture, ShiftAndCtrlClicksMark) {
  MakeList(wxLC_REPORT, SampleRows());
  ShowAndFocus();
  list->SetCurrent(1);
  wxRect r4, below;
  ASSERT_TRUE(list->GetItemRect(4, r4));
  wxUIActionSimulator sim;
  sim.MouseMove(list->ClientToScreen(wxPoint(30, r4.y + r4.height / 2)));
  sim.KeyDown(WXK_SHIFT);
  sim.MouseClick();
  sim.KeyUp(WXK_SHIFT);
  ASSERT_TRUE(PumpUntil([&] { return list->GetMarkedCount() == 4; }, 2000));
  for (long row = 1; row <= 4; ++row) EXPECT_TRUE(list->IsMarked(row)) << row;
  EXPECT_EQ(list->GetFocusedItem(), 4);

  // Shift+click on empty space below the rows marks nothing.
  list->SetMark(-1, false);
  sim.MouseMove(list->ClientToScreen(wxPoint(30, list->GetClientSize().y - 3)));
  sim.KeyDown(WXK_SHIFT);
  sim.MouseClick();
  sim.KeyUp(WXK_SHIFT);
  pump_a_while(100);
  EXPECT_EQ(list->GetMarkedCount(), 0);

  // Ctrl+click toggles the row clicked.
  sim.MouseMove(list->ClientToScreen(wxPoint(30, r4.y + r4.height / 2)));
  sim.KeyDown(WXK_CONTROL);
  sim.MouseClick();
  sim.KeyUp(WXK_CONTROL);
  ASSERT_TRUE(PumpUntil([&] { return list->IsMarked(4); }, 2000));
  EXPECT_EQ(list->GetMarkedCount(), 1);
}

TEST_F(ListFixture, ColumnClicksPostTheSortCommands) {
  MakeList(wxLC_REPORT, SampleRows());
  list->SetColumns(
      {COLUMN_NAME, COLUMN_SIZE, COLUMN_CREATED, COLUMN_MODIFIED, COLUMN_ATTR, COLUMN_TYPE});
  for (int column = 0; column < list->GetColumnCount(); ++column) list->OnColumnClick(column);
  pump_a_while(30);
  const std::vector<int> expected = {wxID_VIEW_SORTTYPE, wxID_VIEW_SORTSIZE, XRCID("sort_create"),
                                     wxID_VIEW_SORTDATE, XRCID("sort_type")};
  EXPECT_EQ(frame->commands, expected);  // Attr posts nothing
}

TEST_F(ListFixture, ColumnsAndTheSortArrow) {
  owner->sortKind = COLUMN_SIZE;
  owner->sortAscending = false;
  MakeList(wxLC_REPORT, SampleRows());
  EXPECT_EQ(list->GetColumnTitle(0), "Name");
  EXPECT_EQ(list->GetSortIndicatorColumn(), list->ColumnOfKind(COLUMN_SIZE));
  EXPECT_FALSE(list->IsSortIndicatorAscending());
  EXPECT_EQ(list->GetColumnAlign(list->ColumnOfKind(COLUMN_SIZE)), wxLIST_FORMAT_RIGHT);

  // Widths by position survive retitling and reordering of kinds.
  list->SetColumnWidths({150, 60, 70});
  list->SetColumns({COLUMN_MODIFIED, COLUMN_NAME});
  EXPECT_EQ(list->GetColumnCount(), 2);
  EXPECT_EQ(list->GetColumnWidth(0), 150);
  EXPECT_EQ(list->GetColumnTitle(0), "Modified");
  // The sort column is gone: the pane sorts by name again and the arrow
  // shows it.
  ASSERT_FALSE(owner->sortWords.empty());
  EXPECT_EQ(owner->sortWords.back(), 0x104);
  EXPECT_EQ(list->GetSortIndicatorColumn(), 1);
  EXPECT_TRUE(list->IsSortIndicatorAscending());
}

TEST_F(ListFixture, GmtTitlesAreNeverDoubled) {
  MakeList(wxLC_REPORT, SampleRows());
  list->SetColumns({COLUMN_NAME, COLUMN_CREATED, COLUMN_MODIFIED});
  for (bool utc : {true, true, false, true, false}) {
    list->SetColumnTitles(utc);
    EXPECT_EQ(list->GetColumnTitle(1), utc ? "Created - GMT" : "Created");
    EXPECT_EQ(list->GetColumnTitle(2), utc ? "Modified - GMT" : "Modified");
  }
  options->words[OPT_TIME_UTC] = 1;
  list->ApplyOptions(*options);
  EXPECT_EQ(list->GetColumnTitle(2), "Modified - GMT");
}

TEST_F(ListFixture, RenameTimingAndCommands) {
  MakeList(wxLC_REPORT, SampleRows());
  ShowAndFocus();
  list->SetCurrent(3);
  // Within a second of taking the focus a click cannot start a rename.
  list->m_focusTime = static_cast<long>(std::time(nullptr));
  EXPECT_FALSE(list->CanBeginRename(3));
  EXPECT_EQ(list->EditLabel(3), nullptr);
  list->m_focusTime = static_cast<long>(std::time(nullptr)) - 5;
  EXPECT_TRUE(list->CanBeginRename(3));
  owner->renameAllowed = false;
  EXPECT_FALSE(list->CanBeginRename(3));
  owner->renameAllowed = true;

  // The rename command is never refused by the timing rule.
  list->m_focusTime = static_cast<long>(std::time(nullptr));
  wxTextCtrl* edit = list->BeginEditLabel();
  ASSERT_NE(edit, nullptr);
  EXPECT_NE(dynamic_cast<wxBlockingTextCtrl*>(edit), nullptr);
  EXPECT_EQ(edit->GetValue(), "readme.txt");
  ASSERT_EQ(owner->accelerators.size(), 1u);
  EXPECT_FALSE(owner->accelerators[0]);
  edit->SetValue("notes.txt");
  EXPECT_TRUE(list->EndEditLabel(false));
  ASSERT_EQ(owner->renames.size(), 1u);
  EXPECT_EQ(owner->renames[0].first, 3);
  EXPECT_EQ(owner->renames[0].second, "notes.txt");
  EXPECT_TRUE(owner->accelerators.back());

  // Cancelled, or unchanged: no rename.
  edit = list->BeginEditLabel();
  ASSERT_NE(edit, nullptr);
  edit->SetValue("other");
  list->CancelRename();
  edit = list->BeginEditLabel();
  ASSERT_NE(edit, nullptr);
  list->EndEditLabel(false);
  EXPECT_EQ(owner->renames.size(), 1u);
  pump_a_while(30);
}

TEST_F(ListFixture, EnterInTheEditRenamesAndEscapeCancels) {
  MakeList(wxLC_REPORT, SampleRows());
  ShowAndFocus();
  list->SetCurrent(5);
  wxTextCtrl* edit = list->BeginEditLabel();
  ASSERT_NE(edit, nullptr);
  ASSERT_TRUE(PumpUntil([&] { return wxWindow::FindFocus() == edit; }, 2000));
  edit->SetValue("tiny");
  wxUIActionSimulator sim;
  sim.Char(WXK_RETURN);
  ASSERT_TRUE(PumpUntil([&] { return !owner->renames.empty(); }, 2000));
  pump_a_while(50);
  EXPECT_EQ(owner->renames[0].second, "tiny");
  EXPECT_EQ(list->GetEditControl(), nullptr);

  edit = list->BeginEditLabel();
  ASSERT_NE(edit, nullptr);
  ASSERT_TRUE(PumpUntil([&] { return wxWindow::FindFocus() == edit; }, 2000));
  edit->SetValue("never");
  sim.Char(WXK_ESCAPE);
  ASSERT_TRUE(PumpUntil([&] { return list->GetEditControl() == nullptr; }, 2000));
  EXPECT_EQ(owner->renames.size(), 1u);
}

TEST_F(ListFixture, ActivationAndSideButtonsPostToThePane) {
  MakeList(wxLC_REPORT, SampleRows());
  ShowAndFocus();
  list->SetCurrent(2);
  wxUIActionSimulator sim;
  sim.Char(WXK_RETURN);
  ASSERT_TRUE(PumpUntil([&] { return !frame->commands.empty(); }, 2000));
  EXPECT_EQ(frame->commands[0], XRCID("file_openexplore"));

  frame->commands.clear();
  wxMouseEvent back(wxEVT_AUX1_DOWN);
  list->GetEventHandler()->ProcessEvent(back);
  wxMouseEvent forward(wxEVT_AUX2_DOWN);
  list->GetEventHandler()->ProcessEvent(forward);
  pump_a_while(30);
  EXPECT_EQ(frame->commands, (std::vector<int>{wxID_BACKWARD, wxID_FORWARD}));
}

TEST_F(ListFixture, LettersGoToTheCommandLineInAltSearchModes) {
  options->searchMode = 2;
  MakeList(wxLC_REPORT, SampleRows());
  owner->commandLineShown = true;
  ShowAndFocus();
  wxUIActionSimulator sim;
  sim.Char('l');
  sim.Char('s');
  ASSERT_TRUE(PumpUntil([&] { return owner->commandLine.length() == 2; }, 2000));
  EXPECT_EQ(owner->commandLine, "ls");
}

TEST_F(ListFixture, BriefViewFlowsInColumns) {
  owner->SetManyRows(100);
  Attach(wxLC_LIST);
  frame->Show();
  // The rows a column holds follow the list's height, which GTK gives the
  // shown frame when it comes to it (later on a loaded machine): measure
  // once the list fills the frame as laid out.
  ASSERT_TRUE(PumpUntil(
      [&] { return frame->IsShownOnScreen() && list->GetSize() == frame->GetClientSize(); }));
  EXPECT_EQ(list->GetListColumnWidth(), 200);
  const long perColumn = list->GetCountPerPage();
  wxRect first, second;
  ASSERT_TRUE(list->GetItemRect(0, first));
  ASSERT_TRUE(list->GetItemRect(perColumn, second));
  // Row perColumn starts the second newspaper column, at the top.
  EXPECT_EQ(second.x, first.x + 200);
  EXPECT_EQ(second.y, first.y);
  EXPECT_EQ(list->HitTest(wxPoint(210, first.y + 1)), perColumn);
  // Moving right goes one column over; scrolling keeps whole columns.
  list->SetCurrent(0);
  list->SetCurrent(99);
  EXPECT_EQ(list->GetTopItem() % list->GetCountPerPage(), 0);
  wxRect last;
  ASSERT_TRUE(list->GetItemRect(99, last));
  EXPECT_LE(last.GetRight(), list->GetClientSize().x + 200);
  EXPECT_GE(last.x, 0);
}

TEST_F(ListFixture, TheRightButtonMarksOrOpensTheMenu) {
  options->mouseRight = 2;
  MakeList(wxLC_REPORT, SampleRows());
  ShowAndFocus();
  int ups = 0;
  list->Bind(wxEVT_RIGHT_UP, [&](wxMouseEvent& e) {
    ++ups;
    e.Skip();
  });
  wxUIActionSimulator sim;
  auto rightClick = [&](long row) {
    wxRect rect;
    EXPECT_TRUE(list->GetItemRect(row, rect));
    sim.MouseMove(list->ClientToScreen(wxPoint(30, rect.y + rect.height / 2)));
    const int before = ups;
    sim.MouseClick(wxMOUSE_BTN_RIGHT);
    return PumpUntil([&] { return ups > before; }, 2000);
  };
  // Marking mode: a right click toggles the row's mark, never on "..".
  ASSERT_TRUE(rightClick(3));
  EXPECT_TRUE(list->IsMarked(3));
  ASSERT_TRUE(rightClick(3));
  EXPECT_FALSE(list->IsMarked(3));
  ASSERT_TRUE(rightClick(0));
  EXPECT_FALSE(list->IsMarked(0));
  EXPECT_TRUE(owner->contextMenus.empty());

  // Dragging with the right button held marks every row it passes (not
  // "..") and moves the cursor with it; letting go toggles nothing and
  // opens no menu.
  for (long row = 0; row < list->GetItemCount(); ++row) list->SetMark(row, false);
  auto rowPoint = [&](long row, int dy) {
    wxRect rect;
    EXPECT_TRUE(list->GetItemRect(row, rect));
    return list->ClientToScreen(wxPoint(30, rect.y + rect.height / 2 + dy));
  };
  int moves = 0;
  list->Bind(wxEVT_MOTION, [&](wxMouseEvent& e) {
    ++moves;
    e.Skip();
  });
  auto moveTo = [&](long row, int dy) {
    const int before = moves;
    sim.MouseMove(rowPoint(row, dy));
    return PumpUntil([&] { return moves > before; }, 2000);
  };
  ASSERT_TRUE(moveTo(0, 0));
  sim.MouseDown(wxMOUSE_BTN_RIGHT);
  for (long row : {0L, 1L, 2L, 3L}) {
    ASSERT_TRUE(moveTo(row, -1));
    ASSERT_TRUE(moveTo(row, 1));
  }
  const int before = ups;
  sim.MouseUp(wxMOUSE_BTN_RIGHT);
  ASSERT_TRUE(PumpUntil([&] { return ups > before; }, 2000));
  EXPECT_FALSE(list->IsMarked(0));
  for (long row : {1L, 2L, 3L}) EXPECT_TRUE(list->IsMarked(row)) << row;
  EXPECT_FALSE(list->IsMarked(4));
  EXPECT_EQ(list->GetFocusedItem(), 3);
  EXPECT_TRUE(owner->contextMenus.empty());
  for (long row = 0; row < list->GetItemCount(); ++row) list->SetMark(row, false);

  // Menu mode: the pane's context menu at the point.
  options->mouseRight = 0;
  ASSERT_TRUE(rightClick(2));
  ASSERT_EQ(owner->contextMenus.size(), 1u);
  EXPECT_FALSE(owner->contextMenus[0]);
  EXPECT_EQ(list->GetMarkedCount(), 0);
  // From the keyboard: at the cursor row.
  wxContextMenuEvent key(wxEVT_CONTEXT_MENU, list->GetId(), wxDefaultPosition);
  key.SetEventObject(list);
  list->GetEventHandler()->ProcessEvent(key);
  ASSERT_EQ(owner->contextMenus.size(), 2u);
  EXPECT_TRUE(owner->contextMenus[1]);
}

TEST_F(ListFixture, FittedColumnsLeaveTheRestToTheName) {
  MakeList(wxLC_REPORT, SampleRows());
  frame->SetClientSize(900, 300);
  frame->Layout();
  list->SetColumns({COLUMN_NAME, COLUMN_TYPE, COLUMN_SIZE, COLUMN_MODIFIED, COLUMN_ATTR});
  list->SetColumnWidth(1, 30);
  list->m_fitColumnsPending = true;
  list->FitColumns();
  // Every text is whole, the type's too, and the name takes what is left.
  EXPECT_TRUE(list->FindCutCells().IsEmpty()) << list->FindCutCells()[0];
  wxClientDC dc(list);
  dc.SetFont(list->GetFont());
  EXPECT_GT(list->GetColumnWidth(2), dc.GetTextExtent("<SUB-DIR>").x + 6);
  int others = 0;
  for (int column = 1; column < list->GetColumnCount(); ++column)
    others += list->GetColumnWidth(column);
  const int scrollbar = std::max(0, wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, list));
  EXPECT_EQ(list->GetColumnWidth(0), list->GetClientSize().x - others - scrollbar - 4);
  // Until the user sizes a column the widths follow the list's width.
  EXPECT_TRUE(list->m_fitColumnsPending);
  list->OnColumnResizedByUser(3);
  EXPECT_FALSE(list->m_fitColumnsPending);
  // A narrow list still leaves the name 120 pixels.
  frame->SetClientSize(200, 300);
  frame->Layout();
  list->FitColumns();
  EXPECT_EQ(list->GetColumnWidth(0), 120);
}
