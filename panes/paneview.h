// The panes' place in the document/view framework: one PaneDoc per two-pane
// panel remembers which pane's view was activated last, one PaneView per pane
// holds the pane's current folder with its directory watcher and offers the
// pane's commands to the document manager, and the template "Pane Files"
// ties them together. PaneClipboard, pushed onto each pane, maps the
// standard edit commands to pane operations.
#pragma once

#include <wx/docview.h>

#include "helpers/docview.h"
#include "core/fsclasses.h"

class CPane;
struct vfs_monitor;

class PaneView;

class PaneDoc : public wxDocument {
 public:
  PaneDoc() = default;
  // The document holds no data: there is nothing to delete.
  bool DeleteContents() override { return true; }
  bool OnOpenDocument(const wxString& path) override;
  bool OnSaveDocument(const wxString& path) override;

  PaneView* GetActiveView() const { return m_activeView; }
  void SetActiveView(PaneView* view) { m_activeView = view; }

 private:
  PaneView* m_activeView = nullptr;

  wxDECLARE_DYNAMIC_CLASS(PaneDoc);
};

class PaneView : public wxViewEx {
 public:
  // The pane's folder with its embedded watcher. The watcher's callback may
  // run on the watcher thread: it only queues "filesystem_notify" for the
  // pane.
  class CMyFileSystemArray : public COVFileSystem {
   public:
    class CMyFileMonitor {
     public:
      ~CMyFileMonitor() { Stop(); }
      void Start(vfs_dir* handle);
      void Stop();
      bool IsRunning() const { return m_monitor != nullptr; }
      void OnChange();
      vfs_monitor* m_monitor = nullptr;
      CPane* m_pane = nullptr;
      int m_notifyId = 0;
    };

    ~CMyFileSystemArray() override { m_monitor.Stop(); }
    // The path with the options' separator.
    wxString GetOptionsPath() const;
    bool operation_running = false;
    CMyFileMonitor m_monitor;
  };

  PaneView() = default;
  ~PaneView() override;

  void SetPane(CPane* pane);
  CPane* GetPane() const { return m_pane; }
  void ClearPane();
  CMyFileSystemArray& GetFolder() { return m_folder; }
  const CMyFileSystemArray& GetFolder() const { return m_folder; }
  const wxString& GetDisplayPath() const { return m_displayPath; }
  void SetDisplayPath(const wxString& path) { m_displayPath = path; }

  // Writes the pane's settings into the group of its side ("Left" or
  // "Right").
  void SaveSettings();

  bool OnClose(bool deleteWindow) override;
  void Activate(bool activate) override;
  wxPrintout* OnCreatePrintout() override;

 private:
  CPane* m_pane = nullptr;
  wxString m_displayPath;
  CMyFileSystemArray m_folder;

  wxDECLARE_DYNAMIC_CLASS(PaneView);
};

class PaneDocTemplate : public wxDocTemplateEx {
 public:
  explicit PaneDocTemplate(wxDocManager* manager);
};

// Registers the "Pane Files" template with the manager.
PaneDocTemplate* CreatePaneDocTemplate(wxDocManager* manager);

// Where the standard edit commands of a pane go. Cut, copy, paste and clear
// belong to the file operations; until they install their handlers those
// commands stay disabled.
struct PaneClipboardHandlers {
  bool (*cut)(CPane* pane) = nullptr;
  bool (*copy)(CPane* pane) = nullptr;
  bool (*paste)(CPane* pane) = nullptr;
  bool (*can_paste)(CPane* pane) = nullptr;
  void (*clear)(CPane* pane) = nullptr;
  void (*open_trash)(CPane* pane) = nullptr;
};
void SetPaneClipboardHandlers(const PaneClipboardHandlers& handlers);

class PaneClipboard : public wxEvtHandler {
 public:
  explicit PaneClipboard(CPane* pane) : m_pane(pane) {}

 protected:
  void OnCut(wxCommandEvent& event);
  void OnCopy(wxCommandEvent& event);
  void OnPaste(wxCommandEvent& event);
  void OnUndoRedo(wxCommandEvent& event);
  void OnClear(wxCommandEvent& event);
  void OnSelectAll(wxCommandEvent& event);
  void OnUpdateCutCopy(wxUpdateUIEvent& event);
  void OnUpdatePaste(wxUpdateUIEvent& event);
  void OnUpdateUndoRedo(wxUpdateUIEvent& event);
  void OnUpdateClear(wxUpdateUIEvent& event);
  void OnUpdateSelectAll(wxUpdateUIEvent& event);

 private:
  CPane* m_pane;
  wxDECLARE_EVENT_TABLE();
};
