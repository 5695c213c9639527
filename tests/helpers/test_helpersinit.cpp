/*
 * Checks that the helper classes are known to the toolkit's run-time class system under the names
 * and bases listed in a table, and that XRC can build them from those names. The first test
 * compares registered records with the table and feeds in false records to see each failure
 * reported. The second loads a small resource and looks at the real types of the windows made.
 */
#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/html/htmlwin.h>
#include <wx/panel.h>
#include <wx/xrc/xmlres.h>

#include "../filesystem/fs_test_util.h"
#include "helpers/dialogbase.h"
#include "helpers/helpersinit.h"
#include "helpers/updateinfo.h"
#include "wx_test_app.h"

PVX_WX_TEST_APP();

// Every class record that is registered names the base of the table and is
// creatable by name when XRC resources are to name it.
TEST(HelpersInit, RegisteredClassRecordsMatchTheTable) {
  RegisterHelperClasses();
  for (const HelperClassRecord& record : kHelperClassRecords) {
    const HelperClassRecordState state = CheckHelperClassRecord(record);
    // A missing record is accepted here, as a table entry need not be registered in this program.
    // A wrong base or a class that cannot be created fails.
    EXPECT_TRUE(state == CLASS_RECORD_OK || state == CLASS_RECORD_MISSING) << record.name;
  }
  for (const char* present : {"wxTransferPanel", "wxUpdateHtmlWindow", "wxHtmlWindowLink",
                              "wxDocumentEx", "wxViewEx", "wxDocTemplateEx", "wxImageDocument",
                              "wxTextDocument", "wxTextView", "wxDocManagerEx", "wxListCtrlView"}) {
    // Without this flag a name absent from the table would pass unnoticed, since the inner loop
    // would simply find nothing to check.
    bool found = false;
    for (const HelperClassRecord& record : kHelperClassRecords)
      if (wxString(record.name) == present) {
        found = true;
        EXPECT_EQ(CheckHelperClassRecord(record), CLASS_RECORD_OK) << present;
      }
    EXPECT_TRUE(found) << present;
  }
  const HelperClassRecord wrong = {"wxTransferPanel", "wxDialog", true, nullptr};
  EXPECT_EQ(CheckHelperClassRecord(wrong), CLASS_RECORD_WRONG_BASE);
  const HelperClassRecord none = {"wxNoSuchClassHere", "wxPanel", true, nullptr};
  EXPECT_EQ(CheckHelperClassRecord(none), CLASS_RECORD_MISSING);
  // The base is right this time, but the record asks for a class that can be created by name,
  // which wxViewEx is not.
  const HelperClassRecord abstract = {"wxViewEx", "wxView", true, nullptr};
  EXPECT_EQ(CheckHelperClassRecord(abstract), CLASS_RECORD_NOT_CREATABLE);
}

TEST(HelpersInit, XrcCreatesTheLibrarysClassesByName) {
  pvx_test::TempDir dir;
  const std::string file = dir.file("classes.xrc");
  pvx_test::write_file(
      file,
      "<?xml version=\"1.0\"?><resource>"
      "<object class=\"wxPanel\" name=\"classes\">"
      "<object class=\"wxPanel\" name=\"transfer\" subclass=\"wxTransferPanel\"/>"
      "<object class=\"wxHtmlWindow\" name=\"link\" subclass=\"wxHtmlWindowLink\"/>"
      "<object class=\"wxHtmlWindow\" name=\"update\" subclass=\"wxUpdateHtmlWindow\"/>"
      "</object></resource>");
  // The handlers turn the XML elements into windows, so they have to be in place before the panel
  // is loaded.
  wxXmlResource::Get()->InitAllHandlers();
  ASSERT_TRUE(wxXmlResource::Get()->Load(file));
  auto* frame = new wxFrame(nullptr, wxID_ANY, "t");
  wxPanel* panel = wxXmlResource::Get()->LoadPanel(frame, "classes");
  ASSERT_NE(panel, nullptr);
  // The cast gives null if XRC fell back to the plain class and ignored the subclass attribute, so
  // it proves more than finding the window by name.
  EXPECT_TRUE(wxDynamicCast(panel->FindWindow("transfer"), wxTransferPanel));
  EXPECT_TRUE(wxDynamicCast(panel->FindWindow("link"), wxHtmlWindowLink));
  EXPECT_TRUE(wxDynamicCast(panel->FindWindow("update"), wxUpdateHtmlWindow));
  frame->Destroy();
  // The resource object is shared by the whole program, so the file is taken out again under the
  // name it was loaded with, before its folder goes away.
  wxXmlResource::Get()->Unload(file);
}
