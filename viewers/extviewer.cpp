#include "viewers/extviewer.h"

#include <wx/datetime.h>
#include <wx/docview.h>
#include <wx/filename.h>
#include <wx/wfstream.h>

#include "core/externalprogs.h"
#include "core/fsclasses.h"
#include "core/module.h"
#include "core/options.h"
#include "filesystem/vfs_types.h"
#include "helpers/docview.h"

wxString GetLocalFilePath(wxInputStream& stream, CFileSystemDir* folder, const wxString& path,
                          const wxString& prefix, wxString* tempCopy) {
  if (tempCopy) tempCopy->clear();
  if (!folder || folder->IsOnDisk()) return path;
  vfs_context* context = GetFileSystemContext();
  if (!context || !context->temp_dir) return wxString();
  wxString base = path.AfterLast('/').AfterLast('\\');
  if (base.empty() || base == "." || base == "..") base = "file";
  const wxString dir = wxFileName(wxString(context->temp_dir), wxString()).GetPath() + "/" +
                       prefix + "-" + wxDateTime::UNow().Format("%Y%m%d%H%M%S%l");
  wxString unique = dir;
  for (int n = 1; wxFileName::DirExists(unique); ++n) unique = wxString::Format("%s-%d", dir, n);
  if (!wxFileName::Mkdir(unique, 0700, wxPATH_MKDIR_FULL)) return wxString();
  const wxString copy = unique + "/" + base;
  if (stream.SeekI(0) == wxInvalidOffset) return wxString();
  {
    wxFileOutputStream out(copy);
    if (!out.IsOk()) return wxString();
    char buffer[65536];
    while (true) {
      stream.Read(buffer, sizeof buffer);
      const size_t got = stream.LastRead();
      if (got == 0) break;
      out.Write(buffer, got);
      if (out.LastWrite() != got) {
        out.Close();
        wxRemoveFile(copy);
        return wxString();
      }
    }
    const bool failed = stream.GetLastError() == wxSTREAM_READ_ERROR;
    if (!out.Close() || failed) {
      wxRemoveFile(copy);
      return wxString();
    }
  }
  stream.Reset();
  stream.SeekI(0);
  if (tempCopy) *tempCopy = copy;
  return copy;
}

bool RunTextEditorTool(wxWindow* parent, const wxString& localPath) {
  COptions* options = GetOptions();
  if (!options || localPath.empty()) return false;
  const ToolEntry& tool = options->tools[TOOL_TEXT_EDITOR];
  if (!tool.enable || tool.path.empty()) return false;
  return RunExternalTool(parent, tool, &localPath, nullptr);
}

wxDocument* GetExternalViewerDocument() {
  static wxDocumentEx placeholder;
  return &placeholder;
}
