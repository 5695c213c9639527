// The tabbed container of the editor window: each page is a splitter
// (editorsplitter.h) showing one document. The notebook makes the pages of
// new, opened and dropped files (one page per file), names each tab after
// its document, closes pages asking about unsaved changes, saves them all,
// keeps its page lists in the menus and searches across every page. Every
// change of its page count or selection is told once, by one
// wxEVT_SREDIT_PAGES_CHANGED event at the end of the operation (loading ten
// files gives one event).
//
// Spread over two files: pages, loading and closing (editornotebook.cpp);
// commands, menus and the search over all pages (editornotebookcmds.cpp).
#pragma once

#include <wx/filename.h>
#include <wx/notebook.h>

#include "srcedit/editoroptions.h"
#include "srcedit/finddialog.h"

class wxFindDialogEvent;
class wxMenu;
class wxMenuBar;
class wxToolBar;
class wxSourceEditor;
class wxSourceEditorSplitter;

class wxSourceEditorNotebook : public wxNotebook, public CSourceEditorHolder {
 public:
  wxSourceEditorNotebook() = default;
  wxSourceEditorNotebook(wxWindow* parent, wxWindowID id = wxID_ANY,
                         const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                         long style = wxCLIP_CHILDREN,
                         const wxString& name = "wxSourceEditorNotebook");
  ~wxSourceEditorNotebook() override;

  // Sends the notebook-ready event to the parent once the window exists.
  bool Create(wxWindow* parent, wxWindowID id = wxID_ANY, const wxPoint& pos = wxDefaultPosition,
              const wxSize& size = wxDefaultSize, long style = wxCLIP_CHILDREN,
              const wxString& name = "wxSourceEditorNotebook");
  bool Destroy() override;

  // Takes the options (shared with the frame) and builds the shared notebook
  // pop-up when asked and absent.
  virtual void AdoptOptions(const wxSourceEditorOptions& options);
  const wxSourceEditorOptions& GetOptions() const { return m_options; }
  void SetSendEvents(bool send);

  // --- lookup: page -1 (or out of range) is the current page ---
  wxSourceEditorSplitter* GetEditorSplitter(int page = -1);
  wxSourceEditor* GetEditor(int page = -1);
  // The page whose splitter shows the editor (either view); -1 when none.
  int FindEditorPage(wxWindow* editor);
  // The first page showing the file; -1 when none.
  int FindEditorPageByFileName(const wxFileName& fileName);
  // Whether any page is modified or was never saved.
  bool CanSaveAll();
  int GetMaxPages() const { return m_maxPages; }
  void SetMaxPages(int count) { m_maxPages = count; }

  // --- pages ---
  // A splitter for a new page: one a parent supplies through the
  // need-splitter event, else a new one given the notebook's options.
  virtual wxSourceEditorSplitter* CreateSplitter(wxWindowID id = wxID_ANY);
  // Adds a splitter made with this notebook as parent as page (-1: at the
  // end, or in sorted place); deletes it and says so when the notebook is full.
  bool InsertEditorSplitter(int page, wxSourceEditorSplitter* splitter, bool select);
  // A new page with an empty document of the name; null when refused.
  wxSourceEditorSplitter* InsertNewEditorPage(int page, wxWindowID id, const wxString& fileName,
                                              bool select);
  // A new, selected page at the end (an empty name: the default name); false
  // when no page was made.
  virtual bool NewPage(const wxString& fileName = wxString());
  // Opens a file in a page: its page when one shows it already, the current
  // page when that is untouched and empty, else a new page. An empty name
  // asks for one. False when nothing was opened.
  virtual bool LoadFile(const wxFileName& fileName = wxFileName(),
                        const wxString& extensions = wxString(),
                        const wxString& encodingName = wxString());
  // Opens each file as LoadFile does (a name that is no file becomes a new
  // empty page of that name); no list or an empty one asks for files. True
  // when every file was opened.
  virtual bool LoadFiles(const wxArrayString* fileNames = nullptr,
                         const wxString& extensions = wxString());
  // Saves every page that is modified or was never saved; false when one failed.
  virtual bool SaveAllFiles();
  // Closes the page, asking about unsaved changes when told to (Cancel keeps it).
  bool ClosePage(int page, bool query = true);
  bool CloseAllPages(bool query = true);
  // Asks every modified page in turn (Yes saves it); false at the first
  // Cancel or failed save.
  bool QueryCloseAll(int buttons = wxYES_NO | wxCANCEL);

  // The toolkit's page operations, each followed by the pages-changed notice.
  bool AddPage(wxWindow* page, const wxString& text, bool select = false,
               int imageId = NO_IMAGE) override;
  bool InsertPage(size_t index, wxWindow* page, const wxString& text, bool select = false,
                  int imageId = NO_IMAGE) override;
  int SetSelection(size_t page) override;
  bool DeletePage(size_t page) override;
  bool RemovePage(size_t page) override;
  bool DeleteAllPages() override;

  // The tab text of a document: its name ("&" doubled), " [Read only]" when
  // not editable and "*" when modified.
  static wxString MakePageName(wxSourceEditor* editor);
  // Orders the pages by tab text (a leading "*" ignored) when the bits ask for it.
  void SortTabs(int notebookBits);

  // --- commands and menus ---
  virtual bool HandleMenuCommand(wxCommandEvent& event);
  virtual void RefreshAllCommandStates();
  virtual void RefreshCommandStates(wxMenu* menu, wxMenuBar* menuBar, wxToolBar* toolBar);
  // The page list of a "Goto page" or "Close page" submenu (ids firstId + page).
  void UpdateGotoCloseMenu(wxMenu* menu, int firstId);

  // The find dialog of a page belongs to the notebook, which searches every page.
  wxSourceEditor* GetHeldEditor() override { return GetEditor(); }
  bool SearchesAllDocuments() const override { return true; }

  // --- search across pages ---
  int FindString(const wxString& text, int start, int flags, int action);
  int ReplaceAllStrings(const wxString& findText, const wxString& replaceText, int flags,
                        int* pageCount);

 protected:
  // Raises the page-change depth for its life; the outermost sends the notice.
  struct PageChangeScope {
    explicit PageChangeScope(wxSourceEditorNotebook& notebook);
    ~PageChangeScope();
    wxSourceEditorNotebook& m_notebook;
  };
  // Sends the pages-changed event when the count or the selection differ
  // from the last ones told.
  void SendPageChangedEvent();
  void SaveAsCopy();

  void OnRightUp(wxMouseEvent& event);
  void OnMiddleUp(wxMouseEvent& event);
  void OnMenu(wxCommandEvent& event);
  void OnStateEvent(wxCommandEvent& event);
  void OnPageChanged(wxBookCtrlEvent& event);
  void OnFindReplace(wxFindDialogEvent& event);

  wxSourceEditorOptions m_options;
  int m_lastSelection = -1;
  int m_lastPageCount = 0;
  int m_maxPages = 200;
  int m_menuDepth = 0, m_commandDepth = 0, m_findDepth = 0, m_pageChangeDepth = 0;

 private:
  wxDECLARE_DYNAMIC_CLASS_NO_COPY(wxSourceEditorNotebook);
  wxDECLARE_EVENT_TABLE();
};
