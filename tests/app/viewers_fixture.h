// The viewers in the program's main window as a test reaches them: the
// viewers and their resources registered once (and the file operations,
// whose dialog shows a viewer's file properties), their document templates on
// the test's manager, no remembered choice of viewer, the internal text
// editor on and no external one, and the keys pressed on a name in a pane.
#pragma once

#include "app/frames_fixture.h"
#include "core/options.h"
#include "core/viewerwindow.h"
#include "fileops/register.h"
#include "viewers/register.h"
#include "viewers/viewerchoice.h"
#include "viewers/viewerdocs.h"

namespace viewers_test {

using namespace frames_test;

class ViewersFixture : public FramesTest {
 protected:
  static void SetUpTestSuite() {
    FramesTest::SetUpTestSuite();
    RegisterFileOps();
    RegisterViewers();
    wxXmlResource::Get()->Load(wxString(pvx_test::source_path("resources/xrc/viewers.xrc")));
  }

  void SetUp() override {
    FramesTest::SetUp();
    PrepareViewers();
  }

  // The viewers' templates on the manager the test uses now, and the
  // choices that would make a test depend on an earlier one or on the
  // machine's tools forgotten.
  void PrepareViewers() {
    RegisterViewerDocTemplates(manager_);
    ForgetViewerChoices();
    GetOptions()->viewerEnable[VIEWER_EDITOR] = 1;
    GetOptions()->tools[TOOL_TEXT_EDITOR].enable = 0;
  }

  // The main window on the test's folder, its left pane active and focused.
  CSDIFrame* Open() {
    CSDIFrame* frame = MakeSdi();
    frame->SetSize(900, 600);
    pane_ = ActivateLeft(frame);
    pane_->Reread(true);
    Pump();
    return frame;
  }

  // Puts the cursor on the name and presses the key in the pane.
  void PressOn(const wxString& name, int key, int modifiers = wxMOD_NONE) {
    ASSERT_TRUE(pane_->SelectItemByName(name)) << name;
    pane_->GetViewWindow()->SetFocus();
    ASSERT_TRUE(PumpUntil([&] { return wxWindow::FindFocus() == pane_->GetViewWindow(); }));
    pvx_test::PressKey(key, modifiers);
  }

  // The viewer of that kind the frame shows, once it shows one; null when
  // none comes or it is of another kind.
  template <class T>
  T* Shown(CSDIFrame* frame) {
    if (!PumpUntil([&] { return frame->HasViewer(); })) return nullptr;
    return dynamic_cast<T*>(frame->GetViewerPanel()->GetViewer());
  }

  // The viewer's keys have the focus (the window or a window inside it).
  static bool ViewerHasFocus(wxViewerWindow* viewer) {
    wxWindow* window = viewer->GetWindow();
    wxWindow* focus = wxWindow::FindFocus();
    return focus && (focus == window || window->IsDescendant(focus));
  }

  CPane* pane_ = nullptr;
};

}  // namespace viewers_test
