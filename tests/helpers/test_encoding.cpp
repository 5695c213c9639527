/*
 * Checks conversions between bytes and wxString in both directions, by table index, by name and by
 * byte order mark. Two numberings run through the tests. An encoding index is 0 for UTF-8, 1 for
 * "Unicode" (UTF-16, low byte first), 2 for ISO-8859-1, 3 for OEM and -1 for the system's
 * conversion. A mark kind is 1 or 2 for UTF-32, 3 or 4 for UTF-16 (high byte first in 1 and 3), 5
 * for UTF-8, 0 for no mark and -1 for undecided. The OEM code page is a shared setting that stays
 * until it is set again.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <wx/init.h>
#include <wx/mstream.h>

#include "filesystem/fs_test_util.h"
#include "wx_base_env.h"
#include "helpers/encoding.h"

PVX_WX_BASE_TEST_ENV();

namespace {

// Builds the string byte by byte, which keeps zero bytes that would end a C string.
std::string Bytes(std::initializer_list<int> list) {
  std::string s;
  for (int b : list) s += char(b);
  return s;
}

// A heap copy with no terminator, so that AddressSanitizer sees any read past
// the given length.
std::unique_ptr<char[]> Exact(const std::string& s) {
  std::unique_ptr<char[]> p(new char[s.size() ? s.size() : 1]);
  memcpy(p.get(), s.data(), s.size());
  return p;
}

std::string Encoded(const wxString& text, int index) {
  // Starts with a wrong value, so that a call that forgets to set the length is noticed.
  size_t length = 99;
  wxCharBuffer b = EncodeText(text, index, &length);
  // A null buffer means failure; an empty text must still give a buffer, with a length of 0.
  EXPECT_TRUE(b.data()) << index;
  return b.data() ? std::string(b.data(), length) : std::string();
}

std::string Written(const wxString& text, int index, bool mark) {
  wxMemoryOutputStream out;
  EXPECT_TRUE(WriteEncodedText(text, out, index, mark));
  // Sized by the stream, so zero bytes in the output are kept.
  std::string s(out.GetLength(), '\0');
  out.CopyTo(s.data(), s.size());
  return s;
}

// Accepts a fixed number of bytes, then reports short writes.
class ShortOutputStream : public wxOutputStream {
 public:
  explicit ShortOutputStream(size_t room) : room_(room) {}
  std::string data;

 protected:
  // With room for one byte, a three-byte mark stores its first byte, returns 1 and sets the error.
  // A write that just fills the room is still a success.
  size_t OnSysWrite(const void* buffer, size_t size) override {
    size_t n = size < room_ ? size : room_;
    data.append(static_cast<const char*>(buffer), n);
    room_ -= n;
    if (n < size) m_lasterror = wxSTREAM_WRITE_ERROR;
    return n;
  }

 private:
  size_t room_;
};

}  // namespace

TEST(Encoding, DetectBOMDecidesOnlyWhenTheBytesAllow) {
  // Undecided means that more bytes could change the answer. FF FE may be UTF-16 or the start of
  // FF FE 00 00, so it stays at -1, also with one 00 behind it, while a 41 as third byte settles
  // it as 4. FE FF begins no longer mark and is 3 at once. 00 00 41 can no longer become 00 00 FE
  // FF and gives 0.
  struct Case {
    std::string bytes;
    int kind;
  } cases[] = {
      {"", -1},
      {Bytes({0xEF}), -1},
      {"A", 0},
      {Bytes({0xEF, 0xBB}), -1},
      {Bytes({0xEF, 0xBB, 0xBF}), 5},
      {Bytes({0xEF, 0xBB, 0x41}), 0},
      {Bytes({0xFE, 0xFF}), 3},
      {Bytes({0xFF, 0xFE}), -1},
      {Bytes({0xFF, 0xFE, 0x41}), 4},
      {Bytes({0xFF, 0xFE, 0x00}), -1},
      {Bytes({0x00, 0x00}), -1},
      {Bytes({0x00, 0x00, 0xFE}), -1},
      {Bytes({0x00, 0x00, 0x41}), 0},
      {Bytes({0xFF, 0xFE, 0x00, 0x00, 0x41}), 2},
      {Bytes({0xFF, 0xFE, 0x41, 0x00}), 4},
      {Bytes({0x00, 0x00, 0xFE, 0xFF}), 1},
      {Bytes({0xEF, 0xBB, 0xBF, 0x41}), 5},
      {"ABCD", 0},
  };
  for (const Case& c : cases) {
    auto p = Exact(c.bytes);
    EXPECT_EQ(DetectBOM(p.get(), c.bytes.size()), c.kind) << testing::PrintToString(c.bytes);
  }
}

TEST(Encoding, TableNamesMarksAndConverters) {
  EXPECT_EQ(GetEncodingIndex("utf-8"), 0);
  EXPECT_EQ(GetEncodingIndex("UNICODE"), 1);
  EXPECT_EQ(GetEncodingIndex("iso-8859-1"), 2);
  EXPECT_EQ(GetEncodingIndex("Oem"), 3);
  // Case does not matter in a name, but the dash does.
  EXPECT_EQ(GetEncodingIndex("UTF8"), -1);
  EXPECT_EQ(GetEncodingIndex(""), -1);
  EXPECT_EQ(GetEncodingName(1), "Unicode");
  EXPECT_EQ(GetEncodingName(-1), "");
  EXPECT_EQ(GetEncodingName(4), "");

  EXPECT_EQ(&GetConverterForEncodingName("utf-8"), &wxConvUTF8);
  EXPECT_EQ(&GetConverterForEncodingName("ISO-8859-1"), &wxConvISO8859_1);
  // Looked up by name, OEM and Unicode both give the current converter, not one made for their
  // table entry.
  EXPECT_EQ(&GetConverterForEncodingName("OEM"), wxConvCurrent);
  EXPECT_EQ(&GetConverterForEncodingName("Unicode"), wxConvCurrent);

  size_t length = 77;
  EXPECT_EQ(GetBOMBytes(0, &length), nullptr);
  EXPECT_EQ(GetBOMBytes(6, &length), nullptr);
  EXPECT_EQ(GetBOMBytes(5, nullptr), nullptr);
  // The calls that return null, one of them for lack of a length pointer, leave the length alone.
  EXPECT_EQ(length, 77u);
  const unsigned char* mark = GetBOMBytes(1, &length);
  ASSERT_NE(mark, nullptr);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(mark), length), Bytes({0, 0, 0xFE, 0xFF}));
  // The same number asks for something else here: index 1 is "Unicode" with FF FE, while kind 1
  // above is 00 00 FE FF.
  mark = GetEncodingBOMBytes(1, &length);
  ASSERT_NE(mark, nullptr);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(mark), length), Bytes({0xFF, 0xFE}));
  // Compares addresses: both lookups must lead to the same stored bytes.
  EXPECT_EQ(GetEncodingBOMBytes(0, &length), GetBOMBytes(5, &length));
  EXPECT_EQ(GetEncodingBOMBytes(2, &length), nullptr);
  EXPECT_EQ(GetEncodingBOMBytes(-1, &length), nullptr);
}

TEST(Encoding, EveryEncodingRoundTripsWithAndWithoutMark) {
  const wxString latin = wxString::FromUTF8("caf\xC3\xA9 \xC3\x9F\xC3\xBF");
  const wxString wide = wxString::FromUTF8("\xE2\x82\xAC \xF0\x9F\x98\x80 \xE4\xB8\xAD");
  // A zero in the middle shows whether the length is used instead of a terminator.
  const wxString withZero = wxString("a") + wxUniChar(0) + "b";
  // These characters all exist in code page 437; a page without one of them could not encode the
  // text.
  const wxString oem = wxString::FromUTF8("\xC3\x87\xC3\xBC\xE2\x95\x94\xE2\x96\x91\xCF\x80");
  struct Case {
    int index;
    wxString text;
  } cases[] = {
      {0, "plain"},  {0, wide}, {0, withZero}, {1, "ab"},  {1, wide}, {1, withZero}, {2, latin},
      {2, withZero}, {3, oem},  {3, withZero}, {-1, wide}, {0, ""},   {1, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "index " << c.index << " text " << c.text.utf8_str());
    std::string bytes = Encoded(c.text, c.index);
    auto p = Exact(bytes);
    // Filled beforehand, so that the empty texts also prove that the output was written.
    wxString back = "unchanged";
    ASSERT_TRUE(DecodeText(&back, p.get(), bytes.size(), c.index, 0));
    EXPECT_EQ(back, c.text);

    // With a mark where the encoding has one: the automatic decoder follows
    // it, and the explicit decoder skips it when told its kind.
    std::string file = Written(c.text, c.index, true);
    size_t markLength = 0;
    const unsigned char* mark = GetEncodingBOMBytes(c.index, &markLength);
    // Asking for a mark adds nothing where the encoding has none, so the file then equals the bare
    // bytes.
    EXPECT_EQ(file,
              (mark ? std::string(reinterpret_cast<const char*>(mark), markLength) : "") + bytes);
    // An empty text is left out, because a file of just FF FE is undecided for the detection and
    // would not report kind 4.
    if (mark && !c.text.empty()) {
      auto f = Exact(file);
      int kind = -7;
      back.clear();
      ASSERT_TRUE(DecodeTextAuto(&back, f.get(), file.size(), &kind));
      EXPECT_EQ(kind, c.index == 0 ? 5 : 4);
      EXPECT_EQ(back, c.text);
      back.clear();
      // The kind found above tells the decoder how many bytes to skip in front: three for 5, two
      // for 4.
      ASSERT_TRUE(DecodeText(&back, f.get(), file.size(), c.index, kind));
      EXPECT_EQ(back, c.text);
      // "Unicode" follows a mark that was not skipped, as the automatic
      // converter did; UTF-8 keeps it as a character.
      back.clear();
      ASSERT_TRUE(DecodeText(&back, f.get(), file.size(), c.index, 0));
      EXPECT_EQ(back, c.index == 1 ? c.text : wxString(wxUniChar(0xFEFF)) + c.text);
    }
  }
}

TEST(Encoding, UnicodeIsUtf16LittleEndianWithSurrogates) {
  EXPECT_EQ(Encoded("ab", 1), Bytes({0x61, 0, 0x62, 0}));
  size_t length = 0;
  wxCharBuffer b = EncodeText("ab", 1, &length);
  EXPECT_EQ(length, 4u);
  // The buffer ends with a zero that the length of 4 does not count.
  EXPECT_EQ(b.data()[4], 0);
  // This character is U+1F600. Less 0x10000 that leaves 0xF600, which splits into D83D and DE00,
  // and each half is stored low byte first.
  EXPECT_EQ(Encoded(wxString::FromUTF8("\xF0\x9F\x98\x80"), 1), Bytes({0x3D, 0xD8, 0x00, 0xDE}));

  // Every even-length byte sequence survives, unpaired surrogates included.
  const std::string odd[] = {Bytes({0x00, 0xD8, 0x41, 0x00}), Bytes({0x00, 0xDC}),
                             Bytes({0x3D, 0xD8, 0x00, 0xDE, 0x00, 0xD8})};
  for (const std::string& bytes : odd) {
    wxString text;
    auto p = Exact(bytes);
    ASSERT_TRUE(DecodeText(&text, p.get(), bytes.size(), 1, 0));
    // The test fixes no view of what a lone surrogate looks like as text; the bytes have to come
    // back unchanged.
    EXPECT_EQ(Encoded(text, 1), bytes);
  }

  // A big-endian mark is followed by "Unicode" and by the explicit decoder.
  const std::string be = Bytes({0xFE, 0xFF, 0x00, 0x61, 0xD8, 0x3D, 0xDE, 0x00});
  wxString text;
  ASSERT_TRUE(DecodeText(&text, be.data(), be.size(), 1, 0));
  EXPECT_EQ(text, wxString::FromUTF8("a\xF0\x9F\x98\x80"));
  // Behind the mark, three bytes hold one unit, 00 61, and a D8 left over.
  EXPECT_EQ(DecodeUtf16Bytes(be.data() + 2, 3, true), "a");  // odd byte ignored
}

TEST(Encoding, OemMatchesIconvCodePage) {
  std::string high;
  for (int b = 0x80; b <= 0xFF; ++b) high += char(b);
  for (const char* page : {"CP437", "CP850"}) {
    SCOPED_TRACE(page);
    ASSERT_TRUE(SetOemCodePage(page));
    // Feed the 128 bytes through iconv's standard input.
    std::string hex;
    for (unsigned char c : high) {
      char esc[8];
      // The octal form keeps the shell and printf from seeing raw bytes: 0x80 becomes a backslash
      // and 200, four characters that fit the buffer with their terminator.
      snprintf(esc, sizeof esc, "\\%03o", c);
      hex += esc;
    }
    std::string command = std::string("printf '") + hex + "' | iconv -f " + page + " -t UTF-8";
    const pvx_test::RunResult run = pvx_test::run_in("/", command);
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string& utf8 = run.out;
    const wxString expected = wxString::FromUTF8(utf8.data(), utf8.size());
    // One character for each byte; otherwise the comparison below would not line up.
    ASSERT_EQ(expected.length(), 128u);

    auto p = Exact(high);
    wxString text;
    ASSERT_TRUE(DecodeText(&text, p.get(), high.size(), 3, 0));
    EXPECT_EQ(text, expected);
    EXPECT_EQ(Encoded(text, 3), high);

    wxMBConvOEM conv;
    std::unique_ptr<wxMBConv> clone(conv.Clone());
    // Byte 9b is a cent sign in CP437 and an o with a stroke in CP850, so the clone has to follow
    // the page in use.
    EXPECT_EQ(wxString(clone->cMB2WC("\x9b", 1, nullptr)),
              wxString(conv.cMB2WC("\x9b", 1, nullptr)));
  }
  // Back to CP437 for the checks below; a rejected name must leave that setting as it is.
  ASSERT_TRUE(SetOemCodePage("CP437"));
  EXPECT_FALSE(SetOemCodePage("NO-SUCH-CODE-PAGE"));
  EXPECT_EQ(GetOemCodePage(), "CP437");
  // A character that the code page cannot hold gives no bytes, not a guess.
  size_t length = 5;
  EXPECT_FALSE(EncodeText(wxString::FromUTF8("\xE2\x82\xAC"), 3, &length).data());
  EXPECT_EQ(length, 0u);
}

TEST(Encoding, DecodeTextAutoByMark) {
  // Kinds 1, 2 and 3 are reported with success but give an empty text. After FF FE the odd last
  // byte 62 is dropped, leaving "a". A lone EF is undecided and comes back as a Latin-1 character.
  struct Case {
    std::string bytes;
    int kind;
    wxString text;
  } cases[] = {
      {Bytes({0xFE, 0xFF, 0x00, 0x61}), 3, ""},
      {Bytes({0x00, 0x00, 0xFE, 0xFF, 0, 0, 0, 0x61}), 1, ""},
      {Bytes({0xFF, 0xFE, 0x00, 0x00, 0x61, 0, 0, 0}), 2, ""},
      {Bytes({0xEF, 0xBB, 0xBF}), 5, ""},
      {Bytes({0xFF, 0xFE, 0x61, 0x00, 0x62}), 4, "a"},
      {"plain", 0, "plain"},
      {"ab", 0, "ab"},
      {"\xC3\xA9", 0, wxString::FromUTF8("\xC3\xA9")},
      {"\xEF", -1, wxString::FromUTF8("\xC3\xAF")},
      // Not valid in the locale's character set: read as Latin-1, not lost.
      {"caf\xE9", 0, wxString::FromUTF8("caf\xC3\xA9")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.bytes));
    auto p = Exact(c.bytes);
    wxString text = "x";
    int kind = -9;
    ASSERT_TRUE(DecodeTextAuto(&text, p.get(), c.bytes.size(), &kind));
    EXPECT_EQ(kind, c.kind);
    EXPECT_EQ(text, c.text);
    // Both outputs are optional.
    EXPECT_TRUE(DecodeTextAuto(nullptr, p.get(), c.bytes.size(), nullptr));
  }

  // Invalid UTF-8 after a UTF-8 mark fails and leaves both outputs alone.
  const std::string bad = Bytes({0xEF, 0xBB, 0xBF, 0xC3, 0x28});
  wxString text = "keep";
  int kind = -9;
  EXPECT_FALSE(DecodeTextAuto(&text, bad.data(), bad.size(), &kind));
  EXPECT_EQ(text, "keep");
  EXPECT_EQ(kind, -9);

  // npos: up to the first zero byte.
  const char terminated[] = "ab\0cd";
  ASSERT_TRUE(DecodeTextAuto(&text, terminated, wxNO_LEN, &kind));
  EXPECT_EQ(text, "ab");
}

TEST(Encoding, DecodeTextSkipsTheGivenMarkAndStaysInsideItsInput) {
  wxString text;
  const std::string marked = Bytes({0xEF, 0xBB, 0xBF, 0xE9, 0x41});
  // Mark and encoding are independent: kind 5 skips three bytes, then index 2 reads E9 41 as
  // Latin-1, which would not be valid UTF-8.
  ASSERT_TRUE(DecodeText(&text, marked.data(), marked.size(), 2, 5));
  EXPECT_EQ(text, wxString::FromUTF8("\xC3\xA9"
                                     "A"));

  // Every index, with a length shorter than the buffer and no zero byte.
  const std::string bytes = "abcdef";
  for (int index : {-1, 0, 1, 2, 3}) {
    auto p = Exact(bytes);
    text.clear();
    // Four of the six bytes are offered. For index 1 they pair up low byte first, so 61 62 63 64
    // become U+6261 and U+6463; the others read "abcd".
    ASSERT_TRUE(DecodeText(&text, p.get(), 4, index, 0)) << index;
    EXPECT_EQ(text, index == 1 ? wxString::FromUTF8("\xE6\x89\xA1\xE6\x91\xA3") : wxString("abcd"))
        << index;
  }
  // The system conversion still stops at a zero byte inside the length.
  const std::string zero("ab\0cd", 5);
  ASSERT_TRUE(DecodeText(&text, zero.data(), zero.size(), -1, 0));
  EXPECT_EQ(text, "ab");
  // Zero bytes decode to an empty text; failures leave the output alone.
  EXPECT_TRUE(DecodeWithConverter(text, "", wxConvUTF8, 0));
  EXPECT_EQ(text, "");
  text = "keep";
  EXPECT_FALSE(DecodeText(&text, "\xC3\x28", 2, 0, 0));
  // FF cannot occur in UTF-8, while the same byte is a character in Latin-1 two lines on.
  EXPECT_FALSE(DecodeWithEncodingName(text, "\xFF", "utf-8", 1));
  EXPECT_EQ(text, "keep");
  EXPECT_TRUE(DecodeWithEncodingName(text, "\xFF", "iso-8859-1", 1));
  EXPECT_EQ(text, wxString::FromUTF8("\xC3\xBF"));
  EXPECT_EQ(DecodeLatin1("\xE9", 1), wxString::FromUTF8("\xC3\xA9"));
  // A null pointer gives an empty text even with a length of 3.
  EXPECT_EQ(DecodeLatin1(nullptr, 3), "");
}

TEST(Encoding, EncodeAndWriteOutsideTheTableOrOnShortWrites) {
  size_t length = 9;
  EXPECT_FALSE(EncodeText("ab", 7, &length).data());
  EXPECT_EQ(length, 0u);
  wxMemoryOutputStream out;
  EXPECT_FALSE(WriteEncodedText("ab", out, 7, true));
  EXPECT_FALSE(WriteEncodedText("ab", out, -2, false));
  // The index is checked before the mark goes out, so a refused call leaves the stream empty.
  // Unlike -1, an index of -2 is refused.
  EXPECT_EQ(out.GetLength(), 0);

  EXPECT_EQ(Written("ab", 1, true), Bytes({0xFF, 0xFE, 0x61, 0, 0x62, 0}));
  EXPECT_EQ(Written(wxString::FromUTF8("\xC3\xA9"), 2, true), "\xE9");
  EXPECT_EQ(Written("ab", 3, true), "ab");
  EXPECT_EQ(Written(wxString::FromUTF8("\xC3\xA9"), 0, false), "\xC3\xA9");

  ShortOutputStream markFails(1);
  EXPECT_FALSE(WriteEncodedText("ab", markFails, 0, true));
  EXPECT_EQ(markFails.data, "\xEF");
  // The mark takes three of the four bytes, which leaves room for the "a" alone.
  ShortOutputStream textFails(4);
  EXPECT_FALSE(WriteEncodedText("abc", textFails, 0, true));
  EXPECT_EQ(textFails.data,
            "\xEF\xBB\xBF"
            "a");

  EXPECT_EQ(
      std::string(ConvertToEncodingByName(wxString::FromUTF8("\xC3\xA9"), "ISO-8859-1").data()),
      "\xE9");
  EXPECT_EQ(std::string(EncodeWithConverter(wxString::FromUTF8("\xC3\xA9"), wxConvUTF8).data()),
            "\xC3\xA9");
}

TEST(Encoding, FindEncodingDeclaration) {
  // Found and index are separate answers. An unknown name such as windows-1250 is found with index
  // -1, and so is an empty value, as when a quote follows "charset=" directly. A value without a
  // terminator behind it is not found, and the index keeps its 42.
  struct Case {
    const char* text;
    const char* key;
    const char* terminators;
    bool found;
    int index;
  } cases[] = {
      {"<?xml version=\"1.0\" encoding=\"utf-8\"?>", "encoding=\"", "\"", true, 0},
      {"<?xml version=\"1.0\" encoding=\"windows-1250\"?>", "encoding=\"", "\"", true, -1},
      {"content=\"text/html; charset=ISO-8859-1\">", "charset=", "; \"", true, 2},
      {"content=\"text/html; charset=unicode; x", "charset=", "; \"", true, 1},
      {"<meta charset=\"utf-8\">", "charset=", "; \"", true, -1},  // value ends at once
      {"charset=utf-8", "charset=", "; \"", false, 42},
      {"no declaration", "charset=", "; \"", false, 42},
  };
  for (const Case& c : cases) {
    int index = 42;
    EXPECT_EQ(FindEncodingDeclaration(&index, c.text, c.key, c.terminators), c.found) << c.text;
    EXPECT_EQ(index, c.index) << c.text;
  }
  EXPECT_TRUE(FindEncodingDeclaration(nullptr, "charset=oem;", "charset=", ";"));

  // With a length the search never leaves the buffer, and a key or
  // terminator beyond the length does not count.
  const std::string html = "charset=utf-8;";
  auto p = Exact(html);
  int index = 42;
  EXPECT_TRUE(FindEncodingDeclaration(&index, p.get(), "charset=", ";", html.size()));
  EXPECT_EQ(index, 0);
  // The text has 14 characters. A length of 13 hides the closing semicolon, and a length of 5
  // already cuts the key.
  EXPECT_FALSE(FindEncodingDeclaration(&index, p.get(), "charset=", ";", html.size() - 1));
  EXPECT_FALSE(FindEncodingDeclaration(&index, p.get(), "charset=", ";", 5));
}
