/*
 * Tests the XRC helpers: ranges of command ids, files written only when their content differs, and
 * resource bundles that are loaded from memory. A bundle is a zip archive built here, registered
 * under a name and type, and then loaded as "name.xrs" once the file system and XRC handlers are
 * in place. The tests share the global wxXmlResource and the XRCID table, so a name used in one of
 * them is still known in the others.
 */
#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/menu.h>
#include <wx/mstream.h>
#include <wx/panel.h>
#include <wx/statbmp.h>
#include <wx/xml/xml.h>
#include <wx/xrc/xmlres.h>
#include <wx/zipstrm.h>

#include <stdlib.h>
#include <sys/stat.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "filesystem/fs_test_util.h"
#include "helpers/stdpaths.h"
#include "helpers/xrcutil.h"
#include "wx_test_app.h"

PVX_WX_TEST_APP();

using pvx_test::read_file;
using pvx_test::TempDir;
using pvx_test::write_file;

namespace {

// The program's temporary folder lies below this test's own folder ($TMPDIR
// names where it goes).
struct Runtime {
  TempDir root;
  // The root folder exists before this body runs, and the 1 replaces a TMPDIR inherited from the
  // environment.
  Runtime() { setenv("TMPDIR", root.path().c_str(), 1); }
};
PVX_TEST_FIXTURE(Runtime, g_runtime);

// Collects log messages as text. wxLog::SetActiveTarget does not take the object over for good: a
// test puts the old target back first and then deletes the capture, or the log would write to a
// dead object.
class LogCapture : public wxLog {
 public:
  wxString text;

 protected:
  // The base class may put a time stamp before the message, so look for a part of the text instead
  // of comparing all of it.
  void DoLogTextAtLevel(wxLogLevel, const wxString& msg) override { text += msg + "\n"; }
};

std::string ZipOf(const std::vector<std::pair<const char*, std::string>>& entries) {
  wxMemoryOutputStream memory;
  {
    // The zip directory is written when this stream is destroyed, so the block has to end before
    // the size is taken and the bytes are copied.
    wxZipOutputStream zip(memory);
    for (const auto& entry : entries) {
      zip.PutNextEntry(entry.first);
      zip.Write(entry.second.data(), entry.second.size());
    }
  }
  std::string bytes(memory.GetSize(), '\0');
  memory.CopyTo(&bytes[0], bytes.size());
  return bytes;
}

std::string ZipOf(const char* name, const std::string& contents) {
  return ZipOf({{name, contents}});
}

std::string PngOf(int width, int height) {
  // Saving needs the PNG handler. wxImage owns a handler once it is added, and the check keeps a
  // second call from adding another.
  if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
  wxImage image(width, height);
  wxMemoryOutputStream memory;
  image.SaveFile(memory, wxBITMAP_TYPE_PNG);
  std::string bytes(memory.GetSize(), '\0');
  memory.CopyTo(&bytes[0], bytes.size());
  return bytes;
}

// A top-level resource not made yet: its file's nodes are not read.
bool IsStillUnread(const char* name) {
  const wxXmlNode* node = wxXmlResource::Get()->GetResourceNode(name);
  // False also for a name that is not known at all. An object without content, such as the panel
  // "shared" in b.xrc, has no children even after its file was read, so this function cannot tell
  // the difference there.
  return node && !node->GetChildren();
}

}  // namespace

TEST(XrcUtil, RangesAreConsecutiveAndIndexed) {
  // The ranges must be reserved before one of their names gets an id of its own; the next test
  // shows what happens otherwise.
  ReserveCommandRanges();
  for (const XrcRange& range : kCommandRanges) {
    EXPECT_EQ(
        XrcRangeIndex(XrcIdFromPattern(range.pattern, range.last), range.pattern, range.first),
        range.last - range.first)
        << range.pattern;
  }
  const int fav3 = XRCID("fav3");
  EXPECT_EQ(XrcRangeIndex(fav3, "fav%d", 0), 3);
  EXPECT_TRUE(IsInXrcRange(fav3, "fav%d", 0, 25));
  EXPECT_TRUE(IsInXrcRange(XRCID("fav25"), "fav%d", 0, 25));
  EXPECT_FALSE(IsInXrcRange(XRCID("menu0"), "fav%d", 0, 25));
  // Ids run downwards as the number rises, so the neighbours outside the range are fav0 + 1 and
  // fav25 - 1. If fav0 were -100, fav3 would be -103 and fav25 -125, leaving -99 and -126 outside.
  EXPECT_FALSE(IsInXrcRange(XrcIdFromPattern("fav%d", 0) + 1, "fav%d", 0, 25));
  EXPECT_FALSE(IsInXrcRange(XrcIdFromPattern("fav%d", 25) - 1, "fav%d", 0, 25));
  EXPECT_EQ(XrcRangeIndex(XRCID("expctx999"), "expctx%d", 0), 999);
}

TEST(XrcUtil, ReservingAfterANameWasUsedLogsTheError) {
  LogCapture* capture = new LogCapture;
  wxLog* old = wxLog::SetActiveTarget(capture);
  // "late2" gets an id by itself and "someother" takes another after it, so late0 to late4 can no
  // longer be given consecutive ids.
  XRCID("late2");
  XRCID("someother");
  ReserveXrcRange("late%d", 0, 4);
  // Messages can be held back in the log, so they are flushed while the capture is still the
  // target.
  wxLog::FlushActive();
  wxLog::SetActiveTarget(old);
  EXPECT_TRUE(capture->text.Contains("Error with late%d range: already XRCID'd somewhere"))
      << capture->text;
  delete capture;
}

TEST(XrcUtil, WriteFileIfChanged) {
  TempDir t;
  const std::string path = t.file("out.bin");
  wxFFile file;
  ASSERT_TRUE(WriteFileIfChanged("abc", 3, t.wfile("out.bin"), &file));
  EXPECT_TRUE(file.IsOpened());
  EXPECT_EQ(file.GetName(), t.wfile("out.bin"));
  // Closed first, so that nothing is left in a buffer when the file is read back.
  file.Close();
  EXPECT_EQ(read_file(path), "abc");

  struct stat before, after;
  stat(path.c_str(), &before);
  ASSERT_TRUE(WriteFileIfChanged("abc", 3, t.wfile("out.bin"), nullptr));
  stat(path.c_str(), &after);
  EXPECT_EQ(before.st_ino, after.st_ino);  // kept, not written again

  // Another size, or the same size with other bytes, is replaced.
  ASSERT_TRUE(WriteFileIfChanged("abcd", 4, t.wfile("out.bin"), nullptr));
  EXPECT_EQ(read_file(path), "abcd");
  ASSERT_TRUE(WriteFileIfChanged("wxyz", 4, t.wfile("out.bin"), nullptr));
  EXPECT_EQ(read_file(path), "wxyz");
  EXPECT_FALSE(WriteFileIfChanged("x", 1, t.wfile("no/such/dir"), nullptr));
}

TEST(XrcUtil, BundleIsExtractedIntoThePrivateFolderAndLoaded) {
  // Static, so that the pointer handed to RegisterEmbeddedResource stays valid for as long as the
  // registration may use it.
  static const std::string bundle =
      ZipOf("menus.xrc",
            "<?xml version=\"1.0\"?><resource><object class=\"wxMenu\" name=\"popup_test\">"
            "<object class=\"wxMenuItem\" name=\"file_copy\"><label>Copy</label></object>"
            "</object></resource>");
  RegisterEmbeddedResource("pvxt", "xrs", bundle.data(), bundle.size());
  RegisterFileSystemHandlers(true, true);
  InitXrcHandlers();

  EXPECT_FALSE(ExtractResourceToFile("missing.xrs", nullptr));

  wxFFile file;
  ASSERT_TRUE(LoadXrcFromResource("pvxt.xrs", &file));
  // The bundle is unpacked into a folder named after it, below the program's temporary folder.
  const wxString expected = GetProgramTempFolder() + "/pvxt/pvxt.xrs";
  EXPECT_EQ(file.GetName(), expected);
  EXPECT_TRUE(expected.StartsWith(wxString::FromUTF8(g_runtime->root.path() + "/pvx-")));
  struct stat st;
  ASSERT_EQ(stat((g_runtime->root.path()).c_str(), &st), 0);
  wxMenu* menu = wxXmlResource::Get()->LoadMenu("popup_test");
  ASSERT_TRUE(menu);
  EXPECT_NE(menu->FindItem(XRCID("file_copy")), nullptr);
  // A menu that is attached to no menu bar or window belongs to the caller.
  delete menu;
}

// A bundle's XRC files are parsed when one of their resources is first made,
// and what is made is what the file says: its pictures come from the
// bundle, an instance is filled, a name two files share resolves as before
// (the first file's, unless the class says otherwise), a damaged file fails
// where it is used and says so.
TEST(XrcUtil, BundleFilesAreReadWhenFirstUsed) {
  const std::string head = "<?xml version=\"1.0\"?>\n<resource>\n";
  // Each entry serves one check: a.xrc has an object inside an XML comment, a name written before
  // its class, a picture and a CDATA label; b.xrc and c.xrc share a name with different classes;
  // d.xrc closes an element with the wrong tag.
  static const std::string bundle = ZipOf({
      {"a.xrc", head +
                    "<!-- <object class=\"wxPanel\" name=\"commented\"> -->\n"
                    "<object name=\"panel_a\" class=\"wxPanel\">\n"
                    " <object class=\"wxBoxSizer\"><orient>wxVERTICAL</orient>\n"
                    "  <object class=\"sizeritem\">\n"
                    "   <object class=\"wxStaticBitmap\" name=\"picture\">"
                    "<bitmap>pic.png</bitmap></object>\n"
                    "  </object>\n"
                    " </object>\n"
                    "</object>\n"
                    "<object class=\"wxMenu\" name=\"menu_a\">\n"
                    " <object class=\"wxMenuItem\" name=\"item_a\"><label><![CDATA[A <b>]]></label>"
                    "</object>\n"
                    " <object class=\"separator\"/>\n"
                    "</object>\n</resource>\n"},
      {"b.xrc", head + "<object class=\"wxPanel\" name=\"shared\"/>\n</resource>\n"},
      {"c.xrc", head + "<object class=\"wxMenu\" name=\"shared\">"
                       "<object class=\"wxMenuItem\" name=\"item_c\"><label>C</label></object>"
                       "</object>\n</resource>\n"},
      {"d.xrc", head + "<object class=\"wxPanel\" name=\"broken\"><size>1,1</sz></object>\n"
                       "</resource>\n"},
      {"pic.png", PngOf(7, 5)},
  });
  RegisterEmbeddedResource("pvxl", "xrs", bundle.data(), bundle.size());
  RegisterFileSystemHandlers(true, true);
  InitXrcHandlers();
  wxFFile file;
  ASSERT_TRUE(LoadXrcFromResource("pvxl.xrs", &file));
  wxXmlResource* xrc = wxXmlResource::Get();

  // Loading the bundle makes the top-level names known without their content. The damage in d.xrc
  // therefore goes unnoticed so far, and the object in the XML comment is not taken for a
  // resource.
  EXPECT_TRUE(IsStillUnread("panel_a"));
  EXPECT_TRUE(IsStillUnread("menu_a"));
  EXPECT_TRUE(IsStillUnread("broken"));
  EXPECT_FALSE(xrc->GetResourceNode("commented"));

  wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "bundle");
  // Made with the default constructor, so the window itself is created only when LoadPanel fills
  // it.
  wxPanel* panel = new wxPanel;
  ASSERT_TRUE(xrc->LoadPanel(panel, frame, "panel_a"));
  auto* picture = dynamic_cast<wxStaticBitmap*>(panel->FindWindow(XRCID("picture")));
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->GetBitmap().GetSize(), wxSize(7, 5));
  EXPECT_FALSE(IsStillUnread("panel_a"));
  // A file is read as a whole: making panel_a also brought in menu_a from the same a.xrc.
  EXPECT_FALSE(IsStillUnread("menu_a"));
  std::unique_ptr<wxMenu> menu(xrc->LoadMenu("menu_a"));
  ASSERT_TRUE(menu);
  // The separator counts as an item.
  ASSERT_EQ(menu->GetMenuItemCount(), 2u);
  EXPECT_EQ(menu->FindItem(XRCID("item_a"))->GetItemLabelText(), "A <b>");
  // The same panel again, from the parsed file.
  EXPECT_TRUE(xrc->LoadPanel(frame, "panel_a"));

  // Asking for a wxMenu passes over the wxPanel of the same name in b.xrc and finds the one in
  // c.xrc. Without a class, as below, the first file in the bundle wins.
  std::unique_ptr<wxObject> shared(xrc->LoadObject(frame, "shared", "wxMenu"));
  auto* sharedMenu = dynamic_cast<wxMenu*>(shared.get());
  ASSERT_TRUE(sharedMenu);
  EXPECT_TRUE(sharedMenu->FindItem(XRCID("item_c")));
  ASSERT_TRUE(xrc->GetResourceNode("shared"));
  EXPECT_EQ(xrc->GetResourceNode("shared")->GetAttribute("class"), "wxPanel");

  LogCapture* log = new LogCapture;
  wxLog* old = wxLog::SetActiveTarget(log);
  // Only now is d.xrc parsed; the call fails and the log names the file.
  EXPECT_FALSE(xrc->LoadPanel(frame, "broken"));
  wxLog::FlushActive();
  wxLog::SetActiveTarget(old);
  EXPECT_TRUE(log->text.Contains("d.xrc")) << log->text;
  delete log;
  frame->Destroy();
}

TEST(XrcUtil, StartUpChecks) {
  EXPECT_GE(GetGtkVersion(), 300);
  EXPECT_TRUE(RequireGtkVersion(PVX_MIN_GTK_VERSION, true, nullptr));
  // A required version above the running one is refused.
  EXPECT_FALSE(RequireGtkVersion(9999, false, nullptr));
  EXPECT_TRUE(CheckSocketsAvailable(false));
}
