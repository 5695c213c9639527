/*
 * Drives the colour, font, file and folder browse buttons, and the owner-drawn preview label,
 * through real wx windows with no user present. The fixture gives each button test a frame; an
 * answer object living in the test stands in for the modal dialog that a posted click opens, and
 * handlers bound to the frame record the events that reach it. The answer object has to exist
 * before the click, and what it and the handlers captured is checked afterwards. The last tests
 * draw the label into a bitmap and load it from the XRC resource.
 */
#include <functional>

#include <gtest/gtest.h>
#include <wx/clrpicker.h>
#include <wx/colordlg.h>
#include <wx/combobox.h>
#include <wx/dcmemory.h>
#include <wx/dirdlg.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/fontdlg.h>
#include <wx/fontpicker.h>
#include <wx/frame.h>
#include <wx/modalhook.h>
#include <wx/panel.h>
#include <wx/textctrl.h>
#include <wx/xrc/xmlres.h>

#include "helpers/pickers.h"
#include "helpers/stocktext.h"
#include "native_dialog_answer.h"
#include "wx_test_app.h"
#include "support/source_tree.h"

PVX_WX_TEST_APP();

using pvx_test::ColourDialogAccess;
using pvx_test::DialogAnswer;

namespace {

// The wx dialogs keep the chosen folder in a protected member; this names
// it without a cast of the dialog.
struct DirDialogPath : wxDirDialog {
  // Naming the inherited member through DirDialogPath is what makes the protected access legal.
  // The resulting pointer still has the type of a wxDirDialogBase member, so it can be applied to
  // a plain wxDirDialog.
  static void Set(wxDirDialog* dialog, const wxString& path) {
    wxString wxDirDialogBase::*member = &DirDialogPath::m_path;
    dialog->*member = path;
  }
};

class PickerTest : public ::testing::Test {
 protected:
  void SetUp() override { frame = new wxFrame(nullptr, wxID_ANY, "pickers"); }
  // Destroying the frame also destroys its child windows, which is why the buttons that the tests
  // create with new need no delete of their own.
  void TearDown() override { frame->Destroy(); }

  // Queues the click and then drains the queue, so the button's handler, along with a modal dialog
  // it opens, has finished when this returns. wxPostEvent queues a clone, so the local event may
  // go out of scope.
  void Click(wxButton* button) {
    wxCommandEvent click(wxEVT_BUTTON, button->GetId());
    click.SetEventObject(button);
    wxPostEvent(button, click);
    wxTheApp->ProcessPendingEvents();
  }

  wxFrame* frame = nullptr;
};

TEST_F(PickerTest, ColourButtonSendsThePickedColourAndCancelSendsNothing) {
  auto* button = new wxColourPickerButton;
  button->Create(frame, wxID_HIGHEST + 1, "...");
  button->SetColour(*wxBLUE, false, false);
  int events = 0;
  wxColour sent;
  frame->Bind(wxEVT_COLOURPICKER_CHANGED, [&](wxColourPickerEvent& event) {
    ++events;
    sent = event.GetColour();
    EXPECT_EQ(event.GetEventObject(), button);
    EXPECT_EQ(event.GetId(), wxID_HIGHEST + 1);
  });
  {
    // The dialog's colour is set to red before the cancel, so a button that stays blue shows that
    // the dialog's answer decides, not just that nothing was picked.
    DialogAnswer cancel(wxID_CANCEL, [](wxDialog* dialog) {
      auto* colours = dynamic_cast<wxColourDialog*>(dialog);
      ASSERT_NE(colours, nullptr);
      colours->GetColourData().SetColour(*wxRED);
    });
    Click(button);
    EXPECT_EQ(cancel.count, 1);
  }
  EXPECT_EQ(events, 0);
  EXPECT_EQ(button->GetColour(), *wxBLUE);

  wxString title;
  {
    DialogAnswer ok(wxID_OK, [&](wxDialog* dialog) {
      title = dialog->GetTitle();
      ColourDialogAccess::Choose(dialog, *wxRED);
    });
    Click(button);
  }
  EXPECT_EQ(title, GetStockText(16));
  EXPECT_EQ(events, 1);
  EXPECT_EQ(sent, *wxRED);
  EXPECT_EQ(button->GetColour(), *wxRED);
}

TEST_F(PickerTest, ColourButtonShowsTheColourOnlyWhereAsked) {
  auto* button = new wxColourPickerButton;
  button->Create(frame, wxID_ANY, "...");
  // Taken from the button itself, since the default background depends on the theme and cannot be
  // written as a constant.
  const wxColour background = button->GetBackgroundColour();
  // The second argument asks for the background to show the colour and the third for the tooltip
  // to name it. Each is tried without the other, so a mix-up of the two would show.
  button->SetColour(wxColour(0, 128, 0), false, true);
  EXPECT_EQ(button->GetBackgroundColour(), background);
  EXPECT_EQ(button->GetToolTipText(),
            wxColour(0, 128, 0).GetAsString(wxC2S_NAME | wxC2S_CSS_SYNTAX));
  button->SetColour(*wxRED, true, false);
  EXPECT_EQ(button->GetBackgroundColour(), *wxRED);
  EXPECT_EQ(button->GetColour(), *wxRED);
}

TEST_F(PickerTest, FontButtonKeepsTheChosenFont) {
  auto* button = new wxFontPickerButton;
  button->Create(frame, wxID_ANY, "...");
  const wxFont chosen(wxFontInfo(13).FaceName("Monospace"));
  wxFont sent;
  int events = 0;
  frame->Bind(wxEVT_FONTPICKER_CHANGED, [&](wxFontPickerEvent& event) {
    ++events;
    sent = event.GetFont();
  });
  {
    DialogAnswer cancel(wxID_CANCEL);
    Click(button);
  }
  EXPECT_EQ(events, 0);
  // No font was set on this button, so after a cancel its data must still hold an invalid one
  // rather than the dialog's initial font.
  EXPECT_FALSE(button->GetFontData().GetChosenFont().IsOk());
  {
    DialogAnswer ok(wxID_OK, [&](wxDialog* dialog) {
      EXPECT_EQ(dialog->GetTitle(), GetStockText(17));
      // The font is planted in the dialog's data before the dialog reports wxID_OK, as a user's
      // pick would be; the button then has to copy it out and send it.
      dynamic_cast<wxFontDialog*>(dialog)->GetFontData().SetChosenFont(chosen);
    });
    Click(button);
  }
  ASSERT_EQ(events, 1);
  EXPECT_EQ(sent, chosen);
  EXPECT_EQ(button->GetFontData().GetChosenFont(), chosen);
}

TEST_F(PickerTest, FileButtonTitleFollowsTheSaveStyle) {
  // An id of 0 marks the case with a title of its own, where m_title must win over the stock
  // label. With an empty title the style decides: 0 gives the label for opening, wxFLP_SAVE the
  // one for saving under a new name.
  struct Case {
    long style;
    wxString title;
    int id;
  } cases[] = {{0, "", wxID_OPEN}, {wxFLP_SAVE, "", wxID_SAVEAS}, {wxFLP_SAVE, "Pick", 0}};
  for (const Case& c : cases) {
    auto* button = new wxFilePickerButton;
    button->Create(frame, wxID_ANY, "...", wxDefaultPosition, wxDefaultSize, c.style);
    button->m_title = c.title;
    wxString seen;
    wxString wildcard;
    long dialogStyle = 0;
    {
      DialogAnswer cancel(wxID_CANCEL, [&](wxDialog* dialog) {
        auto* files = dynamic_cast<wxFileDialog*>(dialog);
        ASSERT_NE(files, nullptr);
        seen = files->GetMessage();
        wildcard = files->GetWildcard();
        dialogStyle = files->GetWindowStyle();
      });
      Click(button);
    }
    // Stock menu labels may end in an ellipsis, which does not belong in a dialog title, so the
    // flag strips it.
    const wxString expected = c.id ? GetStockMenuLabel(c.id, STOCK_LABEL_NO_ELLIPSIS) : c.title;
    EXPECT_EQ(seen, expected) << c.style;
    EXPECT_FALSE(expected.EndsWith("..."));
    EXPECT_EQ(wildcard, "*");
    // The save style changes the title, not the kind of dialog: the open and must-exist flags are
    // expected in all three cases.
    EXPECT_TRUE(dialogStyle & wxFD_OPEN);
    EXPECT_TRUE(dialogStyle & wxFD_FILE_MUST_EXIST);
    button->Destroy();
  }
}

TEST_F(PickerTest, FileButtonCancelLeavesTheCompanion) {
  auto* text = new wxTextCtrl(frame, wxID_ANY, "/nowhere/a.txt");
  auto* button = new wxFilePickerButton;
  button->Create(frame, wxID_ANY, "...");
  // The companion control holds a path from the start, so a write made in spite of the cancel
  // would be visible.
  button->m_text = text;
  int events = 0;
  frame->Bind(wxEVT_FILEPICKER_CHANGED, [&](wxFileDirPickerEvent&) { ++events; });
  DialogAnswer cancel(wxID_CANCEL);
  Click(button);
  EXPECT_EQ(cancel.count, 1);
  EXPECT_EQ(events, 0);
  EXPECT_EQ(text->GetValue(), "/nowhere/a.txt");
}

TEST_F(PickerTest, DirButtonWritesTheFolderBackBeforeTheEvent) {
  const wxString start = wxFileName::GetTempDir();
  auto* combo = new wxComboBox(frame, wxID_ANY, "");
  auto* text = new wxTextCtrl(frame, wxID_ANY, start);
  auto* button = new wxDirPickerButton;
  button->Create(frame, wxID_HIGHEST + 2, "...", wxDefaultPosition, wxDefaultSize,
                 wxDIRP_DIR_MUST_EXIST);
  button->m_text = text;
  button->m_combo = combo;
  wxString textInHandler, eventPath;
  int events = 0;
  frame->Bind(wxEVT_DIRPICKER_CHANGED, [&](wxFileDirPickerEvent& event) {
    ++events;
    // Read while the event is being delivered. If the button wrote the folder into its companion
    // after sending the event, this would capture the old path and the check below would fail.
    textInHandler = text->GetValue();
    eventPath = event.GetPath();
  });
  wxString message;
  long style = 0;
  {
    DialogAnswer ok(wxID_OK, [&](wxDialog* dialog) {
      auto* dirs = dynamic_cast<wxDirDialog*>(dialog);
      ASSERT_NE(dirs, nullptr);
      message = dirs->GetMessage();
      style = dirs->GetWindowStyle();
      DirDialogPath::Set(dirs, "/chosen/folder");
    });
    Click(button);
  }
  EXPECT_EQ(message, GetStockText(15));
  EXPECT_TRUE(style & wxDD_DIR_MUST_EXIST);
  ASSERT_EQ(events, 1);
  EXPECT_EQ(textInHandler, "/chosen/folder");
  EXPECT_EQ(eventPath, "/chosen/folder");
  EXPECT_EQ(combo->GetValue(), "");  // the text control is the companion
  EXPECT_EQ(button->m_path, "/chosen/folder");

  {
    DialogAnswer cancel(wxID_CANCEL, [](wxDialog* dialog) {
      DirDialogPath::Set(dynamic_cast<wxDirDialog*>(dialog), "/other");
    });
    Click(button);
  }
  EXPECT_EQ(events, 1);
  EXPECT_EQ(text->GetValue(), "/chosen/folder");
  // Puts the companion out of step with the button, which still holds "/chosen/folder". The next
  // click must read the start folder from the text again, so m_path ends up as start although the
  // dialog is cancelled and no event follows.
  text->SetValue(start);
  {
    DialogAnswer cancel(wxID_CANCEL);
    Click(button);
  }
  EXPECT_EQ(button->m_path, start);  // the start folder came from the companion
  EXPECT_EQ(events, 1);
}

TEST_F(PickerTest, BrowseButtonLabelAndHeight) {
  // The explicit height of 40 gives the sizing something to copy that differs from a default
  // button.
  auto* combo = new wxComboBox(frame, wxID_ANY, "", wxDefaultPosition, wxSize(-1, 40));
  auto* kept = new wxDirPickerButton;
  kept->Create(frame, wxID_ANY, "...");
  auto* empty = new wxDirPickerButton;
  empty->Create(frame, wxID_ANY, "");
  empty->m_combo = combo;
  // The two calls cover both sources of the height: the control passed as an argument, and m_combo
  // when there is none. The empty label must also be replaced by "...".
  kept->InitBrowseButton(combo);
  empty->InitBrowseButton();
  EXPECT_EQ(kept->GetLabel(), "...");
  EXPECT_EQ(empty->GetLabel(), "...");
  EXPECT_EQ(empty->GetMinSize().y, combo->GetSize().y);
  EXPECT_EQ(kept->GetMinSize().y, combo->GetSize().y);
}

// A parent that paints its preview label itself when asked to.
class PaintingParent : public wxFrame {
 public:
  PaintingParent() : wxFrame(nullptr, wxID_ANY, "paint") {
    Bind(wxEVT_PAINT_STATIC, [this](wxPaintStaticEvent& event) {
      ++calls;
      rect = event.GetRect();
      if (paint) {
        event.GetDC()->SetBrush(*wxGREEN_BRUSH);
        event.GetDC()->SetPen(*wxGREEN_PEN);
        event.GetDC()->DrawRectangle(event.GetRect());
      } else {
        // Skipping makes ProcessEvent return false, and Render takes that as the sign that the
        // label must draw its own text.
        event.Skip();
      }
    });
  }
  bool paint = true;
  int calls = 0;
  wxRect rect;
};

// What the label shows: its paint handler drawn into a bitmap.
wxImage Render(wxOwnerDrawnStaticText* label) {
  wxBitmap bitmap(label->GetClientSize());
  wxMemoryDC dc(bitmap);
  wxPaintStaticEvent event(wxEVT_PAINT_STATIC, label->GetId(), &dc,
                           wxRect(wxPoint(0, 0), label->GetClientSize()));
  event.SetEventObject(label);
  dc.SetBackground(wxBrush(label->GetBackgroundColour()));
  dc.Clear();
  dc.SetFont(label->GetFont());
  dc.SetTextForeground(label->GetForegroundColour());
  // The parent is asked first, and DrawText runs just when it leaves the event unhandled. One
  // image therefore shows either the parent's painting or the text.
  if (!label->GetParent()->GetEventHandler()->ProcessEvent(event))
    label->DrawText(dc, event.GetRect());
  // The bitmap has to leave the DC before it is converted, as its contents are not dependable
  // while it is selected.
  dc.SelectObject(wxNullBitmap);
  return bitmap.ConvertToImage();
}

// Needs an exact match in all three channels, so shades blended by anti-aliasing at the edge of a
// letter do not count.
bool HasColour(const wxImage& image, const wxColour& colour) {
  for (int y = 0; y < image.GetHeight(); ++y)
    for (int x = 0; x < image.GetWidth(); ++x)
      if (image.GetRed(x, y) == colour.Red() && image.GetGreen(x, y) == colour.Green() &&
          image.GetBlue(x, y) == colour.Blue())
        return true;
  return false;
}

TEST(OwnerDrawnStaticText, ParentPaintsOrTheTextIsDrawn) {
  auto* parent = new PaintingParent;
  auto* label =
      new wxOwnerDrawnStaticText(parent, wxID_ANY, "Preview", wxPoint(0, 0), wxSize(100, 30));
  label->SetBackgroundColour(*wxWHITE);
  label->SetForegroundColour(*wxBLACK);
  wxImage painted = Render(label);
  EXPECT_EQ(parent->calls, 1);
  EXPECT_EQ(parent->rect, wxRect(0, 0, 100, 30));
  EXPECT_TRUE(HasColour(painted, *wxGREEN));
  // No black pixel means that the text was not drawn on top of the parent's green rectangle.
  EXPECT_FALSE(HasColour(painted, *wxBLACK));

  parent->paint = false;
  wxImage drawn = Render(label);
  EXPECT_FALSE(HasColour(drawn, *wxGREEN));
  EXPECT_TRUE(HasColour(drawn, *wxBLACK));
  parent->Destroy();
}

TEST(OwnerDrawnStaticText, XrcToolTipBecomesTheLabel) {
  wxXmlResource::Get()->InitAllHandlers();
  // The resource object takes ownership of the handler. It must be registered before LoadPanel, or
  // the label's node could not be built as this class.
  wxXmlResource::Get()->AddHandler(new wxOwnerDrawnStaticTextXmlHandler);
  ASSERT_TRUE(wxXmlResource::Get()->Load(pvx_test::source_path("resources/xrc/panels.xrc")));
  auto* frame = new wxFrame(nullptr, wxID_ANY, "xrc");
  // Loaded into a plain panel: the class the resource names belongs to the
  // settings pages.
  auto* panel = new wxPanel;
  ASSERT_TRUE(wxXmlResource::Get()->LoadPanel(panel, frame, "panel_color"));
  auto* text = dynamic_cast<wxOwnerDrawnStaticText*>(panel->FindWindow("text"));
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->GetLabel(), "Text");
  // The text is moved and not copied: once it is the label, no tooltip may remain.
  EXPECT_EQ(text->GetToolTip(), nullptr);
  EXPECT_TRUE(text->HasFlag(wxSTATIC_BORDER));
  EXPECT_EQ(text->GetSize().x, 100);
  auto* browse = dynamic_cast<wxColourPickerButton*>(panel->FindWindow("browse"));
  ASSERT_NE(browse, nullptr);
  EXPECT_EQ(browse->GetLabel(), "...");
  frame->Destroy();
}

}  // namespace
