// The viewer router: every file the user views or edits inside the program
// comes here with an open stream. It collects the viewers that can show the
// file (external programs first, then the probes that load the content),
// asks the user when several fit, opens the chosen one and places it.
#pragma once

#include <memory>
#include <vector>

#include <wx/arrstr.h>
#include <wx/object.h>
#include <wx/string.h>

class CFileSystemDir;
class CTwoPaneHost;
class CViewerKind;
class wxDocument;
class wxInputStream;
class wxWindow;
struct ViewerFileInfo;
struct wlx_window;

// Closes a lister plug-in's window that was offered but not placed.
struct ListerWindowCloser {
  void operator()(wlx_window* window) const;
};

// One candidate viewer.
struct ViewerChoice {
  wxString name;     // the label in the choice dialog
  int external = 0;  // 1: an external program
  int kind = 0;      // ViewerKind
  // What the probe loaded for this viewer (the text of a Word document);
  // null for the plain text and hex viewers.
  std::unique_ptr<wxInputStream> data;
  // A lister plug-in's window made for the file (its name is the entry's).
  std::unique_ptr<wlx_window, ListerWindowCloser> lister;
  // The drawing the vector probe loaded, or the media file the player's
  // probe accepted.
  std::unique_ptr<wxObject> loaded;
  // A kind another library added to the table (core/services.h).
  CViewerKind* library = nullptr;
};
typedef std::vector<ViewerChoice> ViewerChoiceList;

// What the choice rules look at.
struct ViewerChoiceFacts {
  bool isText = false;  // the first 1024 bytes are text (an empty file is)
  bool isEmpty = false;
  int mode = 1;                  // VIEWER_MODE_*
  bool skipExternal = false;     // "int_view", "int_edit", File > Open in the panes
  bool textEntryEnabled = true;  // the option Viewers/Editor/Enable
  wxString textTool;             // the external text editor's program; empty: none
};

// The external candidates (the text editor for text) unless skipped; the
// content probes' entries are appended by the caller in between; then the
// Text entry and the Hex entry by their rules. `probed` holds the entries the
// content probes made (moved into the list when no external one was found).
ViewerChoiceList CollectViewerChoices(const ViewerChoiceFacts& facts, ViewerChoiceList probed);
// The names the choice dialog lists: external entries as "name (External)".
wxArrayString GetViewerChoiceNames(const ViewerChoiceList& list);

// The remembered choice per lower-case extension and mode group (View, or
// Edit and Open); -1 when none.
int GetRememberedViewerChoice(const wxString& extension, int mode);
void RememberViewerChoice(const wxString& extension, int mode, int index);
void ForgetViewerChoices();

// The choice dialog: "Which viewer?" (View) or "Which editor?" over the
// names, the remembered index preselected when it lies in 1..count-1. The
// index chosen; -1 when cancelled, and at once without a dialog when there
// are no names.
int AskWhichViewer(wxWindow* parent, const wxArrayString& names, int mode, int preselection);

// The router (see CViewerServices::OpenFileInViewer).
wxDocument* OpenFileInViewer(CTwoPaneHost* panes, CFileSystemDir* folder, const wxString& path,
                             std::unique_ptr<wxInputStream>& stream, const wxArrayString& selection,
                             bool skipExternal, int mode, int* result);
// The hex viewer for a stream, always read-only; true when placed (the
// pointer is then empty).
bool OpenHexViewer(CTwoPaneHost* panes, const wxString& path,
                   std::unique_ptr<wxInputStream>& stream, const ViewerFileInfo* info);
