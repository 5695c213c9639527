// Which viewers the router offers for a file, and the choice it remembers.
#include <gtest/gtest.h>

#include <wx/mstream.h>

#include "core/services.h"
#include "viewers/viewerchoice.h"
#include "viewers/viewerdocs.h"

namespace {

// Joins the names with a bar, so one string comparison checks which entries there are, their order
// and their number; an empty list gives an empty string.
wxString Names(const ViewerChoiceList& list) { return wxJoin(GetViewerChoiceNames(list), '|'); }

}  // namespace

TEST(ViewerChoice, TheRulesOfTheTextAndHexEntries) {
  const struct {
    const char* what;
    bool isText, empty;
    int mode;
    // With skipExternal set, the external entry stays out even though a tool is given.
    bool skipExternal, textEnabled;
    // The rows with an empty tool expect no external entry; a path such as /usr/bin/my-editor
    // shows up as "my-editor (External)", without its folder.
    const char* tool;
    bool wordProbe;
    const char* expected;
  } cases[] = {
      {"empty file", true, true, VIEWER_MODE_VIEW, false, true, "", false, "Text"},
      {"text alone: no hex beside one entry", true, false, VIEWER_MODE_VIEW, false, true, "", false,
       "Text"},
      {"binary: hex", false, false, VIEWER_MODE_VIEW, false, true, "", false, "Hex"},
      {"binary in Edit: nothing", false, false, VIEWER_MODE_EDIT, false, true, "", false, ""},
      {"external editor first, then Text and Hex", true, false, VIEWER_MODE_VIEW, false, true,
       "/usr/bin/my-editor", false, "my-editor (External)|Text|Hex"},
      {"Text switched off: the editor alone", true, false, VIEWER_MODE_VIEW, false, false,
       "/usr/bin/my-editor", false, "my-editor (External)"},
      {"internal view leaves the editor out", true, false, VIEWER_MODE_VIEW, true, true,
       "/usr/bin/my-editor", false, "Text"},
      {"Edit offers no hex", true, false, VIEWER_MODE_EDIT, false, true, "/usr/bin/my-editor",
       false, "my-editor (External)|Text"},
      {"a Word document's text", false, false, VIEWER_MODE_VIEW, false, true, "", true, "Text"},
      {"binary files never go to the text editor", false, false, VIEWER_MODE_VIEW, false, true,
       "/usr/bin/my-editor", false, "Hex"},
  };
  for (const auto& c : cases) {
    ViewerChoiceFacts facts;
    facts.isText = c.isText;
    facts.isEmpty = c.empty;
    facts.mode = c.mode;
    facts.skipExternal = c.skipExternal;
    facts.textEntryEnabled = c.textEnabled;
    facts.textTool = c.tool;
    ViewerChoiceList probed;
    // The probe is all that sets this row apart from "binary: hex": the other facts are equal, yet
    // the list must be Text instead of Hex.
    if (c.wordProbe) {
      ViewerChoice word;
      word.name = GetViewerKindName(VIEWER_KIND_TEXT);
      word.kind = VIEWER_KIND_TEXT;
      // The choice owns the stream from here on. The stream reads the literal in place without
      // copying it, which works because a literal lives as long as the program.
      word.data.reset(new wxMemoryInputStream("x", 1));
      probed.push_back(std::move(word));
    }
    const ViewerChoiceList list = CollectViewerChoices(facts, std::move(probed));
    EXPECT_EQ(Names(list), c.expected) << c.what;
    if (c.wordProbe) {
      // Stops here on a wrong count, since indexing an empty list below would be undefined.
      ASSERT_EQ(list.size(), 1u);
      // The name check alone would also pass for a Text entry built afresh without the probe's
      // stream.
      EXPECT_NE(list[0].data, nullptr) << "the probe's text goes with its entry";
    }
  }
}

// The pick is remembered per lower-case extension and per mode group (View,
// or Edit and Open).
TEST(ViewerChoice, RemembersThePickPerExtensionAndMode) {
  // The picks live outside any object of this test, so they are cleared first; otherwise an
  // earlier pick could spoil the expected -1.
  ForgetViewerChoices();
  EXPECT_EQ(GetRememberedViewerChoice("xml", VIEWER_MODE_VIEW), -1);
  RememberViewerChoice("XML", VIEWER_MODE_VIEW, 1);
  EXPECT_EQ(GetRememberedViewerChoice("xml", VIEWER_MODE_VIEW), 1);
  EXPECT_EQ(GetRememberedViewerChoice("xml", VIEWER_MODE_EDIT), -1);
  // Stored under Open and read back under Edit. The value differs from View's 1, so an overwritten
  // View pick would show up below.
  RememberViewerChoice("xml", VIEWER_MODE_OPEN, 2);
  EXPECT_EQ(GetRememberedViewerChoice("xml", VIEWER_MODE_EDIT), 2);
  EXPECT_EQ(GetRememberedViewerChoice("xml", VIEWER_MODE_VIEW), 1);
  ForgetViewerChoices();
  EXPECT_EQ(GetRememberedViewerChoice("xml", VIEWER_MODE_VIEW), -1);
}

TEST(ViewerChoice, KindLabels) {
  // The flag sets the case of the second word: "Text Viewer" with true, "Hex viewer" with false.
  EXPECT_EQ(GetViewerKindLabel(VIEWER_KIND_TEXT, true), "Text Viewer");
  EXPECT_EQ(GetViewerKindLabel(VIEWER_KIND_HEX, false), "Hex viewer");
  EXPECT_EQ(GetEditorKindLabel(VIEWER_KIND_TEXT, true), "Text Editor");
}
