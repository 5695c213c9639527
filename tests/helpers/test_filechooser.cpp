/*
 * Checks how the file-choosing helpers build filter texts, prefer one dialog entry, accept dropped
 * names and ask GIO about file types. The type lookups depend on a made-up MIME type with its own
 * viewer, laid out in a temporary folder that the XDG variables point to. That folder has to be
 * complete before GIO loads its caches, so the fixture comes ahead of the environment that loads
 * them. The other tests use plain temporary folders and hand-made selector entries.
 */
#include <gtest/gtest.h>
#include <wx/filedlg.h>
#include <wx/textctrl.h>
#include <wx/frame.h>

#include <cstdlib>

#include "filesystem/fs_test_util.h"
#include "helpers/filechooser.h"
#include "helpers/smallwin.h"
#include "wx_test_app.h"
#include "support/gio_caches.h"

using pvx_test::TempDir;

namespace {

// A private desktop: its own MIME type and default application, set up
// before GIO reads the databases for the first time.
struct PrivateDesktop {
  // Owns the whole tree. The environment variables set below point into it, so it has to live as
  // long as GIO may read from there.
  TempDir dir;
  PrivateDesktop() {
    const std::string data = dir.file("data"), config = dir.file("config");
    pvx_test::system_bounded(
        ("mkdir -p '" + data + "/mime/application' '" + data + "/applications' '" + config + "'")
            .c_str());
    // GIO reads compiled MIME databases only: build one for the private type.
    pvx_test::system_bounded(("mkdir -p '" + data + "/mime/packages'").c_str());
    pvx_test::write_file(
        data + "/mime/packages/pvxtest.xml",
        "<?xml version=\"1.0\"?>\n<mime-info xmlns=\"http://www.freedesktop.org/standards/"
        "shared-mime-info\"><mime-type type=\"application/x-pvxtest\"><comment>Plenavox test "
        "file</comment><glob pattern=\"*.pvxtest\"/></mime-type></mime-info>\n");
    // Compiles the XML written just above, so it has to run after that file exists. Without this
    // step the glob *.pvxtest would be unknown to GIO.
    pvx_test::system_bounded(("update-mime-database '" + data + "/mime' >/dev/null 2>&1").c_str());
    // The viewer is the command true, which ignores its arguments and exits at once with success,
    // so a test can really launch it without opening a window.
    pvx_test::write_file(data + "/applications/pvxtest-viewer.desktop",
                         "[Desktop Entry]\nType=Application\nName=Test viewer\n"
                         "Exec=true %f\nMimeType=application/x-pvxtest;\n");
    pvx_test::write_file(config + "/mimeapps.list",
                         "[Default Applications]\napplication/x-pvxtest=pvxtest-viewer.desktop\n");
    // The final 1 overwrites values inherited from the user's session. Otherwise the user's own
    // types and default applications would decide the results.
    setenv("XDG_DATA_HOME", data.c_str(), 1);
    setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    setenv("HOME", dir.path().c_str(), 1);
  }
};
PVX_TEST_FIXTURE(PrivateDesktop, g_desktop);

}  // namespace

PVX_WX_TEST_APP();
// The file's code asks GIO for types: its caches load before our code runs.
PVX_TEST_ENVIRONMENT(pvx_test::GioCachesEnvironment);

TEST(FileChooser, FilterTexts) {
  EXPECT_EQ(MakeFileFilter("Text files", "txt"), "Text files (txt)|*.txt");
  // All files means every file, names without a dot included.
  EXPECT_EQ(MakeFileFilter("All files", "*"), "All files|*");
  wxFileSelectorParmArray entries;
  AppendAllFilesSelectorEntry(entries);
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].filter, "*");
  EXPECT_EQ(entries[0].extension, "*");
  EXPECT_FALSE(entries[0].description.Contains("{"));
}

TEST(FileChooser, CreateFileDialogPreselectsTheEntryOfTheExtension) {
  TempDir dir;
  wxFileSelectorParmArray entries;
  wxArrayString images, texts;
  images.Add("png");
  texts.Add("txt");
  texts.Add("log");
  entries.push_back(wxFileSelectorParm("Images", "png", "*.png", images));
  entries.push_back(wxFileSelectorParm("Text", "txt", "*.txt;*.log", texts));
  AppendAllFilesSelectorEntry(entries);
  FileDialogParams request;
  request.file = wxFileName::DirName(wxString::FromUTF8(dir.path().c_str()));
  // The leading dot and the capitals are deliberate: ".TXT" still has to find the entry whose
  // extension is "txt". Entries count from zero, so Text is index 1.
  request.extension = ".TXT";
  std::unique_ptr<wxFileDialog> dialog(CreateFileDialog(nullptr, request, entries));
  EXPECT_EQ(dialog->GetFilterIndex(), 1);
  // Each entry becomes a label and a pattern joined by bars. The label shows just the entry's main
  // extension, so Text reads "(txt)" although its pattern also takes *.log, and the all-files
  // entry gets no brackets.
  EXPECT_EQ(dialog->GetWildcard(),
            "Images (png)|*.png|Text (txt)|*.txt;*.log|" + entries[2].description + "|*");
  EXPECT_TRUE(dialog->HasFlag(wxFD_OPEN | wxFD_FILE_MUST_EXIST));
  EXPECT_FALSE(dialog->GetTitle().Contains("..."));
}

TEST(FileChooser, DropTargetTakesTheFirstAcceptedName) {
  TempDir dir;
  const std::string file = dir.file("a.txt");
  pvx_test::write_file(file, "x");
  auto* frame = new wxFrame(nullptr, wxID_ANY, "t");
  auto* text = new wxTextCtrl(frame, wxID_ANY);
  // The test keeps the target and calls OnDropFiles itself, so no real drag is needed.
  std::unique_ptr<DnDFile_TextEntry> target(NewTextEntryDropTarget(text, DROP_ACCEPT_FILES));
  wxArrayString names;
  // The folder comes first on purpose: a target that accepts files has to pass over it and put the
  // second name into the text field.
  names.Add(wxString::FromUTF8(dir.path().c_str()));
  names.Add(wxString::FromUTF8(file.c_str()));
  EXPECT_TRUE(target->OnDropFiles(0, 0, names));
  EXPECT_EQ(text->GetValue(), wxString::FromUTF8(file.c_str()));
  frame->Destroy();
}

TEST(FileChooser, FileTypesComeFromTheDesktopsMimeDatabase) {
  wxString text;
  // The type can be found from a bare extension or, as in the next call, from a file name. The
  // name /x/y.pvxtest need not exist, since the extension is enough.
  ASSERT_TRUE(GetFileTypeDescription(text, "", "pvxtest", nullptr));
  EXPECT_EQ(text, "Plenavox test file");
  text.clear();
  ASSERT_TRUE(GetFileTypeDescription(text, "/x/y.pvxtest", "", nullptr));
  EXPECT_EQ(text, "Plenavox test file");
  // For a type the database does not know, %s in the fallback takes the extension in capitals:
  // "abcqq" gives "ABCQQ File". With no extension and no fallback, as in the last call, the result
  // is false.
  const wxString fallback = "%s File";
  ASSERT_TRUE(GetFileTypeDescription(text, "", "abcqq", &fallback));
  EXPECT_EQ(text, "ABCQQ File");
  EXPECT_FALSE(GetFileTypeDescription(text, "noext", "", nullptr));

  wxString program;
  ASSERT_TRUE(GetOpenCommandProgram("pvxtest", program));
  EXPECT_TRUE(program.EndsWith("/true")) << program;
  // A program that is already filled in is kept when the type is known. A filled text is not
  // enough by itself: below, program still holds the viewer's path, yet the unknown extension
  // fails.
  wxString kept = "/already";
  EXPECT_TRUE(GetOpenCommandProgram("pvxtest", kept));
  EXPECT_EQ(kept, "/already");
  EXPECT_FALSE(GetOpenCommandProgram("abcqq", program));
  EXPECT_TRUE(OpenWithAssociatedProgram("pvxtest"));
  EXPECT_FALSE(OpenWithAssociatedProgram("abcqq"));

  wxArrayString types;
  EXPECT_TRUE(ListMimeTypes(types, false));
  EXPECT_NE(types.Index("application/x-pvxtest"), wxNOT_FOUND);
}
