// The gzip and bzip2 streams: what gzip and bzip2 make reads back (joined
// members too), what we write they test and decompress byte for byte, damage
// is an error with words and never a short text, and positions move both
// ways.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <zlib.h>

#include <clocale>
#include <algorithm>
#include <cstring>
#include <functional>
#include <string>

#include "archive/archive_readahead.h"
#include "archive/bz_stream.h"
#include "archive/gz_stream.h"
#include "archive_test_util.h"
#include "filesystem/fs_test_util.h"
#include "support/source_tree.h"

using namespace pvx_test;

namespace {

// One row for each format, so that a test body runs unchanged for both. The same open function
// serves reading and writing, chosen by the mode passed to it.
struct Codec {
  const char* name;
  archive_filter* (*open)(void*, const vfs_io_callbacks*, uint32_t);
  const char* tool;  // the peer
  const char* suffix;
};

// The order matters: tests with cases for one format take gzip as kCodecs[0] and bzip2 as
// kCodecs[1].
const Codec kCodecs[] = {
    {"gzip", gz_open_stream, "gzip", ".gz"},
    {"bzip2", bz_open_stream, "bzip2", ".bz2"},
};

// Reads a stream to its end in pieces of an odd size; *failed when a read
// answered -1.
std::string read_all(archive_filter* f, bool* failed) {
  std::string out;
  // 7777 is no power of two, so the reads drift across the boundaries of buffers sized in powers
  // of two.
  char piece[7777];
  int64_t got;
  while ((got = f->read(piece, sizeof piece)) > 0) out.append(piece, got);
  *failed = got < 0;
  // After a failure this still holds the bytes decoded before it, so callers have to look at
  // *failed and not at the length.
  return out;
}

// Sets *failed on every path. A stream that does not open counts as a failure with empty text, and
// *error is then left as it was.
std::string decompress(const Codec& c, const std::string& bytes, bool* failed,
                       std::wstring* error = nullptr) {
  MemoryStream in(bytes);
  archive_filter* f = c.open(in.stream(), in.table(), VFS_MODE_READ_EXISTING);
  if (!f) {
    *failed = true;
    return {};
  }
  std::string out = read_all(f, failed);
  // Taken before the close, because the text is asked of the filter itself.
  if (error) *error = f->error_text();
  archive_filter_close(&f);
  return out;
}

// Cuts the text into writes of 100000 bytes and a rest: 200001 bytes give 100000, 100000 and 1.
// For an empty text the loop does not run, so the close alone has to produce a valid stream.
std::string compress(const Codec& c, const std::string& text) {
  MemoryStream out;
  archive_filter* f = c.open(out.stream(), out.table(), VFS_MODE_NEW);
  EXPECT_NE(nullptr, f);
  // In uneven pieces, as a copy gives them.
  for (size_t at = 0; at < text.size(); at += 100000) {
    size_t n = std::min<size_t>(100000, text.size() - at);
    EXPECT_EQ(static_cast<int64_t>(n), f->write(text.data() + at, n));
  }
  // The stream is complete only after the close, so the bytes are collected after it.
  EXPECT_EQ(0, archive_filter_close(&f));
  return out.bytes();
}

// googletest builds a new fixture object for each test, so each test starts with its own directory
// and names such as "text" or "a" cannot clash between tests.
class CompressedStreams : public ::testing::Test {
 protected:
  void SetUp() override { std::setlocale(LC_ALL, "C.UTF-8"); }
  TempDir dir;
};

TEST_F(CompressedStreams, PeersReadWhatWeWriteAndWeReadWhatTheyWrite) {
  const std::string texts[] = {"", "x", text_bytes(3 << 20, 1), noise_bytes(200001, 2)};
  for (const Codec& c : kCodecs) {
    ASSERT_TRUE(have_tool(c.tool)) << c.tool;
    for (const std::string& text : texts) {
      SCOPED_TRACE(std::string(c.name) + " " + std::to_string(text.size()));
      std::string packed = compress(c, text);
      write_file(dir.file(std::string("ours") + c.suffix), packed);
      RunResult tested = run_in(dir.path(), std::string(c.tool) + " -t ours" + c.suffix);
      EXPECT_EQ(0, tested.status) << tested.err;
      // The tools print warnings on stderr, for example about bytes after the end of the stream,
      // so it has to be empty as well.
      EXPECT_EQ("", tested.err);
      // Compared with == inside EXPECT_TRUE so that a mismatch does not print megabytes of text.
      EXPECT_TRUE(text == run_in(dir.path(), std::string(c.tool) + " -dc ours" + c.suffix).out);

      write_file(dir.file("text"), text);
      // -f is needed from the second text on, because the packed file of the round before is still
      // there; -k keeps the input.
      ASSERT_EQ(0, run_in(dir.path(), std::string(c.tool) + " -kf text").status);
      bool failed;
      EXPECT_TRUE(text ==
                  decompress(c, read_file(dir.file(std::string("text") + c.suffix)), &failed));
      EXPECT_FALSE(failed);
    }
  }
}

TEST_F(CompressedStreams, JoinedMembersReadAsOneText) {
  const std::string a = text_bytes(100000, 3), b = noise_bytes(5000, 4);
  for (const Codec& c : kCodecs) {
    SCOPED_TRACE(c.name);
    write_file(dir.file("a"), a);
    write_file(dir.file("b"), b);
    const std::string s = c.suffix;
    // cat puts the second file right behind the first with nothing in between, so the reader has
    // to notice by itself that another member starts where one ends.
    ASSERT_EQ(0, run_in(dir.path(),
                        std::string(c.tool) + " -kf a b && cat a" + s + " b" + s + " > joined" + s)
                     .status);
    bool failed;
    std::string joined = read_file(dir.file("joined" + s));
    EXPECT_TRUE(a + b == decompress(c, joined, &failed));
    EXPECT_FALSE(failed);
    // Zeros after the last member (a padded tape block) are no member.
    EXPECT_TRUE(a + b == decompress(c, joined + std::string(512, '\0'), &failed));
    EXPECT_FALSE(failed);
  }
}

TEST_F(CompressedStreams, DamageIsAnErrorNeverAShortText) {
  ASSERT_EQ(
      0, run_in(dir.path(),
                "python3 " +
                    shell_quote(pvx_test::source_path("tests/archive/fixtures/make_hostile.py")) +
                    " hostile")
             .status);
  // words is only a fragment of the message, so the rest of the wording may change without
  // breaking the test.
  struct Case {
    const Codec& codec;
    const char* file;
    const wchar_t* words;
  } cases[] = {
      {kCodecs[0], "gz_flipped_crc.gz", L"CRC mismatch"},
      {kCodecs[0], "gz_truncated.gz", L"ends early"},
      {kCodecs[1], "bz2_damaged.bz2", L"damaged"},
      {kCodecs[1], "bz2_truncated.bz2", L"ends early"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    bool failed = false;
    std::wstring error;
    decompress(c.codec, read_file(dir.file(std::string("hostile/") + c.file)), &failed, &error);
    EXPECT_TRUE(failed);
    EXPECT_NE(std::wstring::npos, error.find(c.words));
  }
  // A changed length field in a gzip trailer, and a second member cut off.
  std::string packed = compress(kCodecs[0], text_bytes(1000, 5));
  std::string length = packed;
  // A gzip trailer is the CRC and then the text length, four bytes each with the low byte first.
  // Size minus 4 is thus the low byte of the length: 1000 is 0x03E8, and 0xE8 becomes 0xE9, which
  // claims 1001. The CRC still matches, so only the length check can catch this.
  length[length.size() - 4] ^= 1;
  bool failed;
  std::wstring error;
  decompress(kCodecs[0], length, &failed, &error);
  EXPECT_TRUE(failed);
  EXPECT_NE(std::wstring::npos, error.find(L"length mismatch"));
  // The first member is whole and would read well alone; the 15 bytes behind it go just past the
  // 10-byte fixed gzip header. The damage must not be taken for a normal end after the first
  // member.
  decompress(kCodecs[0], packed + packed.substr(0, 15), &failed);
  EXPECT_TRUE(failed);

  // Not compressed at all: no stream.
  for (const Codec& c : kCodecs) {
    // Each format gets all four inputs: nothing, a bzip2 signature cut after two bytes, a gzip
    // signature with method 9 where deflate is 8, and plain text. The third needs its explicit
    // length because it contains a zero byte.
    for (const std::string& bytes : {std::string(), std::string("BZ"),
                                     std::string("\x1F\x8B\x09\x00", 4), text_bytes(100, 6)}) {
      MemoryStream in(bytes);
      archive_filter* f = c.open(in.stream(), in.table(), VFS_MODE_READ_EXISTING);
      EXPECT_EQ(nullptr, f) << c.name;
      // When the test passes f is null here, so this also runs the close on a null filter.
      archive_filter_close(&f);
    }
  }
}

// The decoder on a second thread gives the same bytes in the same order,
// whatever the reader's piece size against its chunks; a damaged stream ends
// in an error with the stream's words, never as a short text; a reader that
// stops early lets it go.
TEST_F(CompressedStreams, ReadAheadGivesEveryByteInOrderAndDamageAsDamage) {
  // 5255225 bytes, no multiple of any piece size below, so the last read of each pass comes back
  // short.
  const std::string text = noise_bytes((5 << 20) + 12345, 9);
  for (const Codec& c : kCodecs) {
    SCOPED_TRACE(c.name);
    const std::string packed = compress(c, text);
    for (size_t piece : {size_t(1) << 20, size_t(7777), size_t(3 << 20)}) {
      MemoryStream in(packed);
      archive_filter* f = c.open(in.stream(), in.table(), VFS_MODE_READ_EXISTING);
      ASSERT_NE(nullptr, f);
      std::string out;
      {
        // Lives in an inner block because its second thread uses f: it has to be destroyed before
        // f is closed. The other blocks in this test do the same.
        archive_readahead ahead(f);
        vfs_io_callbacks table;
        archive_readahead::fill_io_callbacks(&table);
        std::string buffer(piece, '\0');
        size_t got;
        while ((got = table.read(table.opaque, &ahead, &buffer[0], piece)) != 0)
          out.append(buffer.data(), got);
        // The read answers 0 both at the end and after a failure, as its unsigned result cannot be
        // negative. Only the error call tells the two apart.
        EXPECT_EQ(0, table.error(table.opaque, &ahead));
      }
      EXPECT_TRUE(out == text) << piece << ": " << out.size();
      archive_filter_close(&f);
    }
    // Lent where the decoder left them and given back in parts of any size.
    for (size_t part : {size_t(300000), size_t(1) << 30}) {
      MemoryStream in(packed);
      archive_filter* f = c.open(in.stream(), in.table(), VFS_MODE_READ_EXISTING);
      ASSERT_NE(nullptr, f);
      std::string out;
      {
        archive_readahead ahead(f);
        const unsigned char* data = nullptr;
        size_t lent;
        while ((lent = ahead.borrow(&data)) != 0) {
          const size_t take = std::min(lent, part);
          out.append(reinterpret_cast<const char*>(data), take);
          // Only take bytes are given back, so the next borrow has to continue with the byte after
          // them. The data is copied out before this call and not touched after it.
          ahead.release(take);
        }
        EXPECT_EQ(0, ahead.error());
      }
      EXPECT_TRUE(out == text) << part << ": " << out.size();
      archive_filter_close(&f);
    }
    // Cut in the middle: everything before the cut, then the error.
    MemoryStream in(packed.substr(0, packed.size() / 2));
    archive_filter* f = c.open(in.stream(), in.table(), VFS_MODE_READ_EXISTING);
    ASSERT_NE(nullptr, f);
    {
      archive_readahead ahead(f);
      std::string out(text.size(), '\0');
      size_t total = 0, got;
      while ((got = ahead.read(&out[total], 65536)) != 0) total += got;
      EXPECT_LT(total, text.size());
      // What arrived before the cut has to be a true beginning of the text, with no damaged bytes
      // at its end.
      EXPECT_TRUE(out.compare(0, total, text, 0, total) == 0);
      EXPECT_NE(0, ahead.error());
      EXPECT_NE(std::wstring::npos, ahead.error_text().find(L"ends early"));
      const unsigned char* data = nullptr;
      // Once the stream has failed, borrow lends nothing, just as read answers 0.
      EXPECT_EQ(0u, ahead.borrow(&data));
    }
    archive_filter_close(&f);
    // Given up after one piece: the decoder stops.
    MemoryStream again(packed);
    f = c.open(again.stream(), again.table(), VFS_MODE_READ_EXISTING);
    ASSERT_NE(nullptr, f);
    {
      // Only 100 bytes of more than 5 MiB are taken before the block ends, so the destructor has
      // to stop a decoder that still has work left.
      archive_readahead ahead(f);
      char one[100];
      EXPECT_EQ(sizeof one, ahead.read(one, sizeof one));
      EXPECT_EQ(0, std::memcmp(one, text.data(), sizeof one));
    }
    archive_filter_close(&f);
  }
}

TEST_F(CompressedStreams, SeeksForwardByDecodingAndBackByStartingOver) {
  const std::string text = text_bytes(500000, 7);
  for (const Codec& c : kCodecs) {
    SCOPED_TRACE(c.name);
    MemoryStream in(compress(c, text) + compress(c, text));  // two members
    archive_filter* f = c.open(in.stream(), in.table(), VFS_MODE_READ_EXISTING);
    ASSERT_NE(nullptr, f);
    char buffer[50];
    // The order covers each kind of move: forward in the first member, back, forward across the
    // join at 500000 to near the end, back to just behind the join, and back to the start.
    for (uint64_t to : {400000u, 20u, 999990u, 500010u, 0u}) {
      ASSERT_EQ(0, f->seek(static_cast<int64_t>(to), 0)) << to;
      EXPECT_EQ(to, f->tell());
      int64_t got = f->read(buffer, sizeof buffer);
      // At 999990 only 10 of the 1000000 bytes are left, so the read gives 10 and not 50.
      size_t expect = std::min<size_t>(sizeof buffer, 2 * text.size() - to);
      ASSERT_EQ(static_cast<int64_t>(expect), got) << to;
      EXPECT_EQ((text + text).substr(to, expect), std::string(buffer, expect)) << to;
    }
    // Seeking from the end is refused and must not move the position. The last round read 50 bytes
    // from 0, so going back 10 from there gives 40.
    EXPECT_EQ(-1, f->seek(0, 2));
    ASSERT_EQ(0, f->seek(-10, 1));
    EXPECT_EQ(40u, f->tell());
    archive_filter_close(&f);
  }

  // A writer moves forward only; the gap is zeros.
  MemoryStream out;
  archive_filter* w = gz_open_stream(out.stream(), out.table(), VFS_MODE_NEW);
  ASSERT_EQ(3, w->write("abc", 3));
  // The position is 3 after "abc", so 1 would be a step back.
  EXPECT_EQ(-1, w->seek(1, 0));
  // Going from 3 to 10 leaves seven zeros, and "z" becomes the eleventh byte. The expected string
  // needs its length of 11 because it contains those zeros.
  ASSERT_EQ(0, w->seek(10, 0));
  ASSERT_EQ(1, w->write("z", 1));
  ASSERT_EQ(0, archive_filter_close(&w));
  bool failed;
  EXPECT_EQ(std::string("abc\0\0\0\0\0\0\0z", 11), decompress(kCodecs[0], out.bytes(), &failed));
}

TEST_F(CompressedStreams, GzipHeadersNameTheMember) {
  // Header fields a reader must step over: extra field, name, comment,
  // header CRC.
  std::string body;
  {
    z_stream z{};
    // Negative window bits make zlib write bare deflate data, without its own header and checksum,
    // because the gzip header and trailer are put on by hand here.
    deflateInit2(&z, 6, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    std::string text = "payload";
    char out[256];
    z.next_in = reinterpret_cast<Bytef*>(text.data());
    z.avail_in = text.size();
    z.next_out = reinterpret_cast<Bytef*>(out);
    z.avail_out = sizeof out;
    deflate(&z, Z_FINISH);
    body.assign(out, sizeof out - z.avail_out);
    deflateEnd(&z);
    uint32_t crc = crc32(0, reinterpret_cast<const Bytef*>(text.data()), text.size());
    // CRC and length go out lowest byte first: the length 7 becomes 07 00 00 00.
    for (int i = 0; i < 4; ++i) body += static_cast<char>(crc >> (8 * i));
    for (int i = 0; i < 4; ++i) body += static_cast<char>(text.size() >> (8 * i));
  }
  // The flag byte 0x1E is 0x02 header CRC, 0x04 extra field, 0x08 name and 0x10 comment. The time
  // bytes 10 32 54 76 have the low byte first and read as 0x76543210, the value checked below.
  std::string header("\x1F\x8B\x08\x1E\x10\x32\x54\x76\x00\x03", 10);  // extra, name, comment, hcrc
  // A two-byte length of 4 and then four bytes. The literal is split because "\x00abcd" would be
  // read as one long hex escape.
  header += std::string(
      "\x04\x00"
      "abcd",
      6);
  header += std::string("dir\\file.txt\0", 13);
  header += std::string("a comment\0", 10);
  // These two bytes are not computed from the header, so the test expects them to be passed over
  // without a check.
  header += std::string("\x12\x34", 2);
  MemoryStream in(header + body);
  archive_filter* f = gz_open_stream(in.stream(), in.table(), VFS_MODE_READ_EXISTING);
  ASSERT_NE(nullptr, f);
  EXPECT_EQ("dir\\file.txt", gz_stored_name(f));
  EXPECT_EQ(0x76543210, gz_header_time(f));
  bool failed;
  EXPECT_EQ("payload", read_all(f, &failed));
  EXPECT_FALSE(failed);
  archive_filter_close(&f);

  // The last part of the stored name wins. Where it gives no usable name, as with "", ".." or
  // "dir/", the container's name is used: .gz is dropped and .tgz becomes .tar in either case, so
  // BACKUP.TGZ gives BACKUP.tar.
  struct Name {
    const char* stored;
    const wchar_t* container;
    const wchar_t* member;
  } names[] = {
      {"dir\\file.txt", L"/x/whatever.gz", L"file.txt"},
      {"a/b/report.txt", L"r.gz", L"report.txt"},
      {"", L"/home/u/backup.tgz", L"backup.tar"},
      {"", L"/home/u/BACKUP.TGZ", L"BACKUP.tar"},
      {"", L"notes.txt.gz", L"notes.txt"},
      {"..", L"/x/data.csv.gz", L"data.csv"},
      {"dir/", L"/x/plain.gz", L"plain"},
      {"", L"/x/noextension", L"noextension"},
  };
  for (const Name& n : names)
    EXPECT_EQ(std::wstring(n.member), gz_member_name(n.stored, n.container)) << n.stored;
  EXPECT_EQ(L"data.csv", bz_member_name(L"/x/data.csv.bz2"));
  EXPECT_EQ(L"backup.tar", bz_member_name(L"/x/backup.tbz2"));

  // The name and time we write are what gzip reads back.
  MemoryStream out;
  archive_filter* w = gz_open_stream(out.stream(), out.table(), VFS_MODE_NEW);
  // The header comes before the first write, since it precedes the data in the stream.
  ASSERT_EQ(0, gz_write_header(w, "report.txt", 1600000000));
  ASSERT_EQ(5, w->write("hello", 5));
  ASSERT_EQ(0, archive_filter_close(&w));
  write_file(dir.file("named.gz"), out.bytes());
  RunResult listed = run_in(dir.path(), "gzip -lNv named.gz");
  EXPECT_NE(std::string::npos, listed.out.find("report.txt")) << listed.out;
  // Unpacks a copy in a fresh directory, because gzip -d deletes its input; -N makes it restore
  // the stored name and time.
  ASSERT_EQ(0,
            run_in(dir.path(), "mkdir n && cd n && cp ../named.gz . && gzip -dN named.gz").status);
  struct stat st;
  ASSERT_EQ(0, stat(dir.file("n/report.txt").c_str(), &st));
  EXPECT_EQ(1600000000, st.st_mtime);
  EXPECT_EQ("hello", read_file(dir.file("n/report.txt")));
}

// A container that fails its writes after a limit, as a full disk does.
TEST_F(CompressedStreams, FullDiskFailsTheClose) {
  struct Full {
    MemoryStream memory;
    size_t left = 1000;
    static size_t write(void* opaque, void* s, const void* data, size_t count) {
      auto* f = static_cast<Full*>(opaque);
      // A write that does not fit is refused whole and leaves the rest of the space as it was:
      // with 100 bytes left, 200 are refused but a later 100 still fit.
      if (count > f->left) return 0;
      f->left -= count;
      return f->memory.table()->write(nullptr, s, data, count);
    }
  };
  for (const Codec& c : kCodecs) {
    SCOPED_TRACE(c.name);
    Full full;
    // Starts from a copy of the memory stream's table and replaces only write and opaque, so the
    // limit applies to writes and the other calls still reach the memory stream.
    vfs_io_callbacks table = *full.memory.table();
    table.write = Full::write;
    table.opaque = &full;
    archive_filter* w = c.open(full.memory.stream(), &table, VFS_MODE_NEW);
    ASSERT_NE(nullptr, w);
    std::string text = noise_bytes(300000, 8);
    int64_t wrote = w->write(text.data(), text.size());
    int closed = archive_filter_close(&w);
    EXPECT_TRUE(wrote < 0 || closed != 0);
    // The failure may already show in the write, but the close has to report it in either case, so
    // that a caller who checks only the close still learns of it.
    EXPECT_EQ(-1, closed);
  }
}

}  // namespace
