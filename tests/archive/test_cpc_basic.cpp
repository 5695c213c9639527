// The CPC BASIC lister: tokenised programs listed as the CPC lists them.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "filesystem/amsdos_info.h"
#include "archive/cpc_basic.h"
#include "cpc_test_util.h"
#include "filesystem/vfs_io.h"

namespace {

// An Amsdos BASIC file (type 0) around a program body.
std::string basic_file(const std::string& body, int type = 0) {
  // Builds the 128-byte header: type at 18, length at 64 and 65 with the low byte first, checksum
  // at 67 and 68. An empty body is entered with length 1.
  std::string h(128, '\0');
  memcpy(&h[1], "TEST    BAS", 11);
  h[18] = static_cast<char>(type);
  size_t n = body.size() ? body.size() : 1;
  h[64] = static_cast<char>(n & 0xFF);
  h[65] = static_cast<char>(n >> 8 & 0xFF);
  // Taken after the name, type and length are set, because the checksum covers them; a field
  // changed later would make the header invalid.
  uint32_t sum = amsdos_checksum(reinterpret_cast<const unsigned char*>(h.data()));
  h[67] = static_cast<char>(sum & 0xFF);
  h[68] = static_cast<char>(sum >> 8);
  return h + body;
}

// One line: length, number, tokens, end byte.
std::string line(unsigned number, const std::string& tokens) {
  // The length counts the whole line: two bytes of length, two of number, the tokens and the end
  // byte. One token gives 6.
  size_t length = tokens.size() + 5;
  std::string out;
  out += static_cast<char>(length & 0xFF);
  out += static_cast<char>(length >> 8);
  out += static_cast<char>(number & 0xFF);
  out += static_cast<char>(number >> 8);
  return out + tokens + '\0';
}

// Three layers, each reading from the one before: a heap copy of the file, a memory stream over
// it, and the listing. The destructor takes them down in reverse order. listing stays null when
// the file is refused, so tests check it before they read.
struct Listing {
  vfs_membuf buffer{};
  vfs_io_callbacks io{};
  vfs_membuf_stream* stream = nullptr;
  cpcbas_stream* listing = nullptr;
  vfs_io_callbacks table{};
  explicit Listing(const std::string& file) {
    // The extra byte keeps the request above zero for an empty file.
    buffer.data = static_cast<unsigned char*>(malloc(file.size() + 1));
    memcpy(buffer.data, file.data(), file.size());
    buffer.size = file.size();
    vfs_membuf_fill_callbacks(&io);
    stream = vfs_membuf_open(&buffer);
    listing = cpcbas_open(stream, &io, &table);
  }
  ~Listing() {
    cpcbas_close(&listing);
    io.close(io.opaque, stream);
    free(buffer.data);
  }
  // Reads on from the current position to the end, so a second call gives text only after a seek
  // back to 0.
  std::string text(size_t chunk = 4096) {
    std::string out;
    std::vector<char> part(chunk);
    size_t n;
    while ((n = table.read(table.opaque, listing, part.data(), chunk)) > 0)
      out.append(part.data(), n);
    return out;
  }
};

// "<refused>" keeps a file that does not open apart from a program that opens and lists as
// nothing.
std::string list(const std::string& body) {
  Listing l(basic_file(body));
  return l.listing ? l.text() : "<refused>";
}

TEST(CpcBasic, TokensListAsTheCpcShowsThem) {
  // tokens holds one line's bytes without its frame; those with a zero byte need an explicit
  // length. 0x1A takes two bytes, low first, so FF FF lists as 65535. A variable name ends at the
  // byte with its top bit set: 0xE1 is "a" plus 0x80. 0x01 lists as a colon, but not in front of
  // ELSE or the quote remark.
  struct Case {
    std::string tokens;
    const char* text;
  } cases[] = {
      {std::string("\xBF\x20\x0F\x01\xA0\x20\x1E\x0A\x00", 9), "10 PRINT 1:GOTO 10\n"},
      {std::string("\xA1\x20\x0D\x00\x00\xE1\x20\xEB\x20\x0F\x20\x01\x97\x20\x10", 15),
       "10 IF a THEN 1 ELSE 2\n"},
      {"\x0E\x20\x01\xC0 note: \"|x", "10 0 ' note: \"|x\n"},
      {"\xC5 anything \xBF\x01", "10 REM anything \xBF\x01\n"},
      {"\x19\xFF", "10 255\n"},
      {std::string("\x1C\xFF\x00", 3), "10 &FF\n"},
      {std::string("\x1B\x05\x00", 3), "10 &X101\n"},
      {std::string("\x1B\x00\x00", 3), "10 &X\n"},
      {std::string("\x1A\xFF\xFF", 3), "10 65535\n"},
      {std::string("\x1F\x00\x00\x00\x00\x80", 6), "10 0.5\n"},
      {std::string("\x1F\x12\x34\x56\x78\x00", 6), "10 0\n"},
      {std::string("\x03\x00\x00\xE1", 4), "10 a$\n"},
      {std::string("\x02\x00\x00"
                   "cn\xF4",
                   6),
       "10 cnt%\n"},
      {std::string("\x7C\x00"
                   "DI\xD2",
                   5),
       "10 |DIR\n"},
      {"\xFF\x03(\x19\x41)", "10 CHR$(65)\n"},
      {"\xFF\x7F\xFF\x60", "10 VPOS\n"},
      {"\"a\x01\"\x01\"unclosed", "10 \"a\x01\":\"unclosed\n"},
      {"\xE7\xF0\xF1\xF5\xFE\xE2", "10 SWAP>=<-NOT\n"},
  };
  // The two zero bytes are a line length of 0, which ends the program.
  for (const Case& c : cases) EXPECT_EQ(c.text, list(line(10, c.tokens) + '\0' + '\0')) << c.text;
}

TEST(CpcBasic, TokenTableHasTheKeywordsInPlace) {
  EXPECT_STREQ("AFTER", cpcbas_keyword(0x80));
  EXPECT_STREQ("ELSE", cpcbas_keyword(0x97));
  EXPECT_STREQ("PRINT", cpcbas_keyword(0xBF));
  EXPECT_STREQ("'", cpcbas_keyword(0xC0));
  EXPECT_STREQ("REM", cpcbas_keyword(0xC5));
  EXPECT_STREQ("NOT", cpcbas_keyword(0xFE));
  // Codes without a keyword answer with an empty string, not null.
  EXPECT_STREQ("", cpcbas_keyword(0xE2));
  EXPECT_STREQ("10", cpcbas_keyword(0x18));
  EXPECT_STREQ("%", cpcbas_keyword(0x02));
  EXPECT_STREQ("VAL", cpcbas_keyword_ff(0x1D));
  EXPECT_STREQ("DERR", cpcbas_keyword_ff(0x49));
  EXPECT_STREQ("BIN$", cpcbas_keyword_ff(0x71));
  EXPECT_STREQ("", cpcbas_keyword_ff(0x30));
  EXPECT_STREQ("", cpcbas_keyword_ff(0x80));
}

// Programs made by a tokeniser written from the token table, listed back
// to their source.
TEST(CpcBasic, ProgramsFromTheFixtureScriptListAsTheirSource) {
  pvx_test::TempDir dir;
  // A fatal failure inside a helper only leaves the helper; this wrapper ends the test as well, so
  // it does not go on without the fixture files.
  ASSERT_NO_FATAL_FAILURE(cpc_test::make_fixtures("basic_programs.py", dir.path()));
  for (const char* name : {"HELLO", "LOOP", "BRANCH", "NUMBERS", "FUNCS"}) {
    Listing l(pvx_test::read_file(dir.file(std::string(name) + ".BAS")));
    ASSERT_NE(nullptr, l.listing) << name;
    std::string expected = pvx_test::read_file(dir.file(std::string(name) + ".txt"));
    EXPECT_EQ(expected, l.text()) << name;
    // One character at a time gives the same, and the count follows.
    ASSERT_EQ(0, l.table.seek(nullptr, l.listing, 0, 0));
    EXPECT_EQ(expected, l.text(1)) << name;
    EXPECT_EQ(static_cast<int64_t>(expected.size()), l.table.tell(nullptr, l.listing));
    EXPECT_EQ(-1, l.table.seek(nullptr, l.listing, 5, 0));
    EXPECT_EQ(-1, l.table.seek(nullptr, l.listing, 0, 2));
  }
}

TEST(CpcBasic, OnlyBasicFilesOfAtMost64KiBAreListed) {
  std::string program = line(1, "\xBF") + std::string(2, '\0');
  std::string file = basic_file(program);
  // The limit applies to the whole file with its header: 65536 bytes still open, and the one byte
  // added below is too much. The padding lies behind the end of the program and does not disturb
  // the listing.
  file.resize(65536, '\0');
  EXPECT_NE("<refused>", [&] {
    Listing l(file);
    return l.listing ? l.text() : "<refused>";
  }());
  file.push_back('\0');
  Listing too_big(file);
  EXPECT_EQ(nullptr, too_big.listing);
  Listing binary(basic_file(program, 2));
  EXPECT_EQ(nullptr, binary.listing);
  // Type 1 only has to open; its text is not checked.
  Listing protected_basic(basic_file(program, 1));
  EXPECT_NE(nullptr, protected_basic.listing);
  Listing empty("");
  EXPECT_EQ(nullptr, empty.listing);
  Listing headerless(program);
  EXPECT_EQ(nullptr, headerless.listing);
}

TEST(CpcBasic, DamagedProgramsStopWhereTheDamageIs) {
  struct Case {
    std::string body;
    const char* text;
  } cases[] = {
      // A line length that runs past the end of the file.
      {line(1, "\xBF") + std::string("\xFF\x00\x02\x00\xBF", 5), "1 PRINT\n"},
      // A line length too small to hold its own header.
      {std::string("\x02\x00\x01\x00", 4), ""},
      // A variable name without a byte that ends it.
      {line(1, std::string("\xBF\x03\x00\x00"
                           "abc",
                           7)) +
           line(2, "\xBF"),
       "1 PRINT\n"},
      // A number cut by the end of its line.
      {line(1, "\xBF\x1A") + line(2, "\xBF"), "1 PRINT\n"},
      // A name of more than 127 characters.
      {line(1, std::string("\x0D\x00\x00", 3) + std::string(200, 'a') + "\xE1"), "1 \n"},
      // A program without its final zero length.
      {line(7, "\xBF"), "7 PRINT\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.text, list(c.body)) << c.text;
  // A line of more than 510 characters is cut there.
  std::string text = list(line(1, "\xC5" + std::string(600, 'x')) + std::string(2, '\0'));
  // The 510 characters that are kept and the newline; uncut, "1 REM" and 600 letters would make
  // 605 characters.
  EXPECT_EQ(511u, text.size());
  EXPECT_EQ('\n', text.back());
}

}  // namespace
