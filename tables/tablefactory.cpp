/*
 * Makes the table model that fits a file, given its open stream, path and name. CreateDataModel
 * picks one opener by kind. CreateDataModelAny tries the kinds in a fixed order and keeps the
 * first model it gets. An opener answers null both when the file is not of its kind and when the
 * reader refuses it, so a failure only moves the search on. The models go to the caller, while the
 * stream stays the caller's and has to outlive the model that reads it.
 */
#include <wx/filename.h>
#include <wx/stream.h>

#include "core/fsclasses.h"
#include "filesystem/vfs_fs.h"
#include "filesystem/vfs_wxstream.h"
#include "formats/csvtable.h"
#include "formats/msgfile.h"
#include "helpers/streamadaptor.h"
#include "tables/tablemodels.h"

namespace {

// Case is ignored, so "TABLE.DBF" passes for "dbf". Only the name is judged here; the content is
// left to the reader.
bool HasExtension(const wxFileName& fileName, const char* extension) {
  return fileName.GetExt().IsSameAs(extension, false);
}

std::unique_ptr<wxDataModel> OpenDBase(wxInputStream& stream, const wxFileName& fileName,
                                       CFileSystemDir* folder) {
  if (!HasExtension(fileName, "dbf")) return nullptr;
  // The memo file is the table's name with the extension "dbt", beside it;
  // one that cannot be opened is simply absent.
  std::unique_ptr<wxInputStream> memo;
  if (folder) {
    wxFileName memoName(fileName);
    // Both spellings are tried, since a case-sensitive file system tells them apart: for "a.dbf"
    // first "a.dbt", then "a.DBT".
    memoName.SetExt("dbt");
    memo.reset(folder->OpenInputStream(memoName.GetFullName(), 5, false));
    if (!memo) {
      memoName.SetExt("DBT");
      memo.reset(folder->OpenInputStream(memoName.GetFullName(), 5, false));
    }
  }
  auto table = std::make_unique<wxDBase>();
  // Opened read-only and with text conversion on. When this fails, the reader is destroyed with
  // its unique_ptr on return.
  if (!table->Open(stream, false, false, std::move(memo), fileName.GetFullName())) return nullptr;
  return std::make_unique<wxDBFModel>(std::move(table));
}

std::unique_ptr<wxDataModel> OpenCsv(wxInputStream& stream, const wxFileName& fileName) {
  if (!HasExtension(fileName, "csv")) return nullptr;
  vfs_io_callbacks io{};
  FillInputStreamIoCallbacks(&io);
  // A file of the disk is indexed through a map of it.
  CsvTable* table = csv_open(&stream, &io, 0, InputStreamHostDescriptor(stream));
  if (!table) return nullptr;
  return std::make_unique<wxCSVModel>(table, fileName.GetFullName());
}

std::unique_ptr<wxDataModel> OpenAccess(const wxString& path, const wxFileName& fileName) {
  // mdbtools reads a file of the disk by its path (a POSIX path, kept as it
  // is).
  if (!HasExtension(fileName, "mdb") || !wxFileName::FileExists(path)) return nullptr;
  return wxADOModel::Open(path);
}

std::unique_ptr<wxDataModel> OpenMessage(wxInputStream& stream, const wxFileName& fileName) {
  if (!HasExtension(fileName, "msg")) return nullptr;
  vfs_io_callbacks io{};
  FillInputStreamIoCallbacks(&io);
  MsgFile* file = msg_open(&stream, &io);
  if (!file) return nullptr;
  return std::make_unique<wxSamsungModel>(file);
}

// Asks the drivers in table order and takes the first listing. Drivers that cannot list entries
// are passed over. No extension is checked, so the drivers alone decide what counts as an archive.
std::unique_ptr<wxDataModel> OpenArchive(wxInputStream& stream, const wxString& path) {
  for (int row = 0; row < VFS_DRIVER_COUNT; ++row) {
    const vfs_fs_type* driver = g_vfsDrivers[row].type;
    if (!driver || !driver->list_entries) continue;
    std::unique_ptr<ArchiveListing> listing = ArchiveListing::Open(path, stream, driver);
    if (listing) return std::make_unique<wxArchiveModel>(std::move(listing));
  }
  return nullptr;
}

}  // namespace

std::unique_ptr<wxDataModel> CreateDataModel(int kind, wxInputStream& stream, const wxString& path,
                                             const wxFileName& fileName, CFileSystemDir* folder,
                                             vfs_context*) {
  switch (kind) {
    case TABLE_DBASE: return OpenDBase(stream, fileName, folder);
    case TABLE_CSV: return OpenCsv(stream, fileName);
    case TABLE_ACCESS: return OpenAccess(path, fileName);
    case TABLE_MESSAGE: return OpenMessage(stream, fileName);
    case TABLE_ARCHIVE: return OpenArchive(stream, path);
    default: return nullptr;
  }
}

std::unique_ptr<wxDataModel> CreateDataModelAny(int kind, wxInputStream& stream,
                                                const wxString& path, const wxFileName& fileName,
                                                CFileSystemDir* folder, vfs_context* context) {
  if (kind != TABLE_ANY) return CreateDataModel(kind, stream, path, fileName, folder, context);
  // Archives come last because they are the one kind not bound to an extension: tried earlier, a
  // driver could claim a file that a table reader would take.
  for (int each : {TABLE_DBASE, TABLE_CSV, TABLE_ACCESS, TABLE_MESSAGE, TABLE_ARCHIVE}) {
    std::unique_ptr<wxDataModel> model =
        CreateDataModel(each, stream, path, fileName, folder, context);
    if (model) return model;
  }
  return nullptr;
}
