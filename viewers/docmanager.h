// The program's one document manager: every open request of the document
// framework (File > Open, the command line, recent files) goes through the
// viewer router, and the manager keeps its own recent files and each viewer
// template's in the configuration.
#pragma once

#include <wx/string.h>

#include "helpers/docmanager.h"

class wxConfigBase;
class wxWindow;

class DocManager : public wxDocManagerEx {
 public:
  // The recent files hold up to this many entries (each viewer template's up
  // to ten).
  static constexpr int kHistorySize = 20;

  DocManager();

  // A silent open (command-line files, recent files) goes to the viewer
  // router; File > Open (no path) asks for the file and opens it there
  // once; everything else is the toolkit's.
  wxDocument* CreateDocument(const wxString& path, long flags = 0) override;
  // The File > Open dialog; the file it names is opened through the router.
  // The template of the opened document, null when nothing opened.
  wxDocTemplate* SelectDocumentPath(wxDocTemplate** templates, int count, wxString& path,
                                    long flags, bool save = false) override;

  // Mode 1 loads, mode 0 saves the manager's recent files ("MRU") and each
  // viewer template's ("Viewers/<group>/MRU"); nothing without a
  // configuration.
  void LoadSaveFileHistory(wxConfigBase* config, int mode);

  // The File > Open filter: the viewers' document types in a fixed order
  // (those registered), then All Files.
  wxString BuildOpenFilter();
  // The index of the All Files entry in that filter.
  int GetAllFilesFilterIndex();

 private:
  wxDocument* OpenWithDialog(wxString* chosenPath);
  // File > New opens a new main window, never a new document.
  void OnNewWindow(wxCommandEvent& event);

  wxDECLARE_EVENT_TABLE();
};

// Opens a file of the disk through the viewer router in the active two-pane
// part. A cancelled choice gives an empty document that stands for "nothing
// to report"; a file that nothing can open shows "Failed to open file %s"
// and gives null.
wxDocument* OpenDocumentInViewer(wxWindow* parent, const wxString& path);
