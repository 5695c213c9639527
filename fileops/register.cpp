/*
 * Puts the file-operation dialogs and helpers behind the CFileOpServices interface, so that
 * callers can use them through the installed service object. Most overrides pass their arguments
 * on to a free function; a few add default arguments or reshape the result. RegisterFileOps
 * connects both ways into this code: it gives the archive layer a password callback and installs
 * the one service object. The callback asks directly on the main thread, goes through the active
 * run on another thread, and otherwise gives up with 0.
 */
#include "fileops/register.h"

#include "core/messages.h"
#include "core/services.h"
#include "fileops/filedialog.h"
#include "fileops/oprun.h"
#include "fileops/drivedialog.h"
#include "fileops/netdrives.h"
#include "fileops/password.h"
#include "fileops/properties.h"
#include "fileops/sfxdialogs.h"
#include "fileops/viewerproperties.h"
#include "core/fsclasses.h"
#include "core/fsprompts.h"
#include "core/module.h"
#include "filesystem/vfs_archive.h"

#include <cstdlib>
#include <cwchar>

#include <wx/app.h>
#include <wx/thread.h>

namespace {

class CFileOps : public CFileOpServices {
 public:
  int RunFileOperationDialog(wxWindow* parent, int kind, FileOperation& op) override {
    // The leading :: is needed: inside the class the plain name finds this override, which would
    // call itself without end.
    return ::RunFileOperationDialog(parent, kind, op);
  }
  int DispatchFileOperation(CFileSystemDir* folder, FileOperation& op) override {
    return ::DispatchFileOperation(folder, op);
  }
  bool UpdateExtractProgress(uint64_t done, uint64_t total, const wxString& source,
                             const wxString& target) override {
    // The slot belongs to the service object, so every progress call made through the service
    // works with the same one.
    return ::UpdateExtractProgress(m_extract, done, total, source, target);
  }
  bool PromptPassword(wxWindow* parent, wxString& password, bool confirm, const wxString& title,
                      const wxString& expected) override {
    return ::PromptPassword(parent, password, confirm, title, expected, nullptr, nullptr);
  }
  bool ShowProperties(wxWindow* parent, const wxString& fileName) override {
    return ShowPathPropertiesDialog(parent, fileName);
  }
  bool ShowItemProperties(wxWindow* parent, int fileKind, const vfs_entry& entry,
                          CFileSystemDir* folder, vfs_file* file, const wxIconBundle& icons,
                          vfs_entry* out) override {
    return ShowFilePropertiesDialog(parent, fileKind, entry, folder, file, icons, out);
  }
  void ShowVolumeProperties(wxWindow* parent, CFileSystemDir* folder, wxChar separator) override {
    ShowVolumePropertiesDialog(parent, folder, separator, wxIcon());
  }
  void ShowViewerProperties(wxViewerWindow* viewer, wxWindow* parent,
                            const wxArrayString& extra) override {
    ShowViewerPropertiesDialog(viewer, parent, extra);
  }
  void ShowImageProperties(wxViewerWindow* viewer, wxWindow* parent, const wxArrayString& extra,
                           CImagePropertiesOwner* owner) override {
    ShowImagePropertiesDialog(viewer, parent, extra, owner);
  }
  // Folds two results into one number: -1 when the dialog was cancelled or could not be made, 1 to
  // run the file, 0 to open it as an archive.
  int AskRunOrOpen(wxWindow* parent, const wxString& name) override {
    bool run = false;
    if (!AskRunOrOpenArchive(parent, name, run)) return -1;
    return run ? 1 : 0;
  }
  bool ChooseDrive(wxWindow* parent, wxString& path) override {
    return ShowDriveDialog(parent, path, nullptr, wxIcon());
  }
  bool PickDrive(wxWindow* parent, const wxString& title, const wxArrayString& filter,
                 wxString& root, const wxIcon& icon) override {
    return ShowPickDriveDialog(parent, title, filter, root, icon);
  }
  bool HasNetworkDrives() override { return NetworkFoldersAvailable(); }
  bool ConnectNetworkDrive(wxWindow* parent, wxString& folder) override {
    return ConnectNetworkFolder(parent, folder);
  }
  bool DisconnectNetworkDrive(wxWindow* parent) override { return DisconnectNetworkFolder(parent); }
  bool OpenNetworkPlace(wxWindow* parent, const wxString& address, wxString& folder) override {
    // A connection that succeeds but yields no folder counts as a failure, so true promises the
    // caller a folder to go to.
    return ConnectNetworkAddress(parent, address, folder) && !folder.empty();
  }

 private:
  ExtractProgressSlot m_extract;
};

// The archive drivers ask for the password of an encrypted member. On a
// worker of a file operation the question goes to the main thread through
// the run; elsewhere off the main thread nobody can be asked.
int PromptArchivePassword(const char*, const wchar_t* name, wchar_t** answer, void* parent) {
  // The lambda captures the arguments by reference, so when it runs through the active run it must
  // have finished before Ask returns.
  auto ask = [&]() -> int {
    wxString password;
    wxString title = GetMessageText(276) + " - " + wxString(name ? name : L"");
    wxWindow* window = static_cast<wxWindow*>(parent);
    if (!window) window = GetQuestionParent();
    if (!PromptPassword(window, password, false, title, wxString(), nullptr, nullptr)) return 0;
    std::wstring text = password.ToStdWstring();
    // Allocated with malloc to match the free used on the previous answer below. The extra element
    // holds the terminator: "abc" needs 4 wide characters, and wmemcpy copies all 4.
    auto* copy = static_cast<wchar_t*>(malloc((text.size() + 1) * sizeof(wchar_t)));
    if (!copy) return 0;
    wmemcpy(copy, text.c_str(), text.size() + 1);
    // The earlier answer is released only once the new copy exists, so a cancelled prompt or a
    // failed allocation leaves it untouched. On entry *answer must be null or come from malloc.
    free(*answer);
    *answer = copy;
    return 1;
  };
  if (wxThread::IsMain()) return ask();
  if (CFileOpRun* run = CFileOpRun::Active()) return run->Ask(ask, 0);
  return 0;
}

}  // namespace

// The service object is a function static because InstallService is given only its address: it is
// built on the first call and stays until the program exits.
void RegisterFileOps() {
  vfs_set_password_prompt(&PromptArchivePassword);
  static CFileOps services;
  InstallService<CFileOpServices>(&services);
}
