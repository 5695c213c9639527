// One pane in a test frame over folders made by the test: listing, sorting,
// cursor and marks from keys and commands, refresh after changes made by
// another program, moving between folders and the folder history.
#include "panes/pane.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <wx/accel.h>
#include <wx/eventfilter.h>
#include <wx/evtloop.h>
#include <wx/fileconf.h>
#include <wx/frame.h>
#include <wx/sizer.h>
#include <wx/uiaction.h>
#include <wx/xrc/xmlres.h>

#include "archive/archive_drivers.h"
#include "core/drives.h"
#include "core/favorites.h"
#include "core/fsprompts.h"
#include "core/module.h"
#include "core/options.h"
#include "filesystem/enabled_drivers.h"
#include "filesystem/fs_test_util.h"
#include "filesystem/vfs.h"
#include "filesystem/vfs_archive.h"
#include "filesystem/vfs_kind.h"
#include "helpers/event_pump.h"
#include "helpers/intarray.h"
#include "helpers/clipboard.h"
#include "helpers/docview.h"
#include "helpers/modal_answer.h"
#include "helpers/xrcutil.h"
#include "helpers/wx_test_app.h"
#include "platform/fsname.h"
#include "platform/pe_fixture.h"
#include "panes/listview.h"
#include "panes/paneview.h"
#include "support/source_tree.h"

PVX_WX_TEST_APP();

namespace {

// HOME and the XDG folders point into a private folder before GLib asks.
pvx_test::PrivateHome& Home() {
  static pvx_test::PrivateHome home;
  return home;
}

void make_dir(const std::string& path) { mkdir(path.c_str(), 0755); }

void set_mtime(const std::string& path, time_t when) {
  struct timespec times[2] = {{when, 0}, {when, 0}};
  utimensat(AT_FDCWD, path.c_str(), times, 0);
}

void pump() {
  for (int i = 0; i < 5; ++i) {
    wxTheApp->ProcessPendingEvents();
    wxTheApp->ProcessIdle();
  }
}

class PaneTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    Home();
    wxXmlResource::Get()->InitAllHandlers();
    RegisterPaneXmlHandlers();
    ASSERT_TRUE(wxXmlResource::Get()->Load(pvx_test::source_path("resources/xrc/pane.xrc")));
    wxXmlResource::Get()->Load(pvx_test::source_path("resources/xrc/dialogs.xrc"));
    ReserveCommandRanges();
  }

  void SetUp() override {
    context_ = vfs_context_create(dir_.wfile("scratch").c_str());
    SetFileSystemContext(context_);
    module_ = new wxOrviskModule;
    module_->m_options = new COptions;
    module_->m_options->words[OPT_FOLDER_SELECT] = 0;
    module_->m_options->words[OPT_HIDDEN_SYSTEM] = 0;
    module_->m_options->words[OPT_BETTER_SORT] = 1;
    config_ = new wxFileConfig(wxString(), wxString(), dir_.file("settings.ini"), wxString(),
                               wxCONFIG_USE_LOCAL_FILE);
    delete wxConfigBase::Set(config_);
    root_ = dir_.file("root");
    make_dir(root_);
  }

  void TearDown() override {
    if (frame_) {
      frame_->Destroy();
      frame_ = nullptr;
      pump();
    }
    delete otherView_;
    otherView_ = nullptr;
    delete view_;  // the last view takes its document along
    view_ = nullptr;
    delete wxConfigBase::Set(nullptr);
    delete module_;
    SetFileSystemContext(nullptr);
    vfs_context_destroy(&context_);
  }

  // A pane in a frame of its own, showing folder (settings group "Left").
  CPane* Open(const std::string& folder, const wxString& item = wxString()) {
    config_->Write("/Left/dir", wxString::FromUTF8(folder) + "|" + item);
    frame_ = new wxFrame(nullptr, wxID_ANY, "pane", wxDefaultPosition, wxSize(700, 500));
    pane_ = CreatePaneFromXrc(frame_);
    EXPECT_NE(pane_, nullptr);
    if (!pane_) return nullptr;
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(pane_, 1, wxEXPAND);
    frame_->SetSizer(sizer);
    doc_ = new PaneDoc;
    view_ = new PaneView;
    view_->SetDocument(doc_);
    EXPECT_TRUE(pane_->Init(nullptr, "Left", view_));
    view_->Activate(true);
    // Keys of the main window's accelerator table that these tests use; the
    // frame hands their commands to the pane as the two-pane panel does.
    wxAcceleratorEntry keys[] = {
        {wxACCEL_NORMAL, WXK_INSERT, wxID_UNDERLINE}, {wxACCEL_NORMAL, WXK_BACK, wxID_UP},
        {wxACCEL_ALT, WXK_LEFT, wxID_BACKWARD},       {wxACCEL_ALT, WXK_RIGHT, wxID_FORWARD},
        {wxACCEL_CTRL, WXK_F6, wxID_VIEW_SORTSIZE},
    };
    frame_->SetAcceleratorTable(wxAcceleratorTable(WXSIZEOF(keys), keys));
    frame_->Bind(wxEVT_MENU, [this](wxCommandEvent& event) {
      if (!pane_ || !pane_->GetEventHandler()->ProcessEventLocally(event)) event.Skip();
    });
    frame_->Show();
    pane_->GetFullList()->SetFocus();
    pvx_test::PumpUntil([this] { return pane_->HasHadFirstIdle(); });
    pump();
    return pane_;
  }

  // A second pane beside the first, on another view of the same document.
  CPane* OpenOther(const std::string& folder) {
    config_->Write("/Right/dir", wxString::FromUTF8(folder) + "|");
    other_ = CreatePaneFromXrc(frame_);
    frame_->GetSizer()->Add(other_, 1, wxEXPAND);
    otherView_ = new PaneView;
    otherView_->SetDocument(doc_);
    EXPECT_TRUE(other_->Init(nullptr, "Right", otherView_));
    pane_->SetOtherPane(other_);
    other_->SetOtherPane(pane_);
    frame_->Layout();
    pvx_test::PumpUntil([this] { return other_->HasHadFirstIdle(); });
    return other_;
  }

  std::vector<std::wstring> Rows() const {
    std::vector<std::wstring> names;
    for (long row = 0; row < pane_->GetRowCount(); ++row)
      names.push_back(
          pane_->GetFileList().GetName(static_cast<size_t>(pane_->GetRecordIndexAtRow(row))));
    return names;
  }

  std::wstring Current() const { return pane_->GetCurrentRecordName().ToStdWstring(); }

  void Command(int id) {
    wxCommandEvent event(wxEVT_MENU, id);
    pane_->GetEventHandler()->ProcessEvent(event);
    pump();
  }

  bool Enabled(int id) {
    wxUpdateUIEvent event(id);
    pane_->GetEventHandler()->ProcessEvent(event);
    return event.GetSetEnabled() && event.GetEnabled();
  }

  // The simulated key travels through the X server: wait until its release
  // has come back to the program (its press, and what the press did, came
  // first), however long a loaded machine takes.
  void Key(int key, int modifiers = wxMOD_NONE) { pvx_test::PressKey(key, modifiers); }

  void Touch(const std::string& name, const std::string& bytes = "", time_t when = 1000000) {
    pvx_test::write_file(root_ + "/" + name, bytes);
    set_mtime(root_ + "/" + name, when);
  }

  pvx_test::TempDir dir_;
  std::string root_;
  vfs_context* context_ = nullptr;
  wxOrviskModule* module_ = nullptr;
  wxFileConfig* config_ = nullptr;
  wxFrame* frame_ = nullptr;
  CPane* pane_ = nullptr;
  CPane* other_ = nullptr;
  PaneView* otherView_ = nullptr;
  PaneDoc* doc_ = nullptr;
  PaneView* view_ = nullptr;
};

TEST_F(PaneTest, ListsTheFolderSortedWithTheSavedItemCurrent) {
  make_dir(root_ + "/sub");
  Touch("b.txt", "12");
  Touch("a.c", "1");
  Touch("noext");
  Touch(".profile");
  Touch("..data");
  ASSERT_TRUE(Open(root_, "b.txt"));
  // "..data" has the extension "data".
  EXPECT_EQ(Rows(),
            (std::vector<std::wstring>{L"..", L"sub", L"noext", L"a.c", L"..data", L"b.txt"}));
  EXPECT_EQ(Current(), L"b.txt");
  EXPECT_EQ(pane_->GetDirectoryPath(), wxString::FromUTF8(root_));
  // With hidden files shown the dot-file is listed too.
  module_->m_options->words[OPT_HIDDEN_SYSTEM] = 1;
  Command(wxID_REFRESH);
  EXPECT_EQ(pane_->GetFileList().Find(L".profile") >= 0, true);
  EXPECT_EQ(Current(), L"b.txt");
}

TEST_F(PaneTest, SortCommandsFollowTheTables) {
  Touch("big.txt", std::string(300, 'x'), 3000);
  Touch("small.c", std::string(10, 'x'), 1000);
  Touch("mid.h", std::string(200, 'x'), 2000);
  Touch("file10");
  Touch("file9");
  ASSERT_TRUE(Open(root_));
  struct Step {
    int id;
    int32_t word;
    std::vector<std::wstring> rows;
  } steps[] = {
      {wxID_VIEW_SORTSIZE, 0x110, {L"..", L"file9", L"file10", L"small.c", L"mid.h", L"big.txt"}},
      {wxID_VIEW_SORTSIZE, 0x210, {L"..", L"big.txt", L"mid.h", L"small.c", L"file10", L"file9"}},
      {wxID_VIEW_SORTDATE, 0x140, {L"..", L"small.c", L"mid.h", L"big.txt", L"file9", L"file10"}},
      {wxID_VIEW_SORTNAME, 0x102, {L"..", L"big.txt", L"file9", L"file10", L"mid.h", L"small.c"}},
      {wxID_VIEW_SORTTYPE, 0x104, {L"..", L"file9", L"file10", L"small.c", L"mid.h", L"big.txt"}},
  };
  for (const Step& s : steps) {
    Command(s.id);
    EXPECT_EQ(pane_->GetSortWord(), s.word) << std::hex << s.word;
    EXPECT_EQ(Rows(), s.rows) << std::hex << s.word;
  }
  // Plain name order puts file10 before file9.
  module_->m_options->words[OPT_BETTER_SORT] = 0;
  pane_->OnSortChanged(false);
  EXPECT_EQ(Rows(), (std::vector<std::wstring>{L"..", L"file10", L"file9", L"small.c", L"mid.h",
                                               L"big.txt"}));
  // The cursor stays on its file through a re-sort; the sort commands are
  // checked by the word.
  pane_->SelectItemByName("mid.h");
  Command(wxID_VIEW_SORTNAME);
  EXPECT_EQ(Current(), L"mid.h");
  wxUpdateUIEvent update(wxID_VIEW_SORTNAME);
  pane_->GetEventHandler()->ProcessEvent(update);
  EXPECT_TRUE(update.GetChecked());
  // The header menu: Size descending directly; Attr does nothing.
  pane_->SetHeaderColumnKind(PANE_COLUMN_SIZE);
  Command(XRCID("sort_d"));
  EXPECT_EQ(pane_->GetSortWord(), 0x210);
  pane_->SetHeaderColumnKind(PANE_COLUMN_ATTR);
  Command(XRCID("sort_a"));
  EXPECT_EQ(pane_->GetSortWord(), 0x210);
}

TEST_F(PaneTest, KeysMoveTheCursorAndMark) {
  for (int i = 0; i < 60; ++i) Touch(wxString::Format("f%02d.txt", i).ToStdString());
  ASSERT_TRUE(Open(root_));
  EXPECT_EQ(pane_->GetCurrentRow(), 0);
  Key(WXK_DOWN);
  EXPECT_EQ(Current(), L"f00.txt");
  Key(WXK_END);
  EXPECT_EQ(Current(), L"f59.txt");
  Key(WXK_HOME);
  EXPECT_EQ(pane_->GetCurrentRow(), 0);
  Key(WXK_PAGEDOWN);
  long page = pane_->GetCurrentRow();
  EXPECT_GT(page, 1);
  Key(WXK_PAGEUP);
  EXPECT_EQ(pane_->GetCurrentRow(), 0);
  // Insert marks and moves on; ".." is never marked.
  Key(WXK_INSERT);
  Key(WXK_INSERT);
  Key(WXK_INSERT);
  EXPECT_FALSE(pane_->IsRowMarked(0));
  EXPECT_TRUE(pane_->IsRowMarked(1));
  EXPECT_TRUE(pane_->IsRowMarked(2));
  EXPECT_EQ(pane_->GetCurrentRow(), 3);
  // The status line sums up the marks at the next idle time.
  pump();
  EXPECT_FALSE(pane_->GetStatus()->GetLabel().empty());
  // The toggle command on a marked row unmarks it.
  pane_->SetCurrentRow(2);
  Command(XRCID("selection_toggle"));
  EXPECT_FALSE(pane_->IsRowMarked(2));
  Command(XRCID("selection_inv"));
  std::vector<long> marked;
  pane_->GetMarkedRows(marked);
  EXPECT_EQ(marked.size(), 59u);
  Command(XRCID("selection_none"));
  pane_->GetMarkedRows(marked);
  EXPECT_TRUE(marked.empty());
  // On the last row Insert marks it and the cursor stays there.
  Key(WXK_END);
  const long last = pane_->GetCurrentRow();
  Key(WXK_INSERT);
  EXPECT_TRUE(pane_->IsRowMarked(last));
  EXPECT_EQ(pane_->GetCurrentRow(), last);
}

TEST_F(PaneTest, SelectAllMarksFilesOnlyUnlessFoldersAreSelectable) {
  make_dir(root_ + "/d1");
  make_dir(root_ + "/d2");
  Touch("a");
  Touch("b");
  Touch("c");
  ASSERT_TRUE(Open(root_));
  Command(wxID_SELECTALL);
  std::vector<long> marked;
  pane_->GetMarkedRows(marked);
  EXPECT_EQ(marked, (std::vector<long>{3, 4, 5}));
  module_->m_options->words[OPT_FOLDER_SELECT] = 1;
  Command(wxID_SELECTALL);
  pane_->GetMarkedRows(marked);
  EXPECT_EQ(marked, (std::vector<long>{1, 2, 3, 4, 5}));
  // Unmarking with folders not selectable leaves marked folders marked.
  module_->m_options->words[OPT_FOLDER_SELECT] = 0;
  Command(XRCID("selection_none"));
  pane_->GetMarkedRows(marked);
  EXPECT_EQ(marked, (std::vector<long>{1, 2}));
}

TEST_F(PaneTest, EnterBackspaceAndTheHistory) {
  make_dir(root_ + "/a");
  make_dir(root_ + "/a/b");
  pvx_test::write_file(root_ + "/a/b/inner.txt", "x");
  pvx_test::write_file(root_ + "/a/b/other.txt", "x");
  ASSERT_TRUE(Open(root_));
  pane_->SelectItemByName("a");
  Key(WXK_RETURN);
  pvx_test::PumpUntil([this] { return pane_->GetDirectoryPath().EndsWith("/a"); }, 20000);
  EXPECT_EQ(pane_->GetDirectoryPath(), wxString::FromUTF8(root_ + "/a"));
  pane_->SelectItemByName("b");
  Command(XRCID("file_openexplore"));
  EXPECT_EQ(pane_->GetDirectoryPath(), wxString::FromUTF8(root_ + "/a/b"));
  pane_->SelectItemByName("other.txt");
  // Backspace: up to the parent, the cursor on the folder left.
  Key(WXK_BACK);
  EXPECT_EQ(pane_->GetDirectoryPath(), wxString::FromUTF8(root_ + "/a"));
  EXPECT_EQ(Current(), L"b");
  // Back returns to the folder with the cursor on the item it had.
  Key(WXK_LEFT, wxMOD_ALT);
  EXPECT_EQ(pane_->GetDirectoryPath(), wxString::FromUTF8(root_ + "/a/b"));
  EXPECT_EQ(Current(), L"other.txt");
  Command(wxID_FORWARD);
  EXPECT_EQ(pane_->GetDirectoryPath(), wxString::FromUTF8(root_ + "/a"));
  EXPECT_FALSE(Enabled(wxID_FORWARD));
  EXPECT_TRUE(Enabled(wxID_BACKWARD));
  // ".." through Enter on the parent row.
  pane_->SetCurrentRow(0);
  Command(XRCID("file_openexplore"));
  EXPECT_EQ(pane_->GetDirectoryPath(), wxString::FromUTF8(root_));
  EXPECT_EQ(Current(), L"a");
  // Home goes to the root of the disk.
  Command(wxID_HOME);
  EXPECT_EQ(pane_->GetDirectoryPath(), "/");
  EXPECT_FALSE(Enabled(wxID_HOME));
}

TEST_F(PaneTest, HistoryKeepsFortyAndDropsForwardEntries) {
  for (int i = 0; i < 45; ++i) make_dir(root_ + "/" + std::to_string(i));
  ASSERT_TRUE(Open(root_));
  CDirHistory* history = pane_->GetHistory();
  for (int i = 0; i < 45; ++i)
    ASSERT_TRUE(
        pane_->SetDirectoryPath(wxString::FromUTF8(root_ + "/" + std::to_string(i)), nullptr));
  EXPECT_EQ(history->entries.size(), 40u);
  EXPECT_EQ(history->position, 39);
  // The folder already newest replaces its entry.
  pane_->SetDirectoryPath(wxString::FromUTF8(root_ + "/44"), nullptr);
  EXPECT_EQ(history->entries.size(), 40u);
  Command(wxID_BACKWARD);
  Command(wxID_BACKWARD);
  EXPECT_EQ(pane_->GetDirectoryPath(), wxString::FromUTF8(root_ + "/42"));
  pane_->SetDirectoryPath(wxString::FromUTF8(root_ + "/0"), nullptr);
  EXPECT_EQ(history->entries.size(), 39u);
  EXPECT_EQ(history->position, 38);
  EXPECT_FALSE(pane_->CanGoHistoryBy(wxID_FORWARD));
  // A history folder that no longer opens leaves pane and place alone.
  rmdir((root_ + "/42").c_str());
  Command(wxID_BACKWARD);
  EXPECT_EQ(pane_->GetDirectoryPath(), wxString::FromUTF8(root_ + "/0"));
  EXPECT_EQ(history->position, 38);
}

TEST_F(PaneTest, AFileMadeOutsideAppearsAfterTheTimerWithTheCursorKept) {
  Touch("a.txt");
  Touch("m.txt");
  Touch("z.txt");
  ASSERT_TRUE(Open(root_));
  pane_->SelectItemByName("m.txt");
  unsigned reads = pane_->GetReadCount();
  for (int i = 0; i < 10; ++i) Touch("new" + std::to_string(i) + ".txt");
  ASSERT_TRUE(
      pvx_test::PumpUntil([this] { return pane_->GetFileList().Find(L"new9.txt") >= 0; }, 5000));
  EXPECT_EQ(Current(), L"m.txt");
  // Ten changes cost one read (two when the burst straddled a tick).
  EXPECT_LE(pane_->GetReadCount() - reads, 2u);
  // Deleting the current file keeps the row index, clamped to the list.
  long row = pane_->GetCurrentRow();
  unlink((root_ + "/m.txt").c_str());
  ASSERT_TRUE(
      pvx_test::PumpUntil([this] { return pane_->GetFileList().Find(L"m.txt") < 0; }, 5000));
  EXPECT_EQ(pane_->GetCurrentRow(), row);
  pane_->SetCurrentRow(pane_->GetRowCount() - 1);
  unlink((root_ + "/z.txt").c_str());
  ASSERT_TRUE(
      pvx_test::PumpUntil([this] { return pane_->GetFileList().Find(L"z.txt") < 0; }, 5000));
  EXPECT_EQ(pane_->GetCurrentRow(), pane_->GetRowCount() - 1);
}

// Events handled while a refresh runs may ask for another refresh. The type
// look-up of a type sort runs inside the read, so it stands in for them here.
CPane* g_nestingPane = nullptr;
int g_nestedRequests = 0;
wxString nesting_description(bool, const wxString&, bool) {
  if (g_nestingPane && g_nestedRequests > 0) {
    --g_nestedRequests;
    wxCommandEvent again(wxEVT_MENU, wxID_REFRESH);
    g_nestingPane->GetEventHandler()->ProcessEvent(again);
  }
  return "Type";
}

TEST_F(PaneTest, ARefreshRequestedDuringARefreshIsOneMorePass) {
  Touch("a.txt");
  Touch("b.txt");
  Touch("c.txt");
  ASSERT_TRUE(Open(root_));
  Command(XRCID("sort_type"));
  SetFileTypeDescriptionFn(nesting_description);
  g_nestingPane = pane_;
  for (int requests : {0, 1, 2}) {
    unsigned passes = pane_->GetRefreshPasses();
    unsigned reads = pane_->GetReadCount();
    g_nestedRequests = requests;
    Command(wxID_REFRESH);
    EXPECT_EQ(pane_->GetRefreshPasses() - passes, static_cast<unsigned>(1 + requests)) << requests;
    EXPECT_EQ(pane_->GetReadCount() - reads, static_cast<unsigned>(1 + requests)) << requests;
  }
  g_nestingPane = nullptr;
  SetFileTypeDescriptionFn(nullptr);
}

TEST_F(PaneTest, AFolderThatDoesNotOpenLeavesThePaneWhereItWas) {
  Touch("a.txt");
  ASSERT_TRUE(Open(root_));
  pvx_test::ModalAnswer answer(wxID_OK);
  bool showError = true;
  EXPECT_FALSE(pane_->SetDirectoryPath(wxString::FromUTF8(root_ + "/missing"), &showError));
  EXPECT_FALSE(showError);
  EXPECT_EQ(answer.count, 1);
  EXPECT_EQ(pane_->GetDirectoryPath(), wxString::FromUTF8(root_));
  // A caller trying several folders reports once.
  EXPECT_FALSE(pane_->SetDirectoryPath(wxString::FromUTF8(root_ + "/missing2"), &showError));
  EXPECT_EQ(answer.count, 1);
}

TEST_F(PaneTest, SettingsRoundTrip) {
  make_dir(root_ + "/s");
  Touch("keep.txt");
  config_->Write("/Left/sort", 0x210L);
  config_->Write("/Left/view", 2L);
  ASSERT_TRUE(Open(root_, "keep.txt"));
  // Quick view is never restored; the sort word is.
  EXPECT_EQ(pane_->GetViewMode(), PANE_MODE_FULL);
  EXPECT_EQ(pane_->GetSortWord(), 0x210);
  EXPECT_EQ(Current(), L"keep.txt");
  config_->SetPath("/Left");
  pane_->SaveSettings(config_);
  config_->SetPath("/");
  EXPECT_EQ(config_->Read("/Left/dir", ""), wxString::FromUTF8(root_) + "|keep.txt");
  EXPECT_EQ(config_->ReadLong("/Left/sort", 0), 0x210);
  EXPECT_EQ(config_->ReadLong("/Left/view", 0), 1);
  EXPECT_EQ(config_->ReadLong("/Left/Tree", 0), 2);
  // A folder whose name holds the separator of the saved value.
  make_dir(root_ + "/x|y");
  wxString folder, item;
  CPane::SplitSavedDir(wxString::FromUTF8(root_ + "/x|y|name|1"), folder, item);
  EXPECT_EQ(folder, wxString::FromUTF8(root_ + "/x|y"));
  EXPECT_EQ(item, "name|1");
}

TEST_F(PaneTest, ANewPaneWithoutSettingsShowsTheDocumentsFolder) {
  config_->DeleteAll();
  frame_ = new wxFrame(nullptr, wxID_ANY, "pane");
  pane_ = CreatePaneFromXrc(frame_);
  ASSERT_NE(pane_, nullptr);
  view_ = new PaneView;
  view_->SetDocument(new PaneDoc);
  EXPECT_TRUE(pane_->Init(nullptr, "Right", view_));
  EXPECT_FALSE(pane_->GetDirectoryPath().empty());
  EXPECT_EQ(pane_->GetViewMode(), PANE_MODE_FULL);
  EXPECT_EQ(pane_->GetSortWord(), 0x104);
}

// A CPC disk file's 128-byte header of the given type, checksum right.
std::string amsdos_file(int type) {
  std::string h(128, '\0');
  std::memcpy(&h[1], "PROGRAM BAS", 11);
  h[18] = static_cast<char>(type);
  h[64] = 100;
  unsigned sum = 0;
  for (int i = 0; i < 67; ++i) sum += static_cast<unsigned char>(h[i]);
  h[67] = static_cast<char>(sum & 0xFF);
  h[68] = static_cast<char>((sum >> 8) & 0xFF);
  return h + std::string(100, 'x');
}

TEST_F(PaneTest, EnteringFilesDetectsTheirKind) {
  Touch("prog.bas", amsdos_file(0));
  Touch("prog.bin", amsdos_file(2));
  Touch("app.exe", pvx_test::make_executable(pvx_test::PeFixture()));
  Touch("notes.txt", "plain text\n");
  Touch("empty.bin", "");
  // No archive driver is enabled here: a gzip signature is not an archive.
  Touch("archive.gz", std::string("\x1f\x8b\x08\x00", 4) + std::string(60, '\0'));
  ASSERT_TRUE(Open(root_));
  struct Case {
    const char* name;
    int kind;
  } cases[] = {
      {"prog.bas", VFS_KIND_AMSDOS_BASIC}, {"prog.bin", VFS_KIND_AMSDOS_BINARY},
      {"app.exe", VFS_KIND_EXECUTABLE},    {"notes.txt", VFS_KIND_NONE},
      {"empty.bin", VFS_KIND_NONE},        {"archive.gz", VFS_KIND_NONE},
  };
  // Ctrl+PgDn enters folders and archives only (Enter would hand these to
  // the desktop): each file's kind is found, and a file that is no archive
  // is said so.
  for (const Case& c : cases) {
    ASSERT_TRUE(pane_->SelectItemByName(c.name)) << c.name;
    pvx_test::ModalAnswer answer(wxID_OK);
    Command(wxID_DOWN);
    EXPECT_EQ(answer.count, 1) << c.name;
    // None of them is a folder the pane can enter: it stays where it was.
    EXPECT_EQ(pane_->GetDirectoryPath(), wxString::FromUTF8(root_)) << c.name;
    long index = pane_->GetFileList().Find(wxString(c.name));
    ASSERT_GE(index, 0);
    EXPECT_EQ(pane_->GetFileList().GetRecord(static_cast<size_t>(index))->file_kind, c.kind)
        << c.name;
  }
}

// Enter on an archive goes into it as into a folder, ".." (Enter on the
// parent row) and Backspace leave it with the cursor back on the archive.
TEST_F(PaneTest, EnterGoesIntoEachKindOfArchiveAndDotDotLeavesIt) {
  archive_register_drivers();
  for (int row : {VFS_ROW_ZIP, VFS_ROW_TAR, VFS_ROW_GZIP, VFS_ROW_BZIP})
    EnableDriver(g_vfsDrivers[row].type);
  make_dir(dir_.file("src"));
  make_dir(dir_.file("src/docs"));
  pvx_test::write_file(dir_.file("src/docs/readme.txt"), "read me\n");
  pvx_test::write_file(dir_.file("src/top.txt"), "top\n");
  pvx_test::write_file(root_ + "/notes.txt", "notes\n");
  const std::string make = "cd " + dir_.file("src") + " && zip -q -r " + root_ +
                           "/a.zip . && tar -cf " + root_ + "/b.tar . && tar -czf " + root_ +
                           "/c.tar.gz . && cd " + root_ +
                           " && gzip -k notes.txt && bzip2 -k notes.txt";
  ASSERT_EQ(0, pvx_test::system_bounded(make.c_str()));
  ASSERT_TRUE(Open(root_));
  struct Case {
    const char* archive;
    std::vector<std::wstring> rows;  // inside, in the pane's order
  } cases[] = {
      {"a.zip", {L"..", L"docs", L"top.txt"}},  {"b.tar", {L"..", L"docs", L"top.txt"}},
      {"c.tar.gz", {L"..", L"c.tar"}},          {"notes.txt.gz", {L"..", L"notes.txt"}},
      {"notes.txt.bz2", {L"..", L"notes.txt"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.archive);
    ASSERT_TRUE(pane_->SelectItemByName(c.archive));
    Key(WXK_RETURN);
    pvx_test::PumpUntil([this] { return pane_->GetDirectoryPath() != wxString::FromUTF8(root_); },
                        20000);
    EXPECT_TRUE(pane_->GetDirectoryPath().Contains(c.archive)) << pane_->GetDirectoryPath();
    EXPECT_EQ(Rows(), c.rows);
    // Into a folder of the archive and out again.
    if (pane_->SelectItemByName("docs")) {
      Key(WXK_RETURN);
      EXPECT_EQ(Rows(), (std::vector<std::wstring>{L"..", L"readme.txt"}));
      Key(WXK_BACK);
      EXPECT_EQ(Current(), L"docs");
    }
    // ".." at the archive's top leaves it, the cursor on the archive.
    pane_->SetCurrentRow(0);
    Key(WXK_RETURN);
    pvx_test::PumpUntil([this] { return pane_->GetDirectoryPath() == wxString::FromUTF8(root_); },
                        20000);
    EXPECT_EQ(pane_->GetDirectoryPath(), wxString::FromUTF8(root_));
    EXPECT_EQ(Current(), pvx_name_from_native(c.archive));
  }
  // A compressed tar inside: Enter twice reaches its members.
  ASSERT_TRUE(pane_->SelectItemByName("c.tar.gz"));
  Key(WXK_RETURN);
  ASSERT_TRUE(pane_->SelectItemByName("c.tar"));
  Key(WXK_RETURN);
  EXPECT_EQ(Rows(), (std::vector<std::wstring>{L"..", L"docs", L"top.txt"}));
  ResetEnabledDrivers();
  EnableDriver(&g_hostFsType);
}

// Enter goes into a CD image (and its boot images) and into a CPC disk image
// (and its user areas); ".." leaves each. A CPC image changed in the pane asks
// the program's save question when it is left: No keeps the file as it was,
// Yes writes the change back where cpmtools read it, and a save that fails
// keeps the file and tells the user.
TEST_F(PaneTest, EnterGoesIntoIsoAndCpcImagesAndDotDotLeavesThem) {
  archive_register_drivers();
  for (int row : {VFS_ROW_ISO, VFS_ROW_DSK}) EnableDriver(g_vfsDrivers[row].type);
  InstallFileSystemPrompts();
  make_dir(dir_.file("cd"));
  make_dir(dir_.file("cd/docs"));
  pvx_test::write_file(dir_.file("cd/docs/readme.txt"), "read me\n");
  pvx_test::write_file(dir_.file("cd/boot.img"), std::string(2048, '\x90'));
  pvx_test::write_file(dir_.file("top.txt"), "top of the disk\n");
  const std::string disk = root_ + "/disk.dsk";
  const std::string cpm = "cpmcp -f cpcdata -T edsk " + disk + " ";
  const std::string make = "xorriso -as mkisofs -quiet -J -b boot.img -no-emul-boot -o " + root_ +
                           "/cd.iso " + dir_.file("cd") +
                           " 2>/dev/null && dskform -type edsk -format cpcdata " + disk +
                           " >/dev/null && " + cpm + dir_.file("top.txt") + " 0:top.txt && " + cpm +
                           dir_.file("top.txt") + " 3:a.txt";
  ASSERT_EQ(0, pvx_test::system_bounded(make.c_str()));
  ASSERT_TRUE(Open(root_));
  auto enter = [this](const char* name) {
    ASSERT_TRUE(pane_->SelectItemByName(name));
    Key(WXK_RETURN);
    pvx_test::PumpUntil([&] { return pane_->GetDirectoryPath().Contains(name); }, 20000);
  };
  // A rename shows the new name through a re-read that puts the cursor on
  // it; the test moves the cursor itself only once that has happened, as a
  // user's next key would.
  auto renamed = [this](const wchar_t* name) {
    return pvx_test::PumpUntil(
        [&] { return pane_->GetPendingName().empty() && Current() == name; });
  };
  auto leave = [this](const char* name) {
    auto left = [this] { return pane_->GetDirectoryPath() == wxString::FromUTF8(root_); };
    pane_->SetCurrentRow(0);
    Key(WXK_RETURN);
    pvx_test::PumpUntil(left);
    EXPECT_EQ(pane_->GetDirectoryPath(), wxString::FromUTF8(root_));
    EXPECT_EQ(Current(), pvx_name_from_native(name));
  };

  enter("cd.iso");
  EXPECT_EQ(Rows(), (std::vector<std::wstring>{L"..", L"docs", L"boot.images", L"boot.catalog",
                                               L"boot.img"}));
  enter("boot.images");
  EXPECT_EQ(Rows(), (std::vector<std::wstring>{L"..", L"no_emul.00"}));
  Key(WXK_BACK);
  EXPECT_EQ(Current(), L"boot.images");
  leave("cd.iso");

  const std::string before = pvx_test::read_file(disk);
  for (int answer : {wxID_NO, wxID_YES}) {
    SCOPED_TRACE(answer == wxID_YES ? "saved" : "not saved");
    enter("disk.dsk");
    EXPECT_EQ(Rows(), (std::vector<std::wstring>{L"..", L"3", L"TOP.TXT"}));
    enter("3");
    EXPECT_EQ(Rows(), (std::vector<std::wstring>{L"..", L"A.TXT"}));
    Key(WXK_BACK);
    ASSERT_TRUE(pane_->SelectItemByName("TOP.TXT"));
    ASSERT_TRUE(pane_->RenameCurrent("NEW.TXT"));
    ASSERT_TRUE(renamed(L"NEW.TXT"));
    pvx_test::ModalAnswer reply(answer);
    leave("disk.dsk");
    EXPECT_EQ(reply.count, 1);
    EXPECT_EQ(reply.lastMessage, "disk.dsk is modified - save changes ?");
  }
  EXPECT_NE(pvx_test::read_file(disk), before);

  // Saving a change the disk cannot take (the file-size limit stands in for a
  // full disk) keeps the image as it was and says so after the question.
  const std::string saved = pvx_test::read_file(disk);
  enter("disk.dsk");
  ASSERT_TRUE(pane_->SelectItemByName("NEW.TXT"));
  ASSERT_TRUE(pane_->RenameCurrent("LOST.TXT"));
  ASSERT_TRUE(renamed(L"LOST.TXT"));
  {
    rlimit limit{};
    ASSERT_EQ(0, getrlimit(RLIMIT_FSIZE, &limit));
    const rlimit normal = limit;
    limit.rlim_cur = 4096;
    sighandler_t old = signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(0, setrlimit(RLIMIT_FSIZE, &limit));
    pvx_test::ModalAnswer reply(wxID_YES);
    leave("disk.dsk");
    setrlimit(RLIMIT_FSIZE, &normal);
    signal(SIGXFSZ, old);
    EXPECT_EQ(reply.count, 2);
    EXPECT_TRUE(reply.lastMessage.StartsWith("Failed to save file disk.dsk\n"))
        << reply.lastMessage;
  }
  EXPECT_TRUE(pvx_test::read_file(disk) == saved);
  const pvx_test::RunResult ls =
      pvx_test::run_in("/", "cpmls -f cpcdata -T edsk " + disk + " 2>&1");
  const std::string& listed = ls.out;
  EXPECT_EQ(ls.status, 0) << listed;
  EXPECT_NE(listed.find("new.txt"), std::string::npos) << listed;
  EXPECT_EQ(listed.find("top.txt"), std::string::npos) << listed;
  vfs_set_save_changes_prompt(nullptr);
  ResetEnabledDrivers();
  EnableDriver(&g_hostFsType);
}

// Enter goes into a RAR archive, a cabinet and an ARJ archive as into
// folders (and into their folders); ".." leaves each, the cursor back on it.
TEST_F(PaneTest, EnterGoesIntoRarCabAndArjArchivesAndDotDotLeavesThem) {
  archive_register_drivers();
  for (int row : {VFS_ROW_RAR, VFS_ROW_CAB, VFS_ROW_ARJ}) EnableDriver(g_vfsDrivers[row].type);
  make_dir(dir_.file("src"));
  make_dir(dir_.file("src/docs"));
  pvx_test::write_file(dir_.file("src/docs/readme.txt"), "read me\n");
  pvx_test::write_file(dir_.file("src/top.txt"), "top\n");
  const std::string make = "cp " + pvx_test::source_path("tests/archive/fixtures/rar/rar.rar") +
                           " " + root_ + "/a.rar && cd " + dir_.file("src") + " && gcab -cz " +
                           root_ + "/b.cab top.txt docs/readme.txt && arj a -r -y " + root_ +
                           "/c.arj top.txt docs >/dev/null";
  ASSERT_EQ(0, pvx_test::system_bounded(make.c_str()));
  ASSERT_TRUE(Open(root_));
  struct Case {
    const char* archive;
    std::vector<std::wstring> rows;    // inside, in the pane's order (names without a type first)
    const char* folder;                // entered and left inside
    std::vector<std::wstring> inside;  // that folder's rows
  } cases[] = {
      {"a.rar",
       {L"..", L"testdir", L"testemptydir", L"testlink", L"test.txt"},
       "testdir",
       {L"..", L"test.txt"}},
      {"b.cab", {L"..", L"docs", L"top.txt"}, "docs", {L"..", L"readme.txt"}},
      {"c.arj", {L"..", L"docs", L"top.txt"}, "docs", {L"..", L"readme.txt"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.archive);
    ASSERT_TRUE(pane_->SelectItemByName(c.archive));
    Key(WXK_RETURN);
    pvx_test::PumpUntil([this] { return pane_->GetDirectoryPath() != wxString::FromUTF8(root_); },
                        20000);
    EXPECT_TRUE(pane_->GetDirectoryPath().Contains(c.archive)) << pane_->GetDirectoryPath();
    EXPECT_EQ(Rows(), c.rows);
    ASSERT_TRUE(pane_->SelectItemByName(c.folder));
    Key(WXK_RETURN);
    EXPECT_EQ(Rows(), c.inside);
    pane_->SetCurrentRow(0);
    Key(WXK_RETURN);
    EXPECT_EQ(Current(), pvx_name_from_native(c.folder));
    pane_->SetCurrentRow(0);
    Key(WXK_RETURN);
    pvx_test::PumpUntil([this] { return pane_->GetDirectoryPath() == wxString::FromUTF8(root_); },
                        20000);
    EXPECT_EQ(pane_->GetDirectoryPath(), wxString::FromUTF8(root_));
    EXPECT_EQ(Current(), pvx_name_from_native(c.archive));
  }
  ResetEnabledDrivers();
  EnableDriver(&g_hostFsType);
}

TEST_F(PaneTest, NamesThatAreNotUtf8AreListedAndRenamed) {
  pvx_test::write_file(root_ + "/bad\xff.txt", "x");
  ASSERT_TRUE(Open(root_));
  ASSERT_EQ(pane_->GetRowCount(), 2);
  pane_->SetCurrentRow(1);
  wxString shown = pane_->GetFullList()->OnGetItemText(1, 0);
  EXPECT_TRUE(shown.StartsWith("bad")) << shown;
  EXPECT_TRUE(pane_->RenameCurrent("good.txt"));
  EXPECT_TRUE(pvx_test::exists(root_ + "/good.txt"));
  EXPECT_FALSE(pvx_test::exists(root_ + "/bad\xff.txt"));
  Command(wxID_REFRESH);
  EXPECT_EQ(Current(), L"good.txt");
  // Renaming to the same name does nothing; another case is a rename.
  EXPECT_FALSE(pane_->RenameCurrent("good.txt"));
  EXPECT_TRUE(pane_->RenameCurrent("GOOD.txt"));
  EXPECT_TRUE(pvx_test::exists(root_ + "/GOOD.txt"));
}

TEST_F(PaneTest, AnEmptyRootShowsNoParentRow) {
  ASSERT_TRUE(Open(root_));
  EXPECT_EQ(Rows(), (std::vector<std::wstring>{L".."}));
  EXPECT_TRUE(pane_->SetDirectoryPath("/", nullptr));
  EXPECT_TRUE(pane_->IsAtTop());
  EXPECT_EQ(pane_->GetFileList().Find(L".."), -1);
}

TEST_F(PaneTest, FolderComparisonMarksWhatIsMissingOrNewer) {
  std::string left = root_ + "/left", right = root_ + "/right";
  make_dir(left);
  make_dir(right);
  for (const std::string& side : {left, right}) {
    pvx_test::write_file(side + "/same.txt", "x");
    set_mtime(side + "/same.txt", 5000);
  }
  pvx_test::write_file(left + "/only-left.txt", "x");
  pvx_test::write_file(left + "/older.txt", "x");
  set_mtime(left + "/older.txt", 1000);
  pvx_test::write_file(right + "/older.txt", "x");
  set_mtime(right + "/older.txt", 9000);
  ASSERT_TRUE(Open(left));
  ASSERT_TRUE(OpenOther(right));
  auto marked_names = [](CPane* pane) {
    std::vector<long> rows;
    pane->GetMarkedRows(rows);
    std::vector<std::wstring> names;
    for (long row : rows)
      names.push_back(
          pane->GetFileList().GetName(static_cast<size_t>(pane->GetRecordIndexAtRow(row))));
    return names;
  };
  Command(XRCID("cmp_dir"));
  EXPECT_EQ(marked_names(pane_), std::vector<std::wstring>{L"only-left.txt"});
  EXPECT_EQ(marked_names(other_), std::vector<std::wstring>{L"older.txt"});
  // Identical folders mark nothing.
  other_->SetDirectoryPath(wxString::FromUTF8(left), nullptr);
  Command(XRCID("cmp_dir"));
  EXPECT_TRUE(marked_names(pane_).empty());
  EXPECT_TRUE(marked_names(other_).empty());
}

TEST_F(PaneTest, CloneCopyPathsAndThePrompt) {
  make_dir(root_ + "/sub");
  Touch("my file.txt");
  Touch("it's.txt");
  ASSERT_TRUE(Open(root_));
  ASSERT_TRUE(OpenOther(dir_.path()));
  pane_->SelectItemByName("my file.txt");
  Command(wxID_VIEW_SORTSIZE);
  Command(XRCID("panel_clone"));
  EXPECT_EQ(other_->GetDirectoryPath(), wxString::FromUTF8(root_));
  EXPECT_EQ(other_->GetSortWord(), 0x110);
  EXPECT_EQ(other_->GetCurrentRecordName(), "my file.txt");
  // The current item's full path; for ".." the folder's own.
  Command(XRCID("copy_full"));
  wxString text;
  ASSERT_TRUE(GetClipboardText(&text, 1));
  EXPECT_EQ(text, wxString::FromUTF8(root_ + "/my file.txt"));
  pane_->SetCurrentRow(0);
  Command(XRCID("copy_full"));
  ASSERT_TRUE(GetClipboardText(&text, 1));
  EXPECT_EQ(text, wxString::FromUTF8(root_));
  // Ctrl+Enter: a name a shell would read otherwise goes in quoted.
  struct Prompt : CPanePrompt {
    wxString inserted;
    void SetPane(CFilePane*) override {}
    void SetDirText(const wxString&) override {}
    void InsertText(const wxString& text) override { inserted += text; }
  } prompt;
  pane_->SetPrompt(&prompt);
  pane_->SelectItemByName("it's.txt");
  Command(wxID_APPLY);
  EXPECT_EQ(prompt.inserted, " '" + wxString::FromUTF8(root_) + "/it'\\''s.txt' ");
  pane_->SetPrompt(nullptr);
}

TEST_F(PaneTest, FavouritesAndKnownFoldersOpenByNumber) {
  make_dir(root_ + "/fav");
  Touch("x");
  CFavorites favorites;
  favorites.GetItems().push_back({wxString::FromUTF8(root_ + "/fav"), wxString()});
  ASSERT_TRUE(Open(root_));
  Command(XrcIdFromPattern("fav%d", 0));
  EXPECT_EQ(pane_->GetDirectoryPath(), wxString::FromUTF8(root_ + "/fav"));
  // A favourite that does not exist says so and the pane stays.
  pvx_test::ModalAnswer answer(wxID_OK);
  favorites.GetItems().push_back({wxString::FromUTF8(root_ + "/gone"), wxString()});
  Command(XrcIdFromPattern("fav%d", 1));
  EXPECT_EQ(answer.count, 1);
  EXPECT_EQ(pane_->GetDirectoryPath(), wxString::FromUTF8(root_ + "/fav"));
  // Other ids pass the catch-all untouched; "disable" ones are disabled.
  EXPECT_FALSE(Enabled(XRCID("disable3")));
  EXPECT_TRUE(Enabled(wxID_REFRESH));

  // The plug-in folder's entry is off while the options name none, and
  // opens it once they do; the home folder's is always on.
  COptions* options = GetOptions();
  ASSERT_NE(options, nullptr);
  const int plugins = XrcIdFromPattern("menu%d", 14);
  options->pluginFolder.clear();
  EXPECT_FALSE(Enabled(plugins));
  EXPECT_TRUE(Enabled(XrcIdFromPattern("menu%d", 17)));
  make_dir(root_ + "/plugins");
  options->pluginFolder = wxString::FromUTF8(root_ + "/plugins");
  EXPECT_TRUE(Enabled(plugins));
  Command(plugins);
  EXPECT_EQ(pane_->GetDirectoryPath(), wxString::FromUTF8(root_ + "/plugins"));
}

TEST_F(PaneTest, TheDocumentManagerRoutesCommandsToTheActivePane) {
  make_dir(root_ + "/l");
  make_dir(root_ + "/r");
  wxDocManager manager(0, false);
  CreatePaneDocTemplate(&manager);
  wxDocTemplate* tmpl = FindTemplateForDocClass(&manager, wxCLASSINFO(PaneDoc));
  ASSERT_NE(tmpl, nullptr);
  wxDocument* doc = tmpl->CreateDocument(wxString(), wxDOC_SILENT);
  ASSERT_NE(doc, nullptr);
  auto* left = dynamic_cast<PaneView*>(doc->GetFirstView());
  ASSERT_NE(left, nullptr);
  auto* right = new PaneView;
  right->SetDocument(doc);
  config_->Write("/Left/dir", wxString::FromUTF8(root_ + "/l|"));
  config_->Write("/Right/dir", wxString::FromUTF8(root_ + "/r|"));
  frame_ = new wxFrame(nullptr, wxID_ANY, "panes");
  CPane* a = CreatePaneFromXrc(frame_);
  CPane* b = CreatePaneFromXrc(frame_);
  ASSERT_TRUE(a && b);
  ASSERT_TRUE(a->Init(nullptr, "Left", left));
  ASSERT_TRUE(b->Init(nullptr, "Right", right));
  a->SetOtherPane(b);
  b->SetOtherPane(a);
  auto send = [&manager](int id) {
    wxCommandEvent event(wxEVT_MENU, id);
    return manager.ProcessEvent(event);
  };
  a->Activate(true, false);
  EXPECT_TRUE(a->IsActivePane());
  EXPECT_FALSE(b->IsActivePane());
  EXPECT_TRUE(send(wxID_VIEW_SORTSIZE));
  EXPECT_EQ(a->GetSortWord(), 0x110);
  EXPECT_EQ(b->GetSortWord(), 0x104);
  // A click into the other pane's list makes it the active one.
  b->OnViewFocused(b->GetFullList());
  EXPECT_TRUE(b->IsActivePane());
  EXPECT_TRUE(send(wxID_VIEW_SORTNAME));
  EXPECT_EQ(b->GetSortWord(), 0x102);
  EXPECT_EQ(a->GetSortWord(), 0x110);
  frame_->Destroy();
  frame_ = nullptr;
  pump();
  // A "*.pane" file opens as an empty document whose view serves no pane.
  pvx_test::write_file(root_ + "/x.pane", "");
  wxDocument* opened = manager.CreateDocument(wxString::FromUTF8(root_ + "/x.pane"), wxDOC_SILENT);
  ASSERT_NE(opened, nullptr);
  EXPECT_NE(dynamic_cast<PaneDoc*>(opened), nullptr);
  auto* empty = dynamic_cast<PaneView*>(opened->GetFirstView());
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(empty->GetPane(), nullptr);
  manager.ActivateView(empty);
  EXPECT_FALSE(send(wxID_VIEW_SORTSIZE));
  manager.CloseDocuments(true);
}

TEST_F(PaneTest, AFolderThatGoesAwaySendsThePaneToTheDiskRoot) {
  make_dir(root_ + "/gone");
  ASSERT_TRUE(Open(root_ + "/gone"));
  rmdir((root_ + "/gone").c_str());
  ASSERT_TRUE(pvx_test::PumpUntil([this] { return pane_->GetDirectoryPath() == "/"; }, 5000));
  // The history starts again from there.
  EXPECT_TRUE(pane_->GetHistory()->entries.empty());
  EXPECT_TRUE(pane_->IsReadable());
}

TEST_F(PaneTest, TheBriefListWorksLikeTheFullOne) {
  for (int i = 0; i < 30; ++i) Touch(wxString::Format("b%02d", i).ToStdString());
  config_->Write("/Left/view", 0L);
  ASSERT_TRUE(Open(root_, "b10"));
  EXPECT_EQ(pane_->GetViewMode(), PANE_MODE_BRIEF);
  EXPECT_EQ(pane_->GetViewWindow(), pane_->GetBriefList());
  EXPECT_TRUE(pane_->GetBriefList()->IsShown());
  EXPECT_FALSE(pane_->GetFullList()->IsShown());
  EXPECT_EQ(Current(), L"b10");
  Command(wxID_UNDERLINE);
  EXPECT_TRUE(pane_->IsRowMarked(pane_->GetRowOfRecord(pane_->GetFileList().Find(L"b10"))));
  EXPECT_EQ(Current(), L"b11");
}

}  // namespace
