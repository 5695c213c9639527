/*
 * Prepares what the dialog layouts need before XRC reads them, and supplies the pieces that
 * layouts share. Both loaders first register an art provider, so that a layout naming one of the
 * two pictures finds it while its controls are being made. Pictures and title bar icons go through
 * wxImage, where a mask is turned into an alpha channel. The remaining helpers work on windows
 * that already exist.
 */
#include "srcedit/dialogutil.h"

#include <wx/artprov.h>
#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/dialog.h>
#include <wx/iconbndl.h>
#include <wx/image.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/xrc/xmlres.h>

#include "srcedit/editorart.h"

// A const at namespace scope is local to its file by default; the extern declarations in the
// header are what make these visible elsewhere, so that include must stay.
const char wxART_SREDIT_DIALOG_QUESTION[] = "wxART_SREDIT_DIALOG_QUESTION";
const char wxART_SREDIT_DIALOG_ARROW[] = "wxART_SREDIT_DIALOG_ARROW";
const wxSize kSampleSize(200, 100);

namespace {

// clang-format off
const char* const kQuestionXpm[] = {
"15 15 5 1",
"  c None",
". c #000000",
"+ c #808000",
"@ c #FFFF00",
"# c #C0C000",
"     .....     ",
"   ..@@@@@..   ",
"  .@@@...@@#.  ",
" .@@@.   .@@#. ",
" .@@.    .@@#. ",
"  ..     .@@#. ",
"        .@@#.  ",
"       .@@#.   ",
"      .@@#.    ",
"      .@@.     ",
"      .++.     ",
"       ..      ",
"      .@@.     ",
"      .@@#.    ",
"       ...     "};

const char* const kArrowXpm[] = {
"5 9 2 1",
"  c None",
". c #000000",
".    ",
"..   ",
"...  ",
".... ",
".....",
".... ",
"...  ",
"..   ",
".    "};
// clang-format on

// Offers the dialogs' pictures to the layouts by their art ids.
class CDialogArtProvider : public wxArtProvider {
 protected:
  wxBitmap CreateBitmap(const wxArtID& id, const wxArtClient&, const wxSize&) override {
    if (id == wxART_SREDIT_DIALOG_QUESTION) return wxSourceEditorDialogBitmaps(0);
    if (id == wxART_SREDIT_DIALOG_ARROW) return wxSourceEditorDialogBitmaps(1);
    // The null bitmap tells wxArtProvider to go on to its other providers.
    return wxNullBitmap;
  }
};

// The flag keeps one provider for the whole run, however many dialogs are loaded. wxArtProvider
// owns the pushed object and deletes it.
void EnsureDialogArt() {
  static bool pushed = false;
  if (pushed) return;
  // Asked last, after the themes: they know none of these ids.
  wxArtProvider::PushBack(new CDialogArtProvider);
  pushed = true;
}

}  // namespace

namespace {
// Transparency as an alpha channel rather than a mask: the toolkit's buttons then take the
// picture as it is, where a masked one is converted for them (and the conversion is lost).
wxBitmap BitmapOfXpm(const char* const* xpm) {
  wxImage image(xpm);
  // InitAlpha makes the masked pixels transparent and drops the mask. Without a mask it is
  // skipped, so an image that has alpha already keeps it.
  if (image.HasMask()) image.InitAlpha();
  return wxBitmap(image);
}
}  // namespace

wxIconBundle GetDialogIconBundle() {
  // With transparency as alpha, as the dialogs' pictures have it (see BitmapOfXpm).
  const wxIconBundle icons = GetEditorIconBundle();
  // A wxIcon gives no access to its pixels, so each one travels through a bitmap and an image and
  // back into a new bundle.
  wxIconBundle bundle;
  for (size_t i = 0; i < icons.GetIconCount(); ++i) {
    wxBitmap bitmap;
    bitmap.CopyFromIcon(icons.GetIconByIndex(i));
    wxImage image = bitmap.ConvertToImage();
    if (image.HasMask()) image.InitAlpha();
    wxIcon icon;
    icon.CopyFromBitmap(wxBitmap(image));
    bundle.AddIcon(icon);
  }
  return bundle;
}

wxBitmap wxSourceEditorDialogBitmaps(int index) {
  switch (index) {
    case 0: return BitmapOfXpm(kQuestionXpm);
    case 1: return BitmapOfXpm(kArrowXpm);
    default: return wxNullBitmap;
  }
}

bool LoadSourceEditorDialog(wxDialog* dialog, wxWindow* parent, const wxString& name) {
  EnsureDialogArt();
  return wxXmlResource::Get()->LoadDialog(dialog, parent, name);
}

bool LoadSourceEditorPanel(wxPanel* panel, wxWindow* parent, const wxString& name) {
  EnsureDialogArt();
  return wxXmlResource::Get()->LoadPanel(panel, parent, name);
}

// With wxOK, wxCANCEL and wxAPPLY together the row gets three buttons and OK is the default. wxOK
// without wxCANCEL adds no button.
wxStdDialogButtonSizer* AddDialogButtonSizer(wxWindow* window, long flags) {
  auto* row = new wxStdDialogButtonSizer;
  if ((flags & wxOK) && (flags & wxCANCEL)) {
    auto* ok = new wxButton(window, wxID_OK, wxEmptyString, wxDefaultPosition, wxDefaultSize, 0,
                            wxDefaultValidator, "button");
    row->AddButton(ok);
    row->AddButton(new wxButton(window, wxID_CANCEL, wxEmptyString, wxDefaultPosition,
                                wxDefaultSize, 0, wxDefaultValidator, "button"));
    ok->SetDefault();
  } else if (flags & wxCANCEL) {
    // Keeping the Cancel id lets Escape and the dialog's standard cancel handling work for a
    // button labelled as closing.
    auto* close = new wxButton(window, wxID_CANCEL, _("Cl&ose"), wxDefaultPosition, wxDefaultSize,
                               0, wxDefaultValidator, "button");
    row->AddButton(close);
    close->SetDefault();
  }
  if (flags & wxAPPLY)
    row->AddButton(new wxButton(window, wxID_APPLY, _("&Apply"), wxDefaultPosition, wxDefaultSize,
                                0, wxDefaultValidator, "button"));
  // Realize puts the buttons in the platform's order, so it has to follow the last AddButton.
  row->Realize();
  wxSizer* sizer = window->GetSizer();
  if (!sizer) {
    sizer = new wxBoxSizer(wxVERTICAL);
    window->SetSizer(sizer);
  }
  sizer->Add(row, 0, wxEXPAND | wxLEFT | wxTOP | wxBOTTOM, 5);
  return row;
}

void LetTabLeave(wxWindow* window) {
  if (!window) return;
  // The handler sits on the window it captures, so the pointer cannot outlive its target. A plain
  // or shifted Tab is not skipped, which keeps it from the window's own key handling; Ctrl and Alt
  // combinations pass through.
  window->Bind(wxEVT_KEY_DOWN, [window](wxKeyEvent& event) {
    if (event.GetKeyCode() != WXK_TAB || event.ControlDown() || event.AltDown()) {
      event.Skip();
      return;
    }
    window->Navigate(event.ShiftDown() ? wxNavigationKeyEvent::IsBackward
                                       : wxNavigationKeyEvent::IsForward);
  });
}

void SetComboBoxStrings(const wxArrayString& strings, wxComboBox* combo) {
  if (!combo) return;
  // Set replaces the old entries, so filling a box twice does not add to it. For an empty list the
  // text is cleared with ChangeValue, which, unlike SetValue, sends no text event.
  combo->Set(strings);
  if (!combo->IsListEmpty())
    combo->SetSelection(0);
  else
    combo->ChangeValue(wxEmptyString);
}
