// The file dialog through which the editor opens and saves files: the
// toolkit's file dialog whose first four filter entries double as the text
// encoding ("All Files" none, then UTF-8, Unicode and OEM), with a check box
// for the byte-order mark when saving. The chosen encoding and mark are
// remembered for the run in two statics that the callers preset before the
// dialog and read after it.
#pragma once

#include <wx/filedlg.h>
#include <wx/string.h>

// The remembered encoding name: empty, "UTF-8", "Unicode" or "OEM".
extern wxString g_steFileDialogEncoding;
// Whether a save writes a byte-order mark.
extern bool g_steFileDialogWritesBOM;
// The editor's filter list. The four encoding entries match every name ("*"):
// a Linux file name need not have a dot.
extern const wxString g_steDefaultFileFilters;

// The filter index that an encoding name selects when the dialog starts on
// index 0: "UTF-8" 1, "Unicode" 2, "OEM" 3 (any case); 0 for any other.
int SteFilterIndexForEncoding(const wxString& name);
// The encoding name a chosen filter index stands for: index 0 empty, 1 to 3
// the three names; false (name untouched) for the entries that only filter.
bool SteEncodingForFilterIndex(int index, wxString* name);

class wxSourceEditorFileDialog : public wxFileDialog {
 public:
  wxSourceEditorFileDialog(wxWindow* parent, const wxString& message, const wxString& folder,
                           const wxString& filters, long style);
  ~wxSourceEditorFileDialog() override;

  // Presets the filter index from the remembered encoding (unless the caller
  // chose another index than 0), runs the dialog and, on OK, remembers the
  // encoding of the chosen entry and, when saving, the mark.
  int ShowModal() override;

 private:
  class MarkChoice;
  MarkChoice* m_markChoice = nullptr;
};

// Makes the editor's open and save questions use this dialog (the editor's
// hooks, sourceeditor.h); a hook a test installed is replaced.
void InstallSourceEditorFileDialogs();
