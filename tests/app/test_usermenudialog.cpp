// The user menu as a user reaches it: F12 in a pane whose folder holds a
// user-menu file opens that menu. The title names the file, with "*" once
// the list differs from it; each entry shows the icon of its file, and the
// icon moves with the entry; Escape leaves the file as it was, OK writes it.
#include <wx/image.h>
#include <wx/imaglist.h>
#include <wx/listctrl.h>

#include "core/usermenu.h"
#include "helpers/event_pump.h"
#include "helpers/closing_key.h"
#include "panecmds_fixture.h"
#include "settings/register.h"
#include "settings/userpanel.h"
#include "support/window_picture.h"

PVX_WX_TEST_APP();

using namespace panecmds_test;

namespace {

class UserMenuDialogTest : public PaneCmdsFixture {
 protected:
  static void SetUpTestSuite() {
    PaneCmdsFixture::SetUpTestSuite();
    RegisterSettings();
    wxXmlResource::Get()->Load(pvx_test::source_path("resources/xrc/settings.xrc"));
  }

  void F12() {
    Focus(pane_);
    pvx_test::PressKey(WXK_F12);
    frames_test::Pump();
  }
};

UserMenuItem Entry(const wxString& name, const std::string& file) {
  UserMenuItem item;
  item.name = name;
  item.file = wxString::FromUTF8(file);
  return item;
}

// The colour in the middle of the icon a row shows; black while none.
wxColour RowIconColour(CUserPanel* page, long row) {
  wxImageList* images = page->GetList()->GetImageList(wxIMAGE_LIST_SMALL);
  const int index = page->GetItemImage(row);
  if (!images || index < 0 || index >= images->GetImageCount()) return *wxBLACK;
  const wxImage image = images->GetBitmap(index).ConvertToImage();
  const int x = image.GetWidth() / 2, y = image.GetHeight() / 2;
  if (image.HasAlpha() && image.GetAlpha(x, y) == 0) return *wxBLACK;
  return wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
}

// Red, give or take what the icon's scaling does to it.
bool IsRed(const wxColour& colour) {
  return colour.Red() > 200 && colour.Green() < 60 && colour.Blue() < 60;
}

TEST_F(UserMenuDialogTest, F12ShowsTheFoldersMenuWithIconsAndMarksChanges) {
  // A red icon file is the file of the first entry: its icon is that picture.
  const std::string picture = L("red.ico");
  wxImage red(32, 32);
  red.SetRGB(wxRect(0, 0, 32, 32), 255, 0, 0);
  ASSERT_TRUE(red.SaveFile(wxString::FromUTF8(picture), wxBITMAP_TYPE_ICO));
  const std::string file = L(kUserMenuFileName);
  ASSERT_TRUE(SaveUserMenuFile(wxString::FromUTF8(file),
                               {Entry("Picture", picture), Entry("Shell", "/bin/sh")}, 0));
  const std::string before = pvx_test::read_file(file);
  Open();

  DialogDriver driver;
  wxString title, changedTitle;
  bool iconShown = false, iconMoved = false, escapeMissed = false;
  driver.Then([&](wxDialog* dialog) {
    auto* user = dynamic_cast<CUserDialog*>(dialog);
    ASSERT_NE(user, nullptr);
    CUserPanel* page = user->GetUserPage();
    title = dialog->GetTitle();
    ASSERT_EQ(page->GetRowCount(), 2);
    iconShown = pvx_test::PumpUntil([&] { return IsRed(RowIconColour(page, 0)); }, 60000);
    pvx_test::SaveWindowPicture(dialog, "user-menu.png");
    page->SelectRow(0);
    page->GetList()->SetFocus();
    pvx_test::PressKey('D', wxMOD_ALT);
    // The key arrives through the display: wait for its work.
    pvx_test::PumpUntil([&] { return page->GetList()->GetItemText(1) == "Picture"; }, 30000);
    changedTitle = dialog->GetTitle();
    iconMoved = page->GetList()->GetItemText(1) == "Picture" && IsRed(RowIconColour(page, 1));
    pvx_test::TypeClosingKey(dialog, WXK_ESCAPE, wxMOD_NONE, &escapeMissed);
  });
  F12();
  EXPECT_EQ(driver.shown, 1);
  EXPECT_TRUE(title.EndsWith(" [usermenu.xml]")) << title;
  EXPECT_TRUE(iconShown) << "the first entry shows its file's picture";
  EXPECT_TRUE(changedTitle.EndsWith(" [usermenu.xml*]")) << changedTitle;
  EXPECT_TRUE(iconMoved) << "the picture moves with its entry";
  EXPECT_FALSE(escapeMissed) << "Escape left the dialog open";
  EXPECT_EQ(pvx_test::read_file(file), before);

  // The same change kept with OK: the file holds the new order.
  driver.Then([&](wxDialog* dialog) {
    CUserPanel* page = dynamic_cast<CUserDialog*>(dialog)->GetUserPage();
    page->SelectRow(0);
    page->GetList()->SetFocus();
    pvx_test::PressKey('D', wxMOD_ALT);
    pvx_test::PumpUntil([&] { return page->GetList()->GetItemText(1) == "Picture"; }, 30000);
    PressButton(dialog, wxID_OK);
  });
  F12();
  EXPECT_EQ(driver.shown, 2);
  UserMenuArray read;
  ASSERT_TRUE(LoadUserMenuFile(wxString::FromUTF8(file), read, nullptr));
  ASSERT_EQ(read.size(), 2u);
  EXPECT_EQ(read[0].name, "Shell");
  EXPECT_EQ(read[1].name, "Picture");
  EXPECT_TRUE(driver.messages.empty());
}

// Without a file in the pane's folder F12 shows the program's own menu,
// whose title has no file name.
TEST_F(UserMenuDialogTest, F12WithoutAFileShowsTheProgramsMenu) {
  Open();
  DialogDriver driver;
  wxString title;
  driver.Then([&](wxDialog* dialog) {
    title = dialog->GetTitle();
    PressButton(dialog, wxID_CANCEL);
  });
  F12();
  EXPECT_EQ(driver.shown, 1);
  EXPECT_FALSE(title.empty());
  EXPECT_EQ(title.Find('['), wxNOT_FOUND) << title;
  EXPECT_FALSE(pvx_test::exists(L(kUserMenuFileName)));
}

}  // namespace
