// The editor component's top-level window. It builds itself from an options
// record (editoroptions.h) into a menu bar, a tool bar and a status line made
// by the menu manager, an optional side bar with the tree of the open files,
// and a main area holding a notebook of pages (editornotebook.h) or a single
// splitter (editorsplitter.h). It offers each command to the notebook, the
// current page's splitter and the current editor before handling its own,
// keeps its title and status line current, remembers its side bar and size
// in a configuration, opens dropped files, and asks about unsaved pages
// before it closes.
//
// How a host uses it:
//   auto* frame = new wxSourceEditorFrame(parent, wxID_ANY, title);
//   frame->AdoptOptions(options);        // builds bars, side bar, notebook
//   frame->GetEditorNotebook()->LoadFile(path);   // a page per file
//   // or a page for a stream: CreateSplitter, the editor's LoadStream,
//   // then InsertEditorSplitter(-1, splitter, true)
//   frame->Close();   // asks about every modified page; Cancel keeps it open
// A host's frame class overrides GetConfigBase to keep the settings in its
// own configuration file.
//
// Spread over three files: building and settings (editorframe.cpp), commands
// and events (editorframecmds.cpp), the tree of open files (editorfiletree.cpp).
#pragma once

#include <wx/arrstr.h>
#include <wx/dnd.h>
#include <wx/filename.h>
#include <wx/frame.h>
#include <wx/notebook.h>
#include <wx/treectrl.h>
#include <wx/weakref.h>

#include "srcedit/editoroptions.h"

class wxConfigBase;
class wxMenu;
class wxMenuBar;
class wxSplitterWindow;
class wxToolBar;
class wxStyledTextCtrl;
class wxStyledTextEvent;
class wxSourceEditor;
class wxSourceEditorEvent;
class wxSourceEditorNotebook;
class wxSourceEditorSplitter;

// What an item of the file tree stands for.
class wxSRETreeItemData : public wxTreeItemData {
 public:
  wxSRETreeItemData() = default;
  wxSRETreeItemData(const wxSRETreeItemData& other) = default;

  int m_pageIndex = -1;
  wxWindow* m_page = nullptr;
  bool m_modified = false;
  wxString m_rootText;  // "Opened files" or "Others"
  wxFileName m_fileName;
  wxArrayString m_treePath;  // from the top-level node down to the item
};

// The tree helpers of the file tree.
enum SteTreeFind {
  STE_TREE_FIND = 1,         // find only
  STE_TREE_APPEND_LAST = 2,  // the last element is always appended
  STE_TREE_FIND_OR_INSERT = 3,
};
enum SteTreeCollect { STE_TREE_WITH_DATA = 1, STE_TREE_WITHOUT_DATA = 2, STE_TREE_ALL = 3 };
// The item at the path below the root (made as the mode says); none for an empty path.
wxTreeItemId FindOrInsertTreeItem(wxTreeCtrl* tree, const wxArrayString& path, int mode);
// The texts of the item and its ancestors below the root, top first.
wxArrayString GetTreeItemPath(wxTreeCtrl* tree, const wxTreeItemId& item);
// Deletes the item and, with withParents, its parents left empty (levels of
// them; -1 any), never a top-level node.
void DeleteTreeItem(wxTreeCtrl* tree, const wxTreeItemId& item, bool withParents, int levels);
// The start item, its following siblings and all their descendants of the kind.
void CollectTreeItems(wxTreeCtrl* tree, const wxTreeItemId& start, std::vector<wxTreeItemId>& items,
                      int kind);
// Sorts the children of every node below the item.
void SortTreeChildren(wxTreeCtrl* tree, const wxTreeItemId& item);

// Reads a "/FrameSize" text "x,y,width,height" against the current rectangle
// and the display's client area: the rectangle to move to, or an empty one
// when the text is to be ignored (not four numbers, the same place, or a
// clipped size under 100 in either direction).
wxRect ParseFrameSizeText(const wxString& text, const wxRect& current, const wxRect& display);

class wxSourceEditorFrame : public wxFrame {
 public:
  wxSourceEditorFrame() = default;
  wxSourceEditorFrame(wxWindow* parent, wxWindowID id, const wxString& title,
                      const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                      long style = wxDEFAULT_FRAME_STYLE,
                      const wxString& name = "wxSourceEditorFrame");
  ~wxSourceEditorFrame() override;

  // The toolkit frame with the editor's icons, placed on the screen (a
  // default size is 90% of the display, a default position centres it).
  bool Create(wxWindow* parent, wxWindowID id, const wxString& title,
              const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
              long style = wxDEFAULT_FRAME_STYLE, const wxString& name = "wxSourceEditorFrame");
  // Component events off, the bars taken out of the options, then the
  // toolkit's deferred destruction.
  bool Destroy() override;

  // Builds the frame from the options (once per options record).
  virtual void AdoptOptions(const wxSourceEditorOptions& options);
  const wxSourceEditorOptions& GetOptions() const { return m_options; }

  // The current editor (page -1), or the editor of a page; null when none.
  virtual wxSourceEditor* GetEditor(int page = -1);
  virtual wxSourceEditorSplitter* GetEditorSplitter(int page = -1);
  virtual wxSourceEditorNotebook* GetEditorNotebook() const { return m_notebook; }
  virtual wxSplitterWindow* GetMainSplitter() const { return m_mainSplitter; }
  virtual wxSplitterWindow* GetSidebarSplitter() const { return m_sideSplitter; }
  virtual wxNotebook* GetSidebarBook() const { return m_sideNotebook; }
  virtual wxTreeCtrl* GetFileTreeCtrl() const { return m_fileTree; }

  virtual void RefreshAllCommandStates();
  virtual void RefreshCommandStates(wxMenu* menu, wxMenuBar* menuBar, wxToolBar* toolBar);
  // Rebuilds the tree of the open files from the pages.
  virtual void UpdateFileTreeCtrl();
  // The frame's own commands after the notebook's, the splitter's and the editor's.
  virtual bool HandleMenuCommand(wxCommandEvent& event);
  // The configuration the frame reads and writes (the toolkit's default here).
  virtual wxConfigBase* GetConfigBase();

  // Asks every modified page (Yes saves it) with the buttons; false on Cancel.
  bool QueryCloseAll(int buttons = wxYES_NO | wxCANCEL);
  void SetSendEvents(bool send);
  bool ShowFullScreen(bool show, long style = wxFULLSCREEN_ALL) override;
  void ShowSidebar(bool show);
  void LoadConfig(wxConfigBase& config, const wxString& path);
  void SaveConfig(wxConfigBase& config, const wxString& path);
  // The editor's path, "*" when modified, " - " and the title given at creation.
  wxString MakeTitle(wxSourceEditor* editor) const;
  const wxString& GetTitleBase() const { return m_titleBase; }

 protected:
  void OnMenuOpen(wxMenuEvent& event);
  void OnMenu(wxCommandEvent& event);
  void OnStateEvent(wxCommandEvent& event);
  void OnUpdateUI(wxStyledTextEvent& event);
  void OnPopupMenu(wxCommandEvent& event);
  void OnPagesChanged(wxNotebookEvent& event);
  void OnTreeItemActivated(wxTreeEvent& event);
  void OnClose(wxCloseEvent& event);
  // The options forget this frame's bars.
  void ReleaseBars();
  // What the menu bar's items need once they are made (at once for a bar that
  // has them, when first needed for one whose menus wait): their keys'
  // texts, the recent files' submenu, the commands' states.
  void FinishMenuBar(wxMenuBar* menuBar);
  // The side bar's width when it is shown: wide enough for the tree's
  // folders, never more than a quarter of the window.
  int SidebarWidth() const;
  // Whether the side bar stands beside the pages when the frame is built; a
  // frame that starts without it builds its book and tree when first shown.
  virtual bool ShowsSidebarAtStart() const { return true; }
  // Builds the side bar's book with the tree of the open files, once.
  void BuildSidebarBook();
  // Writes the caret's place into the status line when it changed.
  void UpdateStatusLine();

  wxSourceEditorOptions m_options;
  wxString m_titleBase;
  wxSourceEditorNotebook* m_notebook = nullptr;
  wxSourceEditorSplitter* m_splitter = nullptr;
  wxSplitterWindow* m_mainSplitter = nullptr;
  wxSplitterWindow* m_sideSplitter = nullptr;
  wxNotebook* m_sideNotebook = nullptr;
  wxTreeCtrl* m_fileTree = nullptr;
  wxWindow* m_sideWindow1 = nullptr;
  wxWindow* m_sideWindow2 = nullptr;
  int m_menuDepth = 0, m_commandDepth = 0;
  // The editor whose caret the status line shows; its update events come
  // while it paints, so the line is written after.
  wxWeakRef<wxStyledTextCtrl> m_statusSource;
  bool m_statusPending = false;
  bool m_destroyed = false;
  // The recent files' submenu is still to be put below Open.
  bool m_recentMenuWanted = false;

 private:
  wxDECLARE_DYNAMIC_CLASS_NO_COPY(wxSourceEditorFrame);
  wxDECLARE_EVENT_TABLE();
};

// Opens the files dropped on its frame: every one as a page, or the first in
// a single editor.
class wxSourceEditorFrameFileDropTarget : public wxFileDropTarget {
 public:
  explicit wxSourceEditorFrameFileDropTarget(wxSourceEditorFrame* frame) : m_frame(frame) {}
  bool OnDropFiles(wxCoord x, wxCoord y, const wxArrayString& names) override;

 private:
  wxSourceEditorFrame* m_frame;
};
