/*
 * Checks small window helpers against live wxWidgets controls: control texts, hiding and restoring
 * an AUI pane, filling a tree from XML, the filter entry for all files and the zoom prompt. The
 * tests share a fixture that gives each of them a fresh frame, and the controls are created as its
 * children, so they go when it goes. The zoom test queues its answers before it calls the helper,
 * because a modal dialog blocks the caller until something closes it.
 */
#include <gtest/gtest.h>
#include <wx/aui/framemanager.h>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/sstream.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/treectrl.h>
#include <wx/xml/xml.h>
#include <wx/xrc/xmlres.h>

#include "dialog_driver.h"
#include "helpers/smallwin.h"
#include "wx_test_app.h"

PVX_WX_TEST_APP();

namespace {

struct SmallWinFrame : ::testing::Test {
  wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "t", wxPoint(0, 0), wxSize(500, 400));
  ~SmallWinFrame() override { frame->Destroy(); }
};

// The text must be well-formed: a failed Load is not reported here and shows up only in the
// caller's checks.
wxXmlDocument Parse(const char* text) {
  wxStringInputStream stream(text);
  wxXmlDocument document;
  document.Load(stream);
  return document;
}

}  // namespace

TEST_F(SmallWinFrame, ControlTextsByKind) {
  auto* text = new wxTextCtrl(frame, wxID_ANY, "value");
  auto* label = new wxStaticText(frame, wxID_ANY, "label");
  auto* check = new wxCheckBox(frame, wxID_ANY, "check");
  EXPECT_EQ(GetControlText(text), "value");
  EXPECT_EQ(GetControlText(label), "label");
  // The checkbox does have a label, yet the expected text is empty.
  EXPECT_EQ(GetControlText(check), "");

  text->SetValue("100%%");
  // With a null format the control's present text serves as the format, so "100%%" is reduced to
  // "100%".
  SetControlTextF(text, nullptr);
  EXPECT_EQ(text->GetValue(), "100%");
  SetControlTextF(label, wxT("%d of %s"), 3, "7");
  EXPECT_EQ(label->GetLabel(), "3 of 7");
}

TEST_F(SmallWinFrame, ToggleAuiPaneTwiceRestoresIt) {
  wxAuiManager manager(frame);
  auto* pane = new wxPanel(frame);
  manager.AddPane(pane, wxAuiPaneInfo().Name("p").Left());
  manager.AddPane(new wxPanel(frame), wxAuiPaneInfo().CenterPane());
  manager.Update();
  ToggleAuiPane(&manager, pane, true);
  EXPECT_FALSE(manager.GetPane(pane).IsShown());
  ToggleAuiPane(&manager, pane, false);
  EXPECT_TRUE(manager.GetPane(pane).IsShown());
  // The manager hooks itself into the frame's event handling, so it must let go before the fixture
  // destroys the frame.
  manager.UnInit();
}

TEST_F(SmallWinFrame, XmlTreeShowsElementsExpanded) {
  auto* tree = new wxTreeCtrl(frame, wxID_ANY);
  const wxXmlDocument document =
      Parse("<list><item id=\"3\">x</item><!-- c --><group><item/></group></list>");
  FillXmlTree(tree, document, nullptr, nullptr);
  const wxTreeItemId root = tree->GetRootItem();
  ASSERT_TRUE(root.IsOk());
  EXPECT_EQ(tree->GetItemText(root), "list");
  // Passing false counts direct children only: item and group, but not the item nested in group.
  ASSERT_EQ(tree->GetChildrenCount(root, false), 2u);  // the comment gives nothing
  wxTreeItemIdValue cookie;
  const wxTreeItemId item = tree->GetFirstChild(root, cookie);
  EXPECT_EQ(tree->GetItemText(item), "item=\"x\" id=\"3\"");
  const wxTreeItemId group = tree->GetNextChild(root, cookie);
  EXPECT_TRUE(tree->IsExpanded(root));
  EXPECT_TRUE(tree->IsExpanded(group));
  EXPECT_FALSE(tree->IsExpanded(item));  // it has no element children

  // A wxTreeCtrl holds one root, so the tree is emptied before the second fill adds its own.
  tree->DeleteAllItems();
  FillXmlTree(tree, Parse("<note>only text</note>"), nullptr, nullptr);
  EXPECT_EQ(tree->GetItemText(tree->GetRootItem()), "note=\"only text\"");
  EXPECT_EQ(tree->GetChildrenCount(tree->GetRootItem()), 0u);
}

TEST_F(SmallWinFrame, AllFilesEntryMatchesNamesWithoutADot) {
  wxFileSelectorParmArray entries;
  AppendAllFilesSelectorEntry(entries);
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].description, "All Files");
  EXPECT_EQ(entries[0].extension, "*");
  EXPECT_EQ(entries[0].filter, "*");
  EXPECT_TRUE(entries[0].extensions.empty());
}

TEST_F(SmallWinFrame, AskZoomPercent) {
  pvx_test::DialogDriver driver;
  // Builds a handler that enters a value in the dialog's combo box and presses a button. The
  // pointer is captured, not the characters, so the value must outlive the handler, as string
  // literals do.
  auto answer = [](const char* value, int button) {
    return [value, button](wxDialog* dialog) {
      auto* combo = dynamic_cast<wxComboBox*>(dialog->FindWindow(XRCID("combobox")));
      if (!combo) {
        for (wxWindow* child : dialog->GetChildren())
          if ((combo = dynamic_cast<wxComboBox*>(child))) break;
      }
      if (combo && value) combo->SetValue(value);
      pvx_test::PressButton(dialog, button);
    };
  };
  wxString message, caption;
  wxArrayString history;
  // Title, label and list entries are copied out while the dialog is open, before the nested
  // answer closes it.
  driver.Then([&](wxDialog* dialog) {
    caption = dialog->GetTitle();
    for (wxWindow* child : dialog->GetChildren()) {
      if (auto* text = dynamic_cast<wxStaticText*>(child)) message = text->GetLabel();
      if (auto* combo = dynamic_cast<wxComboBox*>(child)) history = combo->GetStrings();
    }
    answer("100", wxID_OK)(dialog);
  });
  driver.Then(answer("150.5", wxID_OK));
  driver.Then(answer("30", wxID_CANCEL));

  ZoomRange zoom{10, 400, 100};
  // OK with 100 while the current zoom is 100 counts as no change, hence false.
  EXPECT_FALSE(AskZoomPercent(frame, zoom));  // unchanged value
  EXPECT_EQ(caption, "Zoom");
  EXPECT_EQ(message, "Percent:");
  ASSERT_FALSE(history.empty());
  EXPECT_EQ(history[0], "10");
  EXPECT_EQ(zoom.current, 100);
  EXPECT_TRUE(AskZoomPercent(frame, zoom));
  EXPECT_EQ(zoom.current, 151);  // halves away from zero
  // The cancelled entry, 30, differs from the current 151, so an unchanged zoom shows that Cancel
  // discards the input.
  EXPECT_FALSE(AskZoomPercent(frame, zoom));
  EXPECT_EQ(zoom.current, 151);
  EXPECT_EQ(driver.shown, 3);
}
