// The program's art provider (built-in pictures, PNG pictures of the XRC
// bundle, the desktop's icons only when allowed) and the command bitmaps.
#include <gtest/gtest.h>

#include <wx/dir.h>
#include <wx/filename.h>
#include <wx/wfstream.h>
#include <wx/xrc/xmlres.h>
#include <wx/zipstrm.h>

#include "core/artprovider.h"
#include "core/cmdbitmaps.h"
#include "filesystem/fs_test_util.h"
#include "helpers/imageutil.h"
#include "helpers/wx_test_app.h"
#include "support/source_tree.h"

// Follows a picture from its art id to a bitmap, through the built-in pictures, a zip bundle
// written by the test, and the toolkit's provider chain. The bundle path and the pushed provider
// are process-wide, so the fixture resets the path around each test, while a pushed provider stays
// in place. The last test builds the command map on top of this and compares it with bitmaps made
// directly from the same ids.
PVX_WX_TEST_APP();

namespace {

// A bundle like the one start-up writes: the pictures at the zip's root.
wxString MakeBundle(const std::string& folder) {
  const wxString zipName = wxString::FromUTF8(folder) + "/pvx.xrs";
  wxFFileOutputStream out(zipName);
  wxZipOutputStream zip(out);
  wxDir dir(pvx_test::source_path("resources/art/png"));
  wxString name;
  for (bool more = dir.GetFirst(&name, "*.png"); more; more = dir.GetNext(&name)) {
    wxFFileInputStream in(wxString(pvx_test::source_path("resources/art/png/")) + name);
    // The entry is named by the bare file name, without the source folder, so the picture ends up
    // at the root of the zip.
    zip.PutNextEntry(name);
    zip.Write(in);
  }
  // Closing writes the zip's central directory. The file stream is closed in turn when the
  // function returns, so the caller gets the name of a finished archive.
  zip.Close();
  return zipName;
}

wxSize SizeOf(const wxString& id, bool host = false) {
  wxBitmap bitmap;
  // A size of -1 by -1 stands for "no picture", so one comparison covers both whether an id is
  // known and how large its bitmap is.
  if (!LoadOwnArtBitmap(bitmap, id, host)) return wxSize(-1, -1);
  return bitmap.GetSize();
}

// Each test starts without a bundle. TearDown runs before temp_ is destroyed, so the provider no
// longer refers to a file in the temporary folder by then.
class Art : public ::testing::Test {
 protected:
  void SetUp() override { SetArtBundleFile(wxString()); }
  void TearDown() override { SetArtBundleFile(wxString()); }
  pvx_test::TempDir temp_;
};

}  // namespace

TEST_F(Art, BuiltInPicturesHaveTheirSizes) {
  struct Case {
    const char* id;
    int width, height;
  } cases[] = {
      {"fe", 32, 32},
      {"folder", 16, 16},
      {"wxART_GO_DOWN", 16, 15},
      {"wxART_GO_UP", 16, 16},
      {"ART_OV_APP", 16, 16},
      {"wxART_ZOOM_100", 16, 15},
      {"pause", 16, 15},
      {"wxART_EMPTY_IMAGE", 16, 16},
  };
  for (const Case& c : cases) EXPECT_EQ(wxSize(c.width, c.height), SizeOf(c.id)) << c.id;
  // Ids match exactly, case included.
  EXPECT_EQ(wxSize(16, 16), SizeOf("wxART_APP"));
  // These two differ from known ids in case alone and must find nothing.
  EXPECT_EQ(wxSize(-1, -1), SizeOf("wxart_app"));
  EXPECT_EQ(wxSize(-1, -1), SizeOf("Folder"));
}

TEST_F(Art, BundlePicturesNeedTheBundle) {
  // The same id is tried without the bundle and again in the list after it is set, which shows
  // that a failed lookup is not remembered. "folder" is built in and works without it.
  EXPECT_EQ(wxSize(-1, -1), SizeOf("zip"));
  EXPECT_EQ(wxSize(16, 16), SizeOf("folder"));
  SetArtBundleFile(MakeBundle(temp_.path()));
  const char* const ids[] = {
      "rotate_add90",
      "rotate_sub90",
      "email",
      "www",
      "www_email",
      "wxART_PREFERENCES",
      "wxART_SETUP",
      "zip",
      "prompt",
      "wxART_CDROM",
      "eject",
      "wxART_TREE",
      "fullscreen",
      "wxART_HARDDISK",
      "wxART_REMOVABLE",
      "database",
      "font",
      "navfirst",
      "navlast",
      "navprev",
      "navnext",
      "record_add",
      "record_delete",
      "record_accept",
      "go_left",
      "go_right",
      "selection_inv",
      "favorite",
      "folder_user",
      "time",
      "sideleft",
      "sideright",
      "image",
      "wxART_GO_HOME",
      "info",
      "wxART_PROPERTIES",
      "wxART_COMPUTER",
      "user_go",
      "trans",
      "password",
      "lua",
  };
  for (const char* id : ids) EXPECT_EQ(wxSize(16, 16), SizeOf(id)) << id;
}

// A "#" in the bundle's folder must not be taken for the archive separator.
TEST_F(Art, BundleInAFolderWithAHash) {
  const std::string folder = temp_.file("a#b");
  ASSERT_TRUE(wxFileName::Mkdir(wxString::FromUTF8(folder)));
  SetArtBundleFile(MakeBundle(folder));
  EXPECT_EQ(wxSize(16, 16), SizeOf("zip"));
  // The odd size of 3 by 3 marks the output bitmap: a failed load must return false and leave it
  // as it was.
  wxBitmap untouched(3, 3);
  EXPECT_FALSE(LoadBundleImage(untouched, "no_such_picture"));
  EXPECT_EQ(wxSize(3, 3), untouched.GetSize());
}

TEST_F(Art, DesktopIconsOnlyWhenAllowed) {
  wxBitmap bitmap;
  EXPECT_FALSE(LoadOwnArtBitmap(bitmap, wxART_FOLDER, false));
  // Even with the desktop's icons allowed, the program's own loader does not answer for this id.
  // The toolkit must be asked through MakeArtBitmap.
  EXPECT_FALSE(LoadOwnArtBitmap(bitmap, "wxART_COPY", true));
  // Not ours: the toolkit's providers answer.
  EXPECT_TRUE(MakeArtBitmap("wxART_COPY", wxART_MENU, wxDefaultSize, false).IsOk());
  SetArtHostIcons(false);
  EXPECT_FALSE(GetArtHostIcons());
}

TEST_F(Art, PushedProviderAnswersBeforeTheToolkit) {
  PushOrviskArtProvider();
  PushOrviskArtProvider();  // once only
  // Asks the toolkit's general lookup, not the program's loader. A width of 32 shows that the
  // pushed provider supplied the picture.
  const wxBitmap fe = wxArtProvider::GetBitmap("fe", wxART_OTHER);
  ASSERT_TRUE(fe.IsOk());
  EXPECT_EQ(32, fe.GetWidth());
  EXPECT_TRUE(MakeArtIcon("folder").IsOk());
  // An unknown id ends in an invalid icon after the whole chain has been asked, so callers need to
  // test IsOk.
  EXPECT_FALSE(MakeArtIcon("no_such_art").IsOk());
  wxArtProvider_ImgView viewer;
  EXPECT_TRUE(viewer.Create("play", wxART_OTHER, wxDefaultSize).IsOk());
  // Without the bundle the viewer's navigation pictures come from the chain.
  EXPECT_TRUE(viewer.Create("wxART_GO_UP", wxART_OTHER, wxDefaultSize).IsOk());
}

TEST_F(Art, CommandBitmapsForEveryRow) {
  PushOrviskArtProvider();
  // The bundle has to be set before the map is built, since rows whose pictures live in it would
  // otherwise be looked up without it.
  SetArtBundleFile(MakeBundle(temp_.path()));
  size_t count = 0;
  const CommandArtRow* rows = GetCommandArtTable(&count);
  // Asserted because rows 30 and 72 are read below; 72 is the last of the 73.
  ASSERT_EQ(73u, count);
  EXPECT_EQ("wxART_GO_UP", GetCommandArtId(rows[0]));
  EXPECT_EQ("wxART_ZOOM_100", GetCommandArtId(rows[30]));
  EXPECT_EQ(wxXmlResource::GetXRCID("file_copy"), GetCommandArtRowId(rows[72]));

  wxBitmapMap map;
  BuildCommandBitmaps(map);
  // As many entries as rows means that no two rows share a command id, since a repeated id would
  // leave the map smaller than the table.
  EXPECT_EQ(73u, map.size());
  const int ids[] = {wxID_UP,
                     wxID_COPY,
                     wxID_PREFERENCES,
                     wxXmlResource::GetXRCID("file_compress"),
                     wxXmlResource::GetXRCID("left_tree"),
                     wxXmlResource::GetXRCID("fav_add"),
                     wxXmlResource::GetXRCID("window_vantrel")};
  for (int id : ids) {
    wxBitmap bitmap;
    EXPECT_TRUE(map.GetBitmap(id, &bitmap)) << id;
  }
  // Commands showing one picture share one copy of it, from the toolkit's
  // art as from the program's own.
  wxBitmap stockCopy, rowCopy, fileCopy, browser, website;
  ASSERT_TRUE(map.GetBitmap(wxID_COPY, &stockCopy));
  ASSERT_TRUE(map.GetBitmap(wxXmlResource::GetXRCID("copy_row"), &rowCopy));
  ASSERT_TRUE(map.GetBitmap(wxXmlResource::GetXRCID("file_copy"), &fileCopy));
  // IsSameAs compares the shared data behind the bitmaps, not their pixels. Two equal pictures
  // loaded separately would fail here.
  EXPECT_TRUE(rowCopy.IsSameAs(stockCopy));
  EXPECT_TRUE(fileCopy.IsSameAs(stockCopy));
  ASSERT_TRUE(map.GetBitmap(wxXmlResource::GetXRCID("launch_browser"), &browser));
  ASSERT_TRUE(map.GetBitmap(wxXmlResource::GetXRCID("help_website"), &website));
  EXPECT_TRUE(browser.IsSameAs(website));
  // Every row's picture is the one made from its art id directly.
  for (size_t i = 0; i < count; ++i) {
    wxBitmap bitmap;
    const bool made = map.GetBitmap(GetCommandArtRowId(rows[i]), &bitmap);
    const wxBitmap direct =
        MakeArtBitmap(GetCommandArtId(rows[i]), "wxART_OTHER_C", wxDefaultSize, false);
    // A row may lack a picture as long as the direct lookup lacks it too; sizes are compared just
    // where a bitmap exists.
    EXPECT_EQ(made, direct.IsOk()) << i;
    if (made) EXPECT_EQ(bitmap.GetSize(), direct.GetSize()) << i;
  }
  // The application's map stands in until one is installed.
  wxBitmapMap own;
  EXPECT_NE(&own, GetAppBitmapMap());
  SetAppBitmapMap(&own);
  EXPECT_EQ(&own, GetAppBitmapMap());
  // The installed map is a local variable, so it is taken out again before it goes out of scope.
  SetAppBitmapMap(nullptr);
}
