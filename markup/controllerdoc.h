// The document and view pair of the markup viewers. The document knows the
// controller (the viewer, which holds the model and the panes), loads the
// model from a stream and saves the source the user typed through the
// file-system library's replace rule; each pane is one view.
#pragma once

#include "helpers/docview.h"

class ControllerBase;
class TextController;

class ControllerDocument : public wxDocumentEx {
 public:
  ControllerDocument();
  ~ControllerDocument() override;

  // Asks for a name (AskSaveFileName); a name without an extension gets the
  // default one; saves, and on success joins the recent files.
  bool SaveAs() override;
  // Save As to the name the dialog gave.
  bool SaveAsPath(const wxString& name);
  // Asks before reloading the file the document was last saved as.
  bool Revert() override;
  wxWindow* GetDocumentWindow() const override;
  // The viewer makes the views itself.
  bool OnCreate(const wxString&, long) override { return true; }
  bool LoadFromStream(const wxFileName& fileName, wxInputStream& stream) override;
  // The source as the user typed it, in the model's encoding: never the
  // last text that parsed instead. False (nothing written) when the
  // encoding cannot hold the text; the save then says so.
  bool SaveToStream(wxOutputStream& stream) override;

  // The file dialog of the kind; false when cancelled.
  virtual bool AskSaveFileName(wxString& fileName) = 0;
  // Loads the named disk file into the model: 0 failed, 1 loaded, 2
  // cancelled; the title the document takes in *title.
  virtual int LoadFile(const wxString& fileName, wxString* title) = 0;

  // The viewer (not owned: it is a window and goes with its frame) and the
  // path format its histories use.
  void SetController(int pathFormat, ControllerBase* controller);
  ControllerBase* GetController() const { return m_controller; }
  TextController* GetTextController() const;
  int GetPathFormat() const { return m_pathFormat; }
  const wxString& GetDefaultExtension() const { return m_defaultExtension; }

  // The file the router opened: its full path as the file name (views not
  // told) and its open stream, which the document keeps (the hex view takes
  // it over).
  void AttachFile(const wxString& fileName, wxObject* payload);
  wxObject* GetPayload() const { return m_payload; }
  // Hands the payload over and forgets it.
  wxObject* DetachPayload();
  // A pane closed: the views' windows go and the layout follows.
  void OnViewClosed();
  // Mode 1 (View) makes the editor read-only, any other editable.
  void SetReadonly(int mode) override;
  // Bound to the editor's text-updated event: marks the document modified
  // at once; the event travels on.
  void OnChange(wxCommandEvent& event);

  // The save's refusal, for the message: why nothing was written.
  const wxString& GetLastSaveError() const { return m_saveError; }

 protected:
  bool DoOpenDocument(const wxString& path) override;
  bool DoSaveDocument(const wxString& path) override;

  wxString m_defaultExtension;

 private:
  int m_pathFormat = 0;
  ControllerBase* m_controller = nullptr;
  wxObject* m_payload = nullptr;  // owned
  wxString m_saveError;
  wxDECLARE_ABSTRACT_CLASS(ControllerDocument);
};

// The view of one pane (canvas or source editor) of a controller viewer.
class ControllerView : public wxViewEx {
 public:
  ControllerView() = default;
  wxDECLARE_ABSTRACT_CLASS(ControllerView);
};
