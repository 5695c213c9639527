/*
 * Drives the find/replace, list copy and tree menu handlers by sending them events directly, then
 * checks enabled states, dialogs and the clipboard. Most tests go through the fixture's static
 * helpers: one asks a handler whether a command is enabled, one sends the command, one reads the
 * clipboard back. Context menus are answered by a PopupDriver, whose callback returns the id to
 * choose. The list and tree tests load the XRC menus first, and both detach their event handler
 * before the control goes away.
 */
#include <gtest/gtest.h>
#include <wx/fdrepdlg.h>
#include <wx/frame.h>
#include <wx/listctrl.h>
#include <wx/menu.h>
#include <wx/treectrl.h>
#include <wx/xrc/xmlres.h>

#include "../filesystem/fs_test_util.h"
#include "dialog_driver.h"
#include "helpers/clipboard.h"
#include "helpers/contextmenu.h"
#include "helpers/docview.h"
#include "helpers/listhelpers.h"
#include "helpers/listtreecmds.h"
#include "popup_driver.h"
#include "wx_test_app.h"
#include "support/source_tree.h"

PVX_WX_TEST_APP();

namespace {

struct ListTreeFrame : ::testing::Test {
  wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "t", wxPoint(0, 0), wxSize(400, 300));
  ~ListTreeFrame() override { frame->Destroy(); }

  // The event starts out enabled, so an id that nothing answers reads as enabled; false means that
  // something on the event's way switched it off.
  static bool Enabled(wxEvtHandler* handler, int id) {
    wxUpdateUIEvent event(id);
    event.Enable(true);
    handler->ProcessEvent(event);
    return event.GetEnabled();
  }
  static void Command(wxEvtHandler* handler, int id) {
    wxCommandEvent event(wxEVT_MENU, id);
    handler->ProcessEvent(event);
  }
  static wxString Clipboard() {
    wxString text;
    GetClipboardText(&text, CLIPBOARD_TARGET_CLIPBOARD);
    return text;
  }
};

// The menus of the XRC bundle, as the handlers know them.
// The program's own list and tree menus, straight from the checkout.
struct MenuResources {
  // The same path goes to Load() and Unload(), so the destructor drops just what the constructor
  // added.
  std::string file = pvx_test::source_path("resources/xrc/listmenus.xrc");
  MenuResources() {
    wxXmlResource::Get()->InitAllHandlers();
    wxXmlResource::Get()->Load(file);
  }
  ~MenuResources() { wxXmlResource::Get()->Unload(file); }
};

}  // namespace

// At most one of the two dialogs exists at a time: opening Replace drops the Find dialog and the
// other way round.
TEST_F(ListTreeFrame, FindAndReplaceKeepOneDialog) {
  wxReadonlyClass source;
  wxFindEvtHandler find(frame, &source);
  const int next = XRCID("find_next"), prev = XRCID("find_prev");
  // Find next needs a Find dialog to repeat, so it is off before the first Find and off again once
  // Replace has taken over.
  EXPECT_FALSE(Enabled(&find, next));
  EXPECT_TRUE(Enabled(&find, wxID_REPLACE));

  Command(&find, wxID_FIND);
  wxFindReplaceDialog* first = find.GetFindDialog();
  ASSERT_NE(first, nullptr);
  EXPECT_TRUE(first->IsShown());
  EXPECT_EQ(first->GetTitle(), "Find");
  EXPECT_EQ(first->GetData(), find.GetFindReplaceData());
  EXPECT_EQ(find.GetFindReplaceData()->GetFlags(), wxFR_DOWN);
  EXPECT_TRUE(Enabled(&find, next));
  EXPECT_TRUE(Enabled(&find, prev));
  Command(&find, wxID_FIND);  // only raised
  EXPECT_EQ(find.GetFindDialog(), first);

  Command(&find, wxID_REPLACE);
  EXPECT_EQ(find.GetFindDialog(), nullptr);
  ASSERT_NE(find.GetReplaceDialog(), nullptr);
  EXPECT_TRUE(find.GetReplaceDialog()->HasFlag(wxFR_REPLACEDIALOG));
  EXPECT_EQ(find.GetReplaceDialog()->GetTitle(), "Replace");
  EXPECT_FALSE(Enabled(&find, next));

  Command(&find, wxID_FIND);
  EXPECT_EQ(find.GetReplaceDialog(), nullptr);
  ASSERT_NE(find.GetFindDialog(), nullptr);
  EXPECT_TRUE(find.GetFindDialog()->IsShown());
}

TEST_F(ListTreeFrame, ClosingTheFindDialogHidesIt) {
  wxFindEvtHandler find(frame, nullptr);
  Command(&find, wxID_FIND);
  wxFindReplaceDialog* dialog = find.GetFindDialog();
  ASSERT_NE(dialog, nullptr);
  // Cancel is sent as the button event that the dialog would get, with the dialog as its source,
  // so no real click is needed.
  wxCommandEvent cancel(wxEVT_BUTTON, wxID_CANCEL);
  cancel.SetEventObject(dialog);
  dialog->GetEventHandler()->ProcessEvent(cancel);
  EXPECT_FALSE(dialog->IsShown());
  EXPECT_EQ(find.GetFindDialog(), dialog);  // kept, "find_next" stays on
  EXPECT_TRUE(Enabled(&find, XRCID("find_next")));
}

TEST_F(ListTreeFrame, ReplaceNeedsAWritableSource) {
  wxReadonlyClass readOnly;
  readOnly.SetReadonly(1);
  // A read-only source and no source at all both switch Replace off, while Find stays on. With the
  // read-only source the command is also sent, to show that the handler refuses it even when the
  // enabled state is passed over.
  for (wxReadonlyClass* source : {&readOnly, static_cast<wxReadonlyClass*>(nullptr)}) {
    wxFindEvtHandler find(frame, source);
    EXPECT_FALSE(Enabled(&find, wxID_REPLACE));
    EXPECT_TRUE(Enabled(&find, wxID_FIND));
    if (source) {
      Command(&find, wxID_REPLACE);
      EXPECT_EQ(find.GetReplaceDialog(), nullptr);
    }
  }
}

TEST_F(ListTreeFrame, NotFoundMessage) {
  // The driver has to exist before the message is shown, as it answers the box and records its
  // text, caption and style.
  pvx_test::DialogDriver driver;
  wxFindEvtHandler::ShowNotFoundMessage(frame, "needle");
  ASSERT_EQ(driver.messages.size(), 1u);
  EXPECT_EQ(driver.messages[0], "No more occurances of \"needle\"");
  EXPECT_EQ(driver.captions[0], "Find");
  EXPECT_TRUE(driver.messageStyles[0] & wxICON_INFORMATION);
}

TEST_F(ListTreeFrame, CopyListHandlerCommands) {
  MenuResources resources;
  auto* list = new wxListCtrl(frame, wxID_ANY, wxPoint(0, 0), wxSize(400, 300), wxLC_REPORT);
  list->AppendColumn("A", wxLIST_FORMAT_LEFT, 80);
  list->AppendColumn("B", wxLIST_FORMAT_LEFT, 80);
  list->InsertItem(0, "a");
  list->SetItem(0, 1, "b");
  list->InsertItem(1, "c");
  frame->Show();
  wxYield();
  auto* handler = new wxCopyListCtrlHandler(list);
  list->PushEventHandler(handler);
  ASSERT_NE(handler->GetContextMenu()->GetMenu(), nullptr);
  EXPECT_EQ(handler->GetContextMenu()->GetMenu()->GetMenuItemCount(), 3u);

  EXPECT_FALSE(Enabled(list->GetEventHandler(), XRCID("copy_row")));
  Command(list->GetEventHandler(), wxID_COPY);
  // With no row selected, Copy takes every row: cells are joined with ";" and rows with CRLF, with
  // none after the last. Row 1 has no text in column B, hence the bare ";" after "c".
  EXPECT_EQ(Clipboard(), "a;b\r\nc;");

  SelectListItem(list, 0, true);
  EXPECT_TRUE(Enabled(list->GetEventHandler(), XRCID("copy_cell")));
  Command(list->GetEventHandler(), XRCID("copy_row"));
  EXPECT_EQ(Clipboard(), "a;b");

  // The context menu over the second cell of row 0, choosing "copy_cell".
  wxRect row;
  ASSERT_TRUE(list->GetItemRect(0, row));
  // The first column is 80 wide, so x = 100 lies in the second one. The cell under the mouse
  // decides what is copied: "b", not the whole row "a;b".
  pvx_test::PopupDriver driver(list, [](wxMenu*) { return XRCID("copy_cell"); });
  wxContextMenuEvent menu(wxEVT_CONTEXT_MENU, list->GetId(),
                          list->ClientToScreen(wxPoint(100, row.y + row.height / 2)));
  menu.SetEventObject(list);
  list->GetEventHandler()->ProcessEvent(menu);
  EXPECT_EQ(driver.opened, 1);
  EXPECT_EQ(Clipboard(), "b");

  // Over an empty area the cell copy leaves the clipboard alone.
  SetClipboardText("before", CLIPBOARD_TARGET_CLIPBOARD);
  // Two rows do not reach down to y = 250, so there is no cell here. The menu still opens, which
  // is why the count goes to 2.
  wxContextMenuEvent empty(wxEVT_CONTEXT_MENU, list->GetId(),
                           list->ClientToScreen(wxPoint(100, 250)));
  empty.SetEventObject(list);
  list->GetEventHandler()->ProcessEvent(empty);
  EXPECT_EQ(driver.opened, 2);
  EXPECT_EQ(Clipboard(), "before");

  // Copy All answers for itself, not left to the windows around the list
  // (where a hidden pane said off): on while the list has a row.
  EXPECT_TRUE(Enabled(list->GetEventHandler(), wxID_COPY));
  list->DeleteAllItems();
  EXPECT_FALSE(Enabled(list->GetEventHandler(), wxID_COPY));

  // A pushed handler has to come off before its window is destroyed. Removing it does not delete
  // it, so the test does that itself.
  list->RemoveEventHandler(handler);
  delete handler;
}

TEST_F(ListTreeFrame, TreeHandlerCommands) {
  MenuResources resources;
  // Export() is overridden to count its calls, which shows that the command reaches the virtual
  // method.
  struct Tree : wxTreeCtrlHandler {
    using wxTreeCtrlHandler::wxTreeCtrlHandler;
    void Export() override { ++exports; }
    int exports = 0;
  };
  // Both styles are run because a hidden root is a special case: it has no row of its own to
  // expand or collapse.
  for (long style : {long(wxTR_DEFAULT_STYLE), long(wxTR_DEFAULT_STYLE | wxTR_HIDE_ROOT)}) {
    auto* tree = new wxTreeCtrl(frame, wxID_ANY, wxDefaultPosition, wxSize(300, 300), style);
    const wxTreeItemId root = tree->AddRoot("root");
    const wxTreeItemId a = tree->AppendItem(root, "a");
    const wxTreeItemId a1 = tree->AppendItem(a, "a1");
    tree->AppendItem(a1, "a11");
    const wxTreeItemId b = tree->AppendItem(root, "b");
    tree->AppendItem(b, "b1");
    wxEvtHandler* own = tree->GetEventHandler();
    // The constructor pushes the handler onto the tree, unlike the list handler, which the test
    // pushes itself. Deleting it puts the earlier handler back, as checked at the end of the
    // round.
    Tree* handler = new Tree(tree);
    EXPECT_EQ(tree->GetEventHandler(), handler);
    handler->SetMenu(wxXmlResource::Get()->LoadMenu("popup_tree"));
    ASSERT_NE(handler->GetMenu(), nullptr);
    tree->SelectItem(a1);

    // The command is given item a, yet b opens as well: expand and collapse work on the whole
    // tree.
    handler->RunCommand(XRCID("expand"), a);
    EXPECT_TRUE(tree->IsExpanded(a1));
    EXPECT_TRUE(tree->IsExpanded(b));

    handler->RunCommand(XRCID("collapse"), a);
    EXPECT_FALSE(tree->IsExpanded(a));
    EXPECT_FALSE(tree->IsExpanded(a1));
    EXPECT_FALSE(tree->IsExpanded(b));
    if (!(style & wxTR_HIDE_ROOT)) {
      // Collapse leaves a visible root open, since otherwise a and b would vanish from view. A
      // hidden root is not asked for its state.
      EXPECT_TRUE(tree->IsExpanded(root));
    }
    EXPECT_TRUE(tree->IsVisible(a));
    EXPECT_TRUE(tree->IsVisible(b));

    handler->RunCommand(XRCID("export"), a);
    EXPECT_EQ(handler->exports, 1);
    handler->RunCommand(wxID_NONE, a);
    EXPECT_EQ(handler->exports, 1);

    // Through the item's context menu, choosing "copy".
    frame->Show();
    wxYield();
    {
      pvx_test::PopupDriver driver(tree, [](wxMenu*) { return XRCID("copy"); });
      // The event carries b as its item, and b's text is what "copy" puts on the clipboard.
      wxTreeEvent event(wxEVT_TREE_ITEM_MENU, tree, b);
      tree->GetEventHandler()->ProcessEvent(event);
      EXPECT_EQ(driver.opened, 1);
      EXPECT_EQ(Clipboard(), "b");
    }

    delete handler;
    EXPECT_EQ(tree->GetEventHandler(), own);
    tree->Destroy();
  }
}
