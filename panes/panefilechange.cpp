// Commands that create files and folders or change the selected entries:
// new folder, zero-filled file, touch, name case and file length, and the
// rename primitive. They work inside the pane's folder object, so they act
// alike on disk folders, in archives whose driver writes and on FTP sites;
// every failing entry gets its own box and the pass goes on.
#include <cerrno>
#include <cstring>
#include <memory>

#include <wx/utils.h>
#include <wx/xrc/xmlres.h>

#include "panes/fileselectiondialog.h"
#include "core/externalprogs.h"
#include "core/fsclasses.h"
#include "core/messages.h"
#include "core/module.h"
#include "core/options.h"
#include "core/services.h"
#include "core/smalldialogs.h"
#include "panes/commanddialogs.h"
#include "filesystem/vfs_file.h"
#include "filesystem/vfs_fs.h"
#include "filesystem/vfs_wxstream.h"
#include "filesystem/vfs_types.h"
#include "helpers/messagebox.h"
#include "helpers/stdpaths.h"
#include "panes/pane.h"
#include "panes/panecommands.h"

namespace {

// Kept for the run of the program, never stored.
wxString g_lastFolderName;
int64_t g_lastZeroSize = 2560;

void NewFolder(CPane* pane) {
  COVFileSystem* folder = pane->GetFolder();
  if (!folder) return;
  const wxString caption = wxString::Format(GetMessageText(257), pane->GetDisplayPath());
  wxString name = g_lastFolderName;
  if (!PromptNewFolderName(pane, caption, name)) return;
  g_lastFolderName = name;
  pane->PrepareFileOperation(false);
  if (folder->MakeDirectory(FolderItemPath(folder, name), -1)) {
    pane->SetPendingName(name);
  } else {
    ShowFileFailure(pane, 319, name, folder);
  }
  pane->RefreshDirtyPanes();
}

void NewZeroFilledFile(CPane* pane) {
  if (!pane->HasFolder()) return;
  wxString path = MakeFilePath(pane->GetFolder()->GetPath('/'), GetMessageText(187), wxString());
  int64_t size = g_lastZeroSize;
  if (!ShowMakeFileZeroDialog(pane, path, size)) return;
  if (!CreateZeroFilledFile(pane, path, size)) return;
  g_lastZeroSize = size;
  pane->PrepareFileOperation(false);
  pane->SetPendingName(wxFileName(path).GetFullName());
  pane->RefreshDirtyPanes();
}

void Touch(CPane* pane) {
  CPaneSelection selection(pane, 3, 4);
  if (selection.Empty()) return;
  int64_t time = static_cast<int64_t>(::time(nullptr));
  if (!ShowTouchDialog(pane, selection.Summary(), static_cast<int64_t>(selection.Count()), time))
    return;
  pane->PrepareFileOperation(false);
  wxArrayString names;
  for (size_t i = 0; i < selection.Count(); ++i) names.Add(selection.Name(i));
  TouchFiles(pane, names, pane->GetFolder(), time);
  pane->RefreshDirtyPanes();
}

void ChangeCase(CPane* pane) {
  CPaneSelection selection(pane, 3, 4);
  if (selection.Empty()) return;
  bool lower = false;
  if (!ShowCaseDialog(pane, selection.Summary(), static_cast<int64_t>(selection.Count()), lower))
    return;
  pane->PrepareFileOperation(false);
  wxArrayString names;
  for (size_t i = 0; i < selection.Count(); ++i) names.Add(selection.Name(i));
  ChangeNameCase(pane, names, pane->GetFolder(), !lower);
  pane->RefreshDirtyPanes();
}

void ChangeLength(CPane* pane) {
  CPaneSelection selection(pane, 3, 4);
  if (!selection.HasOnlyFiles()) return;
  int64_t length = static_cast<int64_t>(selection.Size(0));
  if (!ShowLengthDialog(pane, selection.Summary(), static_cast<int64_t>(selection.Count()), length))
    return;
  pane->PrepareFileOperation(false);
  wxArrayString names;
  for (size_t i = 0; i < selection.Count(); ++i)
    if (!selection.IsDir(i)) names.Add(selection.Name(i));
  ChangeFileLength(pane, names, pane->GetFolder(), static_cast<uint64_t>(length));
  pane->RefreshDirtyPanes();
}

// The external text editor of the options for "mkfile_text", when it is
// switched on and names a program; null for the internal form.
const ToolEntry* TextEditorTool(int id) {
  COptions* options = GetOptions();
  if (!options || id == XRCID("int_mkfile_text")) return nullptr;
  const ToolEntry* tool = &options->tools[TOOL_TEXT_EDITOR];
  return tool->enable && !tool->path.empty() ? tool : nullptr;
}

void NewTextFile(CPane* pane, int id) {
  if (const ToolEntry* tool = TextEditorTool(id)) {
    if (RunExternalTool(pane, *tool, nullptr, nullptr)) return;
    // The chosen editor did not start: said with its name, not as if no
    // editor were chosen.
    MessageBoxPrintf(pane, wxOK | wxICON_ERROR, GetMessageText(318), tool->path);
    return;
  }
  if (HasService<CEditorServices>()) {
    // A new text in the editor window, saved first into the pane's folder.
    const wxString folder = pane->IsDisk() ? pane->GetFolder()->GetPath('/') : wxString();
    Service<CEditorServices>().NewTextFile(folder, pane);
    return;
  }
  // Nothing here makes a text file: the user is told so, and the options
  // open at the tools page, where a text editor is chosen.
  MessageBoxPrintf(pane, wxOK | wxICON_INFORMATION, "%s",
                   _("No text editor is chosen to make a new text file: choose one under "
                     "\"Text (F4)\" among the external tools of the options."));
  Service<CSettingsServices>().SetOptionsPage(7);
  if (wxWindow* top = wxTheApp->GetTopWindow())
    wxQueueEvent(top, new wxCommandEvent(wxEVT_MENU, wxID_PREFERENCES));
}

}  // namespace

size_t TouchFiles(wxWindow* parent, const wxArrayString& names, CFileSystemDir* folder,
                  int64_t time) {
  // No time is ever turned into "now" here: a time the dialog could not
  // give is refused as a whole.
  if (!folder || time < 0) return 0;
  wxBusyCursor busy;
  size_t done = 0;
  for (const wxString& name : names) {
    if (folder->SetFileTime(FolderItemPath(folder, name), static_cast<vfs_time>(time)))
      ++done;
    else
      ShowFileFailure(parent, 336, name, folder);
  }
  return done;
}

size_t ChangeNameCase(wxWindow* parent, const wxArrayString& names, CFileSystemDir* folder,
                      bool upper) {
  if (!folder) return 0;
  wxBusyCursor busy;
  size_t done = 0;
  for (const wxString& name : names) {
    const wxString changed = upper ? name.Upper() : name.Lower();
    if (changed == name) continue;
    // The disk driver never renames over another entry: "readme" does not
    // become "README" while a file of that name exists.
    if (folder->Rename(FolderItemPath(folder, name), FolderItemPath(folder, changed)))
      ++done;
    else
      ShowFileFailure(parent, 337, name, folder);
  }
  return done;
}

size_t ChangeFileLength(wxWindow* parent, const wxArrayString& names, CFileSystemDir* folder,
                        uint64_t length) {
  if (!folder) return 0;
  wxBusyCursor busy;
  size_t opened = 0;
  for (const wxString& name : names) {
    std::unique_ptr<wxOutputStreamZ> stream(
        folder->OpenOutputStream(name, VFS_MODE_WRITE | VFS_MODE_EXISTING, false));
    if (!stream) {
      ShowFileFailure(parent, 338, name, folder);
      continue;
    }
    ++opened;
    vfs_file* file = stream->file;
    const bool set = file && file->ops->set_size && file->ops->set_size(file, length) == 0;
    const wxString system = set ? wxString() : folder->GetLastErrorText();
    const bool closed = stream->Close();
    if (!set || !closed)
      MessageBoxPrintf(parent, wxOK | wxICON_ERROR, "%s", FormatFileFailure(338, name, system));
  }
  return opened;
}

bool RenameEntry(wxWindow* parent, CFileSystemDir* folder, const wxString& oldPath,
                 const wxString& newPath) {
  if (folder && folder->Rename(oldPath, newPath)) return true;
  ShowFileFailure(parent, 334, oldPath, folder);
  return false;
}

bool CreateZeroFilledFile(wxWindow* parent, const wxString& path, int64_t size) {
  vfs_context* context = GetFileSystemContext();
  vfs_fs* disk = context ? context->root : nullptr;
  if (!disk || size < 0) {
    ShowFileFailure(parent, 319, path, nullptr);
    return false;
  }
  // The dialog's path field has asked before an existing file is replaced.
  std::unique_ptr<wxOutputStreamZ> stream(
      vfs_fs_open_output_stream(disk, path.wc_str(), VFS_MODE_WRITE | VFS_MODE_CREATE, false));
  bool ok = false;
  wxString system;
  if (stream) {
    vfs_file* file = stream->file;
    ok = file && file->ops->set_size && file->ops->set_size(file, static_cast<uint64_t>(size)) == 0;
    if (!ok) {
      system = strerror(errno);
      // The older file stays as it was.
      if (file) vfs_file_abandon(file);
    }
    if (!stream->Close()) ok = false;
  } else {
    system = strerror(errno);
  }
  if (!ok)
    MessageBoxPrintf(parent, wxOK | wxICON_ERROR, "%s", FormatFileFailure(319, path, system));
  return ok;
}

void BindFileChangeCommands(CPane* pane) {
  pane->Bind(
      wxEVT_MENU, [pane](wxCommandEvent&) { NewFolder(pane); }, XRCID("mkdir"));
  pane->Bind(
      wxEVT_MENU, [pane](wxCommandEvent&) { NewZeroFilledFile(pane); }, XRCID("mkfile_zero"));
  pane->Bind(
      wxEVT_MENU, [pane](wxCommandEvent&) { Touch(pane); }, XRCID("touch"));
  pane->Bind(
      wxEVT_MENU, [pane](wxCommandEvent&) { ChangeCase(pane); }, XRCID("change_case"));
  pane->Bind(
      wxEVT_MENU, [pane](wxCommandEvent&) { ChangeLength(pane); }, XRCID("change_len"));
  for (const char* name : {"mkfile_text", "int_mkfile_text"}) {
    const int id = XRCID(name);
    pane->Bind(
        wxEVT_MENU, [pane, id](wxCommandEvent&) { NewTextFile(pane, id); }, id);
    // Always on: without an editor to make the file the command says so.
    pane->Bind(
        wxEVT_UPDATE_UI, [](wxUpdateUIEvent& event) { event.Enable(true); }, id);
  }
  for (const char* name : {"mkdir", "mkfile_zero"}) {
    pane->Bind(
        wxEVT_UPDATE_UI,
        [pane](wxUpdateUIEvent& event) {
          event.Enable(pane->IsReadable() && pane->IsShownOnScreen() && pane->IsWritable());
        },
        XRCID(name));
  }
  for (const char* name : {"touch", "change_case"}) {
    pane->Bind(
        wxEVT_UPDATE_UI,
        [pane](wxUpdateUIEvent& event) {
          event.Enable(pane->IsReadable() && pane->IsWritable() && pane->HasSelection());
        },
        XRCID(name));
  }
  pane->Bind(
      wxEVT_UPDATE_UI,
      [pane](wxUpdateUIEvent& event) {
        event.Enable(pane->IsReadable() && pane->IsWritable() &&
                     CPaneSelection(pane, 3, 4).HasOnlyFiles());
      },
      XRCID("change_len"));
}
