// The command prompt: the word parser, what a line does (folder changes,
// posted commands, commands run through the runner), the history, Enter and
// Escape, inserting names, dropping a folder, a real program started with
// quoted arguments, and the keys that reach the window while the user types.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <wx/combobox.h>
#include <wx/frame.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/stopwatch.h>
#include <wx/uiaction.h>
#include <wx/utils.h>
#include <wx/bmpbuttn.h>
#include <wx/xrc/xmlres.h>

#include "core/favorites.h"
#include "app/prompt.h"
#include "filesystem/fs_test_util.h"
#include "filesystem/sh_run.h"
#include "helpers/dialog_driver.h"
#include "helpers/filechooser.h"
#include "helpers/smallcontrols.h"
#include "helpers/wx_test_app.h"
#include "helpers/xrcutil.h"
#include "support/source_tree.h"

PVX_WX_TEST_APP();

namespace {

using pvx_test::DialogDriver;
using pvx_test::TempDir;

template <class Predicate>
bool RunUntil(Predicate done, long milliseconds = 5000) {
  wxStopWatch watch;
  while (!done() && watch.Time() < milliseconds) {
    wxYield();
    if (wxTheApp) wxTheApp->ProcessPendingEvents();
  }
  return done();
}

// What the prompt asked of its pane and the program.
struct Calls {
  std::vector<wxString> goTo, change, run, opened;
  wxArrayString lastFolders;
  bool result = true;
};

// The prompt's services, recording instead of acting: the pane is a plain
// window and nothing runs.
struct RecordingServices : CPromptServices {
  Calls* calls = nullptr;
  CFilePane* expectedPane = nullptr;
  wxWindow* paneWindow = nullptr;
  bool GoToDirectory(CFilePane* pane, const wxString& path) override {
    EXPECT_EQ(pane, expectedPane);
    calls->goTo.push_back(path);
    return calls->result;
  }
  bool ChangeDirectory(CFilePane*, const wxString& path) override {
    calls->change.push_back(path);
    return calls->result;
  }
  void CollectDiskPaths(CFilePane*, wxArrayString& folders) override {
    folders.Add("/active");
    folders.Add("/other");
  }
  wxWindow* GetPaneWindow(CFilePane*) override { return paneWindow; }
  bool RunCommandLine(const wxString& line, const wxString& base,
                      const wxArrayString& folders) override {
    calls->run.push_back(line);
    calls->lastFolders = folders;
    EXPECT_EQ(base, "/spawn-base");
    return calls->result;
  }
  bool OpenWithShell(const wxString& folder) override {
    calls->opened.push_back(folder);
    return calls->result;
  }
  wxString GetTempDir() override { return "/spawn-base"; }
};

// Any pane: the recording services never call it.
struct UnusedPane : CFilePane {
  void Notify(int, long, long) override {}
  wxWindow* GetPaneWindow() override { return nullptr; }
  wxString GetDirectoryPath() const override { return wxString(); }
  bool GoToDirectory(const wxString&, bool*) override { return false; }
  bool ChangeDirectory(const wxString&) override { return false; }
  void CollectDiskPaths(wxArrayString&) const override {}
};

// A main frame with a pane stand-in and the prompt loaded from its XRC.
class PromptTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    xrcDir = new TempDir;
    const std::string source = pvx_test::source_path("");
    pvx_test::write_file(xrcDir->file("prompt.xrc"),
                         pvx_test::read_file(source + "/resources/xrc/prompt.xrc"));
    wxXmlResource::Get()->InitAllHandlers();
    ASSERT_TRUE(wxXmlResource::Get()->Load(wxString::FromUTF8(xrcDir->file("prompt.xrc"))));
  }
  static void TearDownTestSuite() {
    wxXmlResource::Get()->Unload(wxString::FromUTF8(xrcDir->file("prompt.xrc")));
    delete xrcDir;
  }

  void SetUp() override {
    frame = new wxFrame(nullptr, wxID_ANY, "main");
    wxTheApp->SetTopWindow(frame);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    pane = new wxPanel(frame, wxID_ANY, wxDefaultPosition, wxSize(200, 100));
    sizer->Add(pane, 1, wxEXPAND);
    prompt = CPrompt::Load(frame);
    ASSERT_TRUE(prompt);
    sizer->Add(prompt, 0, wxEXPAND);
    frame->SetSizer(sizer);
    frame->SetSize(500, 300);
    frame->Show();
    combo = prompt->GetComboBox();
    // The pane is only handed back to the services.
    prompt->SetPane(&fakePane);
    recording.calls = &calls;
    recording.expectedPane = &fakePane;
    recording.paneWindow = pane;
    installed.reset(new ScopedService<CPromptServices>(&recording));
    frame->Bind(wxEVT_MENU, [this](wxCommandEvent& event) { posted.push_back(event.GetId()); });
  }

  void TearDown() override {
    installed.reset();
    wxTheApp->SetTopWindow(nullptr);
    frame->Destroy();
    wxYield();
  }

  bool Run(const wxString& line) {
    combo->ChangeValue(line);
    const bool done = combo->Execute();
    EXPECT_EQ(combo->GetValue(), "") << line;
    return done;
  }

  void SendChar(int key, int modifiers = wxMOD_NONE) {
    wxKeyEvent event(wxEVT_CHAR);
    event.m_keyCode = key;
    event.m_controlDown = (modifiers & wxMOD_CONTROL) != 0;
    event.SetEventObject(combo);
    combo->GetEventHandler()->ProcessEvent(event);
  }

  static TempDir* xrcDir;
  wxFrame* frame = nullptr;
  wxPanel* pane = nullptr;
  CPrompt* prompt = nullptr;
  CPromptComboBox* combo = nullptr;
  UnusedPane fakePane;
  Calls calls;
  RecordingServices recording;
  std::unique_ptr<ScopedService<CPromptServices>> installed;
  std::vector<int> posted;
};

TempDir* PromptTest::xrcDir = nullptr;

TEST(PromptParser, WordsAndArguments) {
  struct Case {
    const char* line;
    int word;
    const char* argument;
  } cases[] = {
      {"cd..", SH_WORD_CHDIR, ".."},
      {"cd ..", SH_WORD_CHDIR, ".."},
      {"CD \\\\server\\share", SH_WORD_CHDIR, "\\\\server\\share"},
      {"chdir/usr/lib", SH_WORD_CHDIR, "/usr/lib"},
      {"cd   \"/tmp/with blank\"  ", SH_WORD_CHDIR, "/tmp/with blank"},
      {"cd", SH_WORD_CHDIR, ""},
      {"MD new folder", SH_WORD_MKDIR, "new folder"},
      {"mkdir", SH_WORD_MKDIR, ""},
      {"label", SH_WORD_LABEL, ""},
      {"ClrScr", SH_WORD_CLRSCR, ""},
      {"exit", SH_WORD_EXIT, ""},
      {"dir", -1, ""},
      {"cdx /tmp", -1, ""},
      {" cd /tmp", -1, ""},
      {"./exit", -1, ""},
  };
  for (const Case& c : cases) {
    const PromptLine parsed = ParsePromptLine(c.line);
    EXPECT_EQ(parsed.word, c.word) << c.line;
    EXPECT_EQ(parsed.argument, c.argument) << c.line;
  }
}

TEST_F(PromptTest, ChangeFolderLines) {
  const wxString home = wxGetHomeDir();
  struct Case {
    const char* line;
    const char* change;  // expected relative change, or null
    wxString goTo;       // expected full-path jump, or empty
  } cases[] = {
      {"cd..", "..", ""},
      {"cd ..", "..", ""},
      {"cd\\", "\\", ""},
      {"cd /", "/", ""},
      {"cd src", "src", ""},
      {"cd \"my folder\"", "my folder", ""},
      {"CD \\\\server\\share", nullptr, "\\\\server\\share"},
      {"cd //server/share", nullptr, "//server/share"},
      {"cd c:", nullptr, "c:"},
      {"cd ~", nullptr, home},
      {"cd ~/docs", nullptr, home + "/docs"},
  };
  for (const Case& c : cases) {
    calls = Calls();
    EXPECT_TRUE(Run(c.line)) << c.line;
    if (c.change) {
      ASSERT_EQ(calls.change.size(), 1u) << c.line;
      EXPECT_EQ(calls.change[0], c.change) << c.line;
      EXPECT_TRUE(calls.goTo.empty()) << c.line;
    } else {
      ASSERT_EQ(calls.goTo.size(), 1u) << c.line;
      EXPECT_EQ(calls.goTo[0], c.goTo) << c.line;
      EXPECT_TRUE(calls.change.empty()) << c.line;
    }
  }
}

TEST_F(PromptTest, FailuresAndWhoReportsThem) {
  DialogDriver driver;
  // A bare "cd" fails with the message and an empty argument.
  EXPECT_FALSE(Run("cd"));
  ASSERT_EQ(driver.messages.size(), 1u);
  EXPECT_EQ(driver.messages[0], "Failed to run ");
  EXPECT_NE(driver.messageStyles[0] & wxICON_ERROR, 0);

  // A failed command says so with the line.
  calls.result = false;
  EXPECT_FALSE(Run("frobnicate --now"));
  ASSERT_EQ(driver.messages.size(), 2u);
  EXPECT_EQ(driver.messages[1], "Failed to run frobnicate --now");

  // A failed relative change is said by the prompt, with the argument.
  EXPECT_FALSE(Run("cd nowhere"));
  ASSERT_EQ(driver.messages.size(), 3u);
  EXPECT_EQ(driver.messages[2], "Failed to run nowhere");

  // The pane reports its own failed jumps to a full path or an alias: no
  // second message.
  EXPECT_FALSE(Run("cd ~/nowhere"));
  EXPECT_FALSE(Run("cd \\\\server\\share"));
  wxTheApp->SetTopWindow(frame);
  EXPECT_FALSE(Run(wxGetHomeDir()));
  EXPECT_EQ(driver.messages.size(), 3u);
  // Failures leave the history alone.
  EXPECT_EQ(combo->GetCount(), 0u);
}

TEST_F(PromptTest, PostedWords) {
  EXPECT_TRUE(Run("MD whatever follows"));
  EXPECT_TRUE(Run("mkdir"));
  EXPECT_TRUE(Run("label"));
  EXPECT_TRUE(Run("clrscr"));
  EXPECT_TRUE(Run("exit"));
  ASSERT_TRUE(RunUntil([this] { return posted.size() >= 4; }));
  const std::vector<int> expected = {XRCID("mkdir"), XRCID("mkdir"), XRCID("disk_label"),
                                     wxID_EXIT};
  EXPECT_EQ(posted, expected);
  EXPECT_TRUE(calls.run.empty());
}

TEST_F(PromptTest, CommandsFoldersAndAliases) {
  TempDir dir;
  const wxString folder = wxString::FromUTF8(dir.path());
  CFavorites favorites;
  FavoriteItem item;
  item.folder = folder;
  item.alias = "proj";
  favorites.GetItems().push_back(item);
  // The program's own alias expansion (environment and favourites).
  struct Services : CPromptServices {
    std::vector<wxString> goTo, run;
    bool GoToDirectory(CFilePane*, const wxString& path) override {
      goTo.push_back(path);
      return true;
    }
    bool RunCommandLine(const wxString& line, const wxString&, const wxArrayString&) override {
      run.push_back(line);
      return true;
    }
  } services;
  ScopedService<CPromptServices> own(&services);
  const std::vector<wxString>& goTo = services.goTo;
  const std::vector<wxString>& run = services.run;

  EXPECT_TRUE(Run(folder));          // an existing folder is gone to
  EXPECT_TRUE(Run("proj:sub"));      // an alias of a favourite
  EXPECT_TRUE(Run("ls -l /tmp"));    // anything else runs
  EXPECT_TRUE(Run("scp host:a ."));  // a colon that names no alias runs too
  ASSERT_EQ(goTo.size(), 2u);
  EXPECT_EQ(goTo[0], folder);
  EXPECT_EQ(goTo[1], folder + "/sub");
  const std::vector<wxString> expected = {"ls -l /tmp", "scp host:a ."};
  EXPECT_EQ(run, expected);
}

TEST_F(PromptTest, RunnerGetsBothPanesFolders) {
  EXPECT_TRUE(Run("make all  "));
  ASSERT_EQ(calls.run.size(), 1u);
  EXPECT_EQ(calls.run[0], "make all");  // trailing blanks go
  ASSERT_EQ(calls.lastFolders.size(), 2u);
  EXPECT_EQ(calls.lastFolders[0], "/active");
  // The history keeps the line as it was typed.
  EXPECT_EQ(combo->GetString(0), "make all  ");
}

TEST_F(PromptTest, History) {
  EXPECT_TRUE(Run("dir"));
  EXPECT_TRUE(Run("ls"));
  EXPECT_TRUE(Run("dir"));
  ASSERT_EQ(combo->GetCount(), 2u);
  EXPECT_EQ(combo->GetString(0), "dir");
  EXPECT_EQ(combo->GetString(1), "ls");
  EXPECT_TRUE(Run("DIR"));
  ASSERT_EQ(combo->GetCount(), 2u);
  EXPECT_EQ(combo->GetString(0), "DIR");
  // Only ASCII letters are folded.
  EXPECT_TRUE(Run(L"\u00e4ndern"));
  EXPECT_TRUE(Run(L"\u00c4ndern"));
  EXPECT_EQ(combo->GetCount(), 4u);
  combo->Delete(1);
  combo->Delete(0);

  // An empty line opens the working folder; its empty entry stands once.
  EXPECT_TRUE(Run(""));
  EXPECT_TRUE(Run("   "));
  ASSERT_EQ(calls.opened.size(), 2u);
  EXPECT_EQ(calls.opened[0], wxGetCwd());
  ASSERT_EQ(combo->GetCount(), 4u);
  EXPECT_EQ(combo->GetString(0), "   ");
  EXPECT_EQ(combo->FindString(""), 1);
  EXPECT_TRUE(Run(""));
  EXPECT_EQ(combo->GetCount(), 4u);
  EXPECT_EQ(combo->GetString(0), "");
}

TEST_F(PromptTest, EnterAndEscape) {
  combo->ChangeValue("make");
  SendChar(WXK_RETURN);
  ASSERT_EQ(calls.run.size(), 1u);
  EXPECT_EQ(combo->GetValue(), "");

  // Ctrl+Enter belongs to the pane; the prompt does not run the line.
  combo->ChangeValue("make");
  SendChar(WXK_RETURN, wxMOD_CONTROL);
  EXPECT_EQ(calls.run.size(), 1u);
  EXPECT_EQ(combo->GetValue(), "make");

  // Escape clears, a second Escape gives the pane the focus.
  combo->SetFocus();
  SendChar(WXK_ESCAPE);
  EXPECT_EQ(combo->GetValue(), "");
  SendChar(WXK_ESCAPE);
  EXPECT_TRUE(RunUntil([this] { return wxWindow::FindFocus() == pane; }, 2000));

  // The OK command runs the line too and is enabled only with a text. Its
  // button shows the Enter picture, see-through by alpha (a masked picture
  // would be leaked by the toolkit).
  auto* enterButton = dynamic_cast<wxBitmapButton*>(prompt->FindWindow(wxID_OK));
  ASSERT_TRUE(enterButton);
  EXPECT_EQ(enterButton->GetBitmap().GetSize(), wxSize(16, 16));
  EXPECT_EQ(enterButton->GetBitmap().GetMask(), nullptr);
  wxUpdateUIEvent update(wxID_OK);
  prompt->ProcessWindowEvent(update);
  EXPECT_FALSE(update.GetEnabled());
  combo->ChangeValue("ls");
  wxUpdateUIEvent update2(wxID_OK);
  prompt->ProcessWindowEvent(update2);
  EXPECT_TRUE(update2.GetEnabled());
  wxCommandEvent ok(wxEVT_BUTTON, wxID_OK);
  prompt->ProcessWindowEvent(ok);
  EXPECT_EQ(calls.run.size(), 2u);
}

TEST_F(PromptTest, TabGoesToThePaneAndForwardNavigationRuns) {
  combo->ChangeValue("vi notes");
  combo->SetFocus();
  ASSERT_TRUE(RunUntil([this] { return wxWindow::FindFocus() == combo; }, 2000));
  combo->SetInsertionPoint(2);
  wxTheApp->ProcessIdle();
  pvx_test::SendCharHook(prompt, WXK_TAB);
  EXPECT_TRUE(RunUntil([this] { return wxWindow::FindFocus() == pane; }, 2000));
  // Leaving the box keeps the caret for names inserted later.
  EXPECT_EQ(combo->m_caret, 2);

  combo->SetFocus();
  ASSERT_TRUE(RunUntil([this] { return wxWindow::FindFocus() == combo; }, 2000));
  combo->ChangeValue("make");
  wxNavigationKeyEvent forward;
  forward.SetDirection(true);
  forward.SetFromTab(false);
  forward.SetEventObject(prompt);
  prompt->GetEventHandler()->ProcessEvent(forward);
  ASSERT_EQ(calls.run.size(), 1u);
  EXPECT_EQ(calls.run[0], "make");
}

TEST_F(PromptTest, DirLabelAndInsertText) {
  EXPECT_TRUE(dynamic_cast<wxDirStaticText*>(prompt->GetDirLabel()));
  prompt->SetDirText("/home/R&D");
  EXPECT_EQ(prompt->GetDirLabel()->GetLabel(), "/home/R&&D");
  EXPECT_EQ(prompt->GetDirLabel()->GetLabelText(), "/home/R&D");

  struct Case {
    const char* text;
    int caret;
    const char* insert;
    const char* result;
    int caretAfter;
  } cases[] = {
      {"", 0, "a.txt", "a.txt", 5},       {"vi", 2, "a.txt", "vi a.txt", 8},
      {"vi ", 3, "a.txt", "vi a.txt", 8}, {"vi b", 3, "a.txt", "vi a.txt b", 8},
      {"vib", 2, "x", "vi x b", 4},       {"vi", 99, "y", "vi y", 4},
  };
  for (const Case& c : cases) {
    combo->ChangeValue(c.text);
    combo->m_caret = c.caret;
    prompt->InsertText(c.insert);
    EXPECT_EQ(combo->GetValue(), c.result) << c.text;
    EXPECT_EQ(combo->m_caret, c.caretAfter) << c.text;
  }

  // Nothing is inserted while the prompt is hidden.
  combo->ChangeValue("ls");
  prompt->Hide();
  prompt->InsertText("z");
  EXPECT_EQ(combo->GetValue(), "ls");
}

TEST_F(PromptTest, DroppingAFolderReplacesTheText) {
  TempDir dir;
  combo->ChangeValue("old text");
  auto* target = dynamic_cast<DnDFile_TextEntry*>(combo->GetDropTarget());
  ASSERT_TRUE(target);
  wxArrayString names;
  names.Add("/does/not/exist");
  names.Add(wxString::FromUTF8(dir.path()));
  target->OnDropFiles(0, 0, names);
  EXPECT_EQ(combo->GetValue(), wxString::FromUTF8(dir.path()));
}

TEST_F(PromptTest, CommandsRoutedThroughTheComboBoxWhileItHasTheFocus) {
  // The combo box's own Select All handles the command before the panel.
  combo->ChangeValue("some text");
  combo->SetFocus();
  ASSERT_TRUE(RunUntil([this] { return wxWindow::FindFocus() == combo; }, 2000));
  wxCommandEvent selectAll(wxEVT_MENU, wxID_SELECTALL);
  selectAll.SetEventObject(prompt);
  EXPECT_TRUE(prompt->GetEventHandler()->ProcessEvent(selectAll));
  long from = 0, to = 0;
  combo->GetSelection(&from, &to);
  EXPECT_EQ(from, 0);
  EXPECT_EQ(to, 9);
}

// Commands work in the active pane's disk folder: it becomes the process's
// working folder when the pane tells its folder (the status bar shows that
// folder), and an empty line opens it, not the folder the program started in.
TEST_F(PromptTest, WorkingFolderFollowsThePane) {
  TempDir active, other;
  struct Services : RecordingServices {
    wxArrayString disk;
    void CollectDiskPaths(CFilePane*, wxArrayString& folders) override {
      for (const wxString& f : disk) folders.Add(f);
    }
  } services;
  services.calls = &calls;
  services.expectedPane = &fakePane;
  ScopedService<CPromptServices> own(&services);
  const wxString start = wxGetCwd();
  const wxString activeFolder = wxString::FromUTF8(active.path());
  services.disk.Add(activeFolder);
  services.disk.Add(wxString::FromUTF8(other.path()));

  prompt->SetDirText("shown");
  EXPECT_EQ(wxGetCwd(), activeFolder);
  EXPECT_TRUE(Run(""));
  ASSERT_EQ(calls.opened.size(), 1u);
  EXPECT_EQ(calls.opened[0], activeFolder);

  // A pane inside an archive has no disk folder: the other pane's serves.
  services.disk[0] = activeFolder + "/no such folder";
  prompt->SetDirText("archive");
  EXPECT_EQ(wxGetCwd(), wxString::FromUTF8(other.path()));
  wxSetWorkingDirectory(start);
}

// A real program started from a typed line: a script records its arguments
// into a FIFO, which the test reads as they come.
TEST_F(PromptTest, TypedCommandRunsWithItsQuotedArguments) {
  // The line goes to the file-system library's command runner unchanged.
  struct Services : CPromptServices {
    bool RunCommandLine(const wxString& line, const wxString&,
                        const wxArrayString& folders) override {
      const wxString folder = folders.empty() ? wxString() : folders[0];
      return sh_run_command_line(line.wc_str(), folder.empty() ? nullptr : folder.wc_str(), 0);
    }
  } services;
  ScopedService<CPromptServices> own(&services);
  TempDir dir;
  const std::string fifo = dir.file("args.fifo");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const std::string script = dir.file("record args.sh");
  pvx_test::write_file(
      script, "#!/bin/sh\nfor a in \"$@\"; do printf '[%s]\\n' \"$a\"; done > '" + fifo + "'\n");
  ASSERT_EQ(chmod(script.c_str(), 0700), 0);
  const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);

  const wxString line = "'" + wxString::FromUTF8(script) +
                        "' \"two words\" 'single quoted' back\\ slash $HOME ';' plain";
  EXPECT_TRUE(Run(line));

  std::string got;
  wxStopWatch watch;
  for (;;) {
    pollfd fd{reader, POLLIN, 0};
    const long left = 20000 - watch.Time();
    if (left <= 0 || poll(&fd, 1, static_cast<int>(left)) <= 0) break;
    char buffer[512];
    const ssize_t n = read(reader, buffer, sizeof buffer);
    if (n > 0) {
      got.append(buffer, static_cast<size_t>(n));
    } else if (n == 0 || (fd.revents & POLLHUP)) {
      break;
    }
  }
  close(reader);
  EXPECT_EQ(got, "[two words]\n[single quoted]\n[back slash]\n[$HOME]\n[;]\n[plain]\n");
}

// Keys while the user types: main-window shortcuts do not fire (the key goes
// into the text), F10 and Alt+F8 still do.
TEST_F(PromptTest, TypingKeysStayInTheComboBox) {
  const int deleteId = wxWindow::NewControlId();
  const int letterId = wxWindow::NewControlId();
  wxAcceleratorEntry entries[3];
  entries[0].Set(wxACCEL_NORMAL, WXK_DELETE, deleteId);
  entries[1].Set(wxACCEL_NORMAL, 'Q', letterId);
  entries[2].Set(wxACCEL_NORMAL, WXK_F8, wxID_CLEAR);
  frame->SetAcceleratorTable(wxAcceleratorTable(3, entries));
  frame->Raise();
  combo->ChangeValue("");
  combo->SetFocus();
  if (!RunUntil([this] { return wxWindow::FindFocus() == combo; }, 3000))
    GTEST_SKIP() << "the display gives no keyboard focus";

  wxUIActionSimulator sim;
  sim.Char('q');
  sim.Char('w');
  ASSERT_TRUE(RunUntil([this] { return combo->GetValue() == "qw"; })) << combo->GetValue();
  combo->SetInsertionPoint(0);
  sim.Char(WXK_DELETE);
  EXPECT_TRUE(RunUntil([this] { return combo->GetValue() == "w"; })) << combo->GetValue();

  sim.Char(WXK_F10);
  EXPECT_TRUE(RunUntil(
      [this] { return std::find(posted.begin(), posted.end(), wxID_EXIT) != posted.end(); }));
  sim.Char(WXK_F8);
  EXPECT_TRUE(RunUntil(
      [this] { return std::find(posted.begin(), posted.end(), wxID_CLEAR) != posted.end(); }));
  EXPECT_EQ(std::count(posted.begin(), posted.end(), deleteId), 0);
  EXPECT_EQ(std::count(posted.begin(), posted.end(), letterId), 0);
}

}  // namespace
