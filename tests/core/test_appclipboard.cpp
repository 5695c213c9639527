// Which kinds of data the clipboard holds, whether a paste can do anything,
// and copying or flattening text with the "Failed" message.
#include <gtest/gtest.h>

#include <wx/bitmap.h>
#include <wx/dataobj.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>

#include "core/appclipboard.h"
#include "filesystem/fs_test_util.h"
#include "helpers/clipboard.h"
#include "helpers/clipboard_peer.h"
#include "helpers/clipboardoffer.h"
#include "helpers/dialog_driver.h"
#include "helpers/event_pump.h"
#include "helpers/wx_test_app.h"

PVX_WX_TEST_APP();

namespace {

using pvx_test::DialogDriver;

struct Kinds {
  bool text, files, bitmap, html, metafile;
};

// Asked afresh, or as the menus ask at every idle moment (remembered until
// the clipboard changes): the program's own writes are seen at once either way.
bool g_kept = false;

Kinds Available() {
  return {IsClipboardKindAvailable(CLIPBOARD_KIND_TEXT, g_kept),
          IsClipboardKindAvailable(CLIPBOARD_KIND_FILES, g_kept),
          IsClipboardKindAvailable(CLIPBOARD_KIND_BITMAP, g_kept),
          IsClipboardKindAvailable(CLIPBOARD_KIND_HTML, g_kept),
          IsClipboardKindAvailable(CLIPBOARD_KIND_METAFILE, g_kept)};
}

class AppClipboardKinds : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override { g_kept = GetParam(); }
  void TearDown() override { g_kept = false; }
};

INSTANTIATE_TEST_SUITE_P(AskedAndKept, AppClipboardKinds, ::testing::Values(false, true));

TEST_P(AppClipboardKinds, KindsOfWhatIsOnTheClipboard) {
  // Only a file list.
  auto* files = new wxFileDataObject;
  files->AddFile("/etc/hostname");
  ASSERT_TRUE(PutOnClipboard(files, nullptr));
  Kinds k = Available();
  EXPECT_TRUE(k.files);
  EXPECT_FALSE(k.text);
  EXPECT_FALSE(k.bitmap);
  EXPECT_FALSE(CanPasteIntoPane(false, g_kept));
  EXPECT_TRUE(CanPasteIntoPane(true, g_kept));
  EXPECT_FALSE(CanPasteIntoFrame(g_kept));

  // Plain text.
  ASSERT_TRUE(SetClipboardText("hello", CLIPBOARD_TARGET_CLIPBOARD));
  k = Available();
  EXPECT_TRUE(k.text);
  EXPECT_FALSE(k.files);
  EXPECT_FALSE(k.html);
  EXPECT_TRUE(CanPasteIntoPane(false, g_kept));
  EXPECT_TRUE(CanPasteIntoFrame(g_kept));

  // HTML counts as text too.
  ASSERT_TRUE(CopyHtmlToClipboard("<b>bold</b>"));
  k = Available();
  EXPECT_TRUE(k.html);
  EXPECT_TRUE(k.text);

  // A picture.
  wxBitmap bitmap(8, 8);
  {
    wxMemoryDC dc(bitmap);
    dc.SetBackground(*wxRED_BRUSH);
    dc.Clear();
  }
  ASSERT_TRUE(SetClipboardBitmap(bitmap, CLIPBOARD_TARGET_CLIPBOARD));
  k = Available();
  EXPECT_TRUE(k.bitmap);
  EXPECT_FALSE(k.files);
  EXPECT_TRUE(CanPasteIntoFrame(g_kept));

  // Metafiles never occur here; unknown kinds are never available.
  EXPECT_FALSE(k.metafile);
  EXPECT_FALSE(IsClipboardKindAvailable(5, g_kept));
  EXPECT_FALSE(IsClipboardKindAvailable(-1, g_kept));
}

// The menus' question about another program's clipboard: it returns at
// once with what was known, runs nothing else of the program while it asks
// (an event loop of its own inside a tool bar's update once ran other event
// sources there and crashed), and follows the owner once it has answered,
// agreeing with the question a command asks.
TEST(AppClipboard, KeptKindsFollowAnotherProgramWithoutWaiting) {
  pvx_test::TempDir t;
  pvx_test::write_file(t.file("payload"), "file:///etc/hostname\r\n");
  const struct {
    const char* target;
    Kinds kinds;
  } cases[] = {
      // text, files, bitmap, html, metafile
      {"UTF8_STRING", {true, false, false, false, false}},
      {"STRING", {true, false, false, false, false}},
      {"text/html", {true, false, false, true, false}},
      {"text/uri-list", {false, true, false, false, false}},
      {"x-special/gnome-copied-files", {false, true, false, false, false}},
      {"image/png", {false, false, true, false, false}},
      {"application/x-unknown", {false, false, false, false, false}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.target);
    pvx_test::PeerOwner peer(t.file("payload"), c.target);
    bool otherSourceRan = false;
    g_idle_add(
        [](gpointer ran) {
          *static_cast<bool*>(ran) = true;
          return G_SOURCE_REMOVE;
        },
        &otherSourceRan);
    g_kept = true;
    Available();
    CanPasteIntoPane(true, true);
    EXPECT_FALSE(otherSourceRan);
    EXPECT_TRUE(IsClipboardOfferAsked());
    EXPECT_TRUE(pvx_test::PumpUntil([] { return !IsClipboardOfferAsked(); }, 10000));
    const Kinds kept = Available();
    g_kept = false;
    const Kinds asked = Available();
    for (const Kinds& k : {kept, asked}) {
      EXPECT_EQ(k.text, c.kinds.text);
      EXPECT_EQ(k.files, c.kinds.files);
      EXPECT_EQ(k.bitmap, c.kinds.bitmap);
      EXPECT_EQ(k.html, c.kinds.html);
      EXPECT_FALSE(k.metafile);
    }
    EXPECT_EQ(CanPasteIntoPane(true, true), c.kinds.text || c.kinds.files || c.kinds.bitmap);
    EXPECT_EQ(CanPasteIntoPane(false, true), c.kinds.text || c.kinds.bitmap);
  }
}

TEST(AppClipboard, CopyAndFlattenText) {
  wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "clip");
  DialogDriver driver;
  ASSERT_TRUE(CopyTextToClipboard(frame, "line one\nline two"));
  wxString text;
  ASSERT_TRUE(GetClipboardText(&text, CLIPBOARD_TARGET_CLIPBOARD));
  EXPECT_EQ(text, "line one\nline two");

  // HTML with its plain text becomes plain text alone.
  ASSERT_TRUE(CopyHtmlToClipboard("<i>x</i>"));
  ASSERT_TRUE(IsClipboardKindAvailable(CLIPBOARD_KIND_HTML));
  ASSERT_TRUE(FlattenClipboardToText(frame));
  EXPECT_FALSE(IsClipboardKindAvailable(CLIPBOARD_KIND_HTML));
  EXPECT_TRUE(IsClipboardKindAvailable(CLIPBOARD_KIND_TEXT));
  EXPECT_TRUE(driver.messages.empty());

  // Nothing to read: the failure is said, and reported.
  auto* files = new wxFileDataObject;
  files->AddFile("/etc/hostname");
  ASSERT_TRUE(PutOnClipboard(files, nullptr));
  EXPECT_FALSE(FlattenClipboardToText(frame));
  ASSERT_EQ(driver.messages.size(), 1u);
  EXPECT_EQ(driver.messages[0], "Failed");
  EXPECT_NE(driver.messageStyles[0] & wxICON_ERROR, 0);
  frame->Destroy();
}

}  // namespace
