// The program's layer over the toolkit's document/view framework: documents
// that load from and save to streams and carry a read-only mode, views that
// offer menu commands to the control they drive before anything else, and
// free helpers that create, find, close and title documents and views.
#pragma once

#include <wx/docview.h>
#include <wx/filename.h>
#include <wx/string.h>

#include "helpers/filechooser.h"

class wxCloseEvent;
class wxInputStream;
class wxOutputStream;
struct vfs_fs;

// A read-only switch shared by documents and other editable things.
class wxReadonlyClass {
 public:
  virtual void SetReadonly(int mode) { m_readonly = mode; }
  virtual ~wxReadonlyClass() {}
  int GetReadonly() const { return m_readonly; }

 protected:
  int m_readonly = 0;
};

class wxDocumentEx : public wxDocument, public wxReadonlyClass {
 public:
  wxDocumentEx();
  ~wxDocumentEx() override;

  bool Close() override;
  bool Revert() override;
  bool OnNewDocument() override;
  bool OnSaveModified() override;
  void Modify(bool modified) override;

  // Calls OnChangeFilename of every view when notify is set.
  virtual void NotifyViews(bool notify);
  virtual bool LoadFromStream(const wxFileName& fileName, wxInputStream& stream);
  virtual bool SaveToStream(wxOutputStream& stream);

  // Sets the file name without the toolkit's notification, then NotifyViews.
  void SetFilenameAndNotify(const wxString& path, bool notify);
  // The file name, or for a document without one the folder member joined
  // with the title: the proposal of a save-as dialog.
  wxFileName GetDocumentFileName() const;
  const wxString& GetFolder() const { return m_folder; }
  void SetFolder(const wxString& folder) { m_folder = folder; }

  wxView* FindViewByWindow(wxWindow* window) const;
  wxView* FindViewByClass(wxClassInfo* info) const;
  void DestroyViewWindows();
  // Asks every view to close; a refusal vetoes a vetoable event. Then
  // deletes the views. Deleting the last view may delete the document
  // itself (the toolkit's rule), so nothing may touch it afterwards.
  bool CloseAllViews(wxCloseEvent& event);

 protected:
  bool DoOpenDocument(const wxString& path) override;
  // Writes SaveToStream's bytes through the disk driver of the file-system
  // library, which replaces the old file only once the new one is complete.
  bool DoSaveDocument(const wxString& path) override;

 private:
  wxString m_folder;

  wxDECLARE_DYNAMIC_CLASS(wxDocumentEx);
  wxDECLARE_NO_COPY_CLASS(wxDocumentEx);
};

// Stores bytes in a disk file through the file-system library so that a
// failed write never leaves the old file truncated; false on any error (the
// old file is then unchanged).
bool WriteDocumentFile(const wxString& path, const void* data, size_t size);

class wxViewEx : public wxView {
 public:
  wxViewEx() {}
  void OnChangeFilename() override;
  // Views drive a control, which paints itself.
  void OnDraw(wxDC*) override {}
  wxWindow* GetWindow() const { return m_window; }
  void SetWindow(wxWindow* window) { m_window = window; }

 protected:
  // Menu and update-interface events go to the working window first (not on
  // to its parents), then the toolkit's routing runs.
  bool TryBefore(wxEvent& event) override;

  wxWindow* m_window = nullptr;

  wxDECLARE_CLASS(wxViewEx);
  wxDECLARE_NO_COPY_CLASS(wxViewEx);
};

class wxDocTemplateEx : public wxDocTemplate {
 public:
  wxDocTemplateEx(wxDocManager* manager, const wxString& description, const wxString& filter,
                  const wxString& dir, const wxString& ext, const wxString& docTypeName,
                  const wxString& viewTypeName, wxClassInfo* docClassInfo = nullptr,
                  wxClassInfo* viewClassInfo = nullptr, long flags = wxDEFAULT_TEMPLATE_FLAGS);

  // Appends the template's file-dialog entry ("Text (*.txt)", its filter,
  // the extension "txt"); nothing for a template without a filter. True.
  virtual bool AppendFileSelectorEntry(wxFileSelectorParmArray& entries);

  wxDECLARE_CLASS(wxDocTemplateEx);
};

bool CreateDocumentViews(wxDocument* document, long flags, wxWindow* frame,
                         wxClassInfo* const* viewClasses, size_t count);
wxView* GetDocumentView(wxDocument* document);
wxString GetDocumentTitle(const wxDocument* document, bool withStar);
bool CloseDocumentsOfFrame(wxDocManager* manager, wxWindow* frame);
wxDocTemplate* FindTemplateForDocClass(wxDocManager* manager, wxClassInfo* info);
wxDocument* CreateEmptyDocument(wxDocTemplate* docTemplate);
size_t CountTemplateDocuments(wxDocManager* manager, wxDocTemplate* docTemplate);
bool RemoveTemplateDocuments(wxDocManager* manager, wxDocTemplate* docTemplate);
// An open dialog offering the template's files and all files, starting at
// the proposed file; on OK the file takes the chosen path.
bool ChooseFileForTemplate(wxWindow* parent, wxDocTemplateEx* docTemplate, wxFileName& file);
