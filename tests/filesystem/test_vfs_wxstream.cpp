// Toolkit streams over library files: reading, seeking and the end of file,
// the length, local copies of archive members, and errors that must reach the
// toolkit's readers and writers instead of passing for a clean end or a save.
#include "filesystem/vfs_wxstream.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <wx/mstream.h>
#include <wx/txtstrm.h>
#include <wx/zipstrm.h>

#include "filesystem/vfs_memory.h"
#include "filesystem/fs_test_util.h"
#include "filesystem/vfs.h"

namespace {

using pvx_test::TempDir;

// ---- a file whose reads, writes and close do what the test says -------------

struct Script {
  // Serves both directions: the bytes reads deliver, or the bytes writes have taken so far.
  std::string data;
  size_t fail_at = std::string::npos;  // reads fail from this offset on
  size_t accept = std::string::npos;   // bytes the writes take in all
  // What script_close returns; the failing case uses -1.
  int64_t close_result = 0;
  size_t position = 0;
  int seeks = 0;
  // Stays set once a read or write has failed, as no function here clears it, and is what
  // script_error reports.
  int failed = 0;
  bool closed = false;
};

// The file merely points at a Script owned by the test, so the Script has to outlive the file and
// can still be inspected after the close.
Script* script_of(vfs_file* f) { return static_cast<Script*>(f->stream); }

size_t script_read(vfs_file* f, void* buffer, size_t count) {
  Script* s = script_of(f);
  // The failure is reported by the read that starts at fail_at, not by the one that reaches it.
  // With 5000 bytes and fail_at 4000, reads deliver 4000 good bytes, and the next one returns 0
  // with the error set.
  if (s->position >= s->fail_at) {
    s->failed = 1;
    return 0;
  }
  const size_t end = std::min(s->fail_at, s->data.size());
  const size_t n = s->position < end ? std::min(count, end - s->position) : 0;
  std::memcpy(buffer, s->data.data() + s->position, n);
  s->position += n;
  return n;
}
size_t script_write(vfs_file* f, const void* buffer, size_t count) {
  Script* s = script_of(f);
  // accept is a total over all writes, so what earlier writes stored is taken off. Starting from
  // empty data the size never exceeds accept and the subtraction cannot wrap. With accept 10, a
  // first write of 44 bytes stores 10 and sets the error.
  const size_t room = s->accept == std::string::npos ? count : s->accept - s->data.size();
  const size_t n = std::min(count, room);
  s->data.append(static_cast<const char*>(buffer), n);
  if (n < count) s->failed = 1;
  return n;
}
int script_seek(vfs_file* f, int64_t offset, int origin) {
  Script* s = script_of(f);
  // Refused seeks are counted too, so an unchanged counter means that no seek was even tried.
  ++s->seeks;
  const int64_t base = origin == 0   ? 0
                       : origin == 1 ? static_cast<int64_t>(s->position)
                                     : static_cast<int64_t>(s->data.size());
  // A target before the start is refused with the position unchanged; one past the end is allowed,
  // and reads there return 0.
  if (base + offset < 0) return -1;
  s->position = static_cast<size_t>(base + offset);
  return 0;
}
int script_tell(vfs_file* f, uint64_t* position) {
  *position = script_of(f)->position;
  return 0;
}
int script_error(vfs_file* f) { return script_of(f)->failed; }
int64_t script_close(vfs_file** f) {
  Script* s = script_of(*f);
  s->closed = true;
  // Frees the file object but not the Script. Even when close_result says failure the file is
  // gone, so a caller must not close it again.
  vfs_file_free(*f);
  *f = nullptr;
  return s->close_result;
}
// The entries are matched by position, so a change in the order of the members of vfs_file_ops has
// to be repeated here. Operations left null are not available on a scripted file.
const vfs_file_ops g_scriptOps = {script_close, script_read, script_write, script_seek,  nullptr,
                                  script_tell,  nullptr,     nullptr,      nullptr,      nullptr,
                                  nullptr,      nullptr,     nullptr,      script_error, nullptr,
                                  nullptr,      nullptr,     nullptr};

vfs_file* scripted(Script* s, vfs_io_callbacks* io) {
  // The file belongs to no file system, hence the null here and in the callbacks below.
  vfs_file* f = vfs_file_alloc(sizeof(vfs_file), nullptr, &g_scriptOps, L"scripted");
  f->stream = s;
  vfs_fill_io_callbacks(io, nullptr);
  return f;
}

// Stops at the first read that yields nothing, which may be an end or an error; a test that cares
// has to look at GetLastError afterwards. On a zip stream this is the end of the current member.
std::string read_all(wxInputStream& in) {
  std::string out;
  char buffer[1000];
  do {
    in.Read(buffer, sizeof buffer);
    out.append(buffer, in.LastRead());
  } while (in.LastRead() > 0);
  return out;
}

std::vector<std::string> folder_names(const std::string& path) {
  std::vector<std::string> names;
  // A missing folder gives an empty list, the same as an empty one.
  if (DIR* d = opendir(path.c_str())) {
    while (dirent* e = readdir(d))
      if (std::strcmp(e->d_name, ".") && std::strcmp(e->d_name, "..")) names.push_back(e->d_name);
    closedir(d);
  }
  // readdir promises no order, so the names are sorted to make comparisons stable.
  std::sort(names.begin(), names.end());
  return names;
}

// The members are initialised in the order they are declared, and each needs the one before it:
// the context lives in the folder, the memory file system in the context. The destructor takes
// them down the other way round, and the folder goes last.
struct Scratch {
  TempDir dir;
  vfs_context* context = vfs_context_create(dir.wfile("scratch").c_str());
  vfs_fs* memory = vfs_memory_open(context, nullptr, L"arc", 0, nullptr);
  ~Scratch() {
    vfs_memory_release(&memory);
    vfs_context_destroy(&context);
  }
  // An ASSERT here leaves just this method; the test that called it goes on with the failure
  // recorded.
  void put(vfs_fs* fs, const wchar_t* path, const std::string& bytes) {
    std::unique_ptr<wxOutputStreamZ> out(vfs_fs_open_output_stream(fs, path, VFS_MODE_NEW, false));
    ASSERT_TRUE(out);
    out->Write(bytes.data(), bytes.size());
    // Checked because a write error may come to light only when the file is closed.
    ASSERT_TRUE(out->Close());
  }
  std::string get(vfs_fs* fs, const wchar_t* path) {
    std::unique_ptr<wxInputStreamZ> in(
        vfs_fs_open_input_stream(fs, path, VFS_MODE_READ_EXISTING, false));
    // A marker instead of an empty string, so that a file that cannot be opened is not mistaken
    // for an empty one.
    return in ? read_all(*in) : "<none>";
  }
};

// ---- reading ----------------------------------------------------------------

TEST(InputStreamZ, ReadSeekAndEndOfFile) {
  Scratch s;
  s.put(s.memory, L"doc.txt", "hello world");
  std::unique_ptr<wxInputStreamZ> in(
      vfs_fs_open_input_stream(s.memory, L"doc.txt", VFS_MODE_READ_EXISTING, false));
  ASSERT_TRUE(in);
  EXPECT_EQ(in->name, "doc.txt");
  EXPECT_EQ(in->GetLength(), 11);
  EXPECT_TRUE(in->IsSeekable());
  EXPECT_EQ(read_all(*in), "hello world");
  EXPECT_TRUE(in->Eof());
  EXPECT_EQ(in->GetLastError(), wxSTREAM_EOF);

  // The end is not final: a seek back reads again.
  EXPECT_EQ(in->SeekI(6), 6);
  EXPECT_EQ(read_all(*in), "world");
  // The length is 11, so five back from the end is 6, the same place as the seek from the start
  // above.
  EXPECT_EQ(in->SeekI(-5, wxFromEnd), 6);
  EXPECT_EQ(in->TellI(), 6);
  char c = 0;
  in->Read(&c, 1);
  EXPECT_EQ(c, 'w');
  EXPECT_EQ(in->GetLastError(), wxSTREAM_NO_ERROR);
  // The position is 7 after the single byte read, so the target would be -93, before the start of
  // the file.
  EXPECT_EQ(in->SeekI(-100, wxFromCurrent), wxInvalidOffset);  // refused, not "moved"

  // A text reader over it.
  s.put(s.memory, L"lines.txt", "one\ntwo\n");
  std::unique_ptr<wxInputStreamZ> text(
      vfs_fs_open_input_stream(s.memory, L"lines.txt", VFS_MODE_READ_EXISTING, false));
  wxTextInputStream reader(*text);
  EXPECT_EQ(reader.ReadLine(), "one");
  EXPECT_EQ(reader.ReadLine(), "two");

  // A file that cannot be opened yields no stream at all, so callers test the pointer rather than
  // the stream's state.
  EXPECT_EQ(vfs_fs_open_input_stream(s.context->root, s.dir.wfile("missing").c_str(),
                                     VFS_MODE_READ_EXISTING, false),
            nullptr);
}

TEST(InputStreamZ, LengthFromTheInfoOrMeasuredOnce) {
  // Declared before the stream, so it is destroyed after it: the stream's destructor closes the
  // file and writes to the Script.
  Script script;
  script.data = std::string(300, 'x');
  vfs_io_callbacks io;
  vfs_stream_file_info info;
  info.size = 300;
  wxInputStreamZ with_info(scripted(&script, &io), io, &info);
  EXPECT_EQ(with_info.GetLength(), 300);
  // The length came from the info structure, without touching the file.
  EXPECT_EQ(script.seeks, 0);

  Script other;
  other.data = std::string(123, 'y');
  wxInputStreamZ without(scripted(&other, &io), io, nullptr);
  // Moved behind the stream's back to a place that is neither start nor end, so that a missing
  // restore after measuring would show.
  other.position = 7;
  EXPECT_EQ(without.GetLength(), 123);
  const int seeks = other.seeks;
  EXPECT_GT(seeks, 0);
  EXPECT_EQ(other.position, 7u);  // measuring leaves the position
  EXPECT_EQ(without.GetLength(), 123);
  // The second answer cost no seek, so the measured length was remembered.
  EXPECT_EQ(other.seeks, seeks);
  EXPECT_TRUE(without.name.empty());
}

TEST(InputStreamZ, AReadErrorIsNotAnEndOfFile) {
  struct Case {
    // Reads succeed up to here, so the expected byte count is the smaller of this and 5000.
    size_t fail_at;
    size_t expect_bytes;
    wxStreamError expect;
  } cases[] = {
      {std::string::npos, 5000, wxSTREAM_EOF},
      {4000, 4000, wxSTREAM_READ_ERROR},
      {0, 0, wxSTREAM_READ_ERROR},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expect_bytes);
    Script script;
    script.data = std::string(5000, 'd');
    script.fail_at = c.fail_at;
    vfs_io_callbacks io;
    {
      // The inner scope destroys the stream, and with it closes the file, before the Script is
      // checked below.
      wxInputStreamZ in(scripted(&script, &io), io, nullptr);
      // A copy as toolkit code does it: until nothing more comes.
      wxMemoryOutputStream out;
      out.Write(in);
      EXPECT_EQ(out.GetLength(), static_cast<wxFileOffset>(c.expect_bytes));
      EXPECT_EQ(in.GetLastError(), c.expect);
      // Eof is true for a genuine end only. Were it also true after a failed read, a copy cut off
      // at 4000 bytes would look complete.
      EXPECT_EQ(in.Eof(), c.expect == wxSTREAM_EOF);
    }
    EXPECT_TRUE(script.closed);
  }
}

// ---- writing ----------------------------------------------------------------

TEST(OutputStreamZ, FailedWritesAndClosesAreReported) {
  struct Case {
    const char* what;
    // The text written is longer than 10 bytes, so both limits in the table cut it short.
    size_t accept;
    int64_t close_result;
    bool close_ok;
  } cases[] = {
      {"all written", std::string::npos, 0, true},
      {"short write", 10, 0, false},
      {"nothing taken", 0, 0, false},
      {"failed at close", std::string::npos, -1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Script script;
    script.accept = c.accept;
    script.close_result = c.close_result;
    vfs_io_callbacks io;
    wxOutputStreamZ out(scripted(&script, &io), io);
    EXPECT_TRUE(out.IsOk());
    {
      wxTextOutputStream text(out);
      text << "a line of text that is longer than ten bytes" << endl;
    }
    const bool short_write = c.accept != std::string::npos;
    // A failure at close cannot be seen yet: in that case the stream still reports itself as good
    // here, and only the result of Close tells.
    EXPECT_EQ(out.IsOk(), !short_write);
    EXPECT_EQ(out.GetLastError(), short_write ? wxSTREAM_WRITE_ERROR : wxSTREAM_NO_ERROR);
    EXPECT_EQ(out.Close(), c.close_ok);
    EXPECT_TRUE(script.closed);
    // A closed stream is no longer usable even after success, so IsOk does not tell whether the
    // save worked; Close and GetLastError do.
    EXPECT_FALSE(out.IsOk());
    EXPECT_EQ(out.GetLastError(), c.close_ok ? wxSTREAM_NO_ERROR : wxSTREAM_WRITE_ERROR);
    EXPECT_EQ(out.Close(), c.close_ok);  // a second close repeats the answer
  }

  // Dropped without Close: the file is still closed.
  Script dropped;
  vfs_io_callbacks io;
  { wxOutputStreamZ out(scripted(&dropped, &io), io); }
  EXPECT_TRUE(dropped.closed);
}

// The disk driver finds out at close that a file could not be completed;
// the old file stays and nothing is left behind.
TEST(OutputStreamZ, ADiskFileOverTheSizeLimitIsNotSaved) {
  Scratch s;
  // The target gets a folder of its own, so that the listing at the end shows anything a failed
  // save leaves beside it.
  const std::string target = s.dir.file("out/target.bin");
  mkdir(s.dir.file("out").c_str(), 0700);
  pvx_test::write_file(target, "old");
  const std::wstring wtarget = s.dir.wfile("out/target.bin");
  const std::string big(64 * 1024, 'b');

  struct sigaction ignore {
  }, previous{};
  // By default SIGXFSZ ends the process. Ignored, it lets the write past the limit fail with an
  // error that the stream can report.
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGXFSZ, &ignore, &previous);
  rlimit saved{};
  getrlimit(RLIMIT_FSIZE, &saved);
  rlimit small = saved;
  // Only the soft limit is lowered; the hard one stays as it was, so the old value can be set
  // again without privileges. 4096 is far below the 65536 bytes to be written.
  small.rlim_cur = 4096;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  // Both start at the opposite of what is expected, so a stream that fails to open also fails the
  // test.
  bool closed = true;
  wxStreamError error = wxSTREAM_NO_ERROR;
  {
    std::unique_ptr<wxOutputStreamZ> out(
        vfs_fs_open_output_stream(s.context->root, wtarget.c_str(), VFS_MODE_NEW, false));
    // A plain test rather than an ASSERT, which would leave the function with the limit and the
    // signal setting still in force for the rest of the process.
    if (out) {
      for (size_t i = 0; i < big.size(); i += 1000)
        out->Write(big.data() + i, std::min<size_t>(1000, big.size() - i));
      closed = out->Close();
      error = out->GetLastError();
    }
  }
  // Undone before the checks, so that they and the second write below run under normal conditions.
  setrlimit(RLIMIT_FSIZE, &saved);
  sigaction(SIGXFSZ, &previous, nullptr);

  EXPECT_FALSE(closed);
  EXPECT_EQ(error, wxSTREAM_WRITE_ERROR);
  EXPECT_EQ(pvx_test::read_file(target), "old");
  EXPECT_EQ(folder_names(s.dir.file("out")), std::vector<std::string>{"target.bin"});

  // Without the limit the same write replaces the file.
  s.put(s.context->root, wtarget.c_str(), big);
  EXPECT_EQ(pvx_test::read_file(target), big);
}

// ---- a real consumer: zip archives written and read through the streams ------

TEST(StreamsZ, ZipRoundTripOnDiskAndInMemory) {
  Scratch s;
  const std::wstring disk_path = s.dir.wfile("a.zip");
  struct Where {
    vfs_fs* fs;
    const wchar_t* path;
  } places[] = {{s.context->root, disk_path.c_str()}, {s.memory, L"a.zip"}};
  std::string binary(100000, '\0');
  // The factor 7 repeats after 256 bytes, and the added i / 251 shifts the pattern as it goes on,
  // so a block that is lost or out of place changes the result.
  for (size_t i = 0; i < binary.size(); ++i) binary[i] = static_cast<char>(i * 7 + i / 251);

  for (const Where& w : places) {
    SCOPED_TRACE(w.fs == s.memory ? "memory" : "disk");
    {
      std::unique_ptr<wxOutputStreamZ> out(
          vfs_fs_open_output_stream(w.fs, w.path, VFS_MODE_NEW, false));
      ASSERT_TRUE(out);
      wxZipOutputStream zip(*out);
      ASSERT_TRUE(zip.PutNextEntry("a.txt"));
      zip.Write("first member", 12);
      ASSERT_TRUE(zip.PutNextEntry("dir/b.bin"));
      zip.Write(binary.data(), binary.size());
      // Closing the zip stream writes the central directory into the file stream, so it has to
      // come before the file stream is closed. Given by reference, the file stream is not closed
      // along with it.
      ASSERT_TRUE(zip.Close());
      ASSERT_TRUE(out->Close());
    }
    std::unique_ptr<wxInputStreamZ> in(
        vfs_fs_open_input_stream(w.fs, w.path, VFS_MODE_READ_EXISTING, false));
    ASSERT_TRUE(in);
    wxZipInputStream zip(*in);
    // The directory sits at the end of the archive, so this also exercises length and seeking on
    // the stream.
    EXPECT_EQ(zip.GetTotalEntries(), 2);  // found through the central directory
    std::unique_ptr<wxZipEntry> entry(zip.GetNextEntry());
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->GetName(wxPATH_UNIX), "a.txt");
    EXPECT_EQ(read_all(zip), "first member");
    // Each entry returned belongs to the caller; reset frees the previous one.
    entry.reset(zip.GetNextEntry());
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->GetName(wxPATH_UNIX), "dir/b.bin");
    EXPECT_EQ(read_all(zip), binary);
    EXPECT_TRUE(zip.Eof());
  }
}

// ---- local copies --------------------------------------------------------------

TEST(StreamsZ, LocalCopyOfAnArchiveMember) {
  Scratch s;
  const std::string content = "member bytes, read from a copy on the disk";
  s.put(s.memory, L"doc.txt", content);
  // Local copies appear in this folder below the context's scratch folder, so listing it shows
  // when a copy is made and when it is removed.
  const std::string copies = s.dir.file("scratch/fslibov");
  {
    std::unique_ptr<wxInputStreamZ> in(
        vfs_fs_open_input_stream(s.memory, L"doc.txt", VFS_MODE_READ_EXISTING, true));
    ASSERT_TRUE(in);
    // A non-null linked marks a file read through a local copy; the cases below expect null where
    // the original is read.
    ASSERT_NE(in->file->linked, nullptr);
    EXPECT_EQ(folder_names(copies).size(), 1u);
    EXPECT_EQ(in->name, "doc.txt");
    EXPECT_EQ(in->GetLength(), static_cast<wxFileOffset>(content.size()));
    // The last four characters of the content are "disk", which the next read must return.
    EXPECT_EQ(in->SeekI(-4, wxFromEnd), static_cast<wxFileOffset>(content.size() - 4));
    EXPECT_EQ(read_all(*in), "disk");
    in->SeekI(0);
    EXPECT_EQ(read_all(*in), content);
  }
  EXPECT_TRUE(folder_names(copies).empty()) << "the copy goes with the stream";

  // Without the switch the member itself is read.
  {
    std::unique_ptr<wxInputStreamZ> in(
        vfs_fs_open_input_stream(s.memory, L"doc.txt", VFS_MODE_READ_EXISTING, false));
    ASSERT_TRUE(in);
    EXPECT_EQ(in->file->linked, nullptr);
    // The file belongs to the memory file system itself, so no copy stands in between.
    EXPECT_EQ(in->file->fs, s.memory);
  }

  // A disk file is its own local copy.
  pvx_test::write_file(s.dir.file("disk.txt"), "disk");
  {
    std::unique_ptr<wxInputStreamZ> in(vfs_fs_open_input_stream(
        s.context->root, s.dir.wfile("disk.txt").c_str(), VFS_MODE_READ_EXISTING, true));
    ASSERT_TRUE(in);
    EXPECT_EQ(in->file->fs, s.context->root);
    EXPECT_EQ(in->file->linked, nullptr);
    EXPECT_EQ(read_all(*in), "disk");
  }

  // Written with the switch, the member gets the bytes: a copy would take
  // them away with it.
  {
    std::unique_ptr<wxOutputStreamZ> out(
        vfs_fs_open_output_stream(s.memory, L"new.txt", VFS_MODE_NEW, true));
    ASSERT_TRUE(out);
    out->Write("kept", 4);
    EXPECT_TRUE(out->Close());
  }
  EXPECT_EQ(s.get(s.memory, L"new.txt"), "kept");
  // The finished write left no copy behind either.
  EXPECT_TRUE(folder_names(copies).empty());
}

TEST(StreamsZ, AFailedLocalCopyKeepsTheMember) {
  // No scratch folder: no copy can be made.
  vfs_context* context = vfs_context_create(nullptr);
  // Built by hand because Scratch gives its context a scratch folder, which must be missing here.
  vfs_fs* memory = vfs_memory_open(context, nullptr, L"arc", 0, nullptr);
  vfs_file* f = memory->type->open_file(memory, L"m.txt", VFS_MODE_NEW, nullptr);
  f->ops->write(f, "member", 6);
  f->ops->close(&f);
  {
    std::unique_ptr<wxInputStreamZ> in(
        vfs_fs_open_input_stream(memory, L"m.txt", VFS_MODE_READ_EXISTING, true));
    ASSERT_TRUE(in);
    // The switch asks for a copy but does not insist on it: when none can be made, the stream
    // reads the member directly instead of failing to open.
    EXPECT_EQ(in->file->fs, memory);
    EXPECT_EQ(read_all(*in), "member");
  }
  // The stream above is closed by its scope before the file system it reads from is released, and
  // the context goes last.
  vfs_memory_release(&memory);
  vfs_context_destroy(&context);
}

}  // namespace
