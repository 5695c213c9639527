// Checking a path typed into a dialog field: the path is opened the way the
// panes open it (into archives and disk images through the enabled drivers),
// and on success the opened folder and the name part are handed back.
#pragma once

#include <wx/filename.h>
#include <wx/string.h>

#include "helpers/validators.h"
#include "core/fsclasses.h"

class wxWindow;

// Check bits of ValidateFileSystemPath.
enum {
  FSCHECK_FOLDER_TOO = 1,  // with FSCHECK_EXISTS: a folder is accepted as well
  FSCHECK_EXISTS = 2,      // the named item must exist (a file unless bit 1)
  FSCHECK_NOT_EXISTS = 4,  // the named item must not exist (asks with bit 8)
  FSCHECK_MESSAGES = 8,    // failures are reported in message boxes
};

// Rewrites the typed path (aliases, quotes, trailing separators), opens its
// folder into `folder` and checks the named item as the bits ask. Without
// bits 2 and 4 the whole path must open as a folder. On success file_name
// (when given) receives the name part alone. A path longer than the library
// holds is refused.
bool ValidateFileSystemPath(wxWindow* parent, wxString& path, COVFileSystem& folder, int check,
                            wxFileName* file_name, wxWindow* control);

class COVFileSystemValidator : public CFileSystemValidator {
 public:
  explicit COVFileSystemValidator(wxString* text) : CFileSystemValidator(text, MODE_FOLDER) {}
  COVFileSystemValidator(const COVFileSystemValidator& other) = default;

  wxObject* Clone() const override { return new COVFileSystemValidator(*this); }
  bool TransferFromWindow() override;
  // The program's message box with the given flags; the text is shown as is.
  void ShowMessage(wxWindow* parent, const wxString& text, int flags) override;

  bool disk_only = false;
  bool for_saving = false;
  COVFileSystem* folder = nullptr;
  wxFileName* file_name = nullptr;
};
