// File > Open in the multiple-document window when no two-pane child is
// active: the file opens in a frame of its own, the viewer inside it; a file
// that cannot be opened leaves no frame behind and asks nothing.
#include <wx/filehistory.h>

#include "app/mdiframe.h"
#include "core/services.h"
#include "helpers/dialog_driver.h"
#include "viewers/docmanager.h"
#include "viewers/textwindow.h"
#include "viewers_fixture.h"

PVX_WX_TEST_APP();

using namespace viewers_test;

namespace {

class MdiViewerTest : public ViewersFixture {
 protected:
  // The viewer frames among the window's children.
  static std::vector<ViewerMDIChildFrame*> ViewerFrames(CMDIFrame* frame) {
    std::vector<ViewerMDIChildFrame*> found;
    std::function<void(wxWindow*)> walk = [&](wxWindow* window) {
      for (wxWindow* child : window->GetChildren()) {
        if (auto* viewer = dynamic_cast<ViewerMDIChildFrame*>(child))
          if (!viewer->IsBeingDeleted()) found.push_back(viewer);
        walk(child);
      }
    };
    walk(frame);
    return found;
  }
};

TEST_F(MdiViewerTest, WindowWithoutPanesOpensTheFileInAFrameOfItsOwn) {
  CMDIFrame* frame = MakeMdi(false);
  module_->SetMainWindow(frame);
  ASSERT_EQ(module_->GetActiveTwoPanes(), nullptr);
  pvx_test::DialogDriver driver;  // any question would be recorded, not shown

  wxDocument* document = OpenDocumentInViewer(frame, wxString::FromUTF8(root_ + "/a.txt"));
  ASSERT_NE(document, nullptr);
  EXPECT_TRUE(driver.messages.empty());
  std::vector<ViewerMDIChildFrame*> frames = ViewerFrames(frame);
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_EQ(frames[0]->GetViewerDocument(), document);
  EXPECT_NE(frames[0]->GetMenuBar(), nullptr);
  EXPECT_EQ(document->GetFilename(), wxString::FromUTF8(root_ + "/a.txt"));
  // The viewer lives in that frame.
  bool textInside = false;
  std::function<void(wxWindow*)> walk = [&](wxWindow* window) {
    for (wxWindow* child : window->GetChildren()) {
      if (dynamic_cast<TextWindow*>(child)) textInside = true;
      walk(child);
    }
  };
  walk(frames[0]);
  EXPECT_TRUE(textInside);

  // A file that is not there: nothing, no message, no new frame.
  EXPECT_EQ(OpenDocumentInViewer(frame, wxString::FromUTF8(root_ + "/missing.txt")), nullptr);
  Pump();
  EXPECT_EQ(driver.shown, 0);
  EXPECT_TRUE(driver.messages.empty());
  EXPECT_EQ(ViewerFrames(frame).size(), 1u);

  // Closing the frame closes its document.
  frames[0]->Close();
  Pump();
  EXPECT_TRUE(ViewerFrames(frame).empty());
  EXPECT_EQ(manager_->GetDocuments().IndexOf(document), wxNOT_FOUND);
  module_->SetMainWindow(nullptr);
}

// Open Recent in the viewer's frame opens the entry of the viewer's own
// list that was picked, not the entry at that place in the document
// manager's list, which the parent frame would have taken.
TEST_F(MdiViewerTest, OpenRecentOpensThePickedEntryOfTheViewersOwnList) {
  CMDIFrame* frame = MakeMdi(false);
  module_->SetMainWindow(frame);
  pvx_test::DialogDriver driver;
  const wxString a = wxString::FromUTF8(root_ + "/a.txt");
  const wxString b = wxString::FromUTF8(root_ + "/b.txt");
  const wxString c = wxString::FromUTF8(root_ + "/c.txt");
  pvx_test::write_file(root_ + "/c.txt", "c");

  wxDocument* document = OpenDocumentInViewer(frame, a);
  ASSERT_NE(document, nullptr);
  std::vector<ViewerMDIChildFrame*> frames = ViewerFrames(frame);
  ASSERT_EQ(frames.size(), 1u);
  wxFileHistory* own = Service<CViewerServices>().GetTemplateHistory(document);
  ASSERT_NE(own, nullptr);
  own->AddFileToHistory(b);
  own->AddFileToHistory(c);  // c first, b second
  manager_->AddFileToHistory(c);
  manager_->AddFileToHistory(b);  // b first, c second
  ASSERT_EQ(own->GetHistoryFile(1), b);

  wxCommandEvent pick(wxEVT_MENU, wxID_FILE1 + 1);
  pick.SetEventObject(frames[0]);
  frames[0]->GetEventHandler()->ProcessEvent(pick);
  Pump();
  ASSERT_NE(frames[0]->GetViewerDocument(), nullptr);
  EXPECT_EQ(frames[0]->GetViewerDocument()->GetFilename(), b);
  EXPECT_TRUE(driver.messages.empty());

  // An entry whose file went asks, and Yes drops it from that list.
  ASSERT_EQ(own->GetHistoryFile(0), b);
  ASSERT_EQ(remove((root_ + "/c.txt").c_str()), 0);
  ASSERT_EQ(own->GetHistoryFile(1), c);
  driver.messageAnswer = wxID_YES;
  wxCommandEvent gone(wxEVT_MENU, wxID_FILE1 + 1);
  gone.SetEventObject(frames[0]);
  frames[0]->GetEventHandler()->ProcessEvent(gone);
  Pump();
  EXPECT_EQ(driver.messages.size(), 1u);
  for (size_t i = 0; i < own->GetCount(); ++i) EXPECT_NE(own->GetHistoryFile(i), c);
  EXPECT_EQ(frames[0]->GetViewerDocument()->GetFilename(), b);

  frames[0]->Close();
  Pump();
  module_->SetMainWindow(nullptr);
}

}  // namespace
