// The folder and program buttons under the test's display, with the XDG
// folders in a temporary home: which known folders can be chosen, a chosen
// folder written into the field with the configured separator, the source
// filter, the programs menu and a cancelled file-type choice.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/panel.h>
#include <wx/textctrl.h>
#include <wx/xrc/xmlres.h>

#include "core/browserbuttons.h"
#include "core/options.h"
#include "filesystem/fs_test_util.h"
#include "helpers/modal_answer.h"
#include "helpers/popup_driver.h"
#include "helpers/stdpaths.h"
#include "helpers/wx_test_app.h"
#include "helpers/xrcutil.h"
#include "support/source_tree.h"

PVX_WX_TEST_APP();

namespace {

using pvx_test::TempDir;

// GLib reads the user's folders once: they point into one temporary home
// from before the toolkit starts. "Docs" exists, the desktop does not.
struct Home {
  Home() {
    setenv("HOME", dir.path().c_str(), 1);
    setenv("XDG_CONFIG_HOME", dir.file(".config").c_str(), 1);
    wxFileName::Mkdir(wxString::FromUTF8(dir.file(".config")), 0700, wxPATH_MKDIR_FULL);
    wxFileName::Mkdir(wxString::FromUTF8(dir.file("Docs")), 0700, wxPATH_MKDIR_FULL);
    pvx_test::write_file(dir.file(".config/user-dirs.dirs"),
                         "XDG_DOCUMENTS_DIR=\"$HOME/Docs\"\nXDG_DESKTOP_DIR=\"$HOME/NoDesk\"\n");
  }
  TempDir dir;
};
PVX_TEST_FIXTURE(Home, g_home);

int MenuId(int n) { return XrcIdFromPattern("menu%d", n); }

class BrowserButtons : public ::testing::Test {
 protected:
  void SetUp() override {
    ReserveCommandRanges();
    static bool loaded = false;
    if (!loaded) {
      wxXmlResource::Get()->InitAllHandlers();
      ASSERT_TRUE(wxXmlResource::Get()->Load(pvx_test::source_path("resources/xrc/menus.xrc")));
      loaded = true;
    }
    options_.reset(CreateOptions());
    frame_ = new wxFrame(nullptr, wxID_ANY, "dialog", wxDefaultPosition, wxSize(400, 200));
    text_ = new wxTextCtrl(frame_, wxID_ANY, "typed", wxPoint(0, 0), wxSize(200, 30));
    frame_->Show();
  }
  void TearDown() override { frame_->Destroy(); }

  template <class Button>
  Button* MakeButton() {
    Button* button = new Button;
    button->Create(frame_, wxID_ANY, wxBitmap(16, 16), wxPoint(210, 0));
    return button;
  }
  // Chooses the command in the button's menu as a click would.
  void Choose(CBrowserButton* button, int id) {
    pvx_test::PopupDriver driver(button, [id](wxMenu*) { return id; });
    button->ShowMenu();
    EXPECT_EQ(driver.opened, 1);
  }

  std::unique_ptr<COptions> options_;
  wxFrame* frame_ = nullptr;
  wxTextCtrl* text_ = nullptr;
};

TEST_F(BrowserButtons, WhichKnownFoldersCanBeChosen) {
  struct Case {
    int index;
    bool available;
  } cases[] = {
      {0, true},    // network: always
      {19, true},   // downloads: always, even with no folder set
      {1, true},    // documents: exists
      {6, false},   // desktop: set but missing
      {3, false},   // no counterpart here
      {14, false},  // no plug-in folder set
  };
  for (const Case& c : cases)
    EXPECT_EQ(IsKnownFolderAvailable(c.index, options_.get()), c.available) << c.index;
  options_->pluginFolder = wxString::FromUTF8(g_home->dir.path());
  EXPECT_TRUE(IsKnownFolderAvailable(14, options_.get()));

  // The same answers reach the menu through its update events.
  CBrowserButton* button = MakeButton<CBrowserButton>();
  ASSERT_NE(button->GetMenu(), nullptr);
  button->PushEventHandler(new CBrowserMenu(frame_, text_, nullptr, options_.get()));
  button->GetMenu()->UpdateUI(button->GetEventHandler());
  EXPECT_TRUE(button->GetMenu()->IsEnabled(MenuId(0)));
  EXPECT_TRUE(button->GetMenu()->IsEnabled(MenuId(1)));
  EXPECT_FALSE(button->GetMenu()->IsEnabled(MenuId(6)));
  EXPECT_FALSE(button->GetMenu()->IsEnabled(MenuId(3)));
  button->PopEventHandler(true);
}

TEST_F(BrowserButtons, ChosenFolderGoesIntoTheFieldWithTheSeparator) {
  CBrowserButton* button = MakeButton<CBrowserButton>();
  button->PushEventHandler(new CBrowserMenu(frame_, text_, nullptr, options_.get()));
  Choose(button, MenuId(1));
  EXPECT_EQ(text_->GetValue(), wxString::FromUTF8(g_home->dir.file("Docs")));
  wxYield();
  EXPECT_EQ(wxWindow::FindFocus(), text_);

  // A folder this system does not have leaves the field alone.
  text_->SetValue("typed");
  Choose(button, MenuId(3));
  EXPECT_EQ(text_->GetValue(), "typed");
  button->PopEventHandler(true);

  options_->separator = '\\';
  button->PushEventHandler(new CBrowserMenu(frame_, text_, nullptr, options_.get()));
  Choose(button, MenuId(1));
  wxString expected = wxString::FromUTF8(g_home->dir.file("Docs"));
  expected.Replace("/", "\\");
  EXPECT_EQ(text_->GetValue(), expected);
  button->PopEventHandler(true);

  // With a source window, commands from anything else are not taken.
  text_->SetValue("typed");
  button->PushEventHandler(new CBrowserMenu(frame_, text_, frame_, options_.get()));
  Choose(button, MenuId(1));
  EXPECT_EQ(text_->GetValue(), "typed");
  button->PopEventHandler(true);
}

TEST_F(BrowserButtons, ProgramsMenu) {
  CAppButton* button = MakeButton<CAppButton>();
  ASSERT_NE(button->GetMenu(), nullptr);
  EXPECT_EQ(button->GetMenu()->GetLabel(MenuId(3)), "Plenavox");
  button->PushEventHandler(new CAppMenu(frame_, text_, nullptr, options_.get()));
  Choose(button, MenuId(3));
  EXPECT_EQ(text_->GetValue(), GetStandardFolder(STD_FOLDER_EXECUTABLE, false).GetFullPath());

  // No registry editor here, and a cancelled file-type choice: unchanged.
  text_->SetValue("typed");
  Choose(button, MenuId(1));
  EXPECT_EQ(text_->GetValue(), "typed");
  {
    pvx_test::ModalAnswer cancel(wxID_CANCEL);
    Choose(button, MenuId(4));
    EXPECT_EQ(cancel.count, 1);
  }
  EXPECT_EQ(text_->GetValue(), "typed");
  button->PopEventHandler(true);
}

TEST_F(BrowserButtons, TheResourceLoaderMakesBothButtons) {
  TempDir dir;
  const std::string file = dir.file("buttons.xrc");
  pvx_test::write_file(
      file,
      "<?xml version=\"1.0\"?>\n<resource>\n<object class=\"wxPanel\" name=\"browser_panel\">\n"
      "<object class=\"wxBitmapButton\" subclass=\"CBrowserButton\" name=\"folders\">"
      "<bitmap stock_id=\"wxART_FOLDER\"/></object>\n"
      "<object class=\"wxBitmapButton\" subclass=\"CAppButton\" name=\"programs\">"
      "<bitmap stock_id=\"wxART_EXECUTABLE_FILE\"/></object>\n"
      "</object>\n</resource>\n");
  ASSERT_TRUE(wxXmlResource::Get()->Load(wxString::FromUTF8(file)));
  wxPanel* panel = wxXmlResource::Get()->LoadPanel(frame_, "browser_panel");
  ASSERT_NE(panel, nullptr);
  CBrowserButton* folders = dynamic_cast<CBrowserButton*>(panel->FindWindow(XRCID("folders")));
  CAppButton* programs = dynamic_cast<CAppButton*>(panel->FindWindow(XRCID("programs")));
  ASSERT_NE(folders, nullptr);
  ASSERT_NE(programs, nullptr);
  ASSERT_NE(folders->GetMenu(), nullptr);
  EXPECT_NE(folders->GetMenu()->FindItem(MenuId(19)), nullptr);
  EXPECT_EQ(programs->GetMenu()->GetLabel(MenuId(3)), "Plenavox");
  folders->UpdateBitmap();
  EXPECT_TRUE(folders->GetBitmapDisabled().IsOk());
  wxXmlResource::Get()->Unload(wxString::FromUTF8(file));
}

}  // namespace
