// The export dialog.
#include "srcedit/exportdialog.h"

#include <wx/bmpbuttn.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/xrc/xmlres.h>

#include "srcedit/exportwriter.h"
#include "srcedit/sourceeditor.h"

wxArrayString& wxSourceEditorExportDialog::History() {
  static wxArrayString history;
  return history;
}

int& wxSourceEditorExportDialog::LastFormat() {
  static int format = STE_EXPORT_HTML;
  return format;
}

wxSourceEditorExportDialog::wxSourceEditorExportDialog(wxWindow* parent) {
  if (!wxXmlResource::Get()->LoadDialog(this, parent, "srcedit_export")) return;
  SetTitle(_("Export file"));
  m_format = XRCCTRL(*this, "format", wxChoice);
  m_fileName = XRCCTRL(*this, "filename", wxComboBox);
  m_autoExtension = XRCCTRL(*this, "autoext", wxCheckBox);
  wxWindow* browse = FindWindow(XRCID("browse"));
  if (!m_format || !m_fileName || !m_autoExtension || !browse) {
    m_format = nullptr;
    return;
  }
  // The layout's sample name only gave the box its width.
  m_fileName->Clear();
  for (const wxString& name : History()) m_fileName->Append(name);
  if (!History().empty()) m_fileName->SetSelection(0);
  const int last = LastFormat();
  m_format->SetSelection(last >= 0 && last < STE_EXPORT_FORMAT_COUNT ? last : 0);
  m_format->Bind(wxEVT_CHOICE, &wxSourceEditorExportDialog::OnFormat, this);
  browse->Bind(wxEVT_BUTTON, &wxSourceEditorExportDialog::OnBrowse, this);
  Bind(wxEVT_BUTTON, &wxSourceEditorExportDialog::OnOK, this, wxID_OK);
  Fit();
  SetMinSize(GetSize());
  Centre(wxBOTH);
  // The name is what the user most often changes: it has the focus when the dialog opens.
  Bind(wxEVT_INIT_DIALOG, [this](wxInitDialogEvent& event) {
    event.Skip();
    m_fileName->SetFocus();
  });
}

wxString wxSourceEditorExportDialog::GetChosenFileName() const {
  return m_fileName ? m_fileName->GetValue() : wxString();
}

int wxSourceEditorExportDialog::GetChosenFormat() const {
  return m_format ? m_format->GetSelection() : -1;
}

void wxSourceEditorExportDialog::SetChosenFileName(const wxString& fileName) {
  if (!m_fileName) return;
  wxFileName name(fileName);
  name.MakeAbsolute();
  const wxString path = fileName.empty() ? wxString() : name.GetFullPath();
  if (!path.empty()) {
    const int at = m_fileName->FindString(path, true);
    if (at != wxNOT_FOUND) m_fileName->Delete(at);
    m_fileName->Insert(path, 0);
    while (m_fileName->GetCount() > HISTORY_SIZE) m_fileName->Delete(m_fileName->GetCount() - 1);
  }
  m_fileName->SetValue(path);
  m_fileName->SetInsertionPointEnd();
}

wxString wxSourceEditorExportDialog::ApplyFormatExtension(const wxString& fileName, int format) {
  if (fileName.empty()) return fileName;
  wxFileName name(fileName);
  const wxString extension = wxSourceEditorExportWriter::FormatExtension(format);
  if (extension.empty())
    name.ClearExt();
  else
    name.SetExt(extension);
  return name.GetFullPath();
}

void wxSourceEditorExportDialog::OnFormat(wxCommandEvent&) {
  if (!m_autoExtension->GetValue()) return;
  SetChosenFileName(ApplyFormatExtension(GetChosenFileName(), GetChosenFormat()));
}

void wxSourceEditorExportDialog::OnBrowse(wxCommandEvent&) {
  const wxFileName current(GetChosenFileName());
  const wxString folder = current.GetPath().empty() ? wxGetCwd() : current.GetPath();
  const int format = GetChosenFormat();
  wxFileDialog chooser(this, _("Export to file"), folder, current.GetFullName(),
                       wxSourceEditorExportWriter::FormatWildcard(format) + _("|All files (*)|*"),
                       wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
  if (chooser.ShowModal() != wxID_OK) return;
  wxFileName chosen(chooser.GetPath());
  if (m_autoExtension->GetValue() && !chosen.HasExt())
    chosen.SetExt(wxSourceEditorExportWriter::FormatExtension(format));
  SetChosenFileName(chosen.GetFullPath());
}

void wxSourceEditorExportDialog::OnOK(wxCommandEvent& event) {
  const wxString path = GetChosenFileName();
  if (!path.empty()) {
    wxFileName name(path);
    name.MakeAbsolute();
    wxArrayString& history = History();
    const int at = history.Index(name.GetFullPath());
    if (at != wxNOT_FOUND) history.RemoveAt(at);
    history.Insert(name.GetFullPath(), 0);
    while (history.size() > HISTORY_SIZE) history.RemoveAt(history.size() - 1);
  }
  LastFormat() = GetChosenFormat();
  event.Skip();
}

bool RunSourceEditorExportDialog(wxSourceEditor& editor) {
  wxSourceEditorExportDialog dialog(&editor);
  if (!dialog.IsOk()) return false;
  const wxString document = editor.GetFileName().GetFullPath();
  dialog.SetChosenFileName(
      wxSourceEditorExportDialog::ApplyFormatExtension(document, dialog.GetChosenFormat()));
  if (dialog.ShowModal() != wxID_OK) return false;
  const wxString target = dialog.GetChosenFileName();
  if (target.empty()) return false;
  wxSourceEditorExportWriter writer(&editor);
  return writer.ExportToFile(dialog.GetChosenFormat(), target, true, true);
}
