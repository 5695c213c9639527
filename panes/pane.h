// One file pane: a panel with a caption, a folder tree beside the views
// (brief list, full list, thumbnails, quick view) and a status line. It shows
// one folder of the file-system library, read into its file list and sorted
// by its sort word, keeps a cursor and marks in the current view, re-reads the
// folder when a watcher reports a change, and moves from folder to folder
// with a back/forward history.
//
// The two-pane panel creates each pane from the XRC panel "ov_pane"
// (CreatePaneFromXrc) and finishes it with CPane::Init. Views never call pane
// operations for user actions: they post the pane's commands.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <wx/filename.h>
#include <wx/panel.h>
#include <wx/timer.h>

#include "core/fileoperation.h"
#include "core/services.h"
#include "helpers/tooltips.h"
#include "panes/fileitem.h"
#include "core/fsclasses.h"
#include "panes/listview.h"
#include "panes/panecaption.h"
#include "panes/panestatus.h"
#include "panes/panedoc.h"

class CDirHistory;
class COrviskContextMenuImpl;
class COrviskTree;
class COrviskThumbnailCtrl;
class CListViewImpl;
class PaneClipboard;
class PaneView;
class wxCheckableControl;
class wxConfigBase;
class wxIconArrayThread;
class wxMenu;
class wxSplitterWindow;
class wxTreeCtrl;
struct IntArray;

// The view modes of a pane.
enum {
  PANE_MODE_BRIEF = 0,
  PANE_MODE_FULL = 1,
  PANE_MODE_QUICK = 2,
  PANE_MODE_THUMBNAILS = 3,
};

// The refresh timer's id.
enum { PANE_REFRESH_TIMER_ID = 323, PANE_REFRESH_INTERVAL_MS = 1000 };

// Loads the XRC panel "ov_pane" into the parent; null when it cannot.
class CPane;
CPane* CreatePaneFromXrc(wxWindow* parent);

class CPane : public wxPanel,
              public CFilePane,
              public COVDoc,
              public ToolTipTimer,
              public CListViewOwner,
              public CPaneCaptionOwner,
              public CSplitterOwner {
 public:
  CPane();
  ~CPane() override;

  // Second-stage set-up: binds the child windows, loads the settings of the
  // configuration group ("Left" or "Right"), opens the start folder and
  // starts the timers. A given start folder (the command line's) replaces
  // the saved one. True when a start folder could be opened.
  bool Init(CTwoPaneHost* twoPanes, const wxString& group, PaneView* view,
            const wxString& startFolder = wxString());
  static bool Init(CPane* pane, CTwoPaneHost* twoPanes, const wxString& group, PaneView* view) {
    return pane->Init(twoPanes, group, view);
  }

  // Settings of the current configuration group.
  bool LoadSettings(wxConfigBase* config, wxFileName& folder, wxString& item);
  // A saved "dir" value (folder, '|', item) split into its parts.
  static void SplitSavedDir(const wxString& value, wxString& folder, wxString& item);
  void SaveSettings(wxConfigBase* config);
  void ApplyOptions();
  void Activate(bool activate, bool refresh);
  // The pane the user turned to becomes the active one (not while the
  // window shows a viewer in its panel); a name being edited in the other
  // pane's lists is given up.
  void BecomeActive();
  // Ends an in-place rename of either list without renaming.
  void CancelNameEdits();
  void RelayoutView();
  void OnToolTipTimer() override;
  // The module's notifications (options changed 125, key pressed 128, ...).
  void Notify(int code, long a, long b) override;
  // A volume came (arrived) or went at that mount point: the active pane
  // opens a volume that came; a pane on a volume that went goes home.
  void OnDeviceChange(const wxString& root, bool arrived);
  wxWindow* GetPaneWindow() override { return this; }

  // Folder, reading and refresh.
  bool SetDirectory(const wxFileName& folder, bool* showError);
  bool Reread(bool force);
  bool ReadDirectory(bool force);
  // closing: the pane goes with its view, and its lists drop their rows
  // without setting scroll bars nobody will see.
  void ReleaseItems(bool clearList, bool closing = false);
  // An empty name re-selects the current row index.
  bool SelectItemByName(const wxString& name);
  void UpdateCaption();
  const wxString& GetDisplayPath() const;
  COVFileSystem* GetFolder() const;  // null without a view
  bool HasFolder() const;
  bool IsReadable() const;
  void SetPendingName(const wxString& name) { m_pendingName = name; }
  const wxString& GetPendingName() const { return m_pendingName; }
  void MarkDirectoryChanged() { m_dirChanged = true; }
  bool IsDirectoryChanged() const { return m_dirChanged; }
  bool IsRefreshAllowed() const { return m_refreshAllowed; }
  // How many times the folder was listed (for the benchmark and tests).
  unsigned GetReadCount() const { return m_readCount; }
  // How many passes the refresh made (a request during a pass adds one).
  unsigned GetRefreshPasses() const { return m_refreshPasses; }

  // Sorting.
  void OnSortChanged(bool reselect) override;
  void SetSortOrder(int32_t value);
  void UpdateSortIndicator(bool refresh);
  int DropFiles(const wxArrayString& names, int kind, bool internal) override;
  wxString GetDropFolder(wxWindow* view, const wxPoint& point) override;
  int DropFilesInto(const wxArrayString& names, int kind, const wxString& folder) override;
  IntArray* GetIndexMap() const { return m_indexMap; }

  // Current item and rows.
  long GetCurrentRow() const;
  void SetCurrentRow(long row);
  long GetRowCount() const;
  // The record index at a row; -1 out of range.
  long GetRecordIndexAtRow(long row) const;
  PaneFileRecord* GetRecordAtRow(long row);
  long GetRowOfRecord(long recordIndex) const;
  PaneFileRecord* GetCurrentRecord(COVFileSystem** folder);
  PaneFileRecord* GetCurrentItemPath(wxString& text, bool fullPath, wxChar separator);
  PaneFileRecord* GetItemName(long row, wxString& text, bool withPath, bool full);
  void GetCurrentName(wxString& text, bool full);
  // The current record's name (".." included); empty without one.
  wxString GetCurrentRecordName() const;
  // The tip of the item of the list at the index: its description lines
  // and, for a disk item, the fields of the first content plug-in that
  // describes it with the plug-in's path.
  wxString GetItemToolTipText(size_t index);
  bool IsRowMarked(long row) const;
  void ToggleMarkAt(const wxPoint& point);
  void RefreshRow(long row, int column);
  // A loaded icon: repaints the row of the record with that icon index.
  void OnIconReady(int iconIndex);
  PaneFileRecord* GetRecordAtPoint(const wxPoint& screenPoint, COVFileSystem** folder,
                                   wxWindow** window);
  bool GetVisibleRows(long* first, long* last) const;
  void SetAllMarks(bool mark);
  void InvertMarks();
  // Rows whose record is a file or, with the folder-select option, a folder;
  // never "..".
  bool IsRowMarkable(long row) const;
  // Rows of the marked records, in row order.
  void GetMarkedRows(std::vector<long>& rows) const;
  bool RenameCurrent(const wxString& newName);
  // Opens the file under the cursor in the viewer router (a VIEWER_MODE_*);
  // reports a file that nothing opened. True when a viewer took it.
  bool ViewOrEditCurrent(int mode, bool skipExternal);

  // File operations on the selection (copy, move, pack, delete, unpack).
  // The selection as a chain of top-level nodes: the marked entries that
  // pass the filter, else the entry under the cursor; null when none.
  vfs_tree* GetSelectedNodes(uint32_t include, uint32_t exclude) const;
  bool FileOperationOnSelection(int kind);
  // The operation on disk entries named by their full paths (what a drop
  // or a folder tree hands over), into the target folder: its result.
  int FileOperationOnPaths(const wxArrayString& names, int kind, vfs_dir* target);
  // The operation on the folder chosen in a folder tree (this pane's or the
  // window's shared one): refused on the tree's sections, drives and
  // computers. After a delete or move the tree shows the folder's parent,
  // and a pane showing that folder (or one below it) goes there too.
  bool FileOperationOnTreeFolder(COrviskTree* tree, int kind);
  // The selection's full paths (the marked entries, else the one under the
  // cursor; never ".."), with the separator of the folder's file system.
  wxArrayString GetSelectedPaths() const;
  // Fills the record and runs the operation dialog: its result (1 done).
  int DoFileOperation(vfs_tree* nodes, int kind, vfs_dir* source, vfs_dir* target, size_t count);
  static int PerformFileOperation(FileOperation& op, void* context);
  // Closes the files the list keeps open and, without a watcher, marks the
  // folder changed; for both panes when asked.
  void PrepareFileOperation(bool alsoOther);
  void RefreshDirtyPanes();
  bool Decompress();

  // Conditions of the update handlers: the pane is on screen; a marked
  // entry other than "..", or else such an entry under the cursor.
  bool IsShownOnScreen() const override;
  bool HasSelection() const;
  bool IsLeftPane() const;
  bool IsActivePane() const override;
  bool IsQuickView() const override { return m_viewMode == PANE_MODE_QUICK; }
  bool IsFtp() const;
  bool IsDisk() const;
  bool IsWritable() const;
  bool IsOperationRunning() const;
  bool TreeHasFocus(wxTreeCtrl** tree) const;
  bool FocusOtherPane(bool forward);
  void SetLabelEditing(bool editing);
  wxWindow* GetViewWindow() const;
  wxCheckableControl* GetCheckable() const;
  CListViewImpl* GetListView() const;
  // The thumbnail view (in every mode); null without one.
  COrviskThumbnailCtrl* GetThumbnailView() const;
  bool IsFocusedView() const;
  wxString GetDirectoryPath() const override;
  void CollectDiskPaths(wxArrayString& paths) const override;
  bool GetFolderAndFile(wxString& folder, wxString& name) const;
  wxMenu* BuildHistoryMenu() const;
  int GetViewMode() const { return m_viewMode; }
  // Sets the view mode value without switching windows (the view-mode
  // commands switch the windows).
  void SetViewModeValue(int mode) { m_viewMode = mode; }
  // Switches the views to the mode (quick view: false when there is
  // nothing to show, and the mode stays). The current mode asked again
  // returns to the mode before.
  bool SetViewMode(int mode);
  int GetPreviousViewMode() const { return m_previousViewMode; }
  // Shows the item under the other pane's cursor (show), or removes the
  // quick view's content. False when nothing new was shown.
  bool UpdateQuickView(bool show);
  wxWindow* GetQuickViewContent() const { return m_quickView; }

  // Navigation.
  bool ChangeDirectory(const wxString& relativePath) override;
  bool SetDirectoryPath(const wxString& path, bool* showErrors);
  bool GoToDirectory(const wxString& path, bool* showErrors) override;
  // A folder the user picked in a chooser (a known folder, the folder or
  // network chooser): opened at its first row without a history entry; a
  // folder that cannot be opened is said so.
  bool OpenChosenFolder(const wxString& path);
  void RecordHistory(const wxString& itemLeft);
  void GoHistory(int index);
  void GoHistoryBy(int id);
  bool CanGoHistoryBy(int id) const;
  bool ConnectFtp(COVFtpSite& site, bool* showErrors);
  // Connects to a site the user picks from the FTP site list (the folder
  // shown before is kept to come back to), or goes back to that folder.
  bool FtpConnect(bool connect);
  bool SetFileSystem(COVFileSystem& folder, const wxString& name);
  bool IsAtTop() const;
  CDirHistory* GetHistory() const { return m_history; }

  // Partners.
  CPane* GetOtherPane() const { return m_otherPane; }
  void SetOtherPane(CPane* pane) { m_otherPane = pane; }
  CPanePrompt* GetPrompt() const { return m_prompt; }
  void SetPrompt(CPanePrompt* prompt) { m_prompt = prompt; }
  CTwoPaneHost* GetTwoPanes() const { return m_twoPanes; }
  PaneView* GetView() const { return m_view; }
  void ClearView() { m_view = nullptr; }
  CListViewImpl* GetFullList() const { return m_fullList; }
  CListViewImpl* GetBriefList() const { return m_briefList; }
  // The caption, status line, splitter, folder tree and thumbnails as the
  // pane found them by name (the later classes are reached by cast).
  wxWindow* GetCaption() const { return m_caption; }
  wxWindow* GetStatus() const { return m_status; }
  wxSplitterWindow* GetSplitter() const { return m_splitter; }
  wxWindow* GetTree() const { return m_tree; }
  // The folder tree beside the views (null without one), whether it is
  // shown, and showing or hiding it ("mode_tree").
  COrviskTree* GetFolderTree() const;
  bool IsFolderTreeShown() const;
  void ShowFolderTree(bool show);
  // The pane's tree, when shown, and the window's shared tree, when the
  // pane is active and the tree follows, select the pane's folder.
  void FollowFolderInTrees();
  // After the folder was read again: the branch each tree has selected is
  // read again too, so that folders made, removed or renamed show there.
  void ReloadFolderTrees();
  // The pane's own tree, and the window's shared tree when no pane has it
  // yet (one made after the panes), work for this pane.
  void AttachFolderTrees();
  wxWindow* GetThumbnails() const { return m_thumbnails; }
  bool IsSelectionChanged() const { return m_selectionChanged; }
  void SetSelectionChanged(bool changed = true) { m_selectionChanged = changed; }
  bool HasHadFirstIdle() const;

  // What the list views ask of the pane.
  PaneFileRecord* GetRowRecord(long row) override;
  const vfs_entry* GetRowEntry(long row) override;
  CFileSystemDir* GetViewFolder() override;
  bool ViewUsesStatLayout() override;
  bool ViewIsOnHostDisk() override;
  wxWindow* GetCommandWindow() override { return this; }
  void GetViewSortColumn(int* kind, bool* ascending) override { GetSortColumn(kind, ascending); }
  void SetViewSortOrder(int word) override { SetSortOrder(word); }
  bool GetViewRowIcon(long row, wxBitmap& icon) override;
  void OnViewSelectionChanged() override { m_selectionChanged = true; }
  void OnViewFocused(wxWindow* view) override;
  bool CanRenameViewRow(long row) override;
  void RenameViewRow(long row, const wxString& name) override;
  void EnableViewAccelerators(bool on) override;
  bool ShowViewContextMenu(wxWindow* view, const wxPoint& screenPoint, bool keyboard) override;
  void HandleViewMouseMove(wxWindow* view, wxMouseEvent& event) override;
  int GetViewToolTipDelay() override { return GetDelay(); }

  // What the caption and the splitter ask of the pane.
  bool HasOtherPane() const override { return m_otherPane != nullptr; }
  bool IsOtherPaneShown() const override { return m_otherPane && m_otherPane->IsShown(); }
  void OpenCaptionFolder(const wxString& path) override;
  void ChooseDriveFromCaption() override;
  void LeaveQuickViewFromCaption() override;
  void FocusFromCaption(bool activate) override;
  wxWindow* GetCaptionCommandWindow() override { return this; }
  bool FocusOtherPaneFromSplitter() override { return FocusOtherPane(true); }

  void SetLabel(const wxString& label) override;
  bool ProcessEvent(wxEvent& event) override;

 protected:
  // Events.
  void OnFirstIdle(wxIdleEvent& event);
  void OnIdle(wxIdleEvent& event);
  void OnRefreshTimer(wxTimerEvent& event);
  void OnFilesystemNotify(wxCommandEvent& event);
  void OnRefresh(wxCommandEvent& event);
  void OnUpdateRefresh(wxUpdateUIEvent& event);
  void OnSortCommand(wxCommandEvent& event);
  void OnUpdateSortCommand(wxUpdateUIEvent& event);
  void OnSortColumn(wxCommandEvent& event);
  void OnUpdateSortColumn(wxUpdateUIEvent& event);
  // "Column Setup...": chooses and orders the full list's columns.
  void OnColumnSetup(wxCommandEvent& event);
  void OnNew(wxCommandEvent& event);
  void OnError(wxCommandEvent& event);
  void OnSelectionToggle(wxCommandEvent& event);
  void OnUpdateSelectionToggle(wxUpdateUIEvent& event);
  void OnSelectionNone(wxCommandEvent& event);
  void OnSelectionInvert(wxCommandEvent& event);
  void OnUpdateSelectionInvert(wxUpdateUIEvent& event);
  void OnUp(wxCommandEvent& event);
  void OnDown(wxCommandEvent& event);
  void OnUpdateDown(wxUpdateUIEvent& event);
  void OnOpenExplore(wxCommandEvent& event);
  void OnUpdateOpenExplore(wxUpdateUIEvent& event);
  void OnOpenWithDesktop(wxCommandEvent& event);
  void OnUpdateOpenWithDesktop(wxUpdateUIEvent& event);
  void OnUpdateUp(wxUpdateUIEvent& event);
  void OnHome(wxCommandEvent& event);
  void OnUpdateHome(wxUpdateUIEvent& event);
  void OnHistoryStep(wxCommandEvent& event);
  void OnFtp(wxCommandEvent& event);
  void OnUpdateFtp(wxUpdateUIEvent& event);
  void OnFtpConnect(wxCommandEvent& event);
  void OnUpdateFtpConnect(wxUpdateUIEvent& event);
  void OnFtpDisconnect(wxCommandEvent& event);
  void OnUpdateFtpDisconnect(wxUpdateUIEvent& event);
  void OnUpdateHistoryStep(wxUpdateUIEvent& event);
  void OnPanelClone(wxCommandEvent& event);
  void OnCopyFull(wxCommandEvent& event);
  void OnCopyDir(wxCommandEvent& event);
  void OnCopyRowOrCell(wxCommandEvent& event);
  void OnUpdateCopyRowOrCell(wxUpdateUIEvent& event);
  void OnApplyPath(wxCommandEvent& event);
  void OnRename(wxCommandEvent& event);
  // F3 (view), F4 (edit) and their internal forms: the file under the
  // cursor goes to the viewer router with an open stream.
  void OnViewOrEdit(wxCommandEvent& event);
  void OnUpdateViewOrEdit(wxUpdateUIEvent& event);
  void OnUpdateRename(wxUpdateUIEvent& event);
  void OnCompareFolders(wxCommandEvent& event);
  void OnFileOperation(wxCommandEvent& event);
  void OnUpdateFileOperation(wxUpdateUIEvent& event);
  void OnDisable(wxUpdateUIEvent& event);
  void OnNavigationKey(wxNavigationKeyEvent& event);
  // The numbered ranges: favourites, drive buttons, known folders.
  void OnAnyCommand(wxCommandEvent& event);
  void OnUpdateAnyCommand(wxUpdateUIEvent& event);
  wxString GetDriveButtonRoot(int n) const;

  // Opens the item under the cursor when it is a folder, ".." or an
  // archive the drivers can enter; false (nothing changed) otherwise. A
  // folder that cannot be entered is said why, and counts as handled.
  bool EnterCurrentItem(bool reportNotArchive);
  // Whether Ctrl+PgDn leads somewhere: the tree's folder has folders below
  // it; the list's item is a folder, or a file that is an archive or not
  // yet known not to be one (detect: find its kind now).
  bool CanEnterItem(bool detect);
  // The record index of the one file selected (marked, else under the
  // cursor); -1 when the selection is not exactly one file.
  long GetSingleSelectedFile() const;
  // Whether the entry of that name is a file its owner may not write.
  bool IsReadOnlyEntry(const wxString& name) const;
  // Whether the named folder below the pane's disk folder can be listed;
  // when not, says why (when asked to).
  bool CanListFolder(const wxString& name, bool report);
  // Hands the file under the cursor to the desktop: a program runs, a
  // document opens with its application. A failure is said (when asked
  // to), and then counts as handled.
  bool RunItem(size_t index, bool* showErrors);
  // Enter on a disk file that holds an archive behind a program (a
  // self-extracting file) asks whether to run it or to open it. True when
  // the request is done (run, or cancelled); false to open it as an archive.
  bool AskRunSelfExtracting(size_t index);
  void ShowCurrentView();
  void UpdateStatusLine();
  void RecolourCaption(bool refresh);
  // Opens a folder path from the root file system and makes it the pane's.
  bool OpenFolderPath(const wxString& path, bool* showError);
  void TakeFolder(COVFileSystem& folder);
  void StartWatcher();
  void StopWatcher();
  void CreateIconThread();
  void CreateFolderTree();
  void BindViewModeCommands();
  // The pane menu below the caption's drop-down button ("caption_menu", F9).
  void ShowPaneMenu();
  // Asks the window holding the panes to show or hide the left or right one.
  void RequestToggle(bool leftPane);
  void OnViewMode(wxCommandEvent& event);
  void OnUpdateViewMode(wxUpdateUIEvent& event);
  void OnQuickKey(wxCommandEvent& event);
  void OnModeTree(wxCommandEvent& event);
  void OnUpdateModeTree(wxUpdateUIEvent& event);
  void DeleteIconThread();
  // Empties the icon worker's queue and its icons.
  void ClearIcons();

  class CRefreshTimer : public wxTimer {
   public:
    CRefreshTimer() = default;
  };

  PaneFileRecord m_treeItem;
  wxString m_pendingName;
  PaneView* m_view = nullptr;
  int m_refreshDepth = 0;
  CListViewImpl* m_fullList = nullptr;
  CListViewImpl* m_briefList = nullptr;
  wxWindow* m_thumbnails = nullptr;
  wxWindow* m_quickView = nullptr;
  // What the quick view shows (path and facts); empty when nothing.
  wxString m_quickShown;
  // The folder holding the archive whose top the other pane shows, while
  // the quick view shows that archive's file for the other pane's "..".
  std::unique_ptr<COVFileSystem> m_quickFolder;
  wxWindow* m_caption = nullptr;
  wxWindow* m_status = nullptr;
  wxIdleOnceEvtHandler* m_idleOnce = nullptr;
  wxWindow* m_tree = nullptr;
  wxSplitterWindow* m_splitter = nullptr;
  PaneClipboard* m_clipboard = nullptr;
  wxIconArrayThread* m_iconThread = nullptr;
  CDirHistory* m_history = nullptr;
  bool m_errorReported = false;
  bool m_dirChanged = false;
  bool m_refreshAllowed = true;
  bool m_selectionChanged = false;
  wxString m_folderBeforeFtp;
  CRefreshTimer m_refreshTimer;
  COVFileSystem m_treeFolder;
  CPane* m_otherPane = nullptr;
  CPanePrompt* m_prompt = nullptr;
  IntArray* m_indexMap = nullptr;
  int m_viewMode = PANE_MODE_FULL;
  int m_previousViewMode = -1;
  CTwoPaneHost* m_twoPanes = nullptr;
  wxPoint m_lastMouse = wxDefaultPosition;
  unsigned m_readCount = 0;
  unsigned m_refreshPasses = 0;
  bool m_firstIdleHandled = false;
  // Scratch entries handed to the list views for painting.
  enum { kEntryRingSize = 16 };
  std::unique_ptr<vfs_entry[]> m_entryRing;
  int m_entryRingNext = 0;
  // The header column whose menu was opened last (for "sort_a"/"sort_d").
  int m_headerColumnKind = -1;
  // Where the pane's context menu was opened last (for "copy_cell").
  wxPoint m_contextPoint = wxDefaultPosition;
  std::unique_ptr<COrviskContextMenuImpl> m_contextMenu;

 public:
  void SetHeaderColumnKind(int kind) { m_headerColumnKind = kind; }
  void SetContextPoint(const wxPoint& point) { m_contextPoint = point; }
  COrviskContextMenuImpl* GetContextMenu() const { return m_contextMenu.get(); }

 private:
  wxDECLARE_DYNAMIC_CLASS(CPane);
  wxDECLARE_EVENT_TABLE();
};
