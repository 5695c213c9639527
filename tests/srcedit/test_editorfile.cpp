// Loading and saving documents: encodings from marks, declarations and the
// bytes themselves; the size limit; saves that cannot encode or cannot write,
// which leave the file as it was; new documents; a file changed or removed
// behind the editor.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <wx/sstream.h>
#include <wx/wfstream.h>

#include "editor_fixture.h"
#include "filesystem/engine_util.h"
#include "filesystem/fs_test_util.h"
#include "helpers/modal_answer.h"
#include "helpers/wx_test_app.h"
#include "srcedit/editordecode.h"

PVX_WX_TEST_APP();

namespace {

using pvx_test::ModalAnswer;

class EditorFileTest : public pvx_test::EditorFrameTest {
 protected:
  void SetUp() override {
    EditorFrameTest::SetUp();
    editor = NewEditor();
    prefs.Create();
    editor->AttachPrefs(prefs);
  }
  void TearDown() override {
    GetSourceEditorHooks() = wxSourceEditorHooks();
    EditorFrameTest::TearDown();
  }
  // Makes a file with a shell command (printf, iconv) in the test folder.
  std::string Make(const std::string& name, const std::string& command) {
    const std::string path = dir.file(name);
    EXPECT_EQ(0, pvx_test::system_bounded(command + " > " + pvx_test::shell_quote(path)))
        << command;
    return path;
  }

  pvx_test::TempDir dir;
  wxSourceEditor* editor = nullptr;
  wxSourceEditorPrefs prefs;
};

TEST_F(EditorFileTest, FilesLoadInTheEncodingTheirMarksDeclarationsOrBytesShow) {
  struct Case {
    const char* name;
    const char* command;
    const char* asked;  // the encoding asked for
    const wchar_t* text;
    const char* encoding;
    bool mark;
    int language;
    int messages;  // "Bad encoding." shown
  };
  const Case cases[] = {
      {"plain.txt", "printf 'h\\303\\251llo\\n'", "", L"h\u00e9llo\n", "UTF-8", false, 1, 0},
      {"marked.txt", "printf '\\357\\273\\277h\\303\\251\\n'", "", L"h\u00e9\n", "UTF-8", true, 1,
       0},
      {"wide.txt", "{ printf '\\377\\376'; printf 'w\\303\\251\\n' | iconv -f UTF-8 -t UTF-16LE; }",
       "", L"w\u00e9\n", "Unicode", true, 1, 0},
      {"latin.txt", "printf 'caf\\303\\251 \\342\\202\\254\\n' | iconv -f UTF-8 -t CP1252", "",
       L"caf\u00e9 \u20ac\n", "", false, 1, 0},
      {"page.html",
       "printf '<meta charset=ISO-8859-1;>caf\\303\\251\\n' | iconv -f UTF-8 -t ISO-8859-1", "",
       L"<meta charset=ISO-8859-1;>caf\u00e9\n", "ISO-8859-1", false, STE_LANG_HTML, 0},
      {"data.unclaimed", "printf '<?xml version=\"1.0\" encoding=\"UTF-8\"?>\\n<a/>\\n'", "",
       L"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<a/>\n", "UTF-8", false, STE_LANG_XML, 0},
      // Asked for UTF-8 but not UTF-8: said once, then read in the single-byte
      // page, which the document keeps for its next save.
      {"wrong.txt", "printf 'caf\\351\\n'", "UTF-8", L"caf\u00e9\n", "", false, 1, 1},
      {"empty.txt", "printf ''", "UTF-8", L"", "UTF-8", false, 1, 0},
      // A mark alone is an empty text that keeps its mark.
      {"markonly.txt", "printf '\\357\\273\\277'", "", L"", "UTF-8", true, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = Make(c.name, c.command);
    ModalAnswer answer(wxID_OK);
    editor->SetLanguage(STE_LANG_TEXT);
    ASSERT_TRUE(editor->LoadFile(wxFileName(path), "", false, c.asked));
    EXPECT_EQ(wxString(c.text), editor->GetText());
    EXPECT_EQ(wxString(c.encoding), editor->GetFileEncoding());
    EXPECT_EQ(c.mark, editor->GetWritesBOM());
    EXPECT_EQ(c.language, editor->GetLanguageIndex());
    EXPECT_EQ(c.messages, answer.count);
    if (c.messages) EXPECT_EQ("Bad encoding.", answer.lastMessage);
    EXPECT_FALSE(editor->IsModified());
    EXPECT_TRUE(editor->GetDiskTime().IsValid());
    // Saved unchanged, each file keeps its bytes.
    const std::string before = pvx_test::read_file(path);
    ASSERT_TRUE(editor->SaveFile(false));
    EXPECT_EQ(before, pvx_test::read_file(path));
  }
}

// UTF-8 goes into the control as its bytes: a NUL byte inside the text
// stays, nothing of the load is left to undo, and the control tells of
// changes again afterwards (it is silenced while the text goes in).
TEST_F(EditorFileTest, AUtf8FileGoesInWholeWithNothingToUndoAndChangesAreToldAgain) {
  const std::string path = Make("nul.txt", "printf 'a\\000b\\303\\251\\n'");
  ASSERT_TRUE(editor->LoadFile(wxFileName(path), "", false, ""));
  EXPECT_EQ(6, editor->GetLength());
  const wxCharBuffer raw = editor->GetTextRaw();
  EXPECT_EQ(std::string("a\0b\303\251\n", 6), std::string(raw.data(), 6));
  EXPECT_FALSE(editor->CanUndo());
  EXPECT_FALSE(editor->IsModified());
  int told = 0;
  editor->Bind(wxEVT_STC_MODIFIED, [&](wxStyledTextEvent& event) {
    ++told;
    event.Skip();
  });
  editor->AppendText("x");
  EXPECT_GT(told, 0);
  EXPECT_TRUE(editor->CanUndo());
  const std::string before = pvx_test::read_file(path);
  editor->Undo();
  ASSERT_TRUE(editor->SaveFile(false));
  EXPECT_EQ(before, pvx_test::read_file(path));

  // A NUL character of a UTF-16 file stays too.
  const std::string wide = Make("nul16.txt",
                                "{ printf '\\377\\376'; printf 'a\\000b\\n' | iconv -f UTF-8 -t "
                                "UTF-16LE; }");
  ASSERT_TRUE(editor->LoadFile(wxFileName(wide), "", false, ""));
  EXPECT_EQ(4, editor->GetLength());
  const std::string wideBefore = pvx_test::read_file(wide);
  editor->AppendText("x");
  editor->Undo();
  ASSERT_TRUE(editor->SaveFile(false));
  EXPECT_EQ(wideBefore, pvx_test::read_file(wide));
}

TEST_F(EditorFileTest, WithoutLanguageChoiceAnHtmlDeclarationIsNotRead) {
  prefs.SetIntValue(STE_PREF_LOAD_INIT_LANG, 0, false);
  const std::string path = Make("page.html", "printf '<meta charset=ISO-8859-1;>\\n'");
  ASSERT_TRUE(editor->LoadFile(wxFileName(path), "", false, ""));
  EXPECT_EQ("UTF-8", editor->GetFileEncoding());
  EXPECT_EQ(STE_LANG_TEXT, editor->GetLanguageIndex());
}

// Lines of 80 bytes: a single line of that size would measure the control's
// layout instead of the loading.
std::string Lines(size_t size, char c) {
  std::string bytes(size, c);
  for (size_t i = 79; i < size; i += 80) bytes[i] = '\n';
  return bytes;
}

TEST_F(EditorFileTest, FortyMillionBytesLoadAndOneMoreIsRefused) {
  const std::string path = dir.file("big.c");
  pvx_test::write_file(path, Lines(STE_MAX_FILE_SIZE, 'a'));
  ASSERT_TRUE(editor->LoadFile(wxFileName(path), "", false, ""));
  EXPECT_EQ(int(STE_MAX_FILE_SIZE), editor->GetLength());

  const std::string over = dir.file("over.c");
  pvx_test::write_file(over, Lines(STE_MAX_FILE_SIZE + 1, 'b'));
  {
    ModalAnswer answer(wxID_OK);
    EXPECT_FALSE(editor->LoadFile(wxFileName(over), "", false, ""));
    EXPECT_EQ(1, answer.count);
    EXPECT_EQ("This file is too large for this editor, sorry.", answer.lastMessage);
    EXPECT_EQ("Error loading file", answer.lastCaption);
  }
  // The document is left as it was; with the flag nothing is said.
  EXPECT_EQ(wxString(path), editor->GetFileName().GetFullPath());
  EXPECT_EQ(int(STE_MAX_FILE_SIZE), editor->GetLength());
  ModalAnswer silent(wxID_OK);
  wxFileInputStream stream(over);
  EXPECT_FALSE(editor->LoadStream(stream, wxFileName(over), STE_LOAD_NOERRDLG));
  EXPECT_EQ(0, silent.count);
}

TEST_F(EditorFileTest, ASaveTheEncodingCannotHoldLeavesTheFileAndSaysWhere) {
  const std::string path = Make("latin.txt", "printf 'caf\\351\\n'");
  ASSERT_TRUE(editor->LoadFile(wxFileName(path), "", false, "ISO-8859-1"));
  editor->GotoPos(editor->GetLength());
  editor->AddText(wxString::FromUTF8("x\xe2\x82\xac"));  // a euro sign on line 2, column 2
  ModalAnswer answer(wxID_OK);
  EXPECT_FALSE(editor->SaveFile(false));
  EXPECT_EQ(1, answer.count);
  EXPECT_EQ("Save file error", answer.lastCaption);
  EXPECT_TRUE(answer.lastMessage.Contains("Line 2, column 2")) << answer.lastMessage;
  EXPECT_EQ("caf\xe9\n", pvx_test::read_file(path));
  EXPECT_TRUE(editor->IsModified());
  EXPECT_EQ("ISO-8859-1", editor->GetFileEncoding());
}

TEST_F(EditorFileTest, ASaveKeepsTheModeAndALinkAndTheLinkedFileGetsTheText) {
  const std::string target = Make("target.txt", "printf 'old\\n'");
  ASSERT_EQ(0, chmod(target.c_str(), 0640));
  const std::string link = dir.file("link.txt");
  ASSERT_EQ(0, symlink(target.c_str(), link.c_str()));
  ASSERT_TRUE(editor->LoadFile(wxFileName(link), "", false, ""));
  editor->SetText("new\n");
  ASSERT_TRUE(editor->SaveFile(false));
  struct stat st;
  ASSERT_EQ(0, lstat(link.c_str(), &st));
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  ASSERT_EQ(0, stat(target.c_str(), &st));
  EXPECT_EQ(0640u, st.st_mode & 07777);
  EXPECT_EQ("new\n", pvx_test::read_file(target));
  EXPECT_FALSE(editor->IsModified());
}

// As a user who may not write into the folder: the save fails, says so,
// and leaves the file and the document's modified state as they were.
TEST_F(EditorFileTest, ASaveIntoAReadOnlyFolderFailsAndKeepsTheFile) {
  ASSERT_EQ(0, chmod(dir.path().c_str(), 0755));
  const std::string folder = dir.file("locked");
  ASSERT_EQ(0, mkdir(folder.c_str(), 0755));
  const std::string path = folder + "/keep.txt";
  pvx_test::write_file(path, "first\n");
  ASSERT_EQ(0, chmod(path.c_str(), 0644));
  ASSERT_TRUE(editor->LoadFile(wxFileName(path), "", false, ""));
  editor->AppendText("second\n");
  ModalAnswer answer(wxID_OK);
  EXPECT_TRUE(pvx_test::run_unprivileged(
      [&] {
        if (chmod(folder.c_str(), 0555) != 0) return false;
        const bool saved = editor->SaveFile(false);
        return !saved && answer.count == 1 && answer.lastCaption == "Save file error" &&
               editor->IsModified() && pvx_test::read_file(path) == "first\n";
      },
      {folder, path}));
  chmod(folder.c_str(), 0755);
  EXPECT_EQ("first\n", pvx_test::read_file(path));
}

TEST_F(EditorFileTest, ANewFileNameWithWildcardsIsAskedAgainOrCancelled) {
  std::vector<wxString> answers;
  int asked = 0;
  GetSourceEditorHooks().askText = [&](wxWindow*, const wxString&, const wxString&,
                                       const wxString&) {
    return asked < int(answers.size()) ? answers[asked++] : wxString();
  };
  editor->GetOptions().SetOption(STE_OPTION_EDITOR, "0");  // no unsaved-changes question
  answers = {"a*.txt", "notes.py"};
  {
    ModalAnswer answer(wxID_OK);
    ASSERT_TRUE(editor->NewFile());
    EXPECT_EQ(1, answer.count);
    EXPECT_EQ("The filename contains wildcard characters.", answer.lastMessage);
  }
  EXPECT_EQ(2, asked);
  EXPECT_EQ("notes.py", editor->GetFileName().GetFullName());
  EXPECT_EQ(STE_LANG_PYTHON, editor->GetLanguageIndex());
  EXPECT_FALSE(editor->GetDiskTime().IsValid());

  answers = {"b?.txt"};
  asked = 0;
  ModalAnswer cancel(wxID_CANCEL);
  EXPECT_FALSE(editor->NewFile());
  EXPECT_EQ("notes.py", editor->GetFileName().GetFullName());
}

TEST_F(EditorFileTest, UnsavedChangesAreAskedAboutAndSavedOnYes) {
  const std::string path = Make("doc.txt", "printf 'one\\n'");
  ASSERT_TRUE(editor->LoadFile(wxFileName(path), "", false, ""));
  EXPECT_EQ(wxNO, editor->AskToSaveModified());
  editor->AppendText("two\n");
  {
    ModalAnswer answer(wxID_CANCEL);
    EXPECT_FALSE(editor->LoadFile(wxFileName(path), "", true, ""));
    EXPECT_EQ("Unsaved changes", answer.lastCaption);
  }
  EXPECT_TRUE(editor->IsModified());
  ModalAnswer yes(wxID_YES);
  EXPECT_EQ(wxYES, editor->AskToSaveModified());
  EXPECT_EQ("one\ntwo\n", pvx_test::read_file(path));
  EXPECT_FALSE(editor->IsModified());
}

TEST_F(EditorFileTest, RevertingAsksAndLoadsTheSavedTextAgain) {
  const std::string path = Make("revert.txt", "printf 'saved\\n'");
  ASSERT_TRUE(editor->LoadFile(wxFileName(path), "", false, ""));
  editor->AppendText("unsaved\n");
  {
    ModalAnswer no(wxID_NO);
    EXPECT_FALSE(editor->RevertToSaved());
    EXPECT_EQ("Revert changes?", no.lastCaption);
  }
  EXPECT_EQ("saved\nunsaved\n", editor->GetText());
  ModalAnswer yes(wxID_YES);
  EXPECT_TRUE(editor->RevertToSaved());
  EXPECT_EQ(1, yes.count);  // the revert question only, no unsaved-changes question
  EXPECT_EQ("saved\n", editor->GetText());
  EXPECT_FALSE(editor->IsModified());
}

// A modal answer that gives the editor the focus again while its question
// is open, as closing a message box does.
class RefocusingAnswer : public ModalAnswer {
 public:
  RefocusingAnswer(int answer, wxSourceEditor* editor) : ModalAnswer(answer), m_editor(editor) {}

 protected:
  int Enter(wxDialog* dialog) override {
    wxFocusEvent focus(wxEVT_SET_FOCUS, m_editor->GetId());
    focus.SetEventObject(m_editor);
    m_editor->GetEventHandler()->ProcessEvent(focus);
    return ModalAnswer::Enter(dialog);
  }

 private:
  wxSourceEditor* m_editor;
};

TEST_F(EditorFileTest, AFileChangedBehindTheEditorIsAskedAboutOnceWhenItGetsTheFocus) {
  const std::string path = Make("watched.txt", "printf 'mine\\n'");
  ASSERT_TRUE(editor->LoadFile(wxFileName(path), "", false, ""));
  ASSERT_EQ(0, pvx_test::system_bounded("printf 'theirs\\n' > " + pvx_test::shell_quote(path) +
                                        " && touch -d '2001-01-01 10:00' " +
                                        pvx_test::shell_quote(path)));
  auto focus = [&] {
    wxFocusEvent event(wxEVT_SET_FOCUS, editor->GetId());
    event.SetEventObject(editor);
    editor->GetEventHandler()->ProcessEvent(event);
  };
  {
    RefocusingAnswer no(wxID_NO, editor);
    focus();
    EXPECT_EQ(1, no.count);
    EXPECT_EQ("File changed on disk", no.lastCaption);
  }
  // Declined: not compared again, and a save asks for a name.
  EXPECT_FALSE(editor->GetDiskTime().IsValid());
  EXPECT_TRUE(editor->HasState(STE_CANSAVE));
  {
    ModalAnswer none(wxID_NO);
    focus();
    EXPECT_EQ(0, none.count);
  }
  // Loaded again and changed again: Yes reloads the new text.
  ASSERT_TRUE(editor->LoadFile(wxFileName(path), "", false, ""));
  ASSERT_EQ(0, pvx_test::system_bounded("printf 'third\\n' > " + pvx_test::shell_quote(path) +
                                        " && touch -d '2002-02-02 10:00' " +
                                        pvx_test::shell_quote(path)));
  {
    ModalAnswer yes(wxID_YES);
    focus();
    EXPECT_EQ(1, yes.count);
  }
  EXPECT_EQ("third\n", editor->GetText());
  EXPECT_TRUE(editor->GetDiskTime().IsValid());
}

TEST_F(EditorFileTest, AFileRemovedBehindTheEditorIsSaidOnceAndThenNeedsAName) {
  const std::string path = Make("gone.txt", "printf 'x\\n'");
  ASSERT_TRUE(editor->LoadFile(wxFileName(path), "", false, ""));
  ASSERT_EQ(0, unlink(path.c_str()));
  ModalAnswer answer(wxID_OK);
  EXPECT_TRUE(editor->CheckFileOnDisk(true));
  EXPECT_EQ(1, answer.count);
  EXPECT_EQ("File removed from disk", answer.lastCaption);
  EXPECT_FALSE(editor->CheckFileOnDisk(true));
  EXPECT_EQ(1, answer.count);
  // The next save asks where to.
  int dialogs = 0;
  GetSourceEditorHooks().chooseSaveFile = [&](wxWindow*, const wxString&, const wxString&,
                                              const wxString&, const wxString&, wxString* chosen,
                                              wxString*, bool*) {
    ++dialogs;
    *chosen = wxString(path);
    return true;
  };
  EXPECT_TRUE(editor->SaveFile(false));
  EXPECT_EQ(1, dialogs);
  EXPECT_EQ("x\n", pvx_test::read_file(path));
}

TEST(EditorDecodeTest, TheFirstUnwritableCharacterIsNamedByLineAndColumn) {
  int line = 0, column = 0;
  const wxString text = wxString::FromUTF8("ab\r\ncd\re\xe2\x82\xac\n");
  EXPECT_EQ(nullptr, SteEncodeText(text, "ISO-8859-1", false, &line, &column).data());
  EXPECT_EQ(3, line);
  EXPECT_EQ(2, column);
  // The single-byte page holds the euro sign; "Unicode" writes its mark.
  EXPECT_NE(nullptr, SteEncodeText(text, "", false, &line, &column).data());
  const wxCharBuffer wide = SteEncodeText("a", "Unicode", true, nullptr, nullptr);
  ASSERT_EQ(4u, wide.length());
  EXPECT_EQ(0, memcmp(wide.data(),
                      "\xff\xfe"
                      "a\0",
                      4));
}

}  // namespace
