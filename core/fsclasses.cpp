// Owning holders of file-system records and the pane's folder object.
#include "core/fsclasses.h"

#include <sys/statvfs.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "filesystem/enabled_drivers.h"
#include "filesystem/vfs.h"
#include "helpers/encoding.h"
#include "helpers/stdpaths.h"
#include "helpers/stocktext.h"
#include "platform/fsname.h"

namespace {

// Borrowed from whoever sets it and never released here. While it is null, OpenPath, OpenRoot and
// OpenFileNameStream fail.
vfs_context* g_context = nullptr;
wxChar g_separator = '/';

wxString from_buffer(const std::vector<wchar_t>& buffer) { return wxString(buffer.data()); }

// Follows the parent links from chain outwards. The innermost file system, chain itself, counts as
// part of the chain.
bool is_in_chain(const vfs_fs* fs, const vfs_fs* chain) {
  for (const vfs_fs* f = chain; f; f = f->parent)
    if (f == fs) return true;
  return false;
}

std::string native_of(const wxString& path) { return pvx_name_to_native(path.wc_str()); }

bool host_exists(const wxString& path) { return vfs_host_exists(path.wc_str()) != 0; }

// The driver's own answer for this instance comes first; without the slot, or when it gives -1 or
// an empty text, the driver's fixed name is used.
wxString type_name_of(vfs_fs* fs) {
  std::vector<wchar_t> buffer(VFS_MAX_PATH);
  // The slot gives the name's length (0 or more), -1 when it has none.
  if (fs->type->get_type_name && fs->type->get_type_name(fs, buffer.data(), buffer.size()) >= 0 &&
      buffer[0])
    return from_buffer(buffer);
  return fs->type->name ? wxString(fs->type->name) : wxString();
}

}  // namespace

void SetFileSystemContext(vfs_context* context) { g_context = context; }
vfs_context* GetFileSystemContext() { return g_context; }
// Zero selects '/', so the option is never 0 and MakeItemPath can take a 0 argument to mean "use
// the option".
void SetPathSeparatorOption(wxChar separator) { g_separator = separator ? separator : '/'; }
wxChar GetPathSeparatorOption() { return g_separator; }

// ---- holders ---------------------------------------------------------------------

void CFileSystem::Close() {
  if (m_fs) m_fs->type->release(&m_fs);
  m_fs = nullptr;
}

void CFSFile::Close() {
  if (m_file) m_file->ops->close(&m_file);
  m_file = nullptr;
}

// ---- directory handle ----------------------------------------------------------

CFileSystemDir::~CFileSystemDir() { CloseHandle(); }

vfs_fs* CFileSystemDir::GetFs() const { return m_dir ? m_dir->fs : nullptr; }

void CFileSystemDir::CloseHandle() { vfs_dir_close(&m_dir); }

// Takes ownership of dir and closes the handle held so far. Passing the handle already held
// changes nothing, since closing it would leave m_dir dangling; passing null just empties the
// object.
void CFileSystemDir::SetHandle(vfs_dir* dir) {
  if (m_dir && m_dir != dir) vfs_dir_close(&m_dir);
  if (m_dir != dir) m_unreachable = false;  // a freshly opened folder
  m_dir = dir;
}

// Moves the file system out of the holder into a new handle at its root. The new handle is made
// before anything else changes, so on failure the holder keeps its file system and this object its
// folder.
bool CFileSystemDir::AdoptFs(CFileSystem& holder) {
  if (!holder.m_fs) return false;
  vfs_dir* dir = vfs_dir_new(holder.m_fs, L"");
  if (!dir) return false;  // the holder releases the file system
  vfs_fs* fs = holder.m_fs;
  // From here the handle owns the file system; a holder that still pointed to it would release it
  // a second time.
  holder.m_fs = nullptr;
  vfs_dir* old = m_dir;
  m_dir = dir;
  // The handle it replaces is not left to leak. When the new file system
  // was opened inside it, the old handle's references now hold the new
  // chain together, so only the handle record goes.
  if (old && is_in_chain(old->fs, fs))
    vfs_dir_forget(&old);
  else
    vfs_dir_close(&old);
  return true;
}

wxString CFileSystemDir::GetPath(wxChar separator) const {
  if (!m_dir) return wxString();
  std::vector<wchar_t> buffer(VFS_MAX_PATH);
  if (!vfs_dir_full_path(m_dir, buffer.data(), buffer.size(), separator)) return wxString();
  return from_buffer(buffer);
}

uint32_t CFileSystemDir::UsesStatLayout() const { return m_dir ? m_dir->fs->stat_layout : 0; }

int CFileSystemDir::GetFsType() const {
  return m_dir ? IndexOfDriver(m_dir->fs->type) : VFS_DRIVER_COUNT;
}

// Needs an open folder. The root of an archive is not a top, because its file system has a parent.
bool CFileSystemDir::IsTop() const {
  vfs_fs* fs = m_dir->fs;
  if (fs->parent) return false;
  // The machine's disk is rooted at "/": that is its top.
  if (fs->context && fs == fs->context->root)
    return m_dir->path[0] == 0 || wcscmp(m_dir->path, L"/") == 0;
  return m_dir->path[0] == 0;
}

wxString CFileSystemDir::GetRelativePath() const {
  return m_dir ? wxString(m_dir->path) : wxString();
}

wxString CFileSystemDir::GetFsRootPath() const { return wxString(m_dir->fs->root_path); }

// With full the path includes the enclosing file systems, otherwise it is the one inside this file
// system. Without a name the folder's own path comes back; a joined path that does not fit gives
// an empty string.
wxString CFileSystemDir::MakeItemPath(const wchar_t* name, bool full, wxChar separator) const {
  if (separator == 0) separator = GetPathSeparatorOption();
  wxString base = full ? GetPath(separator) : GetRelativePath();
  if (!name || !*name) return base;
  std::vector<wchar_t> out(VFS_MAX_PATH);
  if (vfs_path_make(out.data(), nullptr, base.wc_str(), name, nullptr, separator) < 0)
    return wxString();
  return from_buffer(out);
}

wxFileName CFileSystemDir::MakeFileName(const wxString& name) const {
  return wxFileName(GetPath('\\'), name);
}

bool CFileSystemDir::StatItem(const wxString& name, vfs_entry* entry) const {
  vfs_fs* fs = m_dir->fs;
  std::vector<wchar_t> path(VFS_MAX_PATH);
  // Joined with the file system's own separator and not the user's option, because the driver has
  // to parse this path.
  if (vfs_path_make(path.data(), nullptr, m_dir->path, name.wc_str(), nullptr,
                    vfs_fs_separator(fs)) < 0)
    return false;
  return fs->type->stat(fs, path.data(), entry) == 0;
}

bool CFileSystemDir::GetDiskSpace(uint64_t* total, uint64_t* free_bytes, uint64_t* folders,
                                  uint64_t* files) const {
  vfs_fs* fs = m_dir->fs;
  return fs->type->get_disk_space &&
         fs->type->get_disk_space(fs, total, free_bytes, folders, files) == 0;
}

// The result says whether the driver supports labels, not whether one was found: a disk without a
// label gives true with an empty label, or with the bracketed stock text when with_fallback is
// set.
bool CFileSystemDir::GetVolumeLabel(wxString& label, bool with_fallback) const {
  vfs_fs* fs = m_dir->fs;
  std::vector<wchar_t> buffer(VFS_MAX_PATH);
  // The driver's operation is nonzero when it wrote a label.
  const bool ok = fs->type->get_volume_label != nullptr;
  label = ok && fs->type->get_volume_label(fs, buffer.data(), buffer.size()) != 0
              ? from_buffer(buffer)
              : wxString();
  if (with_fallback && label.empty()) label = "<" + GetStockText(12) + ">";
  return ok;
}

wxString CFileSystemDir::GetFsName() const {
  if (!IsOnDisk()) return type_name_of(m_dir->fs);
  // The type of the mount that holds the folder, as the kernel names it.
  std::string mountinfo;
  // Files under /proc report a size of 0, so the table is read in chunks until fread returns
  // nothing.
  if (FILE* f = fopen("/proc/self/mountinfo", "r")) {
    char chunk[4096];
    size_t n;
    while ((n = fread(chunk, 1, sizeof chunk, f)) > 0) mountinfo.append(chunk, n);
    fclose(f);
  }
  // Starts as an empty string, so the conversion below has a terminated text even when the search
  // writes nothing.
  char type[256] = "";
  vfs_host_find_mount(mountinfo.c_str(), native_of(GetPath('/')).c_str(), nullptr, 0, type,
                      sizeof type, nullptr, 0);
  return wxString::FromUTF8(type);
}

wxString CFileSystemDir::GetDisplayName() const {
  if (IsOnDisk()) {
    wxString label;
    GetVolumeLabel(label, false);
    return label;
  }
  // The packer plug-in driver's type name is the plug-in's name.
  return type_name_of(m_dir->fs);
}

// True means only that the folder is on the disk. If statvfs fails, *serial keeps the caller's
// value, so preset it. The file system id is cut to its low 32 bits.
bool CFileSystemDir::GetVolumeSerial(uint32_t* serial) const {
  if (!IsOnDisk()) return false;
  struct statvfs info;
  if (statvfs(native_of(GetPath('/')).c_str(), &info) == 0 && serial)
    *serial = static_cast<uint32_t>(info.f_fsid);
  return true;
}

// Reads errno as it stands now, so call it directly after the failed operation, before another
// library call can change it.
wxString CFileSystemDir::GetLastErrorText() const {
  if (!IsOnDisk()) return wxString();
  return wxString(strerror(errno));
}

// A reachable folder is probed again on each call, but a negative answer sticks until SetHandle
// installs another handle or StatAndStoreDirectory moves to another folder.
bool CFileSystemDir::IsAccessible() const {
  if (!IsOnDisk()) return true;
  // Once a folder was found unreachable it is not probed again: a test on a
  // dead network mount can block for a long time.
  if (!m_unreachable) m_unreachable = !host_exists(GetPath('/'));
  return !m_unreachable;
}

// Cuts one component at a time from the end: if only "/a" exists, "/a/b/c" becomes "/a/b" and then
// "/a". A missing "/x" has its last '/' at position 0 and is returned unchanged.
wxString CFileSystemDir::GetNearestExistingPath() const {
  wxString path = GetPath('/');
  while (!host_exists(path)) {
    int cut = path.Find('/', true);
    // Directly below the root the path stays as it is.
    if (cut <= 0) break;
    path.Truncate(static_cast<size_t>(cut));
  }
  // The user's separator goes in last, because the existence test and the cutting above work on
  // '/'.
  wxChar separator = GetPathSeparatorOption();
  if (separator != '/') path.Replace("/", wxString(separator));
  return path;
}

// Both names go to the driver unchanged. Unlike in StatItem, the folder's path is not put in
// front, and the same holds for the three methods that follow.
bool CFileSystemDir::Rename(const wxString& from, const wxString& to) {
  vfs_fs* fs = m_dir->fs;
  return fs->type->rename && fs->type->rename(fs, from.wc_str(), to.wc_str()) == 0;
}

bool CFileSystemDir::MakeDirectory(const wxString& name, vfs_time time) {
  vfs_fs* fs = m_dir->fs;
  // -1 stands for the current time. The parameter hides the C function, hence the "::".
  if (time == -1) time = ::time(nullptr);
  return fs->type->mkdir && fs->type->mkdir(fs, name.wc_str(), time) == 0;
}

bool CFileSystemDir::SetFileTime(const wxString& name, vfs_time time) {
  vfs_fs* fs = m_dir->fs;
  if (time == -1) time = ::time(nullptr);
  return fs->type->set_mtime && fs->type->set_mtime(fs, name.wc_str(), time) == 0;
}

bool CFileSystemDir::SetAttributes(const wxString& name, uint32_t value) {
  vfs_fs* fs = m_dir->fs;
  return fs->type->set_attributes && fs->type->set_attributes(fs, name.wc_str(), value) == 0;
}

bool CFileSystemDir::OpenPath(vfs_context* context, const wxString& path,
                              const vfs_fs_type* const* drivers, wxString* remaining) {
  if (remaining) remaining->clear();
  if (!context) return false;
  std::vector<wchar_t> rest(VFS_MAX_PATH);
  vfs_dir* dir = vfs_dir_open_path(context, path.wc_str(), drivers, rest.data(), rest.size());
  if (!dir) return false;
  // Reached only after a successful open, so a path that cannot be opened leaves the current
  // folder in place.
  SetHandle(dir);
  if (remaining) *remaining = from_buffer(rest);
  return true;
}

bool CFileSystemDir::OpenFromRoot(const wxString& path, wxString* remaining) {
  if (!OpenPath(GetFileSystemContext(), path, g_enabledDrivers, remaining)) return false;
  vfs_fs* top = vfs_dir_top_fs(m_dir);
  // Opening alone does not settle it for a host file system with a root path of its own: that root
  // must exist too. When this last test fails, the new handle is already set, unlike after a
  // failed OpenPath.
  if (top->type != &g_hostFsType || top->root_path[0] == 0) return true;
  return vfs_host_exists(top->root_path) != 0;
}

bool CFileSystemDir::OpenWithDriver(vfs_context* context, const vfs_fs_type* type,
                                    const wxString& path, vfs_fs* parent, uint32_t mode,
                                    void* options) {
  if (!type || !type->open) return false;
  CFileSystem holder;
  // A driver that refuses the path returns null, which AdoptFs turns into false, so no separate
  // check is needed.
  holder.m_fs = type->open(context, parent, path.wc_str(), mode, options);
  return AdoptFs(holder);
}

bool CFileSystemDir::OpenFileWithDriver(vfs_file* file, const vfs_fs_type* type) {
  if (!file || !type || !type->open_on_file) return false;
  CFileSystem holder;
  holder.m_fs = type->open_on_file(file);
  return AdoptFs(holder);
}

// The caller owns the result. The copy gets its own handle on the same file system instead of
// opening the path again; owner and owner_flag are not carried over, and without a folder the copy
// is empty.
COVFileSystem* CFileSystemDir::Clone() const {
  auto* copy = new COVFileSystem();
  if (m_dir) copy->m_dir = vfs_dir_dup(m_dir->fs, m_dir->path);
  return copy;
}

// An item path that does not fit comes back empty and opens nothing.
wxInputStreamZ* CFileSystemDir::OpenInputStream(const wxString& name, uint32_t flags,
                                                bool local_copy) const {
  if (!m_dir) return nullptr;
  const wxString path = MakeFilePath(GetRelativePath(), name, wxString());
  if (path.empty()) return nullptr;
  return vfs_fs_open_input_stream(m_dir->fs, path.wc_str(), flags, local_copy);
}

wxOutputStreamZ* CFileSystemDir::OpenOutputStream(const wxString& name, uint32_t flags,
                                                  bool local_copy) const {
  if (!m_dir) return nullptr;
  const wxString path = MakeFilePath(GetRelativePath(), name, wxString());
  if (path.empty()) return nullptr;
  return vfs_fs_open_output_stream(m_dir->fs, path.wc_str(), flags, local_copy);
}

// ---- the pane's folder object ------------------------------------------------------

wxString COVFileSystem::GetPath(wxChar separator) const {
  return m_dir ? CFileSystemDir::GetPath(separator) : wxString();
}

bool COVFileSystem::OpenUserPath(const wxString& path, wxString* remaining, bool allow_remaining) {
  wxString rest;
  bool ok = OpenFromRoot(path, &rest);
  if (remaining) *remaining = rest;
  if (!ok) return false;
  if (!rest.empty() && !allow_remaining) {
    // OpenFromRoot has already replaced the previous folder, so a refusal leaves the object with
    // no folder at all. *remaining still tells the caller which part was left over.
    CloseHandle();
    return false;
  }
  return true;
}

bool COVFileSystem::OpenRoot() {
  vfs_context* context = GetFileSystemContext();
  if (!context || !context->root) return false;
  // The machine's disk has absolute paths; its top is "/".
  vfs_dir* dir = vfs_dir_new(context->root, L"/");
  if (!dir) return false;
  SetHandle(dir);
  return true;
}

// Ownership of the connection moves once the driver's open succeeds. Until then a failure leaves
// it with the site; afterwards a failure releases it along with the file system, and the caller
// finds site.connection null. The current folder is replaced only at the very end.
bool COVFileSystem::OpenFtpSite(COVFtpSite& site) {
  const vfs_fs_type* ftp = g_vfsDrivers[VFS_ROW_FTP].type;
  if (!ftp || !ftp->open || !site.connection) return false;
  CFileSystem holder;
  holder.m_fs = ftp->open(GetFileSystemContext(), nullptr, site.path.wc_str(),
                          VFS_MODE_READ_EXISTING, site.connection);
  if (!holder.m_fs) return false;
  site.connection = nullptr;  // the file system owns it now
  // A start folder the server refuses to list would show as an empty
  // folder, as if the site held nothing: it is a failure to open.
  vfs_finder* probe =
      ftp->find_first ? ftp->find_first(holder.m_fs, site.startFolder.wc_str()) : nullptr;
  if (!probe) return false;
  probe->close(&probe);
  vfs_dir* dir = vfs_dir_new(holder.m_fs, site.startFolder.wc_str());
  if (!dir) return false;
  // The new handle owns the file system now, so the holder must let go before it is destroyed.
  holder.m_fs = nullptr;
  SetHandle(dir);
  return true;
}

void COVFileSystem::MoveFrom(COVFileSystem& other) {
  // Without this test a move onto itself would keep the handle in SetHandle and then lose it when
  // other.m_dir is set to null.
  if (&other == this) return;
  // Each handle holds its own references: the replaced one is closed.
  SetHandle(other.m_dir);
  other.m_dir = nullptr;
  owner = other.owner;
  owner_flag = other.owner_flag;
  other.owner = nullptr;
  other.owner_flag = 0;
}

wxInputStreamZ* OpenFileNameStream(const wxFileName& file, uint32_t mode) {
  vfs_context* context = GetFileSystemContext();
  if (!context || !context->root) return nullptr;
  return vfs_fs_open_input_stream(context->root, file.GetFullPath().wc_str(), mode, true);
}

// Offers the container to each enabled driver in table order, and the first that accepts it wins.
// With a file, path is ignored and open_on_file is used; otherwise path is opened with the current
// file system as parent. On success the handle stands at the container's root; if no driver
// accepts, it is unchanged.
bool EnterArchiveDirectory(CFileSystemDir* handle, const wchar_t* path, void* options,
                           vfs_file* file) {
  if (!handle || (!file && !path)) return false;
  vfs_fs* current = handle->GetFs();
  vfs_context* context = current ? current->context : GetFileSystemContext();
  const vfs_fs_type* ftp = g_vfsDrivers[VFS_ROW_FTP].type;
  for (const vfs_fs_type* const* d = g_enabledDrivers; *d; ++d) {
    const vfs_fs_type* driver = *d;
    // An FTP site is never a container; the disk is reached through the
    // root, never through a file.
    if (driver == ftp || driver == &g_hostFsType) continue;
    vfs_fs* fs = nullptr;
    if (file) {
      // A driver that refused may have moved the read position, so each one starts from the
      // beginning.
      if (file->ops->seek) file->ops->seek(file, 0, SEEK_SET);
      if (driver->open_on_file) fs = driver->open_on_file(file);
    } else if (driver->open) {
      fs = driver->open(context, current, path, VFS_MODE_READ_EXISTING, options);
    }
    if (!fs) continue;
    if (file) ++file->ref_count;  // the new file system holds the file too
    if (!handle->m_dir) {
      handle->m_dir = vfs_dir_new(fs, L"");
      if (!handle->m_dir) {
        fs->type->release(&fs);  // closes the file system's reference only
        return false;
      }
    } else {
      // The handle record is reused and the old file system is not released: when opened by path
      // it is the new one's parent, and the reference passes to the chain.
      handle->m_dir->fs = fs;
      vfs_dir_set_path(handle->m_dir, L"");
    }
    return true;
  }
  return false;
}

// ---- path strings -----------------------------------------------------------------

wxString GetFsPathString(vfs_fs* fs, wxChar separator, const wchar_t* name) {
  std::vector<wchar_t> out(VFS_MAX_PATH);
  if (name && *name) {
    // The two helpers report failure differently: this one by zero, vfs_fs_path by a negative
    // number.
    if (!vfs_fs_full_path(fs, out.data(), out.size(), separator, name)) return wxString();
  } else if (vfs_fs_path(fs, out.data(), out.size(), separator) < 0) {
    return wxString();
  }
  return from_buffer(out);
}

wxString MakePathString(const wxString& drive, const wxString& folder, const wxString& name,
                        const wxString& extension, wxChar separator) {
  std::vector<wchar_t> out(VFS_MAX_PATH);
  if (vfs_path_make(out.data(),
                    drive.empty() ? nullptr : static_cast<const wchar_t*>(drive.wc_str()),
                    folder.wc_str(), name.wc_str(), extension.wc_str(), separator) < 0)
    return wxString();
  return from_buffer(out);
}

void SplitPathString(const wxString& path, wxString* drive, wxString* folder, wxString* name,
                     wxString* extension) {
  // Cleared first, so a failed split leaves the outputs empty. For the same reason path must not
  // be one of the output strings: it would be emptied before it is read.
  for (wxString* s : {drive, folder, name, extension})
    if (s) s->clear();
  std::vector<wchar_t> d(VFS_MAX_PATH), f(VFS_MAX_PATH), n(VFS_MAX_PATH), e(VFS_MAX_PATH);
  // Host rules: only '/' separates, and there are no drives.
  if (vfs_path_split(path.wc_str(), d.data(), f.data(), n.data(), e.data(), L'/') < 0) return;
  if (drive) *drive = from_buffer(d);
  if (folder) *folder = from_buffer(f);
  if (name) *name = from_buffer(n);
  if (extension) *extension = from_buffer(e);
}

wxString OemToString(const char* text) {
  if (!text) return wxString();
  return wxString(text, wxMBConvOEM());
}

// ---- reading a folder -----------------------------------------------------------

vfs_finder* StartDirectoryScan(CFileSystemDir* folder, const wchar_t* pattern,
                               DirectoryScan* scan) {
  // The caller owns the finder that comes back and ends the scan through its close. With a
  // pattern, the driver gets the folder's path and the pattern joined; without one, the folder's
  // path alone.
  vfs_fs* fs = folder ? folder->GetFs() : nullptr;
  if (!fs || !fs->type->find_first) return nullptr;
  wxString path = folder->GetRelativePath();
  if (pattern && *pattern) {
    std::vector<wchar_t> joined(VFS_MAX_PATH);
    if (vfs_path_make(joined.data(), nullptr, path.wc_str(), pattern, nullptr,
                      vfs_fs_separator(fs)) < 0)
      return nullptr;
    path = from_buffer(joined);
  }
  vfs_finder* finder = fs->type->find_first(fs, path.wc_str());
  // The scan record is written only when a finder exists; on failure it keeps its former content.
  if (finder && scan) {
    scan->stat_layout = fs->stat_layout;
    scan->next = finder->next;
    scan->close = finder->close;
    scan->fs = finder->fs;
  }
  return finder;
}

// Moves the handle to another folder of the same file system without reopening anything. path
// counts from the file system's root, not from the current folder, and is stored only after the
// driver has confirmed that it is a directory.
bool StatAndStoreDirectory(CFileSystemDir* folder, const wxString& path) {
  vfs_fs* fs = folder ? folder->GetFs() : nullptr;
  // The longest path accepted has VFS_MAX_PATH - 1 characters, which leaves room for the
  // terminator.
  if (!fs || path.length() >= VFS_MAX_PATH) return false;
  vfs_entry entry;
  std::memset(&entry, 0, sizeof entry);
  if (fs->type->stat(fs, path.wc_str(), &entry) != 0 || !vfs_entry_is_dir(fs->stat_layout, &entry))
    return false;
  if (vfs_dir_set_path(folder->m_dir, path.wc_str()) != 0) return false;
  // The stat has just reached the new folder, so an earlier verdict on the old one no longer
  // applies.
  folder->m_unreachable = false;
  return true;
}

bool TreeHasDirectory(uint32_t stat_layout, const vfs_tree* tree) {
  // Only the top-level chain is walked, up to the index -1. That is enough, since anything nested
  // deeper lies below a directory that is itself on this chain.
  for (int32_t i = vfs_tree_first(tree); i != -1; i = tree->nodes[i].next_sibling)
    if (vfs_entry_is_dir(stat_layout, &tree->nodes[i])) return true;
  return false;
}
