// The favourites page and the favourites dialog of "fav_edit": the list of
// the program's favourites with their aliases, Cancel that changes nothing,
// OK that stores the edited list, "Goto" (or a double click) that goes to a
// favourite, and the page in the options dialog.
#include <gtest/gtest.h>

#include <wx/frame.h>
#include <wx/xrc/xmlres.h>

#include "core/favorites.h"
#include "core/services.h"
#include "helpers/wx_test_app.h"
#include "settings/favoritepanel.h"
#include "settings_fixture.h"

// Each dialog here is modal, so a test queues its clicks beforehand as lambdas, which run while
// the dialog is open, and checks the outcome once the opening call has returned. The edits made in
// between belong to the dialog's page. The local CFavorites takes them over only on OK, so the
// tests compare its items before and after closing.
PVX_WX_TEST_APP();

namespace {

using namespace settings_test;

class FavoritePanel : public SettingsTest {};

FavoriteItem Item(const wxString& folder, const wxString& alias = wxString()) {
  FavoriteItem item;
  item.folder = folder;
  item.alias = alias;
  return item;
}

TEST_F(FavoritePanel, FavEditGoesToTheChosenFavorite) {
  wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "top");
  wxTheApp->SetTopWindow(frame);
  int posted = -1;
  // Going to a favourite arrives as a menu command at the top window, so this frame stands in for
  // the main window and records the id.
  frame->Bind(wxEVT_MENU, [&](wxCommandEvent& event) { posted = event.GetId(); });
  CFavorites favorites;
  favorites.GetItems() = {Item("/a"), Item("/b", "bee"), Item("/c")};
  int told = 0;
  favorites.SetChangeNotifier([&] { ++told; });

  pvx_test::DialogDriver driver;
  driver.Then([](wxDialog* dialog) {
    auto* page = dynamic_cast<CFavoriteDialog*>(dialog)->GetFavoritePage();
    ASSERT_EQ(page->GetRowCount(), 3);
    // The alias column adds a colon to a set alias ("bee" shows as "bee:") and stays blank without
    // one.
    EXPECT_EQ(page->GetList()->GetItemText(1, 1), "bee:");
    EXPECT_EQ(page->GetList()->GetItemText(0, 1), "");
    EXPECT_EQ(dialog->FindWindow(wxID_APPLY)->GetLabel(), "&Goto");
    EXPECT_FALSE(IsEnabledNow(dialog, wxID_OK));  // nothing changed yet
    page->SelectRow(2);
    // The event is given no row index, so the selection made just before is what picks row 2,
    // "/c".
    wxListEvent activated(wxEVT_LIST_ITEM_ACTIVATED, page->GetList()->GetId());
    activated.SetEventObject(page->GetList());
    page->GetList()->GetEventHandler()->ProcessEvent(activated);
  });
  wxCommandEvent edit(wxEVT_MENU, XRCID("fav_edit"));
  favorites.ProcessEvent(edit);
  // The command is queued rather than sent directly; without this pass posted could still be -1.
  wxTheApp->ProcessPendingEvents();
  EXPECT_EQ(driver.shown, 1);
  EXPECT_EQ(posted, GetFavoriteId(2));
  // One notification is expected although no entry was edited.
  EXPECT_EQ(told, 1);
  frame->Destroy();
}

TEST_F(FavoritePanel, CancelKeepsTheListOkStoresIt) {
  CFavorites favorites;
  favorites.GetItems() = {Item("/a"), Item("/b"), Item("/c")};
  pvx_test::DialogDriver driver;
  driver.Then([](wxDialog* dialog) {
    CListPanel* page = dynamic_cast<CFavoriteDialog*>(dialog)->GetPage();
    page->SelectRow(0);
    ClickId(page, wxID_REMOVE);
    ClickId(dialog, wxID_CANCEL);
  });
  driver.Then([](wxDialog* dialog) {
    CListPanel* page = dynamic_cast<CFavoriteDialog*>(dialog)->GetPage();
    // Removing row 0 leaves /b, /c; row 1 is then /c, and moving it up gives /c, /b.
    page->SelectRow(0);
    ClickId(page, wxID_REMOVE);
    page->SelectRow(1);
    ClickId(page, wxID_UP);
    EXPECT_TRUE(IsEnabledNow(dialog, wxID_OK));
    ClickId(dialog, wxID_OK);
  });
  // An arbitrary start value: closing with OK instead of Goto must leave row untouched.
  int row = 7;
  EXPECT_FALSE(RunFavoritesDialog(nullptr, row));
  EXPECT_EQ(favorites.GetItems().size(), 3u);
  ASSERT_TRUE(RunFavoritesDialog(nullptr, row));
  EXPECT_EQ(row, 7);
  ASSERT_EQ(favorites.GetItems().size(), 2u);
  EXPECT_EQ(favorites.GetItems()[0].folder, "/c");
  EXPECT_EQ(favorites.GetItems()[1].folder, "/b");
}

TEST_F(FavoritePanel, OptionsPageAddsAFolderAndOkStoresIt) {
  CFavorites favorites;
  favorites.GetItems() = {Item("/a", "x")};
  RunOptions([&](COrviskSetupDialog* dialog) {
    auto* page = dynamic_cast<CFavoritePanel*>(ShowPage(dialog, SETUP_PAGE_FAVORITES));
    // A failed ASSERT leaves only this lambda, so the checks after RunOptions still run.
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(dialog->GetTreebook()->GetPageText(SETUP_PAGE_FAVORITES), "Favorites");
    page->AddFolder(wxFileName::DirName("/srv/www/"));
    // The new folder goes below "/a" as row 1 and is selected, its trailing slash dropped.
    EXPECT_EQ(page->GetSelectedRow(), 1);
    EXPECT_EQ(page->GetList()->GetItemText(1), "/srv/www");
    EXPECT_EQ(dialog->GetTreebook()->GetPageText(SETUP_PAGE_FAVORITES), "Favorites [*]");
    // The program's list changes only when the dialog applies.
    EXPECT_EQ(favorites.GetItems().size(), 1u);
    ClickId(dialog, wxID_OK);
  });
  ASSERT_EQ(favorites.GetItems().size(), 2u);
  EXPECT_EQ(favorites.GetItems()[1].folder, "/srv/www");
  // The stored alias stays plain, without the list's colon.
  EXPECT_EQ(favorites.GetItems()[0].alias, "x");
}

}  // namespace
