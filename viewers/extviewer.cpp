/*
 * Gives outside programs a file on the disk to work with and runs them. GetLocalFilePath supplies
 * the path, copying the stream to a private temporary folder when the file lies elsewhere.
 * ConvertWithImageTool builds on it: it runs a converter through RunAndWait, loads the PNG that
 * comes out and removes the temporary files. RunTextEditorTool expects a path that is already
 * local.
 */
#include "viewers/extviewer.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <string>
#include <vector>

#include <wx/datetime.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/time.h>
#include <wx/utils.h>
#include <wx/filefn.h>
#include <wx/docview.h>
#include <wx/filename.h>
#include <wx/wfstream.h>

#include "core/externalprogs.h"
#include "core/fsclasses.h"
#include "core/module.h"
#include "core/options.h"
#include "filesystem/sh_run.h"
#include "filesystem/vfs_path.h"
#include "filesystem/vfs_types.h"
#include "helpers/docview.h"

// An empty result means failure. A non-empty tempCopy tells the caller that a copy was made, and
// that the file and the folder made for it are the caller's to remove.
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
  // The time stamp may already be taken, so "-1", "-2" and so on are tried until the name is free.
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
    // A read of zero bytes ends the loop both at the end of the stream and on an error, so the two
    // are told apart here. An incomplete copy is never returned.
    const bool failed = stream.GetLastError() == wxSTREAM_READ_ERROR;
    if (!out.Close() || failed) {
      wxRemoveFile(copy);
      return wxString();
    }
  }
  // Reading to the end left the stream in its end state; clearing it and going back lets the
  // caller read from the start.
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

extern char** environ;

namespace {

// How long a converter may take before it is given up (and ended).
const int kConverterSeconds = 120;

// Starts the words as an argument vector (the first the program, looked up
// in PATH when it has no folder) and waits for the program to end, bounded.
// True when it started and ended by itself.
bool RunAndWait(const std::vector<wxString>& words) {
  std::vector<std::string> native;
  // All strings must be in place before their pointers are taken, since a growing vector moves
  // them. The words reach the program as they are, with no shell between.
  for (const wxString& word : words) native.emplace_back(word.fn_str());
  std::vector<char*> argv;
  for (std::string& word : native) argv.push_back(word.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return false;
  const wxLongLong end = wxGetLocalTimeMillis() + kConverterSeconds * 1000;
  for (;;) {
    int status = 0;
    const pid_t done = waitpid(pid, &status, WNOHANG);
    // Another part of the program may have collected it already: it ended.
    if (done == pid || (done < 0 && errno == ECHILD)) return true;
    if (done < 0 && errno != EINTR) return false;
    if (wxGetLocalTimeMillis() > end) {
      kill(pid, SIGKILL);
      // The ended process still has to be collected, or it would remain as a zombie.
      waitpid(pid, nullptr, 0);
      return false;
    }
    wxMilliSleep(10);
  }
}

}  // namespace

bool ConvertWithImageTool(wxInputStream& stream, CFileSystemDir* folder, const wxString& path,
                          const ToolEntry& tool, const wxString& tempFolder, wxImage* image) {
  if (!tool.enable || tool.path.empty() || tempFolder.empty()) return false;
  wxString copy;
  const wxString local =
      GetLocalFilePath(stream, folder, path, wxFileName(tool.path).GetName(), &copy);
  if (local.empty()) return false;
  const wxString png = wxFileName(tempFolder, wxFileName(local).GetName(), "png").GetFullPath();
  // Success is judged by this file and not by the program's exit status, so a file left from an
  // earlier run would pass as a new result.
  if (wxFileName::FileExists(png)) wxRemoveFile(png);
  // The template's words with the two files put in, each file exactly its
  // own part of one word.
  std::vector<wxString> words{tool.path};
  bool balanced = true;
  if (wchar_t** split = sh_split_command_line(tool.parameters.wc_str())) {
    for (wchar_t** w = split; *w; ++w) {
      wxString word(*w);
      word.Replace("%1", local);
      word.Replace("%2", png);
      words.push_back(word);
    }
    vfs_free_string_array(&split);
  } else {
    // No words at all, or quotes that do not close (refused).
    balanced = tool.parameters.Strip(wxString::both).empty();
  }
  bool loaded = false;
  if (balanced && RunAndWait(words) && wxFileName::FileExists(png)) {
    // A damaged PNG just gives false; the image loader's own messages are kept back.
    wxLogNull quiet;
    wxImage converted;
    if (converted.LoadFile(png, wxBITMAP_TYPE_PNG) && converted.IsOk()) {
      if (image) *image = converted;
      loaded = true;
    }
  }
  if (wxFileName::FileExists(png)) wxRemoveFile(png);
  // Set only when a temporary copy was made, so a file that was already on the disk is not
  // touched. Its folder can go once the copy is out of it.
  if (!copy.empty()) {
    wxRemoveFile(copy);
    wxFileName::Rmdir(wxFileName(copy).GetPath());
  }
  stream.Reset();
  stream.SeekI(0);
  return loaded;
}

// Returns the same static document each time, so callers can compare addresses; it must not be
// deleted.
wxDocument* GetExternalViewerDocument() {
  static wxDocumentEx placeholder;
  return &placeholder;
}
