// File > Open in the multiple-document window when no two-pane child is
// active: the file opens in a frame of its own, the viewer inside it; a file
// that cannot be opened leaves no frame behind and asks nothing.
#include "app/mdiframe.h"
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

}  // namespace
