// A small model of pane rows for the list view tests: records made by the
// test, shown by a CListViewImpl in a frame of its own, with what the list
// asks of its pane recorded for the checks.
#pragma once

#include "helpers/event_pump.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <cwchar>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <wx/evtloop.h>
#include <wx/frame.h>
#include <wx/sizer.h>
#include <wx/uiaction.h>
#include <wx/xrc/xmlres.h>

#include "core/options.h"
#include "panes/fileitem.h"
#include "panes/listview.h"

namespace pvx_test {

// Lets everything already queued run (posted events, idle handlers).
inline void pump_a_while(int milliseconds = 60) { PumpFor(milliseconds); }

// What a test states about one row. SetRows turns it into a full PaneFileRecord, and the defaults
// describe an empty plain file.
struct RowSpec {
  std::wstring name;
  bool folder = false;
  uint64_t size = 0;
  int64_t mtime = 1700000000;
};

// Plays the pane for the list view. The list calls the overrides; their answers come from public
// fields a test may set beforehand, such as sortKind or renameAllowed, and the calls are noted in
// other fields for checking afterwards. The row data itself lives in m_records.
class TestOwner : public CListViewOwner {
 public:
  explicit TestOwner(wxWindow* commands) : m_commands(commands) {}

  void SetRows(const std::vector<RowSpec>& rows) {
    // Replacing the records invalidates pointers GetRowRecord gave out earlier, and the list does
    // not learn the new count from here; Attach passes it on.
    m_records.assign(rows.size(), PaneFileRecord());
    for (size_t i = 0; i < rows.size(); ++i) {
      PaneFileRecord& r = m_records[i];
      FileItem::Init(&r);
      // Names longer than VFS_MAX_NAME - 1 characters are cut, which keeps the last place for the
      // terminator.
      wcsncpy(r.entry.name, rows[i].name.c_str(), VFS_MAX_NAME - 1);
      // Octal Unix modes: a directory with rwxr-xr-x, or a regular file with rw-r--r--.
      r.entry.st.mode = rows[i].folder ? 0040755 : 0100644;
      r.entry.st.size = rows[i].size;
      r.entry.st.mtime = rows[i].mtime;
      r.entry.st.ctime = rows[i].mtime;
    }
  }
  // Many plain rows named file000001 ... without building RowSpecs.
  void SetManyRows(long count) {
    m_records.assign(static_cast<size_t>(count), PaneFileRecord());
    for (long i = 0; i < count; ++i) {
      PaneFileRecord& r = m_records[i];
      FileItem::Init(&r);
      // Padding to six digits makes name order equal to number order: row 7 becomes file000007 and
      // comes before file000010.
      swprintf(r.entry.name, VFS_MAX_NAME, L"file%06ld", i);
      r.entry.st.mode = 0100644;
      r.entry.st.size = static_cast<uint64_t>(i);
      r.entry.st.mtime = 1700000000;
    }
  }

  PaneFileRecord* GetRowRecord(long row) override {
    // A row outside the records, -1 included, gives null instead of reading past the vector.
    return row >= 0 && static_cast<size_t>(row) < m_records.size() ? &m_records[row] : nullptr;
  }
  CFileSystemDir* GetViewFolder() override { return nullptr; }
  bool ViewUsesStatLayout() override { return true; }
  bool ViewIsOnHostDisk() override { return true; }
  wxWindow* GetCommandWindow() override { return m_commands; }
  void GetViewSortColumn(int* kind, bool* ascending) override {
    *kind = sortKind;
    *ascending = sortAscending;
  }
  void SetViewSortOrder(int word) override { sortWords.push_back(word); }
  bool GetViewRowIcon(long row, wxBitmap& icon) override {
    // Counted before the checks, so a query that gets no icon is counted as well.
    ++iconQueries;
    if (!rowIcon.IsOk() || row < 0) return false;
    icon = rowIcon;
    return true;
  }
  void OnViewSelectionChanged() override { ++selectionChanges; }
  void OnViewFocused(wxWindow*) override { ++focusEvents; }
  bool CanRenameViewRow(long) override { return renameAllowed; }
  void RenameViewRow(long row, const wxString& name) override {
    renames.push_back(std::make_pair(row, name));
  }
  void EnableViewAccelerators(bool on) override { accelerators.push_back(on); }
  bool ShowViewContextMenu(wxWindow*, const wxPoint&, bool keyboard) override {
    contextMenus.push_back(keyboard);
    return true;
  }
  bool InsertIntoCommandLine(wxChar c) override {
    // With the command line hidden the character is refused and not stored, and the caller learns
    // so from the result.
    if (!commandLineShown) return false;
    commandLine += c;
    return true;
  }

  // The list reads its rows from here through GetRowRecord, so this must stay alive and in place
  // while the list is in use.
  std::vector<PaneFileRecord> m_records;
  wxWindow* m_commands;
  int sortKind = COLUMN_NAME;
  bool sortAscending = true;
  std::vector<int> sortWords;
  wxBitmap rowIcon;
  int iconQueries = 0;
  int selectionChanges = 0;
  int focusEvents = 0;
  bool renameAllowed = true;
  std::vector<std::pair<long, wxString>> renames;
  std::vector<bool> accelerators;
  std::vector<bool> contextMenus;
  bool commandLineShown = false;
  wxString commandLine;
};

// A frame that records the menu commands posted to it (the pane's role).
class CommandFrame : public wxFrame {
 public:
  CommandFrame() : wxFrame(nullptr, wxID_ANY, "views", wxPoint(0, 0), wxSize(600, 400)) {
    // Bound without an id, so a menu command with any id lands here, and the ids are kept in the
    // order of arrival.
    Bind(wxEVT_MENU, [this](wxCommandEvent& e) { commands.push_back(e.GetId()); });
  }
  std::vector<int> commands;
};

// Builds the pieces in the order they depend on each other: options and frame, then the owner that
// is given the frame, and last the list, which a test makes with MakeList or with Attach after
// filling the owner itself.
struct ListFixture : ::testing::Test {
  void SetUp() override {
    options.reset(CreateOptions());
    frame = new CommandFrame;
    owner.reset(new TestOwner(frame));
  }
  void TearDown() override {
    // Destroy is deferred, so the short pump lets the frame and its list go while the owner the
    // list points to still exists.
    if (frame) frame->Destroy();
    frame = nullptr;
    pump_a_while(20);
  }
  // A list filling the frame, attached to the test owner with the options.
  CListViewImpl* MakeList(long style, const std::vector<RowSpec>& rows) {
    owner->SetRows(rows);
    return Attach(style);
  }
  CListViewImpl* Attach(long style) {
    // The frame is the parent and so owns the list. The added virtual style means the list holds
    // no rows itself and asks its owner for them.
    list = new CListViewImpl(frame, wxID_ANY, wxDefaultPosition, wxSize(200, 300),
                             style | wxLC_VIRTUAL | wxLC_EDIT_LABELS | wxLC_SINGLE_SEL);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(list, 1, wxEXPAND);
    frame->SetSizer(sizer);
    list->AttachToPane(owner.get(), 16, options->searchMode);
    list->EnableOwnerDraw();
    // Only the report style shows columns, so the other styles get none.
    if (style & wxLC_REPORT) list->SetColumns(COrviskListView::DefaultColumnKinds());
    list->ApplyOptions(*options);
    // Comes after AttachToPane, because once the count is set a virtual list may ask for any of
    // those rows.
    list->SetRowCount(static_cast<long>(owner->m_records.size()));
    frame->Layout();
    return list;
  }
  void ShowAndFocus() {
    frame->Show();
    frame->Raise();
    // The results of these waits are not checked, so a wait that runs out does not fail the test
    // here.
    PumpUntil([&] { return frame->IsShownOnScreen(); });
    list->SetFocus();
    PumpUntil([&] { return wxWindow::FindFocus() == list; });
    // Showing and raising the frame may still move the focus about.
    pump_a_while(100);
    list->SetFocus();
    PumpUntil([&] { return wxWindow::FindFocus() == list; });
  }

  std::unique_ptr<COptions> options;
  CommandFrame* frame = nullptr;
  std::unique_ptr<TestOwner> owner;
  // Owned by the frame, null until Attach has run and no longer usable after TearDown.
  // ShowAndFocus therefore needs Attach first.
  CListViewImpl* list = nullptr;
};

}  // namespace pvx_test
