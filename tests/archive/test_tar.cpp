// Tar archives: every dialect GNU tar and bsdtar write reads back byte for
// byte; what we write they list and extract without a word; damage is an
// error, never a short member.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <clocale>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "archive/tar_archive.h"
#include "archive_test_util.h"
#include "filesystem/fs_test_util.h"
#include "platform/fsname.h"
#include "support/source_tree.h"

using namespace pvx_test;

namespace {

// Checks the tar reader and writer against GNU tar, bsdtar, a script's damaged archives and
// headers built by hand. An archive reaches read_all as a file or memory stream; the reader walks
// its members in order and their data is copied into Read values, which the tests compare after
// the reader is closed. The writer is driven as begin, write and end for a member and finish for
// the archive, and its output goes to the peer tools or back through read_all. Sparse archives are
// put together from header_block, padded and pax. Tests share no files: the fixture gives each one
// its own temporary folder.
struct Read {
  tar_member m;
  std::string data;
  bool read_failed = false;
};

// Every member of an archive with its data; *result is the last answer of
// the enumeration (1 at a clean end, -1 on damage).
std::vector<Read> read_all(const vfs_io_callbacks* table, void* stream, int* result,
                           std::wstring* error = nullptr) {
  std::vector<Read> out;
  // A stream the reader will not open gives -2, which keeps "not a tar at all" apart from -1,
  // damage met while walking the members.
  tar_reader* r = tar_reader_open(table, stream);
  *result = r ? 0 : -2;
  if (!r) return out;
  tar_member m;
  int more;
  for (more = tar_reader_first(r, &m); more == 0; more = tar_reader_next(r, &m)) {
    Read item{m, {}, false};
    // An odd size that is no multiple of 512, so reads start and end inside blocks and the
    // reader's handling of offsets is tested as well as its data.
    char piece[3001];
    for (uint64_t at = 0;;) {
      // Zero is the end of the member and a negative answer a failure. Both leave the loop, but
      // only the failure sets the flag, and bytes read before it stay in data. The walk then goes
      // on to the next member, so one bad read does not hide what the enumeration says afterwards.
      int64_t got = tar_reader_read(r, m, at, piece, sizeof piece);
      if (got < 0) item.read_failed = true;
      if (got <= 0) break;
      item.data.append(piece, got);
      at += got;
    }
    out.push_back(item);
  }
  *result = more;
  // The text is asked of the reader, so it has to be copied out before the reader is closed.
  if (error) *error = tar_reader_error(r);
  tar_reader_close(&r);
  return out;
}

// The stream lives only as long as this call. Callers can use the data in the result, but can no
// longer read through the members' offsets.
std::vector<Read> read_file_archive(const std::string& path, int* result) {
  StdioStream in(path, "rb");
  return read_all(in.table(), in.stream(), result);
}

const std::string kLongDir = std::string(60, 'd') + "/" + std::string(70, 'e');
// A ustar header has 155 bytes for a prefix and 100 for a name. This path fits only when split at
// its second slash, with 131 bytes before it and 94 after; a split at the first would leave 165
// bytes for the name.
const std::string kLongName = kLongDir + "/" + std::string(90, 'f') + ".txt";  // 222 bytes

struct Source {
  std::string name;
  std::string bytes;
};

std::vector<Source> short_sources() {
  // The sizes pick out the padding cases: 1000 bytes need 24 of padding, 1024 fill two blocks
  // exactly, and an empty file has no data block. All names stay under 100 bytes, so even a v7
  // header holds them. The last name's literal is broken in two because the "e" after \x9F would
  // otherwise be taken as another hex digit.
  return {{"a.txt", text_bytes(1000, 1)},
          {"exact.bin", noise_bytes(1024, 2)},
          {"empty", ""},
          {".profile", "hidden\n"},
          {"sub/b.txt", text_bytes(70001, 3)},
          {"gr\xC3\xBC\xC3\x9F"
           "e.txt",
           "umlaut\n"}};
}

// The parent of root must exist already. Results of mkdir are not looked at, because a folder
// shared by several files is made again for each of them.
void make_tree(const std::string& root, const std::vector<Source>& files) {
  mkdir(root.c_str(), 0755);
  for (const Source& f : files) {
    std::string path = root + "/" + f.name;
    // The search starts past the slash that follows root, so only folders inside the tree are
    // made: "sub/b.txt" makes root/sub, and kLongName makes its two levels from the outside in.
    for (size_t slash = path.find('/', root.size() + 1); slash != std::string::npos;
         slash = path.find('/', slash + 1))
      mkdir(path.substr(0, slash).c_str(), 0755);
    write_file(path, f.bytes);
  }
}

class Tar : public ::testing::Test {
 protected:
  // The locale belongs to the whole process and is not set back afterwards. The tests need UTF-8
  // for names with bytes above 127.
  void SetUp() override { std::setlocale(LC_ALL, "C.UTF-8"); }
  TempDir dir;
};

TEST_F(Tar, EveryDialectOfThePeersReadsBack) {
  // A missing tool fails the test instead of skipping it, so a machine without the peers cannot
  // pass by testing nothing.
  for (const char* tool : {"tar", "bsdtar"}) ASSERT_TRUE(have_tool(tool)) << tool;
  std::vector<Source> with_long = short_sources();
  with_long.push_back({kLongName, text_bytes(5000, 4)});
  make_tree(dir.file("short"), short_sources());
  make_tree(dir.file("long"), with_long);
  make_tree(dir.file("links"), with_long);
  symlink("a.txt", dir.file("long/near-link").c_str());
  symlink("a.txt", dir.file("links/near-link").c_str());
  // ustar cannot hold a link target over 100 bytes; the others can.
  symlink(("../" + std::string(120, 't')).c_str(), dir.file("links/far-link").c_str());

  // Each format gets the fullest tree it can store: v7 has only the 100-byte name field, ustar
  // adds the prefix that kLongName needs, and the rest also hold the 123-byte target of far-link.
  struct Case {
    const char* tree;
    const char* command;
  } cases[] = {
      {"short", "tar --format=v7 -cf ../t.tar ."},
      {"long", "tar --format=ustar -cf ../t.tar ."},
      {"links", "tar --format=gnu -cf ../t.tar ."},
      {"links", "tar --format=pax -cf ../t.tar ."},
      {"links", "bsdtar -cf ../t.tar ."},
      {"links", "bsdtar --format gnutar -cf ../t.tar ."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    // The command runs inside the tree and writes beside it, so the archive never takes itself in.
    // Each case replaces the t.tar of the one before.
    RunResult made = run_in(dir.file(c.tree), c.command);
    ASSERT_EQ(0, made.status) << made.err;
    int result;
    std::map<std::string, Read> seen;
    for (const Read& item : read_file_archive(dir.file("t.tar"), &result)) {
      std::string name = item.m.name;
      // Packing "." stores names as "./a.txt" and the root as "./" or ".". The prefix goes so that
      // names match the sources, and the root itself is left out.
      if (name.rfind("./", 0) == 0) name.erase(0, 2);
      if (name.empty() || name == ".") continue;
      EXPECT_TRUE(item.m.name_ok) << name;
      EXPECT_FALSE(item.read_failed) << name;
      seen[name] = item;
    }
    EXPECT_EQ(1, result);
    const std::string tree = c.tree;
    // The two arms are a temporary and a named vector, so the expression yields a new vector
    // either way, and binding it to the reference keeps it alive through the loop.
    const std::vector<Source>& expected = tree == "short" ? short_sources() : with_long;
    for (const Source& f : expected) {
      auto found = seen.find(f.name);
      ASSERT_NE(seen.end(), found) << f.name;
      EXPECT_EQ(TAR_FILE, found->second.m.type) << f.name;
      EXPECT_TRUE(f.bytes == found->second.data) << f.name;
      EXPECT_EQ(0644u, found->second.m.mode) << f.name;
    }
    // The folder may be listed with or without its closing slash; either counts.
    ASSERT_TRUE(seen.count("sub/") || seen.count("sub"));
    if (tree != "short") {
      EXPECT_EQ(TAR_SYMLINK, seen["near-link"].m.type);
      EXPECT_EQ("a.txt", seen["near-link"].m.link);
    }
    if (tree == "links") {
      EXPECT_EQ(TAR_SYMLINK, seen["far-link"].m.type);
      EXPECT_EQ("../" + std::string(120, 't'), seen["far-link"].m.link);
    }
  }
}

TEST_F(Tar, PeersListAndExtractWhatWeWriteWithoutAWord) {
  std::vector<Source> files = short_sources();
  files.push_back({kLongName, text_bytes(5000, 4)});
  files.push_back({std::string(200, 'n'), "no slash to split at\n"});  // needs a pax path
  const std::string tar = dir.file("out.tar");
  {
    // The inner braces end the stream's life before the file is measured and given to the peers.
    StdioStream out(tar, "wb");
    tar_writer* w = tar_writer_open(out.table(), out.stream());
    ASSERT_NE(nullptr, w);
    // The fields are name, type, mode, modification time, size and link target. A folder or link
    // has size 0 and goes from begin to end with no write between.
    ASSERT_EQ(0, tar_writer_begin(w, {"sub", TAR_DIRECTORY, 0, 1600000000, 0, nullptr}));
    ASSERT_EQ(0, tar_writer_end(w));
    for (const Source& f : files) {
      ASSERT_EQ(0, tar_writer_begin(
                       w, {f.name.c_str(), TAR_FILE, 0640, 1600000000, f.bytes.size(), nullptr}));
      // In two pieces, as a copy in chunks gives them.
      size_t half = f.bytes.size() / 2;
      // The empty file makes two writes of length zero, and both must succeed. The 70001-byte file
      // splits into 35000 and 35001, so its second write starts in the middle of a block.
      ASSERT_EQ(0, tar_writer_write(w, f.bytes.data(), half));
      ASSERT_EQ(0, tar_writer_write(w, f.bytes.data() + half, f.bytes.size() - half));
      ASSERT_EQ(0, tar_writer_end(w));
    }
    ASSERT_EQ(0, tar_writer_begin(w, {"link", TAR_SYMLINK, 0777, 1600000000, 0, "a.txt"}));
    ASSERT_EQ(0, tar_writer_end(w));
    std::wstring error;
    ASSERT_EQ(0, tar_writer_finish(&w, &error));
  }
  struct stat st;
  ASSERT_EQ(0, stat(tar.c_str(), &st));
  EXPECT_EQ(0, st.st_size % 512);

  for (const char* lister : {"tar -tvf out.tar", "bsdtar -tvf out.tar"}) {
    RunResult listed = run_in(dir.path(), lister);
    EXPECT_EQ(0, listed.status) << lister << listed.err;
    // Peers put their warnings on stderr while still exiting with 0, so the status alone would not
    // show an archive they find odd.
    EXPECT_EQ("", listed.err) << lister;
    EXPECT_NE(std::string::npos, listed.out.find(kLongName)) << listed.out;
  }
  for (const char* extractor : {"tar", "bsdtar"}) {
    SCOPED_TRACE(extractor);
    // A fresh folder for each tool, or the second could pass on files the first one left.
    run_in(dir.path(), "rm -rf x && mkdir x");
    RunResult extracted = run_in(dir.file("x"), std::string(extractor) + " -xf ../out.tar");
    EXPECT_EQ(0, extracted.status) << extracted.err;
    EXPECT_EQ("", extracted.err);
    for (const Source& f : files)
      EXPECT_TRUE(f.bytes == read_file(dir.file("x/" + f.name))) << f.name;
    // lstat looks at the link itself; stat would follow it to a.txt and report a plain file.
    ASSERT_EQ(0, lstat(dir.file("x/link").c_str(), &st));
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    ASSERT_EQ(0, stat(dir.file("x/a.txt").c_str(), &st));
    // 0640 is not the usual mode of a new file, so it shows that the header's mode was used, and a
    // umask of 022 takes nothing from it.
    EXPECT_EQ(0640u, st.st_mode & 07777);
    EXPECT_EQ(1600000000, st.st_mtime);
  }

  // Our reader reads it back too, the pax name included.
  int result;
  std::map<std::string, std::string> back;
  for (const Read& item : read_file_archive(tar, &result)) back[item.m.name] = item.data;
  EXPECT_EQ(1, result);
  for (const Source& f : files) EXPECT_TRUE(f.bytes == back[f.name]) << f.name;
  // The folder was given to the writer as "sub" and reads back with a slash at its end.
  EXPECT_TRUE(back.count("sub/"));
}

TEST_F(Tar, NumbersChecksumsAndBlockLayout) {
  // Worked values: octal 1750 is 512 + 448 + 40 = 1000. In the base-256 field the first byte,
  // 0x80, marks the form, and the 0x02 has four bytes after it, giving 2 * 256^4, which is 8 GiB
  // and one more than eleven octal digits can hold. A field of all 0xFF bytes is a negative number
  // in that form and is refused, as is anything but digits among the digits or after the
  // terminator.
  struct Number {
    std::string field;
    bool ok;
    uint64_t value;
  } numbers[] = {
      {"00000001750 ", true, 1000},
      {"0000644\0", true, 0644},
      {"     17\0", true, 15},
      {std::string(12, '\0'), true, 0},
      {std::string("\x80\0\0\0\0\0\0\x02\0\0\0\0", 12), true, 0x200000000ull},  // base-256
      {"12a45670000 ", false, 0},
      {"00000001750 9", false, 0},
      {"\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF", false, 0},
  };
  for (const Number& n : numbers) {
    // A start value no case expects, so a parse that reports success without storing a result is
    // noticed.
    uint64_t value = 12345;
    EXPECT_EQ(n.ok, tar_parse_number(reinterpret_cast<const unsigned char*>(n.field.data()),
                                     n.field.size(), &value))
        << n.field;
    if (n.ok) {
      EXPECT_EQ(n.value, value) << n.field;
    }
  }

  // A header whose sum matches only when its bytes count as signed: a name
  // with bytes above 127 written by an old tar.
  MemoryStream written;
  tar_writer* w = tar_writer_open(written.table(), written.stream());
  ASSERT_EQ(0, tar_writer_begin(w, {"\xE9t\xE9.txt", TAR_FILE, 0644, 0, 1000, nullptr}));
  ASSERT_EQ(0, tar_writer_write(w, std::string(1000, 'x').data(), 1000));
  ASSERT_EQ(0, tar_writer_end(w));
  ASSERT_EQ(0, tar_writer_begin(w, {"next", TAR_FILE, 0644, 0, 1024, nullptr}));
  ASSERT_EQ(0, tar_writer_write(w, std::string(1024, 'y').data(), 1024));
  ASSERT_EQ(0, tar_writer_end(w));
  ASSERT_EQ(0, tar_writer_finish(&w, nullptr));
  std::string bytes = written.bytes();
  // Header, 1000 bytes padded to 1024, header, 1024 bytes with no padding, and the two zero blocks
  // that end an archive.
  ASSERT_EQ(512u + 1024 + 512 + 1024 + 1024, bytes.size());
  auto* header = reinterpret_cast<unsigned char*>(bytes.data());
  EXPECT_TRUE(tar_checksum_ok(header));
  int signed_sum = 0;
  // The checksum's own eight bytes, 148 to 155, count as spaces in the sum. Each of the name's two
  // 0xE9 bytes counts 256 less when signed, so this sum is 512 below the unsigned one.
  for (int i = 0; i < 512; ++i)
    signed_sum += (i >= 148 && i < 156) ? ' ' : static_cast<signed char>(header[i]);
  char stored[8];
  std::snprintf(stored, sizeof stored, "%06o", signed_sum);
  // Six octal digits and their NUL are replaced; the eighth byte of the field stays as the writer
  // left it.
  std::memcpy(header + 148, stored, 7);
  EXPECT_TRUE(tar_checksum_ok(header));
  // Flipping the lowest bit moves both sums by one, so neither matches the stored one. It is
  // flipped back because the same bytes are read below, still with the signed sum in place.
  header[0] ^= 1;
  EXPECT_FALSE(tar_checksum_ok(header));
  header[0] ^= 1;

  // The 1000-byte member's next header is 24 bytes of padding later; the
  // 1024-byte one's directly after its data.
  MemoryStream again(bytes);
  int result;
  std::vector<Read> members = read_all(again.table(), again.stream(), &result);
  ASSERT_EQ(2u, members.size());
  EXPECT_EQ(1, result);
  EXPECT_EQ(512u, members[0].m.data_offset);
  EXPECT_EQ(512u + 1024 + 512, members[1].m.data_offset);
  EXPECT_EQ(std::string(1024, 'y'), members[1].data);
}

TEST_F(Tar, PaxCarriesSizesPastTheOctalFieldAndPeersSeeThem) {
  // 9 GiB is over the octal field's limit of 8 GiB less one byte. The negative time given below
  // cannot be written in octal either.
  const uint64_t huge = 9ull << 30;
  MemoryStream written;
  tar_writer* w = tar_writer_open(written.table(), written.stream());
  ASSERT_EQ(0, tar_writer_begin(w, {"huge.bin", TAR_FILE, 0644, -100, huge, nullptr}));
  // The member's data is never written, so the writer is dropped instead of finished. What remains
  // is the headers alone, enough to show the size.
  tar_writer_abandon(&w);
  write_file(dir.file("cut.tar"), written.bytes());
  // The exit status is not checked, since the archive stops before the member's data.
  RunResult listed = run_in(dir.path(), "tar -tvf cut.tar");
  EXPECT_NE(std::string::npos, listed.out.find(std::to_string(huge))) << listed.out << listed.err;

  MemoryStream again(written.bytes());
  int result;
  std::wstring error;
  std::vector<Read> members = read_all(again.table(), again.stream(), &result, &error);
  ASSERT_EQ(1u, members.size());
  EXPECT_EQ(huge, members[0].m.size);
  EXPECT_EQ(-100, members[0].m.mtime);
  // The member is still listed with its full size; only reading it fails, and the step to the next
  // member then reports the damage.
  EXPECT_TRUE(members[0].read_failed);
  EXPECT_EQ(-1, result);
  EXPECT_NE(std::wstring::npos, error.find(L"huge.bin"));
}

TEST_F(Tar, WriterRefusesMembersThatDisagreeWithTheirHeader) {
  MemoryStream more;
  tar_writer* w = tar_writer_open(more.table(), more.stream());
  ASSERT_EQ(0, tar_writer_begin(w, {"a", TAR_FILE, 0644, 0, 3, nullptr}));
  // The header promised 3 bytes, so a fourth is refused at the write. The failure sticks: finish
  // fails too and hands over the words.
  EXPECT_EQ(-1, tar_writer_write(w, "abcd", 4));
  std::wstring error;
  EXPECT_EQ(-1, tar_writer_finish(&w, &error));
  EXPECT_NE(std::wstring::npos, error.find(L"grew"));

  MemoryStream fewer;
  w = tar_writer_open(fewer.table(), fewer.stream());
  ASSERT_EQ(0, tar_writer_begin(w, {"b", TAR_FILE, 0644, 0, 3, nullptr}));
  ASSERT_EQ(0, tar_writer_write(w, "ab", 2));
  // Too few bytes can only be seen at end, with 2 written of 3. Here too finish repeats the
  // failure and carries the message.
  EXPECT_EQ(-1, tar_writer_end(w));
  EXPECT_EQ(-1, tar_writer_finish(&w, &error));
  EXPECT_NE(std::wstring::npos, error.find(L"shrank"));
}

TEST_F(Tar, DamageEndsTheListingWithWords) {
  ASSERT_EQ(
      0, run_in(dir.path(),
                "python3 " +
                    shell_quote(pvx_test::source_path("tests/archive/fixtures/make_hostile.py")) +
                    " hostile")
             .status);
  const std::string h = dir.file("hostile/");
  int result;
  std::vector<Read> bad = read_file_archive(h + "tar_bad_checksum.tar", &result);
  // The member before the bad header is kept, and the damage shows only in the result.
  ASSERT_EQ(1u, bad.size());
  EXPECT_EQ("good.txt", bad[0].m.name);
  EXPECT_EQ(-1, result);

  std::vector<Read> claim = read_file_archive(h + "tar_claim_4gib.tar", &result);
  ASSERT_EQ(1u, claim.size());
  EXPECT_EQ(0xFFFFFFFFull, claim[0].m.size);
  EXPECT_TRUE(claim[0].read_failed);
  EXPECT_EQ(-1, result);

  // A NUL inside a pax path makes the name unusable, not a shorter one.
  std::vector<Read> nul = read_file_archive(h + "tar_nul.tar", &result);
  ASSERT_EQ(1u, nul.size());
  EXPECT_FALSE(nul[0].m.name_ok);

  // Names and links that try to leave are read as stored; the driver's name
  // check decides what becomes of them.
  std::vector<Read> dotdot = read_file_archive(h + "tar_dotdot.tar", &result);
  ASSERT_EQ(1u, dotdot.size());
  EXPECT_EQ("../x", dotdot[0].m.name);
  std::vector<Read> link = read_file_archive(h + "tar_symlink.tar", &result);
  ASSERT_EQ(2u, link.size());
  EXPECT_EQ(TAR_SYMLINK, link[0].m.type);
  EXPECT_EQ("/tmp", link[0].m.link);

  // Not tar: nothing, noise, half a header.
  std::string header = read_file(h + "tar_dotdot.tar").substr(0, 300);
  // The 1024 zero bytes are just the end marker of an archive with no members, and the reader does
  // not open that either.
  for (const std::string& bytes :
       {std::string(), noise_bytes(4096, 5), std::string(1024, '\0'), header}) {
    MemoryStream memory(bytes);
    tar_reader* none = tar_reader_open(memory.table(), memory.stream());
    EXPECT_EQ(nullptr, none);
    tar_reader_close(&none);
  }
}

// Hand-made headers (ustar, with a good sum) and pax records, for sparse
// maps no writer would make.
std::string header_block(const std::string& name, char type, uint64_t size) {
  // Fields that are not set, such as the owner's numbers, stay NUL. A name over 100 bytes is cut,
  // and a size must fit in eleven octal digits.
  std::string h(512, '\0');
  std::memcpy(&h[0], name.data(), std::min<size_t>(name.size(), 100));
  std::snprintf(&h[100], 8, "%07o", 0644);
  std::snprintf(&h[124], 12, "%011llo", static_cast<unsigned long long>(size));
  std::snprintf(&h[136], 12, "%011o", 0);
  h[156] = type;
  std::memcpy(&h[257], "ustar", 6);  // with its NUL
  std::memcpy(&h[263], "00", 2);
  // The sum is taken with spaces in its own field, so this comes after every other field is
  // filled. The digits and NUL written afterwards cover seven bytes, and the eighth keeps its
  // space.
  std::memset(&h[148], ' ', 8);
  unsigned sum = 0;
  for (char c : h) sum += static_cast<unsigned char>(c);
  std::snprintf(&h[148], 8, "%06o", sum);
  return h;
}

std::string padded(std::string data) {
  // Rounds up to whole blocks: 6 bytes become 512, while 512 and 0 stay as they are.
  data.resize((data.size() + 511) / 512 * 512, '\0');
  return data;
}

// Records "length key=value\n", the length counting itself.
std::string pax(const std::vector<std::pair<std::string, std::string>>& records) {
  std::string out;
  for (auto& [key, value] : records) {
    // The body is key, value and the three signs " ", "=" and newline. The length's own digits
    // count too, so it is raised until it fits: "path" and "real.bin" give a body of 15, 16 fails
    // because 2 + 15 is 17, and 17 holds.
    size_t body = key.size() + value.size() + 3, length = body + 1;
    while (std::to_string(length).size() + body != length) ++length;
    out += std::to_string(length) + " " + key + "=" + value + "\n";
  }
  return out;
}

// A pax-described member and a plain one after it.
std::string sparse_archive(const std::vector<std::pair<std::string, std::string>>& records,
                           const std::string& stored) {
  // The records apply to the next header only. That header's size is the count of stored bytes;
  // the real size and name must come from the records. after.txt shows whether the reader steps
  // over the stored bytes and not the real size.
  std::string text = pax(records);
  return header_block("PaxHeaders/real.bin", 'x', text.size()) + padded(text) +
         header_block("GNUSparseFile.1/real.bin", '0', stored.size()) + padded(stored) +
         header_block("after.txt", '0', 6) + padded("after\n") + std::string(1024, '\0');
}

TEST_F(Tar, SparseMapsAreReadAndCheckedBeforeTheyAreBelieved) {
  const std::string data = "AAAAAAAAAABBBBBB";  // 10 bytes at 4096, 6 at 12000
  // In the 1.0 form the map stands at the head of the member's data, padded to a block: the count
  // of regions, then an offset and a length for each. The member then stores 512 + 16 bytes.
  const std::string map10 = padded("2\n4096\n10\n12000\n6\n");
  // Why maps are refused: 4096 + 10 runs past the next offset, 4100; 12000 + 6 passes a size of
  // 12004; one region of 10 bytes leaves 6 of the 16 stored unclaimed; a count of 5, or of 3 in
  // the 1.0 form, meets only two regions.
  struct Case {
    const char* what;
    std::string archive;
    const wchar_t* error;  // null: read whole
  } cases[] = {
      {"0.1",
       sparse_archive({{"GNU.sparse.size", "20000"},
                       {"GNU.sparse.numblocks", "2"},
                       {"GNU.sparse.name", "real.bin"},
                       {"GNU.sparse.map", "4096,10,12000,6"}},
                      data),
       nullptr},
      {"0.0",
       sparse_archive({{"GNU.sparse.size", "20000"},
                       {"GNU.sparse.numblocks", "3"},
                       {"GNU.sparse.offset", "4096"},
                       {"GNU.sparse.numbytes", "10"},
                       {"GNU.sparse.offset", "12000"},
                       {"GNU.sparse.numbytes", "6"},
                       {"GNU.sparse.offset", "20000"},
                       {"GNU.sparse.numbytes", "0"},
                       {"path", "real.bin"}},
                      data),
       nullptr},
      {"1.0",
       sparse_archive({{"GNU.sparse.major", "1"},
                       {"GNU.sparse.minor", "0"},
                       {"GNU.sparse.name", "real.bin"},
                       {"GNU.sparse.realsize", "20000"}},
                      map10 + data),
       nullptr},
      {"regions overlap",
       sparse_archive({{"GNU.sparse.size", "20000"},
                       {"GNU.sparse.name", "real.bin"},
                       {"GNU.sparse.map", "4096,10,4100,6"}},
                      data),
       L"damaged sparse map of member real.bin"},
      {"region past the end",
       sparse_archive({{"GNU.sparse.size", "12004"},
                       {"GNU.sparse.name", "real.bin"},
                       {"GNU.sparse.map", "4096,10,12000,6"}},
                      data),
       L"damaged sparse map"},
      {"stored bytes do not add up",
       sparse_archive({{"GNU.sparse.size", "20000"},
                       {"GNU.sparse.name", "real.bin"},
                       {"GNU.sparse.map", "4096,10"}},
                      data),
       L"damaged sparse map"},
      {"count disagrees",
       sparse_archive({{"GNU.sparse.size", "20000"},
                       {"GNU.sparse.numblocks", "5"},
                       {"GNU.sparse.name", "real.bin"},
                       {"GNU.sparse.map", "4096,10,12000,6"}},
                      data),
       L"damaged sparse map"},
      {"a length without its offset",
       sparse_archive(
           {{"GNU.sparse.size", "20000"}, {"path", "real.bin"}, {"GNU.sparse.numbytes", "16"}},
           data),
       L"damaged sparse map"},
      {"odd map",
       sparse_archive({{"GNU.sparse.size", "20000"},
                       {"GNU.sparse.name", "real.bin"},
                       {"GNU.sparse.map", "4096,10,12000"}},
                      data),
       L"damaged sparse map"},
      {"no real size",
       sparse_archive({{"GNU.sparse.name", "real.bin"}, {"GNU.sparse.map", "4096,16"}}, data),
       L"damaged sparse map"},
      {"a form not known",
       sparse_archive({{"GNU.sparse.major", "2"},
                       {"GNU.sparse.minor", "0"},
                       {"GNU.sparse.name", "real.bin"},
                       {"GNU.sparse.realsize", "20000"}},
                      map10 + data),
       L"damaged sparse map"},
      {"1.0 map longer than the data",
       sparse_archive({{"GNU.sparse.major", "1"},
                       {"GNU.sparse.name", "real.bin"},
                       {"GNU.sparse.realsize", "20000"}},
                      padded("3\n4096\n10\n12000\n6\n")),
       L"damaged sparse map"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MemoryStream memory(c.archive);
    int result;
    std::wstring error;
    std::vector<Read> members = read_all(memory.table(), memory.stream(), &result, &error);
    if (c.error) {
      // The listing ends at the member, with words; nothing after it is
      // taken for a member.
      EXPECT_EQ(-1, result);
      EXPECT_TRUE(members.empty());
      EXPECT_NE(std::wstring::npos, error.find(c.error)) << pvx_name_to_native(error.c_str());
      continue;
    }
    EXPECT_EQ(1, result);
    ASSERT_EQ(2u, members.size());
    const Read& sparse = members[0];
    EXPECT_EQ("real.bin", sparse.m.name);
    EXPECT_TRUE(sparse.m.sparse);
    EXPECT_FALSE(sparse.read_failed);
    std::string expected(20000, '\0');
    expected.replace(4096, 10, data.substr(0, 10));
    expected.replace(12000, 6, data.substr(10));
    EXPECT_TRUE(expected == sparse.data);
    EXPECT_EQ("after\n", members[1].data);

    // A read ends where a hole or a region ends, so that each hole comes whole.
    MemoryStream again(c.archive);
    // Read directly and not through read_all, whose 3001-byte buffer would cut the holes into
    // pieces.
    tar_reader* r = tar_reader_open(again.table(), again.stream());
    ASSERT_NE(nullptr, r);
    tar_member m;
    ASSERT_EQ(0, tar_reader_first(r, &m));
    std::vector<int64_t> pieces;
    // The buffer is larger than the whole file, so only the map can end a read early.
    std::string piece(65536, 'x');
    for (uint64_t at = 0;;) {
      int64_t got = tar_reader_read(r, m, at, piece.data(), piece.size());
      if (got <= 0) break;
      pieces.push_back(got);
      at += static_cast<uint64_t>(got);
    }
    // Hole to 4096, data to 4106, hole of 7894 to 12000, data to 12006, hole of 7994 to 20000. The
    // empty region that closes the 0.0 map adds no piece of its own.
    EXPECT_EQ((std::vector<int64_t>{4096, 10, 12000 - 4106, 6, 20000 - 12006}), pieces);
    tar_reader_close(&r);
  }
}

}  // namespace
