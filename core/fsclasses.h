// Owning holders of the file-system library's records, and the folder object
// a pane shows: a directory handle with the queries, changes and openings the
// panes, file-operation dialogs and viewers use. Each holder owns exactly
// what it holds and releases it once; holders are not copied (a second
// handle on a folder comes from Clone, a handle moves with MoveFrom).
#pragma once

#include <cstdint>

#include <wx/filename.h>
#include <wx/object.h>
#include <wx/string.h>

#include "filesystem/vfs_fs.h"
#include "filesystem/vfs_types.h"
#include "filesystem/vfs_wxstream.h"

struct vfs_dir;
class wxFTP;

// What the central module hands these classes: the application's context
// and the options they read. Installed at start-up and when options change.
void SetFileSystemContext(vfs_context* context);
vfs_context* GetFileSystemContext();
// The separator of displayed paths (option "Slash"); '/' until set.
void SetPathSeparatorOption(wxChar separator);
wxChar GetPathSeparatorOption();

class OpenCloseClass {
 public:
  virtual void Close() = 0;
  virtual bool IsOpen() const = 0;
  virtual ~OpenCloseClass() = default;
};

// One vfs_fs carrying exactly one reference.
class CFileSystem : public OpenCloseClass {
 public:
  CFileSystem() = default;
  CFileSystem(const CFileSystem&) = delete;
  CFileSystem& operator=(const CFileSystem&) = delete;
  ~CFileSystem() override { CFileSystem::Close(); }
  void Close() override;
  bool IsOpen() const override { return m_fs != nullptr; }
  vfs_fs* m_fs = nullptr;
};

class CFileSystem_wx : public wxObject, public CFileSystem {};

// One open vfs_file.
class CFSFile : public OpenCloseClass {
 public:
  CFSFile() = default;
  CFSFile(const CFSFile&) = delete;
  CFSFile& operator=(const CFSFile&) = delete;
  ~CFSFile() override { CFSFile::Close(); }
  void Close() override;
  bool IsOpen() const override { return m_file != nullptr; }
  vfs_file* m_file = nullptr;
};

class CFSFile_wx : public wxObject, public CFSFile {};

class COVFileSystem;

// A directory handle: the innermost file system of a chain and a path in it.
class CFileSystemDir {
 public:
  CFileSystemDir() = default;
  CFileSystemDir(const CFileSystemDir&) = delete;
  CFileSystemDir& operator=(const CFileSystemDir&) = delete;
  virtual wxString GetPath(wxChar separator) const;
  virtual ~CFileSystemDir();

  vfs_dir* GetHandle() const { return m_dir; }
  vfs_fs* GetFs() const;  // null when closed
  void CloseHandle();

  // Queries (all but GetFsType, UsesStatLayout and GetRelativePath need an
  // open handle).
  uint32_t UsesStatLayout() const;
  int GetFsType() const;  // index in g_vfsDrivers, VFS_DRIVER_COUNT when closed
  bool IsOnDisk() const { return GetFsType() == VFS_ROW_HOST; }
  bool IsTop() const;
  wxString GetRelativePath() const;
  wxString GetFsRootPath() const;
  wxString GetArchivePath() const { return GetFsRootPath(); }
  // separator 0: the options' separator.
  wxString MakeItemPath(const wchar_t* name, bool full, wxChar separator) const;
  wxFileName MakeFileName(const wxString& name) const;
  bool StatItem(const wxString& name, vfs_entry* entry) const;
  bool GetDiskSpace(uint64_t* total, uint64_t* free_bytes, uint64_t* folders,
                    uint64_t* files) const;
  bool GetVolumeLabel(wxString& label, bool with_fallback) const;
  wxString GetFsName() const;
  wxString GetDisplayName() const;
  bool GetVolumeSerial(uint32_t* serial) const;
  wxString GetLastErrorText() const;
  bool IsAccessible() const;
  // The last probe's answer, without probing again.
  bool WasAccessible() const { return !IsOnDisk() || !m_unreachable; }
  wxString GetNearestExistingPath() const;

  // Changes; names are relative to the file system and passed unchanged.
  bool Rename(const wxString& from, const wxString& to);
  bool MakeDirectory(const wxString& name, vfs_time time);
  bool SetFileTime(const wxString& name, vfs_time time);
  bool SetAttributes(const wxString& name, uint32_t value);

  // Opening. A handle replaced by a successful open is closed.
  bool OpenPath(vfs_context* context, const wxString& path, const vfs_fs_type* const* drivers,
                wxString* remaining);
  bool OpenFromRoot(const wxString& path, wxString* remaining);
  bool OpenWithDriver(vfs_context* context, const vfs_fs_type* type, const wxString& path,
                      vfs_fs* parent, uint32_t mode, void* options);
  bool OpenFileWithDriver(vfs_file* file, const vfs_fs_type* type);
  COVFileSystem* Clone() const;
  // A file of this folder as a toolkit stream (mode: the open_file bits);
  // null when the folder is closed or the file cannot be opened. With
  // local_copy, a member of an archive is read from its extracted copy.
  wxInputStreamZ* OpenInputStream(const wxString& name, uint32_t flags, bool local_copy) const;
  wxOutputStreamZ* OpenOutputStream(const wxString& name, uint32_t flags, bool local_copy) const;

 protected:
  // Takes over a new handle, closing the one it replaces.
  void SetHandle(vfs_dir* dir);
  // Makes a handle on the top of a file system that carries one reference;
  // releases it when no handle can be made.
  bool AdoptFs(CFileSystem& holder);

  vfs_dir* m_dir = nullptr;
  // Every disk folder shares the one disk file system, so the "gone" answer
  // belongs to the handle: a vanished folder in one pane must not make the
  // other pane's folder unreadable too.
  mutable bool m_unreachable = false;
  friend bool EnterArchiveDirectory(CFileSystemDir* handle, const wchar_t* path, void* options,
                                    vfs_file* file);
  friend bool StatAndStoreDirectory(CFileSystemDir* folder, const wxString& path);
};

// What a pane hands over to browse an FTP site.
struct COVFtpSite {
  wxFTP* connection = nullptr;  // taken over by the file system on success
  wxString path;                // the site's path ("host/…")
  wxString startFolder;
};

// The pane's folder object.
class COVFileSystem : public CFileSystemDir {
 public:
  explicit COVFileSystem(void* owner = nullptr) : owner(owner) {}
  wxString GetPath(wxChar separator) const override;
  ~COVFileSystem() override = default;
  wxString GetBackslashPath() const { return GetPath('\\'); }

  bool OpenUserPath(const wxString& path, wxString* remaining, bool allow_remaining);
  bool OpenRoot();
  bool OpenFtpSite(COVFtpSite& site);
  void Close() { CloseHandle(); }
  // Takes the other's handle, owner and flag and leaves it empty; the
  // handle it replaces is closed.
  void MoveFrom(COVFileSystem& other);

  void* owner = nullptr;
  uint8_t owner_flag = 0;
};

bool EnterArchiveDirectory(CFileSystemDir* handle, const wchar_t* path, void* options,
                           vfs_file* file);

// Opens the full path of `file` on the context's root file system, reading
// archive members from their extracted copy; null when it cannot be opened.
wxInputStreamZ* OpenFileNameStream(const wxFileName& file, uint32_t mode);

// Path strings.
wxString GetFsPathString(vfs_fs* fs, wxChar separator, const wchar_t* name);
wxString MakePathString(const wxString& drive, const wxString& folder, const wxString& name,
                        const wxString& extension, wxChar separator);
void SplitPathString(const wxString& path, wxString* drive, wxString* folder, wxString* name,
                     wxString* extension);
wxString OemToString(const char* text);

// Reading a folder.
struct DirectoryScan {
  uint32_t stat_layout;
  int (*next)(vfs_finder* finder, vfs_entry* out);
  void (*close)(vfs_finder** finder);
  vfs_fs* fs;
};
vfs_finder* StartDirectoryScan(CFileSystemDir* folder, const wchar_t* pattern, DirectoryScan* scan);
bool StatAndStoreDirectory(CFileSystemDir* folder, const wxString& path);
bool TreeHasDirectory(uint32_t stat_layout, const vfs_tree* tree);
