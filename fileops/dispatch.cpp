// The run of a confirmed file operation: the checks before it, the engines
// of the file-system library on the worker thread, and the callbacks through
// which they report progress and ask the user.
#include <sys/stat.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <wx/msgdlg.h>

#include "archive/archive_pack.h"
#include "archive/archive_update.h"
#include "archive/dsk_fs.h"
#include "core/coreutils.h"
#include "core/descriptions.h"
#include "core/fsclasses.h"
#include "core/messages.h"
#include "core/module.h"
#include "core/options.h"
#include "fileops/confirm.h"
#include "fileops/filedialog.h"
#include "fileops/oprun.h"
#include "fileops/packing.h"
#include "filesystem/vfs_copy.h"
#include "filesystem/vfs_delete.h"
#include "filesystem/vfs_dir.h"
#include "filesystem/vfs_entry.h"
#include "filesystem/vfs_fs.h"
#include "filesystem/vfs_path.h"
#include "filesystem/sh_format.h"
#include "filesystem/vfs_tree.h"
#include "helpers/messagebox.h"
#include "helpers/stocktext.h"
#include "platform/fsname.h"

namespace {

// Enough for cancel to answer at once in a large file, few enough calls for
// small files to cost nothing: the gauges are redrawn by time anyway.
const uint64_t kMinChunk = 64 * 1024;
// Between disk folders the engine copies the data with its own means (the
// kernel's copy, or a buffer of its own) and the run's buffer is not used:
// the chunk only sets how often progress is told and a cancel seen. Fewer,
// larger calls cost less (a 1 GiB file in pieces of the default buffer
// takes 2048 calls); this size still stops within a tenth of a second on a
// disk that writes 100 MB/s.
const uint64_t kDiskChunk = 8 << 20;

wxString Token(unsigned message, int n) { return GetStringToken(::GetMessageText(message), n); }

std::wstring FullPath(vfs_fs* fs, const wchar_t* path, wchar_t separator) {
  std::vector<wchar_t> buffer(VFS_MAX_PATH);
  if (!fs || !vfs_fs_full_path(fs, buffer.data(), buffer.size(), separator, path))
    return path ? path : L"";
  return buffer.data();
}

bool Several(const vfs_tree* nodes) {
  return nodes && nodes->count > 0 &&
         (nodes->nodes[0].next_sibling >= 0 || nodes->nodes[0].first_child >= 0);
}

dev_t DiskDevice(const vfs_dir* dir) {
  std::vector<wchar_t> buffer(VFS_MAX_PATH);
  if (!vfs_dir_full_path(dir, buffer.data(), buffer.size(), L'/')) return 0;
  struct stat st;
  if (stat(pvx_name_to_native(buffer.data()).c_str(), &st) != 0) return 0;
  return st.st_dev;
}

// What the copy callbacks share during one run.
struct CopyContext {
  CFileDialog* dialog;
  CFileOpRun* run;
  vfs_copy_job* job;
  int answerMode = 0;  // 0 ask, 1 overwrite older targets, 2 overwrite all
  bool skipAll = false;
  bool several = false;
  bool sameRoot = false;
  bool errorSeen = false;
  wchar_t separator = L'/';
  void* buffer = nullptr;
  uint64_t bufferSize = 0;
  // What the engine's options were last given as the buffer: the run's
  // buffer, or none for a disk copy whose chunk is larger than it.
  void* lent = nullptr;
  // The sources of a move into an archive: removed once the archive is
  // written, never before.
  std::vector<std::pair<vfs_fs*, std::wstring>> heldSources{};
  // A source that could not be removed was already told to the user: the
  // engine's error report that follows takes that answer.
  bool removalAsked = false;
  int removalAnswer = 0;
};

CopyContext* Context(void* user) { return static_cast<CopyContext*>(user); }

int CopyEngineShouldContinue(vfs_fs*, vfs_copy_job* job) {
  return Context(job->options.user)->run->KeepGoing() ? 1 : 0;
}

int CopyEngineFileStarted(vfs_fs* source, vfs_fs* target, const wchar_t* sourcePath,
                          const wchar_t* targetPath, uint64_t size, void* user) {
  CopyContext* c = Context(user);
  c->run->StartFile(source ? FullPath(source, sourcePath, c->separator) : sourcePath,
                    FullPath(target, targetPath, c->separator), size);
  if (c->job->options.buffer == c->lent) {
    bool ftp = (source && source->type == g_vfsDrivers[VFS_ROW_FTP].type) ||
               (target && target->type == g_vfsDrivers[VFS_ROW_FTP].type);
    const bool disk = source && target && vfs_fs_is_host(source) && vfs_fs_is_host(target);
    uint64_t chunk = size / (ftp ? 128 : 8);
    chunk = std::max(chunk, kMinChunk);
    chunk = std::min(chunk, disk ? std::max(c->bufferSize, kDiskChunk) : c->bufferSize);
    // Whole multiples of the smallest chunk: a chunk that ends inside a
    // page has the kernel's copy between disk files write that page twice
    // and keep the cache in small pieces (a third slower for a large file).
    if (chunk > kMinChunk) chunk -= chunk % kMinChunk;
    chunk = std::max<uint64_t>(chunk, 1);
    // A chunk larger than the run's buffer comes without it: whatever
    // reads through a buffer then takes one of the chunk's size itself.
    c->lent = chunk <= c->bufferSize ? c->buffer : nullptr;
    c->job->options.buffer = c->lent;
    c->job->options.buffer_size = chunk;
  }
  return 1;
}

int CopyEngineBytesCopied(uint64_t chunk, uint64_t fileDone, uint64_t, void* user) {
  return Context(user)->run->Advance(chunk, fileDone) ? 1 : 0;
}

uint64_t EntrySize(uint32_t layout, const vfs_entry* entry) {
  if (!entry) return 0;
  return layout == VFS_LAYOUT_DOS ? entry->dos.size : entry->st.size;
}

// The overwrite question about an existing target: a folder is named a
// folder, with the marks of its attributes as a file's are.
wxString OverwriteQuestion(uint32_t layout, const vfs_entry& target) {
  if (!vfs_entry_is_dir(layout, &target)) return FormatOverwriteQuestion(layout, target);
  wxArrayString tokens;
  GetMessageTokens(237, tokens);
  tokens.resize(5);
  const wxString question = _("This folder already exists%s%s. Overwrite ?");
  const sh_warning_texts texts = {question.wc_str(), tokens[1].wc_str(), tokens[2].wc_str(),
                                  tokens[3].wc_str(), tokens[4].wc_str()};
  wchar_t text[256];
  sh_format_attribute_warning(layout, &target, text, 256, &texts);
  return text;
}

int CopyEngineConfirmOverwrite(vfs_fs* source, vfs_fs* target, const wchar_t* sourcePath,
                               const wchar_t* targetPath, const vfs_entry* sourceEntry,
                               const vfs_entry* targetEntry, vfs_copy_job* job) {
  CopyContext* c = Context(job->options.user);
  // "Yes to older" replaces only a target older than its source.
  auto olderRule = [&] {
    return vfs_entry_mtime(target->stat_layout, targetEntry) <
                   vfs_entry_mtime(source->stat_layout, sourceEntry)
               ? 1
               : 2;
  };
  int answer = 2;
  if (c->answerMode == 1) {
    answer = olderRule();
  } else if (c->answerMode == 2) {
    answer = 1;
  } else if (!c->skipAll) {
    std::wstring sourceName = FullPath(source, sourcePath, vfs_fs_separator(target));
    std::wstring targetName = FullPath(target, targetPath, vfs_fs_separator(target));
    c->run->StartFile(sourceName, targetName, EntrySize(target->stat_layout, targetEntry));
    answer = c->run->Ask(
        [&]() -> int {
          ConfirmRequest request;
          request.question = OverwriteQuestion(target->stat_layout, *targetEntry);
          request.entryA = sourceEntry;
          request.layoutA = source->stat_layout;
          request.nameA = sourceName;
          request.entryB = targetEntry;
          request.layoutB = target->stat_layout;
          request.nameB = targetName;
          request.several = c->several;
          request.kind = FILEOP_COPY;
          int mode = 0;
          int code = ShowConfirmDialog(c->dialog, request, &mode);
          if (code == wxID_YES || code == wxID_OK) {
            c->answerMode = mode;
            return 1;
          }
          if (code == wxID_NO) {
            if (mode == 2) c->skipAll = true;
            return 2;
          }
          return 0;
        },
        0);
    if (answer == 0) {
      c->run->Stop();
      return 0;
    }
    // The answer's words hold for the file it was asked about too.
    if (answer == 1 && c->answerMode == 1) answer = olderRule();
  }
  // A skipped file counts as done (by the bytes the total counted for it).
  if (answer == 2) c->run->AddDone(EntrySize(source->stat_layout, sourceEntry));
  return answer;
}

int MoveEngineRemoveSource(vfs_fs* source, const wchar_t* sourcePath, void* user) {
  CopyContext* c = Context(user);
  if (vfs_delete_one(source, sourcePath, VFS_WIPE_PERMANENT) == 0) return 1;
  // Only a DOS-layout entry can be held by its own attributes; on the disk
  // the folder decides, and the entry's mode is left alone.
  if (source->stat_layout == VFS_LAYOUT_DOS && source->type->set_attributes &&
      source->type->set_attributes(source, sourcePath, 0) == 0 &&
      vfs_delete_one(source, sourcePath, VFS_WIPE_PERMANENT) == 0)
    return 1;
  c->errorSeen = true;
  std::wstring name = FullPath(source, sourcePath, vfs_fs_separator(source));
  const bool several = c->several;
  c->removalAsked = true;
  return c->removalAnswer = c->run->Ask(
             [&]() -> int {
               if (several)
                 return MessageBoxPrintf(c->dialog, wxOK | wxCANCEL | wxICON_ERROR,
                                         _("Error deleting %s. Continue ?"),
                                         wxString(name)) == wxOK;
               MessageBoxPrintf(c->dialog, wxOK | wxICON_ERROR, _("Error deleting %s"),
                                wxString(name));
               return 0;
             },
             0);
}

int MoveEngineHoldSource(vfs_fs* source, const wchar_t* sourcePath, void* user) {
  Context(user)->heldSources.emplace_back(source, sourcePath);
  return 1;
}

// The archive file a file system reads, as the user knows it.
std::wstring ArchiveName(vfs_fs* fs) {
  return fs->parent ? FullPath(fs->parent, fs->root_path, vfs_fs_separator(fs->parent))
                    : std::wstring(fs->root_path);
}

// Writes what an archive changed by the run holds (archive/archive_update.h):
// a whole new archive that replaces the old one. A failure is told to the
// user and fails the run.
bool CommitArchive(CFileDialog* dialog, CFileOpRun* run, vfs_fs* fs) {
  if (!fs || !archive_update_pending(fs)) return true;
  if (archive_update_commit(fs) == 0) return true;
  std::wstring name = ArchiveName(fs);
  std::wstring why = vfs_fs_error(fs);
  run->Ask(
      [&]() -> int {
        MessageBoxPrintf(dialog, wxOK | wxICON_ERROR, _("%s was not changed:\n%s"), wxString(name),
                         wxString(why));
        return 0;
      },
      0);
  return false;
}

// An image written into its file only when the pane leaves it (a CPC disk
// image): a move writes it now, after the question the release would ask,
// so that the sources go only once their copies are in the file. False
// when it was not written: the user said no (the changes stay in the image
// for the question at release) or the write failed (told to the user).
bool WriteBackImage(CFileDialog* dialog, CFileOpRun* run, vfs_fs* fs) {
  if (!dsk_fs_unwritten(fs)) return true;
  const std::wstring path = fs->root_path;
  const size_t slash = path.find_last_of(L"/\\");
  const std::wstring name = slash == std::wstring::npos ? path : path.substr(slash + 1);
  const bool save = run->Ask(
      [&]() -> int {
        return MessageBoxPrintf(dialog, wxYES_NO | wxICON_QUESTION, "%s",
                                wxString::Format(::GetMessageText(233), wxString(name))) == wxYES;
      },
      0);
  if (!save) return false;
  if (dsk_fs_write_back(fs) == 0) return true;
  const std::wstring why = vfs_fs_error(fs);
  run->Ask(
      [&]() -> int {
        MessageBoxPrintf(dialog, wxOK | wxICON_ERROR, _("%s was not changed:\n%s"),
                         wxString(ArchiveName(fs)), wxString(why));
        return 0;
      },
      0);
  return false;
}

int CopyEngineOpenError(vfs_fs* fs, const wchar_t* path, vfs_copy_options* options) {
  CopyContext* c = Context(options->user);
  if (c->removalAsked) {
    c->removalAsked = false;
    return c->removalAnswer;
  }
  if (!c->run->IsRunning()) return 0;
  std::wstring name = FullPath(fs, path, c->separator);
  std::wstring why = vfs_fs_error(fs);
  const bool ask = c->several;
  c->errorSeen = true;
  return c->run->Ask(
      [&]() -> int {
        wxString shown = name;
        if (!why.empty()) shown += " (" + wxString(why) + ")";
        return AskFileErrorContinue(c->dialog, 0, shown, ask) ? 1 : 0;
      },
      0);
}

// ---- delete ----

struct DeleteContext {
  CFileDialog* dialog;
  CFileOpRun* run;
  bool yesAll = false;
  bool noAll = false;
  bool several = false;
  uint64_t done = 0;
};

DeleteContext* Context(vfs_delete_job* job) { return static_cast<DeleteContext*>(job->user); }

int DeleteEngineShouldContinue(vfs_fs*, vfs_delete_job* job) {
  return Context(job)->run->KeepGoing() ? 1 : 0;
}

// The words of a delete question for an entry that is marked.
wxString MarkedWords(uint32_t layout, const vfs_entry* entry) {
  bool readOnly = false, system = false;
  if (layout == VFS_LAYOUT_DOS) {
    readOnly = entry->dos.attrib & VFS_ATTR_READONLY;
    system = entry->dos.attrib & VFS_ATTR_SYSTEM;
  } else {
    readOnly = !(entry->st.mode & VFS_MODE_WRITABLE);
  }
  if (readOnly && system) return wxString::Format("%s + %s", Token(237, 3), Token(237, 2));
  if (system) return Token(237, 3);
  if (readOnly) return Token(237, 2);
  return wxString();
}

int DeleteEngineConfirm(const wchar_t* path, const vfs_entry* entry, vfs_delete_job* job) {
  DeleteContext* d = Context(job);
  std::wstring name = FullPath(job->fs, path, job->separator);
  d->run->StartFile(name, std::wstring(), 1);
  bool decision = true;
  if (d->noAll) {
    decision = false;
  } else if (!d->yesAll) {
    const uint32_t layout = job->fs->stat_layout;
    int answer = d->run->Ask(
        [&]() -> int {
          ConfirmRequest request;
          wxString words = MarkedWords(layout, entry);
          if (!words.empty())
            request.question = wxString::Format(::GetMessageText(235), words);
          else
            request.question = wxString::Format(
                ::GetMessageText(234), Token(117, vfs_entry_is_dir(layout, entry) ? 1 : 0));
          request.entryB = entry;
          request.layoutB = layout;
          request.nameB = name;
          request.several = d->several;
          request.kind = FILEOP_DELETE;
          int mode = 0;
          int code = ShowConfirmDialog(d->dialog, request, &mode);
          if (code == wxID_YES || code == wxID_OK) {
            if (mode == 2) d->yesAll = true;
            return 1;
          }
          if (code == wxID_NO) {
            if (mode == 2) d->noAll = true;
            return 2;
          }
          return 0;
        },
        0);
    if (answer == 0) d->run->Stop();
    decision = answer == 1;
  }
  d->done += 1;
  d->run->AddDone(1);
  return decision ? 1 : 0;
}

int DeleteEngineError(const wchar_t* path, vfs_delete_job* job) {
  DeleteContext* d = Context(job);
  std::wstring name = FullPath(job->fs, path, job->separator);
  std::wstring why = vfs_fs_error(job->fs);
  return d->run->Ask(
      [&]() -> int {
        wxString shown = name;
        if (!why.empty()) shown += " (" + wxString(why) + ")";
        return MessageBoxPrintf(d->dialog, wxYES_NO | wxICON_QUESTION,
                                _("Error deleting %s\n\nContinue ?"), shown) == wxYES;
      },
      0);
}

// The volume has no trash: the user decides whether the entry goes for good.
int DeleteEngineConfirmPermanent(const wchar_t* path, vfs_delete_job* job) {
  DeleteContext* d = Context(job);
  std::wstring name = FullPath(job->fs, path, job->separator);
  return d->run->Ask(
      [&]() -> int {
        return MessageBoxPrintf(d->dialog, wxYES_NO | wxICON_QUESTION,
                                _("%s cannot be moved to the trash on its volume.\n"
                                  "Delete it permanently?"),
                                wxString(name)) == wxYES;
      },
      0);
}

}  // namespace

uint32_t MapDeleteMethod(int method) {
  switch (method) {
    case DELETE_QUICK: return VFS_WIPE_PERMANENT;
    case DELETE_WIPE: return VFS_WIPE_ZEROS;
    case DELETE_WIPE_EXTRA: return VFS_WIPE_THREE;
    default: return VFS_WIPE_RECYCLE;
  }
}

bool MoveIsRename(const vfs_dir* source, const vfs_dir* target) {
  if (!source || !target || source->fs != target->fs) return false;
  // One disk file system spans every mounted volume; a rename stays on one.
  if (vfs_fs_is_host(source->fs)) {
    dev_t a = DiskDevice(source), b = DiskDevice(target);
    return a != 0 && a == b;
  }
  return true;
}

// ---- the run ---------------------------------------------------------------

namespace {

// Whether a top-level folder of the selection would land on an existing
// folder of the target.
bool FolderMeetsFolder(const FileOperation& op) {
  vfs_fs* tfs = op.target->fs;
  const wchar_t sep = vfs_fs_separator(tfs);
  for (int32_t i = vfs_tree_first(op.nodes); i >= 0; i = op.nodes->nodes[i].next_sibling) {
    if (!vfs_entry_is_dir(op.nodes->layout, &op.nodes->nodes[i])) continue;
    std::wstring path;
    const wchar_t* name = op.targetText.empty() || Several(op.nodes) ? vfs_tree_name(op.nodes, i)
                                                                     : op.targetText.wc_str();
    if (vfs_path_join(&path, op.target->path, name, sep) && vfs_fs_is_dir(tfs, path.c_str()))
      return true;
  }
  return false;
}

void ExecuteCopy(CFileDialog* dialog, CFileOpRun* run, FileOperation& op,
                 std::vector<char>& buffer) {
  vfs_copy_job job{};
  CopyContext c{dialog, run, &job};
  c.several = Several(op.nodes) || op.kind == FILEOP_DECOMPRESS;
  c.separator = op.target && op.target->fs ? vfs_fs_separator(op.target->fs) : L'/';
  c.buffer = buffer.data();
  c.bufferSize = buffer.size();
  c.lent = c.buffer;
  job.recurse = 1;
  job.keep_going = CopyEngineShouldContinue;
  job.options.buffer = buffer.data();
  job.options.buffer_size = buffer.size();
  job.options.progress = CopyEngineBytesCopied;
  job.options.before_copy = CopyEngineFileStarted;
  job.options.user = &c;
  job.options.error = CopyEngineOpenError;
  job.overwrite_prompt = CopyEngineConfirmOverwrite;

  vfs_fs* tfs = op.target->fs;
  vfs_fs* sfs = op.source->fs;
  // What is copied into an archive is written there only at the end: the
  // sources of a move wait for that.
  const bool holdSources = !vfs_fs_is_host(tfs) && tfs->type != g_vfsDrivers[VFS_ROW_FTP].type;
  if (op.kind == FILEOP_MOVE)
    job.options.after_source = holdSources ? MoveEngineHoldSource : MoveEngineRemoveSource;
  if (op.kind == FILEOP_COMPRESS && tfs->type->pack) {
    if (!tfs->type->pack(tfs, sfs, op.source->path, op.nodes, &job)) {
      dialog->SetFailed();
      // A pack that failed on its own (not stopped by the user) says why:
      // a link it cannot hold, a file that changed, a plug-in's failure.
      std::wstring name = ArchiveName(tfs);
      std::wstring why = vfs_fs_error(tfs);
      run->Ask(
          [&]() -> int {
            wxString text = wxString::Format(::GetMessageText(319), wxString(name));
            if (!why.empty()) text += "\n" + wxString(why);
            MessageBoxPrintf(dialog, wxOK | wxICON_ERROR, "%s", text);
            return 0;
          },
          0);
    }
    return;
  }
  if (op.kind == FILEOP_DECOMPRESS && sfs->type->extract_all) {
    vfs_fs_clear_error(sfs);
    const int unpacked = sfs->type->extract_all(sfs, tfs, op.target->path, &job);
    bool ok = CommitArchive(dialog, run, tfs) && !job.failures && run->IsRunning();
    // An archive that could not be read whole failed though no file did
    // (a stop asked for in an overwrite question leaves no words).
    if (ok && unpacked != 0 && *vfs_fs_error(sfs)) {
      const std::wstring name = ArchiveName(sfs), why = vfs_fs_error(sfs);
      run->Ask(
          [&]() -> int {
            MessageBoxPrintf(dialog, wxOK | wxICON_ERROR, _("%s could not be unpacked:\n%s"),
                             wxString(name), wxString(why));
            return 0;
          },
          0);
      ok = false;
    }
    if (!ok) dialog->SetFailed();
    return;
  }
  if (op.kind == FILEOP_MOVE) c.sameRoot = MoveIsRename(op.source, op.target);
  // A folder moved onto a folder of the same name is merged into it: that
  // is a copy of the whole tree (each file renamed over is asked for), with
  // every source removed once its copy is complete.
  vfs_tree* expanded = nullptr;
  if (c.sameRoot && FolderMeetsFolder(op)) {
    expanded = vfs_dir_read_tree(op.source, op.nodes);
    if (!expanded) {
      dialog->SetFailed();
      return;
    }
    c.sameRoot = false;
  }
  std::unique_ptr<vfs_tree, void (*)(vfs_tree*)> expandedHolder(
      expanded, [](vfs_tree* tree) { vfs_tree_free(&tree); });
  const vfs_tree* nodes = expanded ? expanded : op.nodes;
  if (c.sameRoot && !Several(nodes)) {
    // The entry renamed onto itself in another form of its path: no
    // overwrite question. Names compare as the file system does.
    std::wstring from, to;
    vfs_path_join(&from, op.source->path, vfs_tree_name(op.nodes, 0), vfs_fs_separator(sfs));
    vfs_path_join(&to, op.target->path, op.targetText.wc_str(), vfs_fs_separator(tfs));
    const int exact = sfs->stat_layout == VFS_LAYOUT_DOS ? 0 : 1;
    if (!op.targetText.empty() && vfs_path_compare(from.c_str(), to.c_str(), exact) == 0)
      job.same_entry = 1;
  }
  const wchar_t* name = op.targetText.empty() ? nullptr : op.targetText.wc_str();
  bool ok = vfs_copy_selection(op.target, name, op.source, nodes, &job, c.sameRoot ? 1 : 0) != 0;
  // Even a cancelled copy keeps the files it copied whole: the archive they
  // went into is written. A cancelled move is no move: what it put into an
  // archive is dropped and its sources stay. Otherwise the sources of a
  // move go once the archive or image holding their copies is written,
  // then the archive a move took them out of is written.
  if (op.kind == FILEOP_MOVE && !run->IsRunning()) {
    archive_update_discard(tfs);
    c.heldSources.clear();
  } else if (!CommitArchive(dialog, run, tfs)) {
    ok = false;
    c.heldSources.clear();
  } else if (op.kind == FILEOP_MOVE && !c.heldSources.empty() &&
             !WriteBackImage(dialog, run, tfs)) {
    c.heldSources.clear();
  }
  for (const auto& [fs, path] : c.heldSources) {
    if (!MoveEngineRemoveSource(fs, path.c_str(), &c)) {
      ok = false;
      break;
    }
  }
  if (op.kind == FILEOP_MOVE && sfs != tfs && !CommitArchive(dialog, run, sfs)) ok = false;
  if (!ok) dialog->SetFailed();
}

void ExecuteDelete(CFileDialog* dialog, CFileOpRun* run, FileOperation& op, int method) {
  if (!op.nodes) return;
  DeleteContext d{dialog, run};
  d.several = Several(op.nodes);
  vfs_delete_job job{};
  job.recurse = 1;
  job.delete_dirs = 1;
  job.keep_going = DeleteEngineShouldContinue;
  job.wipe_mode = MapDeleteMethod(method);
  job.separator = vfs_fs_separator(op.source->fs);
  job.before_delete = DeleteEngineConfirm;
  job.on_error = DeleteEngineError;
  job.confirm_permanent = DeleteEngineConfirmPermanent;
  job.user = &d;
  bool ok = vfs_dir_delete_tree(op.source, op.nodes, &job) && run->IsRunning();
  // Removals inside an archive are written as a whole new archive.
  if (!CommitArchive(dialog, run, op.source->fs)) ok = false;
  if (!ok) dialog->SetFailed();
}

}  // namespace

int CFileDialog::RunFileOperation(FileOperation& op, int deleteMethod) {
  m_deleteMethod = deleteMethod;
  m_failed = false;
  m_lastSerial = ~0u;
  // The copy buffer: the run's bytes at most, never more than the option.
  std::vector<char> buffer;
  if (op.kind != FILEOP_DELETE) {
    // An unpack comes without a buffer size: it gets a chunk's worth.
    const uint64_t limit = op.bufferSize ? op.bufferSize : kMinChunk;
    uint64_t size = std::min<uint64_t>(op.totalBytes, limit) + 1024;
    buffer.resize(static_cast<size_t>(size));
  }
  // The dialog turns into its progress view while the worker already
  // works: the first files need not wait for its rows being made, its
  // layout and painting, nor for the window itself when the run starts
  // without the option view (a paste that runs at once).
  auto showProgressView = [this, &op] {
    wxString summary;
    if (op.kind <= FILEOP_COPY) {
      summary = FormatSize(op.totalBytes, 3, true);
    } else if (op.kind != FILEOP_MOVE) {
      summary = wxString::Format("%llu %s", static_cast<unsigned long long>(op.entryCount),
                                 ::GetMessageText(op.entryCount == 1 ? 223 : 224));
    }
    const bool twoGauges = op.entryCount != 1 && op.kind != FILEOP_DELETE;
    ShowProgressItems(true);
    SetupLayout(Token(46, op.kind), twoGauges, op.kind != FILEOP_DELETE, summary);
    SetTotal(op.kind == FILEOP_DELETE ? op.entryCount : op.totalBytes);
    ShowProgress(0, 0);
    SetOptionsActive(false);
    // The first file's names, when the worker has told them already, go
    // into the first layout: the first tick then only moves the gauges,
    // instead of laying out and painting the dialog again.
    const FileOpProgress started = m_run->Snapshot();
    if (started.serial != m_lastSerial) {
      m_lastSerial = started.serial;
      SetFileTexts(started.source, started.target, started.fileSize);
    }
    Layout();
    GetSizer()->SetSizeHints(this);
    if (!IsShown()) {
      m_shownOnce = true;
      CentreOnParent();
      CFileProgressDialog::Show(true);
    }
    Update();
  };

  // The other windows are disabled while the run goes on: their update
  // handlers need not run at every tick of the progress, and would take the
  // time the repainting needs.
  const long updateInterval = wxUpdateUIEvent::GetUpdateInterval();
  wxUpdateUIEvent::SetUpdateInterval(-1);
  CFileOpRun run;
  m_run = &run;
  run.Run(
      [&] {
        if (op.kind == FILEOP_DELETE)
          ExecuteDelete(this, &run, op, deleteMethod);
        else
          ExecuteCopy(this, &run, op, buffer);
      },
      [this] { PollRun(); }, showProgressView);
  PollRun();
  m_run = nullptr;
  wxUpdateUIEvent::SetUpdateInterval(updateInterval);
  if (!run.IsRunning()) m_failed = true;
  return m_failed ? FILEOP_FAILED : FILEOP_DONE;
}

namespace {

CFileDialog* DialogOf(const FileOperation& op) { return dynamic_cast<CFileDialog*>(op.dialog); }

bool RefuseReadOnly(const FileOperation& op, const vfs_dir* dir) {
  if (!dir || !vfs_dir_is_read_only(dir)) return false;
  MessageBoxPrintf(op.dialog, wxOK | wxICON_ERROR, "%s", ::GetMessageText(314));
  return true;
}

}  // namespace

int DispatchFileOperation(CFileSystemDir* folder, FileOperation& op) {
  CFileDialog* dialog = DialogOf(op);
  COptions* options = GetOptions();
  const int method = options ? options->fileOperationWord : DELETE_QUICK;
  switch (op.kind) {
    case FILEOP_DECOMPRESS:
    case FILEOP_COPY:
    case FILEOP_MOVE:
      if (!op.target || !op.source || !dialog) return FILEOP_REFUSED;
      if (RefuseReadOnly(op, op.target)) return FILEOP_REFUSED;
      return dialog->RunFileOperation(op, method);
    case FILEOP_DELETE:
      if (!op.source || !dialog) return FILEOP_REFUSED;
      if (RefuseReadOnly(op, op.source)) return FILEOP_REFUSED;
      return dialog->RunFileOperation(op, method);
    case FILEOP_RENAME: {
      if (!folder || !folder->GetHandle() || !op.nodes || !op.nodes->count) return FILEOP_REFUSED;
      if (RefuseReadOnly(op, folder->GetHandle())) return FILEOP_REFUSED;
      wxString name = vfs_tree_name(op.nodes, 0);
      wxString from = folder->MakeItemPath(name.wc_str(), false, 0);
      std::wstring to;
      const bool joined = op.target && vfs_path_join(&to, op.target->path, op.targetText.wc_str(),
                                                     vfs_fs_separator(op.target->fs));
      // A failed rename is a failure: the pane keeps its marks and names.
      if (!joined || !folder->Rename(from, wxString(to))) {
        MessageBoxPrintf(op.dialog, wxOK | wxICON_ERROR, "%s", GetStockText(25, false));
        return FILEOP_FAILED;
      }
      // A rename inside an archive is written as a whole new archive.
      vfs_fs* fs = folder->GetHandle()->fs;
      if (archive_update_pending(fs) && archive_update_commit(fs) != 0) {
        MessageBoxPrintf(op.dialog, wxOK | wxICON_ERROR, _("%s was not changed:\n%s"),
                         wxString(ArchiveName(fs)), wxString(vfs_fs_error(fs)));
        return FILEOP_FAILED;
      }
      return FILEOP_DONE;
    }
    case FILEOP_COMPRESS:
      if (!dialog) return FILEOP_REFUSED;
      return PackFileOperation(dialog, op, method);
    default: return FILEOP_DONE;
  }
}
