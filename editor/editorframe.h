// The program's editor window: the component's frame with the host's two
// commands (the current file in the hex viewer, a further window), Escape
// closing a page or the window, the application's own configuration, and
// the pages that files, streams and new texts open in.
#pragma once

#include <wx/notebook.h>

#include <vector>

#include "srcedit/editorframe.h"

class SourceEditorApp;
class wxInputStream;

class SourceEditorFrame : public wxSourceEditorFrame {
 public:
  explicit SourceEditorFrame(SourceEditorApp* app);
  // Leaves the application: its current-window pointer, the last folder and
  // recent files written into its configuration, the recent-file list taken
  // out of the options.
  ~SourceEditorFrame() override;

  // The window, built from the application's options, with the host's menu
  // items and accelerators; the side bar starts hidden. False when the
  // toolkit window could not be made.
  bool Create();

  // A page for the stream: the page showing the same file (by its real path)
  // is selected; else an untouched empty current page is reused; else a page
  // is added. The loaded editor, null when the text did not load (a page
  // added stays empty). A made text (madeText) is never the same file as a
  // page's and is never on disk.
  wxSourceEditor* OpenStream(const wxFileName& fileName, wxInputStream& stream, bool markModified,
                             wxWindow* parent, int encoding, bool madeText = false);
  // A new page at the end with the default file name, selected: its editor.
  wxSourceEditor* NewEditorPage();
  // The page whose document is the file, by its real path; -1 when none.
  int FindPageOfFile(const wxFileName& fileName);
  // Selects the page of the editor; false when it is none of this window.
  bool SelectEditorPage(wxSourceEditor* editor);
  // The modified pages' editors, in page order.
  std::vector<wxSourceEditor*> GetModifiedEditors();

  void AddMenuItems(wxMenuBar* menuBar);
  // Goes when the program is next idle, asking nothing (its pages were asked
  // about already).
  void CloseWithoutAsking();

  bool HandleMenuCommand(wxCommandEvent& event) override;
  wxConfigBase* GetConfigBase() override;
  // The side bar's book and tree are built when the user first shows it.
  bool ShowsSidebarAtStart() const override { return false; }

  SourceEditorApp* GetApp() const { return m_app; }

 protected:
  void OnOpenInHexViewer(wxCommandEvent& event);
  void OnUpdateOpenInHexViewer(wxUpdateUIEvent& event);
  void OnNewWindow(wxCommandEvent& event);
  void OnCharHook(wxKeyEvent& event);
  void OnClose(wxCloseEvent& event);

 private:
  SourceEditorApp* m_app;
  bool m_leaving = false;

  wxDECLARE_EVENT_TABLE();
  wxDECLARE_NO_COPY_CLASS(SourceEditorFrame);
};
