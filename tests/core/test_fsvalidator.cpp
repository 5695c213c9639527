// Typed paths checked against real folders: the rewritten text, the folder
// opened and the name part handed back, and the questions and errors shown.
#include "core/fsvalidator.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include <wx/frame.h>
#include <wx/textctrl.h>

#include "core/favorites.h"
#include "filesystem/fs_test_util.h"
#include "filesystem/vfs.h"
#include "helpers/modal_answer.h"
#include "helpers/wx_test_app.h"

// Runs path validation against a temporary folder tree and compares what comes back with what was
// typed. ValidateFileSystemPath rewrites the text in place, opens a folder into a COVFileSystem
// and can fill a wxFileName, while a number made of check bits decides what has to exist. The
// fixture installs a file system context before each test and takes it out afterwards. The last
// test works through a text field instead, where TransferFromWindow does the checking and the
// message boxes are counted.
PVX_WX_TEST_APP();

namespace {

using pvx_test::TempDir;

class FsValidatorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    context_ = vfs_context_create(dir_.wfile("scratch").c_str());
    // The context is set globally because none of the validation calls below takes it as an
    // argument.
    SetFileSystemContext(context_);
    mkdir(dir_.file("sub").c_str(), 0700);
    pvx_test::write_file(dir_.file("file.txt"), "x");
    // A backslash is an ordinary name character here, so this is one file in the top folder and
    // not a file b inside a.
    pvx_test::write_file(dir_.file("a\\b"), "x");
  }
  void TearDown() override {
    // Clear the installed pointer before destroying the context, or it would refer to freed
    // memory.
    SetFileSystemContext(nullptr);
    vfs_context_destroy(&context_);
  }
  wxString path(const std::string& name) { return wxString(dir_.wfile(name)); }

  TempDir dir_;
  vfs_context* context_ = nullptr;
};

// In the check column 0 wants an existing folder, 2 an existing file, 3 takes either, and 4 wants
// a name that is still free in an existing folder. So /file.txt passes with 2 and 3 but fails with
// 0 and 4. Quotes and trailing slashes are stripped from the text; a refused path otherwise stays
// as typed.
TEST_F(FsValidatorTest, PathsAndCheckBitsTable) {
  const wxString base(dir_.wpath());
  struct Case {
    wxString typed;
    int check;
    bool ok;
    wxString stored;
    wxString name;  // the name part handed back
  } cases[] = {
      {"\"" + base + "/sub\"", 0, true, base + "/sub", ""},
      {base + "/sub///", 0, true, base + "/sub", ""},
      {base + "/file.txt", 0, false, base + "/file.txt", ""},  // a file is no folder
      {base + "/file.txt", 1, false, base + "/file.txt", ""},  // bit 1 alone changes nothing
      {base + "/missing", 0, false, base + "/missing", ""},
      {base + "/file.txt", 2, true, base + "/file.txt", "file.txt"},
      {base + "/a\\b", 2, true, base + "/a\\b", "a\\b"},
      {base + "/sub", 2, false, base + "/sub", ""},  // file mode refuses a folder
      {base + "/sub", 3, true, base + "/sub", "sub"},
      {base + "/file.txt", 3, true, base + "/file.txt", "file.txt"},
      {base + "/missing", 3, false, base + "/missing", ""},
      {base + "/new.txt", 4, true, base + "/new.txt", "new.txt"},
      {base + "/file.txt", 4, false, base + "/file.txt", ""},
      {base + "/missing/new.txt", 4, false, base + "/missing/new.txt", ""},
      {base + "/sub/*", 4, true, base + "/sub/*", "*"},  // '*' is a name character
      {"", 0, false, "", ""},
      {"\"\"", 2, false, "", ""},
  };
  for (const Case& c : cases) {
    wxString text = c.typed;
    COVFileSystem folder;
    // Starts with a folder and a name that no case expects, so a success that left the old value
    // in place would show up, also where the expected name is empty.
    wxFileName name("/x/stale.name");
    EXPECT_EQ(ValidateFileSystemPath(nullptr, text, folder, c.check, &name, nullptr), c.ok)
        << c.typed << " bits " << c.check;
    EXPECT_EQ(text, c.stored) << c.typed;
    if (c.ok) {
      EXPECT_TRUE((folder.GetHandle() != nullptr));
      EXPECT_EQ(name.GetFullPath(), c.name) << c.typed;
    }
  }
}

TEST_F(FsValidatorTest, RelativeNameUsesWorkingFolderAndLongPathIsRefused) {
  const wxString saved = wxGetCwd();
  // Stops here on failure, before the working directory has changed. The checks that follow are
  // EXPECTs, so the line restoring the directory is reached even when one fails.
  ASSERT_TRUE(wxSetWorkingDirectory(path("sub")));
  wxString text = "fresh.txt";
  COVFileSystem folder;
  EXPECT_TRUE(ValidateFileSystemPath(nullptr, text, folder, 4, nullptr, nullptr));
  EXPECT_EQ(folder.GetPath('/'), path("sub"));
  wxSetWorkingDirectory(saved);

  // 4200 characters in one name exceed the usual Linux limits of 255 for a name and 4096 for a
  // path.
  wxString longPath = path("sub") + "/" + wxString('n', 4200);
  const wxString typed = longPath;
  for (int check : {0, 2, 4}) {
    EXPECT_FALSE(ValidateFileSystemPath(nullptr, longPath, folder, check, nullptr, nullptr));
    EXPECT_EQ(longPath, typed) << "never cut";
    // The folder object still held "sub" from the first half of the test, so a null handle means
    // that a refused path also drops a folder opened earlier.
    EXPECT_FALSE((folder.GetHandle() != nullptr));
  }
}

TEST_F(FsValidatorTest, AliasesAreExpandedBeforeTheCheck) {
  // An environment variable and a favourite's alias both name a folder.
  setenv("PVX_TEST_HOME", dir_.path().c_str(), 1);
  // This object is not passed to the calls below, yet "MINE:" is resolved through it, so it has to
  // stay alive while they run.
  CFavorites favorites;
  favorites.GetItems().push_back({path("sub"), "mine"});
  wxString text = "PVX_TEST_HOME:sub/";
  COVFileSystem folder;
  EXPECT_TRUE(ValidateFileSystemPath(nullptr, text, folder, 0, nullptr, nullptr));
  EXPECT_EQ(text, path("sub"));
  // The alias was stored as "mine", so the match ignores case.
  text = "MINE:";
  EXPECT_TRUE(ValidateFileSystemPath(nullptr, text, folder, 0, nullptr, nullptr));
  EXPECT_EQ(text, path("sub"));
  text = path("a:b");  // an unknown alias: checked as typed
  pvx_test::write_file(dir_.file("a:b"), "x");
  EXPECT_TRUE(ValidateFileSystemPath(nullptr, text, folder, 2, nullptr, nullptr));
  unsetenv("PVX_TEST_HOME");
}

struct Dialog {
  // The text control is a child of the frame, which deletes it, so a plain pointer is enough.
  Dialog() : frame(nullptr, wxID_ANY, "f") { field = new wxTextCtrl(&frame, wxID_ANY); }
  ~Dialog() { frame.Destroy(); }
  wxFrame frame;
  wxTextCtrl* field;
};

TEST_F(FsValidatorTest, ValidatorModesMessagesAndOverwriteQuestion) {
  Dialog d;
  wxString bound = "old";
  COVFileSystem folder;
  wxFileName name;
  COVFileSystemValidator validator(&bound);
  validator.folder = &folder;
  validator.file_name = &name;
  d.field->SetValidator(validator);
  // SetValidator stores a clone, so later settings have to go to the field's own copy; changing
  // the local validator would have no effect.
  auto* v = static_cast<COVFileSystemValidator*>(d.field->GetValidator());
  EXPECT_EQ(v->mode, CFileSystemValidator::MODE_FOLDER);
  EXPECT_EQ(v->folder, &folder) << "copied by Clone";

  {  // folder mode: a file is refused with the error, the bound text stays
    pvx_test::ModalAnswer answer(wxID_OK);
    d.field->SetValue(path("file.txt"));
    EXPECT_FALSE(v->TransferFromWindow());
    EXPECT_EQ(answer.count, 1);
    EXPECT_EQ(bound, "old");
    d.field->SetValue(path("sub") + "/");
    EXPECT_TRUE(v->TransferFromWindow());
    EXPECT_EQ(answer.count, 1);
    EXPECT_EQ(bound, path("sub"));
    EXPECT_TRUE((folder.GetHandle() != nullptr));
  }
  v->mode = CFileSystemValidator::MODE_FILE;
  v->for_saving = true;
  d.field->SetValue(path("file.txt"));
  {  // No to the overwrite question: refused without a second message
    pvx_test::ModalAnswer answer(wxID_NO);
    EXPECT_FALSE(v->TransferFromWindow());
    EXPECT_EQ(answer.count, 1);
  }
  {
    pvx_test::ModalAnswer answer(wxID_YES);
    EXPECT_TRUE(v->TransferFromWindow());
    EXPECT_EQ(answer.count, 1);
    EXPECT_EQ(name.GetFullName(), "file.txt");
  }
  {  // no_check and allow_empty store the text unchecked
    pvx_test::ModalAnswer answer(wxID_OK);
    // Set before no_check, so the empty text is accepted by this flag alone. "*?" is not empty, so
    // its acceptance then rests on no_check.
    v->allow_empty = true;
    d.field->SetValue("");
    EXPECT_TRUE(v->TransferFromWindow());
    EXPECT_EQ(bound, "");
    v->no_check = true;
    d.field->SetValue("*?");
    EXPECT_TRUE(v->TransferFromWindow());
    EXPECT_EQ(bound, "*?");
    EXPECT_EQ(answer.count, 0);
  }
}

}  // namespace
