#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/control.h>
#include <wx/dcclient.h>
#include <wx/frame.h>
#include <wx/panel.h>

#include "helpers/cachedlook.h"
#include "wx_test_app.h"

PVX_WX_TEST_APP();

namespace {

// Stands in for the toolkit's style: counts how often it is asked and
// answers with whatever look the test gives it (a theme that changes).
class CCountingControl : public wxControl {
 public:
  CCountingControl(wxWindow* parent) : wxControl(parent, wxID_ANY) {}
  wxVisualAttributes GetDefaultAttributes() const override {
    ++asked;
    return look;
  }
  mutable int asked = 0;
  wxVisualAttributes look;
};

using CLookControl = CCachedLook<CCountingControl>;

wxVisualAttributes MakeLook(int pointSize, const wxColour& text, const wxColour& back) {
  wxVisualAttributes look;
  look.font = wxFont(wxFontInfo(pointSize).Family(wxFONTFAMILY_SWISS));
  look.colFg = text;
  look.colBg = back;
  return look;
}

struct CachedLookTest : ::testing::Test {
  wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "look", wxPoint(0, 0), wxSize(300, 200));
  wxPanel* first = new wxPanel(frame);
  wxPanel* second = new wxPanel(frame);
  CLookControl* control = new CLookControl(first);
  CachedLookTest() { control->look = MakeLook(10, *wxBLACK, *wxWHITE); }
  ~CachedLookTest() override { frame->Destroy(); }
};

}  // namespace

TEST_F(CachedLookTest, DrawingContextsAskTheStyleOnce) {
  control->asked = 0;
  for (int i = 0; i < 5; ++i) {
    wxClientDC dc(control);
    EXPECT_EQ(dc.GetFont().GetPointSize(), 10);
    EXPECT_EQ(dc.GetTextForeground(), *wxBLACK);
    EXPECT_GT(dc.GetTextExtent("Yy").y, 0);
  }
  EXPECT_EQ(control->GetFont().GetPointSize(), 10);
  EXPECT_EQ(control->GetBackgroundColour(), *wxWHITE);
  EXPECT_EQ(control->asked, 1);
}

// Whatever can change the look makes the next drawing context see the new
// one; a kept look that outlived a theme change would draw in the old font.
TEST_F(CachedLookTest, TheLookIsAskedAgainAfterWhatChangesIt) {
  struct Case {
    std::string name;
    std::function<void(CachedLookTest&)> change;
    // The own setting undone again, so that the default shows.
    std::function<void(CachedLookTest&)> undo;
  };
  const std::vector<Case> cases = {
      {"theme change reaching the frame",
       [](CachedLookTest& t) {
         wxSysColourChangedEvent event;
         event.SetEventObject(t.frame);
         t.frame->GetEventHandler()->ProcessEvent(event);
       },
       nullptr},
      {"own font set", [](CachedLookTest& t) { t.control->SetFont(wxFontInfo(20)); },
       [](CachedLookTest& t) { t.control->SetFont(wxNullFont); }},
      {"own text colour set", [](CachedLookTest& t) { t.control->SetForegroundColour(*wxRED); },
       [](CachedLookTest& t) { t.control->SetForegroundColour(wxNullColour); }},
      {"own background set", [](CachedLookTest& t) { t.control->SetBackgroundColour(*wxBLUE); },
       [](CachedLookTest& t) { t.control->SetBackgroundColour(wxNullColour); }},
      {"moved to another parent",
       [](CachedLookTest& t) {
         t.control->Reparent(t.control->GetParent() == t.first ? t.second : t.first);
       },
       nullptr},
  };
  int size = 10;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    { wxClientDC dc(control); }  // the look is known
    size += 2;
    const wxColour text(size, 0, 0), back(0, 0, size);
    control->look = MakeLook(size, text, back);
    c.change(*this);
    if (c.undo) c.undo(*this);
    wxClientDC dc(control);
    EXPECT_EQ(dc.GetFont().GetPointSize(), size);
    EXPECT_EQ(dc.GetTextForeground(), text);
    EXPECT_EQ(control->GetBackgroundColour(), back);
  }
}
