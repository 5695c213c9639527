// What the table tests share: a private folder, the file-system library's
// context with the archive drivers (so a file opens as the panes open it,
// through a byte-I/O table), and the Debian interpreter that has the dBase
// peers.
#pragma once

#include <wx/filename.h>
#include <wx/stream.h>

#include <memory>
#include <string>

#include "archive/archive_drivers.h"
#include "core/fsclasses.h"
#include "filesystem/fs_test_util.h"
#include "filesystem/vfs.h"
#include "filesystem/vfs_wxstream.h"
#include "formats/csvtable.h"
#include "tables/tablemodels.h"

namespace table_test {

// python3-dbf and python3-dbfread are Debian's: another python3 on PATH may
// not have them.
constexpr const char* kPython = "/usr/bin/python3";

class TableFiles {
 public:
  TableFiles() {
    archive_register_drivers();
    context_ = vfs_context_create(dir.wfile("scratch").c_str());
    SetFileSystemContext(context_);
  }
  ~TableFiles() {
    SetFileSystemContext(nullptr);
    vfs_context_destroy(&context_);
  }

  // Runs a Python script in the folder; its standard output.
  std::string Python(const std::string& script) const {
    const pvx_test::RunResult r = pvx_test::run_in(
        dir.path(), std::string("timeout 120 ") + kPython + " -c " + pvx_test::shell_quote(script));
    EXPECT_EQ(0, r.status) << r.err;
    return r.out;
  }
  std::string Run(const std::string& command) const {
    const pvx_test::RunResult r = pvx_test::run_in(dir.path(), "timeout 120 " + command);
    EXPECT_EQ(0, r.status) << command << ": " << r.err;
    return r.out;
  }
  wxString Path(const std::string& name) const { return wxString::FromUTF8(dir.file(name)); }

  // The file as the panes open it.
  std::unique_ptr<wxInputStream> Open(const std::string& name) const {
    return std::unique_ptr<wxInputStream>(OpenFileNameStream(wxFileName(Path(name)), 5));
  }

  // A model of the file by the factory; the stream stays in *stream.
  std::unique_ptr<wxDataModel> Model(const std::string& name,
                                     std::unique_ptr<wxInputStream>* stream, int kind = TABLE_ANY,
                                     bool withFolder = true) const {
    *stream = Open(name);
    if (!*stream) return nullptr;
    COVFileSystem folder;
    const bool opened =
        withFolder && folder.OpenUserPath(wxString::FromUTF8(dir.path()), nullptr, false);
    return CreateDataModelAny(kind, **stream, Path(name), wxFileName(Path(name)),
                              opened ? &folder : nullptr, context_);
  }

  pvx_test::TempDir dir;

 private:
  vfs_context* context_ = nullptr;
};

inline std::string Cell(wxDataModelBase& model, unsigned row, unsigned column) {
  wxString text;
  model.GetValueAsString(text, row, column);
  return text.utf8_string();
}

}  // namespace table_test
