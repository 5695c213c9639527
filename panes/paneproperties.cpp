// The properties of the item under the cursor (Alt+Enter) and of the pane's
// volume (Ctrl+L), the drive chooser (Alt+F1/F2, a click on the caption),
// the mount list (Ctrl+M), eject (Ctrl+J), the volume label and the user
// menu (F12). The dialog hands back an edited copy of the entry; the
// pane applies what changed (name, permissions or attributes, group,
// modification time) through the folder object, so it works alike on the
// disk and in archives whose driver writes.
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <wx/artprov.h>
#include <wx/filefn.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/iconbndl.h>
#include <wx/xrc/xmlres.h>

#include "core/drivefolders.h"
#include "core/drives.h"
#include "core/eject.h"
#include "core/favorites.h"
#include "core/filters.h"
#include "core/imagedrives.h"
#include "core/fsclasses.h"
#include "core/module.h"
#include "core/icons.h"
#include "core/messages.h"
#include "core/services.h"
#include "core/smalldialogs.h"
#include "core/usermenu.h"
#include "filesystem/vfs_entry.h"
#include "helpers/messagebox.h"
#include "helpers/nativename.h"
#include "helpers/stdpaths.h"
#include "panes/pane.h"
#include "panes/panecommands.h"

namespace {

// The ".." row stands for the pane's folder itself: the folder is looked up
// in its parent (at the root of an archive, the archive file in the folder
// that holds it). False when there is no parent or the name is not found
// there; the ".." row is then shown as it is.
bool ResolveParentEntry(CFileSystemDir* folder, COVFileSystem& parent, vfs_entry& entry) {
  wxString path = folder->GetPath('/');
  while (path.length() > 1 && path.EndsWith("/")) path.RemoveLast();
  const int slash = path.Find('/', true);
  if (slash == wxNOT_FOUND) return false;
  const wxString name = path.Mid(static_cast<size_t>(slash) + 1);
  const wxString above = slash == 0 ? wxString("/") : path.Left(static_cast<size_t>(slash));
  if (name.empty() || !parent.OpenUserPath(above, nullptr, false)) return false;
  return parent.StatItem(name, &entry);
}

wxIconBundle ItemIcons(CFileSystemDir* folder, const vfs_entry& entry, uint32_t layout) {
  wxIconBundle icons;
  const bool isFolder = vfs_entry_is_dir(layout, &entry);
  for (const wxSize& size : {GetLargeIconSize(), wxSize(16, 16)}) {
    wxIcon icon;
    if (!folder->IsOnDisk() ||
        !LoadFileIcon(folder->MakeItemPath(entry.name, true, '/'), icon, size, -1))
      icon = wxArtProvider::GetIcon(isFolder ? wxART_FOLDER : wxART_NORMAL_FILE, wxART_OTHER, size);
    if (icon.IsOk()) icons.AddIcon(icon);
  }
  return icons;
}

// Gives the disk item the group; false with errno set when it cannot.
bool SetDiskItemGroup(CFileSystemDir* folder, const wxString& name, uint32_t gid) {
  const std::string native = Native(folder->MakeItemPath(name.wc_str(), true, '/'));
  return chown(native.c_str(), static_cast<uid_t>(-1), static_cast<gid_t>(gid)) == 0;
}

void ReportChangeFailure(CPane* pane, const wxString& format, const wxString& name, int error) {
  MessageBoxPrintf(pane, wxOK | wxICON_ERROR, "%s:\n%s", wxString::Format(format, name),
                   wxString::FromUTF8(strerror(error)));
}

// Applies what the dialog changed; each failure is reported where it
// happens. True when everything was done.
bool ApplyItemChanges(CPane* pane, CFileSystemDir* folder, const vfs_entry& before,
                      const vfs_entry& after, bool isCurrentRow) {
  const uint32_t layout = folder->UsesStatLayout() ? VFS_LAYOUT_STAT : VFS_LAYOUT_DOS;
  const bool stat = layout == VFS_LAYOUT_STAT;
  bool ok = true;
  wxString name = before.name;
  const wxString newName = after.name;
  pane->PrepareFileOperation(false);
  if (newName != name) {
    bool renamed;
    if (isCurrentRow) {
      renamed = pane->RenameCurrent(newName);
    } else {
      // The pane's own folder (its ".." row): the pane follows it.
      renamed =
          RenameEntry(pane, folder, FolderItemPath(folder, name), FolderItemPath(folder, newName));
      if (renamed) {
        bool showErrors = true;
        pane->GoToDirectory(folder->MakeItemPath(newName.wc_str(), true, '/'), &showErrors);
      }
    }
    if (!renamed) return false;
    name = newName;
  }
  const wxString path = FolderItemPath(folder, name);
  if (stat
          ? after.st.mode != before.st.mode
          : (after.dos.attrib & ~VFS_ATTR_DIRECTORY) != (before.dos.attrib & ~VFS_ATTR_DIRECTORY)) {
    errno = 0;
    const uint32_t value = stat ? after.st.mode : (after.dos.attrib & ~VFS_ATTR_DIRECTORY);
    if (!folder->SetAttributes(path, value)) {
      ReportChangeFailure(pane, _("Failed to change the permissions of %s"), name,
                          errno ? errno : EPERM);
      ok = false;
    }
  }
  if (stat && after.st.gid != before.st.gid) {
    if (!folder->IsOnDisk() || !SetDiskItemGroup(folder, name, after.st.gid)) {
      ReportChangeFailure(pane, _("Failed to change the group of %s"), name,
                          folder->IsOnDisk() ? errno : ENOTSUP);
      ok = false;
    }
  }
  const vfs_time oldTime = stat ? before.st.mtime : before.dos.time_write;
  const vfs_time newTime = stat ? after.st.mtime : after.dos.time_write;
  if (newTime != oldTime) {
    wxArrayString names;
    names.Add(name);
    if (TouchFiles(pane, names, folder, static_cast<int64_t>(newTime)) != 1) ok = false;
  }
  pane->RefreshDirtyPanes();
  return ok;
}

void ShowCurrentItemProperties(CPane* pane) {
  COVFileSystem* folder = nullptr;
  PaneFileRecord* record = pane->GetCurrentRecord(&folder);
  if (!record || !folder) return;
  const uint32_t layout = folder->UsesStatLayout() ? VFS_LAYOUT_STAT : VFS_LAYOUT_DOS;
  COVFileSystem parent;
  vfs_entry entry = record->entry;
  CFileSystemDir* shownFolder = folder;
  bool isCurrentRow = true;
  int kind = -1;
  vfs_file* file = nullptr;
  if (wcscmp(record->entry.name, L"..") == 0) {
    if (ResolveParentEntry(folder, parent, entry)) {
      shownFolder = &parent;
      isCurrentRow = false;
    }
  } else if (FileItem::OpenLocal(record, folder, true)) {
    kind = record->file_kind;
    file = record->local_file;
  } else {
    kind = record->file_kind;
  }
  if (isCurrentRow && wcscmp(entry.name, L"..") == 0) kind = -1;
  const uint32_t shownLayout = shownFolder->UsesStatLayout() ? VFS_LAYOUT_STAT : VFS_LAYOUT_DOS;
  (void)layout;
  const wxIconBundle icons = ItemIcons(shownFolder, entry, shownLayout);
  vfs_entry edited{};
  if (!Service<CFileOpServices>().ShowItemProperties(pane, kind, entry, shownFolder, file, icons,
                                                     &edited))
    return;
  // The file opened for the kind test would keep the old name busy.
  if (isCurrentRow) FileItem::Reset(record);
  if (isCurrentRow && wcscmp(entry.name, L"..") == 0) return;
  ApplyItemChanges(pane, shownFolder, entry, edited, isCurrentRow);
}

void ShowVolumeProperties(CPane* pane) {
  if (!pane->HasFolder()) return;
  Service<CFileOpServices>().ShowVolumeProperties(pane, pane->GetFolder(),
                                                  GetPathSeparatorOption());
}

// A volume chosen from the list opens the folder this pane last showed on
// it; a typed folder opens as it is.
void ChooseDrive(CPane* pane) {
  wxString path = pane->GetDirectoryPath();
  if (!Service<CFileOpServices>().ChooseDrive(pane, path)) return;
  bool isVolume = false;
  for (const DriveInfo& drive : GetDrives()) {
    wxString root = drive.root;
    while (root.length() > 1 && root.EndsWith("/")) root.RemoveLast();
    if (root == path) isVolume = true;
  }
  wxFileName remembered;
  if (isVolume)
    if (wxOrviskModule* module = GetModule())
      if (LookupWorkDir(module->GetWorkDirs(), path, remembered)) path = remembered.GetFullPath();
  while (path.length() > 1 && path.Last() == '/') path.RemoveLast();
  bool showErrors = true;
  pane->GoToDirectory(path, &showErrors);
}

// The mount list, with the file under the cursor of a disk pane offered as
// the image to mount; opening a mounted image's drive shows its root here.
void MountImage(CPane* pane) {
  wxString image, folder = wxGetCwd();
  if (pane->IsDisk() && pane->HasFolder()) {
    folder = pane->GetDirectoryPath();
    wxString path;
    if (pane->GetCurrentItemPath(path, true, '/') && wxFileName::FileExists(path)) image = path;
  }
  wxString drive;
  if (!Service<CSettingsServices>().ShowMountDialog(pane, image, drive, folder)) return;
  bool showErrors = true;
  pane->GoToDirectory(drive, &showErrors);
}

// Whether the path lies on the volume mounted at root.
bool IsOnVolume(const wxString& path, const wxString& root) {
  if (root == "/") return path.StartsWith("/");
  return path == root || path.StartsWith(root + "/");
}

// The drives a user can eject: a disc with a medium, a USB device, or an
// image mounted as a drive of the program; never a network share.
bool IsEjectable(const DriveInfo& drive) {
  const unsigned flags = drive.flags;
  if (!(flags & DRIVE_PRESENT) || (flags & DRIVE_NETWORK)) return false;
  return ((flags & DRIVE_OPTICAL) && (flags & DRIVE_READY)) || (flags & (DRIVE_IMAGE | DRIVE_USB));
}

// Ctrl+J: the user picks one of the ejectable drives (the pane's own
// preselected); a pane showing that drive first goes to the home folder,
// so that nothing of the program holds the volume; an image drive is
// unmounted and leaves the mount list's entry without its drive, another
// device is ejected by the desktop's volume monitor.
void EjectPaneDrive(CPane* pane) {
  wxArrayString roots;
  std::vector<DriveInfo> offered;
  {
    wxBusyCursor busy;
    for (const DriveInfo& drive : GetDrives())
      if (IsEjectable(drive)) {
        roots.Add(drive.root);
        offered.push_back(drive);
      }
  }
  if (roots.empty()) {
    MessageBoxPrintf(pane, wxOK | wxICON_INFORMATION, "%s", GetMessageText(325));
    return;
  }
  wxString root = pane->HasFolder() ? pane->GetDirectoryPath() : wxString();
  const wxIcon icon = wxArtProvider::GetIcon("eject", "wxART_OTHER_C");
  if (!Service<CFileOpServices>().PickDrive(pane, GetMessageText(35), roots, root, icon)) return;
  const DriveInfo* chosen = nullptr;
  for (const DriveInfo& drive : offered)
    if (drive.root == root) chosen = &drive;
  if (!chosen) return;
  if (pane->HasFolder() && IsOnVolume(pane->GetDirectoryPath(), chosen->root)) {
    bool showErrors = true;
    pane->GoToDirectory(wxGetHomeDir(), &showErrors);
  }
  const bool image = (chosen->flags & DRIVE_IMAGE) != 0;
  const wxChar letter = DriveLetterOf(chosen->slot);
  bool ejected;
  {
    wxBusyCursor busy;
    ejected = EjectDrive(chosen->root);
  }
  if (!ejected) {
    wxString named = chosen->root;
    if (!named.EndsWith("/")) named += "/";
    MessageBoxPrintf(pane, wxOK | wxICON_ERROR, GetMessageText(324), named);
    return;
  }
  if (image && letter)
    if (wxOrviskModule* module = GetModule()) ForgetMountedDrive(module->GetConfig(), letter);
}

// The volume holding the path: the drive with the longest mount point above
// it; false when none does.
bool FindVolume(const wxString& path, DriveInfo& found) {
  bool any = false;
  for (const DriveInfo& drive : GetDrives())
    if (!(drive.flags & DRIVE_IMAGE) && IsOnVolume(path, drive.root) &&
        (!any || drive.root.length() > found.root.length())) {
      found = drive;
      any = true;
    }
  return any;
}

// "disk_label": the new label of the pane's volume, asked with its present
// one, is given by the desktop's disk service.
void ChangeDiskLabel(CPane* pane) {
  if (!pane->IsDisk() || !pane->HasFolder()) return;
  DriveInfo volume;
  // Only a disk volume has a label: a share of another computer, or a
  // folder whose volume is not known, is said so before anything is asked.
  const bool found = FindVolume(pane->GetDirectoryPath(), volume);
  if (!found || (volume.flags & DRIVE_NETWORK)) {
    const wxString reason =
        found ? wxString::Format(_("%s is a network share, not a disk volume."), volume.root)
              : wxString::Format(_("No disk volume holds %s."), pane->GetDirectoryPath());
    MessageBoxPrintf(pane, wxOK | wxICON_ERROR, "%s", GetMessageText(326) + ":\n" + reason);
    return;
  }
  wxString label;
  pane->GetFolder()->GetVolumeLabel(label, false);
  if (!PromptText(pane, GetMessageText(256) + ":", label)) return;
  wxString reason;
  bool done;
  {
    wxBusyCursor busy;
    done = SetVolumeLabel(volume.root, label, &reason);
  }
  if (!done)
    MessageBoxPrintf(pane, wxOK | wxICON_ERROR, "%s",
                     GetMessageText(326) + (reason.empty() ? wxString() : ":\n" + reason));
}

// The pane's side of a user menu: its disk folder and the item under its
// cursor (both empty elsewhere: an entry's program could not reach them).
UserMenuContext PaneUserMenuContext(const CPane* pane) {
  UserMenuContext context;
  if (!pane->GetFolderAndFile(context.folder, context.selection)) return UserMenuContext();
  if (context.selection == "..") context.selection.clear();
  return context;
}

// F12: the user menu of the pane's folder, the "usermenu.xml" there when the
// folder is on the disk and holds one, else the program's own; the entries
// run for the folder and the item under the cursor. The folder's own menu
// came with the folder, not from the user: its entries ask first.
void ShowPaneUserMenu(CPane* pane) {
  UserMenuContext context = PaneUserMenuContext(pane);
  wxString file;
  if (!context.folder.empty()) {
    const wxString local = MakeFilePath(context.folder, kUserMenuFileName, wxString());
    if (wxFileName::FileExists(local)) {
      file = local;
      context.fromFolder = true;
    }
  }
  Service<CSettingsServices>().ShowUserMenu(pane, file, context);
}

// Shift+F12: a user-menu file the user picks, or names anew (the dialog
// then starts it empty), shown for the pane's folder and item.
void ShowChosenUserMenu(CPane* pane) {
  const UserMenuContext context = PaneUserMenuContext(pane);
  const wxString start = context.folder.empty() ? wxGetHomeDir() : context.folder;
  wxString file = MakeFilePath(start, kUserMenuFileName, wxString());
  // The XML files first (the user-menu files' own kind), then all files.
  const int kinds[] = {GetFileFilterIndex("xml"), 0};
  int kind = kinds[0];
  if (!ShowFileDialog(pane, kinds, 2, file, kind, _("Open User Menu File"), wxFD_SAVE)) return;
  Service<CSettingsServices>().ShowUserMenu(pane, file, context);
}

// Alt+F10: the folder chooser, starting at the pane's folder; the chosen
// folder opens in the pane.
void ChooseFolderForPane(CPane* pane) {
  if (!pane->IsDisk()) return;
  wxFileName folder = MakeFolderFileName(pane->GetFolder()->GetPath('/'));
  if (ChooseFolder(pane, folder, wxString())) pane->OpenChosenFolder(folder.GetFullPath());
}

// Shift+F10: the network folder chooser (the desktop's chooser, whose other
// locations hold the network's shares); the chosen folder opens in the pane.
void ChooseNetworkFolderForPane(CPane* pane) {
  wxFileName folder =
      MakeFolderFileName(pane->IsDisk() ? pane->GetFolder()->GetPath('/') : wxGetHomeDir());
  if (ChooseNetworkFolder(pane, folder)) pane->OpenChosenFolder(folder.GetFullPath());
}

}  // namespace

void BindPropertiesCommands(CPane* pane) {
  pane->Bind(
      wxEVT_MENU, [pane](wxCommandEvent&) { ChooseFolderForPane(pane); }, XRCID("cmd_tree"));
  pane->Bind(
      wxEVT_UPDATE_UI,
      [pane](wxUpdateUIEvent& event) {
        event.Enable(pane->IsReadable() && pane->IsShownOnScreen() && pane->IsDisk());
      },
      XRCID("cmd_tree"));
  pane->Bind(
      wxEVT_MENU, [pane](wxCommandEvent&) { ChooseNetworkFolderForPane(pane); },
      XRCID("network_nethood"));
  pane->Bind(
      wxEVT_UPDATE_UI, [](wxUpdateUIEvent& event) { event.Enable(true); },
      XRCID("network_nethood"));
  pane->Bind(
      wxEVT_MENU, [pane](wxCommandEvent&) { ShowCurrentItemProperties(pane); }, wxID_PROPERTIES);
  pane->Bind(
      wxEVT_UPDATE_UI,
      [pane](wxUpdateUIEvent& event) {
        event.Enable(pane->IsReadable() && pane->GetCurrentRow() >= 0);
      },
      wxID_PROPERTIES);
  pane->Bind(
      wxEVT_MENU, [pane](wxCommandEvent&) { ShowVolumeProperties(pane); }, XRCID("pane_info"));
  pane->Bind(
      wxEVT_UPDATE_UI, [pane](wxUpdateUIEvent& event) { event.Enable(pane->IsReadable()); },
      XRCID("pane_info"));
  pane->Bind(
      wxEVT_MENU, [pane](wxCommandEvent&) { ChooseDrive(pane); }, XRCID("pane_drive"));
  pane->Bind(
      wxEVT_MENU, [pane](wxCommandEvent&) { MountImage(pane); }, XRCID("disk_mount"));
  pane->Bind(
      wxEVT_MENU, [pane](wxCommandEvent&) { EjectPaneDrive(pane); }, XRCID("disk_eject"));
  // Ctrl+D: the folder the pane shows becomes a favourite, after the user
  // has named it in the favourite's dialog.
  pane->Bind(
      wxEVT_MENU,
      [pane](wxCommandEvent&) {
        if (pane->HasFolder()) AddFavorite(pane, pane->GetDirectoryPath());
      },
      XRCID("fav_add"));
  pane->Bind(
      wxEVT_MENU, [pane](wxCommandEvent&) { ShowPaneUserMenu(pane); }, XRCID("usermenu"));
  pane->Bind(
      wxEVT_MENU, [pane](wxCommandEvent&) { ShowChosenUserMenu(pane); }, XRCID("usermenu_new"));
  pane->Bind(
      wxEVT_UPDATE_UI, [](wxUpdateUIEvent& event) { event.Enable(true); }, XRCID("usermenu_new"));
  pane->Bind(
      wxEVT_MENU, [pane](wxCommandEvent&) { ChangeDiskLabel(pane); }, XRCID("disk_label"));
  pane->Bind(
      wxEVT_UPDATE_UI,
      [pane](wxUpdateUIEvent& event) {
        event.Enable(pane->IsDisk() && pane->IsReadable() && pane->IsWritable());
      },
      XRCID("disk_label"));
}
