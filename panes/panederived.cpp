// Commands that turn each selected file into something made from its bytes:
// the CRC-32 or MD5 report, a base64 text and the bytes back from one, a C
// array, a backup copy. The made files lie beside their source with its
// whole name plus an extension, replace an older file of that name and get
// the source's modification time.
#include <cstdlib>
#include <memory>
#include <vector>

#include <wx/utils.h>
#include <wx/xrc/xmlres.h>

#include "core/commonutils.h"
#include "core/fsclasses.h"
#include "core/messages.h"
#include "core/module.h"
#include "core/options.h"
#include "filesystem/sh_checksum.h"
#include "filesystem/vfs_entry.h"
#include "filesystem/vfs_tree.h"
#include "panes/fileselectiondialog.h"
#include "helpers/messagebox.h"
#include "helpers/streamadaptor.h"
#include "panes/pane.h"
#include "panes/panecommands.h"

namespace {

const size_t kChecksumBuffer = 1 << 20;

// The bytes of an open input, all of them, or false.
bool ReadWhole(wxInputStream& input, std::vector<char>& bytes) {
  bytes.clear();
  const wxFileOffset length = input.GetLength();
  if (length != wxInvalidOffset) {
    try {
      bytes.resize(static_cast<size_t>(length));
    } catch (const std::bad_alloc&) {
      return false;
    }
    if (length > 0 && input.Read(bytes.data(), bytes.size()).LastRead() != bytes.size())
      return false;
    // Bytes beyond the stated length mean the file grew: take them too.
  }
  char buffer[65536];
  for (;;) {
    const size_t n = input.Read(buffer, sizeof buffer).LastRead();
    if (n == 0) break;
    bytes.insert(bytes.end(), buffer, buffer + n);
  }
  return input.GetLastError() == wxSTREAM_NO_ERROR || input.GetLastError() == wxSTREAM_EOF;
}

// One derived file: its input, its output (opened by the maker only when it
// has something to write, so a refused input leaves no file), and the
// input's modification time for the output.
struct DerivedJob {
  CPane* pane;
  COVFileSystem* folder;
  wxString input;
  wxString output;
  vfs_time mtime;
  std::unique_ptr<wxOutputStreamZ> stream;

  wxOutputStream* Output() {
    if (!stream)
      stream.reset(folder->OpenOutputStream(output, VFS_MODE_WRITE | VFS_MODE_CREATE, false));
    return stream.get();
  }
};

// Makes the result from the open input, writing it through job.Output();
// false with a reason (empty: the system's error text) when it cannot.
using Maker = bool (*)(wxInputStream& input, DerivedJob& job, wxString& reason);

// Writes one derived file, closes it and gives it the input's time. Any
// failure is one error box; the pass goes on.
bool WriteDerived(DerivedJob& job, Maker make) {
  COVFileSystem* folder = job.folder;
  wxString reason;
  bool ok = false;
  {
    std::unique_ptr<wxInputStreamZ> input(
        folder->OpenInputStream(job.input, VFS_MODE_READ_EXISTING, false));
    if (input) {
      ok = make(*input, job, reason);
      // An empty result is still a file.
      if (ok && !job.Output()) ok = false;
    }
  }
  // The disk driver replaces an older file only at a good close, so a
  // failed write leaves the older file as it was.
  if (job.stream && !job.stream->Close()) ok = false;
  job.stream.reset();
  if (ok) ok = folder->SetFileTime(FolderItemPath(folder, job.output), job.mtime);
  if (ok) return true;
  if (!reason.empty()) {
    MessageBoxPrintf(job.pane, wxOK | wxICON_ERROR, "%s",
                     FormatFileFailure(319, job.output, reason));
  } else {
    ShowFileFailure(job.pane, 319, job.output, folder);
  }
  return false;
}

// Writes all the bytes; false when the output cannot be opened or written.
bool Put(DerivedJob& job, const void* bytes, size_t count) {
  wxOutputStream* output = job.Output();
  if (!output) return false;
  return count == 0 || output->Write(bytes, count).LastWrite() == count;
}

bool MakeBase64(wxInputStream& input, DerivedJob& job, wxString&) {
  std::vector<char> bytes;
  if (!ReadWhole(input, bytes)) return false;
  if (bytes.empty()) return true;
  wxOutputStream* output = job.Output();
  return output && WriteBase64(bytes.data(), bytes.size(), *output) > 0 && output->IsOk();
}

// Base64 text back into bytes. Line breaks (as other tools wrap their
// output) are skipped; any other character outside the alphabet is refused
// before anything is written.
bool MakeFromBase64(wxInputStream& input, DerivedJob& job, wxString& reason) {
  std::vector<char> text;
  if (!ReadWhole(input, text)) return false;
  text.push_back('\0');
  size_t start = 0, end = text.size() - 1;
  // Blank lines and blanks around the text are not part of it.
  while (start < end && (text[start] == ' ' || text[start] == '\t')) ++start;
  while (end > start && (text[end - 1] == ' ' || text[end - 1] == '\t' || text[end - 1] == '\r' ||
                         text[end - 1] == '\n'))
    --end;
  text[end] = '\0';
  if (start == end) return true;
  unsigned char* bytes = nullptr;
  const long size = base64_decode(text.data() + start, &bytes);
  if (size < 0) {
    reason =
        _("The text is not base64: it holds characters outside the alphabet or an incomplete last "
          "group.");
    return false;
  }
  const bool ok = Put(job, bytes, static_cast<size_t>(size));
  std::free(bytes);
  return ok;
}

bool MakeCArray(wxInputStream& input, DerivedJob& job, wxString&) {
  const wxFileOffset length = input.GetLength();
  if (length == 0) return true;  // an empty file gives an empty output
  vfs_io_callbacks source{}, reader{};
  FillInputStreamIoCallbacks(&source);
  const std::string name = MakeCArrayName(job.input);
  sh_c_array_state* state = sh_c_array_open(
      &input, &source, length == wxInvalidOffset ? UINT64_MAX : static_cast<uint64_t>(length),
      &reader, 16, name.c_str(), "\n", 1);
  if (!state) return false;
  COptions* options = GetOptions();
  const size_t size =
      static_cast<size_t>(options && options->copyBuffer > 0 ? options->copyBuffer : 512) * 1024;
  std::vector<char> buffer(size);
  bool ok = true;
  for (;;) {
    const size_t n = reader.read(reader.opaque, state, buffer.data(), buffer.size());
    if (n == 0) break;
    if (!Put(job, buffer.data(), n)) {
      ok = false;
      break;
    }
  }
  if (sh_c_array_failed(state)) ok = false;
  sh_c_array_close(&state);
  return ok;
}

bool MakeCopy(wxInputStream& input, DerivedJob& job, wxString&) {
  char buffer[65536];
  if (!job.Output()) return false;
  for (;;) {
    const size_t n = input.Read(buffer, sizeof buffer).LastRead();
    if (n == 0) break;
    if (!Put(job, buffer, n)) return false;
  }
  return input.GetLastError() == wxSTREAM_NO_ERROR || input.GetLastError() == wxSTREAM_EOF;
}

struct DerivedCommand {
  const char* command;
  unsigned question;
  const char* extension;
  Maker make;
};

const DerivedCommand kDerived[] = {
    {"base64_to", 266, "base64", MakeBase64},
    {"base64_from", 267, "bin", MakeFromBase64},
    {"mkfile_bin2c", 265, "c", MakeCArray},
    {"mkfile_bak", 264, "bak", MakeCopy},
};

void RunDerived(CPane* pane, const DerivedCommand& command) {
  CPaneSelection selection(pane, 3, 4);
  if (selection.Empty() || !pane->HasFolder()) return;
  if (!ConfirmFileSelection(pane, GetMessageText(command.question), selection.Summary(),
                            static_cast<int64_t>(selection.Count())))
    return;
  pane->PrepareFileOperation(false);
  {
    wxBusyCursor busy;
    for (size_t i = 0; i < selection.Count(); ++i) {
      if (selection.IsDir(i)) continue;
      DerivedJob job{pane,       pane->GetFolder(),  selection.Name(i),
                     wxString(), selection.MTime(i), nullptr};
      job.output = job.input + "." + command.extension;
      WriteDerived(job, command.make);
    }
  }
  pane->RefreshDirtyPanes();
}

void RunChecksums(CPane* pane, int kind) {
  CPaneSelection selection(pane, 3, 4);
  if (selection.Empty() || !pane->HasFolder()) return;
  const wxString kindName = kind == SH_CHECKSUM_CRC32 ? "CRC32" : "MD5";
  if (!ConfirmFileSelection(pane, wxString::Format(GetMessageText(254), kindName),
                            selection.Summary(), static_cast<int64_t>(selection.Count())))
    return;
  COVFileSystem* folder = pane->GetFolder();
  wxString report;
  {
    wxBusyCursor busy;
    std::vector<char> buffer(kChecksumBuffer);
    for (size_t i = 0; i < selection.Count(); ++i) {
      const wxString name = selection.Name(i);
      std::unique_ptr<wxInputStreamZ> input(
          folder->OpenInputStream(name, VFS_MODE_READ_EXISTING, false));
      if (!input) {
        if (ShowFileFailure(pane, 320, name, folder, wxOK | wxCANCEL) == wxCANCEL) break;
        continue;
      }
      vfs_io_callbacks table{};
      FillInputStreamIoCallbacks(&table);
      wchar_t text[40] = {};
      const wxFileOffset length = input->GetLength();
      if (!file_checksum(name.wc_str(),
                         length == wxInvalidOffset ? 0 : static_cast<uint64_t>(length), input.get(),
                         &table, buffer.data(), buffer.size(), kind, text, 40)) {
        if (ShowFileFailure(pane, 323, name, folder, wxOK | wxCANCEL) == wxCANCEL) break;
        continue;
      }
      report << name << ": " << text << "\r\n";
    }
  }
  OpenTextStringInViewer(pane, kindName, report, pane->GetDisplayPath());
}

}  // namespace

std::string MakeCArrayName(const wxString& fileName) {
  // Every character that cannot stand in a C name becomes "_", and a name
  // starting with a digit gets one in front: the array always compiles.
  std::string name;
  for (wxUniChar c : fileName) {
    const bool word = c.IsAscii() && (wxIsalnum(c) || c == '_');
    name += word ? static_cast<char>(c.GetValue()) : '_';
  }
  if (name.empty() || (name[0] >= '0' && name[0] <= '9')) name.insert(0, "_");
  return name;
}

void BindDerivedFileCommands(CPane* pane) {
  for (const DerivedCommand& command : kDerived) {
    const DerivedCommand* row = &command;
    pane->Bind(
        wxEVT_MENU, [pane, row](wxCommandEvent&) { RunDerived(pane, *row); },
        XRCID(command.command));
    pane->Bind(
        wxEVT_UPDATE_UI,
        [pane](wxUpdateUIEvent& event) {
          bool enable = pane->IsReadable() && pane->IsShownOnScreen() && pane->IsWritable();
          if (enable) {
            CPaneSelection selection(pane, 3, 4);
            enable = selection.HasOnlyFiles() && selection.Size(0) > 0;
          }
          event.Enable(enable);
        },
        XRCID(command.command));
  }
  pane->Bind(
      wxEVT_MENU, [pane](wxCommandEvent&) { RunChecksums(pane, SH_CHECKSUM_CRC32); },
      XRCID("checksum_crc"));
  pane->Bind(
      wxEVT_MENU, [pane](wxCommandEvent&) { RunChecksums(pane, SH_CHECKSUM_MD5); },
      XRCID("checksum_md"));
  for (const char* name : {"checksum_crc", "checksum_md"}) {
    pane->Bind(
        wxEVT_UPDATE_UI,
        [pane](wxUpdateUIEvent& event) {
          event.Enable(pane->IsReadable() && CPaneSelection(pane, 3, 4).HasOnlyFiles());
        },
        XRCID(name));
  }
}
