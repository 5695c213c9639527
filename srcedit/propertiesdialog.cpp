/*
 * Shows one editor's document in a dialog and writes two values back, the encoding and the
 * byte-order mark. The constructor copies both into members, Create fills the labels once and ties
 * the members to the choice and the check box through validators, and TransferDataFromWindow
 * passes the members to the editor. While the dialog is open, the update-UI handlers keep the two
 * controls in step with the editor's read-only state and the chosen encoding. The editor is
 * borrowed and must outlive the dialog.
 */
#include "srcedit/propertiesdialog.h"

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/valgen.h>

#include "filesystem/sh_format.h"
#include "filesystem/vfs_host.h"
#include "helpers/encoding.h"
#include "helpers/filechooser.h"
#include "helpers/stocktext.h"
#include "srcedit/dialogutil.h"
#include "srcedit/sourceeditor.h"

namespace {

// The controls of the layout are looked up by these numbers. One that is not found is skipped, so
// a wrong id shows up only as an empty value.
enum {
  ID_PROP_PATH = 20021,
  ID_PROP_SIZE = 20022,
  ID_PROP_OPENED = 20023,
  ID_PROP_MODIFIED = 20024,
  ID_PROP_ACCESSED = 20025,
  ID_PROP_CREATED = 20026,
  ID_PROP_FILE_TYPE = 20027,
  ID_PROP_LANGUAGE = 20028,
  ID_PROP_ENCODING = 20029,
  ID_PROP_BOM = 20030,
  ID_PROP_LINES = 20031,
  ID_PROP_CHARACTERS = 20032,
  ID_PROP_WORDS = 20033,
  ID_PROP_TABS = 20034,
  ID_PROP_EOL = 20035,
};

constexpr int kEncodingCount = 4;  // "UTF-8", "Unicode", "ISO-8859-1", "OEM"

// A time as the panes show it; "<Unknown>" for none.
wxString FormatFileTime(vfs_time time, bool known) {
  if (!known) return _("<Unknown>");
  wchar_t text[128];
  if (!sh_format_date_time(text, 128, time, 0, 0, 1, 0)) return _("<Unknown>");
  return text;
}

// The byte count as the panes show it, the scaled size first from 1024 bytes on.
wxString FormatFileSize(uint64_t size) {
  wchar_t text[128];
  if (size > 1023)
    sh_format_size_both(size, text, 128, 1, 1);
  else
    sh_format_size(size, text, 128, -1, 1);
  return text;
}

// Kinds that do not occur are left out: 12, 0 and 3 give "CRLF (DOS/Win)=12, LF (Unix)=3", and
// three zeros give "none".
wxString FormatLineEnds(int crlf, int cr, int lf) {
  wxString text;
  auto add = [&text](const char* format, int count) {
    if (count <= 0) return;
    if (!text.empty()) text += ", ";
    text += wxString::Format(format, count);
  };
  add("CRLF (DOS/Win)=%d", crlf);
  add("CR (Mac)=%d", cr);
  add("LF (Unix)=%d", lf);
  return text.empty() ? _("none") : text;
}

// Whether the choice's encoding has a byte-order mark; unticks the box when it has none.
bool UpdateBOMCheckBox(wxChoice* choice, wxCheckBox* box) {
  size_t length = 0;
  const int selection = choice ? choice->GetSelection() : -1;
  // A missing choice or no selection gives -1 and "none" gives 0. Both stop at the first test, so
  // the encoding index asked for is never negative.
  const bool allowed = selection >= 1 && GetEncodingBOMBytes(selection - 1, &length) != nullptr;
  // SetValue is called only when there is a tick to remove, because this runs on each update-UI
  // pass.
  if (box && !allowed && box->GetValue()) box->SetValue(false);
  return allowed;
}

void SetValueText(wxWindow* dialog, int id, const wxString& text) {
  if (auto* label = FindDialogChild<wxStaticText>(dialog, id)) label->SetLabel(text);
}

}  // namespace

wxIMPLEMENT_CLASS(wxSourceEditorPropertiesDialog, wxDialog);

wxBEGIN_EVENT_TABLE(wxSourceEditorPropertiesDialog, wxDialog)
  EVT_UPDATE_UI(ID_PROP_ENCODING, wxSourceEditorPropertiesDialog::OnUpdateEncodingChoice)
  EVT_UPDATE_UI(ID_PROP_BOM, wxSourceEditorPropertiesDialog::OnUpdateBOMCheckBox)
wxEND_EVENT_TABLE()

wxSourceEditorPropertiesDialog::wxSourceEditorPropertiesDialog(wxSourceEditor* editor)
    : m_editor(editor) {
  // A null editor gets no further than Create, which refuses it; the other methods use m_editor
  // untested.
  if (!m_editor) return;
  // Entry 0 of the choice is "none", so encoding index 2 is kept as 3.
  m_encodingChoice = GetEncodingIndex(m_editor->GetFileEncoding()) + 1;
  m_writeBOM = m_editor->GetWritesBOM();
}

bool wxSourceEditorPropertiesDialog::Create(wxWindow* parent, const wxString& title, long style) {
  if (!m_editor || !LoadSourceEditorDialog(this, parent, "srcedit_properties")) return false;
  SetTitle(title);
  SetIcons(GetDialogIconBundle());
  SetWindowStyleFlag(style);
  // The OK button is what makes the dialog run TransferDataFromWindow; with Cancel alone the
  // editor's values stay as they are.
  AddDialogButtonSizer(this, m_editor->IsEditable() ? (wxOK | wxCANCEL) : wxCANCEL);
  FillValues();

  auto* choice = FindDialogChild<wxChoice>(this, ID_PROP_ENCODING);
  auto* box = FindDialogChild<wxCheckBox>(this, ID_PROP_BOM);
  if (choice) {
    // The control keeps a clone of the validator, and the clone points at the member, so the
    // member must live as long as the control.
    choice->SetValidator(wxGenericValidator(&m_encodingChoice));
    choice->Append(_("none"));
    for (int i = 0; i < kEncodingCount; ++i) choice->Append(GetEncodingName(i));
  }
  if (box) box->SetValidator(wxGenericValidator(&m_writeBOM));
  // Must follow the Append calls: the validator selects by index and needs the entries in place.
  TransferDataToWindow();
  GetSizer()->SetSizeHints(this);
  Fit();
  Layout();
  CentreOnScreen(wxBOTH);
  return true;
}

void wxSourceEditorPropertiesDialog::FillValues() {
  const wxFileName fileName = m_editor->GetFileName();
  if (auto* path = FindDialogChild<wxTextCtrl>(this, ID_PROP_PATH))
    path->ChangeValue(m_editor->GetOptions().IsOk()
                          ? m_editor->GetOptions().FormatPath(fileName.GetFullPath())
                          : fileName.GetFullPath());

  const wxDateTime opened = m_editor->GetDiskTime();
  // Zeroed, because its times are handed to FormatFileTime even when the stat did not succeed;
  // onDisk then makes them "<Unknown>".
  vfs_entry entry{};
  // An invalid disk time means the document has no file, and the stat is skipped.
  const bool onDisk =
      opened.IsValid() && vfs_host_stat(fileName.GetFullPath().wc_str(), &entry) == 0;
  SetValueText(this, ID_PROP_SIZE, onDisk ? FormatFileSize(entry.st.size) : _("<Unknown>"));
  SetValueText(this, ID_PROP_OPENED,
               opened.IsValid() ? FormatFileTime(opened.GetTicks(), true)
                                : _("Not originally loaded from disk"));
  SetValueText(this, ID_PROP_MODIFIED, FormatFileTime(entry.st.mtime, onDisk));
  SetValueText(this, ID_PROP_ACCESSED, FormatFileTime(entry.st.atime, onDisk));
  SetValueText(this, ID_PROP_CREATED, FormatFileTime(entry.st.ctime, onDisk));

  const wxSourceEditorLangs& langs = m_editor->GetEditorLangs();
  SetValueText(this, ID_PROP_LANGUAGE,
               langs.IsOk() ? langs.GetName(m_editor->GetLanguageIndex()) : _("<Unknown>"));

  SetValueText(this, ID_PROP_LINES, wxString::Format("%d", m_editor->GetLineCount()));
  // Characters, not the bytes the UTF-8 text takes.
  SetValueText(this, ID_PROP_CHARACTERS,
               wxString::Format("%d", m_editor->CountCharacters(0, m_editor->GetLength())));
  SetValueText(this, ID_PROP_WORDS, wxString::Format("%d", m_editor->CountWords(0, -1)));
  SetValueText(this, ID_PROP_FILE_TYPE, GetMimeTypeForFileName(fileName.GetFullName()));

  int crlf = 0, cr = 0, lf = 0, tabs = 0;
  m_editor->CountLineEnds(&crlf, &cr, &lf, &tabs);
  SetValueText(this, ID_PROP_TABS, wxString::Format("%d", tabs));
  SetValueText(this, ID_PROP_EOL, FormatLineEnds(crlf, cr, lf));
}

// The base class runs the validators, which fill the two members. If that fails, the editor has
// not been touched.
bool wxSourceEditorPropertiesDialog::TransferDataFromWindow() {
  if (!wxDialog::TransferDataFromWindow()) return false;
  const wxString encoding = GetEncodingName(m_encodingChoice - 1);
  // Compared before the setters below, after which the two sides would be equal.
  const bool changed =
      encoding != m_editor->GetFileEncoding() || m_writeBOM != m_editor->GetWritesBOM();
  m_editor->SetFileEncoding(encoding);
  m_editor->SetWritesBOM(m_writeBOM);
  // Only a change asks for a save: a document marked modified for nothing would ask whether to
  // keep changes that were never made.
  if (changed) m_editor->MarkDirty();
  return true;
}

void wxSourceEditorPropertiesDialog::OnUpdateEncodingChoice(wxUpdateUIEvent& event) {
  event.Enable(m_editor->IsEditable());
}

// Reads the choice itself, since m_encodingChoice does not follow the user's selection until the
// data is transferred.
void wxSourceEditorPropertiesDialog::OnUpdateBOMCheckBox(wxUpdateUIEvent& event) {
  const bool allowed = UpdateBOMCheckBox(FindDialogChild<wxChoice>(this, ID_PROP_ENCODING),
                                         FindDialogChild<wxCheckBox>(this, ID_PROP_BOM));
  event.Enable(m_editor->IsEditable() && allowed);
}

void ShowSourceEditorPropertiesDialog(wxSourceEditor& editor) {
  wxSourceEditorPropertiesDialog dialog(&editor);
  if (dialog.Create(&editor, GetStockMenuLabel(wxID_PROPERTIES, STOCK_LABEL_NO_ELLIPSIS)))
    dialog.ShowModal();
}
