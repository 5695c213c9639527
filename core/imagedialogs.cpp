/*
 * Asks the user for an image size, the slide show and undo settings, the way an image is added, or
 * a colour depth. The first three have a dialog class whose Create loads an XRC panel and fills
 * it, and whose TransferDataFromWindow moves the input into public members. The matching Show
 * function runs the dialog and copies those members to the caller only after OK, so cancelling or
 * a failed Create leaves the caller's values alone. The colour depth uses a plain choice list,
 * with its entries worked out by ColourDepthChoices.
 */
#include "core/imagedialogs.h"

#include <algorithm>
#include <cstdint>

#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/image.h>
#include <wx/listbox.h>
#include <wx/radiobut.h>
#include <wx/spinbutt.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/xrc/xmlres.h>

#include "core/coreutils.h"
#include "core/messages.h"
#include "helpers/dialogbase.h"
#include "helpers/drawtext.h"
#include "helpers/imageutil.h"
#include "helpers/menuutil.h"
#include "helpers/messagebox.h"
#include "helpers/numvalidators.h"
#include "helpers/stocktext.h"

namespace {

const long kDialogStyle = wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER | wxMAXIMIZE_BOX;
// Shared by ReadSide and ScaleSizeByPercent, so a size worked out from a percentage is one that
// ReadSide accepts.
const long kLargestSide = 100000;

// Reads a whole positive number from the field; false (with the message
// and the focus there) when it is none or out of range.
bool ReadSide(wxWindow* parent, wxTextCtrl* field, long& value) {
  long number = 0;
  if (!field->GetValue().ToLong(&number) || number < 1 || number > kLargestSide) {
    field->SetFocus();
    MessageBoxPrintf(parent, wxOK | wxICON_ERROR, _("Please enter a whole number from %d to %d."),
                     1, static_cast<int>(kLargestSide));
    return false;
  }
  value = number;
  return true;
}

class CSizeDialog : public CDialog {
 public:
  bool Create(wxWindow* parent, const wxString& title, const wxSize& size, bool okAfterChange) {
    if (!wxDialog::Create(parent, wxID_ANY, title, wxDefaultPosition, wxDefaultSize, kDialogStyle,
                          "dialog"))
      return false;
    SetAppIcon(this);
    m_size = size;
    m_panel = wxXmlResource::Get()->LoadPanel(this, "panel_size");
    if (!m_panel) return false;
    m_width = dynamic_cast<wxTextCtrl*>(m_panel->FindWindow("edit0"));
    m_height = dynamic_cast<wxTextCtrl*>(m_panel->FindWindow("edit1"));
    m_percent = dynamic_cast<wxComboBox*>(m_panel->FindWindow("edit2"));
    if (!m_width || !m_height || !m_percent) return false;
    wxArrayString percentages;
    AppendZoomPercentages(percentages, false);
    m_percent->Set(percentages);
    m_percent->ChangeValue("100");
    m_percent->SetSelection(percentages.Index("100"));
    // ChangeValue sends no text event, unlike SetValue, so filling the fields does not count as a
    // change by the user and OK stays disabled when okAfterChange is set.
    m_width->ChangeValue(wxString::Format("%d", size.x));
    m_height->ChangeValue(wxString::Format("%d", size.y));
    m_modified = !okAfterChange;
    m_panel->Bind(wxEVT_TEXT, &CSizeDialog::OnText, this);
    m_panel->Bind(wxEVT_COMBOBOX, &CSizeDialog::OnText, this);
    Bind(
        wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& event) { event.Enable(m_modified); }, wxID_OK);
    SetSizerWithChild(this, m_panel, false, 5);
    m_focusId = XRCID("edit0");
    return true;
  }

  bool TransferDataFromWindow() override {
    long width = 0, height = 0;
    // Both sides are read before m_size is written, so a bad height does not leave a half-changed
    // size. ReadSide has already told the user what is wrong.
    if (!ReadSide(this, m_width, width) || !ReadSide(this, m_height, height)) return false;
    m_size = wxSize(static_cast<int>(width), static_cast<int>(height));
    return true;
  }

  wxSize m_size;

 private:
  void OnText(wxCommandEvent& event) {
    m_modified = true;
    // Events of all three fields arrive here, but only the percentage changes the others. Typing a
    // width leaves the height and the percentage as they are.
    if (event.GetEventObject() == m_percent) {
      long percent = 0;
      // The whole number the field starts with; the sizes follow it.
      wxString digits;
      // "150%" gives 150 and "12.5" gives 12. Text that starts with no digit gives an empty
      // string, ToLong fails and the sizes stay.
      for (wxChar c : m_percent->GetValue()) {
        if (c < '0' || c > '9') break;
        digits += c;
      }
      if (digits.ToLong(&percent) && percent > 0) {
        // The base is the size first given, not the fields' present content, so choices do not
        // pile up: for a width of 400, 50 and then 200 give 200 and then 800. ChangeValue keeps
        // this handler from being called again.
        const wxSize scaled = ScaleSizeByPercent(m_given, percent);
        m_width->ChangeValue(wxString::Format("%d", scaled.x));
        m_height->ChangeValue(wxString::Format("%d", scaled.y));
      }
    }
    event.Skip();
  }

 public:
  wxSize m_given;  // the percentages are of this size

 private:
  wxWindow* m_panel = nullptr;
  wxTextCtrl* m_width = nullptr;
  wxTextCtrl* m_height = nullptr;
  wxComboBox* m_percent = nullptr;
  bool m_modified = false;
};

class CImageSetupDialog : public CDialog {
 public:
  bool Create(wxWindow* parent, int seconds, const int* undoMegabytes) {
    wxString title = GetMessageText(269);
    if (title.empty()) title = GetAppName();
    if (!wxDialog::Create(parent, wxID_ANY, title, wxDefaultPosition, wxDefaultSize, kDialogStyle,
                          "dialog"))
      return false;
    SetAppIcon(this);
    wxWindow* panel = wxXmlResource::Get()->LoadPanel(this, "panel_slide_setup");
    if (!panel) return false;
    m_edit = dynamic_cast<wxTextCtrl*>(panel->FindWindow("edit"));
    auto* spin = dynamic_cast<wxSpinButton*>(panel->FindWindow("spin"));
    if (!m_edit) return false;
    AttachRangeValidator(seconds, 1, 3600, m_edit, spin);
    m_undo = dynamic_cast<wxTextCtrl*>(panel->FindWindow("edit_undo"));
    auto* undoSpin = dynamic_cast<wxSpinButton*>(panel->FindWindow("spin_undo"));
    wxWindow* undoLabel = panel->FindWindow("label_undo");
    auto* help = dynamic_cast<wxStaticText*>(panel->FindWindow("help_undo"));
    if (m_undo && undoMegabytes) {
      AttachRangeValidator(*undoMegabytes, kLeastUndoMegabytes, kMostUndoMegabytes, m_undo,
                           undoSpin);
      if (help) help->Wrap(FromDIP(320));
    } else {
      // Asked for the slide show alone.
      for (wxWindow* window : {static_cast<wxWindow*>(m_undo), static_cast<wxWindow*>(undoSpin),
                               undoLabel, static_cast<wxWindow*>(help)})
        if (window) window->Hide();
      // The null pointer tells TransferDataFromWindow that there is no undo limit to read.
      m_undo = nullptr;
    }
    SetSizerWithChild(this, panel, false, 5);
    m_focusId = XRCID("edit");
    return true;
  }

  bool TransferDataFromWindow() override {
    // The base class goes first, and its refusal ends the method before m_seconds is touched.
    if (!CDialog::TransferDataFromWindow()) return false;
    long value = 0;
    if (!m_edit->GetValue().ToLong(&value)) return false;
    m_seconds = static_cast<int>(value);
    if (m_undo) {
      if (!m_undo->GetValue().ToLong(&value)) return false;
      m_undoMegabytes = static_cast<int>(value);
    }
    return true;
  }

  int m_seconds = 0;
  int m_undoMegabytes = 0;

 private:
  wxTextCtrl* m_edit = nullptr;
  wxTextCtrl* m_undo = nullptr;
};

class AddImageDialog : public CDialog {
 public:
  bool Create(wxWindow* parent, const AddImageChoice& choice) {
    wxString title = GetMessageText(43);
    // An ampersand marks the shortcut key in a menu text and would show as a character in the
    // title.
    title.Replace("&", "");
    if (!wxDialog::Create(parent, wxID_ANY, title, wxDefaultPosition, wxDefaultSize, kDialogStyle,
                          "dialog"))
      return false;
    SetAppIcon(this);
    wxWindow* panel = wxXmlResource::Get()->LoadPanel(this, "panel_insert_image");
    if (!panel) return false;
    for (int i = 0; i < 3; ++i)
      m_radio[i] = dynamic_cast<wxRadioButton*>(panel->FindWindow(wxString::Format("radio%d", i)));
    m_list = dynamic_cast<wxListBox*>(panel->FindWindow("list"));
    if (!m_radio[0] || !m_radio[1] || !m_radio[2] || !m_list) return false;
    wxArrayString tokens;
    const wxString text = GetMessageText(133);
    // The number of placements is set by the message text: tokens are taken until the first empty
    // one, and their position becomes the placement's number.
    for (int i = 0;; ++i) {
      const wxString token = GetStringToken(text, i);
      if (token.empty()) break;
      tokens.Add(token);
    }
    m_list->Set(tokens);
    // Every placement shows without scrolling.
    FitListBoxToItems(m_list);
    // A mode outside 0 to 2 is brought to the nearest button, so the index stays inside m_radio.
    m_radio[std::clamp(choice.mode, 0, 2)]->SetValue(true);
    if (choice.placement >= 0 && choice.placement < static_cast<int>(tokens.size()))
      m_list->SetSelection(choice.placement);
    Bind(
        wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& event) { event.Enable(m_radio[1]->GetValue()); },
        XRCID("list"));
    m_list->Bind(wxEVT_LISTBOX_DCLICK, [this](wxCommandEvent&) {
      // A double click acts as OK when the list's own mode is chosen. EndModal alone neither
      // validates nor collects the input, so both are done here first.
      if (m_radio[1]->GetValue() && Validate() && TransferDataFromWindow()) EndModal(wxID_OK);
    });
    SetSizerWithChild(this, panel, false, 5);
    // The keys start on the chosen way of adding: without a focused control
    // the dialog took neither Tab nor Escape nor Enter.
    m_focusId = m_radio[std::clamp(choice.mode, 0, 2)]->GetId();
    return true;
  }

  bool TransferDataFromWindow() override {
    for (int i = 0; i < 3; ++i)
      if (m_radio[i]->GetValue()) {
        m_choice.mode = i;
        break;
      }
    // In the other modes, or with nothing selected, m_choice keeps the placement that
    // ShowAddImageDialog put there before Create.
    if (m_choice.mode == 1 && m_list->GetSelection() >= 0)
      m_choice.placement = m_list->GetSelection();
    return true;
  }

  AddImageChoice m_choice;

 private:
  wxRadioButton* m_radio[3] = {nullptr, nullptr, nullptr};
  wxListBox* m_list = nullptr;
};

}  // namespace

wxSize ScaleSizeByPercent(const wxSize& size, long percent) {
  const auto scale = [percent](int side) {
    // Computed in 64 bits and rounded down, then held between 1 and 100000: 50 percent of 333 x 1
    // gives 166 x 1, as the 0 for the height is raised to 1.
    const int64_t value = static_cast<int64_t>(side) * percent / 100;
    return static_cast<int>(std::clamp<int64_t>(value, 1, kLargestSide));
  };
  return wxSize(scale(size.x), scale(size.y));
}

bool ShowSizeDialog(wxWindow* parent, const wxString& title, wxSize& size, bool okAfterChange) {
  CSizeDialog dialog;
  // OnText scales from m_given, so it must be set before the dialog is shown.
  dialog.m_given = size;
  if (!dialog.Create(parent, title, size, okAfterChange)) return false;
  if (dialog.ShowModal() != wxID_OK) return false;
  size = dialog.m_size;
  return true;
}

bool ShowImageSetupDialog(wxWindow* parent, int& seconds, int* undoMegabytes) {
  CImageSetupDialog dialog;
  if (!dialog.Create(parent, seconds, undoMegabytes)) return false;
  if (dialog.ShowModal() != wxID_OK) return false;
  seconds = dialog.m_seconds;
  if (undoMegabytes) *undoMegabytes = dialog.m_undoMegabytes;
  return true;
}

bool ShowAddImageDialog(wxWindow* parent, AddImageChoice& choice) {
  AddImageDialog dialog;
  dialog.m_choice = choice;
  if (!dialog.Create(parent, choice)) return false;
  if (dialog.ShowModal() != wxID_OK) return false;
  choice = dialog.m_choice;
  return true;
}

void ColourDepthChoices(int paletteColours, bool leaveOut24, std::vector<int>& depths,
                        wxArrayString& texts, int& proposed) {
  depths.clear();
  texts.clear();
  for (int depth : {24, 8, 4, 1}) {
    if (depth == 24 && leaveOut24) continue;
    depths.push_back(depth);
    const wxString count = depth == 24 ? wxString("16M") : wxString::Format("%d", 1 << depth);
    texts.Add(wxString::Format(GetMessageText(75), count, depth));
  }
  // Entry 0 is proposed when the palette size is unknown or no offered depth is large enough: 24
  // bits, or 8 when 24 is left out.
  proposed = 0;
  if (paletteColours > 0) {
    // The smallest depth that still holds every colour of the palette.
    for (size_t i = depths.size(); i-- > 0;) {
      const long colours = depths[i] == 24 ? (1L << 24) : (1L << depths[i]);
      if (colours >= paletteColours) {
        proposed = static_cast<int>(i);
        break;
      }
    }
  }
}

bool ChooseColourDepth(wxWindow* parent, const wxImage& image, int& depth, bool leaveOut24) {
  // Stays 0 for an image without a palette or a wxWidgets built without palettes, and
  // ColourDepthChoices then proposes its first entry.
  int paletteColours = 0;
#if wxUSE_PALETTE
  if (image.HasPalette()) paletteColours = image.GetPalette().GetColoursCount();
#endif
  std::vector<int> depths;
  wxArrayString texts;
  int selection = 0;
  ColourDepthChoices(paletteColours, leaveOut24, depths, texts, selection);
  if (!ShowSingleChoiceDialog(&selection, GetMessageText(280), GetAppName(), texts, parent, -1, -1))
    return false;
  // The selection is an index into texts, which runs parallel to depths; the check keeps an index
  // outside the list from reaching the lookup.
  if (selection < 0 || selection >= static_cast<int>(depths.size())) return false;
  depth = depths[static_cast<size_t>(selection)];
  return true;
}
