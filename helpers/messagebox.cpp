#include "helpers/messagebox.h"

#include <wx/app.h>
#include <wx/artprov.h>
#include <wx/checkbox.h>
#include <wx/msgdlg.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/xrc/xmlres.h>

#include "helpers/imageutil.h"

wxBEGIN_EVENT_TABLE(CMessageBox, CDialog)
  EVT_CHAR_HOOK(CMessageBox::OnCharHook)
wxEND_EVENT_TABLE()

CMessageBox::CMessageBox(wxWindow* parent, int flags) {
  m_loaded = wxXmlResource::Get()->LoadDialog(this, parent, "messagebox");
  if (!m_loaded) return;
  SetAppIcon(this);
  if ((flags & wxOK) && (flags & wxCANCEL)) {
    m_buttonFlags = wxOK | wxCANCEL;
    m_focusId = wxID_OK;
  } else if (flags & wxOK) {
    m_buttonFlags = wxOK;
    m_focusId = wxID_OK;
  } else if ((flags & wxYES) && (flags & wxNO)) {
    m_buttonFlags = wxYES | wxNO | (flags & wxCANCEL);
    m_focusId = (flags & wxNO_DEFAULT) ? wxID_NO : wxID_YES;
  } else {
    m_buttonFlags = 0;
  }
  // The exclamation flag shows the tip art on purpose: the warning art reads
  // as an error to most users.
  wxString art;
  if (flags & wxICON_QUESTION) {
    art = wxART_QUESTION;
  } else if (flags & wxICON_EXCLAMATION) {
    art = wxART_TIP;
  } else if (flags & wxICON_INFORMATION) {
    art = wxART_INFORMATION;
  } else if (flags & wxICON_ERROR) {
    art = wxART_ERROR;
  }
  if (auto* icon = XRCCTRL(*this, "icon", wxStaticBitmap)) {
    wxBitmap bitmap;
    if (!art.empty()) bitmap = wxArtProvider::GetBitmap(art, wxART_OTHER);
    // See-through by alpha: the toolkit leaks what it makes of a masked
    // picture (helpers/imageutil.h).
    if (bitmap.IsOk() && bitmap.GetMask()) bitmap = MakeUnmaskedBitmap(bitmap.ConvertToImage());
    if (bitmap.IsOk()) {
      icon->SetBitmap(bitmap);
    } else {
      icon->Hide();
    }
  }
  Centre(wxBOTH);
}

void CMessageBox::SetTitleWhole(const wxString& title) {
  SetTitle(title);
  // Title bars draw their text larger and bold, with up to three buttons
  // and the window's icon beside it; a box as narrow as its text cuts the
  // name ("Pl...ox").
  wxFont font = GetFont();
  if (font.IsOk()) font = font.Bold().Scaled(1.2f);
  int width = 0, height = 0;
  GetTextExtent(title, &width, &height, nullptr, nullptr, font.IsOk() ? &font : nullptr);
  const int button = FromDIP(36);
  if (wxSizer* sizer = GetSizer()) {
    const wxSize min = sizer->GetMinSize();
    sizer->SetMinSize(wxSize(wxMax(min.x, width + 4 * button), min.y));
  }
}

void CMessageBox::OnCharHook(wxKeyEvent& event) {
  if (event.GetKeyCode() == WXK_ESCAPE) {
    if (IsModal()) {
      EndModal(wxID_CANCEL);
    } else {
      Hide();
    }
    return;
  }
  event.Skip();
}

int ShowMessageBox(wxWindow* parent, int flags, bool* check, const wxString& label,
                   const wxString& text) {
  const wxString caption = wxTheApp ? wxTheApp->GetAppName() : wxString();
  CMessageBox box(parent, flags);
  if (!box.IsOk()) {
    // Without the resource the toolkit's box still gets the question asked.
    return wxMessageBox(text, caption, flags, parent);
  }
  box.SetTitleWhole(caption);
  if (auto* control = XRCCTRL(box, "text", wxStaticText)) control->SetLabel(text);
  auto* checkBox = XRCCTRL(box, "check", wxCheckBox);
  if (checkBox) {
    if (check) {
      checkBox->SetLabel(label);
      checkBox->SetValue(*check);
    } else {
      checkBox->Hide();
    }
  }
  // The resource was laid out around its placeholder texts: sized for them,
  // a longer question or box label would get less room than it needs (GTK
  // complains of the check box's negative size at each showing).
  if (wxSizer* sizer = box.GetSizer()) {
    sizer->SetSizeHints(&box);
    box.Centre(wxBOTH);
  }
  int result = box.ShowModal();
  switch (result) {
    case wxID_OK: result = wxOK; break;
    case wxID_CANCEL: result = wxCANCEL; break;
    case wxID_YES: result = wxYES; break;
    case wxID_NO: result = wxNO; break;
    default: break;
  }
  if (check && checkBox && result != wxCANCEL) *check = checkBox->GetValue();
  return result;
}

int MessageBoxV(wxWindow* parent, int flags, bool* check, const wxString& label,
                const wxString& format, va_list args) {
  return ShowMessageBox(parent, flags, check, label, wxString::FormatV(format, args));
}
