// The editor's preference dialog as its Preferences command opens it: the pages of the page
// set, each preference page changing what the open editors show at once and Cancel putting
// them back (a table: control -> what the editor shows), Apply keeping what is shown, Default,
// the remembered page, the Styles page's samples and the Languages page's language, and the
// keyboard: Tab order and Escape, with a picture of each page.
#include <gtest/gtest.h>

#include <wx/checkbox.h>
#include <wx/checklst.h>
#include <wx/choice.h>
#include <wx/listbook.h>
#include <wx/listctrl.h>
#include <wx/spinctrl.h>
#include <wx/textctrl.h>

#include <functional>

#include "editor_fixture.h"
#include "helpers/closing_key.h"
#include "helpers/dialog_driver.h"
#include "helpers/event_pump.h"
#include "helpers/wx_test_app.h"
#include "srcedit/commandids.h"
#include "srcedit/langspage.h"
#include "srcedit/prefdialog.h"
#include "srcedit/stylespage.h"
#include "support/keyboard_walk.h"
#include "support/window_picture.h"

PVX_WX_TEST_APP();

namespace {

using pvx_test::DialogDriver;

wxListbook* Book(wxDialog* dialog) {
  return dynamic_cast<wxSourceEditorPrefDialog*>(dialog)->GetListbook();
}
wxWindow* Page(wxDialog* dialog, int page) { return Book(dialog)->GetPage(page); }

// Sets a control of a page as the user would and sends the control's event.
void Set(wxWindow* page, int id, int value) {
  wxWindow* window = page->FindWindow(id);
  ASSERT_NE(window, nullptr) << id;
  if (auto* check = dynamic_cast<wxCheckBox*>(window)) {
    check->SetValue(value != 0);
    wxCommandEvent event(wxEVT_CHECKBOX, id);
    event.SetEventObject(check);
    event.SetInt(value);
    check->GetEventHandler()->ProcessEvent(event);
  } else if (auto* spin = dynamic_cast<wxSpinCtrl*>(window)) {
    spin->SetValue(value);
    wxSpinEvent event(wxEVT_SPINCTRL, id);
    event.SetEventObject(spin);
    event.SetPosition(value);
    spin->GetEventHandler()->ProcessEvent(event);
  } else if (auto* choice = dynamic_cast<wxChoice*>(window)) {
    choice->SetSelection(value);
    wxCommandEvent event(wxEVT_CHOICE, id);
    event.SetEventObject(choice);
    event.SetInt(value);
    choice->GetEventHandler()->ProcessEvent(event);
  } else {
    ADD_FAILURE() << "no kind for " << id;
  }
}

class PrefDialogTest : public pvx_test::EditorDialogTest {
 protected:
  void SetUp() override {
    EditorDialogTest::SetUp();
    wxSourceEditorPrefDialog::ResetLastPage();
    prefs.Create();
    styles.Create();
    langs.Create();
    editor = Editor();
    other = Editor();
  }
  // An editor of the C language on the shared objects.
  wxSourceEditor* Editor() {
    wxSourceEditor* e = EditorWithText("int main() { return 0; }\n");
    e->AttachPrefs(prefs);
    e->AttachStyles(styles);
    e->AttachLangs(langs);
    e->SetLanguage(STE_LANG_CPP);
    return e;
  }
  // Runs the Preferences command with the action inside the dialog.
  void Run(const std::function<void(wxDialog*)>& action) {
    DialogDriver driver;
    driver.Then(action);
    EXPECT_TRUE(Command(editor, ID_SREDIT_SHOW_PREF_DIALOG));
    EXPECT_EQ(driver.shown, 1);
  }
  wxSourceEditorPrefs prefs;
  wxSourceEditorStyles styles;
  wxSourceEditorLangs langs;
  wxSourceEditor* editor = nullptr;
  wxSourceEditor* other = nullptr;
};

TEST_F(PrefDialogTest, EveryPageOfTheSetInOrder) {
  wxArrayString titles;
  std::vector<int> images;
  Run([&](wxDialog* dialog) {
    for (size_t i = 0; i < Book(dialog)->GetPageCount(); ++i) {
      titles.Add(Book(dialog)->GetPageText(i));
      images.push_back(Book(dialog)->GetPageImage(i));
    }
    pvx_test::PressButton(dialog, wxID_CANCEL);
  });
  EXPECT_EQ(wxJoin(titles, '|'),
            "View|Tabs / EOL|Fold / Wrap|Printing|Load / Save|Highlighting|Styles|Languages");
  EXPECT_EQ(images, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7}));

  // Styles without preferences: the Styles page alone keeps its picture; languages without
  // styles give no Languages page.
  wxSourceEditorPrefPageData stylesOnly(wxSourceEditorPrefs(), styles, langs, STE_LANG_CPP, editor,
                                        STE_PREF_PAGE_ALL);
  wxSourceEditorPrefDialog first(stylesOnly, frame);
  ASSERT_TRUE(first.IsCreated());
  ASSERT_EQ(first.GetListbook()->GetPageCount(), 2u);
  EXPECT_EQ(first.GetListbook()->GetPageImage(0), 6);
  EXPECT_EQ(first.GetListbook()->GetPageImage(1), 7);
  wxSourceEditorPrefPageData langsOnly(prefs, wxSourceEditorStyles(), langs, STE_LANG_CPP, editor,
                                       STE_PREF_PAGE_ALL);
  wxSourceEditorPrefDialog second(langsOnly, frame);
  EXPECT_EQ(second.GetListbook()->GetPageCount(), 6u);
  wxSourceEditorPrefPageData none(wxSourceEditorPrefs(), wxSourceEditorStyles(),
                                  wxSourceEditorLangs(), 0, editor, STE_PREF_PAGE_ALL);
  wxSourceEditorPrefDialog third(none, frame);
  EXPECT_FALSE(third.IsCreated());
}

// Each setting shows in both editors at once and Cancel puts both back.
TEST_F(PrefDialogTest, EachSettingShowsAtOnceAndCancelPutsItBack) {
  using Read = std::function<int(wxSourceEditor*)>;
  struct Case {
    int page;
    int id;
    int value;
    Read shown;
  } const cases[] = {
      {0, 20063, 3, [](wxSourceEditor* e) { return e->GetZoom(); }},
      {0, 20064, 2, [](wxSourceEditor* e) { return e->GetEdgeMode(); }},
      {0, 20065, 60, [](wxSourceEditor* e) { return e->GetEdgeColumn(); }},
      {0, 20068, 0, [](wxSourceEditor* e) { return int(e->GetCaretLineVisible()); }},
      {0, 20069, 3, [](wxSourceEditor* e) { return e->GetCaretWidth(); }},
      {0, 20070, 0, [](wxSourceEditor* e) { return e->GetCaretPeriod(); }},
      {1, 20075, 1, [](wxSourceEditor* e) { return int(e->GetUseTabs()); }},
      {1, 20076, 7, [](wxSourceEditor* e) { return e->GetTabWidth(); }},
      {1, 20078, 3, [](wxSourceEditor* e) { return e->GetIndent(); }},
      {1, 20079, 0, [](wxSourceEditor* e) { return int(e->GetBackSpaceUnIndents()); }},
      {1, 20081, 0, [](wxSourceEditor* e) { return int(e->GetIndentationGuides() != 0); }},
      {1, 20083, 1, [](wxSourceEditor* e) { return int(e->GetViewEOL()); }},
      {1, 20084, 1, [](wxSourceEditor* e) { return e->GetViewWhiteSpace(); }},
      {2, 20092, 1, [](wxSourceEditor* e) { return e->GetWrapMode(); }},
      {2, 20093, 3, [](wxSourceEditor* e) { return e->GetWrapVisualFlags(); }},
      {2, 20095, 4, [](wxSourceEditor* e) { return e->GetWrapStartIndent(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    const int before = c.shown(editor);
    ASSERT_NE(before, c.value);
    int live = -1, liveOther = -1;
    Run([&](wxDialog* dialog) {
      Book(dialog)->SetSelection(c.page);
      Set(Page(dialog, c.page), c.id, c.value);
      live = c.shown(editor);
      liveOther = c.shown(other);
      pvx_test::PressButton(dialog, wxID_CANCEL);
    });
    EXPECT_EQ(live, c.value);
    EXPECT_EQ(liveOther, c.value);
    EXPECT_EQ(c.shown(editor), before);
    EXPECT_EQ(c.shown(other), before);
  }
}

// Apply keeps what the editors show; Cancel then returns to it, not further; OK keeps the
// last changes; Default puts one page's values back to their defaults.
TEST_F(PrefDialogTest, ApplyKeepsAndDefaultResetsOnePage) {
  Run([&](wxDialog* dialog) {
    Set(Page(dialog, 0), 20063, 2);
    pvx_test::PressButton(dialog, wxID_APPLY);
    Set(Page(dialog, 0), 20063, 5);
    Set(Page(dialog, 1), 20076, 8);
    pvx_test::PressButton(dialog, wxID_CANCEL);
  });
  EXPECT_EQ(editor->GetZoom(), 2);
  EXPECT_EQ(editor->GetTabWidth(), 4);
  EXPECT_EQ(prefs.GetIntValue(STE_PREF_ZOOM), 2);

  prefs.SetIntValue(STE_PREF_TAB_WIDTH, 6);
  prefs.SetIntValue(STE_PREF_EDGE_COLUMN, 100);
  Run([&](wxDialog* dialog) {
    Book(dialog)->SetSelection(0);
    pvx_test::PressButton(dialog, wxID_RESET);  // the View page: zoom and edge column
    pvx_test::PressButton(dialog, wxID_OK);
  });
  EXPECT_EQ(editor->GetZoom(), 0);
  EXPECT_EQ(editor->GetEdgeColumn(), 80);
  EXPECT_EQ(editor->GetTabWidth(), 6);
}

// The two "Set language highlighting" boxes edit one preference: the later page decides.
TEST_F(PrefDialogTest, TheLaterPageDecidesASharedPreference) {
  ASSERT_EQ(prefs.GetIntValue(STE_PREF_LOAD_INIT_LANG), 1);
  Run([&](wxDialog* dialog) {
    dynamic_cast<wxCheckBox*>(Page(dialog, 4)->FindWindow(20088))->SetValue(true);
    dynamic_cast<wxCheckBox*>(Page(dialog, 5)->FindWindow(20088))->SetValue(false);
    pvx_test::PressButton(dialog, wxID_OK);
  });
  EXPECT_EQ(prefs.GetIntValue(STE_PREF_LOAD_INIT_LANG), 0);
}

// The fold styles are the ten items' bits; the printing magnification shows negative.
TEST_F(PrefDialogTest, BitsAndNegativeValuesShowAsTheyAre) {
  int checkedItems = 0, magnification = 0;
  Run([&](wxDialog* dialog) {
    auto* folds = dynamic_cast<wxCheckListBox*>(Page(dialog, 2)->FindWindow(20090));
    for (unsigned i = 0; i < folds->GetCount(); ++i) checkedItems += folds->IsChecked(i);
    folds->Check(0, false);
    magnification = dynamic_cast<wxSpinCtrl*>(Page(dialog, 3)->FindWindow(20072))->GetValue();
    pvx_test::PressButton(dialog, wxID_OK);
  });
  EXPECT_EQ(checkedItems, 10);
  EXPECT_EQ(magnification, -2);
  EXPECT_EQ(prefs.GetIntValue(STE_PREF_FOLD_STYLES), 1022);
}

// A style's attribute shows in the editors at once and Cancel restores it; the samples draw
// each line in its style, the indicator lines through the indicator itself.
TEST_F(PrefDialogTest, TheStylesPageChangesTheEditorsLive) {
  const bool boldBefore = editor->StyleGetBold(0);
  bool boldLive = boldBefore;
  int sampleLines = 0, firstStyle = -1, indicatorAt = 0;
  wxString firstLine;
  Run([&](wxDialog* dialog) {
    Book(dialog)->SetSelection(6);
    auto* page = dynamic_cast<wxSourceEditorPrefDialogPageStyles*>(Page(dialog, 6));
    ASSERT_NE(page, nullptr);
    wxSourceEditor* colours = page->GetColourSample();
    sampleLines = colours->GetLineCount();
    firstLine = colours->GetLineText(0).Trim();
    firstStyle = page->GetCurrentStyle();
    for (int line = 0; line < colours->GetLineCount(); ++line) {
      if (colours->GetLineText(line).StartsWith("Indicator 0")) {
        colours->SetIndicatorCurrent(0);
        indicatorAt = colours->IndicatorValueAt(0, colours->PositionFromLine(line) + 1);
      }
    }
    // The default style, chosen in the lexer sample's margin.
    dynamic_cast<wxNotebook*>(page->FindWindow(20000))->SetSelection(1);
    page->ChooseLine(page->GetLexerSample(), 1);
    page->ChooseLine(page->GetLexerSample(), 0);
    EXPECT_EQ(page->GetCurrentStyle(), 0);
    Set(page, 20009, !boldBefore);
    boldLive = editor->StyleGetBold(0);
    pvx_test::PressButton(dialog, wxID_CANCEL);
  });
  EXPECT_EQ(sampleLines, 21);
  EXPECT_EQ(firstLine, styles.GetStyleName(STE_STYLE_LINENUMBER));
  EXPECT_EQ(firstStyle, STE_STYLE_LINENUMBER);
  EXPECT_NE(indicatorAt, 0);
  EXPECT_EQ(boldLive, !boldBefore);
  EXPECT_EQ(editor->StyleGetBold(0), boldBefore);
}

// The Languages page shows the editor's language, changes it live, and Cancel gives it back;
// a file pattern equal to the built-in one leaves no override.
TEST_F(PrefDialogTest, TheLanguagesPageChoosesTheEditorsLanguage) {
  wxString patterns;
  int keywordLists = 0, liveLanguage = 0;
  Run([&](wxDialog* dialog) {
    Book(dialog)->SetSelection(7);
    auto* page = dynamic_cast<wxSourceEditorPrefDialogPageLangs*>(Page(dialog, 7));
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(page->IsPageEnabled());
    patterns = dynamic_cast<wxTextCtrl*>(page->FindWindow(20019))->GetValue();
    keywordLists = static_cast<int>(dynamic_cast<wxChoice*>(page->FindWindow(20112))->GetCount());
    auto* choice = dynamic_cast<wxChoice*>(page->FindWindow(20018));
    const int python = choice->FindString(langs.GetName(STE_LANG_PYTHON));
    ASSERT_NE(python, wxNOT_FOUND);
    Set(page, 20018, python);
    liveLanguage = editor->GetLanguageIndex();
    pvx_test::PressButton(dialog, wxID_CANCEL);
  });
  EXPECT_EQ(patterns, langs.GetFilePattern(STE_LANG_CPP, true));
  EXPECT_EQ(keywordLists, langs.GetKeywordListCount(STE_LANG_CPP));
  EXPECT_EQ(liveLanguage, STE_LANG_PYTHON);
  EXPECT_EQ(editor->GetLanguageIndex(), STE_LANG_CPP);
  EXPECT_TRUE(langs.GetUserFilePattern(STE_LANG_CPP).empty());

  Run([&](wxDialog* dialog) {
    auto* page = Page(dialog, 7);
    auto* text = dynamic_cast<wxTextCtrl*>(page->FindWindow(20019));
    text->SetValue("*.cc;*.hh");
    pvx_test::PressButton(dialog, wxID_OK);
  });
  EXPECT_EQ(langs.GetFilePattern(STE_LANG_CPP), "*.cc;*.hh");
}

// The keyboard alone: every page walked with Tab and pictured; Escape leaves the editors as
// they were; the next dialog opens on the page the last one closed on.
TEST_F(PrefDialogTest, TheKeyboardWalksEveryPageAndEscapeChangesNothing) {
  std::vector<pvx_test::KeyboardWalk> walks;
  bool missed = false;
  Run([&](wxDialog* dialog) {
    EXPECT_TRUE(WaitUntilActive(dialog));
    for (size_t i = 0; i < Book(dialog)->GetPageCount(); ++i) {
      Book(dialog)->SetSelection(i);
      // The walk starts at the page list, as the user's does after choosing the page; the
      // page's layout and paint come before its picture.
      Book(dialog)->GetListView()->SetFocus();
      dialog->Layout();
      pvx_test::PumpFor(200);
      walks.push_back(pvx_test::WalkWithTab(
          dialog, wxString::Format("srcedit-prefs-%zu.png", i).ToStdString()));
    }
    Set(Page(dialog, 2), 20092, 1);
    pvx_test::TypeClosingKey(dialog, WXK_ESCAPE, wxMOD_NONE, &missed);
  });
  EXPECT_FALSE(missed);
  for (size_t i = 0; i < walks.size(); ++i) {
    SCOPED_TRACE(i);
    pvx_test::ExpectWalkedWhole(walks[i]);
  }
  EXPECT_EQ(editor->GetWrapMode(), 0);
  int opened = -1;
  Run([&](wxDialog* dialog) {
    opened = Book(dialog)->GetSelection();
    pvx_test::PressButton(dialog, wxID_CANCEL);
  });
  EXPECT_EQ(opened, 7);
}

}  // namespace
