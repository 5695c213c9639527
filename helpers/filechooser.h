// The program's file and folder dialogs (titles, styles, window names and
// filters fixed in one place), filter entries, a drop target that fills a
// text field with a dropped name, small file-name operations, and questions
// to the desktop's file-type associations.
#pragma once

#include <vector>

#include <wx/arrstr.h>
#include <wx/dnd.h>
#include <wx/filename.h>
#include <wx/object.h>
#include <wx/string.h>

class wxControl;
class wxFileDialog;
class wxWindow;

// One filter entry of a file dialog.
class wxFileSelectorParm : public wxObject {
 public:
  wxFileSelectorParm() = default;
  wxFileSelectorParm(const wxString& description, const wxString& extension, const wxString& filter,
                     const wxArrayString& extensions)
      : description(description), extension(extension), filter(filter), extensions(extensions) {}
  wxString description;
  wxString extension;
  wxString filter;
  wxArrayString extensions;
};
typedef std::vector<wxFileSelectorParm> wxFileSelectorParmArray;

// The request of CreateFileDialog.
struct FileDialogParams {
  wxString caption;
  wxFileName file;
  wxString defaultName;
  wxString extension;
  bool save = false;
};

// The request of ShowFileNameDialog.
struct FileNameDialogRequest {
  wxString wildcard;
  long style = 0;
  int filterIndex = 0;
  wxString title;
};

// A command's label as a window title: without its "..." (or the one-glyph
// ellipsis some languages use).
wxString TitleWithoutDots(wxString title);
bool ShowFolderDialog(wxWindow* parent, wxFileName& folder, const wxString& title);
bool ShowFileNameDialog(wxWindow* parent, wxFileName& file, const FileNameDialogRequest& request);
wxFileDialog* CreateFileDialog(wxWindow* parent, const FileDialogParams& request,
                               const wxFileSelectorParmArray& entries);
wxString FormatFilterEntry(const wxFileSelectorParm& entry);
wxString MakeFileFilter(const wxString& description, const wxString& extension);
// The pattern of a filter for an extension; "*" (all files, with or
// without a dot) for the extension "*".
wxString FilterPatternFor(const wxString& extension);

// Accepted kinds of DnDFile_TextEntry.
enum { DROP_ACCEPT_FILES = 1, DROP_ACCEPT_FOLDERS = 2 };

class DnDFile_TextEntry : public wxFileDropTarget {
 public:
  DnDFile_TextEntry(int accept, wxControl* target) : m_accept(accept), m_target(target) {}
  bool OnDropFiles(wxCoord x, wxCoord y, const wxArrayString& names) override;

 private:
  int m_accept;
  wxControl* m_target;
};

bool RemoveFileByName(const wxFileName& file);
bool RenameFileByName(const wxFileName& source, const wxFileName& target, bool overwrite);
bool FileNameExists(const wxFileName& file);

// The description of the file type of the extension (or of the file name's
// extension) from the desktop's MIME database; when it has none, the
// fallback format filled with the extension in upper case.
bool GetFileTypeDescription(wxString& text, const wxString& fileName, const wxString& extension,
                            const wxString* fallbackFormat);
// The program the desktop opens files of the extension with (its MIME
// associations); program is filled only when still empty.
bool GetOpenCommandProgram(const wxString& extension, wxString& program);
bool OpenWithAssociatedProgram(const wxString& extension);
bool ListMimeTypes(wxArrayString& list, bool withExtensions);
// The MIME type the desktop's MIME database gives files of the file name's extension; empty
// without an extension or for one the database does not know.
wxString GetMimeTypeForFileName(const wxString& fileName);
