// The text viewer's window onto a file: encodings, lines, search and a file
// far larger than what is ever read.
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include <wx/mstream.h>
#include <wx/wfstream.h>

#include "filesystem/fs_test_util.h"
#include "filesystem/vfs_codepage.h"
#include "viewers/textsearch.h"
#include "viewers/textsource.h"

namespace {

std::unique_ptr<CTextSource> Source(const std::string& bytes, const wxString& name = "t.txt") {
  // A stream made from an output stream holds a copy of the bytes, so the
  // source may outlive them.
  wxMemoryOutputStream out;
  out.Write(bytes.data(), bytes.size());
  std::unique_ptr<wxInputStream> stream(bytes.empty() ? new wxMemoryInputStream("", 0)
                                                      : new wxMemoryInputStream(out));
  return std::unique_ptr<CTextSource>(new CTextSource(std::move(stream), name));
}

std::wstring All(CTextSource& source) {
  std::wstring text;
  source.Decode(source.GetTextStart(), source.GetSize(), text, nullptr);
  return text;
}

std::string Utf16(const std::wstring& text, bool big) {
  std::string bytes;
  EncodeTextBytes(big ? TEXT_ENC_UTF16BE : TEXT_ENC_UTF16LE, text, bytes);
  return bytes;
}

const std::wstring kText = L"Gr\u00fc\u00dfe, \u4e16\u754c \U0001F600\nzweite Zeile\n";

}  // namespace

// Each encoding a file may come in is recognised and shown as the same text.
TEST(TextSource, EncodingsAreRecognisedAndDecoded) {
  vfs_set_code_pages("CP437", "CP1252");
  std::string utf8;
  EncodeTextBytes(TEXT_ENC_UTF8, kText, utf8);
  const std::wstring latin = L"Gr\u00fc\u00dfe\nzweite Zeile\n";
  const struct {
    const char* what;
    std::string bytes;
    const char* name;
    int encoding;
    int mark;
    std::wstring text;
  } cases[] = {
      {"UTF-8", utf8, "a.txt", TEXT_ENC_UTF8, 0, kText},
      {"UTF-8 with mark", "\xEF\xBB\xBF" + utf8, "a.txt", TEXT_ENC_UTF8, 3, kText},
      {"UTF-16LE with mark", "\xFF\xFE" + Utf16(kText, false), "a.txt", TEXT_ENC_UTF16LE, 2, kText},
      {"UTF-16LE without mark", Utf16(kText, false), "a.txt", TEXT_ENC_UTF16LE, 0, kText},
      {"UTF-16BE with mark", "\xFE\xFF" + Utf16(kText, true), "a.txt", TEXT_ENC_UTF16BE, 2, kText},
      {"UTF-16BE without mark", Utf16(kText, true), "a.txt", TEXT_ENC_UTF16BE, 0, kText},
      // Not UTF-8: the ANSI code page (CP1252 agrees with Latin-1 here).
      {"ANSI",
       "Gr\xFC\xDF"
       "e\nzweite Zeile\n",
       "a.txt", TEXT_ENC_ANSI, 0, latin},
      {"html charset",
       "<meta content=\"text/html; charset=ISO-8859-1\">Gr\xFC\xDF"
       "e\n",
       "a.html", TEXT_ENC_LATIN1, 0,
       L"<meta content=\"text/html; charset=ISO-8859-1\">Gr\u00fc\u00dfe\n"},
      {"xml declaration in a txt file", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n\xFC\n",
       "a.txt", TEXT_ENC_LATIN1, 0, L"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n\u00fc\n"},
      // A name outside the table is no declaration; the bytes decide.
      {"unknown declaration", "<meta charset=windows-1252;>\n", "a.html", TEXT_ENC_UTF8, 0,
       L"<meta charset=windows-1252;>\n"},
      // The declaration counts on the first line only.
      {"charset on line two", "x\n<meta charset=ISO-8859-1;>\xFC\n", "a.html", TEXT_ENC_ANSI, 0,
       L"x\n<meta charset=ISO-8859-1;>\u00fc\n"},
      {"empty file", "", "a.txt", TEXT_ENC_UTF8, 0, L""},
      {"only a UTF-8 mark", "\xEF\xBB\xBF", "a.txt", TEXT_ENC_UTF8, 3, L""},
  };
  for (const auto& c : cases) {
    auto source = Source(c.bytes, c.name);
    EXPECT_EQ(source->GetEncoding(), c.encoding) << c.what;
    EXPECT_EQ(source->GetMarkLength(), c.mark) << c.what;
    EXPECT_EQ(All(*source), c.text) << c.what;
  }
}

// The OEM code page is one choice of the Encoding menu; a mark that does not
// belong to the chosen encoding is shown as text, never skipped.
TEST(TextSource, ChosenEncodingsDecodeEveryByte) {
  vfs_set_code_pages("CP437", "CP1252");
  auto source = Source(
      "Gr\x81\xE1"
      "e\n");
  source->SetEncoding(TEXT_ENC_OEM);
  EXPECT_EQ(All(*source), L"Gr\u00fc\u00dfe\n");
  source->SetEncoding(TEXT_ENC_LATIN1);
  EXPECT_EQ(All(*source), L"Gr\u0081\u00e1e\n");

  auto marked = Source("\xEF\xBB\xBFx");
  marked->SetEncoding(TEXT_ENC_LATIN1);
  EXPECT_EQ(marked->GetMarkLength(), 0);
  EXPECT_EQ(All(*marked), L"\u00ef\u00bb\u00bfx");
  marked->SetEncoding(TEXT_ENC_UTF8);
  EXPECT_EQ(All(*marked), L"x");
}

// Invalid bytes are shown, one replacement character each: never dropped,
// never a crash, and the offsets of what follows stay right.
TEST(TextSource, InvalidBytesAreShownOneByOne) {
  const struct {
    int encoding;
    std::string bytes;
    std::wstring text;
  } cases[] = {
      {TEXT_ENC_UTF8, "a\xC3(b", L"a\uFFFD(b"},
      {TEXT_ENC_UTF8, "\xE0\x80\x80z", L"\uFFFD\uFFFD\uFFFDz"},     // overlong
      {TEXT_ENC_UTF8, "\xED\xA0\x80", L"\uFFFD\uFFFD\uFFFD"},       // a surrogate
      {TEXT_ENC_UTF8, "ok\xF0\x9F\x98", L"ok\uFFFD\uFFFD\uFFFD"},   // cut at the end
      {TEXT_ENC_UTF16LE, std::string("a\0\0\xD8", 4), L"a\uFFFD"},  // lone high surrogate
      {TEXT_ENC_UTF16LE, std::string("a\0b", 3), L"a\uFFFD"},       // odd last byte
  };
  for (const auto& c : cases) {
    std::wstring text;
    std::vector<uint32_t> offsets;
    DecodeTextBytes(c.encoding, reinterpret_cast<const unsigned char*>(c.bytes.data()),
                    c.bytes.size(), text, &offsets);
    EXPECT_EQ(text, c.text) << c.bytes;
    ASSERT_EQ(offsets.size(), text.size() + 1);
    EXPECT_EQ(offsets.back(), c.bytes.size());
  }
}

// Lines are walked both ways in every unit width; CR LF belongs to the line
// end; a line longer than the limit comes in pieces cut at characters.
TEST(TextSource, LinesAreWalkedBothWays) {
  for (bool utf16 : {false, true}) {
    const std::wstring text = L"one\r\ntwo\n\nfour";
    std::string bytes;
    EncodeTextBytes(utf16 ? TEXT_ENC_UTF16LE : TEXT_ENC_UTF8, text, bytes);
    if (utf16) bytes = "\xFF\xFE" + bytes;
    auto source = Source(bytes);
    const int64_t u = utf16 ? 2 : 1;
    const int64_t s = source->GetTextStart();
    int64_t end = -1;
    EXPECT_EQ(source->NextLine(s, &end), s + 5 * u);
    EXPECT_EQ(end, s + 3 * u);  // before the CR
    EXPECT_EQ(source->NextLine(s + 5 * u), s + 9 * u);
    EXPECT_EQ(source->NextLine(s + 9 * u), s + 10 * u);
    EXPECT_EQ(source->NextLine(s + 10 * u, &end), source->GetSize());
    EXPECT_EQ(end, source->GetSize());
    EXPECT_EQ(source->PrevLine(s + 10 * u), s + 9 * u);
    EXPECT_EQ(source->PrevLine(s + 9 * u), s + 5 * u);
    EXPECT_EQ(source->PrevLine(s + 5 * u), s);
    EXPECT_EQ(source->PrevLine(s), s);
    EXPECT_EQ(source->LineStartOf(s + 7 * u), s + 5 * u);
    EXPECT_EQ(source->LineStartOf(source->GetSize()), s + 10 * u);
  }
  // 200 KiB of "é" on one line: pieces of at most the limit, each starting
  // on a character, walking back lands on the same pieces.
  std::string longLine;
  for (int i = 0; i < 100 * 1024; ++i) longLine += "\xC3\xA9";
  auto source = Source("x\n" + longLine + "\nend");
  std::vector<int64_t> starts;
  for (int64_t at = 2; at < 2 + int64_t(longLine.size()); at = source->NextLine(at)) {
    starts.push_back(at);
    EXPECT_EQ((at - 2) % 2, 0) << at;
  }
  ASSERT_GE(starts.size(), 4u);
  for (size_t i = 1; i < starts.size(); ++i) {
    EXPECT_LE(starts[i] - starts[i - 1], CTextSource::kMaxLineBytes);
    EXPECT_EQ(source->PrevLine(starts[i]), starts[i - 1]);
    EXPECT_EQ(source->LineStartOf(starts[i] + 7), starts[i]);
  }
}

// Bytes that are no character of UTF-8 are characters of their own, as the
// decoder shows them: a line that starts with a stray continuation byte
// starts there (not back on the line feed, in the line before), and an offset
// inside a valid character still moves to its lead byte.
TEST(TextSource, StrayContinuationBytesStartTheirOwnLine) {
  const struct {
    const char* what;
    std::string bytes;
    std::vector<int64_t> starts;  // every line start, walked forwards
  } cases[] = {
      {"continuation after the feed", "ab\n\x8D\x94x\n\x80\n", {0, 3, 7}},
      {"lead byte of a cut sequence before the feed", "\xE4\xB8\n\xB8\x96z", {0, 3}},
      {"after a byte-order mark", "\xEF\xBB\xBF\x93\x9E\n\x8D\x94\xFF\n", {3, 6}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto source = Source(c.bytes);
    source->SetEncoding(TEXT_ENC_UTF8);
    std::vector<int64_t> starts;
    for (int64_t at = source->GetTextStart(); at < source->GetSize(); at = source->NextLine(at))
      starts.push_back(at);
    EXPECT_EQ(starts, c.starts);
    for (size_t i = 0; i < starts.size(); ++i) {
      EXPECT_EQ(source->LineStartOf(starts[i]), starts[i]) << i;
      EXPECT_EQ(source->AlignToChar(starts[i]), starts[i]) << i;
      if (i > 0) {
        EXPECT_EQ(source->PrevLine(starts[i]), starts[i - 1]) << i;
      }
    }
  }
  // Inside a valid three-byte character: back to its lead byte.
  auto source = Source(
      "a\xE4\xB8\x96"
      "b");
  EXPECT_EQ(source->AlignToChar(2), 1);
  EXPECT_EQ(source->AlignToChar(3), 1);
  EXPECT_EQ(source->AlignToChar(4), 4);
}

// A 2 GiB file (sparse) opens at once: its end is reached by line, the
// search runs through it in pieces with progress, can be cancelled, and the
// cache stays small.
TEST(TextSource, TwoGigabyteFileIsNeverReadWhole) {
  pvx_test::TempDir dir;
  const std::string path = dir.file("big.txt");
  {
    const int fd = open(path.c_str(), O_CREAT | O_WRONLY, 0644);
    ASSERT_GE(fd, 0);
    const std::string head = "first line\nsecond line\n";
    ASSERT_EQ(write(fd, head.data(), head.size()), ssize_t(head.size()));
    const off_t size = off_t(2) * 1024 * 1024 * 1024;
    const std::string tail = "\nthe needle is here\nlast line\n";
    ASSERT_EQ(pwrite(fd, tail.data(), tail.size(), size - off_t(tail.size())),
              ssize_t(tail.size()));
    close(fd);
  }
  std::unique_ptr<wxInputStream> stream(new wxFileInputStream(path));
  CTextSource source(std::move(stream), wxString::FromUTF8(path));
  const int64_t size = int64_t(2) * 1024 * 1024 * 1024;
  ASSERT_EQ(source.GetSize(), size);
  EXPECT_EQ(source.NextLine(0), 11);
  const int64_t last = source.LineStartOf(size);
  EXPECT_EQ(last, size);  // after the final line feed: an empty last line
  const int64_t lastLine = source.PrevLine(last);
  std::wstring text;
  source.Decode(lastLine, size, text, nullptr);
  EXPECT_EQ(text, L"last line\n");
  EXPECT_EQ(source.PrevLine(lastLine), size - 29);
  EXPECT_LE(source.GetCacheBytes(), size_t(1024 * 1024));

  // Cancelled at the first report of progress: nothing found, flagged.
  int reports = 0;
  TextMatch cancelled = FindInText(source, "needle", TEXT_FIND_DOWN, 0,
                                   [&](int64_t, int64_t) { return ++reports < 2; });
  EXPECT_TRUE(cancelled.cancelled);
  EXPECT_EQ(cancelled.offset, -1);
  // Run to the end: found, with progress reported on the way.
  int64_t lastDone = 0, lastTotal = 0;
  TextMatch found =
      FindInText(source, "NEEDLE", TEXT_FIND_DOWN, 0, [&](int64_t done, int64_t total) {
        lastDone = done, lastTotal = total;
        return true;
      });
  EXPECT_EQ(found.offset, size - 25);
  EXPECT_GT(lastDone, size / 2);
  EXPECT_EQ(lastTotal, size);
  EXPECT_LE(source.GetCacheBytes(), size_t(1024 * 1024));
}

// Searches in each encoding, both ways, with and without case and whole
// words, and for hex bytes; a search wraps round to its anchor.
TEST(TextSearch, FindsInEveryEncodingAndDirection) {
  vfs_set_code_pages("CP437", "CP1252");
  const std::wstring text = L"Word word-sword (word) \u00dcber \u00fcber WORDS word";
  // Characters: "word" at 5, 17 and 39, "sword" at 10, "Über" at 23,
  // "über" at 28, "WORDS" at 33.
  struct Case {
    const char* what;
    const wchar_t* pattern;
    int flags;
    int64_t anchor;  // in characters
    int64_t found;   // in characters, -1 none
  };
  const Case cases[] = {
      {"down, any case", L"word", TEXT_FIND_DOWN, 1, 5},
      {"down, match case", L"Word", TEXT_FIND_DOWN | TEXT_FIND_MATCH_CASE, 1, 0},  // wraps
      {"up, any case", L"word", 0, 21, 17},
      {"up wraps to the end", L"word", 0, 0, 39},
      {"whole word skips inside words", L"word", TEXT_FIND_DOWN | TEXT_FIND_WHOLE_WORD, 6, 17},
      {"whole word after a hyphen", L"sword", TEXT_FIND_DOWN | TEXT_FIND_WHOLE_WORD, 0, 10},
      {"whole word at the end", L"word", TEXT_FIND_WHOLE_WORD, 50, 39},
      {"capitals find small letters", L"\u00dcBER", TEXT_FIND_DOWN, 24, 28},
      {"match case keeps them apart", L"\u00fcber", TEXT_FIND_DOWN | TEXT_FIND_MATCH_CASE, 0, 28},
      {"not there", L"xyz", TEXT_FIND_DOWN, 0, -1},
  };
  for (int encoding : {TEXT_ENC_UTF8, TEXT_ENC_UTF16LE, TEXT_ENC_UTF16BE, TEXT_ENC_LATIN1,
                       TEXT_ENC_ANSI, TEXT_ENC_OEM}) {
    std::string bytes;
    ASSERT_TRUE(EncodeTextBytes(encoding, text, bytes)) << encoding;
    auto source = Source(bytes);
    source->SetEncoding(encoding);
    // Character index to byte offset in this encoding.
    auto at = [&](int64_t chars) {
      std::string prefix;
      EncodeTextBytes(encoding, text.substr(0, static_cast<size_t>(chars)), prefix);
      return static_cast<int64_t>(prefix.size());
    };
    for (const Case& c : cases) {
      const TextMatch match = FindInText(*source, c.pattern, c.flags, at(c.anchor), nullptr);
      EXPECT_EQ(match.offset, c.found < 0 ? -1 : at(c.found))
          << c.what << " in encoding " << encoding;
      if (c.found >= 0) {
        std::string pattern;
        EncodeTextBytes(encoding, c.pattern, pattern);
        EXPECT_EQ(match.length, int64_t(pattern.size())) << c.what;
      }
    }
  }
  // Hex bytes match anywhere, also off the character grid of UTF-16.
  auto source = Source(Utf16(L"AB", false));
  source->SetEncoding(TEXT_ENC_UTF16LE);
  EXPECT_EQ(FindInText(*source, "00 42", TEXT_FIND_DOWN | TEXT_FIND_HEX, 0, nullptr).offset, 1);
  EXPECT_EQ(FindInText(*source, "0042", TEXT_FIND_DOWN, 0, nullptr).offset, -1);
  std::vector<unsigned char> parsed;
  EXPECT_TRUE(ParseHexPattern("de AD,be EF", parsed));
  EXPECT_EQ(parsed, (std::vector<unsigned char>{0xDE, 0xAD, 0xBE, 0xEF}));
  EXPECT_FALSE(ParseHexPattern("ABC", parsed));
  EXPECT_FALSE(ParseHexPattern("A B", parsed));
  EXPECT_FALSE(ParseHexPattern("zz", parsed));
}

// Lines are found by number for "Goto", in every unit width.
TEST(TextSearch, LinesAreFoundByNumber) {
  for (int encoding : {TEXT_ENC_UTF8, TEXT_ENC_UTF16BE}) {
    std::string bytes;
    EncodeTextBytes(encoding, L"a\nbb\n\nccc", bytes);
    auto source = Source(bytes);
    source->SetEncoding(encoding);
    const int64_t u = GetTextEncodingUnit(encoding);
    EXPECT_EQ(FindLineStartByNumber(*source, 0, nullptr), 0);
    EXPECT_EQ(FindLineStartByNumber(*source, 1, nullptr), 2 * u);
    EXPECT_EQ(FindLineStartByNumber(*source, 3, nullptr), 6 * u);
    EXPECT_EQ(FindLineStartByNumber(*source, 99, nullptr), 6 * u);
    EXPECT_EQ(CountLinesBefore(*source, 6 * u, nullptr), 3);
  }
}
