// Files between the panes and other programs: the selection dragged out of a
// pane as a file list, file lists dropped on a pane from any program, and
// the pane's Paste of whatever the clipboard holds (file names, a picture or
// text).
//
// Drags and drops speak the desktop's formats: "text/uri-list" and
// "x-special/gnome-copied-files". Dropped and pasted files are copied (or
// moved) by the program's own file-operation runner, never by a tool.
#pragma once

#include <string>

#include <wx/arrstr.h>
#include <wx/dnd.h>

class COVDoc;
class CPane;
class wxDataObject;

// The data a drag of these full paths offers: the URI list, the copied-files
// list marked "copy" and the paths as text. The caller owns it.
wxDataObject* MakeFileDragData(const wxArrayString& paths);
// Drags the full paths out of the window, offering copying only (a drag from
// a pane never moves its files). False only when the drag could not start;
// a refused or cancelled drop is true.
bool DoDragFiles(wxWindow* window, const wxArrayString& paths);

// The local paths of a dropped payload in one of the two formats (others
// give none); URIs of other schemes than "file:" are skipped.
wxArrayString ParseDroppedFiles(const std::string& format, const std::string& bytes);

// Whether a drop of the paths into the folder would put something onto
// itself: a file into the folder it is in, or a folder into itself or into
// one of its own subfolders. Links in the folders leading there are
// followed, so another spelling of the same folder counts too.
bool DropLandsOnItself(const wxArrayString& paths, const wxString& folder);

// The drop target of one of a pane's views: a URI list or a copied-files
// list goes into the folder item under the mouse, else into the pane's
// folder, as a copy, or as a move when the user holds Shift (the desktop's
// move gesture). A drop that would put a file onto itself is refused.
class CFileDropTarget : public wxDropTarget {
 public:
  CFileDropTarget(COVDoc* doc, wxWindow* view);

  wxDragResult OnDragOver(wxCoord x, wxCoord y, wxDragResult def) override;
  wxDragResult OnData(wxCoord x, wxCoord y, wxDragResult def) override;
  // What the drop does with the payload its data object holds once the
  // toolkit has filled it in: the file operation starts after the drop is
  // over. wxDragNone when refused.
  wxDragResult TakeDrop(wxCoord x, wxCoord y, wxDragResult def);
  // The names of a drop at the point, as the document gets them; false
  // when the drop is refused.
  bool OnDropFiles(wxCoord x, wxCoord y, const wxArrayString& names, bool move);

 private:
  COVDoc* m_doc;
  wxWindow* m_view;
};
wxDropTarget* CreateFileDropTarget(COVDoc* doc, wxWindow* view);

// The full paths of the pane's last Cut (empty after a copy or a paste).
const wxArrayString& GetCutPaths();
void SetCutPaths(const wxArrayString& paths);
// Whether the two lists hold exactly the same paths, in any order. Paths are
// compared as the disk compares them, byte for byte.
bool IsSamePathSet(const wxArrayString& a, const wxArrayString& b);

// The pane's Paste: 1 done, 0 failed or nothing usable, 2 cancelled.
// File names are copied into the pane's folder, or moved when the
// clipboard marks them as cut: by another program, or by this program's
// Cut of exactly these paths; else a picture opens in the image viewer, and text in the HTML viewer
// (asked when the clipboard also holds HTML) or as a new text document.
int PasteFromClipboard(CPane* pane);
