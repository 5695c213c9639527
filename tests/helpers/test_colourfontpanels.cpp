/*
 * Drives the colour and font panels as a user would, with panels loaded from the program's own XRC
 * file and placed on a settings page that records whether it was modified. Tests fill the lists,
 * transfer data to the window, then post events or answer the modal dialogs and look at the
 * controls and the stored values. List items carry a number as client data that can differ from
 * their position, and many checks turn on which of the two is meant.
 */
#include <functional>

#include <gtest/gtest.h>
#include <wx/bmpcbox.h>
#include <wx/clrpicker.h>
#include <wx/colordlg.h>
#include <wx/combobox.h>
#include <wx/fontdlg.h>
#include <wx/fontpicker.h>
#include <wx/frame.h>
#include <wx/modalhook.h>
#include <wx/stattext.h>
#include <wx/xrc/xmlres.h>

#include "helpers/colourfontpanels.h"
#include "helpers/fontutil.h"
#include "helpers/pickers.h"
#include "helpers/settingspage.h"
#include "native_dialog_answer.h"
#include "wx_test_app.h"
#include "support/source_tree.h"

PVX_WX_TEST_APP();

using pvx_test::ColourDialogAccess;
using pvx_test::DialogAnswer;

namespace {

// A colour group as the colour page makes it: two built-in sets and the
// user's own, four entries (one beyond text and backgrounds).
class TestColorPanel : public CColorPanelBase {
 public:
  // The user's set is answered from the array here, the built-in ones by the base. The entry
  // number indexes the array directly, so it must stay below ENTRY_COUNT.
  wxColour GetColour(int entry) override {
    if (GetSelectedSet() == USER_SET) return user[entry];
    return CColorPanelBase::GetColour(entry);
  }
  // The array is written before the base runs, so a base that reads the entry back through
  // GetColour gets the new colour.
  void SetColour(int entry, const wxColour& colour) override {
    if (GetSelectedSet() == USER_SET) user[entry] = colour;
    CColorPanelBase::SetColour(entry, colour);
  }
  // Default wxColour values are not valid colours, so a check that finds black here proves that
  // the panel wrote it.
  wxColour user[ENTRY_COUNT];
};

class TestFontPanel : public CFontPanelBase {};

// Resources are loaded once for the process. ASSERT_TRUE leaves the function on failure, so loaded
// stays false and the next test tries again.
void LoadPanels() {
  static bool loaded = false;
  if (loaded) return;
  wxXmlResource::Get()->InitAllHandlers();
  // The preview text is a class of the program's own, which the standard handlers cannot create.
  // The resource object takes ownership of the handler.
  wxXmlResource::Get()->AddHandler(new wxOwnerDrawnStaticTextXmlHandler);
  ASSERT_TRUE(wxXmlResource::Get()->Load(pvx_test::source_path("resources/xrc/panels.xrc")));
  loaded = true;
}

class PanelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    LoadPanels();
    frame = new wxFrame(nullptr, wxID_ANY, "panels");
    page = new CConfigPanel;
    page->Create(frame);
  }
  // The page is a child of the frame and the panels are children of the page, so destroying the
  // frame takes them all down and the raw pointers need no delete.
  void TearDown() override { frame->Destroy(); }

  // Posts an event to the window and lets it be handled.
  void Post(wxWindow* window, wxEvent& event) {
    // wxPostEvent queues a copy, so the event object has to be set first. Running the pending
    // events here means the handlers are done when Post returns.
    event.SetEventObject(window);
    wxPostEvent(window, event);
    wxTheApp->ProcessPendingEvents();
  }

  // Set numbers 0, 1 and 4 sit at positions 0, 1 and 2, and entry numbers 0, 2, 3 and 5 at
  // positions 0 to 3. Number 4 is the user's set.
  TestColorPanel* MakeColorPanel() {
    auto* panel = new TestColorPanel;
    EXPECT_TRUE(wxXmlResource::Get()->LoadPanel(panel, page, "panel_color"));
    panel->InitControls();
    panel->m_sets->Append("Default", wxUIntToPtr(0));
    panel->m_sets->Append("Classic", wxUIntToPtr(1));
    panel->m_sets->Append("Custom", wxUIntToPtr(4));
    panel->m_entries->Append("Text", wxNullBitmap, wxUIntToPtr(0));
    panel->m_entries->Append("Background", wxNullBitmap, wxUIntToPtr(2));
    panel->m_entries->Append("Alternate", wxNullBitmap, wxUIntToPtr(3));
    panel->m_entries->Append("Marked", wxNullBitmap, wxUIntToPtr(5));
    // The second index is a column and not an entry number: entry 2, the background, shows column
    // 1, which is (0, 0, 128).
    panel->m_builtIn[1][0] = *wxWHITE;
    panel->m_builtIn[1][1] = wxColour(0, 0, 128);
    panel->m_builtIn[1][2] = wxColour(0, 0, 96);
    return panel;
  }

  // The answer is set up before the click because the modal dialog opens and closes inside Post.
  // It lives until the end of this function, and so does the colour it refers to.
  void Pick(CColorPanelBase* panel, const wxColour& colour) {
    DialogAnswer ok(wxID_OK, [&](wxDialog* dialog) { ColourDialogAccess::Choose(dialog, colour); });
    wxCommandEvent click(wxEVT_BUTTON, panel->m_browse->GetId());
    Post(panel->m_browse, click);
  }

  // Numbers 0, 1 and 3 sit at positions 0, 1 and 2, so for the user's own font the two differ.
  TestFontPanel* MakeFontPanel() {
    auto* panel = new TestFontPanel;
    EXPECT_TRUE(wxXmlResource::Get()->LoadPanel(panel, page, "panel_font"));
    panel->InitControls();
    panel->m_combo->Append("Dialog", wxUIntToPtr(0));
    panel->m_combo->Append("System", wxUIntToPtr(1));
    panel->m_combo->Append("Own", wxUIntToPtr(3));
    return panel;
  }

  wxFrame* frame = nullptr;
  CConfigPanel* page = nullptr;
};

TEST_F(PanelTest, ColourTransferShowsTheSetWithSwatchesAndPreview) {
  TestColorPanel* panel = MakeColorPanel();
  panel->m_selectedSet = 1;
  ASSERT_TRUE(panel->TransferDataToWindow());
  EXPECT_EQ(panel->m_sets->GetSelection(), 1);
  EXPECT_EQ(panel->m_entries->GetSelection(), 0);
  for (unsigned i = 0; i < panel->m_entries->GetCount(); ++i)
    EXPECT_TRUE(panel->m_entries->GetItemBitmap(i).IsOk()) << i;
  auto* text = dynamic_cast<wxOwnerDrawnStaticText*>(panel->FindWindow("text"));
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->GetForegroundColour(), *wxWHITE);
  EXPECT_EQ(text->GetBackgroundColour(), wxColour(0, 0, 128));
  EXPECT_EQ(panel->m_browse->GetColour(), *wxWHITE);
  // An entry beyond text and backgrounds previews black in a built-in set.
  panel->m_entries->SetSelection(3);
  EXPECT_EQ(panel->GetCurrentColour(), *wxBLACK);
  // UpdateSwatch takes an entry number and returns the position it found: entry 3 is at position
  // 2, and 7 is not in the list.
  EXPECT_EQ(panel->UpdateSwatch(3, *wxRED), 2);
  EXPECT_EQ(panel->UpdateSwatch(7, *wxRED), -1);

  // SetSelection sends no event, so the transfer picks up the new set while the page stays
  // unmodified.
  panel->m_sets->SetSelection(0);
  ASSERT_TRUE(panel->TransferDataFromWindow());
  EXPECT_EQ(panel->m_selectedSet, 0);
  EXPECT_FALSE(page->IsModified());
}

TEST_F(PanelTest, ColourUpdateUiGivesTheButtonTheEntry) {
  TestColorPanel* panel = MakeColorPanel();
  panel->m_selectedSet = 1;
  panel->TransferDataToWindow();
  panel->m_entries->SetSelection(1);
  // The update event of the entry list is what refreshes the browse button. Position 1 is entry 2,
  // so the button takes that colour, its text as tooltip and the entry's name as title.
  wxUpdateUIEvent update(panel->m_entries->GetId());
  update.SetEventObject(panel->m_entries);
  panel->GetEventHandler()->ProcessEvent(update);
  EXPECT_EQ(panel->m_browse->GetToolTipText(), FormatColourText(wxColour(0, 0, 128)));
  EXPECT_EQ(panel->m_browse->GetColour(), wxColour(0, 0, 128));
  EXPECT_EQ(panel->m_browse->m_title, "Background");
}

TEST_F(PanelTest, PickingOnABuiltInSetCopiesItIntoTheUserSet) {
  TestColorPanel* panel = MakeColorPanel();
  panel->m_selectedSet = 1;
  panel->TransferDataToWindow();
  panel->m_entries->SetSelection(2);  // entry 3
  // The panel switches to set 4 and fills it from set 1: entry 0 white and entry 2 (0, 0, 128).
  // Entry 3 gets the picked red in place of its built-in colour.
  Pick(panel, *wxRED);
  EXPECT_EQ(panel->GetSelectedSet(), 4);
  EXPECT_EQ(panel->user[0], *wxWHITE);
  EXPECT_EQ(panel->user[2], wxColour(0, 0, 128));
  EXPECT_EQ(panel->user[3], *wxRED);
  // Entries without a built-in colour are copied as black, whether the list shows them, as it does
  // 5, or not.
  for (int entry : {1, 4, 5, 6, 7}) EXPECT_EQ(panel->user[entry], *wxBLACK) << entry;
  EXPECT_TRUE(page->IsModified());
  EXPECT_EQ(panel->m_browse->GetBackgroundColour(), *wxRED);

  // On the user's set only the selected entry changes.
  panel->m_entries->SetSelection(0);
  Pick(panel, *wxGREEN);
  EXPECT_EQ(panel->user[0], *wxGREEN);
  EXPECT_EQ(panel->user[3], *wxRED);
  EXPECT_EQ(panel->user[2], wxColour(0, 0, 128));
  auto* text = dynamic_cast<wxOwnerDrawnStaticText*>(panel->FindWindow("text"));
  EXPECT_EQ(text->GetForegroundColour(), *wxGREEN);
  ASSERT_TRUE(panel->TransferDataFromWindow());
  EXPECT_EQ(panel->m_selectedSet, 4);
}

TEST_F(PanelTest, ChoosingASetMarksThePageAndRepaints) {
  TestColorPanel* panel = MakeColorPanel();
  panel->TransferDataToWindow();
  EXPECT_FALSE(page->IsModified());
  // Selecting from code sends no event, so the one a user's choice would cause is posted by hand.
  panel->m_sets->SetSelection(1);
  wxCommandEvent chosen(wxEVT_COMBOBOX, panel->m_sets->GetId());
  chosen.SetInt(1);
  Post(panel->m_sets, chosen);
  EXPECT_TRUE(page->IsModified());
  auto* text = dynamic_cast<wxOwnerDrawnStaticText*>(panel->FindWindow("text"));
  EXPECT_EQ(text->GetBackgroundColour(), wxColour(0, 0, 128));
}

TEST_F(PanelTest, FontTransferFindsThePreset) {
  // The number is the item's client data: 1 and 0 for the two fonts MakeGuiFont makes, and 3 for a
  // font that matches neither.
  struct Case {
    wxFont font;
    int number;
  } cases[] = {{MakeGuiFont(false, false), 1},
               {MakeGuiFont(true, true), 0},
               {wxFont(wxFontInfo(9).FaceName("Monospace")), 3}};
  for (const Case& c : cases) {
    TestFontPanel* panel = MakeFontPanel();
    panel->m_fontData.SetInitialFont(c.font);
    ASSERT_TRUE(panel->TransferDataToWindow());
    EXPECT_EQ(wxPtrToUInt(panel->m_combo->GetClientData(panel->m_combo->GetSelection())),
              static_cast<unsigned>(c.number));
    // Slot 3 takes the description of the initial font even when a preset is selected.
    EXPECT_EQ(panel->m_descriptions[3], c.font.GetNativeFontInfoDesc());
    auto* label = dynamic_cast<wxStaticText*>(panel->FindWindow("font"));
    EXPECT_EQ(label->GetLabel(),
              wxString::Format("%s %dpt", c.font.GetFaceName(), c.font.GetPointSize()));
    EXPECT_EQ(panel->m_browse->GetFontData().GetInitialFont(), c.font);
    panel->Destroy();
  }
  TestFontPanel* panel = MakeFontPanel();
  panel->m_fontData.SetInitialFont(wxFont(wxFontInfo(9).FaceName("Monospace")));
  panel->TransferDataToWindow();
  // The label is spelled out once, so that the format is checked without help from the font's own
  // getters.
  EXPECT_EQ(dynamic_cast<wxStaticText*>(panel->FindWindow("font"))->GetLabel(), "Monospace 9pt");
  EXPECT_FALSE(page->IsModified());
}

TEST_F(PanelTest, FontPresetAndPickedFont) {
  TestFontPanel* panel = MakeFontPanel();
  panel->m_fontData.SetInitialFont(wxFont(wxFontInfo(9).FaceName("Monospace")));
  panel->TransferDataToWindow();

  panel->m_combo->SetSelection(1);
  wxCommandEvent chosen(wxEVT_COMBOBOX, panel->m_combo->GetId());
  // The event carries the position; for this item it equals the number.
  chosen.SetInt(1);
  Post(panel->m_combo, chosen);
  EXPECT_TRUE(page->IsModified());
  EXPECT_EQ(panel->m_selectedItem, 1);
  EXPECT_EQ(panel->m_fontData.GetChosenFont().GetNativeFontInfoDesc(),
            MakeGuiFont(false, false).GetNativeFontInfoDesc());

  // Cleared so that the next check shows the effect of the picked font and not of the preset.
  page->SetModified(false);
  const wxFont picked(wxFontInfo(15).FaceName("Serif").Italic());
  {
    DialogAnswer ok(wxID_OK, [&](wxDialog* dialog) {
      // The font is put into the dialog's own data, where the panel finds it once the dialog
      // returns wxID_OK.
      dynamic_cast<wxFontDialog*>(dialog)->GetFontData().SetChosenFont(picked);
    });
    wxCommandEvent click(wxEVT_BUTTON, panel->m_browse->GetId());
    Post(panel->m_browse, click);
  }
  EXPECT_TRUE(page->IsModified());
  EXPECT_EQ(panel->m_combo->GetSelection(), 2);
  // m_selectedItem holds the position, 2, and not the item's number, 3. In the colour panel
  // m_selectedSet holds the number.
  EXPECT_EQ(panel->m_selectedItem, 2);
  EXPECT_EQ(panel->m_fontData.GetChosenFont(), picked);
  EXPECT_EQ(dynamic_cast<wxStaticText*>(panel->FindWindow("font"))->GetLabel(),
            wxString::Format("%s 15pt", picked.GetFaceName()));
}

TEST_F(PanelTest, PickedFontWithoutAnOwnItemChangesNothing) {
  auto* panel = new TestFontPanel;
  ASSERT_TRUE(wxXmlResource::Get()->LoadPanel(panel, page, "panel_font"));
  panel->InitControls();
  // No item with number 3 is added, so a picked font has nowhere to go: it is dropped even though
  // the dialog was confirmed.
  panel->m_combo->Append("Dialog", wxUIntToPtr(0));
  {
    DialogAnswer ok(wxID_OK, [](wxDialog* dialog) {
      dynamic_cast<wxFontDialog*>(dialog)->GetFontData().SetChosenFont(
          wxFont(wxFontInfo(20).FaceName("Serif")));
    });
    wxCommandEvent click(wxEVT_BUTTON, panel->m_browse->GetId());
    Post(panel->m_browse, click);
  }
  EXPECT_FALSE(page->IsModified());
  EXPECT_FALSE(panel->m_fontData.GetChosenFont().IsOk());
}

}  // namespace
