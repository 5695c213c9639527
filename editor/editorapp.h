// The program's host of the editor component: one SourceEditorApp per run,
// made the first time the editor is needed, owning the component's options
// and the editor's own configuration file, and the editor windows
// (SourceEditorFrame) it opens files, streams and new texts in. The
// application core reaches it through CEditorServices (register.cpp).
#pragma once

#include <wx/datetime.h>
#include <wx/filename.h>
#include <wx/string.h>

#include <vector>

#include "srcedit/editoroptions.h"

class SourceEditorFrame;
class wxDocManager;
class wxDocTemplate;
class wxDocument;
class wxFileConfig;
class wxInputStream;
class wxSourceEditor;
struct wxVersionInfoEx;
class wxWindow;

// Opens a file in the program's hex viewer (the module's callback): the
// file's full path, the data handed over with it.
typedef int (*SourceEditorHostCallback)(const wxString& path, void* hostData);

// The ids of the host's own commands: the current file in the hex viewer,
// and a further editor window.
enum { ID_SOURCE_EDITOR_HEX_VIEWER = 2280, ID_SOURCE_EDITOR_NEW_WINDOW = 2281 };

// How a file goes into the editor.
struct SourceEditorOpenRequest {
  wxFileName fileName;
  wxInputStream* stream = nullptr;
  bool readOnly = false;
  // The file's modification time as the caller read it (invalid: unknown).
  wxDateTime modified;
  // The loaded text counts as modified.
  bool markModified = false;
  // The folder to remember as the last folder (empty keeps the present one).
  wxString lastFolder;
  wxWindow* parent = nullptr;
  // 0 "UTF-8", 1 "Unicode", 2 "ISO-8859-1", 3 "OEM"; -1 detects it.
  int encoding = -1;
  // A text the program made (a report): named by the file name, but no
  // file stands behind it, so that a save asks where.
  bool madeText = false;
};

class SourceEditorApp {
 public:
  // The options of every window of the application, read from and written
  // to the given configuration (owned from now on).
  explicit SourceEditorApp(wxFileConfig* config);
  virtual ~SourceEditorApp();

  // The current window, made on first use; null when it cannot be made.
  SourceEditorFrame* GetFrame();
  SourceEditorFrame* GetCurrentFrame() const { return m_frame; }
  // Every window of the application, the current one first.
  const std::vector<SourceEditorFrame*>& GetFrames() const { return m_frames; }

  // A file or stream in a page of the current window: the page that shows the
  // same file (by its real path) is selected, an untouched empty page is
  // reused, else a page is added. Returns the document, null when nothing
  // loaded (a window made by this call goes again).
  wxDocument* OpenFile(const SourceEditorOpenRequest& request);
  // A new empty text in the folder: a new page of the current window, or the
  // first page of a new one. Null when no editor could be had.
  wxDocument* NewFile(int pathFormat, const wxString& lastFolder, wxWindow* parent);
  // The editor brought forward with its current document, or with a new
  // page when its window shows none; without a window, NewFile.
  wxDocument* ActivateEditor(int pathFormat, wxWindow* parent, const wxString& lastFolder);

  // Asks about every modified page of every window, each once: Yes saves,
  // No leaves it. With mayCancel a Cancel (or a save that fails) stops and
  // returns false, every page as it was. True when the windows may go.
  bool QueryCloseAll(bool mayCancel);
  // Every window goes when the program is next idle, asking nothing (after
  // QueryCloseAll).
  void CloseAllFrames();
  // Deletes every window now, asking nothing: at the very end, when no
  // event of the toolkit comes any more.
  void DestroyAllFrames();

  // Whether any page of any window is modified.
  bool HasModifiedPages() const;

  void CallHost(const wxFileName& fileName);
  void SetHost(SourceEditorHostCallback callback, void* hostData) {
    m_hostCallback = callback;
    m_hostData = hostData;
  }

  void SetNotebookOption(int bits, bool on);
  void SetFrameOption(int bits, bool on);

  wxSourceEditorOptions& GetOptions() { return m_options; }
  wxFileConfig* GetConfig() const { return m_config; }

  // The window list, kept by the windows themselves.
  void AddFrame(SourceEditorFrame* frame);
  void RemoveFrame(SourceEditorFrame* frame);

 private:
  void SetAccelerators();
  void ForgetLeavingFrame();

  SourceEditorFrame* m_frame = nullptr;
  std::vector<SourceEditorFrame*> m_frames;
  wxSourceEditorOptions m_options;
  wxFileConfig* m_config = nullptr;
  SourceEditorHostCallback m_hostCallback = nullptr;
  void* m_hostData = nullptr;

 public:
  // Whether m_config is this application's to delete (the component's own
  // settings object is not).
  bool m_ownsConfig = true;
};

// The default file name of new pages: "unnamed.txt" (translated).
extern wxString g_steDefaultFileName;
// The editor's template as the host registered it.
extern wxDocTemplate* g_editorDocTemplate;

// Start-up: the editor's document template on the program's document
// manager. True.
bool RegisterEditorDocTemplate(wxDocManager* manager);
// The editor's entry in the program's version list.
void FillEditorVersionInfo(wxVersionInfoEx& record);
// The application, with its configuration in the file (beside the program's
// settings in the XDG configuration folder).
SourceEditorApp* CreateEditorApp(const wxFileName& configFile, SourceEditorHostCallback callback,
                                 void* hostData);
// The end: every window of the application is deleted first (a window's
// end writes into the application's configuration), then the template, the
// configuration (written) and the application; the pointer is cleared.
void DestroyEditorApp(SourceEditorApp** app);
// Before the document manager goes or writes its histories: the editor's
// documents leave its list and the template leaves the manager.
bool DetachEditorDocTemplate(wxDocManager* manager);
