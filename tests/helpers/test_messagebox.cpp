// The dialog base and the message box: buttons from the flag words, the
// default button, the focus, the answers of every button and of Escape, the
// icon rules and the check box.
#include "helpers/messagebox.h"

#include <wx/artprov.h>
#include <wx/checkbox.h>
#include <wx/statbmp.h>
#include <wx/statline.h>
#include <wx/stattext.h>
#include <wx/xrc/xmlres.h>

#include <wx/frame.h>
#include <wx/statbox.h>

#include "helpers/dialog_driver.h"
#include "helpers/stocktext.h"
#include "helpers/wx_test_app.h"
#include "support/source_tree.h"

PVX_WX_TEST_APP();

namespace {

using pvx_test::DialogDriver;
using pvx_test::PressButton;
using pvx_test::SendCharHook;

struct Loaded {
  Loaded() {
    wxXmlResource::Get()->InitAllHandlers();
    wxXmlResource::Get()->Load(pvx_test::source_path("resources/xrc/dialogs.xrc"));
  }
};

// The local static makes the load happen once per process, however many tests ask for it. Tests
// that open a message box call this first.
void LoadResources() { static Loaded once; }

// A CDialog with one text line as its content.
class SmallDialog : public CDialog {
 public:
  // The constructor only sets the flags and the top sizer. The buttons are added later, by
  // InitDialog(), so a test that looks for them has to call that or ShowModal() first.
  explicit SmallDialog(int flags, bool line = true) {
    m_buttonFlags = flags;
    m_staticLine = line;
    Create(nullptr, wxID_ANY, "test");
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(new wxStaticText(this, wxID_ANY, "content"), 1, wxALL, 5);
    SetSizer(sizer);
  }
};

// Gives null both when no window has the id and when the window is not a button, so tests can use
// it to check for absence too.
wxButton* Button(wxWindow* dialog, int id) {
  return dynamic_cast<wxButton*>(dialog->FindWindow(id));
}

// Each row gives a flag word with the buttons and the default it must lead to. With Yes and No the
// default is No, with or without Cancel, and wxCLOSE produces a button with the id wxID_CANCEL.
TEST(DialogBase, ButtonsFromFlags) {
  struct Case {
    int flags;
    std::vector<int> ids;  // buttons present
    int defaultId;         // wxID_NONE: no default button
  };
  const Case cases[] = {
      {wxOK | wxCANCEL, {wxID_OK, wxID_CANCEL}, wxID_OK},
      {wxYES | wxNO, {wxID_YES, wxID_NO}, wxID_NO},
      {wxYES | wxNO | wxCANCEL, {wxID_YES, wxID_NO, wxID_CANCEL}, wxID_NO},
      {wxCLOSE, {wxID_CANCEL}, wxID_CANCEL},
      {wxOK | wxAPPLY | wxCANCEL, {wxID_OK, wxID_APPLY, wxID_CANCEL}, wxID_OK},
      {0, {}, wxID_NONE},
  };
  for (const Case& c : cases) {
    SmallDialog dialog(c.flags);
    dialog.InitDialog();
    // Counting the buttons as well as looking up the ids catches an extra button, which the
    // lookups alone would miss.
    int buttons = 0;
    for (wxWindow* child : dialog.GetChildren())
      buttons += dynamic_cast<wxButton*>(child) != nullptr;
    EXPECT_EQ(buttons, static_cast<int>(c.ids.size())) << c.flags;
    for (int id : c.ids) EXPECT_NE(Button(&dialog, id), nullptr) << c.flags << " id " << id;
    auto* def = dynamic_cast<wxButton*>(dialog.GetDefaultItem());
    if (c.defaultId == wxID_NONE) {
      EXPECT_EQ(def, nullptr);
    } else {
      ASSERT_NE(def, nullptr) << c.flags;
      EXPECT_EQ(def->GetId(), c.defaultId) << c.flags;
    }
    // A separator only above buttons.
    EXPECT_EQ(dialog.FindWindow("staticLine") != nullptr, c.flags != 0) << c.flags;
  }
}

// The Close button ends the dialog like Cancel, by its id, but has to keep the stock "Close" label
// with its mnemonic.
TEST(DialogBase, CloseCarriesCancelIdAndCloseLabel) {
  SmallDialog dialog(wxCLOSE);
  dialog.InitDialog();
  wxButton* close = Button(&dialog, wxID_CANCEL);
  ASSERT_NE(close, nullptr);
  EXPECT_EQ(close->GetLabel(), GetStockMenuLabel(wxID_CLOSE, STOCK_LABEL_MNEMONIC));
}

TEST(DialogBase, OwnLabelsAndStockLabels) {
  SmallDialog dialog(0);
  // The labels are separated by "|" and go by position: the first field is for OK and the fourth
  // for Cancel, with the two between left empty.
  wxStdDialogButtonSizer* sizer = CreateStdButtonSizer(&dialog, wxOK | wxCANCEL, "Start|||Stop");
  EXPECT_EQ(Button(&dialog, wxID_OK)->GetLabel(), "Start");
  EXPECT_EQ(Button(&dialog, wxID_CANCEL)->GetLabel(), "Stop");
  // The sizer was never set on the dialog, so the test still owns it. The buttons are children of
  // the dialog and go with it.
  delete sizer;
}

TEST(DialogBase, SecondInitAddsNothingAndNoLineWhenOff) {
  SmallDialog dialog(wxOK | wxCANCEL, false);
  dialog.InitDialog();
  // InitDialog() can run more than once on a dialog, so a second run must not add another set of
  // buttons.
  const size_t children = dialog.GetChildren().size();
  dialog.InitDialog();
  EXPECT_EQ(dialog.GetChildren().size(), children);
  EXPECT_EQ(dialog.FindWindow("staticLine"), nullptr);
}

TEST(DialogBase, NoTopSizerNoButtons) {
  // A plain CDialog without a sizer has nowhere to put buttons, so CreateButtons() returns false
  // and makes none.
  CDialog dialog;
  dialog.Create(nullptr, wxID_ANY, "bare");
  EXPECT_FALSE(dialog.CreateButtons());
  EXPECT_EQ(Button(&dialog, wxID_OK), nullptr);
}

TEST(DialogBase, ModalEndsWithButtonIds) {
  for (int id : {wxID_OK, wxID_CANCEL, wxID_YES, wxID_NO}) {
    SmallDialog dialog(wxOK | wxCANCEL | wxYES | wxNO);
    DialogDriver driver;
    // The step runs inside ShowModal(), while the dialog is open. ShowModal() must then return the
    // id of the pressed button, for Yes and No just as for OK and Cancel.
    driver.Then([id](wxDialog* d) { EXPECT_TRUE(PressButton(d, id)); });
    EXPECT_EQ(dialog.ShowModal(), id);
  }
}

// A panel dialog whose own validator can fail.
class FailingValidator : public wxValidator {
 public:
  explicit FailingValidator(bool ok) : ok_(ok) {}
  // SetValidator() keeps a clone and not the object passed in, so the clone has to carry the
  // result along.
  wxObject* Clone() const override { return new FailingValidator(ok_); }
  bool TransferToWindow() override { return ok_; }
  bool TransferFromWindow() override { return ok_; }
  bool ok_;
};

class CountingPanel : public wxTransferPanel {
 public:
  // Counts the calls by direction and always succeeds, so a failed transfer in the test can only
  // come from the dialog's own validator.
  bool TransferData(bool fromWindow) override {
    ++(fromWindow ? from : to);
    return true;
  }
  int from = 0, to = 0;
};

class OnePanelDialog : public CPanelDialog {
 public:
  // The validator sits on a text that belongs to the dialog itself, outside the panel, so its
  // result stands for the dialog's own transfer. Without a panel, GetPanel() returns null.
  OnePanelDialog(bool withPanel, bool dialogOk) {
    Create(nullptr, wxID_ANY, "panel");
    auto* own = new wxStaticText(this, wxID_ANY, "own");
    own->SetValidator(FailingValidator(dialogOk));
    if (withPanel) {
      panel = new CountingPanel;
      panel->Create(this);
    }
    DoLayout();
  }
  wxWindow* GetPanel() override { return panel; }
  CountingPanel* panel = nullptr;
};

// The dialog's own controls come first. If they fail, the panel is not asked at all and both of
// its counters stay at 0; if they succeed, it is asked once in each direction.
TEST(DialogBase, PanelDialogTransfer) {
  OnePanelDialog good(true, true);
  EXPECT_TRUE(good.TransferDataToWindow());
  EXPECT_TRUE(good.TransferDataFromWindow());
  EXPECT_EQ(good.panel->to, 1);
  EXPECT_EQ(good.panel->from, 1);

  OnePanelDialog failing(true, false);
  EXPECT_FALSE(failing.TransferDataToWindow());
  EXPECT_FALSE(failing.TransferDataFromWindow());
  EXPECT_EQ(failing.panel->to, 0);
  EXPECT_EQ(failing.panel->from, 0);

  // With no panel the result of the dialog's own controls is the whole answer.
  OnePanelDialog alone(false, true);
  EXPECT_TRUE(alone.TransferDataFromWindow());
}

TEST(DialogBase, SizerHelpers) {
  wxFrame frame(nullptr, wxID_ANY, "f");
  auto* child = new wxPanel(&frame);
  // The child is given proportion 1 and wxEXPAND, so it fills the frame, with the border of 5 on
  // all sides.
  wxSizer* sizer = SetSizerWithChild(&frame, child, false, 5);
  EXPECT_EQ(frame.GetSizer(), sizer);
  wxSizerItem* item = sizer->GetItem(child);
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->GetProportion(), 1);
  EXPECT_EQ(item->GetFlag(), wxEXPAND | wxALL);
  EXPECT_EQ(item->GetBorder(), 5);

  auto* boxed = new wxPanel(&frame);
  // The label belongs to the static box inside the panel's sizer, so the helper must reach it
  // through the sizer and not through the panel's own label.
  boxed->SetSizer(new wxStaticBoxSizer(wxVERTICAL, boxed, "old"));
  SetSizerBoxLabel(boxed, "Colours");
  EXPECT_EQ(static_cast<wxStaticBoxSizer*>(boxed->GetSizer())->GetStaticBox()->GetLabel(),
            "Colours");
}

// --- message boxes

struct Seen {
  std::vector<int> buttons;
  wxString text, title;
  int width = 0;
  bool iconShown = false;
  bool checkShown = false;
  int focusId = wxID_NONE;
};

// Copies out what the tests compare while the box is still open, since its controls cannot be
// looked at after the call has returned. XRCCTRL finds them by their XRC names.
Seen Inspect(wxDialog* dialog) {
  Seen seen;
  // This order is also the order of the recorded ids, so the expected lists in the tests must name
  // OK, Yes, No and Cancel in that order.
  for (int id : {wxID_OK, wxID_YES, wxID_NO, wxID_CANCEL})
    if (Button(dialog, id)) seen.buttons.push_back(id);
  seen.text = XRCCTRL(*dialog, "text", wxStaticText)->GetLabel();
  seen.title = dialog->GetTitle();
  seen.width = dialog->GetClientSize().x;
  seen.iconShown = XRCCTRL(*dialog, "icon", wxStaticBitmap)->IsShown();
  seen.checkShown = XRCCTRL(*dialog, "check", wxCheckBox)->IsShown();
  // If no window has the focus, the id stays wxID_NONE.
  if (wxWindow* focus = wxWindow::FindFocus()) seen.focusId = focus->GetId();
  return seen;
}

// The answer is a flag such as wxYES, not a button id such as wxID_YES. A box with wxCANCEL alone
// shows none of the four buttons, yet Escape still closes it with wxCANCEL; a box with only OK
// also answers wxCANCEL to Escape.
TEST(MessageBox, AnswersForEachButtonAndFlagCombination) {
  LoadResources();
  struct Case {
    int flags;
    std::vector<int> buttons;
    int press;  // button id, or 0 for Escape
    int answer;
  };
  const Case cases[] = {
      {wxOK | wxICON_ERROR, {wxID_OK}, wxID_OK, wxOK},
      {wxOK | wxCANCEL | wxICON_ERROR, {wxID_OK, wxID_CANCEL}, wxID_CANCEL, wxCANCEL},
      {wxOK | wxCANCEL, {wxID_OK, wxID_CANCEL}, wxID_OK, wxOK},
      {wxYES | wxNO | wxICON_QUESTION, {wxID_YES, wxID_NO}, wxID_YES, wxYES},
      {wxYES | wxNO | wxICON_QUESTION, {wxID_YES, wxID_NO}, wxID_NO, wxNO},
      // Escape answers Cancel even without a Cancel button.
      {wxYES | wxNO | wxICON_QUESTION, {wxID_YES, wxID_NO}, 0, wxCANCEL},
      {wxYES | wxNO | wxCANCEL, {wxID_YES, wxID_NO, wxID_CANCEL}, wxID_CANCEL, wxCANCEL},
      {wxYES | wxNO | wxCANCEL, {wxID_YES, wxID_NO, wxID_CANCEL}, wxID_NO, wxNO},
      {wxCANCEL, {}, 0, wxCANCEL},
      {wxOK, {wxID_OK}, 0, wxCANCEL},
  };
  for (const Case& c : cases) {
    DialogDriver driver;
    Seen seen;
    // The step both inspects and closes the box. Without a press or Escape the modal call would
    // not return.
    driver.Then([&](wxDialog* d) {
      seen = Inspect(d);
      if (c.press) {
        EXPECT_TRUE(PressButton(d, c.press));
      } else {
        SendCharHook(d, WXK_ESCAPE);
      }
    });
    EXPECT_EQ(MessageBoxPrintf(nullptr, c.flags, "Delete %s?", "a.txt"), c.answer) << c.flags;
    EXPECT_EQ(seen.buttons, c.buttons) << c.flags;
    EXPECT_EQ(seen.text, "Delete a.txt?");
    EXPECT_EQ(seen.title, "Plenavox");
    EXPECT_FALSE(seen.checkShown);
  }
}

// A short text makes no box too narrow for its title: a title bar shows the
// whole name in bold beside its buttons.
TEST(MessageBox, TheBoxIsWideEnoughForItsTitle) {
  LoadResources();
  DialogDriver driver;
  Seen seen;
  driver.Then([&](wxDialog* d) {
    seen = Inspect(d);
    SendCharHook(d, WXK_ESCAPE);
  });
  MessageBoxPrintf(nullptr, wxOK, "?");
  // This frame is never shown; it only supplies the font and the scale for measuring the title.
  wxFrame frame(nullptr, wxID_ANY, "t");
  wxFont bold = frame.GetFont().Bold();
  int width = 0, height = 0;
  frame.GetTextExtent("Plenavox", &width, &height, nullptr, nullptr, &bold);
  // The text "?" needs hardly any width, so the title decides: its bold width plus three times 32
  // DIP for the buttons beside it.
  EXPECT_GE(seen.width, width + 3 * frame.FromDIP(32)) << seen.width;
}

TEST(MessageBox, FocusFollowsNoDefault) {
  LoadResources();
  for (int flags : {wxYES | wxNO, wxYES | wxNO | wxNO_DEFAULT, wxOK | wxCANCEL}) {
    DialogDriver driver;
    Seen seen;
    driver.Then([&](wxDialog* d) {
      seen = Inspect(d);
      SendCharHook(d, WXK_ESCAPE);
    });
    MessageBoxPrintf(nullptr, flags, "?");
    // Without wxNO_DEFAULT the focus goes to Yes, unlike the CDialog buttons above, where Yes and
    // No make No the default. With the flag it goes to No, and a box with OK starts on OK.
    const int expected = (flags & wxOK) ? wxID_OK : (flags & wxNO_DEFAULT) ? wxID_NO : wxID_YES;
    EXPECT_EQ(seen.focusId, expected) << flags;
  }
}

// The first row sets two icon flags and expects the question, so that one wins over the error
// icon. The exclamation flag shows the tip art, and no icon flag hides the bitmap.
TEST(MessageBox, IconRules) {
  LoadResources();
  struct Case {
    int flags;
    const char* art;  // nullptr: icon hidden
  };
  const Case cases[] = {
      {wxICON_QUESTION | wxICON_ERROR, wxART_QUESTION},
      {wxICON_EXCLAMATION, wxART_TIP},
      {wxICON_INFORMATION, wxART_INFORMATION},
      {wxICON_ERROR, wxART_ERROR},
      {0, nullptr},
  };
  for (const Case& c : cases) {
    // The box is built but not shown, which is enough to look at its icon. It has to be built
    // properly before the XRC names can be looked up.
    CMessageBox box(nullptr, wxOK | c.flags);
    ASSERT_TRUE(box.IsOk());
    auto* icon = XRCCTRL(box, "icon", wxStaticBitmap);
    EXPECT_EQ(icon->IsShown(), c.art != nullptr) << c.flags;
    if (c.art) {
      const wxBitmap expected = wxArtProvider::GetBitmap(c.art, wxART_OTHER);
      const wxBitmap shown = icon->GetBitmap();
      ASSERT_TRUE(shown.IsOk());
      EXPECT_EQ(shown.GetSize(), expected.GetSize()) << c.flags;
      // Same pixels as the art asked for.
      const wxImage a = shown.ConvertToImage(), b = expected.ConvertToImage();
      // wxImage holds three bytes of colour per pixel, hence the factor 3; transparency is stored
      // apart and is not compared.
      EXPECT_EQ(memcmp(a.GetData(), b.GetData(), a.GetWidth() * a.GetHeight() * 3), 0) << c.flags;
    }
  }
}

// Yes and No both write the tick back to the caller's variable, whether it was set or cleared. In
// the last row the value starts false, the box is ticked and Escape is sent: the answer is
// wxCANCEL and the value stays false.
TEST(MessageBox, CheckBoxWrittenBackExceptOnCancel) {
  LoadResources();
  struct Case {
    bool initial;
    bool tick;
    int press;
    int answer;
    bool after;
  };
  const Case cases[] = {
      {false, true, wxID_YES, wxYES, true},
      {false, true, wxID_NO, wxNO, true},
      {true, false, wxID_YES, wxYES, false},
      {false, true, 0, wxCANCEL, false},
  };
  for (const Case& c : cases) {
    bool value = c.initial;
    DialogDriver driver;
    wxString label;
    driver.Then([&](wxDialog* d) {
      auto* check = XRCCTRL(*d, "check", wxCheckBox);
      label = check->GetLabel();
      EXPECT_TRUE(check->IsShown());
      EXPECT_EQ(check->GetValue(), c.initial);
      // The tick is changed before the box is closed, as its state is taken over when a button
      // ends it.
      check->SetValue(c.tick);
      if (c.press) {
        PressButton(d, c.press);
      } else {
        SendCharHook(d, WXK_ESCAPE);
      }
    });
    EXPECT_EQ(MessageBoxCheckPrintf(nullptr, wxYES | wxNO | wxICON_QUESTION, &value,
                                    "Do not ask again", "Overwrite %d files?", 3),
              c.answer);
    EXPECT_EQ(value, c.after);
    EXPECT_EQ(label, "Do not ask again");
  }
}

}  // namespace
