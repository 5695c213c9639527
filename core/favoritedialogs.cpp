/*
 * Runs the modal editor for a single favourite and checks its alias. The dialog comes from an XRC
 * resource and works on its own copies of the folder and alias; the caller's item is written only
 * after OK, so a failed load or a cancel leaves it untouched. On OK the folder is checked before
 * the alias, and a failure of either keeps the dialog open. The folder field is run by a
 * CFileFolderPicker that sits on the dialog's event handler chain.
 */
#include "core/favoritedialogs.h"

#include <cwctype>
#include <memory>

#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/xrc/xmlres.h>

#include "core/coreutils.h"
#include "core/filefolderpicker.h"
#include "core/messages.h"
#include "helpers/dialogbase.h"
#include "helpers/messagebox.h"
#include "helpers/stocktext.h"

namespace {

wxString ColumnTitle(int n) { return GetStringToken(GetMessageText(124), n); }

class CFavEditDialog : public CDialog {
 public:
  CFavEditDialog(wxWindow* parent, const FavoriteItem& item, const wxString& title)
      : m_picker(new CFileFolderPicker(this)) {
    m_loaded = wxXmlResource::Get()->LoadDialog(this, parent, "favoriteedit");
    if (!m_loaded) return;
    SetTitle(title.empty() ? GetMessageText(250) : title);
    m_alias = XRCCTRL(*this, "edit", wxTextCtrl);
    XRCCTRL(*this, "folder_label", wxStaticText)->SetLabel(ColumnTitle(0) + ":");
    XRCCTRL(*this, "alias_label", wxStaticText)->SetLabel(ColumnTitle(1) + ":");
    m_picker->m_validator.mode = CFileFolderPicker::MODE_FOLDER;
    m_picker->m_value = item.folder;
    // A plain browse button's click reaches the picker only through this chain. m_pushed is kept
    // apart from m_loaded because loading can still fail after the push, and the handler must then
    // be removed all the same.
    PushEventHandler(m_picker.get());
    m_pushed = true;
    m_picker->Attach();
    m_loaded = m_alias && m_picker->GetCombo();
    if (!m_loaded) return;
    m_alias->ChangeValue(item.alias);
    m_focusId = m_picker->GetCombo()->GetId();
  }
  ~CFavEditDialog() override {
    // This runs before m_picker frees the handler, so the window is never left with a dangling
    // entry on its chain.
    if (m_pushed) RemoveEventHandler(m_picker.get());
  }

  bool IsLoaded() const { return m_loaded; }

  bool TransferDataToWindow() override {
    return CDialog::TransferDataToWindow() && m_picker->TransferDataToWindow();
  }

  // The folder first (its field's check), then the alias.
  bool TransferDataFromWindow() override {
    if (!CDialog::TransferDataFromWindow() || !m_picker->TransferDataFromWindow()) return false;
    wxString message;
    if (!ValidateFavoriteAlias(m_alias->GetValue(), &message)) {
      m_alias->SetFocus();
      ShowMessageBox(this, wxOK | wxICON_ERROR, nullptr, wxString(), message);
      return false;
    }
    return true;
  }

  void Store(FavoriteItem& item) const {
    item.folder = m_picker->m_value;
    item.alias = m_alias->GetValue();
  }

 private:
  std::unique_ptr<CFileFolderPicker> m_picker;
  bool m_loaded = false;
  bool m_pushed = false;
  wxTextCtrl* m_alias = nullptr;
};

}  // namespace

bool ValidateFavoriteAlias(const wxString& alias, wxString* message) {
  for (wxUniChar c : alias) {
    if (!std::iswalnum(static_cast<wint_t>(c.GetValue()))) {
      if (message) *message = wxString::Format(GetMessageText(313), c);
      return false;
    }
  }
  // The loop lets an empty alias through, and so does this test: "" and "ab" pass, "a" is refused.
  if (alias.length() == 1) {
    if (message) *message = wxString::Format(GetMessageText(306), 2);
    return false;
  }
  return true;
}

bool ShowFavoriteEditDialog(wxWindow* parent, FavoriteItem& favorite, const wxString& title) {
  CFavEditDialog dialog(parent, favorite, title);
  if (!dialog.IsLoaded() || dialog.ShowModal() != wxID_OK) return false;
  dialog.Store(favorite);
  return true;
}
