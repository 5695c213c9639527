#include "fileops/packing.h"

#include <string>
#include <vector>

#include <unistd.h>

#include "archive/archive_pack.h"
#include "core/drives.h"
#include "core/fsclasses.h"
#include "core/messages.h"
#include "fileops/filedialog.h"
#include "fileops/sfxdialogs.h"
#include "filesystem/sh_sfxargs.h"
#include "filesystem/vfs_archive.h"
#include "filesystem/vfs_dir.h"
#include "filesystem/vfs_fs.h"
#include "filesystem/vfs_path.h"
#include "helpers/messagebox.h"
#include "platform/fsname.h"

namespace {

struct ArchiveTypeRow {
  const wchar_t* extension;
  int outer;  // driver row made at the target
  int inner;  // driver row made inside it, or -1
};

const ArchiveTypeRow kTypes[ARCHIVE_TYPE_COUNT] = {
    {L"zip", VFS_ROW_ZIP, -1},
    {L"zip.exe", VFS_ROW_ZIP, -1},
    {L"iso", VFS_ROW_ISO, -1},
    {L"iso.zip", VFS_ROW_ZIP, VFS_ROW_ISO},
    {L"gz", VFS_ROW_GZIP, -1},
    {L"tar", VFS_ROW_TAR, -1},
    {L"tar.gz", VFS_ROW_GZIP, VFS_ROW_TAR},
    {L"bz2", VFS_ROW_BZIP, -1},
    {L"tar.bz2", VFS_ROW_BZIP, VFS_ROW_TAR},
    {L"dsk", VFS_ROW_DSK, -1},
    {L"", VFS_ROW_WCX, -1},
};

// Sets the pack password for the length of one pack.
class PackPassword {
 public:
  explicit PackPassword(const wxString& password) : m_text(password.ToStdWstring()) {
    g_vfsPackPassword = m_text.empty() ? nullptr : m_text.c_str();
  }
  ~PackPassword() { g_vfsPackPassword = nullptr; }

 private:
  std::wstring m_text;
};

void Release(vfs_fs** fs) {
  if (*fs) (*fs)->type->release(fs);
}

// The settings of the last self-extracting archive, offered again for the
// next one during the run of the program.
SfxSettings& KeptSfxSettings() {
  static SfxSettings settings;
  return settings;
}

// Removes the temporary zip of a self-extracting archive however the pack
// ends.
class TemporaryFile {
 public:
  explicit TemporaryFile(const std::wstring& path) : m_path(path) {}
  ~TemporaryFile() {
    if (!m_path.empty()) unlink(pvx_name_to_native(m_path.c_str()).c_str());
  }
  const std::wstring& path() const { return m_path; }

 private:
  std::wstring m_path;
};

}  // namespace

wxString GetArchiveTypeExtension(int type) {
  if (type < 0 || type >= ARCHIVE_TYPE_COUNT) return wxString();
  return kTypes[type].extension;
}

int PackFileOperation(CFileDialog* dialog, FileOperation& op, int deleteMethod) {
  if (op.archiveType < 0 || op.archiveType >= ARCHIVE_TYPE_COUNT || !op.target || !op.source)
    return FILEOP_REFUSED;
  const ArchiveTypeRow& row = kTypes[op.archiveType];
  vfs_fs* parent = op.target->fs;
  std::wstring path;
  vfs_path_join(&path, op.target->path, op.targetText.wc_str(), vfs_fs_separator(parent));
  std::vector<wchar_t> full(VFS_MAX_PATH);
  if (!vfs_fs_full_path(parent, full.data(), full.size(), op.separator, path.c_str())) full[0] = 0;
  auto failed = [&] {
    MessageBoxPrintf(dialog, wxOK | wxICON_ERROR, "%s",
                     wxString::Format(GetMessageText(319), wxString(full.data())));
    return FILEOP_REFUSED;
  };
  vfs_context* context = parent->context ? parent->context : GetFileSystemContext();
  // A self-extracting archive is first packed as a zip in the scratch
  // folder; the builder then puts the extractor in front of it at the target.
  vfs_fs* outerParent = parent;
  std::wstring outerPath = path;
  std::wstring scratchZip;
  if (op.archiveType == ARCHIVE_ZIP_EXE) {
    SfxSettings& kept = KeptSfxSettings();
    kept.title.clear();
    kept.default_path = GetSpecialFolder(0).GetPath().ToStdWstring();
    const int answer = EditSfxSettings(dialog, kept);
    if (answer != 1) return answer == 2 ? FILEOP_FAILED : FILEOP_REFUSED;
    if (!context || !context->temp_dir || !context->root) return failed();
    wxString name = op.targetText.AfterLast('/');
    if (name.Lower().EndsWith(".exe")) name.RemoveLast(4);
    if (name.Lower().EndsWith(".zip")) name.RemoveLast(4);
    scratchZip = std::wstring(context->temp_dir) + L"/" + name.ToStdWstring() + L".zip";
    outerParent = context->root;
    outerPath = scratchZip;
    if (scratchZip.size() >= VFS_MAX_PATH) return failed();
  }
  TemporaryFile scratch(scratchZip);

  // Each driver gets the options of its own format; a text left empty is
  // none, so that the driver writes its default. The texts stay the
  // record's until the archives are released.
  const FileOperationOptions& o = op.options;
  auto text = [](const wxString& value) -> const wchar_t* {
    return value.empty() ? nullptr : value.wc_str();
  };
  auto zip = [&](vfs_pack_options& block) {
    block.compression_level = o.zipCompression == 0 ? 9 : 0;
    block.comment = text(o.zipComment);
  };
  auto iso = [&](vfs_pack_options& block) {
    block.creator = text(o.isoCreator);
    block.comment = text(o.isoComment);
    block.label = text(o.isoLabel);
    block.option = o.isoEncoding;
  };
  vfs_pack_options outerOptions{};
  vfs_pack_options innerOptions{};
  switch (op.archiveType) {
    case ARCHIVE_ZIP: zip(outerOptions); break;
    case ARCHIVE_ISO: iso(outerOptions); break;
    case ARCHIVE_ISO_ZIP:
      zip(outerOptions);
      iso(innerOptions);
      break;
    case ARCHIVE_DSK: outerOptions.option = o.dskCapacity; break;
    case ARCHIVE_PLUGIN:
      if (!o.packerPlugin) return failed();
      outerOptions.option = reinterpret_cast<intptr_t>(o.packerPlugin);
      break;
    default: break;
  }
  PackPassword password(op.archiveType == ARCHIVE_ZIP ? op.options.zipPassword : wxString());

  const vfs_fs_type* outerType = g_vfsDrivers[row.outer].type;
  if (!outerType || !outerType->open) return failed();
  vfs_fs* outer =
      outerType->open(context, outerParent, outerPath.c_str(), VFS_MODE_NEW, &outerOptions);
  if (!outer) return failed();
  vfs_fs* inner = nullptr;
  if (row.inner >= 0) {
    // The inner archive is named after the outer one without its
    // compressed-file extension: b.tar.gz holds b.tar, b holds b.tar.
    wxString name = op.targetText;
    wxString outerExt = wxString(".") + g_vfsDrivers[row.outer].extension;
    if (name.Lower().EndsWith(outerExt.Lower())) name.RemoveLast(outerExt.length());
    if (!name.Contains(".")) name += wxString(".") + g_vfsDrivers[row.inner].extension;
    const vfs_fs_type* innerType = g_vfsDrivers[row.inner].type;
    if (innerType && innerType->open)
      inner = innerType->open(context, outer, name.wc_str(), VFS_MODE_NEW, &innerOptions);
    if (!inner) {
      archive_pack_abandon(outer);
      Release(&outer);
      return failed();
    }
  }
  vfs_fs* archive = inner ? inner : outer;
  FileOperation work = op;
  work.target = vfs_dir_new(archive, L"");
  work.targetText.clear();
  int result = work.target ? dialog->RunFileOperation(work, deleteMethod) : FILEOP_FAILED;
  vfs_dir_forget(&work.target);
  if (result != FILEOP_DONE) {
    // Nothing of this run stays; a file that stood at the target before
    // is left as it was.
    archive_pack_abandon(archive);
    if (inner) archive_pack_abandon(outer);
  }
  Release(&inner);
  Release(&outer);
  if (result == FILEOP_DONE && op.archiveType == ARCHIVE_ZIP_EXE) {
    // The builder writes the program by its disk path.
    std::vector<wchar_t> program(VFS_MAX_PATH);
    if (!vfs_fs_full_path(parent, program.data(), program.size(), L'/', path.c_str()) ||
        !BuildSelfExtractorFromZip(KeptSfxSettings(), scratch.path(), program.data()))
      return failed();
  }
  return result;
}
