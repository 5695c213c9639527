// The self-extractor dialogs.
#include "fileops/sfxdialogs.h"

#include <memory>

#include <wx/artprov.h>
#include <wx/combobox.h>
#include <wx/radiobox.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/valgen.h>
#include <wx/xrc/xmlres.h>

#include "core/filefolderpicker.h"
#include "core/filters.h"
#include "core/messages.h"
#include "helpers/dialogbase.h"
#include "helpers/imageutil.h"
#include "helpers/messagebox.h"

namespace {

// ---- settings --------------------------------------------------------------

class CZipExePanel {
 public:
  CZipExePanel() = default;
  // Not copyable: the validators hold addresses inside m_settings, and the panel's handler chain
  // points at the pickers.
  CZipExePanel(const CZipExePanel&) = delete;
  CZipExePanel& operator=(const CZipExePanel&) = delete;
  // The pickers are owned here but sit in the panel's event handler chain, so they are taken out
  // before they are freed. The panel must still exist at this point; it does in CZipExeDialog,
  // whose members are destroyed before the base class deletes the child windows. Pickers that a
  // failed Init never made are null and skipped.
  ~CZipExePanel() {
    if (!m_panel) return;
    for (auto& picker : m_pickers)
      if (picker) m_panel->RemoveEventHandler(picker.get());
  }

  // The pickers keep values of their own that start empty: an intro or icon
  // file is chosen anew for every archive.
  bool Init(wxWindow* panel) {
    // Stored before anything can fail, so that the destructor can undo a half-finished Init.
    m_panel = panel;
    // The chooser offers the field's own type first, then every file.
    static const int kFilterRows[2] = {3, 7};
    // Row 0 is the intro and row 1 the icon. The index also picks the controls: the icon's picker
    // uses combo1, browse1 and button1.
    for (int i = 0; i < 2; ++i) {
      m_pickers[i].reset(new CFileFolderPicker(panel));
      CFileFolderPicker& picker = *m_pickers[i];
      picker.m_validator.mode = CFileFolderPicker::MODE_FILE;
      picker.m_validator.allow_empty = true;
      // The builder reads the file from the disk itself.
      picker.m_validator.disk_only = true;
      picker.m_filter = GetFileFilter(kFilterRows[i]) + "|" + GetFileFilter(0);
      picker.m_fieldId = XRCID(wxString::Format("combo%d", i));
      picker.m_browseId = XRCID(wxString::Format("browse%d", i));
      picker.m_menuId = XRCID(wxString::Format("button%d", i));
      panel->PushEventHandler(&picker);
      // Attach comes after the three ids are set. A panel without the matching combo box makes
      // Init fail.
      picker.Attach();
      if (!picker.GetCombo()) return false;
    }
    // The order must match the controls: edit0 is the title, edit1 the default path, edit2 the
    // website.
    wxString* texts[3] = {&m_settings.title, &m_settings.default_path_text,
                          &m_settings.website_text};
    for (int i = 0; i < 3; ++i) {
      auto* edit = dynamic_cast<wxTextCtrl*>(panel->FindWindow(wxString::Format("edit%d", i)));
      if (!edit) return false;
      // The validator keeps the address of the string and moves text both ways, so m_settings must
      // outlive the panel's use of it, and a value put there before the dialog is shown appears in
      // the field.
      edit->SetValidator(wxGenericValidator(texts[i]));
    }
    return true;
  }

  // Collects the result on OK. The panel's own transfer runs first because it fills the three text
  // fields; the picker values are copied afterwards. The title is trimmed at both ends, so "  My
  // files " becomes "My files", while a title of blanks alone is refused: the focus returns to it,
  // a message appears and false keeps the dialog open.
  bool TransferFromWindow() {
    if (!m_panel->TransferDataFromWindow()) return false;
    m_settings.title.Trim(true).Trim(false);
    if (m_settings.title.empty()) {
      if (wxWindow* title = m_panel->FindWindow("edit0")) title->SetFocus();
      MessageBoxPrintf(m_panel, wxOK | wxICON_ERROR, "%s", GetMessageText(161));
      return false;
    }
    m_settings.intro = m_pickers[0]->m_value;
    m_settings.icon = m_pickers[1]->m_value;
    return true;
  }

  struct Texts {
    wxString title, intro, website_text, default_path_text, icon;
  } m_settings;

 private:
  wxWindow* m_panel = nullptr;
  std::unique_ptr<CFileFolderPicker> m_pickers[2];
};

// Built in two steps: the constructor makes no window, and Create can fail, so its result has to
// be checked before ShowModal. GetPanel gives the base class the panel loaded here.
class CZipExeDialog : public CPanelDialog {
 public:
  bool Create(wxWindow* parent, const SfxSettings& settings) {
    if (!wxDialog::Create(parent, wxID_ANY, _("Self-extracting archive"), wxDefaultPosition,
                          wxDefaultSize, wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER, "dialog"))
      return false;
    m_panel = wxXmlResource::Get()->LoadPanel(this, "panel_zipexe");
    if (!m_panel) return false;
    CZipExePanel::Texts& t = m_content.m_settings;
    t.title = settings.title;
    // The intro and icon set here do not reach the pickers, and on OK TransferFromWindow replaces
    // both with what the pickers hold.
    t.intro = settings.intro_file;
    t.website_text = settings.website;
    t.default_path_text = settings.default_path;
    t.icon = settings.icon;
    if (!m_content.Init(m_panel)) return false;
    // Unmasked: the toolkit leaks the mask of an icon made from a bitmap.
    const wxIcon icon = MakeUnmaskedIcon(wxArtProvider::GetIcon("fe", "wxART_OTHER_C"));
    if (icon.IsOk()) SetIcon(icon);
    // FindWindow cannot return null here, since Init has already failed if edit0 is missing.
    m_focusId = m_panel->FindWindow("edit0")->GetId();
    DoLayout();
    return true;
  }

  wxWindow* GetPanel() override { return m_panel; }
  bool TransferDataFromWindow() override { return m_content.TransferFromWindow(); }

  CZipExePanel m_content;

 private:
  wxWindow* m_panel = nullptr;
};

// ---- run or open -------------------------------------------------------------

class CZipExeRunDialog : public CPanelDialog {
 public:
  bool Create(wxWindow* parent, const wxString& name) {
    if (!wxDialog::Create(parent, wxID_ANY, wxTheApp ? wxTheApp->GetAppDisplayName() : wxString(),
                          wxDefaultPosition, wxDefaultSize,
                          wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER, "dialog"))
      return false;
    m_panel = wxXmlResource::Get()->LoadPanel(this, "panel_zipexerun");
    if (!m_panel) return false;
    auto* icon = dynamic_cast<wxStaticBitmap*>(m_panel->FindWindow("icon"));
    auto* radio = dynamic_cast<wxRadioBox*>(m_panel->FindWindow("radio"));
    auto* label = dynamic_cast<wxStaticText*>(m_panel->FindWindow("static"));
    // All three controls are used without further checks below, so a resource that lacks one, or
    // has it as another class, ends Create here.
    if (!icon || !radio || !label) return false;
    // See-through by alpha: the toolkit leaks what it makes of a masked
    // picture.
    wxBitmap question = wxArtProvider::GetBitmap(wxART_QUESTION, wxART_OTHER);
    if (question.IsOk() && question.GetMask())
      question = MakeUnmaskedBitmap(question.ConvertToImage());
    if (question.IsOk()) icon->SetBitmap(question);
    // Ties the selected entry to m_choice in both directions; its starting value 0 therefore
    // preselects the first entry.
    radio->SetValidator(wxGenericValidator(&m_choice));
    // The label's text from the resource is itself the format string that receives the name.
    label->SetLabel(wxString::Format(label->GetLabel(), name));
    const wxIcon caption =
        MakeUnmaskedIcon(wxArtProvider::GetIcon("wxART_FILE_OPEN", "wxART_OTHER_C"));
    if (caption.IsOk()) SetIcon(caption);
    m_focusId = radio->GetId();
    DoLayout();
    return true;
  }

  wxWindow* GetPanel() override { return m_panel; }

  // Index of the selected radio entry: 0 means run the program, any other entry means open it as
  // an archive.
  int m_choice = 0;

 private:
  wxWindow* m_panel = nullptr;
};

}  // namespace

// The dialog edits its own copy of the texts, so `settings` is written only after OK and keeps its
// old contents on Cancel or failure. The dialog is a local object, which lets its texts be read
// after ShowModal has returned.
int EditSfxSettings(wxWindow* parent, SfxSettings& settings) {
  CZipExeDialog dialog;
  if (!dialog.Create(parent, settings)) return 0;
  if (dialog.ShowModal() != wxID_OK) return 2;
  const CZipExePanel::Texts& t = dialog.m_content.m_settings;
  settings.title = t.title.ToStdWstring();
  settings.intro_file = t.intro.ToStdWstring();
  settings.website = t.website_text.ToStdWstring();
  settings.default_path = t.default_path_text.ToStdWstring();
  settings.icon = t.icon.ToStdWstring();
  return 1;
}

bool AskRunOrOpenArchive(wxWindow* parent, const wxString& archiveName, bool& run) {
  CZipExeRunDialog dialog;
  if (!dialog.Create(parent, archiveName)) return false;
  if (dialog.ShowModal() != wxID_OK) return false;
  // `run` is set only on this path; after a false result it still holds whatever the caller put
  // there.
  run = dialog.m_choice == 0;
  return true;
}
