// Validators and entry dialogs fed tables of good and bad input: bad input
// is refused with its message and never reaches the record.
#include "helpers/validators.h"

#include <clocale>
#include <cmath>

#include <wx/combobox.h>
#include <wx/frame.h>
#include <wx/listctrl.h>
#include <wx/radiobut.h>
#include <wx/spinbutt.h>
#include <wx/textctrl.h>

#include "filesystem/fs_test_util.h"
#include "helpers/dialog_driver.h"
#include "helpers/entrydialogs.h"
#include "helpers/numvalidators.h"
#include "helpers/wx_test_app.h"

PVX_WX_TEST_APP();

namespace {

using pvx_test::DialogDriver;

// Parent window for the controls under test. wxWidgets deletes child windows together with their
// parent, so the tests create controls with new and never delete them.
struct Frame {
  Frame() : frame(nullptr, wxID_ANY, "f") {}
  wxFrame frame;
};

TEST(GenericValidator, ListControlsAndComboBoxes) {
  Frame f;
  auto* list = new wxListCtrl(&f.frame, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxLC_REPORT);
  list->InsertColumn(0, "c");
  for (int i = 0; i < 5; ++i) list->InsertItem(i, wxString::Format("row%d", i));
  int row = 3;
  // SetValidator stores a clone, which is why each transfer goes through GetValidator(). The clone
  // keeps the address of row, so assigning row later changes what the next transfer shows.
  list->SetValidator(MyGenericValidator(&row));
  EXPECT_TRUE(list->GetValidator()->TransferToWindow());
  EXPECT_EQ(list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED), 3);
  row = 7;  // past the end: nothing selected, still a success
  // Row 3 is deselected by hand first, so the -1 below shows only that row 7 selects nothing, not
  // that a transfer clears an earlier selection.
  list->SetItemState(3, 0, wxLIST_STATE_SELECTED);
  EXPECT_TRUE(list->GetValidator()->TransferToWindow());
  EXPECT_EQ(list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED), -1);
  // No selection: an int gets -1, a string stays and the transfer fails.
  EXPECT_TRUE(list->GetValidator()->TransferFromWindow());
  EXPECT_EQ(row, -1);
  wxString text = "keep";
  // This replaces the int validator while the list still has no selection, so the refused transfer
  // must leave "keep" untouched.
  list->SetValidator(MyGenericValidator(&text));
  EXPECT_FALSE(list->GetValidator()->TransferFromWindow());
  EXPECT_EQ(text, "keep");
  // A string is matched against the item labels. The transfer back would fail without a selection,
  // so its success shows that "row2" really selected a row.
  text = "row2";
  EXPECT_TRUE(list->GetValidator()->TransferToWindow());
  EXPECT_TRUE(list->GetValidator()->TransferFromWindow());
  EXPECT_EQ(text, "row2");

  const wxString items[] = {"one", "two"};
  auto* readOnly = new wxComboBox(&f.frame, wxID_ANY, "", wxDefaultPosition, wxDefaultSize, 2,
                                  items, wxCB_READONLY);
  auto* editable =
      new wxComboBox(&f.frame, wxID_ANY, "", wxDefaultPosition, wxDefaultSize, 2, items);
  readOnly->SetSelection(1);
  editable->SetSelection(1);
  // The typed text differs from the item picked just before, so b shows that an editable box
  // yields its text and not its list selection.
  editable->SetValue("typed");
  wxString a, b;
  readOnly->SetValidator(MyGenericValidator(&a));
  editable->SetValidator(MyGenericValidator(&b));
  EXPECT_TRUE(readOnly->GetValidator()->TransferFromWindow());
  EXPECT_TRUE(editable->GetValidator()->TransferFromWindow());
  EXPECT_EQ(a, "two");
  EXPECT_EQ(b, "typed");
}

// Mode 0 takes an existing file and refuses a folder, mode 1 takes a folder and refuses a file,
// and mode 2 takes the file but refuses a missing path. Empty text fails in mode 0 as a file that
// is not found.
TEST(FileSystemValidator, ModesTable) {
  Frame f;
  pvx_test::TempDir dir;
  pvx_test::write_file(dir.file("a.txt"), "x");
  const wxString file = wxString::FromUTF8(dir.file("a.txt"));
  const wxString folder = wxString::FromUTF8(dir.path());
  struct Case {
    wxString text;
    int mode;
    bool ok;
    // Only the start of the expected message, compared with StartsWith, so the rest of the text is
    // left open; nullptr means that no message may appear.
    const char* message;
  };
  const Case cases[] = {
      {file, 0, true, nullptr},
      {folder, 0, false, "File not found"},
      {folder + "/", 1, true, nullptr},
      {"/", 1, true, nullptr},
      {file, 1, false, "Bad path:"},
      {file, 2, true, nullptr},
      {folder + "/missing", 2, false, "Bad path:"},
      {"", 0, false, "File not found"},
  };
  for (const Case& c : cases) {
    auto* field = new wxTextCtrl(&f.frame, wxID_ANY, c.text);
    wxString value;
    field->SetValidator(CFileSystemValidator(&value, c.mode));
    // A new driver for each row keeps the message count to that row alone.
    DialogDriver driver;
    EXPECT_EQ(field->GetValidator()->TransferFromWindow(), c.ok) << c.text << " " << c.mode;
    if (c.message) {
      // ASSERT rather than EXPECT, because the next lines index element 0 and must not run on an
      // empty list.
      ASSERT_EQ(driver.messages.size(), 1u);
      EXPECT_TRUE(driver.messages[0].StartsWith(c.message)) << driver.messages[0];
      EXPECT_EQ(driver.captions[0], "Plenavox");
    } else {
      EXPECT_TRUE(driver.messages.empty());
    }
    // The field's validator holds the address of value, which ends with this pass of the loop, so
    // the field goes first.
    field->Destroy();
  }
  // A disabled field, allow-empty and no-check are never checked.
  auto* field = new wxTextCtrl(&f.frame, wxID_ANY, "/no/such/file");
  wxString value;
  field->SetValidator(CFileSystemValidator(&value, 0));
  // Mode 0 would refuse this missing path, so success here comes from the disabled state alone.
  field->Disable();
  DialogDriver driver;
  EXPECT_TRUE(field->GetValidator()->TransferFromWindow());
  // Enabling the field again removes the first exemption, which leaves no_check as the only reason
  // for the next success.
  field->Enable();
  static_cast<CFileSystemValidator*>(field->GetValidator())->no_check = true;
  EXPECT_TRUE(field->GetValidator()->TransferFromWindow());
  field->SetValue("");
  auto* v = static_cast<CFileSystemValidator*>(field->GetValidator());
  // With no_check off again, allow_empty alone has to let the empty text through; the table above
  // shows mode 0 refusing it otherwise.
  v->no_check = false;
  v->allow_empty = true;
  EXPECT_TRUE(field->GetValidator()->TransferFromWindow());
  EXPECT_TRUE(driver.messages.empty());
}

// Either '.' or ',' serves as the decimal separator, but "1,5.5" has two and is refused, as is
// text left over after the number, such as the x in "1.5x". The value column is compared only for
// accepted rows.
TEST(GenericValidatorEx, DecimalTextTable) {
  struct Case {
    const char* text;
    bool allowEmpty;
    bool ok;
    double value;
  };
  const Case cases[] = {
      {"1.5", false, true, 1.5},  {"1,5", false, true, 1.5},     {"1,5.5", false, false, 0},
      {"2e3", false, true, 2000}, {"", false, false, 0},         {"", true, true, 0},
      {"1.5x", false, false, 0},  {"-0.25", false, true, -0.25}, {"abc", false, false, 0},
  };
  for (const Case& c : cases) {
    // Starting at -1 makes the allowed empty text meaningful: the expected 0 must have been
    // written by the call.
    double value = -1;
    EXPECT_EQ(ParseDecimalText(c.text, c.allowEmpty, &value), c.ok) << c.text;
    if (c.ok) {
      EXPECT_DOUBLE_EQ(value, c.value) << c.text;
    }
  }
  // With ',' as the locale's separator, "1.5" is read as 1,5.
  if (setlocale(LC_NUMERIC, "de_DE.UTF-8")) {
    // setlocale returns null where this locale is not installed, and the block is then skipped
    // without a failure.
    double value = 0;
    EXPECT_EQ(GetDecimalSeparator(), ',');
    EXPECT_TRUE(ParseDecimalText("1.5", false, &value));
    EXPECT_DOUBLE_EQ(value, 1.5);
    EXPECT_FALSE(ParseDecimalText("1,5.5", false, &value));
    // The numeric locale belongs to the whole process. Without this reset, later tests that expect
    // "3.5" or call atof would depend on the ',' separator. The checks above are EXPECTs, which do
    // not return early, so this line is reached even when one fails.
    setlocale(LC_NUMERIC, "C");
  }
}

TEST(GenericValidatorEx, FloatFieldAndRadioGroup) {
  Frame f;
  auto* field = new wxTextCtrl(&f.frame, wxID_ANY, "");
  // 3.5 is exact in binary, so both the text "3.5" and the later equality check on the float are
  // reliable.
  float number = 3.5f;
  field->SetValidator(wxGenericValidatorEx(&number));
  EXPECT_TRUE(field->GetValidator()->TransferToWindow());
  EXPECT_EQ(field->GetValue(), "3.5");
  field->SetValue("oops");
  DialogDriver driver;
  // Validate is the step that shows the message. The transfer after it is refused as well, so the
  // number stays protected even when the bad text is still in the field.
  EXPECT_FALSE(field->GetValidator()->Validate(&f.frame));
  ASSERT_EQ(driver.messages.size(), 1u);
  EXPECT_EQ(driver.messages[0], "Error");
  EXPECT_FALSE(field->GetValidator()->TransferFromWindow());
  EXPECT_EQ(number, 3.5f);  // the record keeps its value
  field->SetValue("2e3");
  EXPECT_TRUE(field->GetValidator()->TransferFromWindow());
  EXPECT_EQ(number, 2000.0f);

  auto* panel = new wxPanel(&f.frame);
  const wxString names[] = {"r0", "r1", "r2"};
  wxRadioButton* radios[3];
  // wxRB_GROUP on the first button starts the group and the other two join it. Each button's
  // window name equals its entry in names, the same array that the validator receives.
  for (int i = 0; i < 3; ++i)
    radios[i] = new wxRadioButton(panel, wxID_ANY, names[i], wxDefaultPosition, wxDefaultSize,
                                  i == 0 ? wxRB_GROUP : 0, wxDefaultValidator, names[i]);
  int index = 1;
  // The validator sits on the first button but serves the whole group: index 1 checks radios[1],
  // and choosing radios[2] brings back 2.
  radios[0]->SetValidator(wxGenericValidatorEx(&index, names, 3));
  EXPECT_TRUE(radios[0]->GetValidator()->TransferToWindow());
  EXPECT_TRUE(radios[1]->GetValue());
  EXPECT_FALSE(radios[0]->GetValue());
  radios[2]->SetValue(true);
  EXPECT_TRUE(radios[0]->GetValidator()->TransferFromWindow());
  EXPECT_EQ(index, 2);
}

// IsCharOk judges one key against the text already in the field and the caret position. It writes
// the text to insert to out, with letters in upper case, and the rows show out filled for refused
// keys too.
TEST(NumberValidator, TypingRules) {
  Frame f;
  auto* field = new wxTextCtrl(&f.frame, wxID_ANY, "");
  wxNumberValidator v(field);
  v.m_allowExponent = true;
  struct Case {
    const char* text;
    long position;
    int key;
    bool sign, exponent;
    bool ok;
    const char* out;
  };
  // A minus is accepted at the start or right after the E, so "1E" at position 2 takes it while
  // "12" at position 2 does not. A second '.' or E is refused. An 'e' typed into an empty field
  // becomes "1E", so that the exponent has a number before it.
  const Case cases[] = {
      {"", 0, '-', true, true, true, "-"},     {"", 0, '-', false, true, false, "-"},
      {"12", 2, '-', true, true, false, "-"},  {"1E", 2, '-', true, true, true, "-"},
      {"1.5", 3, '.', true, true, false, "."}, {"1E5", 3, 'e', true, true, false, "E"},
      {"", 0, 'e', true, true, true, "1E"},    {"12", 2, '7', true, true, true, "7"},
      {"12", 2, 'x', true, true, false, "X"},  {"", 0, 'e', true, false, false, "E"},
  };
  for (const Case& c : cases) {
    // ChangeValue sets the text without sending a text event, unlike SetValue.
    field->ChangeValue(c.text);
    v.m_allowSign = c.sign;
    v.m_allowExponent = c.exponent;
    wxString out;
    EXPECT_EQ(v.IsCharOk(out, c.key, c.position), c.ok) << c.text << " " << char(c.key);
    EXPECT_EQ(out, c.out) << c.text << " " << char(c.key);
  }
}

// NaN stands for a missing bound and selects the wording of the message: both bounds give
// "between", one gives "less than" or "greater than", none gives the plain request. The bounds
// themselves are accepted, as "1" and "100" show for 1 to 100.
TEST(RangeValidator, MessagesNameTheRange) {
  Frame f;
  auto* field = new wxTextCtrl(&f.frame, wxID_ANY, "");
  const double nan = std::nan("");
  struct Case {
    double min, max;
    const char* text;
    const char* message;  // nullptr: accepted
  };
  const Case cases[] = {
      {1, 100, "100", nullptr},
      {1, 100, "1", nullptr},
      {1, 100, "101", "Please enter a number between 1 and 100"},
      {nan, 10, "11", "Please enter a number less than 10"},
      {5, nan, "4", "Please enter a number greater than 5"},
      {nan, nan, "-", "Please enter a number"},
      {nan, nan, "-12.5", nullptr},
  };
  for (const Case& c : cases) {
    wxRangeNumberValidator v(field, 50);
    // The bounds must be set before SetValidator, which clones v; later changes to v would not
    // reach the field.
    v.m_minimum = c.min;
    v.m_maximum = c.max;
    field->SetValidator(v);
    field->ChangeValue(c.text);
    DialogDriver driver;
    // Fetched anew for each row, because SetValidator deletes the clone it replaces.
    auto* held = static_cast<wxRangeNumberValidator*>(field->GetValidator());
    EXPECT_EQ(held->TransferFromWindow(), c.message == nullptr) << c.text;
    if (c.message) {
      ASSERT_EQ(driver.messages.size(), 1u);
      EXPECT_EQ(driver.messages[0], c.message);
      EXPECT_EQ(held->m_value, 50);  // nothing invalid reaches the value
    } else {
      EXPECT_EQ(held->m_value, atof(c.text));
    }
  }
}

TEST(RangeValidator, AttachedFieldAndSpinButton) {
  Frame f;
  auto* field = new wxTextCtrl(&f.frame, wxID_ANY, "");
  auto* spin = new wxSpinButton(&f.frame);
  // The value 5 in the range 1 to 6 leaves a single step up, so three up events test the stop at
  // the maximum.
  AttachRangeValidator(5, 1, 6, field, spin);
  auto* held = static_cast<wxRangeNumberValidator*>(field->GetValidator());
  EXPECT_TRUE(held->TransferToWindow());
  EXPECT_EQ(field->GetValue(), "5");
  wxString out;
  // With a range of 1 to 6, neither a minus nor a decimal point can be typed.
  EXPECT_FALSE(held->IsCharOk(out, '-', 0));
  EXPECT_FALSE(held->IsCharOk(out, '.', 1));
  for (int i = 0; i < 3; ++i) {
    wxSpinEvent up(wxEVT_SPIN_UP, spin->GetId());
    up.SetEventObject(spin);
    spin->GetEventHandler()->ProcessEvent(up);
  }
  EXPECT_EQ(field->GetValue(), "6");  // stops at the maximum
  // The step starts from the text in the field: 2 goes down to 1, whereas counting on from the
  // earlier 6 would give 5.
  field->SetValue("2");
  wxSpinEvent down(wxEVT_SPIN_DOWN, spin->GetId());
  spin->GetEventHandler()->ProcessEvent(down);
  EXPECT_EQ(field->GetValue(), "1");
  EXPECT_TRUE(held->TransferFromWindow());
  EXPECT_EQ(held->m_value, 1);
}

// Types into the focused entry of a dialog and presses OK; the dialog
// stays open when OK is refused, so Cancel is pressed after it.
void EnterAndOk(DialogDriver& driver, const wxString& text, bool thenCancel) {
  // The lambda runs later, once the dialog is up, so it copies text; the reference may be to a
  // temporary that is gone by then.
  driver.Then([text, thenCancel](wxDialog* d) {
    // The entry is a text control in some dialogs and a combo box in others, so only the cast that
    // fits gives a pointer.
    wxWindow* entry = d->FindWindow(3000);
    if (auto* t = dynamic_cast<wxTextCtrl*>(entry)) t->SetValue(text);
    if (auto* c = dynamic_cast<wxComboBox*>(entry)) c->SetValue(text);
    pvx_test::PressButton(d, wxID_OK);
    // Without Cancel after a refused OK, the modal call would never return to the test.
    if (thenCancel) {
      EXPECT_TRUE(d->IsModal());
      pvx_test::PressButton(d, wxID_CANCEL);
    }
  });
}

TEST(EntryDialogs, TextLengths) {
  struct Case {
    int min, max;
    const char* text;
    const char* message;
  };
  // A limit of -1 means none: the first row has no maximum and the third accepts empty text. Nine
  // characters against a maximum of 8 is the smallest excess.
  const Case cases[] = {
      {1, -1, "", "Please enter at least 1 characters"},
      {1, 8, "123456789", "Please enter no more than 8 characters"},
      {-1, -1, "", nullptr},
      {1, 8, "name", nullptr},
  };
  for (const Case& c : cases) {
    DialogDriver driver;
    // Queued before the dialog opens, because the call below blocks until the dialog is closed.
    EnterAndOk(driver, c.text, c.message != nullptr);
    wxString value = "old";
    const bool ok = GetTextFromUserEx("Name:", value, c.min, c.max, nullptr, "Rename");
    EXPECT_EQ(ok, c.message == nullptr) << c.text;
    if (c.message) {
      ASSERT_EQ(driver.messages.size(), 1u);
      EXPECT_EQ(driver.messages[0], c.message);
      EXPECT_EQ(value, "old");
    } else {
      EXPECT_EQ(value, c.text);
    }
  }
}

TEST(EntryDialogs, Numbers) {
  struct Case {
    int min, max;
    const char* text;
    bool ok;
    int value;
  };
  // Equal limits of 0 leave the number unbounded, as 123456 shows. Halves round away from zero, so
  // 2.5 gives 3 and -2.5 gives -3. The refused 7 leaves the initial 3.
  const Case cases[] = {
      {0, 0, "123456", true, 123456}, {1, 5, "7", false, 3},    {1, 5, "4", true, 4},
      {0, 0, "2.5", true, 3},         {0, 0, "-2.5", true, -3},
  };
  for (const Case& c : cases) {
    DialogDriver driver;
    EnterAndOk(driver, c.text, !c.ok);
    int value = 3;
    EXPECT_EQ(GetIntegerFromUser("Line:", value, c.min, c.max, nullptr, "Go to"), c.ok) << c.text;
    EXPECT_EQ(value, c.value) << c.text;
    EXPECT_EQ(driver.messages.empty(), c.ok) << c.text;
  }
  // A history holding the initial text selects it; the double comes back.
  DialogDriver driver;
  // -2 is neither a valid index nor wxNOT_FOUND, so a callback that never ran can be told apart
  // from an empty selection.
  int selected = -2;
  driver.Then([&selected](wxDialog* d) {
    auto* combo = dynamic_cast<wxComboBox*>(d->FindWindow(3000));
    // Read before SetValue, which may change the selection. The initial 100 matches the second
    // history entry, hence index 1.
    selected = combo->GetSelection();
    combo->SetValue("2.5");
    pvx_test::PressButton(d, wxID_OK);
  });
  wxArrayString history;
  history.Add("50");
  history.Add("100");
  double zoom = 100;
  EXPECT_TRUE(GetDoubleFromUser("Zoom:", zoom, 1, 1000, nullptr, "Zoom", -1, -1, true, &history));
  EXPECT_EQ(selected, 1);
  EXPECT_EQ(zoom, 2.5);
  // Cancel leaves the value.
  DialogDriver cancel;
  cancel.Then([](wxDialog* d) { pvx_test::PressButton(d, wxID_CANCEL); });
  EXPECT_FALSE(GetDoubleFromUser("Zoom:", zoom, 1, 1000, nullptr, "Zoom"));
  EXPECT_EQ(zoom, 2.5);
}

}  // namespace
