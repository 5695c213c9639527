// The source text of an X bitmap or X pixmap beside its picture: the image
// viewer shows a picture of one of these text formats (one frame) with a
// styled text editor holding the file's text. Typing re-reads the picture
// from the text a moment after the last key, and at once when the keys go
// back to the picture; every edit of the picture rewrites the text. A text
// that does not parse leaves the picture as it was and says so in the
// status bar; nothing is saved while it does not parse. Ctrl+Tab goes
// between the picture and the text. The Search menu (the editor's own find
// and replace dialog, find next and previous) and go to line search the
// text; while the text has the keys, printing prints the text.
#pragma once

#include <wx/event.h>
#include <wx/menu.h>
#include <wx/image.h>
#include <wx/timer.h>

#include "formats/imagesourcetext.h"
#include "srcedit/sourceeditor.h"

class ImageViewer;

// The editor of the source text: the C lexer with its folds, line numbers,
// and keys that stay with the text while it has them.
class CImageSourceEditor : public wxSourceEditor {
 public:
  CImageSourceEditor() = default;
  bool Create(wxWindow* parent, wxWindowID id);
  // Empties the undo buffer and marks the text as saved: what undo offers
  // starts from the text last written.
  void ResetUndo();
  // Said as the viewers say it, over the find dialog when it shows.
  void OnFindNotFound(const wxString& text) override;
  bool HandleMenuCommand(wxCommandEvent& event) override;

 private:
  void OnMarginClick(wxStyledTextEvent& event);
};

// The viewer's side of the source text: it makes and removes the editor,
// fills it, and keeps text and picture in step.
class CImageSource : public wxEvtHandler {
 public:
  explicit CImageSource(ImageViewer* viewer);
  ~CImageSource() override;

  // For each document the viewer shows (seen when the viewer is idle): a
  // text image (XBM or XPM of one frame) gets the editor beside the canvas,
  // filled with the file's own text when it describes the picture shown,
  // else with the picture written; any other picture has no editor.
  void OnDocumentShown(const wxString& path);
  CImageSourceEditor* GetEditor() const { return m_editor; }
  bool HasEditor() const { return m_editor != nullptr; }
  // Whether the viewer's document is one that has the text beside it.
  bool IsTextDocument() const;
  // Whether the text, not the picture, had the keys last: printing then
  // prints the text.
  bool IsTextActive() const { return m_editor && m_textActive; }

  // Commands while the editor has the keys: the Edit menu's go to the text;
  // before any other command a pending change of the text is taken, and a
  // save waits for a text that parses. True when the command was handled
  // here.
  bool ProcessCommand(wxCommandEvent& event);
  bool ProcessUpdate(wxUpdateUIEvent& event);

  // Text to picture now. True when the text parses (the picture shown is
  // the text's); false, said in the status bar, when it does not.
  bool ApplyText();
  // Picture to text: the editor's text becomes the picture shown, written.
  void SyncToEditor();
  // Whether the text was changed and not yet read back into the picture.
  bool HasPendingText() const { return m_pending; }
  // Whether the editor's text is one the picture was last read from or
  // written to (false after a text that did not parse).
  bool IsTextValid() const { return m_valid; }

 private:
  void DestroyEditor();
  void SetEditorText(const wxString& text);
  void UpdateReadOnly();
  // Whether the viewer shows another document than when last asked.
  bool IsNewDocument();
  void OnIdle(wxIdleEvent& event);
  void OnTextChanged(wxStyledTextEvent& event);
  void OnTimer(wxTimerEvent& event);
  void OnEditorKillFocus(wxFocusEvent& event);
  // Ctrl+Tab goes between the picture and the text (Tab is the text's).
  void OnSwitchKey(wxKeyEvent& event);
  void OnEditorSetFocus(wxFocusEvent& event);
  void OnCanvasSetFocus(wxFocusEvent& event);
  // The viewer's menu bar has the Search menu exactly while there is text
  // to search (another file opened in the viewer may bring it or take it).
  void UpdateSearchMenu();
  bool ProcessSearchCommand(int id);
  void ShowStatus(const wxString& text);
  int DocumentType() const;

  ImageViewer* m_viewer;
  CImageSourceEditor* m_editor = nullptr;
  wxSizer* m_row = nullptr;  // the canvas and the editor side by side
  wxTimer m_timer;           // the moment after the last key
  wxImage m_synced;          // the picture the text describes
  wxString m_path;           // the file's name, for the C identifier
  wxImage m_firstState;      // the document last shown, by its first state
  size_t m_entries = 0;
  wxString m_shownPath;
  bool m_setting = false;  // the text is being set, not typed
  bool m_pending = false;
  bool m_valid = true;
  bool m_readOnly = false;
  bool m_textActive = false;
};

// The menu bar's Search menu, taken out; false when it has none.
bool RemoveImageSearchMenu(wxMenuBar* menuBar);
