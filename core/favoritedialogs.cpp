#include "core/favoritedialogs.h"

#include <wx/button.h>
#include <wx/listctrl.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/xrc/xmlres.h>

#include "core/coreutils.h"
#include "core/messages.h"
#include "helpers/dialogbase.h"
#include "helpers/filechooser.h"
#include "helpers/stdpaths.h"
#include "helpers/stocktext.h"

namespace {

wxString ColumnTitle(int n) { return GetStringToken(GetMessageText(124), n); }

// Asks for a folder starting at the given one; the chosen folder's path
// without trailing separators.
bool BrowseFolder(wxWindow* parent, wxString& folder) {
  wxFileName name = wxFileName::DirName(folder);
  if (!ShowFolderDialog(parent, name, wxString())) return false;
  folder = GetFolderPath(name);
  return true;
}

class CFavEditDialog : public CDialog {
 public:
  CFavEditDialog(wxWindow* parent, const FavoriteItem& item, const wxString& title) {
    m_loaded = wxXmlResource::Get()->LoadDialog(this, parent, "favoriteedit");
    if (!m_loaded) return;
    SetTitle(title.empty() ? GetMessageText(250) : title);
    m_folder = XRCCTRL(*this, "folder", wxTextCtrl);
    m_alias = XRCCTRL(*this, "edit", wxTextCtrl);
    XRCCTRL(*this, "folder_label", wxStaticText)->SetLabel(ColumnTitle(0) + ":");
    XRCCTRL(*this, "alias_label", wxStaticText)->SetLabel(ColumnTitle(1) + ":");
    m_folder->ChangeValue(item.folder);
    m_alias->ChangeValue(item.alias);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
      wxString folder = m_folder->GetValue();
      if (BrowseFolder(this, folder)) m_folder->SetValue(folder);
    }, XRCID("browse"));
    m_focusId = m_folder->GetId();
  }

  bool IsLoaded() const { return m_loaded; }

  void Store(FavoriteItem& item) const {
    item.folder = m_folder->GetValue();
    item.alias = m_alias->GetValue();
  }

 private:
  bool m_loaded = false;
  wxTextCtrl* m_folder = nullptr;
  wxTextCtrl* m_alias = nullptr;
};

}  // namespace

bool ShowFavoriteEditDialog(wxWindow* parent, FavoriteItem& favorite, const wxString& title) {
  CFavEditDialog dialog(parent, favorite, title);
  if (!dialog.IsLoaded() || dialog.ShowModal() != wxID_OK) return false;
  dialog.Store(favorite);
  return true;
}
