// The properties dialog of a path with no pane around it (the desktop's
// "Properties" verb): a new name typed into it renames the file, a name that
// is taken is refused and nothing is replaced, and a path that cannot be read
// says so instead of showing nothing.
#include <sys/stat.h>

#include <wx/frame.h>
#include <wx/textctrl.h>
#include <wx/xrc/xmlres.h>

#include "core/fsclasses.h"
#include "fileops/properties.h"
#include "filesystem/vfs.h"
#include "filesystem/fs_test_util.h"
#include "helpers/dialog_driver.h"
#include "helpers/messagebox.h"
#include "helpers/wx_test_app.h"
#include "support/gio_caches.h"
#include "support/source_tree.h"

PVX_WX_TEST_APP();
// The dialog names the file's type through GIO.
PVX_TEST_ENVIRONMENT(pvx_test::GioCachesEnvironment);

namespace {

using pvx_test::DialogDriver;

class PathPropertiesTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    wxXmlResource::Get()->InitAllHandlers();
    for (const char* file : {"dialogs.xrc", "fileops.xrc", "infodialogs.xrc"})
      ASSERT_TRUE(wxXmlResource::Get()->Load(pvx_test::source_path("resources/xrc/") + file));
  }
  void SetUp() override {
    context_ = vfs_context_create(dir_.wfile("scratch").c_str());
    SetFileSystemContext(context_);
    SetPathSeparatorOption('/');
    frame_ = new wxFrame(nullptr, wxID_ANY, "properties");
    frame_->Show();
  }
  void TearDown() override {
    frame_->Destroy();
    SetFileSystemContext(nullptr);
    vfs_context_destroy(&context_);
  }

  // Types the name into the dialog and presses OK; records the texts of
  // the message boxes that follow and answers them.
  void Rename(DialogDriver& driver, const wxString& name) {
    driver.Then([name, this](wxDialog* dialog) {
      titles_.push_back(dialog->GetTitle());
      auto* edit = dynamic_cast<wxTextCtrl*>(dialog->FindWindow("edit"));
      if (edit) edit->ChangeValue(name);
      pvx_test::PressButton(dialog, wxID_OK);
      if (dialog->IsModal()) dialog->EndModal(wxID_OK);
    });
    for (int i = 0; i < 3; ++i)
      driver.Then([this](wxDialog* dialog) {
        if (dynamic_cast<CMessageBox*>(dialog)) ++boxes_;
        dialog->EndModal(wxID_OK);
      });
  }

  pvx_test::TempDir dir_;
  vfs_context* context_ = nullptr;
  wxFrame* frame_ = nullptr;
  std::vector<wxString> titles_;
  int boxes_ = 0;
};

TEST_F(PathPropertiesTest, RenamesButNeverReplacesAndSaysWhatItCannotRead) {
  pvx_test::write_file(dir_.file("a.txt"), "a");
  pvx_test::write_file(dir_.file("taken.txt"), "kept");
  {
    DialogDriver driver;
    Rename(driver, "b.txt");
    EXPECT_TRUE(ShowPathPropertiesDialog(frame_, wxString::FromUTF8(dir_.file("a.txt"))));
    ASSERT_EQ(titles_.size(), 1u);
    EXPECT_NE(titles_[0].Find("a.txt"), wxNOT_FOUND) << titles_[0];
    EXPECT_EQ(boxes_, 0);
  }
  EXPECT_FALSE(pvx_test::exists(dir_.file("a.txt")));
  EXPECT_EQ(pvx_test::read_file(dir_.file("b.txt")), "a");

  {
    DialogDriver driver;
    Rename(driver, "taken.txt");
    EXPECT_TRUE(ShowPathPropertiesDialog(frame_, wxString::FromUTF8(dir_.file("b.txt"))));
    EXPECT_EQ(boxes_, 1);
  }
  EXPECT_EQ(pvx_test::read_file(dir_.file("b.txt")), "a");
  EXPECT_EQ(pvx_test::read_file(dir_.file("taken.txt")), "kept");

  boxes_ = 0;
  {
    DialogDriver driver;
    driver.Then([this](wxDialog* dialog) {
      if (dynamic_cast<CMessageBox*>(dialog)) ++boxes_;
      dialog->EndModal(wxID_OK);
    });
    EXPECT_FALSE(ShowPathPropertiesDialog(frame_, wxString::FromUTF8(dir_.file("missing"))));
    EXPECT_EQ(boxes_, 1);
  }
}

}  // namespace
