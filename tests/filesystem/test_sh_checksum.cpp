// Checksums, Base64, hex dumps and the C-array export, checked against the
// system's own tools on the same files, and the text sniffing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "filesystem/fs_test_util.h"
#include "filesystem/sh_checksum.h"
#include "filesystem/vfs_io.h"

using pvx_test::TempDir;

namespace {

std::string run(const std::string& command) { return pvx_test::command_output(command); }

std::string first_word(const std::string& text) {
  return text.substr(0, text.find_first_of(" \t\n"));
}

std::string narrow(const std::wstring& w) { return std::string(w.begin(), w.end()); }

// The same n and seed give the same bytes, so a test can rebuild its data instead of keeping it.
// Byte i does not depend on n: with seed 1, byte 16 is 2096 + 7 + 2 = 2105, and its low eight bits
// give 0x39.
std::string bytes_of(size_t n, unsigned seed) {
  std::string s(n, '\0');
  for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 131 + seed * 7 + (i >> 3)) & 0xFF);
  return s;
}

// Pairs an open stream with the callback table that the tested functions read or write through.
// The stream closes at the end of the scope, so the object must outlive the calls that use it.
struct Stdio {
  FILE* f;
  vfs_io_callbacks table;
  explicit Stdio(const std::string& path, const char* mode = "rb") : f(fopen(path.c_str(), mode)) {
    vfs_stdio_fill_callbacks(&table);
  }
  // f is null when fopen failed, hence the test. For an output stream fclose also writes out what
  // is still buffered, so a test lets the object go before it reads the file back.
  ~Stdio() {
    if (f) fclose(f);
  }
};

// A buffer_size of 0 passes a null buffer and leaves the buffering to file_checksum; another size
// makes it read through that many bytes. A zero result becomes "<failed>", so one comparison
// covers both text and failure.
std::wstring checksum(const std::string& path, int kind, size_t buffer_size = 0) {
  Stdio s(path);
  std::vector<unsigned char> buffer(buffer_size);
  wchar_t text[40];
  int ok = file_checksum(L"x", 0, s.f, &s.table, buffer_size ? buffer.data() : nullptr, buffer_size,
                         kind, text, 40);
  return ok ? std::wstring(text) : L"<failed>";
}

}  // namespace

// Sizes around the block and buffer boundaries; small buffers make the
// chunking visible.
TEST(ShChecksum, CrcAndMd5AgreeWithTheTools) {
  TempDir dir;
  // MD5 appends one marker byte and an 8-byte length: 55 + 9 fills one 64-byte block exactly,
  // while 56 bytes spill into a second. 63 to 65 straddle the block itself.
  const size_t sizes[] = {0, 1, 55, 56, 63, 64, 65, 1000, 70000};
  for (size_t size : sizes) {
    std::string path = dir.file("f" + std::to_string(size));
    pvx_test::write_file(path, bytes_of(size, static_cast<unsigned>(size)));
    SCOPED_TRACE(size);
    EXPECT_EQ(first_word(run("crc32 " + path)), narrow(checksum(path, SH_CHECKSUM_CRC32)));
    std::string md5 = first_word(run("md5sum " + path));
    EXPECT_EQ(md5, narrow(checksum(path, SH_CHECKSUM_MD5)));
    // Seven does not divide 64, so blocks have to be put together across reads, and the digest
    // must not change.
    EXPECT_EQ(md5, narrow(checksum(path, SH_CHECKSUM_MD5, 7)));
  }
  EXPECT_EQ(L"00000000", checksum(dir.file("f0"), SH_CHECKSUM_CRC32));
  EXPECT_EQ(L"<failed>", checksum(dir.file("f1"), 2));
}

TEST(ShChecksum, ReadErrorIsAFailureWithoutText) {
  // A folder opens with fopen but every read fails.
  TempDir dir;
  Stdio s(dir.path());
  ASSERT_NE(nullptr, s.f);
  // The text starts as junk, so finding it empty afterwards proves that the failing call cleared
  // it.
  wchar_t text[40] = L"junk";
  EXPECT_EQ(0, file_checksum(L"d", 0, s.f, &s.table, nullptr, 0, SH_CHECKSUM_MD5, text, 40));
  EXPECT_STREQ(L"", text);
}

TEST(ShBase64, EncodingAgreesWithTheToolAndRoundTrips) {
  TempDir dir;
  for (size_t size : {1u, 2u, 3u, 4u, 100u, 1000u}) {
    std::string data = bytes_of(size, 3);
    std::string path = dir.file("b" + std::to_string(size));
    pvx_test::write_file(path, data);
    char* text = nullptr;
    long length = base64_encode(data.data(), data.size(), &text);
    ASSERT_GE(length, 0);
    EXPECT_EQ(run("base64 -w0 " + path), std::string(text, length)) << size;
    unsigned char* back = nullptr;
    long n = base64_decode(text, &back);
    ASSERT_EQ(static_cast<long>(size), n);
    EXPECT_EQ(0, std::memcmp(back, data.data(), size));
    EXPECT_EQ(0, back[n]);
    std::free(back);
    std::free(text);
  }
  // The tool's wrapped output decodes too.
  std::string wrapped = run("base64 " + dir.file("b1000"));
  unsigned char* back = nullptr;
  ASSERT_EQ(1000, base64_decode(wrapped.c_str(), &back));
  EXPECT_EQ(0, std::memcmp(back, bytes_of(1000, 3).data(), 1000));
  std::free(back);
}

TEST(ShBase64, PaddingAndBadInput) {
  // The rows fix the rules: whole groups of four, padding at the very end alone, line breaks
  // skipped but a blank refused. In "QUI=" the values 16, 20 and 8 give 18 bits: 01000001,
  // 01000010 and two spare ones, so "AB".
  struct Case {
    const char* text;
    long result;
    const char* bytes;
  } cases[] = {
      {"", 0, ""},
      {"QQ==", 1, "A"},
      {"QUI=", 2, "AB"},
      {"QUJD", 3, "ABC"},
      {"QQ", -1, ""},
      {"QUJ", -1, ""},
      {"Q===", -1, ""},
      {"QU=I", -1, ""},
      {"QU I=", -1, ""},
      {"QUJ*", -1, ""},
      {"QUJD=", -1, ""},
      {"=", -1, ""},
      {"QUJD\r\nQQ==\n", 4, "ABCA"},
  };
  for (const Case& c : cases) {
    // An address that is not null, so a null found later must have been stored by the decoder. It
    // has to be overwritten in each case, since out is freed below.
    unsigned char* out = reinterpret_cast<unsigned char*>(1);
    long n = base64_decode(c.text, &out);
    EXPECT_EQ(c.result, n) << c.text;
    if (n > 0) {
      EXPECT_EQ(std::string(c.bytes), std::string(reinterpret_cast<char*>(out), n)) << c.text;
    } else {
      EXPECT_EQ(nullptr, out) << c.text;
    }
    std::free(out);
  }
  char* text = nullptr;
  EXPECT_EQ(4, base64_encode("AB", 0, &text));  // count 0: a zero-terminated string
  EXPECT_STREQ("QUI=", text);
  std::free(text);
}

TEST(ShHexDump, TwentyBytesGiveTwoLinesMatchingXxd) {
  TempDir dir;
  std::string data = bytes_of(20, 9);
  data[3] = '%';
  pvx_test::write_file(dir.file("in"), data);
  {
    Stdio in(dir.file("in"));
    Stdio out(dir.file("out"), "wb");
    EXPECT_EQ(20, sh_hex_dump(in.f, &in.table, out.f, &out.table, 0, 0xFFFFFFFF));
  }
  std::string dump = pvx_test::read_file(dir.file("out"));
  // Two CRLF lines; the byte columns read back as xxd's plain dump.
  size_t first = dump.find("\r\n");
  ASSERT_NE(std::string::npos, first);
  EXPECT_EQ(dump.size() - 2, dump.find("\r\n", first + 2));
  std::string hex;
  // Each step jumps past a CRLF, and the loop ends when that lands on the end of the dump. It
  // needs the last line to have its CRLF, since npos + 2 wraps round to 1.
  for (size_t start = 0; start < dump.size(); start = dump.find("\r\n", start) + 2) {
    std::string line = dump.substr(start, dump.find("\r\n", start) - start);
    // The bytes start at column 10, after eight offset digits and two blanks. Sixteen positions of
    // three characters and one extra character make 49.
    std::string columns = line.substr(10, 16 * 3 + 1);
    for (char c : columns)
      if (c != ' ') hex += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  std::string xxd = run("xxd -p " + dir.file("in"));
  xxd.erase(std::remove(xxd.begin(), xxd.end(), '\n'), xxd.end());
  EXPECT_EQ(xxd, hex);
  EXPECT_NE(std::string::npos, dump.find("%%"));
  // The second line shows 4 bytes and 12 blank byte positions.
  std::string second = dump.substr(first + 2);
  EXPECT_EQ(0u, second.find("00000010  "));
  EXPECT_EQ(std::string(12 * 3 + 1, ' '), second.substr(10 + 4 * 3, 12 * 3 + 1));

  // Offset and length: the line offsets start at the offset.
  {
    Stdio in(dir.file("in"));
    Stdio out(dir.file("part"), "wb");
    EXPECT_EQ(5, sh_hex_dump(in.f, &in.table, out.f, &out.table, 15, 5));
  }
  EXPECT_EQ(0u, pvx_test::read_file(dir.file("part")).find("0000000F  "));
}

namespace {

// Reads the generated text like a file: sh_c_array_open fills reader, and the state s takes the
// place of the stream. It reads the text twice and returns the first pass, so each test that uses
// it also checks tell, seek and close.
std::string export_c_array(const std::string& path, uint64_t total, size_t per_line,
                           const char* name, size_t read_size, bool* failed = nullptr) {
  Stdio in(path);
  vfs_io_callbacks reader;
  sh_c_array_state* s = sh_c_array_open(in.f, &in.table, total, &reader, per_line, name, "\n", 1);
  EXPECT_NE(nullptr, s);
  if (!s) return "";
  std::string text;
  // A small read_size cuts the text in the middle of a token, so the reader has to go on where the
  // last call stopped.
  std::vector<char> buf(read_size);
  size_t n;
  while ((n = reader.read(nullptr, s, buf.data(), buf.size())) > 0) text.append(buf.data(), n);
  EXPECT_EQ(static_cast<int64_t>(text.size()), reader.tell(nullptr, s));
  if (failed) *failed = sh_c_array_failed(s);
  // Rewinding gives the same text again; other seeks are refused.
  EXPECT_EQ(-1, reader.seek(nullptr, s, 5, 0));
  EXPECT_EQ(0, reader.seek(nullptr, s, 0, 0));
  std::string again;
  while ((n = reader.read(nullptr, s, buf.data(), buf.size())) > 0) again.append(buf.data(), n);
  EXPECT_EQ(text, again);
  sh_c_array_close(&s);
  EXPECT_EQ(nullptr, s);
  return text;
}

}  // namespace

TEST(ShCArray, FormatMatchesTheExample) {
  const unsigned char bytes[] = {1, 2, 3, 4};
  std::string out;
  auto writer = [](void* user, const char* text, size_t n) -> long {
    static_cast<std::string*>(user)->append(text, n);
    return static_cast<long>(n);
  };
  sh_c_array_format(writer, &out, bytes, 4, 16, "x", "\n", 1, 1, 1);
  EXPECT_EQ("static const unsigned char x[] = {\n0x01, 0x02, 0x03, 0x04\n};\n", out);
  // A writer that refuses stops the output at once.
  auto refuse = [](void*, const char*, size_t) -> long { return 0; };
  EXPECT_EQ(0u, sh_c_array_format(refuse, nullptr, bytes, 4, 16, "x", "\n", 1, 1, 0));
}

TEST(ShCArray, SeventeenBytesEndWithTheLastAloneOnItsLine) {
  TempDir dir;
  pvx_test::write_file(dir.file("in"), bytes_of(17, 1));
  std::string text = export_c_array(dir.file("in"), 17, 16, nullptr, 5);
  EXPECT_EQ(0u, text.find("static const unsigned char untitled[] = {\n"));
  // Searching back from the last hex digit skips the closing "\n};\n" and finds the newline before
  // the final value. Byte 16 is 0x39, so tail is "\n0x39\n};\n", with no comma after the value.
  std::string tail = text.substr(text.rfind('\n', text.size() - 5));
  char last[16];
  std::snprintf(last, sizeof last, "\n0x%02x\n};\n",
                static_cast<unsigned char>(bytes_of(17, 1)[16]));
  EXPECT_EQ(last, tail);
}

// Compiles the export with the system's compiler and compares the array's
// bytes with the source, for a long name and a wide line that no fixed
// buffer would hold.
TEST(ShCArray, CompiledExportHoldsTheSourceBytes) {
  TempDir dir;
  std::string data = bytes_of(1000, 5);
  pvx_test::write_file(dir.file("in"), data);
  std::string name(600, 'n');
  std::string text = export_c_array(dir.file("in"), data.size(), 300, name.c_str(), 4096);
  // sizeof gives the byte count because the name is an array here: 1000, so an extra or missing
  // element would change the output.
  std::string program = text + "#include <stdio.h>\nint main(void){fwrite(" + name + ",1,sizeof " +
                        name + ",stdout);return 0;}\n";
  pvx_test::write_file(dir.file("a.c"), program);
  ASSERT_EQ(0,
            pvx_test::system_bounded(("cc -o " + dir.file("a") + " " + dir.file("a.c")).c_str()));
  EXPECT_EQ(data, run(dir.file("a")));
}

TEST(ShCArray, ShortSourceIsReportedAndLeavesTheArrayOpen) {
  TempDir dir;
  pvx_test::write_file(dir.file("in"), bytes_of(10, 1));
  bool failed = false;
  // The call promises 40 bytes and the file holds 10. Without the closing brace the text cannot
  // compile, so a cut export is not mistaken for a whole one.
  std::string text = export_c_array(dir.file("in"), 40, 16, "x", 64, &failed);
  EXPECT_TRUE(failed);
  EXPECT_EQ(std::string::npos, text.find("};"));
}

TEST(ShTextSniff, BytesAndStreams) {
  const unsigned char ctl[] = {'a', 0x1B, 'b'};
  const unsigned char zero_end[] = {'a', 'b', 0};
  // The third argument makes a control byte such as 0x1B count as binary; the fourth forgives a
  // zero at the end. No bytes at all are not text.
  EXPECT_TRUE(sh_has_only_text_bytes(ctl, 3, 0, 0));
  EXPECT_FALSE(sh_has_only_text_bytes(ctl, 3, 1, 0));
  EXPECT_FALSE(sh_has_only_text_bytes(zero_end, 3, 0, 0));
  EXPECT_TRUE(sh_has_only_text_bytes(zero_end, 3, 0, 1));
  EXPECT_FALSE(sh_has_only_text_bytes(zero_end, 0, 0, 0));
  const unsigned char tab_lf[] = {'\t', '\n', '\r', 0x07};
  EXPECT_TRUE(sh_has_only_text_bytes(tab_lf, 4, 1, 0));

  const unsigned char utf16[] = {0xFF, 0xFE, 'h', 0, 'i', 0};
  const unsigned char bad_utf16[] = {0xFF, 0xFE, 0x00, 0xDC, 'i', 0};
  EXPECT_TRUE(sh_is_unicode_text(utf16, 6));
  EXPECT_FALSE(sh_is_unicode_text(bad_utf16, 6));
  EXPECT_FALSE(sh_is_unicode_text(utf16 + 2, 4));

  TempDir dir;
  // Lengths are spelled out where a literal has a zero inside, since it would otherwise end there.
  // The probe is 1024 bytes: 1023 letters and a zero fill it, while after 2000 letters the zero
  // lies beyond.
  struct Case {
    std::string bytes;
    bool text;
  } cases[] = {
      {"plain text\n", true},
      {std::string("bin\0ary", 7), false},
      {std::string("\xFF\xFEh\0i\0", 6), true},
      {std::string(2000, 'a') + std::string(1, '\0'), true},   // zero after the probe
      {std::string(1023, 'a') + std::string(1, '\0'), false},  // final zero of a full probe
      {std::string("ab\0", 3), true},                          // final zero of a short file
  };
  int i = 0;
  for (const Case& c : cases) {
    std::string path = dir.file("t" + std::to_string(i++));
    pvx_test::write_file(path, c.bytes);
    Stdio s(path);
    EXPECT_EQ(c.text, sh_stream_is_text(s.f, &s.table, false)) << i;
    EXPECT_EQ(0, ftell(s.f));
  }
  pvx_test::write_file(dir.file("empty"), "");
  Stdio empty(dir.file("empty"));
  EXPECT_TRUE(sh_stream_is_text(empty.f, &empty.table, true));
}

TEST(ShPreview, TextAndHexModes) {
  TempDir dir;
  pvx_test::write_file(dir.file("t"), "one&\r\ntwo\rthree\nlong line here\nfive\n");
  Stdio t(dir.file("t"));
  // At most four lines of eight source characters: all three kinds of line end become CRLF, "&" is
  // doubled because it is passed in, "long line here" is cut to "long lin" with a lone "\r", and
  // "five" is dropped.
  wchar_t* text = sh_make_preview_text(t.f, &t.table, 1, 4, 8, L"&", 1);
  ASSERT_NE(nullptr, text);
  EXPECT_STREQ(L"one&&\r\ntwo\r\nthree\r\nlong lin\r", text);
  std::free(text);

  pvx_test::write_file(dir.file("u"), std::string("\xFF\xFEh\0i\0\n\0", 8));
  Stdio u(dir.file("u"));
  text = sh_make_preview_text(u.f, &u.table, 1, 4, 80, nullptr, 0);
  ASSERT_NE(nullptr, text);
  EXPECT_STREQ(L"hi\r", text);
  std::free(text);

  pvx_test::write_file(dir.file("h"), bytes_of(20, 2));
  Stdio h(dir.file("h"));
  text = sh_make_preview_text(h.f, &h.table, 0, 10, 0, nullptr, 0);
  ASSERT_NE(nullptr, text);
  std::wstring hex(text);
  std::free(text);
  EXPECT_EQ(0u, hex.find(L"00000000  "));
  EXPECT_NE(std::wstring::npos, hex.find(L"\r\n00000010  "));
  EXPECT_EQ(hex.size() - 2, hex.rfind(L"\r\n"));

  pvx_test::write_file(dir.file("e"), "");
  Stdio e(dir.file("e"));
  EXPECT_EQ(nullptr, sh_make_preview_text(e.f, &e.table, 1, 4, 80, nullptr, 0));
}
