// The option pages behind the general and display pages: viewers, text
// editor, advanced, external tools, fonts and colours. Each is changed as a
// user would and applied; invalid input keeps the dialog open on its page.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <wx/bmpcbox.h>
#include <wx/checkbox.h>
#include <wx/checklst.h>
#include <wx/filename.h>
#include <wx/radiobut.h>
#include <wx/textctrl.h>
#include <wx/xrc/xmlres.h>

#include "archive/iso_image.h"
#include "core/configstore.h"
#include "filesystem/enabled_drivers.h"
#include "filesystem/vfs_fs.h"
#include "helpers/menuutil.h"
#include "helpers/pickers.h"
#include "helpers/wx_test_app.h"
#include <wx/clrpicker.h>
#include <wx/fileconf.h>
#include "settings/colourpanels.h"
#include "settings/configpages.h"
#include "settings/tooledit.h"
#include "settings_fixture.h"

// Works the real setup dialog: RunOptions opens it and its callback changes controls while the
// dialog is up, then the test compares the module's options. Values reach the options on OK or
// Apply, and where two pages hold the same setting the page whose step runs later decides. Some
// state lives outside the options, such as the enabled drivers, the last page shown and the Joliet
// preference, so tests set or restore it themselves. The last two tests take five pages as a
// whole, one applying them untouched and the other finding which setting each check changes.
PVX_WX_TEST_APP();

namespace {

using namespace settings_test;

class OptionPages : public SettingsTest {
 protected:
  void SetUp() override {
    SettingsTest::SetUp();
    // The disk driver and FTP, as start-up enables them.
    vfs_register_drivers();
    // The enabled drivers are a global list which a test here cuts down through the dialog, so
    // each test starts by resetting it.
    ResetEnabledDrivers();
  }
};

// Gives null when the name is missing or belongs to another kind of control. The callers use the
// result unchecked, so the name must be that of a check list on this page.
wxCheckListBox* List(wxWindow* page, const char* name) {
  return dynamic_cast<wxCheckListBox*>(page->FindWindow(name));
}

TEST_F(OptionPages, ViewersSelectAllClearAndTheListerSwitchOfTwoPages) {
  RunOptions([&](COrviskSetupDialog* dialog) {
    wxWindow* viewers = ShowPage(dialog, SETUP_PAGE_VIEWERS);
    ClickId(viewers, wxID_SELECTALL);
    // A changed page carries the mark at the end of its title in the tree, so only the last three
    // characters are compared.
    EXPECT_EQ(dialog->GetTreebook()->GetPageText(SETUP_PAGE_VIEWERS).Right(3), "[*]");
    for (unsigned i = 0; i < 6; ++i) EXPECT_TRUE(List(viewers, "check")->IsChecked(i));
    for (const char* box : {"check0", "check1", "check3", "check4"})
      EXPECT_TRUE(dynamic_cast<wxCheckBox*>(viewers->FindWindow(box))->GetValue()) << box;
    // Undoes the selection above, so that the viewers ticked next are the only ones wanted on.
    ClickId(viewers, wxID_CLEAR);
    for (unsigned i = 0; i < 3; ++i) EXPECT_FALSE(List(viewers, "check7")->IsChecked(i));
    ToggleCheckList(viewers, "check", 3, true);  // HTML
    ClickCheckBox(viewers, "check3", true);      // lister plug-ins on here...
    // ...and off on the advanced page, whose step runs later and wins.
    ToggleCheckList(ShowPage(dialog, SETUP_PAGE_ADVANCED), "check2", 1, false);
    ClickId(dialog, wxID_OK);
  });
  const COptions& o = *module_->m_options;
  EXPECT_EQ(o.viewerEnable[VIEWER_HTML], 1);
  EXPECT_EQ(o.viewerEnable[VIEWER_IMAGE], 0);
  EXPECT_EQ(o.viewerEnable[VIEWER_DBF], 0);
  // Off although "check3" was ticked on the viewers page: the advanced page's value is written
  // after it.
  EXPECT_EQ(o.viewerEnable[VIEWER_WLX], 0);
}

TEST_F(OptionPages, InvalidNumbersKeepTheDialogOpenOnTheirPage) {
  // Each case is one field with a text it must refuse: too small, too large or not a plain number.
  // "1e3" is refused too, not read as 1000.
  struct Case {
    int page;
    const char* field;
    const char* text;
  } cases[] = {
      {SETUP_PAGE_EDITOR, "edit1", "0"},        {SETUP_PAGE_EDITOR, "edit1", "x"},
      {SETUP_PAGE_EDITOR, "edit1", "99"},       {SETUP_PAGE_ADVANCED, "edit2", "0"},
      {SETUP_PAGE_ADVANCED, "edit2", "131073"}, {SETUP_PAGE_ADVANCED, "edit2", "1e3"},
      {SETUP_PAGE_VIEWERS, "edit", "3601"},
  };
  // Every case gets a dialog of its own, so one refused field can't hide the next.
  for (const Case& c : cases) {
    RunOptions([&](COrviskSetupDialog* dialog) {
      // A valid change elsewhere is not applied either.
      ToggleCheckList(ShowPage(dialog, SETUP_PAGE_DISPLAY), "check2", 0, true);
      SetText(ShowPage(dialog, c.page), c.field, c.text);
      ShowPage(dialog, SETUP_PAGE_GENERAL);  // refused: the page stays
      EXPECT_EQ(dialog->GetTreebook()->GetSelection(), c.page) << c.text;
      // OK is tried after the page change, as both ways of leaving a page have to check its
      // fields.
      ClickId(dialog, wxID_OK);
      EXPECT_TRUE(dialog->IsModal()) << c.text;
      EXPECT_EQ(dialog->GetTreebook()->GetSelection(), c.page) << c.text;
    });
    // One message comes from the refused page change and one from the refused OK.
    EXPECT_GE(messages_.size(), 2u) << c.text;
    // This is the setting of the box ticked on the display page. It stays 0 because one bad page
    // holds back the changes of all the others.
    EXPECT_EQ(module_->m_options->Word(OPT_FOLDER_UPCASE), 0) << c.text;
  }
  // The same two fields take values within their ranges, which shows that the refusals above came
  // from the texts and not from the fields. Apply alone is enough to store them.
  RunOptions([&](COrviskSetupDialog* dialog) {
    SetText(ShowPage(dialog, SETUP_PAGE_EDITOR), "edit1", "8");
    SetText(ShowPage(dialog, SETUP_PAGE_ADVANCED), "edit2", "2048");
    ClickId(dialog, wxID_APPLY);
  });
  EXPECT_EQ(module_->m_options->editorTabWidth, 8);
  EXPECT_EQ(module_->m_options->copyBuffer, 2048);
}

TEST_F(OptionPages, AdvancedDriversHotKeyAndToolsButton) {
  RunOptions([&](COrviskSetupDialog* dialog) {
    wxWindow* advanced = ShowPage(dialog, SETUP_PAGE_ADVANCED);
    // Unticks every driver the list offers; the drivers still enabled at the end are those that
    // can't be switched off here.
    for (unsigned i = 0; i < List(advanced, "check0")->GetCount(); ++i)
      ToggleCheckList(advanced, "check0", i, false);
    // The item's text includes the key combination now in force, so it is read before the key is
    // changed below.
    EXPECT_EQ(List(advanced, "check1")->GetString(2), "Ctrl+PgUp -> Select Drive");
    wxCheckListBox* modifiers = List(advanced, "check3");
    // Clears all modifiers first, so the result depends only on the two ticked next and not on the
    // stored combination.
    for (unsigned i = 0; i < 3; ++i) modifiers->Check(i, false);
    ToggleCheckList(advanced, "check3", 0, true);  // Ctrl
    ToggleCheckList(advanced, "check3", 2, true);  // Shift
    auto* key = dynamic_cast<wxComboBox*>(advanced->FindWindow("combo0"));
    // The position is looked up by text, which keeps the test independent of the order of the
    // keys.
    SelectCombo(advanced, "combo0", key->FindString("P"));
    // The button only turns to another page. The changes made on the advanced page must still be
    // applied by the OK that follows.
    Click(advanced, "tools");
    EXPECT_EQ(dialog->GetTreebook()->GetSelection(), SETUP_PAGE_TOOLS);
    ClickId(dialog, wxID_OK);
  });
  // Ctrl and Shift together make 6, with the item between them left clear.
  EXPECT_EQ(module_->GetHotKey().modifiers, 6);
  EXPECT_EQ(module_->GetHotKey().keyCode, 'P');
  // Only the disk and FTP drivers stay.
  int enabled = 0;
  while (g_enabledDrivers[enabled]) ++enabled;
  // The FTP row has a type only if that driver was registered. With it two drivers stay, without
  // it the disk driver alone.
  EXPECT_EQ(enabled, g_vfsDrivers[VFS_ROW_FTP].type ? 2 : 1);
  EXPECT_EQ(g_enabledDrivers[0], g_vfsDrivers[VFS_ROW_HOST].type);
}

// A folder path is long: each path field of the advanced page has a row
// of the page's width to itself, where a path of a usual length shows whole
// at the dialog's normal size, and a page made wider gives all of its new
// width to them.
TEST_F(OptionPages, AdvancedPathFieldsTakeThePagesSpareWidth) {
  RunOptions([&](COrviskSetupDialog* dialog) {
    wxWindow* advanced = ShowPage(dialog, SETUP_PAGE_ADVANCED);
    // Sizes are measured below, so the sizers have to be run first.
    advanced->Layout();
    // The size the dialog opens at, as the user first sees it.
    const wxString path = "/home/someone/.local/share/plenavox/build-2026/lib/plugins";
    for (const char* name : {"edit0", "edit1", "edit3"}) {
      SCOPED_TRACE(name);
      auto* field = dynamic_cast<wxTextCtrl*>(advanced->FindWindow(name));
      ASSERT_NE(field, nullptr);
      // ChangeValue sends no text event, so the page doesn't take this as an edit by the user.
      field->ChangeValue(path);
      // The 16 pixels leave room for the field's border and inner margins beside the text.
      EXPECT_GE(field->GetSize().x, field->GetTextExtent(path).x + 16);
      // Beside it only its own buttons: nothing of another column.
      int buttons = 0;
      // The buttons share the last digit of their field's name: "edit3" gives "browse3" and
      // "download3". A button that doesn't exist adds no width.
      for (const wxString& button : {wxString("browse"), wxString("download")})
        if (wxWindow* window = advanced->FindWindow(button + name[4]))
          buttons += window->GetSize().x;
      // Field and buttons must fill the page up to 40 pixels of gaps and borders. A second column
      // in the row would take more than that and fail the check.
      EXPECT_GE(field->GetSize().x + buttons + 40, advanced->GetClientSize().x);
    }
    // The widths are taken after the checks above and before the page grows, to compare each field
    // with itself.
    std::map<std::string, int> before;
    for (const char* name : {"edit0", "edit1", "edit3"})
      before[name] = advanced->FindWindow(name)->GetSize().x;
    const wxSize size = advanced->GetSize();
    const int added = 300;
    // Only the width changes, and the new size takes effect on the fields with the Layout that
    // follows.
    advanced->SetSize(size.x + added, size.y);
    advanced->Layout();
    for (const char* name : {"edit0", "edit1", "edit3"}) {
      SCOPED_TRACE(name);
      wxWindow* field = advanced->FindWindow(name);
      // Each field has to gain the whole 300 pixels, less 2 for rounding: one of 400 must reach at
      // least 698. Sharing the gain with another column would fall short.
      EXPECT_GE(field->GetSize().x, before[name] + added - 2);
      // The browse button stays beside its field, inside the page.
      wxWindow* browse = advanced->FindWindow(wxString("browse") + name[4]);
      EXPECT_GT(browse->GetPosition().x, field->GetPosition().x);
      EXPECT_LE(browse->GetScreenRect().GetRight(), advanced->GetScreenRect().GetRight());
    }
    ClickId(dialog, wxID_CANCEL);
  });
}

TEST_F(OptionPages, ExternalToolsDefaultsAndTheirPageWins) {
  // The dialog opens on the page stored here, which the first check in the callback confirms.
  g_lastSetupPage = SETUP_PAGE_TOOLS;
  RunOptions([&](COrviskSetupDialog* dialog) {
    EXPECT_EQ(dialog->GetTreebook()->GetSelection(), SETUP_PAGE_TOOLS);
    EXPECT_EQ(dialog->GetTreebook()->GetPageText(SETUP_PAGE_TOOLS), "External tools");
    auto* tools = dynamic_cast<CConfig5*>(ShowPage(dialog, SETUP_PAGE_TOOLS));
    wxWindow* image = tools->m_panels[TOOL_IMAGE_VIEWER];
    ClickCheckBox(image, "check", true);
    // An enabled tool needs a program that exists, or OK would be refused; the shell serves as
    // one.
    SetText(image, "edit0", "/bin/sh");
    SetText(image, "edit1", "something");
    // Default replaces the parameters only. The path typed above must survive it.
    ClickId(image, wxID_DEFAULT);
    EXPECT_EQ(dynamic_cast<wxTextCtrl*>(image->FindWindow("edit1"))->GetValue(),
              "%1 /convert=%2 /silent");
    EXPECT_EQ(dynamic_cast<wxTextCtrl*>(image->FindWindow("edit0"))->GetValue(), "/bin/sh");
    // An empty template becomes the tool's default.
    SetText(tools->m_panels[TOOL_FILE_COMPARE], "edit1", "");
    // The text editor entry on the tools page wins over the editor page's.
    wxWindow* text = tools->m_panels[TOOL_TEXT_EDITOR];
    // Switched off, the entry may keep a path to a program that doesn't exist, so the made-up path
    // below passes the check on OK.
    ClickCheckBox(text, "check", false);
    SetText(text, "edit0", "/from/tools");
    // The editor page's path is set last, yet the tools page must win: the order of the pages'
    // steps counts, not the order of typing.
    SetText(ShowPage(dialog, SETUP_PAGE_EDITOR), "edit", "/from/editor");
    ClickId(dialog, wxID_OK);
  });
  const COptions& o = *module_->m_options;
  EXPECT_EQ(o.tools[TOOL_IMAGE_VIEWER].enable, 1);
  EXPECT_EQ(o.tools[TOOL_IMAGE_VIEWER].path, "/bin/sh");
  // The template was emptied in the dialog, so this text can only be the default put in its place.
  EXPECT_EQ(o.tools[TOOL_FILE_COMPARE].parameters, "%1 %2");
  EXPECT_EQ(o.tools[TOOL_TEXT_EDITOR].path, "/from/tools");
  // The text editor's entry has no download page.
  RunOptions([&](COrviskSetupDialog* dialog) {
    auto* tools = dynamic_cast<CConfig5*>(ShowPage(dialog, SETUP_PAGE_TOOLS));
    EXPECT_FALSE(tools->m_panels[TOOL_TEXT_EDITOR]->FindWindow("download")->IsEnabled());
  });
}

TEST_F(OptionPages, EnabledToolWithAMissingProgramIsRefused) {
  RunOptions([&](COrviskSetupDialog* dialog) {
    auto* tools = dynamic_cast<CConfig5*>(ShowPage(dialog, SETUP_PAGE_TOOLS));
    // The check for the program is made for an enabled tool, so the box has to be ticked for the
    // refusal.
    ClickCheckBox(tools->m_panels[TOOL_HEX_EDITOR], "check", true);
    SetText(tools->m_panels[TOOL_HEX_EDITOR], "edit0", "/no/such/program");
    dialog->UpdateWindowUI(wxUPDATE_UI_RECURSE);  // as idle time does
    ClickId(dialog, wxID_OK);
    EXPECT_TRUE(dialog->IsModal());
  });
  EXPECT_FALSE(messages_.empty());
  // The refused path must not have reached the options, not even in part.
  EXPECT_EQ(module_->m_options->tools[TOOL_HEX_EDITOR].path, wxString());
}

TEST_F(OptionPages, SwitchingTheStoreWritesBothStores) {
  // Set in the options directly, as a value to look for in the store that is switched to.
  module_->m_options->copyBuffer = 1024;
  RunOptions([&](COrviskSetupDialog* dialog) {
    wxWindow* advanced = ShowPage(dialog, SETUP_PAGE_ADVANCED);
    auto* store = dynamic_cast<wxComboBox*>(advanced->FindWindow("combo1"));
    EXPECT_EQ(store->GetSelection(), 1);  // "Text file"
    // No settings file yet: nothing to edit.
    EXPECT_FALSE(IsEnabledNow(advanced, wxID_EDIT));
    SelectCombo(advanced, "combo1", 0);  // "Registry"
    // The tool tip follows the choice at once, before OK, and names the file that stands in for
    // the registry.
    EXPECT_EQ(store->GetToolTipText(), GetRegistryStandInFileName().GetFullPath());
    ClickId(dialog, wxID_OK);
  });
  EXPECT_EQ(module_->GetStoreMode(), CONFIG_STORE_REGISTRY);
  EXPECT_TRUE(wxFileName::FileExists(GetRegistryStandInFileName().GetFullPath()));
  // The old store was written first, then the new one.
  EXPECT_TRUE(pvx_test::exists(SettingsPath()));
  // The file is read into a fresh options object through a configuration of its own, so the
  // module's values in memory play no part in the result.
  COptions fromRegistry;
  OptionsModuleState state;
  wxFileConfig registry(wxString(), wxString(), GetRegistryStandInFileName().GetFullPath(),
                        wxString(), wxCONFIG_USE_LOCAL_FILE);
  LoadOptions(&registry, fromRegistry, state);
  EXPECT_EQ(fromRegistry.copyBuffer, 1024);
}

TEST_F(OptionPages, ColoursSystemSchemeShowsFocusAndStoredChoices) {
  // Off at the start, so that the 1 expected at the end must come from choosing the system
  // colours.
  module_->m_options->words[OPT_SHOW_FOCUS] = 0;
  module_->m_options->hexDefaultColours = 3;  // loads as Custom
  RunOptions([&](COrviskSetupDialog* dialog) {
    auto* colours = dynamic_cast<CConfig_Color*>(ShowPage(dialog, SETUP_PAGE_COLOURS));
    // The entries are told apart by their client data, not by their position in the list. The
    // stored 3 shows as the entry whose data is 4.
    EXPECT_EQ(GetSelectedClientData(colours->m_hex->m_sets), wxUIntToPtr(4));
    SelectCombo(colours->m_pane, "combo0", 1);  // "System colors"
    ClickId(dialog, wxID_OK);
  });
  EXPECT_EQ(module_->m_options->schemeIndex, 1);
  EXPECT_EQ(module_->m_options->Word(OPT_SHOW_FOCUS), 1);
  // Custom is written back as 2, so the 3 it was loaded from is not kept.
  EXPECT_EQ(module_->m_options->hexDefaultColours, 2);
}

TEST_F(OptionPages, PickingAColourStartsTheCustomSchemeFromTheShownOne) {
  RunOptions([&](COrviskSetupDialog* dialog) {
    auto* colours = dynamic_cast<CConfig_Color*>(ShowPage(dialog, SETUP_PAGE_COLOURS));
    CColorPanel_Panel* pane = colours->m_pane;
    SelectCombo(pane, "combo0", 3);  // "B/W" (item order: Classic, System, White, B/W)
    // Position and set number differ: the fourth item, at position 3, is set 2. Code that mixes
    // them up would change the wrong scheme.
    ASSERT_EQ(pane->GetSelectedSet(), 2);
    SelectClientData(pane->m_entries, wxUIntToPtr(3));  // Background 2
    // The event is made by hand and sent to the picker, so no colour dialog has to be opened and
    // answered.
    wxColourPickerEvent picked(pane->m_browse, pane->m_browse->GetId(), wxColour(1, 2, 3));
    pane->m_browse->GetEventHandler()->ProcessEvent(picked);
    // Picking a colour moves the selection from B/W to the custom set, as the built-in ones aren't
    // edited.
    EXPECT_EQ(pane->GetSelectedSet(), 4);
    ClickId(dialog, wxID_OK);
  });
  const ColorScheme& custom = module_->m_options->schemes[COLOR_SCHEME_CUSTOM];
  const ColorScheme& bw = module_->m_options->schemes[2];
  // Entry 3, labelled Background 2, is the field back1, since the fields count from 0.
  EXPECT_EQ(custom.normal.back1, wxColour(1, 2, 3));
  // The fields that weren't picked equal those of B/W, so the custom scheme was filled from the
  // scheme shown and not from its own earlier colours.
  EXPECT_EQ(custom.normal.text, bw.normal.text);
  EXPECT_EQ(custom.selected.back0, bw.selected.back0);
  // B/W itself must keep its background; the change belongs to the copy.
  EXPECT_NE(bw.normal.back1, wxColour(1, 2, 3));
  EXPECT_EQ(module_->m_options->schemeIndex, COLOR_SCHEME_CUSTOM);
  // Clicking a preview row picks that row's entry.
  const int expected[5] = {2, 3, 5, 7, 4};
  for (int row = 0; row < 5; ++row) EXPECT_EQ(CSchemePreview::EntryOfRow(row), expected[row]);
  // The preview has five rows, 0 to 4, and a row past them belongs to no entry.
  EXPECT_EQ(CSchemePreview::EntryOfRow(5), -1);
}

TEST_F(OptionPages, FontColourOfThePaneGoesToTheCustomScheme) {
  RunOptions([&](COrviskSetupDialog* dialog) {
    auto* fonts = dynamic_cast<CConfig_Font*>(ShowPage(dialog, SETUP_PAGE_FONTS));
    EXPECT_EQ(fonts->m_panels[FONTPANEL_DATABASE]->m_combo->GetCount(), 2u);  // Default, Custom
    CFontPanel* pane = fonts->m_panels[FONTPANEL_PANE];
    // Put straight into the panel's font data, in place of a choice made in the font dialog.
    pane->m_fontData.SetColour(wxColour(9, 8, 7));
    SelectCombo(pane, "combo", 2);  // "Small"
    ClickId(dialog, wxID_OK);
  });
  // The colour chosen with the font is kept in the colour scheme, where the colours page keeps its
  // own choices too.
  EXPECT_EQ(module_->m_options->schemes[COLOR_SCHEME_CUSTOM].normal.text, wxColour(9, 8, 7));
}

// Every setting the pages show comes back as it was when every page is
// applied as shown: each control shows its setting and writes the same one
// back, whatever the setting's value.
TEST_F(OptionPages, EverySettingShownSurvivesApplyingEveryPage) {
  // This is a reference to the live options: the values set here are those the dialog shows, and
  // after OK it holds what the pages wrote back.
  COptions& o = *module_->m_options;
  // Away from the defaults; a ticked backup would check its hidden folder.
  for (int i = 0; i < OPT_WORD_COUNT; ++i)
    if (i != OPT_BACKUP_USB) o.words[i] = !o.words[i];
  // Flipping each switch makes a control that ignores its setting and shows a fixed state stand
  // out.
  for (int& enable : o.viewerEnable) enable = !enable;
  o.searchMode = 2;
  o.mouseLeft = 1;
  o.mouseRight = 0;
  o.mouseRightCtrl = 1;
  o.editorInternal = 0;
  o.editorWordWrap = 0;
  o.editorTabWidth = 7;
  o.slideShowSpeed = 9;
  o.copyBuffer = 1000;
  for (int tool : {TOOL_IMAGE_VIEWER, TOOL_TEXT_EDITOR}) {
    o.tools[tool].enable = 1;
    // Both tools are enabled, so their path must name an existing program or OK would be refused.
    o.tools[tool].path = "/bin/sh";
  }
  // Copied after the changes above and before the dialog opens, so it holds exactly what the pages
  // are given to show.
  const COptions before = o;
  RunOptions([&](COrviskSetupDialog* dialog) {
    // Each page is marked as modified by hand. Nothing was edited, and an unmarked page might not
    // be applied at all.
    for (int page : {SETUP_PAGE_GENERAL, SETUP_PAGE_DISPLAY, SETUP_PAGE_VIEWERS, SETUP_PAGE_EDITOR,
                     SETUP_PAGE_ADVANCED})
      dynamic_cast<CConfigPanel*>(ShowPage(dialog, page))->SetModified(true);
    ClickId(dialog, wxID_OK);
    // A closed dialog shows that no page refused the values it had been given.
    EXPECT_FALSE(dialog->IsModal());
  });
  for (int i = 0; i < OPT_WORD_COUNT; ++i) EXPECT_EQ(o.words[i], before.words[i]) << "word " << i;
  for (int i = 0; i < VIEWER_COUNT; ++i)
    EXPECT_EQ(o.viewerEnable[i], before.viewerEnable[i]) << "viewer " << i;
  // The table is filled after the dialog has closed, so "now" holds the values written back. The
  // full screen and date styles weren't set above; they must keep the values they started with.
  const struct {
    int now;
    int expected;
    const char* name;
  } numbers[] = {{o.searchMode, 2, "search"},       {o.mouseLeft, 1, "left"},
                 {o.mouseRight, 0, "right"},        {o.mouseRightCtrl, 1, "ctrl right"},
                 {o.editorInternal, 0, "internal"}, {o.editorWordWrap, 0, "wrap"},
                 {o.editorTabWidth, 7, "tab"},      {o.slideShowSpeed, 9, "slide show"},
                 {o.copyBuffer, 1000, "buffer"},    {o.fullScreenStyle, 0, "full screen"},
                 {o.dateStyle, 3, "date"}};
  for (const auto& n : numbers) EXPECT_EQ(n.now, n.expected) << n.name;
  for (int tool : {TOOL_IMAGE_VIEWER, TOOL_TEXT_EDITOR}) {
    EXPECT_EQ(o.tools[tool].enable, 1) << tool;
    EXPECT_EQ(o.tools[tool].path, "/bin/sh") << tool;
  }
  EXPECT_EQ(o.pluginFolder, before.pluginFolder);
  EXPECT_EQ(o.downloadsFolder, before.downloadsFolder);
  EXPECT_EQ(o.languageFolder, before.languageFolder);
}

// The checks of a window and its children, one entry per check box or
// check list item: "<name>" or "<name> <item>".
void CollectChecks(wxWindow* window, std::vector<std::pair<wxWindow*, int>>& checks) {
  // Walks the children depth first in their own order. The same page therefore gives the same
  // sequence each time, which the numbering of the checks relies on.
  for (wxWindow* child : window->GetChildren()) {
    if (auto* list = dynamic_cast<wxCheckListBox*>(child)) {
      // Each item of a list is a check of its own, with its index; a plain check box is stored
      // with -1 instead.
      for (unsigned i = 0; i < list->GetCount(); ++i) checks.push_back({list, int(i)});
    } else if (dynamic_cast<wxCheckBox*>(child) && child->GetName() != "backup") {
      // The USB backup is hidden here; ticked, it would check its folder.
      checks.push_back({child, -1});
    }
    // Goes on into the child as well, to reach boxes that sit in nested panels.
    CollectChecks(child, checks);
  }
}

// Changing a control this way sends no event, so the page doesn't notice it. The caller has to
// mark the page as modified.
void Toggle(const std::pair<wxWindow*, int>& check) {
  if (auto* list = dynamic_cast<wxCheckListBox*>(check.first))
    list->Check(check.second, !list->IsChecked(check.second));
  else if (auto* box = dynamic_cast<wxCheckBox*>(check.first))
    box->SetValue(!box->GetValue());
}

// Each check on the pages changes the setting it always changed, and only
// that one. The checks are numbered; run b ticks the checks whose number has
// bit b, and a setting's changes over the runs spell the number of its check.
TEST_F(OptionPages, EveryCheckChangesItsOwnSetting) {
  COptions& o = *module_->m_options;
  // Some runs switch these tools on through their check boxes. With a program that exists, OK is
  // not refused then.
  for (int tool : {TOOL_IMAGE_VIEWER, TOOL_TEXT_EDITOR}) o.tools[tool].path = "/bin/sh";
  const COptions before = o;
  // This preference is a global outside the options, so the copy above doesn't cover it and it has
  // to be put back after each run.
  const int joliet = g_isoPreferJoliet;
  const int pages[] = {SETUP_PAGE_GENERAL, SETUP_PAGE_DISPLAY, SETUP_PAGE_VIEWERS,
                       SETUP_PAGE_EDITOR, SETUP_PAGE_ADVANCED};
  const char* const pageNames[] = {"general", "display", "viewers", "editor", "advanced"};
  std::vector<wxString> names;  // of each check, by its number - 1
  // From a setting's index to the number its changes spell. A setting that never changes gets no
  // entry.
  std::map<int, int> wordChecks, viewerChecks;
  // Seven runs are enough to tell 127 checks apart, where ticking them one by one would take a run
  // for each.
  for (int bit = 0; bit < 7; ++bit) {
    // Every run starts from the same options, so a difference afterwards comes from this run's
    // checks alone.
    o = before;
    RunOptions([&](COrviskSetupDialog* dialog) {
      // Counted up before use, so the first check is 1. Number 0 has no bit set and would never be
      // toggled.
      size_t number = 0;
      for (int p = 0; p < 5; ++p) {
        wxWindow* shown = ShowPage(dialog, pages[p]);
        std::vector<std::pair<wxWindow*, int>> checks;
        CollectChecks(shown, checks);
        for (const auto& check : checks) {
          ++number;
          // The names are gathered in the first run only; the later runs meet the checks in the
          // same order.
          if (bit == 0) {
            wxString name = wxString(pageNames[p]) + " " + check.first->GetName();
            if (check.second >= 0) name += wxString::Format(" %d", check.second);
            names.push_back(name);
          }
          // Check 5 is binary 101, so it is toggled in runs 0 and 2. Its setting then collects 1 +
          // 4 = 5, the number of the check.
          if (number & (size_t{1} << bit)) Toggle(check);
        }
        dynamic_cast<CConfigPanel*>(shown)->SetModified(true);
      }
      // With 128 checks or more, seven bits would no longer give each one its own number.
      ASSERT_LT(number, 128u);
      ClickId(dialog, wxID_OK);
      EXPECT_FALSE(dialog->IsModal());
    });
    g_isoPreferJoliet = joliet;
    // Only on against off is compared, as a page may write another non-zero value for a setting
    // that is still on.
    for (int i = 0; i < OPT_WORD_COUNT; ++i)
      if ((o.words[i] != 0) != (before.words[i] != 0)) wordChecks[i] |= 1 << bit;
    for (int i = 0; i < VIEWER_COUNT; ++i)
      if ((o.viewerEnable[i] != 0) != (before.viewerEnable[i] != 0)) viewerChecks[i] |= 1 << bit;
  }
  o = before;
  // Turns the collected number back into the check's name; numbers start at 1 and the vector at 0,
  // hence the - 1. A number beyond the last check belongs to no single one.
  auto nameOf = [&](const std::map<int, int>& checks, int index) {
    auto found = checks.find(index);
    if (found == checks.end()) return std::string("none");
    const size_t number = static_cast<size_t>(found->second);
    return number >= 1 && number <= names.size() ? names[number - 1].ToStdString()
                                                 : std::string("several");
  };
  // The name is the page, the control and the item's index. Adding, moving or removing an item on
  // a page shifts these entries, so the table has to change with it.
  const std::map<int, const char*> words = {{OPT_DEVCHG_CD, "general check0 0"},
                                            {OPT_DEVCHG_USB, "general check0 1"},
                                            {OPT_DEVCHG_NETWORK, "general check0 2"},
                                            {OPT_CONFIRM_EXIT, "general check1 0"},
                                            {OPT_CONFIRM_TRAY, "general check1 1"},
                                            {OPT_CONFIRM_ARCHIVE, "general check1 2"},
                                            {OPT_CONFIRM_PASTE, "general check1 3"},
                                            {OPT_CONFIRM_DELETE, "general check1 4"},
                                            {OPT_HIDDEN_SYSTEM, "display check0 0"},
                                            {OPT_SHOW_KNOWN_EXT, "display check0 1"},
                                            {OPT_SHOW_ICONS, "display check0 2"},
                                            {OPT_TOOLTIPS, "display check0 3"},
                                            {OPT_SHOW_FOCUS, "display check0 4"},
                                            {OPT_HOST_ICONS, "display check0 5"},
                                            {OPT_CENTER_CAPTION, "display check0 6"},
                                            {OPT_FOLDER_UPCASE, "display check2 0"},
                                            {OPT_FOLDER_BRACKETS, "display check2 1"},
                                            {OPT_FOLDER_BOLD, "display check2 2"},
                                            {OPT_ALWAYS_ON_TOP, "display check5 0"},
                                            {OPT_ESC_CLOSES, "display check5 1"},
                                            {OPT_FOCUS_LOST_MINIMIZE, "display check5 2"},
                                            {OPT_TREE_TAB, "advanced check1 0"},
                                            {OPT_TREE_FOLLOW, "advanced check1 1"},
                                            {OPT_UP_TO_DRIVE, "advanced check1 2"},
                                            {OPT_TIMING, "advanced check1 3"},
                                            {OPT_BETTER_SORT, "advanced check1 5"},
                                            {OPT_RENAME_MARKUP, "advanced check1 6"},
                                            {OPT_INT_DIFF, "advanced check1 7"},
                                            {OPT_QUICK_DIR, "advanced check1 8"},
                                            {OPT_ICON_THREAD, "advanced check1 9"},
                                            {OPT_LIST_DIVIDERS, "advanced check1 11"},
                                            {OPT_WDX, "advanced check2 2"}};
  // Goes over all words, not just those in the table: one that isn't listed must be changed by no
  // check. That covers the USB backup, whose box is left out when the checks are collected.
  for (int i = 0; i < OPT_WORD_COUNT; ++i) {
    auto expected = words.find(i);
    EXPECT_EQ(nameOf(wordChecks, i), expected == words.end() ? "none" : expected->second)
        << "word " << i;
  }
  // The lister switch is on two pages; the advanced page's step runs later.
  const std::map<int, const char*> viewers = {
      {VIEWER_IMAGE, "viewers check0"},  {VIEWER_EDITOR, "viewers check1"},
      {VIEWER_WLX, "advanced check2 1"}, {VIEWER_VECTOR, "viewers check 0"},
      {VIEWER_MEDIA, "viewers check 1"}, {VIEWER_XML, "viewers check 2"},
      {VIEWER_HTML, "viewers check 3"},  {VIEWER_ARCHIVE, "viewers check 4"},
      {VIEWER_XRC, "viewers check 5"},   {VIEWER_DBF, "viewers check7 0"},
      {VIEWER_CSV, "viewers check7 1"},  {VIEWER_MDB, "viewers check7 2"}};
  // The "check3" of the viewers page is in no row, because its value is overwritten when the
  // advanced page is applied. A viewer that isn't listed must stay unchanged in every run.
  for (int i = 0; i < VIEWER_COUNT; ++i) {
    auto expected = viewers.find(i);
    EXPECT_EQ(nameOf(viewerChecks, i), expected == viewers.end() ? "none" : expected->second)
        << "viewer " << i;
  }
}

}  // namespace
