// Every dialog behind a pane command, opened the way a user opens it (its key,
// or the menu command where the command has no key), worked with the keyboard
// alone: Tab reaches each of its controls in turn, Escape ends it and nothing
// on the disk changes. Its controls get at least the size they ask for, so no
// label is cut, and a picture of each is kept.
#include <sys/stat.h>

#include <map>
#include <set>

#include <wx/checkbox.h>
#include <wx/radiobox.h>
#include <wx/radiobut.h>
#include <wx/uiaction.h>

#include "helpers/closing_key.h"
#include "panecmds_fixture.h"
#include "support/gio_caches.h"
#include "support/window_picture.h"

PVX_WX_TEST_APP();
// The properties and drive dialogs ask GIO for types and volumes: its caches
// load before our code runs.
PVX_TEST_ENVIRONMENT(pvx_test::GioCachesEnvironment);

using namespace panecmds_test;

namespace {

// Windows the keyboard can stop at, outermost first: a panel that hands the
// focus on is looked into, a control is one stop however many windows it is
// made of.
void CollectStops(wxWindow* window, std::vector<wxWindow*>& stops) {
  for (wxWindow* child : window->GetChildren()) {
    if (child->IsTopLevel() || !child->IsShownOnScreen() || !child->IsEnabled()) continue;
    if (child->AcceptsFocusFromKeyboard() && !child->IsKindOf(wxCLASSINFO(wxPanel))) {
      stops.push_back(child);
      continue;
    }
    CollectStops(child, stops);
  }
}

wxString Describe(wxWindow* window) {
  wxString text = window->GetClassInfo()->GetClassName();
  text << " \"" << window->GetName() << "\"";
  if (!window->GetLabel().empty()) text << " '" << window->GetLabel() << "'";
  return text;
}

// Labels and buttons given less room than they ask for, or reaching out of
// the dialog's client area.
void CollectCut(wxDialog* dialog, wxWindow* window, std::vector<wxString>& cut) {
  const wxRect client(dialog->GetClientAreaOrigin() + dialog->GetScreenPosition(), dialog->GetClientSize());
  for (wxWindow* child : window->GetChildren()) {
    if (child->IsTopLevel() || !child->IsShownOnScreen()) continue;
    const bool labelled = child->IsKindOf(wxCLASSINFO(wxStaticText)) || child->IsKindOf(wxCLASSINFO(wxButton)) ||
                          child->IsKindOf(wxCLASSINFO(wxCheckBox)) ||
                          child->IsKindOf(wxCLASSINFO(wxRadioButton)) ||
                          child->IsKindOf(wxCLASSINFO(wxRadioBox));
    const wxSize size = child->GetSize(), best = child->GetBestSize();
    if (labelled && !child->GetLabel().empty() && (size.x < best.x || size.y < best.y))
      cut.push_back(Describe(child) + wxString::Format(" %dx%d < %dx%d", size.x, size.y, best.x, best.y));
    const wxRect rect = child->GetScreenRect();
    if (rect.width > 0 && rect.height > 0 && !client.Contains(rect))
      cut.push_back(Describe(child) + " outside the dialog");
    CollectCut(dialog, child, cut);
  }
}

struct Walk {
  wxString title;
  std::vector<wxString> unreached;  // controls Tab never stopped at
  std::vector<wxString> cut;
  size_t stops = 0;
};

// Presses Tab round the dialog twice over, noting where the focus goes,
// keeps its picture, then ends it with Escape.
DialogDriver::Action WalkAndEscape(Walk* walk, const std::string& picture, bool* missed) {
  return [walk, picture, missed](wxDialog* dialog) {
    walk->title = dialog->GetTitle();
    if (!picture.empty()) pvx_test::SaveWindowPicture(dialog, picture);
    CollectCut(dialog, dialog, walk->cut);
    std::vector<wxWindow*> stops;
    CollectStops(dialog, stops);
    walk->stops = stops.size();
    std::set<wxWindow*> reached;
    if (wxWindow* focus = wxWindow::FindFocus()) reached.insert(focus);
    for (size_t i = 0; i < 2 * stops.size() + 2; ++i) {
      pvx_test::PressKey(WXK_TAB);
      if (wxWindow* focus = wxWindow::FindFocus()) reached.insert(focus);
    }
    // A group of radio buttons is one stop: the arrow keys and the
    // mnemonics choose within it.
    auto sameGroup = [](wxWindow* a, wxWindow* b) {
      return a->IsKindOf(wxCLASSINFO(wxRadioButton)) && b->IsKindOf(wxCLASSINFO(wxRadioButton)) &&
             a->GetParent() == b->GetParent();
    };
    for (wxWindow* stop : stops) {
      bool found = false;
      for (wxWindow* focus : reached)
        found = found || focus == stop || stop->IsDescendant(focus) || sameGroup(focus, stop);
      if (!found) walk->unreached.push_back(Describe(stop));
    }
    pvx_test::TypeClosingKey(dialog, WXK_ESCAPE, wxMOD_NONE, missed);
  };
}

// What a user could see change: every entry's name, kind, permissions,
// size and modification time.
std::map<std::string, std::string> Snapshot(const std::string& root) {
  std::map<std::string, std::string> facts;
  for (const auto& [name, bytes] : pvx_test::read_tree(root)) {
    struct stat st {};
    lstat((root + "/" + name).c_str(), &st);
    facts[name] = std::to_string(st.st_mode) + " " + std::to_string(st.st_size) + " " +
                  std::to_string(st.st_mtime) + " " + std::to_string(bytes.size());
  }
  return facts;
}

struct Opening {
  const char* name;
  const char* picture;   // empty: another test keeps this dialog's picture
  int key;               // 0: the menu command below
  int modifiers;
  const char* command;
  const char* title;     // the start of the dialog's title
};

class DialogKeysTest : public PaneCmdsFixture, public ::testing::WithParamInterface<Opening> {
 protected:
  static void SetUpTestSuite() {
    PaneCmdsFixture::SetUpTestSuite();
    ASSERT_TRUE(wxXmlResource::Get()->Load(pvx_test::source_path("resources/xrc/infodialogs.xrc")));
  }
};

// The command's dialog, on the file "notes.txt" under the cursor.
TEST_P(DialogKeysTest, WorksWithTheKeyboardAlone) {
  const Opening& opening = GetParam();
  pvx_test::write_file(L("notes.txt"), "some notes\n");
  mkdir(L("sub").c_str(), 0755);
  Open();
  const auto before = Snapshot(left_);
  ASSERT_TRUE(pane_->SelectItemByName("notes.txt"));
  Focus(pane_);
  DialogDriver driver;
  Walk walk;
  bool missed = false;
  driver.Then(WalkAndEscape(&walk, opening.picture, &missed));
  if (opening.key) {
    pvx_test::PressKey(opening.key, opening.modifiers);
    frames_test::Pump();
  } else {
    Command(opening.command);
  }
  ASSERT_EQ(driver.shown, 1);
  EXPECT_TRUE(driver.messages.empty()) << driver.messages[0];
  EXPECT_FALSE(missed) << "Escape did not end " << walk.title;
  EXPECT_TRUE(walk.title.StartsWith(wxString::FromUTF8(opening.title))) << walk.title;
  EXPECT_GT(walk.stops, 1u) << walk.title;
  for (const wxString& control : walk.unreached) ADD_FAILURE() << walk.title << ": Tab never reaches " << control;
  for (const wxString& control : walk.cut) ADD_FAILURE() << walk.title << ": " << control;
  EXPECT_EQ(Snapshot(left_), before) << walk.title;
}

const Opening kOpenings[] = {
    {"Properties_AltEnter", "", WXK_RETURN, wxMOD_ALT, nullptr, "notes.txt"},
    {"Volume_CtrlL", "", 'L', wxMOD_CONTROL, nullptr, ""},
    {"Drive_AltF1", "", WXK_F1, wxMOD_ALT, nullptr, "Select Drive"},
    {"NewFolder_F7", "new-folder.png", WXK_F7, wxMOD_NONE, nullptr, ""},
    {"Filter_KeypadPlus", "filter.png", WXK_NUMPAD_ADD, wxMOD_NONE, nullptr, "Select files"},
    {"Menu_dir", "dir-listing.png", 0, 0, "dir", "Dir"},
    {"Menu_touch", "touch.png", 0, 0, "touch", "Touch"},
    {"Menu_change_case", "change-case.png", 0, 0, "change_case", "Change case"},
    {"Menu_change_len", "length.png", 0, 0, "change_len", "New file length"},
    {"Menu_mkfile_zero", "zero-filled.png", 0, 0, "mkfile_zero", "Create zero-filled file"},
    {"Menu_checksum_crc", "checksum.png", 0, 0, "checksum_crc", ""},
    {"Menu_disk_label", "volume-label.png", 0, 0, "disk_label", ""},
    {"Menu_cmd_find_path", "search-path.png", 0, 0, "cmd_find_path", ""},
};

std::string OpeningName(const ::testing::TestParamInfo<Opening>& info) {
  return info.param.name;
}

INSTANTIATE_TEST_SUITE_P(Commands, DialogKeysTest, ::testing::ValuesIn(kOpenings), OpeningName);

}  // namespace
