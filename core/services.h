// Every seam between the program and its subsystem libraries, in one style.
//
// A library may call only libraries below it (docs/layering.md). When a lower
// library needs something that a higher one provides (a pane asks for the
// file-operation dialog, the frame asks for the options dialog, the module
// asks for the main frame), the need is written here as a class of virtual
// member functions:
//
//  - a service (C…Services) is one per program. Its base bodies are what the
//    program does while no library provides it (mostly nothing, or the small
//    built-in fallback the comment names). The providing library derives from
//    it, overrides what it offers and installs one object from its Register…
//    function (app/subsystems.cpp). Callers reach the installed object, or the
//    base, through Service<T>(); HasService<T>() tells whether a library
//    installed one. Tests install their own with ScopedService<T>.
//  - an owner interface is implemented by each object of a higher library that
//    a lower one holds (CFilePane by every pane, CTwoPaneHost by every
//    two-pane part, CPanePrompt by the command prompt). Its functions are pure.
//
// The file-system and archive libraries below core keep plain C function
// pointers at their own boundary (sh_set_info_message_source and the like);
// core fills them at start-up.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include <wx/arrstr.h>
#include <wx/string.h>

class CFavorites;
class CFileSystemDir;
class wxClassInfo;
class wxConfigBase;
class wxDocManager;
class wxDocManagerEx;
class wxDocTemplate;
class wxDocument;
class wxFileHistory;
class wxFTP;
class wxFrame;
class wxIcon;
class wxIconBundle;
class wxInputStream;
class wxViewerWindow;
class wxWindow;
struct FileOperation;
struct StoredFavorite;
struct UserMenuContext;
struct ViewerFileInfo;
struct vfs_entry;
struct vfs_file;
struct wxVersionInfoEx;

// ---------------------------------------------------------------------------
// Reaching and installing a service

template <class T>
class CServiceSlot {
 public:
  static T& Get() { return s_installed ? *s_installed : Default(); }
  static bool Installed() { return s_installed != nullptr; }
  // Returns the object installed before; null puts the base back.
  static T* Install(T* service) {
    T* previous = s_installed;
    s_installed = service;
    return previous;
  }

 private:
  static T& Default() {
    static T base;
    return base;
  }
  static inline T* s_installed = nullptr;
};

// The installed service of that class, or its base (never null).
template <class T>
T& Service() {
  return CServiceSlot<T>::Get();
}
// Whether a library installed one.
template <class T>
bool HasService() {
  return CServiceSlot<T>::Installed();
}
// Installs the object (the caller keeps it alive while installed); returns
// the previous one. Null puts the base back.
template <class T>
T* InstallService(T* service) {
  return CServiceSlot<T>::Install(service);
}
// Installs a service for the life of the scope and then puts the previous one
// back (tests).
template <class T>
class ScopedService {
 public:
  explicit ScopedService(T* service) : m_previous(InstallService<T>(service)) {}
  ~ScopedService() { InstallService<T>(m_previous); }
  ScopedService(const ScopedService&) = delete;
  ScopedService& operator=(const ScopedService&) = delete;

 private:
  T* m_previous;
};

// ---------------------------------------------------------------------------
// Owner interfaces

// A file pane as the module, the frames and the prompt see it (panes/CPane).
class CFilePane {
 public:
  // A notification of the module (ModuleNotifyCode of core/module.h, and the
  // frames' own codes).
  virtual void Notify(int code, long a, long b) = 0;
  virtual wxWindow* GetPaneWindow() = 0;
  // The folder shown, as a path; empty without one.
  virtual wxString GetDirectoryPath() const = 0;
  // Goes to a full path; reports its own errors while *showErrors is true.
  virtual bool GoToDirectory(const wxString& path, bool* showErrors) = 0;
  // Changes by a relative path ("..", a name, "/").
  virtual bool ChangeDirectory(const wxString& relativePath) = 0;
  // The disk folders of this pane and of its partner.
  virtual void CollectDiskPaths(wxArrayString& paths) const = 0;

 protected:
  ~CFilePane() = default;
};

// The part of a main frame that holds two panes (app/CTwoPanes), as the panes,
// the viewers and the module see it.
class CTwoPaneHost {
 public:
  // A notification of the module or a frame (TwoPaneNotification codes).
  virtual void Notify(int code, long a, long b) = 0;
  // The frame whose menu bar the panes' views use.
  virtual wxFrame* GetMenuOwner() const = 0;
  // Whether a viewer is shown in place of the panes.
  virtual bool HasViewer() const = 0;
  // 0 for the left pane's window, 1 for the right one's, -1 for others.
  virtual int IndexOfPane(const wxWindow* pane) const = 0;
  // The frame's menu keys go off while a name is edited in place.
  virtual void EnableAccelerators(bool enable) = 0;
  // The roots of the drive bar's buttons, in button order.
  virtual const wxArrayString& GetDriveRoots() const = 0;
  // The frame's title follows the active pane's title text.
  virtual void SetPaneTitle(const wxString& title) = 0;
  // The pane the user works in; null while there is none.
  virtual CFilePane* GetActiveFilePane() const = 0;
  // The document of the active pane's view; null without one.
  virtual wxDocument* GetActivePaneDocument() const = 0;
  // Shows an internal viewer in place of the panes; 1 when shown. A
  // read-only mode of 2 leaves the document's mode alone.
  virtual int ShowViewer(int readOnlyMode, wxViewerWindow* viewer, int border) = 0;
  // The panel an internal viewer's window is made in (ShowViewer shows it).
  virtual wxWindow* GetViewerParent() const = 0;

 protected:
  ~CTwoPaneHost() = default;
};

// The command prompt as the active pane drives it (app/CPrompt).
class CPanePrompt {
 public:
  // The prompt works in this pane's folder from now on.
  virtual void SetPane(CFilePane* pane) = 0;
  virtual void SetDirText(const wxString& folder) = 0;
  // Inserts the text at the caret, with blanks around it where needed.
  virtual void InsertText(const wxString& text) = 0;

 protected:
  ~CPanePrompt() = default;
};

// ---------------------------------------------------------------------------
// Services

// What every subsystem's services share: the moments of start-up at which the
// module calls each installed service, in the order of AllSubsystemServices().
class CSubsystemServices {
 public:
  virtual ~CSubsystemServices() = default;
  // Before the first XRC file is loaded: the classes and XML handlers that the
  // library's XRC resources name.
  virtual void RegisterXmlHandlers() {}
  // Once the document manager exists: the library's document templates.
  virtual void AddDocTemplates(wxDocManager* /*manager*/) {}
};

// What the module asks of the program's main window (app/).
class CMainWindowServices : public CSubsystemServices {
 public:
  // The last start-up step: makes the main frame ("sdi" the single-window
  // frame, otherwise the multiple-document frame with its first child). The
  // frame is not shown yet; null when none was made (or when the run belongs
  // to the editor).
  virtual wxFrame* CreateMainFrame(bool /*sdi*/) { return nullptr; }
  // Start-up is over and this window is the top one.
  virtual void OnStartupDone(wxWindow* /*top*/) {}
  // The two-pane part the user works in; null when there is none.
  virtual CTwoPaneHost* GetActiveTwoPanes() { return nullptr; }
  // File > New: the main frame opens a new main window.
  virtual void NewMainWindow() {}
  // A frame of its own for one viewer, in the window without panes (the
  // multiple-document frame when no two-pane child is active): the viewer
  // router places its viewer through the host. Null when there is no such
  // window. A host that got no viewer is given back to DiscardViewerHost,
  // and its frame goes.
  virtual CTwoPaneHost* CreateViewerHost(wxWindow* /*parent*/) { return nullptr; }
  virtual void DiscardViewerHost(CTwoPaneHost* /*host*/) {}
  // The icon in the notification area.
  virtual void CreateTaskBarIcon() {}
  virtual void DestroyTaskBarIcon() {}
  virtual bool HasTaskBarIcon() const { return false; }
  // The options changed: the main frame follows them (stay on top).
  virtual void OnOptionsChanged() {}
};

// File panes and the folder tree (panes/).
class CPaneServices : public CSubsystemServices {
 public:
  // The folder tree the two-pane panel shares between its panes; null: none.
  // HasSharedTree says whether one can be made, without making it.
  virtual wxWindow* CreateSharedTree(wxWindow* /*parent*/) { return nullptr; }
  virtual bool HasSharedTree() const { return false; }
  virtual void SetTreeBusy(wxWindow* /*tree*/, bool /*busy*/) {}
  virtual void SetTreeIconThreadRunning(wxWindow* /*tree*/, bool /*run*/) {}
  // A drive arrived (letter, flags), went, or its medium changed.
  virtual void OnTreeDriveArrived(wxWindow* /*tree*/, long /*letter*/, long /*flags*/) {}
  virtual void OnTreeDriveRemoved(wxWindow* /*tree*/, long /*letter*/) {}
  virtual void OnTreeMediumChanged(wxWindow* /*tree*/, long /*letter*/) {}
};

// File operations and the dialogs behind single commands (fileops/).
// The image viewer's side of the image page of its properties dialog
// (which the file operations show): the facts of the picture shown, and
// what the user changed of them.
class CImagePropertiesOwner {
 public:
  struct Facts {
    bool editable = false;
    bool animated = false;  // more than one frame
    bool palette = false;
    bool alpha = false;
    bool mask = false;
    int32_t delayMs = 100;
  };
  virtual ~CImagePropertiesOwner() = default;
  virtual Facts GetImageFacts() = 0;
  // OK with a changed page; false keeps the dialog open (a question the
  // change asked was cancelled).
  virtual bool ApplyImageFacts(wxWindow* dialog, const Facts& facts) = 0;
};

class CFileOpServices : public CSubsystemServices {
 public:
  // The option dialog of a file operation (core/fileoperation.h) over the
  // parent; when the user confirms it, the record's perform callback runs and
  // the same dialog shows the run's progress. 1 when the operation was
  // confirmed and ran to its end (the record then holds the dialog's
  // choices), 2 when it was cancelled or failed, 0 when no dialog was made.
  virtual int RunFileOperationDialog(wxWindow* /*parent*/, int /*kind*/, FileOperation& /*op*/) {
    return 0;
  }
  // Runs a confirmed operation on the folder of its source (the perform
  // callback of a pane calls it): 1 done, 2 failed or cancelled while
  // running, 0 refused before running (a message has been shown).
  virtual int DispatchFileOperation(CFileSystemDir* /*folder*/, FileOperation& /*op*/) { return 0; }
  // Asks for a password (twice with confirm); true with the accepted text in
  // password. An expected password, when not empty, must be matched.
  virtual bool PromptPassword(wxWindow* /*parent*/, wxString& /*password*/, bool /*confirm*/,
                              const wxString& /*title*/, const wxString& /*expected*/) {
    return false;
  }
  // Names dropped or pasted onto a pane (kind: the drop effect asked for;
  // internal: from the program's own panes). The effect carried out; 0 for
  // none.
  virtual int DropFiles(CFilePane* /*pane*/, const wxArrayString& /*names*/, int /*kind*/,
                        bool /*internal*/) {
    return 0;
  }
  // The progress of an extraction to a temporary copy, made on the main
  // thread (a member opened out of a compressed file); false when the user
  // cancelled it.
  virtual bool UpdateExtractProgress(uint64_t /*done*/, uint64_t /*total*/,
                                     const wxString& /*source*/, const wxString& /*target*/) {
    return true;
  }
  // The properties dialog of a file; false when none was shown.
  virtual bool ShowProperties(wxWindow* /*parent*/, const wxString& /*fileName*/) { return false; }
  // The properties dialog of an entry of the folder (with its file kind, -1
  // for none, and the file opened for that test, or null): true on OK with
  // the edited copy of the entry in out, which the caller applies.
  virtual bool ShowItemProperties(wxWindow* /*parent*/, int /*fileKind*/,
                                  const vfs_entry& /*entry*/, CFileSystemDir* /*folder*/,
                                  vfs_file* /*file*/, const wxIconBundle& /*icons*/,
                                  vfs_entry* /*out*/) {
    return false;
  }
  // The facts of the folder's volume, or of the archive or image it lies in.
  virtual void ShowVolumeProperties(wxWindow* /*parent*/, CFileSystemDir* /*folder*/,
                                    wxChar /*separator*/) {}
  // The read-only properties dialog of a viewer's file (its document's name,
  // type, place, size and times) with the viewer's own "name:\tvalue" lines
  // under them, shown modally; the base shows none.
  virtual void ShowViewerProperties(wxViewerWindow* /*viewer*/, wxWindow* /*parent*/,
                                    const wxArrayString& /*extra*/) {}
  // The same dialog with the image page under it: the page shows the
  // owner's facts of its picture and, on OK with a changed page, gives them
  // back to the owner; the base shows the dialog without the page.
  virtual void ShowImageProperties(wxViewerWindow* viewer, wxWindow* parent,
                                   const wxArrayString& extra, CImagePropertiesOwner* /*owner*/) {
    ShowViewerProperties(viewer, parent, extra);
  }
  // Asks what to do with a file found to be a self-extracting archive: 1 run
  // it, 0 open it as an archive, -1 cancelled. The base has no dialog and
  // opens it.
  virtual int AskRunOrOpen(wxWindow* /*parent*/, const wxString& /*name*/) { return 0; }
  // The drive chooser starting at the path: true on OK with the chosen path
  // (a volume's mount point or a folder the user typed, which was opened).
  virtual bool ChooseDrive(wxWindow* /*parent*/, wxString& /*path*/) { return false; }
  // The list of drives a user picks one from (the one to eject): the drives
  // whose mount points are in the filter, the one holding root proposed;
  // true on OK with root the chosen mount point. The base picks nothing.
  virtual bool PickDrive(wxWindow* /*parent*/, const wxString& /*title*/,
                         const wxArrayString& /*filter*/, wxString& /*root*/,
                         const wxIcon& /*icon*/) {
    return false;
  }
  // Network folders, the desktop's GIO mounts: whether they can be
  // connected in this session; the connect dialog (true once connected,
  // with the folder to open, empty when it has none on this disk); the
  // disconnect dialog (true when one was disconnected); and a network
  // place's address (a share in the folder tree) connected when it is not
  // yet, true with the folder it opens at. Failures have been shown.
  virtual bool HasNetworkDrives() { return false; }
  virtual bool ConnectNetworkDrive(wxWindow* /*parent*/, wxString& /*folder*/) { return false; }
  virtual bool DisconnectNetworkDrive(wxWindow* /*parent*/) { return false; }
  virtual bool OpenNetworkPlace(wxWindow* /*parent*/, const wxString& /*address*/,
                                wxString& /*folder*/) {
    return false;
  }
};

// The options dialog and the editable lists (settings/).
class CSettingsServices : public CSubsystemServices {
 public:
  virtual void ShowOptions(wxFrame* /*frame*/) {}
  // The page (the options dialog's page index) the dialog opens on next.
  virtual void SetOptionsPage(int /*page*/) {}
  // The mount dialog, with the image to add (the file under a pane's cursor)
  // or none, its file chooser starting in the folder. True when the user
  // chose to open a mounted image's drive, whose root is then in drive.
  virtual bool ShowMountDialog(wxWindow* /*parent*/, const wxString& /*image*/, wxString& /*drive*/,
                               const wxString& /*startFolder*/) {
    return false;
  }
  // Edits one favourite (folder and alias) under the title; false when
  // cancelled. The base shows the favourite editor of core/favoritedialogs.h.
  virtual bool EditFavorite(wxWindow* parent, StoredFavorite& item, const wxString& title);
  // The favourites list with "Go to": true when the edited list was stored
  // (every frame is told), and row is then the row to go to (-1: none); false
  // when cancelled. The base has no list: false.
  virtual bool OrganizeFavorites(wxWindow* parent, CFavorites& favorites, int& row);
  // The FTP site list with "Connect": true when the user connected; the
  // caller then owns the connection, and has the site's address ("ftp://"
  // and the host) and start folder. The base has no site list: false.
  virtual bool ConnectFtpSite(wxWindow* /*parent*/, wxFTP** /*connection*/, wxString* /*address*/,
                              wxString* /*folder*/) {
    return false;
  }
  // The user-menu dialog over a user-menu file (empty: the settings' own
  // menu) for a pane showing the folder with the item under its cursor;
  // true when OK or a run saved the list. The base has none: false.
  virtual bool ShowUserMenu(wxWindow* /*parent*/, const wxString& /*file*/,
                            const UserMenuContext& /*context*/) {
    return false;
  }
  // The column setup of a list: the fields' names (a field's id is its
  // index), the ids shown now and the default ones. OK and Apply hand the
  // chosen ids, the field 0 always first, to apply. False when no dialog was
  // shown (the base has none).
  virtual bool ChooseColumns(wxWindow* /*parent*/, const wxArrayString& /*names*/,
                             const wxArrayInt& /*chosen*/, const wxArrayInt& /*defaults*/,
                             std::function<void(const wxArrayInt&)> /*apply*/) {
    return false;
  }
};

// The viewer framework (viewers/).
//
// Modes of OpenFileInViewer: what the user asked for. View opens read-only
// and offers external viewers, Edit offers only what can edit, Open comes
// from File > Open, the command line and the recent files.
enum { VIEWER_MODE_EDIT = 0, VIEWER_MODE_VIEW = 1, VIEWER_MODE_OPEN = 2 };
// Results written by OpenFileInViewer besides its document.
enum { VIEWER_RESULT_PLACED = 1, VIEWER_RESULT_CANCELLED = 2 };

class CViewerServices : public CSubsystemServices {
 public:
  // Opens the stream's file (full path `path`, in `folder` when known) in the
  // viewer that fits, asking the user when several do, and places it in the
  // two-pane part. A viewer that takes the stream empties the pointer; what
  // is still set afterwards stays the caller's. *result becomes
  // VIEWER_RESULT_PLACED, VIEWER_RESULT_CANCELLED (the user cancelled the
  // choice) or the placer's failure code; it is left alone when nothing
  // could show the file. The document, null when nothing opened. The base
  // (no viewer library) opens nothing.
  virtual wxDocument* OpenFileInViewer(CTwoPaneHost* /*panes*/, CFileSystemDir* /*folder*/,
                                       const wxString& /*path*/,
                                       std::unique_ptr<wxInputStream>& /*stream*/,
                                       const wxArrayString& /*selection*/, bool /*skipExternal*/,
                                       int /*mode*/, int* /*result*/) {
    return nullptr;
  }
  // Shows a stream in the hex viewer of the two-pane part; true when a window
  // was made (it then owns the stream and the pointer is empty).
  virtual bool OpenHexViewer(CTwoPaneHost* /*owner*/, const wxString& /*fileName*/,
                             std::unique_ptr<wxInputStream>& /*stream*/,
                             const ViewerFileInfo* /*info*/) {
    return false;
  }
  // The program's document manager, made before the templates are
  // registered. The base makes the plain one, which opens documents through
  // their templates.
  virtual wxDocManagerEx* CreateDocManager();
  // Mode 1 loads, mode 0 saves the recent files the manager keeps. The base
  // keeps the manager's own list ("MRU").
  virtual void LoadSaveFileHistory(wxDocManager* manager, wxConfigBase* config, int mode);
  // The recent-file list of a viewer document's template, or none.
  virtual wxFileHistory* GetTemplateHistory(wxDocument* /*document*/) { return nullptr; }
  // A viewer template of a library beside viewers/ (the table viewer's),
  // owned by the manager: with the viewer library it keeps a recent-file
  // list of its own, which the manager stores with the others. The base
  // makes a plain template.
  virtual wxDocTemplate* CreateViewerTemplate(wxDocManager* manager, const wxString& description,
                                              const wxString& filter, const wxString& ext,
                                              const wxString& docTypeName,
                                              const wxString& viewTypeName, wxClassInfo* docClass,
                                              wxClassInfo* viewClass, long flags);
  // A file the document's viewer opened or saved: into its template's recent
  // files and the manager's. The base adds it to the manager's only.
  virtual void AddToTemplateHistory(wxDocument* document, const wxString& path);
  // Whether a viewer's tool bar is shown (the options' viewer tool-bar
  // setting).
  virtual bool ShowViewerToolBar() { return true; }
  // Whether the clipboard holds data that "Save as" can write. The base
  // answers for bitmaps, text and metafiles.
  virtual bool CanSaveClipboard();
};

// A kind of viewer that a library beside viewers/ offers (the markup, table
// and image viewers): the viewer router asks every kind of the table, in the
// order they were added, whether it shows a file, and lists those that do
// among its choices, after the lister plug-ins and the content probes. The
// library adds its object in its Register function and keeps it for the run.
class CViewerKind {
 public:
  // The name the choice dialog lists.
  virtual wxString GetName() const = 0;
  // Whether this kind shows the file in the mode (VIEWER_MODE_*). The stream
  // is at its start; the router rewinds it afterwards.
  virtual bool CanShow(const wxString& path, wxInputStream& stream, int mode) = 0;
  // Opens the file and places it in the two-pane part, as OpenFileInViewer
  // does (a viewer that takes the stream empties the pointer; *result as
  // there). The document, null when nothing opened.
  virtual wxDocument* Open(CTwoPaneHost* panes, CFileSystemDir* folder, const wxString& path,
                           std::unique_ptr<wxInputStream>& stream, int mode, int* result) = 0;
  // Adds the kind's document templates to the manager once it exists,
  // after the viewers' own: File > Open's filter and the viewers' recent
  // files find a template by its document class, so a viewer library that
  // lands later needs nothing else. The base adds none.
  virtual void AddDocTemplates(wxDocManager* /*manager*/) {}

 protected:
  ~CViewerKind() = default;
};

// The table of viewer kinds the router reads: added at registration (and by
// tests, which remove theirs again).
void AddViewerKind(CViewerKind* kind);
void RemoveViewerKind(CViewerKind* kind);
const std::vector<CViewerKind*>& GetViewerKinds();

// The internal editor (editor/).
class CEditorServices : public CSubsystemServices {
 public:
  // Opens the file (or the stream, named so) in the editor; the document,
  // null when nothing opened. Mode and the extras are the editor's own.
  virtual wxDocument* OpenInEditor(const wxString& /*fileName*/, wxInputStream* /*stream*/,
                                   int /*mode*/, long /*extraA*/, long /*extraB*/, long /*extraC*/,
                                   long /*extraD*/) {
    return nullptr;
  }
  // Whether the files of the command line went to the editor, which then
  // owns the run (the main frame is dropped again).
  virtual bool OwnsTheRun() const { return false; }
  // The end of the program: the editor application closes.
  virtual void CloseEditor() {}
  // A new empty text in the editor whose save starts in the folder (the
  // new-text-file command, over the parent window); null when none opened.
  virtual wxDocument* NewTextFile(const wxString& /*folder*/, wxWindow* /*parent*/) {
    return nullptr;
  }
  // The editor brought forward with its current text, or with a new one
  // when it shows none; null when nothing opened.
  virtual wxDocument* ActivateEditor(const wxString& /*folder*/, wxWindow* /*parent*/) {
    return nullptr;
  }
  // A text the program made (a checksum report, a listing), in a new page
  // named by the title with no file behind it: a save asks where, starting
  // in the folder. Null when nothing opened.
  virtual wxDocument* OpenTextInEditor(const wxString& /*title*/, const wxString& /*text*/,
                                       const wxString& /*folder*/) {
    return nullptr;
  }
  // Before the program ends: every modified page is asked about once (Yes
  // saves, No leaves it; without mayCancel there is no Cancel) and the
  // editor's windows then close. False (Cancel, or a save that failed) keeps
  // everything as it was. True at once when nothing is modified.
  virtual bool QueryCloseEditor(wxWindow* /*parent*/, bool /*mayCancel*/) { return true; }
  // The editor's entry of the program's tool list, over the module's
  // defaults.
  virtual void FillVersionInfo(wxVersionInfoEx& /*record*/) {}
};

// The tools (tools/).
class CToolServices : public CSubsystemServices {
 public:
  // The about box; false when none was shown (the frame then shows the
  // toolkit's own).
  virtual bool ShowAbout(wxFrame* /*frame*/) { return false; }
  // The task list and the system information over the parent; false when
  // none was shown (the commands stay off without the tools).
  virtual bool ShowTaskList(wxWindow* /*parent*/) { return false; }
  virtual bool ShowSystemInfo(wxWindow* /*parent*/) { return false; }
  // Sets the clock from a time server the user names, over the parent;
  // false when the tools are missing.
  virtual bool RunTimeSync(wxWindow* /*parent*/) { return false; }
  // The ping dialog over the parent; false when the tools are missing.
  virtual bool RunPing(wxWindow* /*parent*/) { return false; }
  // Opens a new Lua console, a window of its own; false when none opened.
  virtual bool OpenLuaTerminal() { return false; }
  // Runs an entry of the user menu (name, program, folder, parameters) for
  // a pane's folder and the item under its cursor (both empty without a
  // pane); the calling dialog, when given, closes when the entry is another
  // user menu. The base runs it (RunUserMenuItem of core/usermenu.h).
  virtual bool RunUserMenuEntry(wxWindow* dialog, const wxArrayString& entry,
                                const UserMenuContext& context);
};

// The table viewers (tables/): their document templates. Their viewer kinds
// are in the router's table (CViewerKind).
class CTableServices : public CSubsystemServices {};

// The markup viewers (markup/): their document templates. Their viewer kinds
// are in the router's table (CViewerKind).
class CMarkupServices : public CSubsystemServices {};

// The XRC and HTML viewers of the markup library (markup/pagekinds): their
// document templates. Their viewer kinds are in the router's table.
class CMarkupPageServices : public CSubsystemServices {};

// Every service class above whose start-up hooks the module calls, in that
// order (the installed object or the base).
std::vector<CSubsystemServices*> AllSubsystemServices();
