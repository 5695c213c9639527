// What the XML, XRC and HTML viewer windows share: each is at once a panel
// the viewer panel shows, the text controller of its canvas and source
// editor, and a viewer window. The kind's table says what differs (menu
// bar, icon, tools, keys); the kinds add their canvas, editor, document and
// views.
#pragma once

#include <memory>
#include <vector>

#include <wx/panel.h>

#include "core/viewerwindow.h"
#include "helpers/textdocview.h"
#include "markup/controllerdoc.h"
#include "markup/mvc.h"

class wxFindDialogEvent;
class wxFindEvtHandler;
class wxStyledTextCtrl;
class wxToolBar;

// The styled text control's lines, for printing.
class wxTextProvider_StyledTextCtrl : public wxTextProvider {
 public:
  wxTextProvider_StyledTextCtrl(wxStyledTextCtrl* control, const wxFont& font);
  int GetLineCount() override;
  wxString GetLine(int line) override;

 private:
  wxStyledTextCtrl* m_control;  // not owned
};

struct MarkupViewerKind {
  const char* menuBar;  // the XRC menu bar: "xmlview", "xrcview", "htmlview"
  const char* artId;    // the viewer's icon from the art provider
  wxClassInfo* documentClass;
  wxClassInfo* canvasViewClass;
  wxClassInfo* editorViewClass;
  std::vector<int> tools;         // command ids; wxID_SEPARATOR between groups
  std::vector<int> standardKeys;  // commands whose standard keys the viewer installs
  bool tabWidthFromOptions;       // the editor's tab width is the viewers' "TabWidth"
  bool downloadAddress;           // "download" opens the program's site
};

class MarkupViewer : public wxPanel, public TextController, public wxViewerWindow {
 public:
  // Takes over the model the router's probe loaded (null for an empty one).
  MarkupViewer(const MarkupViewerKind& kind, std::unique_ptr<TextModel> model);
  ~MarkupViewer() override;

  // The panel, its document (through the kind's template), the panes and
  // their two views, the keys and the find handler.
  bool Create(wxWindow* parent, int id) override;
  // The controller's own making of the panes (on this panel).
  using TextController::Create;
  // Completes the viewer once placed: the panes show the model, every edit
  // marks the document modified, the editor has the focus with its text
  // selected. 1 when ready, 2 when the kind refuses to show.
  int CreateKeyBar() override;
  wxMenuBar* CreateMenuBar(int flags) override;
  void AddAccelerators(wxAcceleratorArray& entries) override;
  wxWindow* GetWindow() override { return this; }
  wxWindow* GetToolBar() override;
  void UpdateTitle() override;
  void SetDocument(wxDocument* document) override;
  wxObject* GetData() override;
  wxObject* DetachData() override;
  bool OpenFile(wxWindow* parent, const wxString& fileName) override;

  // The controller as a viewer: the focused pane's view becomes the
  // document's current one; the status goes to the top window's bar.
  void ActivateView(ViewBase* view) override;
  void SetStatusText(const wxString& text) override;
  wxToolBar* CreateToolBar() override;

  ControllerDocument* GetControllerDocument() const;
  const MarkupViewerKind& GetKind() const { return m_kind; }
  wxTextProvider* GetTextProvider() const { return m_textProvider.get(); }
  // The properties' lines of the viewer ("Encoding:\t...").
  virtual void AddPropertyLines(wxArrayString& lines);
  void ShowProperties();
  // Finds the text in the source from the caret, down or up; true when
  // found (it is then selected), else the not-found message is shown.
  bool Search(const wxString& text, bool down, bool matchCase);
  void AskGoto();
  // The status text last shown (for tests and the status bar).
  const wxString& GetLastStatus() const { return m_lastStatus; }

 protected:
  // Before the panes show the model: 1 goes on, 2 refuses (the XRC viewer
  // asks which resource).
  virtual int PrepareToShow() { return 1; }
  // After the viewer is complete (the XRC viewer paints its canvas).
  virtual void OnPlaced() {}
  // The kind's handling of a new model read by OpenFile (replacing the old
  // one); false leaves everything as it was.
  virtual bool LoadModelFromFile(const wxString& path, std::unique_ptr<TextModel>& model);
  // Shows a model just read from `path` through `stream` (a kind's
  // ShowFile): every pane gets it, the editor keeping its mode; the document
  // holds the file, unchanged, under `title`; the editor takes the keys at
  // its start.
  void ShowLoadedModel(std::unique_ptr<ModelBase> model, const wxString& path,
                       std::unique_ptr<wxInputStream> stream, const wxString& title);
  void OnCommand(wxCommandEvent& event);
  void OnUpdate(wxUpdateUIEvent& event);

 private:
  void OnFindDialog(wxFindDialogEvent& event);

  const MarkupViewerKind& m_kind;
  std::unique_ptr<wxTextProvider_StyledTextCtrl> m_textProvider;
  std::unique_ptr<wxFindEvtHandler> m_find;
  bool m_findPushed = false;
  wxToolBar* m_toolBar = nullptr;  // a pane of the docking manager
  wxString m_lastStatus;
  wxString m_downloadAddress;
};

// The router's load: the document takes the file name and the open stream
// (views not told); the viewer keeps the file's facts. The model was loaded
// by the probe.
bool LoadMarkupViewerDocument(MarkupViewer* viewer, const wxString& fileName,
                              std::unique_ptr<wxInputStream>& stream, const ViewerFileInfo* info);

// The standard wiring of a kind's canvas and editor views: their windows
// are the controller's panes; closing the canvas view closes the viewer.
class MarkupCanvasView : public ControllerView {
 public:
  bool OnCreate(wxDocument* document, long flags) override;
  bool OnClose(bool deleteWindow) override;
  void OnChangeFilename() override;
  wxDECLARE_DYNAMIC_CLASS(MarkupCanvasView);
};
class MarkupEditorView : public ControllerView {
 public:
  bool OnCreate(wxDocument* document, long flags) override;
  bool OnClose(bool deleteWindow) override;
  // The source's lines, titled with the document's title.
  wxPrintout* OnCreatePrintout() override;
  wxDECLARE_DYNAMIC_CLASS(MarkupEditorView);
};
