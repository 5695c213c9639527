// Open files: the line reader, the stock member operations, copying and
// filling, and temporary disk copies of files that live elsewhere.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdarg>
#include <cstring>
#include <string>
#include <vector>

#include "filesystem/vfs_memory.h"
#include "filesystem/fs_test_util.h"
#include "filesystem/vfs_file.h"
#include "filesystem/vfs_fs.h"
#include "filesystem/vfs_io.h"
#include "platform/fsname.h"

using pvx_test::TempDir;

namespace {

// ---- line reader -----------------------------------------------------------

std::vector<std::wstring> read_lines(const std::string& bytes, size_t capacity,
                                     uint32_t* wide = nullptr) {
  // Puts the bytes into a memory stream through the same callback table that vfs_gets reads from,
  // rewinds, and collects lines until the stream is used up. The buffer belongs to this function
  // and is freed after the stream is closed.
  vfs_membuf buffer{};
  vfs_io_callbacks t;
  vfs_membuf_fill_callbacks(&t);
  vfs_membuf_stream* s = vfs_membuf_open(&buffer);
  t.write(t.opaque, s, bytes.data(), bytes.size());
  t.seek(t.opaque, s, 0, 0);
  // Lives outside the loop because vfs_gets records here that it met a byte order mark, and later
  // calls need that to go on reading two-byte units.
  uint32_t flag = 0;
  std::vector<std::wstring> lines;
  std::vector<wchar_t> line(capacity);
  // The limit ends the test even if the reader stops making progress.
  for (int guard = 0; guard < 100; ++guard) {
    size_t n = vfs_gets(s, &t, line.data(), capacity, &flag);
    // Length 0 alone is not the end, since a zero byte can end an empty line; the stream must be
    // used up as well. This also checks how far the reader moved: an LF left behind after CR, or
    // text left behind after 0x1A, would show up as an extra line.
    if (n == 0 && t.tell(t.opaque, s) >= static_cast<int64_t>(buffer.size)) break;
    EXPECT_EQ(n, wcslen(line.data()));
    lines.push_back(line.data());
  }
  t.close(t.opaque, s);
  free(buffer.data);
  if (wide) *wide = flag;
  return lines;
}

// Writes the low byte first: U+03C0 becomes C0 03. A character beyond U+FFFF arrives as two
// surrogates and so takes four bytes.
std::string utf16le(const std::u16string& text) {
  std::string out;
  for (char16_t u : text) {
    out.push_back(static_cast<char>(u & 0xFF));
    out.push_back(static_cast<char>(u >> 8));
  }
  return out;
}

using Lines = std::vector<std::wstring>;

// Capacity counts the terminator, so 3 cuts "abcde\n" into ab, cd and e with its LF. Explicit
// lengths keep the embedded zero byte, and the 0x1A literal is split so that the c after it is not
// read as part of the escape.
TEST(Gets, LineEnds) {
  struct Case {
    const char* what;
    std::string bytes;
    size_t capacity;
    Lines lines;
  } cases[] = {
      {"CR LF keeps the CR", "one\r\ntwo\r\n", 64, {L"one\r", L"two\r"}},
      {"LF", "one\ntwo", 64, {L"one\n", L"two"}},
      {"lone CR", "a\rb\r", 64, {L"a\r", L"b\r"}},
      {"CR at the end", "a\r", 64, {L"a\r"}},
      {"0x1A ends the text",
       std::string("ab\x1a"
                   "cd\nef",
                   8),
       64,
       {L"ab"}},
      {"zero byte ends the line", std::string("a\0b\n", 4), 64, {L"a", L"b\n"}},
      {"capacity", "abcde\n", 3, {L"ab", L"cd", L"e\n"}},
      {"empty lines", "\n\n", 64, {L"\n", L"\n"}},
  };
  for (const Case& c : cases) EXPECT_EQ(c.lines, read_lines(c.bytes, c.capacity)) << c.what;
}

// The mark is dropped from the text and switches the reader to two-byte units. A surrogate pair
// comes back as one wide character, and the last line needs no line end.
TEST(Gets, Utf16AfterAByteOrderMark) {
  uint32_t wide = 0;
  std::string bytes = "\xff\xfe" + utf16le(u"hi\r\n\u03c0\U0001F600\rx");
  EXPECT_EQ((Lines{L"hi\r", L"\u03c0\U0001F600\r", L"x"}), read_lines(bytes, 64, &wide));
  EXPECT_EQ(1u, wide);

  // Without the mark the same bytes are bytes, and a zero byte ends a line.
  EXPECT_EQ((Lines{L"h", L"i"}), read_lines(utf16le(u"hi"), 64, &wide));
  EXPECT_EQ(0u, wide);

  // 0xFF without 0xFE is text, not dropped.
  Lines lines = read_lines(
      "\xff"
      "A\n",
      64, &wide);
  ASSERT_EQ(1u, lines.size());
  // Checks the length and the tail but not the first character, so the test leaves open what 0xFF
  // turns into.
  EXPECT_EQ(3u, lines[0].size());
  EXPECT_EQ(L"A\n", lines[0].substr(1));
  EXPECT_EQ(0u, wide);
}

// ---- files over a memory file system ----------------------------------------

struct Memory {
  vfs_fs* fs;
  explicit Memory(vfs_context* context = nullptr, const wchar_t* name = L"ROOT")
      : fs(vfs_memory_open(context, nullptr, name, 0, nullptr)) {}
  // Releasing goes through the type table, so a test that swaps the table must put a valid one
  // back before this runs.
  ~Memory() { fs->type->release(&fs); }
  vfs_file* open(const wchar_t* name, uint32_t mode = VFS_MODE_NEW) {
    return fs->type->open_file(fs, name, mode, nullptr);
  }
  // Rewinds after writing, so the returned file reads from its first byte. The caller closes it.
  vfs_file* make(const wchar_t* name, const std::string& bytes) {
    vfs_file* f = open(name);
    f->ops->write(f, bytes.data(), bytes.size());
    f->ops->seek(f, 0, 0);
    return f;
  }
  std::string read_all(const wchar_t* name) {
    vfs_file* f = open(name, VFS_MODE_READ_EXISTING);
    std::string out(f->ops->get_size(f), '\0');
    // Shrinks the string to the count really read, so a short read shows up as missing text and
    // not as trailing zero bytes.
    out.resize(f->ops->read(f, out.data(), out.size()));
    f->ops->close(&f);
    return out;
  }
};

// The member operation takes a va_list; this wrapper lets tests pass plain arguments.
int print(vfs_file* f, const wchar_t* format, ...) {
  va_list args;
  va_start(args, format);
  int n = f->ops->vprintf(f, format, args);
  va_end(args);
  return n;
}

// The result of vprintf counts bytes: pi takes 2, the surrogate pair 4, "=" and "5" 2 each,
// together 10. Long output is cut: 600 characters would need 1200 bytes, but 1022 are written,
// which is 511 units.
TEST(MemberOps, GetsAndVprintfUseUtf16) {
  Memory m;
  vfs_file* f = m.open(L"t.txt");
  EXPECT_EQ(10, print(f, L"%ls=%d", L"\u03c0\U0001F600", 5));
  f->ops->close(&f);
  EXPECT_EQ(utf16le(u"\u03c0\U0001F600=5"), m.read_all(L"t.txt"));

  f = m.open(L"long.txt");
  EXPECT_EQ(1022, print(f, L"%ls", std::wstring(600, L'x').c_str()));
  f->ops->close(&f);
  EXPECT_EQ(1022u, m.read_all(L"long.txt").size());

  f = m.make(L"lines.txt", "\xff\xfe" + utf16le(u"one\r\ntwo"));
  wchar_t line[16];
  EXPECT_EQ(line, f->ops->gets(f, line, 16));
  EXPECT_STREQ(L"one\r", line);
  // The file itself remembers the mark, so the second gets still reads two-byte units although it
  // starts in the middle of the text.
  EXPECT_EQ(1u, f->wide_text);
  EXPECT_EQ(line, f->ops->gets(f, line, 16));
  EXPECT_STREQ(L"two", line);
  // End of file is reported as a null pointer; otherwise gets returns the buffer it was given.
  EXPECT_EQ(nullptr, f->ops->gets(f, line, 16));
  f->ops->close(&f);
}

TEST(MemberOps, CloseCountsReferences) {
  Memory m;
  vfs_file* f = m.open(L"a");
  f->ref_count = 2;
  // Close clears the pointer it is given, so the second holder needs a copy of its own beforehand.
  // The result 1 is the number of references left.
  vfs_file* other = f;
  EXPECT_EQ(1, f->ops->close(&f));
  EXPECT_EQ(nullptr, f);
  vfs_file_close_value(other);  // the last reference
}

// Every driver's close starts with this count: a close of nothing closes
// nothing, an earlier close leaves the file to the last one.
TEST(MemberOps, ReleaseRefHandsOverOnlyTheLastReference) {
  // Starts at -1 so that a written 0 can be told from a count that was not touched.
  int64_t left = -1;
  EXPECT_EQ(nullptr, vfs_file_release_ref(nullptr, &left));
  EXPECT_EQ(0, left);
  vfs_file* none = nullptr;
  left = -1;
  EXPECT_EQ(nullptr, vfs_file_release_ref(&none, &left));
  EXPECT_EQ(0, left);

  Memory m;
  vfs_file* f = m.open(L"a");
  f->ref_count = 2;
  vfs_file* first = f;
  vfs_file* second = f;
  EXPECT_EQ(nullptr, vfs_file_release_ref(&first, &left));
  EXPECT_EQ(nullptr, first);
  EXPECT_EQ(1, left);
  // Hands the record back without freeing it: the caller that gets a non-null result has to do the
  // real closing. The count is 0 by now, which is why it is set to 1 again below.
  EXPECT_EQ(f, vfs_file_release_ref(&second, &left));
  EXPECT_EQ(nullptr, second);
  f->ref_count = 1;  // the record goes through its own close
  vfs_file_close_value(f);
}

// ---- copying ---------------------------------------------------------------

struct CopyLog {
  std::vector<std::vector<uint64_t>> calls;
  int answer = 1;
  // Logs the size of this chunk, the bytes done including it, and the total. Returning 1 lets the
  // copy go on, 0 stops it.
  static int progress(uint64_t chunk, uint64_t done, uint64_t total, void* user) {
    auto* log = static_cast<CopyLog*>(user);
    log->calls.push_back({chunk, done, total});
    return log->answer;
  }
};

// A null buffer with a size still sets the chunk length; the copy then finds its own memory. The
// log is passed by pointer and must outlive the copy.
vfs_copy_options options_for(CopyLog* log, void* buffer, uint64_t size) {
  vfs_copy_options o{};
  o.buffer = buffer;
  o.buffer_size = size;
  o.progress = CopyLog::progress;
  o.user = log;
  return o;
}

TEST(CopyData, ProgressPerChunk) {
  Memory m;
  vfs_file* source = m.make(L"s", "0123456789");
  source->ops->seek(source, 7, 0);  // copying starts from the beginning anyway
  vfs_file* target = m.open(L"t");
  CopyLog log;
  vfs_copy_options o = options_for(&log, nullptr, 4);
  EXPECT_EQ(1, vfs_file_copy_data(target, source, &o, nullptr));
  // Ten bytes in chunks of four give 4, 4 and a last chunk of 2.
  EXPECT_EQ((std::vector<std::vector<uint64_t>>{{4, 4, 10}, {4, 8, 10}, {2, 10, 10}}), log.calls);
  target->ops->close(&target);
  EXPECT_EQ("0123456789", m.read_all(L"t"));

  // Without options one buffer holds the whole file.
  target = m.open(L"u");
  // The source stands at its end after the first copy; no rewind is needed because copying begins
  // at the start.
  EXPECT_EQ(1, vfs_file_copy_data(target, source, nullptr, nullptr));
  target->ops->close(&target);
  EXPECT_EQ("0123456789", m.read_all(L"u"));

  // Asked to stop.
  target = m.open(L"v");
  log = CopyLog{};
  log.answer = 0;
  o = options_for(&log, nullptr, 4);
  EXPECT_EQ(0, vfs_file_copy_data(target, source, &o, nullptr));
  // The callback runs after its chunk, so a refusal in the first call ends the copy with one chunk
  // reported.
  EXPECT_EQ(1u, log.calls.size());
  target->ops->close(&target);
  source->ops->close(&source);
}

// With nothing to copy, the single call with all zeros still lets the callback decide the result;
// without a callback an empty copy succeeds.
TEST(CopyData, EmptySourceAsksProgressOnce) {
  Memory m;
  vfs_file* source = m.open(L"empty");
  vfs_file* target = m.open(L"t");
  for (int answer : {1, 0}) {
    CopyLog log;
    log.answer = answer;
    vfs_copy_options o = options_for(&log, nullptr, 0);
    EXPECT_EQ(answer, vfs_file_copy_data(target, source, &o, nullptr));
    EXPECT_EQ((std::vector<std::vector<uint64_t>>{{0, 0, 0}}), log.calls);
  }
  EXPECT_EQ(1, vfs_file_copy_data(target, source, nullptr, nullptr));
  source->ops->close(&source);
  target->ops->close(&target);
}

// A source whose entry announces 0 bytes but that has data (a file of /proc
// or /sys) is read to its end: a copy of it is not empty.
TEST(CopyData, AnAnnouncedSizeOfZeroIsReadToTheEnd) {
  Memory m;
  vfs_file* source = m.make(L"status", "State: running\n");
  vfs_entry announced{};
  announced.dos.size = 0;
  for (bool with_progress : {true, false}) {
    vfs_file* target = m.open(L"t");
    CopyLog log;
    vfs_copy_options o = options_for(&log, nullptr, 0);
    EXPECT_EQ(1, vfs_file_copy_data(target, source, with_progress ? &o : nullptr, &announced));
    target->ops->close(&target);
    EXPECT_EQ("State: running\n", m.read_all(L"t")) << with_progress;
  }
  source->ops->close(&source);
}

// The stock member close passes on the byte-I/O close's failure (a writer's
// final flush), and copying a file into a folder fails when the target's
// close does.
int failing_io_close(void*, void*) { return -1; }
// Set by open_with_failing_close and needed by failing_close to get back to the real operations.
// There is one slot, shared by all files opened this way.
const vfs_file_ops* g_realOps = nullptr;
vfs_file_ops g_failingCloseOps;
// Puts the real table back and closes for real, so the record is released, and then reports
// failure all the same.
int64_t failing_close(vfs_file** file) {
  (*file)->ops = g_realOps;
  g_realOps->close(file);
  return -1;
}
vfs_file* open_with_failing_close(vfs_fs* fs, const wchar_t* path, uint32_t mode,
                                  const vfs_entry* e) {
  vfs_file* out = vfs_memory_open_file(fs, path, mode, e);
  if (!out) return nullptr;
  g_realOps = out->ops;
  // Copies the table and replaces just the close, leaving writes intact. The copy is global
  // because the file keeps pointing to it after this function returns.
  g_failingCloseOps = *out->ops;
  g_failingCloseOps.close = failing_close;
  out->ops = &g_failingCloseOps;
  return out;
}

TEST(MemberOps, AFailedCloseIsReported) {
  vfs_file_ops ops{};
  ops.close = vfs_member_close;
  vfs_file* f = vfs_file_alloc(sizeof(vfs_file), nullptr, &ops, L"member");
  ASSERT_NE(f, nullptr);
  f->io->close = failing_io_close;
  EXPECT_EQ(-1, f->ops->close(&f));

  Memory source, target(nullptr, L"TARGET");
  vfs_file* file = source.make(L"a.txt", "data");
  const vfs_fs_type* real_type = target.fs->type;
  vfs_fs_type failing = *real_type;
  failing.open_file = open_with_failing_close;
  target.fs->type = &failing;
  wchar_t path[VFS_MAX_PATH];
  EXPECT_EQ(0, vfs_file_copy_to_dir(file, target.fs, L"", path, VFS_MAX_PATH));
  // The replacement table is a local declared after target and so is destroyed first; target's
  // destructor calls release through this pointer and needs the real table.
  target.fs->type = real_type;
  file->ops->close(&file);
}

// A file whose reads fail part-way, or whose writes take only part.
struct Faulty : vfs_file {
  // Extends vfs_file, so the operations can cast the pointer they receive back to the full record.
  size_t readable;  // bytes it yields before failing
  size_t accept;    // bytes a write takes
  size_t position;
  int failed;
};

size_t faulty_read(vfs_file* f, void* buffer, size_t count) {
  Faulty* x = static_cast<Faulty*>(f);
  // The end is tested before the fault, so a file readable to all 100 bytes ends without an error.
  // With 60 readable and chunks of 16, reads give 16, 16, 16 and 12, then 0 with the error flag
  // set. Both endings return 0; faulty_error tells them apart.
  if (x->position >= 100) return 0;  // the end of its 100 bytes
  if (x->position >= x->readable) {
    x->failed = 1;
    return 0;
  }
  size_t n = std::min(count, x->readable - x->position);
  memset(buffer, 'r', n);
  x->position += n;
  return n;
}
size_t faulty_write(vfs_file* f, const void*, size_t count) {
  return std::min(count, static_cast<Faulty*>(f)->accept);
}
int faulty_seek(vfs_file* f, int64_t offset, int) {
  static_cast<Faulty*>(f)->position = static_cast<size_t>(offset);
  return 0;
}
// Reports 100 even when fewer bytes can be read, so a copy can also notice the shortfall from the
// size.
uint64_t faulty_size(vfs_file*) { return 100; }
int faulty_error(vfs_file* f) { return static_cast<Faulty*>(f)->failed; }
int64_t faulty_close(vfs_file** f) {
  vfs_file_free(*f);
  *f = nullptr;
  return 0;
}
// Filled by position, so the order has to follow the members of vfs_file_ops. Operations without
// an entry are null and must not be called on these files.
const vfs_file_ops g_faultyOps = {faulty_close, faulty_read, faulty_write, faulty_seek,  nullptr,
                                  nullptr,      nullptr,     nullptr,      faulty_size,  nullptr,
                                  nullptr,      nullptr,     nullptr,      faulty_error, nullptr,
                                  nullptr,      nullptr,     nullptr};

Faulty* faulty(size_t readable, size_t accept) {
  // The record is allocated with the larger size and no constructor runs. Position and the error
  // flag are not set here, so they have to come zeroed from the allocation.
  Faulty* f = static_cast<Faulty*>(vfs_file_alloc(sizeof(Faulty), nullptr, &g_faultyOps, L"f"));
  f->readable = readable;
  f->accept = accept;
  return f;
}

TEST(CopyData, TruncationIsAFailure) {
  Memory m;
  struct Case {
    const char* what;
    size_t readable, accept;
    int result;
  } cases[] = {
      {"whole", 100, 1000, 1},
      {"read error at 60 of 100", 60, 1000, 0},
      {"short write", 100, 7, 0},
  };
  for (const Case& c : cases) {
    Faulty* source = faulty(c.readable, 1000);
    Faulty* target = faulty(0, c.accept);
    vfs_copy_options o{};
    // Chunks of 16 are larger than the 7 bytes the third target accepts, so its very first write
    // falls short.
    o.buffer_size = 16;
    EXPECT_EQ(c.result, vfs_file_copy_data(target, source, &o, nullptr)) << c.what;
    vfs_file_close_value(source);
    vfs_file_close_value(target);
  }

  // A source that ends before the size its entry announced.
  vfs_file* source = m.make(L"short", "12345");
  vfs_file* target = m.open(L"t");
  vfs_entry entry{};
  // The entry's size takes part in the check: five bytes copied against nine announced is a
  // failure, although no read reported an error.
  entry.dos.size = 9;
  EXPECT_EQ(0, vfs_file_copy_data(target, source, nullptr, &entry));
  source->ops->close(&source);
  target->ops->close(&target);
}

TEST(CopyData, FillOverwritesTheWholeFile) {
  Memory m;
  vfs_file* f = m.make(L"wipe", std::string(25000, 'd'));
  // Overwrites the existing length and returns the bytes written. The last two arguments are an
  // optional work buffer and its size; null and 0 leave the buffer to the function.
  EXPECT_EQ(25000u, vfs_file_fill(f, 0xAA, 0, nullptr, 0));
  f->ops->close(&f);
  EXPECT_EQ(std::string(25000, '\xaa'), m.read_all(L"wipe"));

  f = m.open(L"wipe", VFS_MODE_UPDATE);
  char buffer[333];
  // The flag 1 asks for random bytes in place of the fixed value. The odd buffer size makes the
  // end uneven: 75 rounds of 333 bytes cover 24975, leaving a last piece of 25.
  EXPECT_EQ(25000u, vfs_file_fill(f, 0, 1, buffer, sizeof buffer));
  f->ops->close(&f);
  std::string random = m.read_all(L"wipe");
  ASSERT_EQ(25000u, random.size());
  // Random content cannot be predicted, so the test asks for at least one byte that differs from
  // the first.
  EXPECT_NE(std::string::npos, random.find_first_not_of(random[0]));

  f = m.open(L"nothing");
  EXPECT_EQ(0u, vfs_file_fill(f, 1, 0, nullptr, 0));
  f->ops->close(&f);
}

TEST(CopyData, ReopenAndCopyToDir) {
  TempDir dir;
  vfs_context* context = vfs_context_create(nullptr);
  ASSERT_NE(nullptr, context);
  {
    // Sits in an inner block so that the memory file system is released before the context it was
    // opened with is destroyed.
    Memory m(context);
    vfs_file* f = m.make(L"sub\\r.txt", "data");
    ASSERT_EQ(1, vfs_file_reopen(&f, VFS_MODE_READ_EXISTING));
    ASSERT_NE(nullptr, f);
    EXPECT_STREQ(L"sub\\r.txt", f->name);

    wchar_t path[VFS_MAX_PATH];
    // A path buffer announced as 100 characters is refused. The failure leaves the source open and
    // usable for the next call.
    EXPECT_EQ(0, vfs_file_copy_to_dir(f, context->root, dir.wpath().c_str(), path, 100));
    ASSERT_EQ(1, vfs_file_copy_to_dir(f, context->root, dir.wpath().c_str(), path, VFS_MAX_PATH));
    // The target name is the last part of the member's name: sub\r.txt arrives as r.txt directly
    // in the folder.
    EXPECT_EQ(dir.wfile("r.txt"), path);
    EXPECT_EQ("data", pvx_test::read_file(dir.file("r.txt")));
    f->ops->close(&f);
  }
  vfs_context_destroy(&context);
}

// ---- temporary copies ------------------------------------------------------

struct ExtractLog {
  std::vector<std::vector<uint64_t>> calls;
  std::wstring source, target;
  // When not 0, the callback answers 0 and so cancels the extraction.
  int stop = 0;
  static int progress(uint64_t chunk, uint64_t done, uint64_t total, const wchar_t* source,
                      const wchar_t* target, void* user) {
    auto* log = static_cast<ExtractLog*>(user);
    log->calls.push_back({chunk, done, total});
    log->source = source;
    log->target = target;
    return log->stop ? 0 : 1;
  }
};

struct Scratch {
  // Declared before the context because the context's scratch folder lies inside it: the folder
  // exists first and is removed last.
  TempDir dir;
  vfs_context* context;
  ExtractLog log;
  Scratch() : context(vfs_context_create(dir.wfile("fs").c_str())) {
    context->extract_progress = ExtractLog::progress;
    context->extract_progress_user = &log;
  }
  ~Scratch() { vfs_context_destroy(&context); }
  std::string sub(const std::string& name) const { return dir.file("fs/" + name); }
};

TEST(TempCopy, NamedAfterTheMemberAndRemovedOnClose) {
  Scratch s;
  Memory archive(s.context, L"C:\\x\\b.zip");
  const std::string content = "member data, 25 bytes....";
  vfs_file* member = archive.make(L"dir\\a.txt", content);
  member->ops->seek(member, 3, 0);  // the copy holds the whole member anyway

  wchar_t path[VFS_MAX_PATH];
  vfs_file* copy = nullptr;
  ASSERT_EQ(1, vfs_file_get_local_path(member, path, VFS_MAX_PATH, L"sub", &copy));
  ASSERT_NE(nullptr, copy);
  // The disk name joins the archive's root path and the member's name with $, and colons and
  // backslashes in both become $ too: C:\x\b.zip with dir\a.txt gives C$$x$b.zip$dir$a.txt.
  const std::string expected = s.sub("sub/C$$x$b.zip$dir$a.txt");
  EXPECT_EQ(pvx_name_from_native(expected.c_str()), path);
  EXPECT_EQ(content, pvx_test::read_file(expected));

  // Progress: ten chunks of a tenth, framed by the opening and closing calls.
  ASSERT_GE(s.log.calls.size(), 3u);
  EXPECT_EQ((std::vector<uint64_t>{0, 0, 25}), s.log.calls.front());
  // A tenth of 25 bytes is rounded down to chunks of 2. The framing calls carry a chunk of 0, with
  // 0 bytes done at first and all 25 at the end.
  EXPECT_EQ((std::vector<uint64_t>{2, 2, 25}), s.log.calls[1]);
  EXPECT_EQ((std::vector<uint64_t>{0, 25, 25}), s.log.calls.back());
  EXPECT_EQ(path, s.log.target);

  // The copy still describes the member.
  vfs_entry e;
  ASSERT_EQ(0, copy->ops->stat(copy, &e));
  EXPECT_STREQ(L"dir\\a.txt", e.name);
  EXPECT_EQ(25u, copy->ops->get_size(copy));
  wchar_t name[32];
  copy->ops->get_name(copy, name, 32);
  EXPECT_STREQ(L"dir\\a.txt", name);
  EXPECT_EQ(archive.fs, copy->fs);
  // The copy can be read but not changed: writing and printing report 0, setting the time -1.
  EXPECT_EQ(0u, copy->ops->write(copy, "x", 1));
  EXPECT_EQ(0, print(copy, L"%d", 1));
  EXPECT_EQ(-1, copy->ops->set_time(copy, 0));
  char buffer[64];
  EXPECT_EQ(25u, copy->ops->read(copy, buffer, sizeof buffer));
  EXPECT_NE(0, copy->ops->eof(copy));

  // A temporary copy's local path is its disk file.
  wchar_t again[VFS_MAX_PATH];
  // An invalid pointer that is never followed; it makes visible that the call resets the output to
  // null when no new copy is needed.
  vfs_file* none = reinterpret_cast<vfs_file*>(1);
  EXPECT_EQ(1, vfs_file_get_local_path(copy, again, VFS_MAX_PATH, L"sub", &none));
  EXPECT_EQ(nullptr, none);
  EXPECT_STREQ(path, again);

  EXPECT_EQ(0, copy->ops->close(&copy));
  EXPECT_FALSE(pvx_test::exists(expected));
  member->ops->close(&member);
}

TEST(TempCopy, ReadOnlyCopyIsRemovedOnClose) {
  Scratch s;
  Memory archive(s.context, L"arc");
  vfs_file* member = archive.make(L"ro.bin", "abc");
  vfs_file* copy = nullptr;
  wchar_t path[VFS_MAX_PATH];
  ASSERT_EQ(1, vfs_file_get_local_path(member, path, VFS_MAX_PATH, L"sub", &copy));
  const std::string native = pvx_name_to_native(path);
  // Takes write permission away from the disk file; closing must remove it nevertheless.
  ASSERT_EQ(0, chmod(native.c_str(), 0400));
  copy->ref_count = 2;
  vfs_file* second = copy;
  EXPECT_EQ(1, copy->ops->close(&copy));
  // The disk file belongs to the last reference: the first close reports one left and leaves it in
  // place, the second reports 0 and removes it.
  EXPECT_TRUE(pvx_test::exists(native));
  EXPECT_EQ(0, second->ops->close(&second));
  EXPECT_FALSE(pvx_test::exists(native));
  member->ops->close(&member);
}

TEST(TempCopy, AnExistingFileOfTheSameNameIsNeverTakenForTheMember) {
  Scratch s;
  Memory archive(s.context, L"arc");
  // "a$b.txt" and "a\b.txt" flatten to the same name; so does a copy left
  // by an earlier run.
  vfs_file* one = archive.make(L"a$b.txt", "first");
  vfs_file* two = archive.make(L"a\\b.txt", "second");
  mkdir(s.sub("sub").c_str(), 0700);
  // Occupies the plain name, so the first copy moves on to ~2 and, while that one is still open,
  // the second to ~3. The number goes before the extension, which keeps the file type
  // recognisable.
  pvx_test::write_file(s.sub("sub/arc$a$b.txt"), "stale");

  wchar_t p1[VFS_MAX_PATH], p2[VFS_MAX_PATH];
  vfs_file *c1 = nullptr, *c2 = nullptr;
  ASSERT_EQ(1, vfs_file_get_local_path(one, p1, VFS_MAX_PATH, L"sub", &c1));
  ASSERT_EQ(1, vfs_file_get_local_path(two, p2, VFS_MAX_PATH, L"sub", &c2));
  EXPECT_EQ(pvx_name_from_native(s.sub("sub/arc$a$b~2.txt").c_str()), p1);
  EXPECT_EQ(pvx_name_from_native(s.sub("sub/arc$a$b~3.txt").c_str()), p2);
  EXPECT_EQ("first", pvx_test::read_file(pvx_name_to_native(p1)));
  EXPECT_EQ("second", pvx_test::read_file(pvx_name_to_native(p2)));
  EXPECT_EQ("stale", pvx_test::read_file(s.sub("sub/arc$a$b.txt")));
  c1->ops->close(&c1);
  c2->ops->close(&c2);
  one->ops->close(&one);
  two->ops->close(&two);
}

TEST(TempCopy, FailedExtractionLeavesNothing) {
  Scratch s;
  Memory archive(s.context, L"arc");
  vfs_file* member = archive.make(L"m.bin", std::string(100, 'm'));
  vfs_io_callbacks table;
  // The table reads the member as a plain stream, which is how vfs_extract_to_temp receives it
  // below.
  vfs_fill_io_callbacks(&table, archive.fs);
  mkdir(s.sub("x").c_str(), 0700);
  const std::wstring folder = pvx_name_from_native(s.sub("x").c_str());

  // The entry announces more than the member holds.
  vfs_entry entry{};
  wcscpy(entry.name, L"m.bin");
  // 150 bytes announced against 100 present: the extraction has to fail and take its partial disk
  // file away again.
  entry.dos.size = 150;
  EXPECT_EQ(nullptr,
            vfs_extract_to_temp(archive.fs, &entry, folder.c_str(), member, &table, nullptr, 0));
  EXPECT_FALSE(pvx_test::exists(s.sub("x/arc$m.bin")));

  // Cancelled by the progress callback.
  member->ops->seek(member, 0, 0);
  // The failed attempt has already read from the member, so it is rewound before the next one.
  entry.dos.size = 100;
  s.log.stop = 1;
  EXPECT_EQ(nullptr,
            vfs_extract_to_temp(archive.fs, &entry, folder.c_str(), member, &table, nullptr, 0));
  EXPECT_FALSE(pvx_test::exists(s.sub("x/arc$m.bin")));

  // An entry of size 0 takes the size of what was copied.
  s.log.stop = 0;
  member->ops->seek(member, 0, 0);
  entry.dos.size = 0;
  wchar_t path[VFS_MAX_PATH];
  vfs_file* copy =
      vfs_extract_to_temp(archive.fs, &entry, folder.c_str(), member, &table, path, VFS_MAX_PATH);
  ASSERT_NE(nullptr, copy);
  // The caller's entry is corrected in place from 0 to the 100 bytes copied, and the copy reports
  // the same size.
  EXPECT_EQ(100u, entry.dos.size);
  EXPECT_EQ(100u, copy->ops->get_size(copy));
  copy->ops->close(&copy);
  EXPECT_FALSE(pvx_test::exists(s.sub("x/arc$m.bin")));
  member->ops->close(&member);
}

TEST(TempCopy, OpenLocalCopy) {
  Scratch s;
  Memory archive(s.context, L"arc");
  vfs_file* member = archive.make(L"doc.txt", "text");
  member->ops->close(&member);

  vfs_file* copy = vfs_open_local_copy(archive.fs, L"doc.txt", VFS_MODE_READ_EXISTING);
  ASSERT_NE(nullptr, copy);
  // The returned file answers with the member's name, while linked is the open disk file behind
  // it, whose name is the path on disk.
  ASSERT_NE(nullptr, copy->linked);
  wchar_t name[32];
  copy->ops->get_name(copy, name, 32);
  EXPECT_STREQ(L"doc.txt", name);
  EXPECT_EQ(s.sub("fslibov/arc$doc.txt"), pvx_name_to_native(copy->linked->name));
  copy->ops->close(&copy);
  EXPECT_FALSE(pvx_test::exists(s.sub("fslibov/arc$doc.txt")));

  // A disk file is its own local copy.
  pvx_test::write_file(s.dir.file("disk.txt"), "disk");
  vfs_fs* root = s.context->root;
  vfs_file* disk =
      vfs_open_local_copy(root, s.dir.wfile("disk.txt").c_str(), VFS_MODE_READ_EXISTING);
  ASSERT_NE(nullptr, disk);
  // Nothing is extracted for a file of the root file system: it stays with that file system and
  // has no linked file.
  EXPECT_EQ(root, disk->fs);
  EXPECT_EQ(nullptr, disk->linked);
  wchar_t path[VFS_MAX_PATH];
  vfs_file* none = reinterpret_cast<vfs_file*>(1);
  EXPECT_EQ(1, vfs_file_get_local_path(disk, path, VFS_MAX_PATH, L"sub", &none));
  EXPECT_EQ(nullptr, none);
  EXPECT_EQ(s.dir.wfile("disk.txt"), path);
  disk->ops->close(&disk);

  // Without a place for the copy it stays on disk for the scratch clean-up.
  member = archive.open(L"doc.txt", VFS_MODE_READ_EXISTING);
  // With a null output pointer nobody holds the copy, so closing the member does not remove it.
  ASSERT_EQ(1, vfs_file_get_local_path(member, path, VFS_MAX_PATH, L"keep", nullptr));
  EXPECT_EQ("text", pvx_test::read_file(pvx_name_to_native(path)));
  member->ops->close(&member);
}

// ---- resources -------------------------------------------------------------

TEST(Resources, OpenedByNameAsMemoryFiles) {
  static const char zip[] = "PK\3\4 resource";
  // Table and bytes are static, so they stay valid after registration. The size leaves out the
  // terminator that the literal adds.
  static const vfs_resource table[] = {{L"RESOURCE", L"ZIP", zip, sizeof zip - 1}};
  vfs_register_resources(table, 1);
  Memory m;
  // Resource name and type are matched without regard to case, and the memory file is found as
  // memfile below although it was created as MEMFILE.
  vfs_file* f = vfs_open_resource_file(nullptr, m.fs, L"MEMFILE", L"resource", L"zip", nullptr);
  ASSERT_NE(nullptr, f);
  EXPECT_EQ(sizeof zip - 1, f->ops->get_size(f));
  f->ops->close(&f);
  EXPECT_EQ(std::string(zip, sizeof zip - 1), m.read_all(L"memfile"));

  // Three refusals: an unknown resource name, an empty name for the memory file, and a known name
  // with the wrong type.
  EXPECT_EQ(nullptr, vfs_open_resource_file(nullptr, m.fs, L"X", L"missing", L"zip", nullptr));
  EXPECT_EQ(nullptr, vfs_open_resource_file(nullptr, m.fs, L"", L"resource", L"zip", nullptr));
  EXPECT_EQ(nullptr, vfs_open_resource_file(nullptr, m.fs, L"X", L"resource", L"bmp", nullptr));

  // Without a memory file system one named "ROOT" is made.
  f = vfs_open_resource_file(nullptr, nullptr, L"MEMFILE", L"RESOURCE", L"ZIP", nullptr);
  ASSERT_NE(nullptr, f);
  EXPECT_STREQ(L"ROOT", f->fs->root_path);
  char head[2];
  EXPECT_EQ(2u, f->ops->read(f, head, 2));
  EXPECT_EQ('P', head[0]);
  f->ops->close(&f);
}

}  // namespace
