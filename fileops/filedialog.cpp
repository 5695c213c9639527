/*
 * Runs the dialog of a file operation from its options to its progress, and the progress box of a
 * long extraction. RunFileOperationDialog puts a page into a CFileDialog; the page works on its
 * own copy of the operation and on its own clone of the target folder. OK ends in the page's
 * Apply, which resolves the typed target, checks it, makes a missing folder and then hands the
 * operation to its perform callback. That answer decides whether the dialog closes. While a worker
 * runs, PollRun carries its progress into the gauges and takes a pressed Cancel back to it.
 */
#include "fileops/filedialog.h"

#include <algorithm>
#include <memory>

#include <wx/app.h>
#include <wx/artprov.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/config.h>
#include <wx/radiobox.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/utils.h>
#include <wx/valgen.h>
#include <wx/choice.h>
#include <wx/xrc/xmlres.h>

#include "core/commonutils.h"
#include "core/coreutils.h"
#include "core/descriptions.h"
#include "core/fsclasses.h"
#include "core/messages.h"
#include "core/module.h"
#include "core/options.h"
#include "fileops/oprun.h"
#include "fileops/packing.h"
#include "fileops/confirm.h"
#include "archive/wcx_plugin.h"
#include "filesystem/sh_order.h"
#include "filesystem/vfs_delete.h"
#include "filesystem/vfs_dir.h"
#include "filesystem/vfs_entry.h"
#include "filesystem/vfs_fs.h"
#include "filesystem/vfs_path.h"
#include "filesystem/vfs_tree.h"
#include "helpers/filechooser.h"
#include "helpers/imageutil.h"
#include "helpers/menuutil.h"
#include "helpers/messagebox.h"
#include "helpers/pickers.h"
#include "helpers/smallcontrols.h"
#include "helpers/winplacement.h"
#include "core/filters.h"
#include "fileops/xrcchild.h"
#include "helpers/paintedgauge.h"
#include "helpers/stocktext.h"
#include "helpers/winutil.h"

namespace {

const int kProgressStyle = PROGRESS_CAN_ABORT | PROGRESS_APP_MODAL | PROGRESS_AUTO_HIDE |
                           PROGRESS_ELAPSED_TIME | PROGRESS_ESTIMATED_TIME | PROGRESS_SMOOTH |
                           PROGRESS_REMAINING_TIME;
// Bounds both the reading of the stored targets and the list that Apply writes back, so the keys
// run from 0 to 19 with the latest target at 0.
const int kHistorySize = 20;

// Some messages hold a family of texts and n picks one: the titles in message 45 go by operation
// kind, the target errors in message 116 by the error code of the path resolver.
wxString Token(unsigned message, int n) { return GetStringToken(::GetMessageText(message), n); }

// Rounds down, so 199 of 200 gives 99 and 100 is reached only when the part has caught up with the
// whole. An empty whole counts as finished, which also avoids a division by zero, and a part
// beyond the whole stays at 100, the maximum of the gauges.
int Percent(uint64_t part, uint64_t whole) {
  if (whole == 0) return 100;
  if (part >= whole) return 100;
  return static_cast<int>(part * 100 / whole);
}

void ErrorBox(wxWindow* parent, const wxString& text) {
  MessageBoxPrintf(parent, wxOK | wxICON_ERROR, "%s", text);
}

}  // namespace

// ---- CFileProgressDialog -----------------------------------------------------

bool CFileProgressDialog::Create(wxWindow* parent, const wxString& title, int style) {
  // The gauge counts percent, not bytes: ShowProgress and the Update call of UpdateExtractProgress
  // both pass values that went through Percent.
  ProgressDialogParams params;
  params.title = title;
  params.maximum = 100;
  params.style = style;
  return CProgressDialog::Create(parent, params);
}

// Can be called again for another run on the same dialog: the source row is inserted once and
// afterwards just gets a new label. The clock restarts here, so call it when the work begins, or
// the average speed counts the waiting time too.
void CFileProgressDialog::SetupLayout(const wxString& label, bool twoGauges, bool targetRow,
                                      const wxString& summary) {
  // The rows may have been put off until now (CFileDialog sets m_deferItems), so they are made
  // before the pointers to them are tested below.
  MakeProgressItems();
  wxString message = ::GetMessageText(twoGauges ? 50 : 48) + ":";
  if (!summary.empty()) message += " [" + summary + "]";
  if (m_message) m_message->SetLabel(message);
  ShowProgressRows(::GetMessageText(47) + ":", ::GetMessageText(49) + ":", twoGauges, targetRow);
  if (m_pathGrid && !label.empty()) {
    if (!m_sourceLabel) {
      m_sourceLabel = new wxStaticText(this, wxID_ANY, wxString());
      // Without automatic resizing the field keeps its width whatever path it shows, and
      // SetFileTexts has a steady width to shorten the path to.
      m_sourceValue = new wxStaticText(this, wxID_ANY, wxString(), wxDefaultPosition,
                                       wxSize(360, -1), wxST_NO_AUTORESIZE | wxBORDER_STATIC);
      m_pathGrid->Insert(0, m_sourceLabel, 0, wxEXPAND);
      m_pathGrid->Insert(1, m_sourceValue, 0, wxEXPAND);
    }
    m_sourceLabel->SetLabel(label + ":");
  }
  m_lastSpeedTime = 0;
  m_startTime = Now();
  Layout();
}

// Call it when the file changes and before its first ShowProgress: the size kept here is what the
// file's gauge is measured against, and that gauge goes back to 0.
void CFileProgressDialog::SetFileTexts(const wxString& source, const wxString& target,
                                       uint64_t size) {
  // A long path is cut to the width of its text in its folders, so that
  // the file's name stays in sight; a label takes "&" for a mnemonic.
  auto shown = [](wxStaticText* value, wxString text) {
    ShortenTextForWindow(value, text);
    text.Replace("&", "&&");
    return text;
  };
  if (m_sourceValue) SetLabelIfChanged(m_sourceValue, shown(m_sourceValue, source));
  if (m_pathValue && m_pathValue->IsShown())
    SetLabelIfChanged(m_pathValue, shown(m_pathValue, target));
  if (m_itemGauge) m_itemGauge->SetValue(0);
  m_fileSize = size;
}

// The two counts have different bases: fileDone is measured against the size given to
// SetFileTexts, done against the total of the whole run. With a total of 0 the main gauge stands
// at 100 at once.
void CFileProgressDialog::ShowProgress(uint64_t fileDone, uint64_t done) {
  if (m_itemGauge && m_itemGauge->IsShown()) m_itemGauge->SetValue(Percent(fileDone, m_fileSize));
  int total = Percent(done, m_total);
  if (m_gauge) m_gauge->SetValue(total);
  if (total != 0) UpdateTimes(total);
  unsigned long now = Now();
  // The speed is the average since the start, not the momentary one. Started at 100, with 5000
  // bytes done at 105, it shows 5000 / 5 = 1000, and the next refresh comes at 109 at the
  // earliest. Asking for now beyond m_startTime keeps the divisor from being zero.
  if (m_speedValue && m_speedValue->IsShown() && now > m_startTime && now > m_lastSpeedTime + 3) {
    ShowTransferSpeed(done / (now - m_startTime), m_speedValue);
    m_lastSpeedTime = now;
  }
}

// The slot carries the state from call to call. The caller reports with done below total while it
// works and once with done equal to total at the end, which removes the dialog and makes the slot
// ready for the next extraction. False means that the user cancelled; the slot has been cleared by
// then as well. A total of 0 gives no percentage and leaves the slot alone.
bool UpdateExtractProgress(ExtractProgressSlot& slot, uint64_t done, uint64_t total,
                           const wxString& source, const wxString& target) {
  if (total == 0) return true;
  bool goOn = true;
  if (done != total) {
    const time_t now = time(nullptr);
    if (slot.start == 0) slot.start = now;
    // A short extraction never flashes a dialog.
    if (now - slot.start < 3) return true;
    if (!slot.dialog) {
      auto* dialog = new CFileProgressDialog;
      if (!dialog->Create(wxTheApp ? wxTheApp->GetTopWindow() : nullptr, ::GetMessageText(48),
                          kProgressStyle)) {
        // An extraction goes on without a dialog when none can be made. The slot stays empty, so
        // the next call tries again.
        dialog->Destroy();
        return true;
      }
      dialog->SetupLayout(Token(46, 2), false, true, wxString());
      dialog->SetTotal(total);
      dialog->SetFileTexts(source, target, total);
      dialog->Show();
      slot.dialog = dialog;
      // The dialog needs a normal pointer for its Cancel button. The flag records that one busy
      // level was taken away, so that exactly one is given back at the end and the caller's own
      // begin and end calls still match.
      if (wxIsBusy()) {
        wxEndBusyCursor();
        slot.busyCursor = true;
      }
    }
    // The extraction is shown as a single item: the layout was made with one gauge, and the same
    // count serves for both parameters.
    slot.dialog->ShowProgress(done, done);
    // Update handles the pending events, the Cancel button's among them.
    if (slot.dialog->Update(Percent(done, total))) return true;
    goOn = false;
  }
  // Reached by the final call and by a cancel. A final call that comes before a dialog was shown
  // finds nothing to undo here and just clears the start time.
  if (slot.busyCursor) {
    wxBeginBusyCursor();
    slot.busyCursor = false;
  }
  if (slot.dialog) {
    slot.dialog->Destroy();
    slot.dialog = nullptr;
  }
  // A start time of 0 marks the slot as unused; without this the next extraction would inherit the
  // old start and could show its dialog at once.
  slot.start = 0;
  return goOn;
}

// ---- CFileDialog -------------------------------------------------------------

CFileDialog::~CFileDialog() = default;

bool CFileDialog::Create(wxWindow* parent, int kind) {
  m_kind = kind;
  // The option view shows none of the progress: its rows are made when the
  // run shows them, while its worker already works.
  m_deferItems = true;
  if (!CFileProgressDialog::Create(parent, Token(45, kind), kProgressStyle)) return false;
  // The option view: Cancel closes the dialog.
  m_state = Finished;
  return true;
}

// A progress dialog has no use for OK by itself. The option view does: EndModal starts the
// operation from it, and SetOptionsActive and UpdateOkButton look it up by its id.
wxSizer* CFileDialog::CreateButtonSizer(long flags) {
  return CFileProgressDialog::CreateButtonSizer(flags | wxOK);
}

// The rows are made only when they are to be shown. Hiding before they exist is harmless, since
// the sizers are tested for null.
void CFileDialog::ShowProgressItems(bool show) {
  wxSizer* top = GetSizer();
  if (!top) return;
  if (show) MakeProgressItems();
  if (m_messageSizer) top->Show(m_messageSizer, show, true);
  if (m_timeSizer) top->Show(m_timeSizer, show, true);
}

// The first showing hides the progress rows, fits the window to the options and centres it. That
// happens once, so that showing the dialog again neither hides the rows of a run nor moves a
// window the user has placed.
bool CFileDialog::Show(bool show) {
  if (show && !m_shownOnce) {
    m_shownOnce = true;
    ShowProgressItems(false);
    Layout();
    GetSizer()->SetSizeHints(this);
    CentreOnParent();
  }
  bool result = CFileProgressDialog::Show(show);
  if (show && m_page) {
    if (wxComboBox* target = m_page->GetTargetControl()) {
      // With the whole path selected, typing replaces it. A page without a target field, such as
      // the delete page, gives the focus to OK instead, so that Enter confirms.
      target->SetFocus();
      target->SelectAll();
    } else {
      m_page->SetFocus();
      if (wxWindow* ok = FindWindow(wxID_OK)) ok->SetFocus();
    }
  }
  return result;
}

// OK does not close the dialog by itself: the page's answer decides. Done closes it, and failed
// gives the options back to the user. With an answer that is neither, the base EndModal is not
// called and the modal loop goes on, which keeps the dialog open for a run in progress or a
// corrected input.
void CFileDialog::EndModal(int code) {
  if (code != wxID_OK || !m_page) {
    CFileProgressDialog::EndModal(code);
    return;
  }
  int answer = m_page->Apply();
  if (answer == FILEOP_DONE) {
    CFileProgressDialog::EndModal(code);
  } else if (answer == FILEOP_FAILED) {
    SetOptionsActive(true);
  }
}

bool CFileDialog::IsRunning() const { return m_run && m_run->IsRunning(); }

// Switches between the option view and a run. In the option view the state is Finished, so that
// Cancel closes the dialog; during a run it is Continue, so that Cancel turns it into Canceled,
// which PollRunOnce looks for. Buttons are enabled before they get the focus, because a disabled
// window cannot take it.
void CFileDialog::SetOptionsActive(bool active) {
  wxWindow* ok = FindWindow(wxID_OK);
  if (active) {
    ReenableOtherWindows();
    if (ok) ok->Enable();
    if (m_page) m_page->Enable();
    if (ok) ok->SetFocus();
    m_state = Finished;
    if (m_abort) m_abort->Enable();
  } else {
    DisableOtherWindows();
    if (ok) ok->Disable();
    if (m_page) m_page->Disable();
    if (m_abort) {
      m_abort->Enable();
      m_abort->SetFocus();
    }
    m_state = Continue;
  }
}

void CFileDialog::PollRun() {
  // A question's modal loop runs the timer and the wake-ups too: they wait
  // until it has been answered.
  if (!m_run || m_polling) return;
  m_polling = true;
  PollRunOnce();
  m_polling = false;
}

void CFileDialog::PollRunOnce() {
  FileOpProgress progress = m_run->Snapshot();
  // The serial changes with the file. Setting the texts on every poll would shorten the paths
  // again and reset the file's gauge to 0 each time.
  if (progress.serial != m_lastSerial) {
    m_lastSerial = progress.serial;
    SetFileTexts(progress.source, progress.target, progress.fileSize);
  }
  ShowProgress(progress.fileDone, progress.done);
  // While an answer for the worker is pending, a pressed Cancel is left for a later poll, so that
  // two questions do not stand on the screen together.
  if (m_run->AnswerPending()) return;
  if (m_state == Canceled && m_run->IsRunning() && !m_run->IsFinished()) {
    // Cancel was pressed: the worker waits at its next step while the user
    // decides.
    m_run->Pause();
    bool goOn = ConfirmCancel(this, GetAppName());
    // Going on resets the dialog's own state, or the next poll would find Canceled and ask again.
    // The worker is resumed in both cases, since a paused one could not end either; the parameter
    // tells it whether to stop.
    if (goOn) {
      Resume();
    } else {
      m_failed = true;
    }
    m_run->Resume(!goOn);
  }
}

// ---- CFileSelectionPage ------------------------------------------------------

CFileSelectionPage::~CFileSelectionPage() {
  // The page owns both, and m_op.target and m_op.nodes may point at them. Whoever copies the
  // operation out must therefore leave these two pointers behind, as RunFileOperationDialog does.
  vfs_dir_close(&m_targetDir);
  vfs_tree_free(&m_tree);
}

bool CFileSelectionPage::CreatePage(CFileDialog* dialog, const FileOperation& op,
                                    const wxString& xrcName) {
  // The page keeps a copy of the operation, so a cancelled dialog leaves the caller's record
  // unchanged. A false result leaves the page with the caller, who deletes it.
  m_dialog = dialog;
  m_op = op;
  m_op.dialog = dialog;
  if (!wxXmlResource::Get()->LoadPanel(this, dialog, xrcName)) return false;
  int border = 2 * GetDialogSpacing(dialog->FindWindow(wxID_OK) ? dialog->FindWindow(wxID_OK)
                                                                : static_cast<wxWindow*>(dialog));
  dialog->GetSizer()->Insert(0, this, 1, wxEXPAND | wxALL, border);
  m_target = FindXrcChild<wxComboBox>(this, "combobox");
  // ResolveTarget changes this folder to follow the typed path. The clone keeps the folder the
  // caller passed in where it is.
  if (op.target) m_targetDir = vfs_dir_clone(op.target);
  if (m_target) {
    ShowTargetPath();
    // Ctrl+F picks the target's name without its extension, to type a new
    // one over it; Ctrl+A the whole path.
    m_target->Bind(wxEVT_KEY_DOWN, [this](wxKeyEvent& event) {
      if (!HandleSelectionKeys(m_target, event)) event.Skip();
    });
    if (wxWindow* browse = FindWindow("browse"))
      browse->Bind(wxEVT_BUTTON, &CFileSelectionPage::OnBrowse, this);
  }
  // Hidden until SetSelection shows it for a paste; for the other operations the box has no
  // meaning.
  if (wxCheckBox* always = FindXrcChild<wxCheckBox>(this, "wxID_IGNORE")) always->Hide();
  return true;
}

void CFileSelectionPage::ShowTargetPath() {
  if (!m_target) return;
  wxString path;
  if (m_targetDir) {
    std::vector<wchar_t> buffer(VFS_MAX_PATH);
    if (vfs_dir_full_path(m_targetDir, buffer.data(), buffer.size(), m_op.separator))
      path = buffer.data();
  }
  // The root already ends in a separator, so "/" and "b.txt" give "/b.txt", while "/home/a" gives
  // "/home/a/b.txt". When the folder's path cannot be had, the name stands alone, without a
  // separator that would place it in the root.
  if (!path.empty() && !path.EndsWith(wxString(m_op.separator))) path += m_op.separator;
  path += m_op.targetText;
  m_target->SetValue(path);
}

void CFileSelectionPage::SetSelection(const wxString& names, int count, bool paste) {
  if (wxStaticText* label = FindXrcChild<wxStaticText>(this, "static"))
    label->SetLabel(::GetMessageText(count == 1 ? 223 : 224) + ":");
  // ChangeValue sends no text event, unlike SetValue, so filling the field does not look like
  // typing.
  if (wxTextCtrl* edit = FindXrcChild<wxTextCtrl>(this, "edit")) edit->ChangeValue(names);
  if (wxCheckBox* always = FindXrcChild<wxCheckBox>(this, "wxID_IGNORE")) {
    always->Show(paste);
    always->SetValue(m_alwaysShow);
  }
}

bool CFileSelectionPage::GetAlwaysShow() const {
  if (wxCheckBox* always = FindXrcChild<wxCheckBox>(this, "wxID_IGNORE")) return always->GetValue();
  return m_alwaysShow;
}

bool CFileSelectionPage::TransferDataToWindow() {
  if (m_target) {
    // The target history: the current target stays the text and leads.
    wxConfigBase* config = wxConfigBase::Get();
    // Clear empties the text of the combo box along with its items, so the target is saved first
    // and put back at the end. Reading stops at the first missing or empty key, and entries behind
    // a gap are not seen.
    wxString current = m_target->GetValue();
    m_target->Clear();
    if (config) {
      for (int i = 0; i < kHistorySize; ++i) {
        wxString item;
        if (!config->Read(wxString::Format("/Settings/UncHistory/%d", i), &item) || item.empty())
          break;
        m_target->Append(item);
      }
    }
    if (m_target->FindString(current, true) == wxNOT_FOUND) m_target->Insert(current, 0);
    m_target->SetValue(current);
  }
  return wxPanel::TransferDataToWindow();
}

bool CFileSelectionPage::TransferDataFromWindow() {
  if (wxCheckBox* always = FindXrcChild<wxCheckBox>(this, "wxID_IGNORE"))
    m_alwaysShow = always->GetValue();
  return wxPanel::TransferDataFromWindow();
}

void CFileSelectionPage::OnBrowse(wxCommandEvent&) {
  if (!m_target) return;
  // The whole text, with a name at its end, is taken as the folder to start from, and the chosen
  // folder replaces all of it.
  wxFileName folder = wxFileName::DirName(m_target->GetValue());
  if (ShowFolderDialog(this, folder, wxString())) m_target->SetValue(folder.GetPath());
}

// Splits the typed text into a folder, kept in m_targetDir, and a name for the entry, kept in
// m_op.targetText. Nothing is created here: a folder still to be made is just noted in m_newFolder
// for MakeNewTargetFolder. On false the user has already seen the error.
bool CFileSelectionPage::ResolveTarget(const wxString& typed) {
  const bool several =
      m_op.nodes && m_op.nodes->count > 0 &&
      (m_op.nodes->nodes[0].next_sibling >= 0 || m_op.nodes->nodes[0].first_child >= 0);
  std::vector<wchar_t> name(VFS_MAX_PATH);
  int error = VFS_TARGET_BAD_PATH;
  // Several entries, or a folder with contents, cannot share one new name, so the text must lead
  // to a folder. An archive is different: it is one file however much goes into it.
  const bool folderRequired = several && m_op.kind != FILEOP_COMPRESS;
  // An earlier OK may have noted a folder and then failed a later check; it must not be made for
  // the path typed now.
  m_newFolder.clear();
  if (vfs_dir_resolve_user_path(typed.wc_str(), &m_targetDir, m_op.source, name.data(), name.size(),
                                folderRequired ? 1 : 0, &error, nullptr)) {
    m_op.targetText = name.data();
    m_op.target = m_targetDir;
    return true;
  }
  // A text ending in a separator names a folder: when it does not exist yet
  // but its parent does, the entries go into a new folder of that name, as
  // the user asked, instead of being refused as a bad path.
  const wchar_t sep = m_op.source ? vfs_fs_separator(m_op.source->fs) : L'/';
  wxString stem = typed;
  // At least one character stays, so "/" remains the root. "/tmp/new/" becomes "/tmp/new", and the
  // shorter length tells below that the text did end in a separator. The second try then yields
  // the folder "/tmp" and the name "new".
  while (stem.length() > 1 && (stem.Last() == '/' || stem.Last() == wxUniChar(sep)))
    stem.RemoveLast();
  if ((m_op.kind == FILEOP_COPY || m_op.kind == FILEOP_MOVE) && error == VFS_TARGET_BAD_PATH &&
      stem.length() < typed.length()) {
    int stemError = VFS_TARGET_BAD_PATH;
    if (vfs_dir_resolve_user_path(stem.wc_str(), &m_targetDir, m_op.source, name.data(),
                                  name.size(), 0, &stemError, nullptr) &&
        name[0]) {
      m_newFolder = name.data();
      m_op.targetText = m_newFolder;
      m_op.target = m_targetDir;
      return true;
    }
    // The text without its separator may fail for a more precise reason than a bad path; the user
    // is then shown that one.
    if (stemError != VFS_TARGET_BAD_PATH) error = stemError;
  }
  ErrorBox(this, Token(116, error));
  return false;
}

// Makes the folder noted by ResolveTarget and moves the target into it. Runs after ValidateTarget,
// so that a refused operation leaves no empty folder behind. With nothing noted it succeeds at
// once.
bool CFileSelectionPage::MakeNewTargetFolder() {
  if (m_newFolder.empty()) return true;
  vfs_fs* fs = m_targetDir ? m_targetDir->fs : nullptr;
  std::wstring path;
  wchar_t cursor[VFS_MAX_NAME];
  if (!fs || !vfs_path_join(&path, m_targetDir->path, m_newFolder.wc_str(), vfs_fs_separator(fs)) ||
      vfs_fs_is_dir(fs, path.c_str()) || !vfs_mkdir_path(fs, path.c_str(), -1) ||
      !vfs_dir_change(m_targetDir, m_newFolder.wc_str(), cursor, VFS_MAX_NAME, nullptr)) {
    // A file of that name is in the way, or the folder cannot be made.
    ErrorBox(this, Token(116, VFS_TARGET_BAD_PATH));
    return false;
  }
  // The name has become part of the target folder. Left in targetText, it would be applied a
  // second time, as the new name of the entry inside the folder.
  m_newFolder.clear();
  m_op.targetText.clear();
  m_op.target = m_targetDir;
  return true;
}

namespace {

// Whether the file system compares names exactly (the disk, stat-layout
// archives) or without regard to letter case (DOS-layout archives).
bool ExactNames(const vfs_fs* fs) { return !fs || fs->stat_layout != VFS_LAYOUT_DOS; }

wxString DirPath(const vfs_dir* dir, wxChar separator) {
  std::vector<wchar_t> buffer(VFS_MAX_PATH);
  if (!dir || !vfs_dir_full_path(dir, buffer.data(), buffer.size(), separator)) return wxString();
  return buffer.data();
}

wxString JoinPath(const wxString& folder, const wxString& name, wxChar separator) {
  // An empty name gives the folder itself: without a new name for the entry, the target path is
  // the path of the target folder.
  if (name.empty()) return folder;
  if (folder.empty() || folder.EndsWith(wxString(separator))) return folder + name;
  return folder + separator + name;
}

bool SamePath(const wxString& a, const wxString& b, bool exact, wxChar separator) {
  return vfs_path_compare(a.wc_str(), b.wc_str(), exact ? 1 : 0, separator) == 0;
}

// The entry's path followed by a separator starts the target path.
bool PathInside(const wxString& folder, const wxString& path, bool exact, wxChar separator) {
  // The added separator keeps "/a/bc" from counting as inside "/a/b", since it does not start with
  // "/a/b/". The folder itself is shorter than the prefix and not inside either; ValidateTarget
  // finds that case with SamePath.
  wxString prefix = folder.EndsWith(wxString(separator)) ? folder : folder + separator;
  if (path.length() < prefix.length()) return false;
  return SamePath(prefix, path.Left(prefix.length()), exact, separator);
}

}  // namespace

// The checks run from cheap to costly: first the paths alone, then the question about an existing
// archive, and last the reading of the whole selection. On false the user has been told or has
// declined, and the dialog can be corrected and confirmed again.
bool CFileSelectionPage::ValidateTarget() {
  const wxChar sep = m_op.separator;
  const wxString sourcePath = DirPath(m_op.source, sep);
  const wxString targetPath = JoinPath(DirPath(m_targetDir, sep), m_op.targetText, sep);
  // Names compare as the target's file system does: exactly on the disk.
  const bool exact = ExactNames(m_targetDir ? m_targetDir->fs : nullptr);
  const bool sameFs = m_op.source && m_targetDir && m_op.source->fs == m_targetDir->fs;
  if (m_op.kind == FILEOP_COPY || m_op.kind == FILEOP_MOVE || m_op.kind == FILEOP_RENAME) {
    // The top-level entries suffice, as what lies below them moves along with them. Copying the
    // folder "/a/b" to "/a/b/c" is refused with message 312; copying "/a/b" to "/a" without a new
    // name is refused with 311. Equal paths in different file systems are different places, hence
    // sameFs.
    for (int32_t i = vfs_tree_first(m_op.nodes); i >= 0; i = m_op.nodes->nodes[i].next_sibling) {
      wxString name = vfs_tree_name(m_op.nodes, i);
      wxString entryPath = JoinPath(sourcePath, name, sep);
      wxString target = m_op.kind == FILEOP_RENAME ? JoinPath(targetPath, name, sep) : targetPath;
      bool isDir = vfs_entry_is_dir(m_op.nodes->layout, &m_op.nodes->nodes[i]);
      if (sameFs && isDir && PathInside(entryPath, target, exact, sep)) {
        ErrorBox(this, ::GetMessageText(312));
        return false;
      }
      // The entry onto itself, or the folder into itself; a move of "a" to
      // "A" on the disk is a rename.
      if (sameFs && (SamePath(entryPath, target, exact, sep) ||
                     (m_op.targetText.empty() && SamePath(sourcePath, target, exact, sep)))) {
        ErrorBox(this, ::GetMessageText(311));
        return false;
      }
    }
  }
  if (m_op.kind == FILEOP_COMPRESS && !ValidateArchiveTarget()) return false;
  m_op.target = m_targetDir;
  // A move inside one file system renames: the selection stays as it is.
  if (m_op.kind == FILEOP_MOVE && MoveIsRename(m_op.source, m_targetDir)) return true;
  if (!m_op.nodes) return true;
  wxBusyCursor busy;
  vfs_tree* tree = vfs_dir_read_tree(m_op.source, m_op.nodes);
  if (!tree) {
    ErrorBox(this, wxString::Format(::GetMessageText(317), sourcePath));
    return false;
  }
  vfs_tree_totals totals{};
  vfs_tree_compute_totals(tree, &totals);
  m_op.totalBytes = totals.total_bytes;
  m_op.entryCount = totals.files + totals.directories;
  m_largestFile = totals.largest_file;
  // The old tree is freed after the new one has been read, not before: from an earlier OK
  // m_op.nodes may still point at it, and then it is the input of that reading.
  vfs_tree_free(&m_tree);
  m_tree = tree;
  m_op.nodes = m_tree;
  if (m_op.kind == FILEOP_COMPRESS) {
    if (m_op.archiveType == ARCHIVE_DSK) {
      // The capacity is in bytes: 733184 when dskCapacity is 1, otherwise 181248. The sum of the
      // files may reach it exactly.
      const uint64_t capacity = m_op.options.dskCapacity == 1 ? 0xB3000 : 0x2C400;
      if (m_op.totalBytes > capacity) {
        ErrorBox(this, wxString::Format(GetMessageText(342), FormatSize(capacity, 3, true)));
        return false;
      }
    }
    // The limit holds for a single file, not for the sum: two files of 3 GB pass, one of 5 GB does
    // not.
    if ((m_op.archiveType == ARCHIVE_ZIP || m_op.archiveType == ARCHIVE_ZIP_EXE) &&
        m_largestFile > 0xFFFFFFFFull) {
      ErrorBox(this, wxString::Format(GetMessageText(343), "4GB"));
      return false;
    }
  }
  return true;
}

// A path that cannot be looked up counts as free and needs no question. A folder of that name is
// refused outright, while an existing file is the user's decision, with Yes as the one answer that
// goes on.
bool CFileSelectionPage::ValidateArchiveTarget() {
  vfs_fs* fs = m_targetDir ? m_targetDir->fs : nullptr;
  std::wstring path;
  if (!fs ||
      !vfs_path_join(&path, m_targetDir->path, m_op.targetText.wc_str(), vfs_fs_separator(fs))) {
    ErrorBox(this, Token(116, VFS_TARGET_BAD_PATH));
    return false;
  }
  auto entry = std::make_unique<vfs_entry>();
  if (fs->type->stat(fs, path.c_str(), entry.get()) != 0) return true;
  if (vfs_entry_is_dir(fs->stat_layout, entry.get())) {
    ErrorBox(this, Token(116, 4));
    return false;
  }
  ConfirmRequest request;
  request.question = FormatOverwriteQuestion(fs->stat_layout, *entry);
  request.entryB = entry.get();
  request.layoutB = fs->stat_layout;
  request.nameB = JoinPath(DirPath(m_targetDir, m_op.separator), m_op.targetText, m_op.separator);
  return ShowConfirmDialog(this, request, nullptr) == wxID_YES;
}

// The steps build on one another: resolving sets the folder and name that the validation compares,
// and the new folder is made once the validation has passed. The history is written before the
// operation starts, so a target is remembered even if the run then fails.
int CFileSelectionPage::Apply() {
  if (m_target) {
    wxString typed = m_target->GetValue();
    typed.Trim(true).Trim(false);
    // An extension pattern in a move gives a rule for new names rather than a place. Resolving it
    // as a path would fail, so it goes to the operation as typed and the target checks are
    // skipped.
    if (m_op.kind == FILEOP_MOVE && sh_is_extension_pattern(typed.wc_str())) {
      m_op.targetText = typed;
    } else {
      wxBusyCursor busy;
      if (!ResolveTarget(typed)) return 0;
      if (!ValidateTarget()) return 0;
      if (!MakeNewTargetFolder()) return 0;
    }
    // The target goes to the top of the history.
    if (wxConfigBase* config = wxConfigBase::Get()) {
      wxArrayString items;
      // With A, B, C in the list and B typed, B, A, C is written: the typed target moves to the
      // front and its older copy is left out.
      items.Add(typed);
      for (unsigned i = 0; i < m_target->GetCount() && items.size() < kHistorySize; ++i)
        if (m_target->GetString(i) != typed) items.Add(m_target->GetString(i));
      for (size_t i = 0; i < items.size(); ++i)
        config->Write(wxString::Format("/Settings/UncHistory/%zu", i), items[i]);
      config->SetPath("/");
    }
  } else if (m_op.kind == FILEOP_DELETE) {
    m_op.target = nullptr;
  }
  // Without a callback the dialog just collects choices; it reports done and leaves the work to
  // the caller.
  if (!m_op.perform) return FILEOP_DONE;
  int result = m_op.perform(m_op, m_op.context);
  if (result == FILEOP_REFUSED) ErrorBox(this, GetStockText(25, false));
  return result;
}

// ---- CFileCompressPage -------------------------------------------------------

namespace {

// Indexed by archive type. The order must match the ARCHIVE_ values, the buttons of the radio box,
// whose selection is used as the type, and the driver table in CanPackType.
const char* const kTypePanels[ARCHIVE_TYPE_COUNT] = {
    "panel_compress_zip",  "panel_compress_zipexe", "panel_compress_iso", "panel_compress_isozip",
    "panel_compress_gzip", "panel_compress_tar",    "panel_compress_tgz", "panel_compress_bzip",
    "panel_compress_tbz",  "panel_compress_dsk",    "panel_compress_wcx"};

// Looks at the top level only, which is enough: a nested folder needs a folder above it.
bool TreeHasFolder(const vfs_tree* tree) {
  for (int32_t i = vfs_tree_first(tree); i >= 0; i = tree->nodes[i].next_sibling)
    if (vfs_entry_is_dir(tree->layout, &tree->nodes[i])) return true;
  return false;
}

// Whether this program can write archives of the type (a writer driver is
// registered).
bool CanPackType(int type) {
  // Types built from the same format share a driver: the self-extractor and the zipped image ask
  // for the ZIP driver, tgz for the gzip driver and tbz for the bzip driver.
  static const int rows[ARCHIVE_TYPE_COUNT] = {
      VFS_ROW_ZIP,  VFS_ROW_ZIP,  VFS_ROW_ISO,  VFS_ROW_ZIP, VFS_ROW_GZIP, VFS_ROW_TAR,
      VFS_ROW_GZIP, VFS_ROW_BZIP, VFS_ROW_BZIP, VFS_ROW_DSK, VFS_ROW_WCX};
  if (type < 0 || type >= ARCHIVE_TYPE_COUNT || rows[type] < 0) return false;
  const vfs_fs_type* driver = g_vfsDrivers[rows[type]].type;
  return driver && driver->open;
}

}  // namespace

bool CFileCompressPage::CreatePage(CFileDialog* dialog, const FileOperation& op,
                                   const wxString& xrcName) {
  // Both are taken from the caller's selection before the base page is made, because the choice of
  // type and so the extension of the shown target depend on them. A single file means one node in
  // the tree that is no folder.
  m_hasFolder = TreeHasFolder(op.nodes);
  m_single = op.nodes && op.nodes->count == 1 && !m_hasFolder;
  FileOperation own = op;
  if ((own.archiveType == ARCHIVE_GZ || own.archiveType == ARCHIVE_BZ2) && !m_single)
    own.archiveType = ARCHIVE_ZIP;
  if (own.archiveType < 0 || own.archiveType >= ARCHIVE_TYPE_COUNT) own.archiveType = ARCHIVE_ZIP;
  const wxString name = own.targetText;
  const wxString extension = GetArchiveTypeExtension(own.archiveType);
  if (!extension.empty()) own.targetText = name + "." + extension;
  if (!CFileSelectionPage::CreatePage(dialog, own, xrcName)) return false;
  // The path without its extension is kept, so that a change of type can put another one on:
  // "/home/a/docs.zip" leaves "/home/a/docs". The extra 1 is the dot.
  m_basePath = m_target ? m_target->GetValue() : wxString();
  if (!extension.empty() && m_basePath.EndsWith("." + extension))
    m_basePath.RemoveLast(extension.length() + 1);
  m_radio = FindXrcChild<wxRadioBox>(this, "radio");
  if (!m_radio) return false;
  m_radio->SetSelection(m_op.archiveType);
  // Every type panel is measured once, so that the page keeps its size
  // when the type changes.
  for (const char* panelName : kTypePanels) {
    wxPanel* probe = wxXmlResource::Get()->LoadPanel(this, panelName);
    if (!probe) continue;
    // Takes the larger width and the larger height separately, so the result can be bigger than
    // the biggest single panel.
    m_panelSize.IncTo(probe->GetBestSize());
    probe->Destroy();
  }
  m_radio->Bind(wxEVT_RADIOBOX, &CFileCompressPage::OnTypeChanged, this);
  ShowTypePanel(m_op.archiveType);
  return true;
}

void CFileCompressPage::ShowTypePanel(int type) {
  wxSizer* sizer = m_radio->GetContainingSizer();
  if (!sizer) return;
  Freeze();
  // Item 0 is the radio box and stays; what follows belongs to the former type. Remove detaches a
  // window without destroying it, and it deletes the item, so the window is fetched first and
  // destroyed afterwards.
  while (sizer->GetItemCount() > 1) {
    wxSizerItem* item = sizer->GetItem(1);
    wxWindow* window = item->GetWindow();
    sizer->Remove(1);
    if (window) window->Destroy();
  }
  // Both pointed into the panel just destroyed. The plug-in functions and UpdateOkButton take null
  // as a sign that no plug-in panel is shown.
  m_pluginChoice = nullptr;
  m_pluginExtension = nullptr;
  m_typePanel = wxXmlResource::Get()->LoadPanel(this, kTypePanels[type]);
  if (m_typePanel) {
    m_typePanel->SetMinSize(m_panelSize);
    sizer->Add(m_typePanel, 1, wxEXPAND);
    BindTypePanel(type);
  }
  Layout();
  // The validators have been set by BindTypePanel, so this fills the new controls from the options
  // in m_op.
  if (m_typePanel) m_typePanel->TransferDataToWindow();
  UpdateOkButton();
  Thaw();
}

void CFileCompressPage::BindTypePanel(int type) {
  // The validators keep pointers to these fields, so the values outlast the panel. Two types that
  // share a field, such as zipComment for ZIP and the self-extractor, therefore show the same text
  // after a change of type.
  FileOperationOptions& o = m_op.options;
  auto text = [this](const char* name) { return FindXrcChild<wxTextCtrl>(m_typePanel, name); };
  auto choice = [this](const char* name) { return FindXrcChild<wxChoice>(m_typePanel, name); };
  auto limit = [](wxTextCtrl* control, int length) {
    if (!control) return;
    control->SetMaxLength(static_cast<unsigned long>(length));
    control->SetToolTip(wxString::Format(_("Maximum length is %d"), length));
  };
  switch (type) {
    case ARCHIVE_ZIP: {
      if (wxTextCtrl* password = text("edit0")) {
        password->SetValidator(wxGenericValidator(&o.zipPassword));
        if (wxCheckBox* show = FindXrcChild<wxCheckBox>(m_typePanel, "password_check"))
          show->Bind(wxEVT_CHECKBOX, [password](wxCommandEvent& event) {
            SetPasswordMode(password, !event.IsChecked());
          });
      }
      if (wxTextCtrl* comment = text("edit1"))
        comment->SetValidator(wxGenericValidator(&o.zipComment));
      if (wxChoice* level = choice("combo"))
        level->SetValidator(wxGenericValidator(&o.zipCompression));
      break;
    }
    case ARCHIVE_ZIP_EXE:
      if (wxTextCtrl* comment = text("edit"))
        comment->SetValidator(wxGenericValidator(&o.zipComment));
      break;
    case ARCHIVE_ISO:
      limit(text("edit0"), 16);
      limit(text("edit2"), 2048);
      if (wxTextCtrl* label = text("edit0")) label->SetValidator(wxGenericValidator(&o.isoLabel));
      if (wxTextCtrl* creator = text("edit1"))
        creator->SetValidator(wxGenericValidator(&o.isoCreator));
      if (wxTextCtrl* comment = text("edit2"))
        comment->SetValidator(wxGenericValidator(&o.isoComment));
      if (wxChoice* names = choice("combo"))
        names->SetValidator(wxGenericValidator(&o.isoEncoding));
      BindIsoButtons();
      break;
    case ARCHIVE_ISO_ZIP:
      if (wxTextCtrl* comment = text("edit"))
        comment->SetValidator(wxGenericValidator(&o.isoComment));
      break;
    case ARCHIVE_DSK:
      if (wxChoice* capacity = choice("combo"))
        capacity->SetValidator(wxGenericValidator(&o.dskCapacity));
      break;
    case ARCHIVE_PLUGIN: BindPluginPanel(); break;
    default: break;
  }
}

void CFileCompressPage::BindIsoButtons() {
  // The program's pages for a burner and a mounting program; without a web
  // site there is nowhere to send the user, so the buttons are not shown.
  const wxString website = GetVersionString(VERSION_WEBSITE);
  const char* const pages[2] = {"%s/links/1/isoburn", "%s/links/1/isomount"};
  for (int i = 0; i < 2; ++i) {
    auto* download = FindXrcChild<CDownloadButton>(m_typePanel, i == 0 ? "download0" : "download1");
    if (!download) continue;
    if (website.empty())
      download->Hide();
    else
      download->SetURL(wxString::Format(pages[i], website));
  }
  // A chosen text file becomes the comment.
  auto* comment = FindXrcChild<wxTextCtrl>(m_typePanel, "edit2");
  if (auto* browse = FindXrcChild<wxFilePickerButton>(m_typePanel, "browse")) {
    browse->m_wildcard = GetFileFilter(3) + "|" + GetFileFilter(0);
    browse->Bind(wxEVT_FILEPICKER_CHANGED, [comment](wxFileDirPickerEvent& event) {
      if (!comment) return;
      if (!comment->LoadFile(event.GetPath()))
        MessageBoxPrintf(comment, wxOK | wxICON_ERROR, "%s",
                         wxString::Format(_("Cannot read %s"), event.GetPath()));
    });
  }
  // Mounting is the main window's command.
  if (wxWindow* mount = m_typePanel->FindWindow("mount"))
    mount->Bind(wxEVT_BUTTON, [](wxCommandEvent&) {
      // The command is posted rather than carried out here, so it is handled after the button's
      // own event has ended.
      PostCommandEvent(wxTheApp->GetTopWindow(), wxEVT_MENU, XRCID("disk_mount"));
    });
}

void CFileCompressPage::BindPluginPanel() {
  m_pluginChoice = FindXrcChild<wxChoice>(m_typePanel, "combo");
  m_pluginExtension = FindXrcChild<wxTextCtrl>(m_typePanel, "edit");
  wxWindow* preferences = m_typePanel->FindWindow(wxID_PREFERENCES);
  if (!m_pluginChoice || !m_pluginExtension) return;
  // Plug-ins that can only read archives are left out. The plug-in's pointer travels as the item's
  // client data, which spares a second list that would have to keep the same order.
  for (wcx_plugin* p = wcx_first_plugin(g_vfsPackerPlugins); p;
       p = wcx_next_plugin(g_vfsPackerPlugins, p))
    if (wcx_can_create(p)) m_pluginChoice->Append(wxString(wcx_plugin_file_name(p, false)), p);
  m_pluginChoice->Enable(m_pluginChoice->GetCount() > 0);
  if (m_pluginChoice->GetCount() > 0) m_pluginChoice->SetSelection(0);
  // Reads the member at the time of the call, not when it is bound, so once the panel is gone and
  // m_pluginChoice is null it answers with no plug-in.
  auto chosen = [this]() -> wcx_plugin* {
    const int i = m_pluginChoice ? m_pluginChoice->GetSelection() : wxNOT_FOUND;
    return i == wxNOT_FOUND ? nullptr : static_cast<wcx_plugin*>(m_pluginChoice->GetClientData(i));
  };
  m_pluginChoice->Bind(wxEVT_CHOICE, [this](wxCommandEvent&) { OnPluginChanged(); });
  // A typed extension is stored in the plug-in at once and shown in the target. An empty field
  // changes neither, so that clearing it to type another one does not lose the last extension;
  // TransferDataFromWindow refuses it if it is still empty at OK.
  m_pluginExtension->Bind(wxEVT_TEXT, [this, chosen](wxCommandEvent&) {
    const wxString text = m_pluginExtension->GetValue();
    wcx_plugin* plugin = chosen();
    if (text.empty() || !plugin) return;
    wcx_set_default_ext(plugin, text.ToStdWstring());
    SetTargetExtension(text);
  });
  m_pluginExtension->Bind(wxEVT_UPDATE_UI,
                          [chosen](wxUpdateUIEvent& e) { e.Enable(chosen() != nullptr); });
  if (preferences) {
    preferences->Bind(wxEVT_UPDATE_UI, [chosen](wxUpdateUIEvent& e) {
      e.Enable(chosen() && wcx_has_options(chosen()));
    });
    preferences->Bind(wxEVT_BUTTON, [this, chosen](wxCommandEvent&) {
      if (wcx_plugin* plugin = chosen()) wcx_configure(plugin, GetHandle());
    });
  }
  OnPluginChanged();
}

void CFileCompressPage::OnPluginChanged() {
  const int i = m_pluginChoice ? m_pluginChoice->GetSelection() : wxNOT_FOUND;
  if (i == wxNOT_FOUND || !m_pluginExtension) return;
  const auto* plugin = static_cast<wcx_plugin*>(m_pluginChoice->GetClientData(i));
  const wxString extension(wcx_get_default_ext(plugin));
  // Without an event, or the handler bound in BindPluginPanel would store the extension back into
  // the plug-in it has just come from.
  m_pluginExtension->ChangeValue(extension);
  SetTargetExtension(extension);
}

// A plug-in archive needs a chosen plug-in and an extension. On false the standard OK handling
// stops before EndModal, so Apply does not run and the dialog stays open.
bool CFileCompressPage::TransferDataFromWindow() {
  if (!CFileSelectionPage::TransferDataFromWindow()) return false;
  if (m_op.archiveType != ARCHIVE_PLUGIN) return true;
  const int i = m_pluginChoice ? m_pluginChoice->GetSelection() : wxNOT_FOUND;
  if (i == wxNOT_FOUND || !m_pluginExtension) return false;
  const wxString extension = m_pluginExtension->GetValue();
  if (extension.empty()) {
    ErrorBox(this, ::GetMessageText(350));
    m_pluginExtension->SetFocus();
    return false;
  }
  auto* plugin = static_cast<wcx_plugin*>(m_pluginChoice->GetClientData(i));
  wcx_set_default_ext(plugin, extension.ToStdWstring());
  m_op.options.packerPlugin = plugin;
  return true;
}

void CFileCompressPage::OnTypeChanged(wxCommandEvent& event) {
  // The panel shown goes back to the record before it is replaced.
  if (m_typePanel) m_typePanel->TransferDataFromWindow();
  // The type is set before the panel is shown, since ShowTypePanel ends in UpdateOkButton, which
  // reads it from the record.
  m_op.archiveType = event.GetSelection();
  ShowTypePanel(m_op.archiveType);
  const wxString extension = GetArchiveTypeExtension(m_op.archiveType);
  if (!extension.empty()) SetTargetExtension(extension);
}

// Swaps the extension and keeps the rest: "/tmp/docs.zip" with "iso" gives the base "/tmp/docs"
// and the text "/tmp/docs.iso". The characters 5 to 9, "docs", are then selected. An empty
// extension shows the bare base path.
void CFileCompressPage::SetTargetExtension(const wxString& extension) {
  if (!m_target) return;
  // A base path typed meanwhile loses the extension it shows.
  wxString typed = m_target->GetValue();
  for (int type = 0; type < ARCHIVE_TYPE_COUNT; ++type) {
    wxString known = GetArchiveTypeExtension(type);
    if (!known.empty() && typed.EndsWith("." + known)) {
      m_basePath = typed.Left(typed.length() - known.length() - 1);
      break;
    }
  }
  wxString text = extension.empty() ? m_basePath : m_basePath + "." + extension;
  m_target->SetValue(text);
  // The base name is selected for typing over it.
  long start = static_cast<long>(
      m_basePath.find_last_of("/\\") == wxString::npos ? 0 : m_basePath.find_last_of("/\\") + 1);
  m_target->SetSelection(start, static_cast<long>(m_basePath.length()));
}

// OK depends on a writer for the type and on the selection: gz and bz2 need a single file, and dsk
// is not offered when a folder is selected. ShowTypePanel calls this after the panel is bound, so
// that the choice of plug-in is already there to test.
void CFileCompressPage::UpdateOkButton() {
  const int type = m_op.archiveType;
  bool ok = CanPackType(type);
  if (type == ARCHIVE_GZ || type == ARCHIVE_BZ2) ok = ok && m_single;
  if (type == ARCHIVE_DSK) ok = ok && !m_hasFolder;
  // The self-extractor builder and the packer plug-ins write disk files
  // only; a plug-in must also have been chosen.
  if (type == ARCHIVE_ZIP_EXE || type == ARCHIVE_PLUGIN)
    ok = ok && m_op.target && m_op.target->fs &&
         m_op.target->fs->type == g_vfsDrivers[VFS_ROW_HOST].type;
  if (type == ARCHIVE_PLUGIN)
    ok = ok && m_pluginChoice && m_pluginChoice->GetSelection() != wxNOT_FOUND;
  if (wxWindow* button = m_dialog ? m_dialog->FindWindow(wxID_OK) : nullptr) button->Enable(ok);
}

// ---- CFileDeletePage ---------------------------------------------------------

bool CFileDeletePage::CreatePage(CFileDialog* dialog, const FileOperation& op,
                                 const wxString& xrcName) {
  if (!CFileSelectionPage::CreatePage(dialog, op, xrcName)) return false;
  m_radio = FindXrcChild<wxRadioBox>(this, "radio");
  COptions* options = GetOptions();
  m_method = options ? options->fileOperationWord : DELETE_TO_TRASH;
  const bool onDisk = op.source && vfs_fs_is_host(op.source->fs);
  // The trash belongs to the disk. Inside an archive the remembered choice falls back to the quick
  // deletion, and that radio button is disabled below.
  if (m_method == DELETE_TO_TRASH && !onDisk) m_method = DELETE_QUICK;
  // The value comes from the settings and becomes the selection of the radio box, so one outside
  // its range is replaced.
  if (m_method < 0 || m_method > DELETE_WIPE_EXTRA) m_method = DELETE_QUICK;
  if (m_radio) m_radio->Enable(DELETE_TO_TRASH, onDisk);
  return true;
}

bool CFileDeletePage::TransferDataToWindow() {
  if (m_radio) m_radio->SetSelection(m_method);
  return CFileSelectionPage::TransferDataToWindow();
}

bool CFileDeletePage::TransferDataFromWindow() {
  if (m_radio) m_method = m_radio->GetSelection();
  // The choice is kept in the options, from where CreatePage takes it as the preset of the next
  // delete dialog.
  if (COptions* options = GetOptions()) options->fileOperationWord = m_method;
  return CFileSelectionPage::TransferDataFromWindow();
}

// ---- RunFileOperationDialog --------------------------------------------------

int RunFileOperationDialog(wxWindow* parent, int kind, FileOperation& op) {
  wxString names;
  JoinFileNames(op.nodes ? op.nodes->layout : VFS_LAYOUT_STAT, op.nodes, &names, 100);
  size_t count = 0;
  // Counts the entries the user selected, not what lies inside their folders; the number picks the
  // singular or plural label.
  for (int32_t i = vfs_tree_first(op.nodes); i >= 0; i = op.nodes->nodes[i].next_sibling) ++count;
  CFileDialog dialog;
  // The titles go by the plain kinds, so a paste is mapped to copy or move here and, once the
  // dialog exists, in the operation itself.
  if (!dialog.Create(parent, kind == FILEOP_PASTE_COPY   ? FILEOP_COPY
                             : kind == FILEOP_PASTE_MOVE ? FILEOP_MOVE
                                                         : kind))
    return 0;
  const bool paste = kind == FILEOP_PASTE_COPY || kind == FILEOP_PASTE_MOVE;
  if (paste) {
    kind = kind == FILEOP_PASTE_COPY ? FILEOP_COPY : FILEOP_MOVE;
    op.kind = kind;
    op.fromPaste = true;
  }
  CFileSelectionPage* page = nullptr;
  const char* xrc = "panel_copy";
  if (kind == FILEOP_DELETE) {
    page = new CFileDeletePage;
    xrc = "panel_delete";
  } else if (kind == FILEOP_COMPRESS) {
    page = new CFileCompressPage;
    xrc = "panel_compress";
  } else {
    page = new CFileCopyPage;
  }
  if (!page->CreatePage(&dialog, op, xrc)) {
    // The dialog has not taken the page over with SetPage yet, and a page whose resource failed to
    // load has no parent window that would delete it.
    delete page;
    return 0;
  }
  dialog.SetPage(page);
  const char* art = kind == FILEOP_COMPRESS || kind == FILEOP_DECOMPRESS ? "zip"
                    : kind == FILEOP_DELETE                              ? wxART_DELETE
                                                                         : wxART_COPY;
  // See-through by alpha: the toolkit leaks what it makes of a masked
  // picture (helpers/imageutil.h).
  wxIcon icon = MakeUnmaskedIcon(wxArtProvider::GetIcon(art, "wxART_OTHER_C"));
  if (icon.IsOk()) dialog.SetIcon(icon);
  page->SetSelection(names, static_cast<int>(count), paste);
  COptions* options = GetOptions();
  int result;
  if (paste && options && !options->words[OPT_CONFIRM_PASTE]) {
    // The paste runs at once, without waiting for OK: the run shows the
    // dialog once its worker has started.
    result = page->Apply();
  } else {
    // ShowModal returns wxID_OK only after Apply has answered done, since EndModal holds the
    // dialog open otherwise. Closing it in another way counts as failed, and the caller's record
    // keeps its values.
    result = dialog.ShowModal() == wxID_OK ? FILEOP_DONE : FILEOP_FAILED;
  }
  if (result == FILEOP_DONE) {
    // The dialog's choices go back to the caller; the folders and the
    // selection stay the caller's.
    FileOperation& chosen = page->GetOperation();
    op.options = chosen.options;
    op.archiveType = chosen.archiveType;
    op.targetText = chosen.targetText;
    op.kind = chosen.kind;
    op.totalBytes = chosen.totalBytes;
    op.entryCount = chosen.entryCount;
    // A paste the user confirmed in its dialog: unchecking "Always show
    // this dialog" lets the next pastes run at once.
    if (paste && options && options->words[OPT_CONFIRM_PASTE])
      options->words[OPT_CONFIRM_PASTE] = page->GetAlwaysShow() ? 1 : 0;
  }
  // The dialog lives on this function's stack, so the caller's record must not keep a pointer to
  // it.
  op.dialog = nullptr;
  return result;
}
