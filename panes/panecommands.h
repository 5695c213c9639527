// The pane's small file commands, one group a file: marking by pattern and
// the names on the clipboard (panemarking.cpp), checksums and derived files
// (panederived.cpp), creating and changing files (panefilechange.cpp), and
// comparing, listing and saving (panecompare.cpp). Each group binds its
// commands and their update handlers to a pane; the pane binds them all when
// it is made.
#pragma once

#include <cstddef>
#include <cstdint>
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

// The cut and copy of the pane clipboard: the selection's full paths go to
// the clipboard as a file list. A cut remembers the paths' fingerprint, a
// copy clears it (0), so that a paste can tell a move from a copy.
bool CutNames(CPane* pane);
bool CopyNames(CPane* pane);
int GetCutFingerprint();
// Puts the full paths on the clipboard as a file list; says "Failure" when
// the clipboard cannot take it.
bool PutFileNamesOnClipboard(wxWindow* parent, const wxArrayString& paths);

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

// A path inside the pane's folder object for its rename, time and folder
// operations: the folder's relative path joined with the name.
wxString FolderItemPath(const CFileSystemDir* folder, const wxString& name);
