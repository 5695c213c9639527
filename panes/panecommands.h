// The pane's small file commands, one group a file: marking by pattern and
// the names on the clipboard (panemarking.cpp), checksums and derived files
// (panederived.cpp), creating and changing files (panefilechange.cpp), and
// comparing, listing and saving (panecompare.cpp). Each group binds its
// commands and their update handlers to a pane; the pane binds them all when
// it is made.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <wx/arrstr.h>
#include <wx/defs.h>
#include <wx/string.h>

#include "filesystem/vfs_types.h"

class CPane;
class CFileSystemDir;
class wxWindow;

void BindPaneCommands(CPane* pane);
void BindMarkingCommands(CPane* pane);
void BindDerivedFileCommands(CPane* pane);
void BindFileChangeCommands(CPane* pane);
void BindCompareCommands(CPane* pane);
// The properties of the item under the cursor and of the pane's volume,
// the drive commands and the user menu.
void BindPropertiesCommands(CPane* pane);
// "Not an archive", a notice the user can switch off.
void NoticeNotAnArchive(wxWindow* parent);

// The cut and copy of the pane clipboard: the selection's full paths go to
// the clipboard as a file list. A cut remembers the paths (GetCutPaths of
// panedragdrop.h), a copy forgets them, so that a paste can tell a move
// from a copy.
bool CutNames(CPane* pane);
bool CopyNames(CPane* pane);
// Puts the full paths on the clipboard as a file list, marked as cut when
// asked (so that other file managers move them too); says "Failure" when the
// clipboard cannot take it.
bool PutFileNamesOnClipboard(wxWindow* parent, const wxArrayString& paths, bool cut = false);

// The selected entries of a pane in list order (the marked ones that pass
// the filter, else the one under the cursor), with the summary the command
// dialogs show: names joined by blanks, cut at 50 characters.
class CPaneSelection {
 public:
  CPaneSelection(const CPane* pane, uint32_t include, uint32_t exclude);
  ~CPaneSelection();
  CPaneSelection(const CPaneSelection&) = delete;
  CPaneSelection& operator=(const CPaneSelection&) = delete;

  size_t Count() const { return m_nodes.size(); }
  bool Empty() const { return m_nodes.empty(); }
  wxString Name(size_t i) const;
  bool IsDir(size_t i) const;
  uint64_t Size(size_t i) const;
  vfs_time MTime(size_t i) const;
  const wxString& Summary() const { return m_summary; }
  // At least one entry and no folder among them.
  bool HasOnlyFiles() const;
  const vfs_tree* Tree() const { return m_tree; }

 private:
  vfs_tree* m_tree = nullptr;
  std::vector<int32_t> m_nodes;
  wxString m_summary;
};

// True when the count is not 0 and no node of the chain is a folder.
bool SelectionHasOnlyFiles(uint32_t layout, const vfs_tree* chain);

// One failing file: the command's message with the name, then ":" and a line
// break and the system's error text when the folder has one. The box's
// answer (style: its buttons; the error icon is added).
int ShowFileFailure(wxWindow* parent, unsigned message, const wxString& name,
                    const CFileSystemDir* folder, long style = wxOK);
// The text of that box.
wxString FormatFileFailure(unsigned message, const wxString& name, const wxString& systemText);

// The name of the C array made of a file: the file name with every
// character that cannot stand in a C name made "_" ("a-b+c.d&e" gives
// "a_b_c_d_e"), and "_" in front of a leading digit.
std::string MakeCArrayName(const wxString& fileName);

// A text result (a checksum report, a listing) as a new document named by
// the title: in the internal editor when the options ask for it and there is
// one, else in the text viewer. An empty text opens nothing. The document,
// or null.
class wxDocument;
wxDocument* OpenTextStringInViewer(CPane* pane, const wxString& title, const wxString& text,
                                   const wxString& folder);

// The workers of the change commands over names of the folder object; each
// failing entry gets its own box. They return how many entries were done
// (for the length: how many files could be opened).
size_t TouchFiles(wxWindow* parent, const wxArrayString& names, CFileSystemDir* folder,
                  int64_t time);
size_t ChangeNameCase(wxWindow* parent, const wxArrayString& names, CFileSystemDir* folder,
                      bool upper);
size_t ChangeFileLength(wxWindow* parent, const wxArrayString& names, CFileSystemDir* folder,
                        uint64_t length);
// Renames inside the folder object (paths relative to its file system); an
// existing entry of the new name is never replaced. False after the box.
bool RenameEntry(wxWindow* parent, CFileSystemDir* folder, const wxString& oldPath,
                 const wxString& newPath);
// Whether a name typed for an entry is one name: not empty, not "." or "..",
// without "/" and without control characters.
bool IsPlainNewName(const wxString& name);
// A file of zero bytes of that size at the disk path; an existing file is
// replaced (the dialog asked first), and kept as it was when that fails.
bool CreateZeroFilledFile(wxWindow* parent, const wxString& path, int64_t size);

// The settings export: the proposed file (the application's name and
// today's date in the pane's folder), and the writing of the current
// settings into a profile file there.
wxString ProposedSettingsFile(const CPane* pane);
bool WriteSettingsFile(const wxString& file);

// "Save Clipboard As": the name proposed for the clipboard's text or
// picture (the last one chosen in this run, else "Clipboard.txt" or
// "Clipboard image.png" in the pane's disk folder, else the home folder),
// and the writing of either. The file is written beside its place and
// replaces it only when complete; false when it could not be written.
wxString ProposedClipboardFile(const CPane* pane, bool image);
bool WriteClipboardText(const wxString& text, const wxString& file);
class wxImage;
bool WriteClipboardImage(const wxImage& image, const wxString& file);

// A word for the command-line splitting: left alone when it holds only
// characters without a meaning there, else in single quotes.
wxString QuoteWord(const wxString& word);
// Runs a typed command line in the folder (split into words, never through
// a shell) and collects what it prints; false with the reason when it
// could not run.
bool RunForOutput(const wxString& commandLine, const wxString& folder, wxString& output,
                  wxString& problem);
// The toolkit's file dialog over file-filter kinds (the filter table of the
// core): the file name gives the folder and name to start with and receives
// the chosen path, selectedKind the preselected kind and then the chosen
// one. An empty title of a save dialog is "Save As". False on Cancel.
bool ShowFileDialog(wxWindow* parent, const int* kinds, size_t kindCount, wxString& fileName,
                    int& selectedKind, const wxString& title, long style);

// A path inside the pane's folder object for its rename, time and folder
// operations: the folder's relative path joined with the name.
wxString FolderItemPath(const CFileSystemDir* folder, const wxString& name);

// Opens the compare page ("diff.html" in the user's data folder) that
// "cmp_file" writes when the options ask for the built-in comparison. The
// default is the desktop's web browser; tests install their own, an empty
// function restores the default.
typedef std::function<bool(const wxString& page)> PageOpener;
void SetComparePageOpener(PageOpener opener);
