// The viewer documents and their templates: every internal viewer is a
// document with one view, made through its template, which keeps a recent-
// file list of its own besides the document manager's.
#pragma once

#include <functional>
#include <memory>

#include <wx/filehistory.h>
#include <wx/progdlg.h>

#include "helpers/docview.h"

class wxViewerWindow;
struct ViewerFileInfo;

// The kinds of viewer, in the order of the kinds table.
enum ViewerKind {
  VIEWER_KIND_IMAGE = 0,
  VIEWER_KIND_VECTOR = 1,
  VIEWER_KIND_TEXT = 2,
  VIEWER_KIND_HEX = 3,
  VIEWER_KIND_DATABASE = 4,
  VIEWER_KIND_MEDIA = 5,
  VIEWER_KIND_KTL = 6,
  VIEWER_KIND_HTML = 7,
  VIEWER_KIND_XRC = 8,
  VIEWER_KIND_ARCHIVE = 9,
  VIEWER_KIND_XML = 10,
  VIEWER_KIND_COUNT = 11
};

// The kind's name ("Text", "Hex"), without context or mnemonics.
wxString GetViewerKindName(int kind);
// Whether a viewer of the kind can edit (Image, Text, HTML and XML).
bool IsViewerKindEditable(int kind);
// "Text Viewer" (capitalised) or "Text viewer"; the editor forms likewise.
wxString GetViewerKindLabel(int kind, bool capitalised);
wxString GetEditorKindLabel(int kind, bool capitalised);

class ViewerDocTemplate : public wxDocTemplateEx {
 public:
  ViewerDocTemplate(wxDocManager* manager, const wxString& description, const wxString& filter,
                    const wxString& ext, const wxString& docTypeName, const wxString& viewTypeName,
                    wxClassInfo* docClassInfo, wxClassInfo* viewClassInfo,
                    long flags = wxTEMPLATE_VISIBLE);

  wxFileHistory& GetHistory() { return m_history; }
  // Adds the path to this template's list and to the document manager's.
  void AddFileToHistory(const wxString& path);

 private:
  wxFileHistory m_history{10, wxID_FILE1};
};

// The document of a viewer: what the router or the document manager opened.
// Its one view knows the viewer window; closing the view closes the window.
class ViewerDocument : public wxDocumentEx {
 public:
  wxViewerWindow* GetViewer() const { return m_viewer; }
  void SetViewer(wxViewerWindow* viewer) { m_viewer = viewer; }

 protected:
  // The document manager's open (recent files, File > Open): the window
  // opens the file itself.
  bool DoOpenDocument(const wxString& path) override;

 private:
  wxViewerWindow* m_viewer = nullptr;
  wxDECLARE_ABSTRACT_CLASS(ViewerDocument);
};

class ViewerView : public wxViewEx {
 public:
  // Closing the view runs the viewer's common close: the window goes.
  bool OnClose(bool deleteWindow) override;
  // The viewer's printout when it prints, else none.
  wxPrintout* OnCreatePrintout() override;
  wxDECLARE_DYNAMIC_CLASS(ViewerView);
};

// A viewer that saves its document itself (the text viewer writes a file
// of any size from its window onto it).
class CDocumentSaver {
 public:
  virtual ~CDocumentSaver() = default;
  virtual bool SaveDocumentTo(const wxString& path) = 0;
  // Asks for a name, saves, and names the document after it.
  virtual bool SaveDocumentAs() = 0;
};

class TextDoc : public ViewerDocument {
 public:
  bool SaveAs() override;

 protected:
  bool DoSaveDocument(const wxString& path) override;

 private:
  wxDECLARE_DYNAMIC_CLASS(TextDoc);
};
class TextView : public ViewerView {
  wxDECLARE_DYNAMIC_CLASS(TextView);
};
class HexDocument : public ViewerDocument {
  wxDECLARE_DYNAMIC_CLASS(HexDocument);
};
class HexView : public ViewerView {
  wxDECLARE_DYNAMIC_CLASS(HexView);
};

// A file shown by a lister plug-in.
class ListerDocument : public ViewerDocument {
  wxDECLARE_DYNAMIC_CLASS(ListerDocument);
};
class ListerView : public ViewerView {
  wxDECLARE_DYNAMIC_CLASS(ListerView);
};

// Creates the templates of the viewers built so far (text first, hex, then
// the lister plug-ins' viewer, which File > Open does not offer).
void RegisterViewerDocTemplates(wxDocManager* manager);
// The viewer template that makes documents of the class; null when none is
// registered.
ViewerDocTemplate* FindViewerTemplate(wxClassInfo* docClass);

// Makes the window's empty document through the template of the document
// class, with a view whose window is the viewer's; false when no template
// of the class is registered.
bool CreateViewerDocument(wxViewerWindow* viewer, wxClassInfo* docClass, wxWindow* frame);
// The common close of a viewer's view: detaches the document and destroys the
// viewer's window.
void CloseViewerWindow(wxViewerWindow* viewer);
// A viewer window that goes by another road (its frame closed) takes its
// document's views with it, so nothing points at it afterwards.
void ReleaseViewerDocument(wxViewerWindow* viewer);

// The document shows the file: its full path as the file name, its name as
// the title.
void SetViewerDocumentPath(wxDocument* document, const wxString& path);
// A viewer's File > Open and recent files: the disk file (an empty name asks
// with the open dialog) is given to `load` with its facts; once loaded it
// joins the recent files of the template of the document class and the
// title follows. False when cancelled or the file cannot be read or loaded.
typedef std::function<bool(const wxString& path, std::unique_ptr<wxInputStream>& stream,
                           const ViewerFileInfo* info)>
    ViewerStreamLoader;
bool OpenViewerDiskFile(wxViewerWindow* viewer, wxWindow* parent, const wxString& fileName,
                        wxClassInfo* docClass, const ViewerStreamLoader& load);
// Adds the path to the recent files of the template of the document class.
void AddToViewerHistory(wxClassInfo* docClass, const wxString& path);

// The progress of a long search: after 300 ms a dialog with a Cancel button
// shows over the parent (kept in `dialog` until the caller drops it); the
// function returns false once the user cancelled.
std::function<bool(int64_t, int64_t)> MakeSearchProgress(wxWindow* parent, const wxString& text,
                                                         std::unique_ptr<wxProgressDialog>& dialog);
