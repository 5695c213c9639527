// The editor's file dialog (editorfiledialog.h).
#include "srcedit/editorfiledialog.h"

#include <wx/filedlgcustomize.h>
#include <wx/filename.h>

#include "srcedit/sourceeditor.h"

wxString g_steFileDialogEncoding;
bool g_steFileDialogWritesBOM = false;

const wxString g_steDefaultFileFilters = wxT(
    "All Files|*|UTF8 Text Files|*|Unicode Text Files|*|OEM Text Files|*|Text Files (txt "
    "text)|*.txt;*.text|C/C++ Files (c cpp cxx)|*.c;*.cpp;*.cxx|H Files (h)|*.h|Html Files (htm "
    "html)|*.htm;*.html|XML Files (xml)|*.xml|Lua Files (lua)|*.lua|Python Files (py)|*.py");

namespace {

// Name i belongs to filter index i + 1, since index 0 stands for no encoding. The order must match
// the entries of g_steDefaultFileFilters: moving one list alone would tie a filter to the wrong
// encoding.
const wxChar* const kEncodingNames[] = {wxT("UTF-8"), wxT("Unicode"), wxT("OEM")};

}  // namespace

int SteFilterIndexForEncoding(const wxString& name) {
  // The bound 3 is the length of kEncodingNames; SteEncodingForFilterIndex relies on it too.
  for (int i = 0; i < 3; ++i)
    if (name.IsSameAs(kEncodingNames[i], false)) return i + 1;
  return 0;
}

bool SteEncodingForFilterIndex(int index, wxString* name) {
  // Index 5, the C/C++ entry, ends here like a negative index does.
  if (index < 0 || index > 3) return false;
  *name = index == 0 ? wxString() : wxString(kEncodingNames[index - 1]);
  return true;
}

// The save dialog's check box for the mark, between the dialog and the
// remembered flag.
class wxSourceEditorFileDialog::MarkChoice : public wxFileDialogCustomizeHook {
 public:
  void AddCustomControls(wxFileDialogCustomize& customizer) override {
    m_box = customizer.AddCheckBox(_("Write a byte-order mark"));
    m_box->SetValue(g_steFileDialogWritesBOM);
  }
  void TransferDataFromCustomControls() override {
    // The box is read while the dialog still has it; later code sees only the copy in m_chosen.
    // Without a box the value preset by the constructor stands.
    if (m_box) m_chosen = m_box->GetValue();
  }
  bool m_chosen = false;

 private:
  wxFileDialogCheckBox* m_box = nullptr;
};

wxSourceEditorFileDialog::wxSourceEditorFileDialog(wxWindow* parent, const wxString& message,
                                                   const wxString& folder, const wxString& filters,
                                                   long style)
    : wxFileDialog(parent, message, folder, wxEmptyString, filters, style, wxDefaultPosition,
                   wxDefaultSize, wxFileDialogNameStr) {
  if (style & wxFD_SAVE) {
    m_markChoice = new MarkChoice;
    m_markChoice->m_chosen = g_steFileDialogWritesBOM;
    // The dialog refers to the hook without owning it, so the hook must outlive the dialog's run;
    // the destructor deletes it.
    SetCustomizeHook(*m_markChoice);
  }
}

wxSourceEditorFileDialog::~wxSourceEditorFileDialog() { delete m_markChoice; }

int wxSourceEditorFileDialog::ShowModal() {
  // Index 0 is taken as no choice by the caller. A remembered "OEM" then preselects 3, which
  // presumes a filter list whose first four entries follow the default order.
  if (GetFilterIndex() == 0) SetFilterIndex(SteFilterIndexForEncoding(g_steFileDialogEncoding));
  const int result = wxFileDialog::ShowModal();
  if (result == wxID_OK) {
    // With an entry that only filters, the remembered name stays: a document in ISO-8859-1 saved
    // through the C/C++ entry keeps its encoding.
    SteEncodingForFilterIndex(GetFilterIndex(), &g_steFileDialogEncoding);
    if (m_markChoice) g_steFileDialogWritesBOM = m_markChoice->m_chosen;
  }
  return result;
}

void InstallSourceEditorFileDialogs() {
  wxSourceEditorHooks& hooks = GetSourceEditorHooks();
  hooks.chooseOpenFile = [](wxWindow* parent, const wxString& title, const wxString& folder,
                            const wxString& name, const wxString& filter) -> wxString {
    wxSourceEditorFileDialog dialog(parent, title, folder, filter,
                                    wxFD_OPEN | wxFD_FILE_MUST_EXIST);
    if (!name.empty()) dialog.SetFilename(name);
    if (dialog.ShowModal() != wxID_OK) return wxString();
    return dialog.GetPath();
  };
  hooks.chooseSaveFile = [](wxWindow* parent, const wxString& title, const wxString& folder,
                            const wxString& path, const wxString& filter, wxString* chosenPath,
                            wxString* encoding, bool* withMark) -> bool {
    // The document's own encoding and mark are what the dialog offers first.
    g_steFileDialogEncoding = *encoding;
    // The mark has to be set before the dialog is constructed, because the constructor copies it;
    // the encoding is read later, in ShowModal.
    g_steFileDialogWritesBOM = *withMark;
    wxSourceEditorFileDialog dialog(parent, title, folder, filter,
                                    wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
    if (!path.empty()) dialog.SetFilename(wxFileName(path).GetFullName());
    // Cancelling leaves the caller's three outputs alone, though the two statics keep the
    // document's values set above.
    if (dialog.ShowModal() != wxID_OK) return false;
    *chosenPath = dialog.GetPath();
    // An encoding the filters cannot name (ISO-8859-1) stays the document's
    // while "All Files" is kept.
    if (!(g_steFileDialogEncoding.empty() && SteFilterIndexForEncoding(*encoding) == 0 &&
          dialog.GetFilterIndex() == 0))
      *encoding = g_steFileDialogEncoding;
    *withMark = g_steFileDialogWritesBOM;
    return !chosenPath->empty();
  };
}
