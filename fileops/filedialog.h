// The file-operation dialog: one window that first shows the options of an
// operation (what is selected, where it goes, the kind's own choices) and,
// once the user confirms, becomes the progress dialog of the run, with the
// file and total gauges, the source and target names, times and speed.
// After a failed or cancelled run it returns to its options; after a
// successful one it closes.
#pragma once

#include <atomic>
#include <cstdint>
#include <ctime>
#include <memory>

#include <wx/panel.h>

#include "core/fileoperation.h"
#include "helpers/itemprogressdlg.h"

class CFileOpRun;
class CFileSystemDir;
class wxChoice;
class wxComboBox;
class wxRadioBox;
class wxStaticText;
class wxTextCtrl;
struct FileOpProgress;

// The progress part: a source row above the target row, the file gauge
// (with two gauges) and the total gauge, the times and the speed.
class CFileProgressDialog : public CProgressDialog {
 public:
  bool Create(wxWindow* parent, const wxString& title, int style);
  // The operation label ("Copying") names the source row; two gauges show
  // the file gauge too; the target row also brings the speed line.
  void SetupLayout(const wxString& label, bool twoGauges, bool targetRow, const wxString& summary);
  // Names of the current file ("&" shown as such) and its size; the file
  // gauge starts again.
  void SetFileTexts(const wxString& source, const wxString& target, uint64_t size);
  void SetTotal(uint64_t total) { m_total = total; }
  uint64_t GetTotal() const { return m_total; }
  // Moves the gauges, times and speed; never yields.
  void ShowProgress(uint64_t fileDone, uint64_t done);
  wxStaticText* GetSourceValue() const { return m_sourceValue; }

 protected:
  wxStaticText* m_sourceLabel = nullptr;
  wxStaticText* m_sourceValue = nullptr;
  uint64_t m_total = 0;
  uint64_t m_fileSize = 0;
  unsigned long m_lastSpeedTime = 0;
};

// The progress of one extraction to a temporary copy (a member opened out of
// a compressed file): between extractions it holds nothing.
struct ExtractProgressSlot {
  CFileProgressDialog* dialog = nullptr;
  time_t start = 0;         // whole seconds of the extraction's first report; 0 for none
  bool busyCursor = false;  // a busy cursor was ended for the dialog
};

// Reports an extraction's progress: nothing while it is under 3 seconds old,
// then a dialog with one gauge over the top window whose Cancel stops it; the
// dialog goes when done reaches total. False when the user cancelled.
bool UpdateExtractProgress(ExtractProgressSlot& slot, uint64_t done, uint64_t total,
                           const wxString& source, const wxString& target);

class CFileSelectionPage;

class CFileDialog : public CFileProgressDialog {
 public:
  CFileDialog() = default;
  ~CFileDialog() override;
  bool Create(wxWindow* parent, int kind);

  // ---- the running view ----
  // The run of the record (kind, folders, nodes, target text): 1 when it
  // ended without failure, 2 when it failed or was cancelled.
  int RunFileOperation(FileOperation& op, int deleteMethod);
  // Option view (true) or running view (false).
  void SetOptionsActive(bool active);
  bool IsRunning() const;
  CFileOpRun* GetRun() const { return m_run; }
  int GetKind() const { return m_kind; }
  int GetDeleteMethod() const { return m_deleteMethod; }
  // Marks the run as failed (an engine's result, a confirmed cancel).
  void SetFailed() { m_failed = true; }

  // ---- the option view ----
  void SetPage(CFileSelectionPage* page) { m_page = page; }
  CFileSelectionPage* GetPage() const { return m_page; }
  bool Show(bool show = true) override;
  void EndModal(int code) override;

 protected:
  wxSizer* CreateButtonSizer(long flags) override;
  // The main thread's look at the run: progress, questions, the cancel
  // question.
  void PollRun();
  void PollRunOnce();
  // Shows (making them first) or hides the progress rows; shown, they all
  // are, and SetupLayout hides those the run does not use.
  void ShowProgressItems(bool show);

  CFileSelectionPage* m_page = nullptr;
  int m_kind = FILEOP_COPY;
  int m_deleteMethod = 0;
  // Set by the worker and by the dialog's thread.
  std::atomic<bool> m_failed{false};
  bool m_shownOnce = false;
  bool m_polling = false;
  unsigned m_lastSerial = ~0u;
  CFileOpRun* m_run = nullptr;
};

// The page of the option view: the names of the selection, the target field
// and the kind's own controls, from the XRC panels "panel_copy",
// "panel_delete" and "panel_compress". It works on its own copy of the
// record, written back only when the dialog ends with OK.
class CFileSelectionPage : public wxPanel {
 public:
  CFileSelectionPage() = default;
  ~CFileSelectionPage() override;

  // Loads the panel into the dialog and fills it from the record.
  virtual bool CreatePage(CFileDialog* dialog, const FileOperation& op, const wxString& xrcName);
  // Resolves and checks the target and runs the perform callback: 1 done,
  // 2 back to the option view, anything else stays as it is.
  int Apply();
  void SetSelection(const wxString& names, int count, bool paste);
  // The "Always show this dialog" box of a paste as the user left it.
  bool GetAlwaysShow() const;
  FileOperation& GetOperation() { return m_op; }
  wxComboBox* GetTargetControl() const { return m_target; }
  bool TransferDataFromWindow() override;
  bool TransferDataToWindow() override;

 protected:
  // The target text of the field resolved against the source folder: the
  // resolved folder becomes the record's target, the name its target text.
  bool ResolveTarget(const wxString& typed);
  // A target typed as a folder ("name/") that does not exist yet is made
  // only once every check has passed, so that a refused or cancelled dialog
  // leaves nothing behind; false after a message.
  bool MakeNewTargetFolder();
  // The checks of a resolved target; false after a message.
  bool ValidateTarget();
  // A pack target that exists: a folder is refused, a file replaced only
  // after asking.
  bool ValidateArchiveTarget();
  void OnBrowse(wxCommandEvent& event);
  void ShowTargetPath();

  CFileDialog* m_dialog = nullptr;
  FileOperation m_op;
  wxComboBox* m_target = nullptr;
  vfs_dir* m_targetDir = nullptr;  // the page's own handle on the target folder
  vfs_tree* m_tree = nullptr;      // the expanded selection, when made
  wxString m_newFolder;            // a folder of the target to make before the run
  bool m_alwaysShow = true;
  uint64_t m_largestFile = 0;
};

class CFileCopyPage : public CFileSelectionPage {};

// The pack page: the archive type and the option panel of the chosen type;
// the target's extension follows the type.
class CFileCompressPage : public CFileSelectionPage {
 public:
  bool CreatePage(CFileDialog* dialog, const FileOperation& op, const wxString& xrcName) override;
  void ShowTypePanel(int type);
  void UpdateOkButton();
  // The target field becomes its base path with the extension (none when
  // empty); the base name is selected.
  void SetTargetExtension(const wxString& extension);
  wxWindow* GetTypePanel() const { return m_typePanel; }
  bool TransferDataFromWindow() override;

 private:
  void OnTypeChanged(wxCommandEvent& event);
  void BindTypePanel(int type);
  // The packer plug-in panel: the plug-ins that create archives, and the
  // chosen one's extension, which the target field follows.
  void BindIsoButtons();
  void BindPluginPanel();
  void OnPluginChanged();
  wxChoice* m_pluginChoice = nullptr;
  wxTextCtrl* m_pluginExtension = nullptr;

  wxRadioBox* m_radio = nullptr;
  wxWindow* m_typePanel = nullptr;
  wxSize m_panelSize;
  wxString m_basePath;  // the target field without the type's extension
  bool m_single = false;
  bool m_hasFolder = false;
};

class CFileDeletePage : public CFileSelectionPage {
 public:
  bool CreatePage(CFileDialog* dialog, const FileOperation& op, const wxString& xrcName) override;
  bool TransferDataFromWindow() override;
  bool TransferDataToWindow() override;
  int GetMethod() const { return m_method; }

 private:
  wxRadioBox* m_radio = nullptr;
  int m_method = 0;
};

// The whole option dialog of a record (see CFileOpServices).
int RunFileOperationDialog(wxWindow* parent, int kind, FileOperation& op);
// The run of a confirmed record (see CFileOpServices).
int DispatchFileOperation(CFileSystemDir* folder, FileOperation& op);
// The removal mode of a delete method.
uint32_t MapDeleteMethod(int method);
// Whether a move from one folder to the other is done by renaming (one file
// system, and on the disk one volume).
bool MoveIsRename(const vfs_dir* source, const vfs_dir* target);
