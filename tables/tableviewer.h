// The table viewer: any table model as a virtual list of its records on the
// left (only the rows drawn are read), the fields of the current record on
// the right, a status bar below. It sorts by a header click, hides deleted
// records, goes to a row, finds text up and down, and saves the table as a
// new dBase or CSV file (which it then shows) or exports it as XML or HTML.
// It never changes a table in place.
#pragma once

#include <memory>

#include <wx/listctrl.h>
#include <wx/splitter.h>
#include <wx/statusbr.h>

#include "core/viewerwindow.h"
#include "helpers/docview.h"
#include "helpers/sortheader.h"
#include "helpers/textdocview.h"
#include "tables/sortedrows.h"

class DatabaseViewer;
class wxCopyListCtrlHandler;
class wxDataModel;
class wxFileHistory;
class wxFindDialogEvent;
class wxFindEvtHandler;
class wxMenu;
class wxMenuBar;

// The document: the open stream of the file (it feeds the model) and the
// model, both owned.
class DatabaseDocument : public wxDocumentEx {
 public:
  DatabaseDocument();
  ~DatabaseDocument() override;

  // The document owns the stream from now on; its file name becomes the
  // path.
  void AttachStream(const wxString& path, std::unique_ptr<wxInputStream> stream);
  void SetModel(std::unique_ptr<wxDataModel> model);
  wxDataModel* GetModel() const { return m_model.get(); }
  wxInputStream* GetStream() const { return m_stream.get(); }
  std::unique_ptr<wxInputStream> DetachStream();
  DatabaseViewer* GetViewer() const { return m_viewer; }
  void SetViewer(DatabaseViewer* viewer) { m_viewer = viewer; }

  // Opens the disk file as a table: 0 failure, 1 loaded, 2 cancelled (an
  // Access table not chosen). The memo file beside a dBase table is found.
  int Load(const wxString& path);
  // Asks for a name and writes the table as dBase or CSV, then shows the
  // new file; false when cancelled or failed (a failure is reported).
  bool SaveAs() override;
  // Asks for a name and writes the table as XML or HTML; a failure is
  // reported.
  bool Export();
  bool DeleteContents() override;
  bool OnCreate(const wxString&, long) override { return true; }

 protected:
  bool DoOpenDocument(const wxString& path) override;

 private:
  // The model goes before the stream it reads.
  std::unique_ptr<wxInputStream> m_stream;
  std::unique_ptr<wxDataModel> m_model;
  DatabaseViewer* m_viewer = nullptr;
  wxDECLARE_DYNAMIC_CLASS(DatabaseDocument);
};

// An archive's member listing, with its own template and recent files.
class ArchiveDocument : public DatabaseDocument {
  wxDECLARE_DYNAMIC_CLASS(ArchiveDocument);
};

// The view whose window is the records list; closing it closes the viewer.
class DatabaseListView : public wxListCtrlView {
 public:
  bool OnClose(bool deleteWindow) override;
  void OnChangeFilename() override;
  wxDECLARE_DYNAMIC_CLASS(DatabaseListView);
};

// The view whose window is the record list: printing while the record list
// has the keys prints the fields of the current record.
class DatabaseRecordView : public wxListCtrlView {
 public:
  // The records list's view closes the viewer; this one goes with it.
  bool OnClose(bool deleteWindow) override;
  wxDECLARE_DYNAMIC_CLASS(DatabaseRecordView);
};

// The templates of both documents.
void RegisterTableDocTemplates(wxDocManager* manager);

// The records list: a virtual list over the model, or over the sorted and
// filtered rows once a column was clicked.
class CDatabaseList : public wxListView, public wxSortListCtrl {
 public:
  CDatabaseList(wxWindow* parent, wxWindowID id);
  ~CDatabaseList() override;

  // Takes the model (not owned) and starts over: columns rebuilt, the
  // sorted rows of an earlier model dropped.
  void SetModel(wxDataModelBase* model);
  wxDataModelBase* GetTableModel() const { return m_model; }
  // The rows shown: the sorted model when there is one, else the table.
  wxDataModelBase* GetShownModel() const;
  DatabaseListModel* GetSortedModel() const { return m_sorted.get(); }
  // A header click: ascending on a new column, else the order turned.
  void SortByColumn(int column);
  void ToggleDeleted();
  void SelectRow(long row);
  wxCopyListCtrlHandler* GetCopyHandler() const { return m_copy; }

 protected:
  wxString OnGetItemText(long item, long column) const override;
  wxListItemAttr* OnGetItemAttr(long item) const override;
  // The header's sort arrows are the only pictures: rows have none.
  int OnGetItemImage(long) const override { return -1; }
  int OnGetItemColumnImage(long, long) const override { return -1; }

 private:
  void MakeSortedModel();
  wxDataModelBase* m_model = nullptr;
  std::unique_ptr<DatabaseListModel> m_sorted;
  wxListItemAttr m_deletedAttr;
  wxCopyListCtrlHandler* m_copy = nullptr;
};

// The fields of the current record: "name:" and the value, one a row.
class CDatabaseRecordList : public wxListView {
 public:
  CDatabaseRecordList(wxWindow* parent, wxWindowID id);
  ~CDatabaseRecordList() override;
  void SetModel(wxDataModelBase* model);
  void SetTexts(const wxArrayString& texts);
  const wxArrayString& GetTexts() const { return m_texts; }

 protected:
  wxString OnGetItemText(long item, long column) const override;

 private:
  void OnSize(wxSizeEvent& event);
  wxDataModelBase* m_model = nullptr;
  wxArrayString m_texts;
  wxCopyListCtrlHandler* m_copy = nullptr;
  bool m_sizing = false;
};

class DatabaseViewer : public wxSplitterWindow, public wxViewerWindow {
 public:
  // The document is made through the template of the class (DatabaseDocument
  // or ArchiveDocument) when the window is created.
  explicit DatabaseViewer(wxClassInfo* documentClass);
  ~DatabaseViewer() override;

  bool Create(wxWindow* parent, int id) override;
  // The router's load: the document takes the stream and the model.
  bool Load(const wxString& path, std::unique_ptr<wxInputStream>& stream,
            std::unique_ptr<wxDataModel> model, const ViewerFileInfo* info);
  int CreateKeyBar() override;
  wxMenuBar* CreateMenuBar(int flags) override;
  wxWindow* GetWindow() override { return this; }
  void AddAccelerators(wxAcceleratorArray& entries) override;
  void UpdateTitle() override;
  wxObject* GetData() override;
  wxObject* DetachData() override;
  bool OpenFile(wxWindow* parent, const wxString& fileName) override;
  // The frame's copy of the menu bar: its "Open Recent" shows the recent
  // files of the document's template.
  void SetMenuBarCopy(wxMenuBar* menuBar) override;
  void AttachHistoryMenu(wxMenuBar* menuBar) override;
  void DetachHistoryMenu() override;

  DatabaseDocument* GetTableDocument() const;
  CDatabaseList* GetList() const { return m_list; }
  CDatabaseRecordList* GetRecordList() const { return m_record; }
  wxStatusBar* GetStatusBar() const { return m_status; }
  // The program's page on tables ("<web site>/links/1/dbase") that Help >
  // Website opens; empty when the program has no web site.
  wxString GetHelpLink() const;
  // Gives the document's model to both lists (both start over).
  void GiveModelToLists();
  void ShowRecord(long row);
  // Searches the rows from beside the focused one; true when found (the row
  // is then selected and focused), else the not-found message is shown.
  bool Search(const wxString& text, bool down, bool matchCase);
  void AskGoto();
  void ShowProperties();
  wxString GetStatusText(int field) const;
  // The document's view whose window is the list (the records list or the
  // record list); null when there is none.
  wxView* GetViewOf(wxWindow* list) const;

 private:
  void OnCommand(wxCommandEvent& event);
  void OnUpdate(wxUpdateUIEvent& event);
  void OnFindDialog(wxFindDialogEvent& event);
  void OnKey(wxKeyEvent& event);
  void ApplyColours();
  // The "Open Recent" placeholder taken out of the bar; its menu, or null.
  static wxMenu* TakeHistoryPlaceholder(wxMenuBar* menuBar, wxFileHistory* history);
  // The template's recent files shown in the menu from now on.
  void BindHistoryMenu(wxMenu* menu);

  wxClassInfo* m_documentClass;
  CDatabaseList* m_list = nullptr;
  CDatabaseRecordList* m_record = nullptr;
  wxStatusBar* m_status = nullptr;
  std::unique_ptr<wxFindEvtHandler> m_find;
  bool m_findPushed = false;
  // The template's recent files while they show in the menu bar copy.
  wxFileHistory* m_history = nullptr;
  wxMenu* m_historyMenu = nullptr;
};
