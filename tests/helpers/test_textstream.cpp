/*
 * Tests the stream helpers for reading lines, writing indented lines, loading a stream into a
 * buffer, wrapping memory as a stream and reformatting XML. Most cases run on memory streams and
 * compare exact bytes. Two small classes supply what ordinary streams do not: an input without a
 * known size that can fail part-way, and a log target that counts messages. Writers are flushed or
 * destroyed before their output is examined, since text may still be on its way until then.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include <wx/init.h>
#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/wfstream.h>

#include "filesystem/fs_test_util.h"
#include "wx_base_env.h"
#include "helpers/textstream.h"

PVX_WX_BASE_TEST_ENV();

namespace {

// CopyTo writes into memory that already exists and stops at the given size, so the string gets
// its full length first.
std::string Contents(const wxMemoryOutputStream& out) {
  std::string s(out.GetLength(), '\0');
  out.CopyTo(s.data(), s.size());
  return s;
}

// Reads in pieces until one brings nothing. End of data and a read error both end the loop, so a
// caller who cares has to ask the stream which it was.
std::string ReadAll(wxInputStream& in) {
  std::string s;
  char buf[256];
  while (in.Read(buf, sizeof buf).LastRead() > 0) s.append(buf, in.LastRead());
  return s;
}

// A stream that cannot tell its size (like a pipe) and delivers in pieces.
class UnsizedInputStream : public wxInputStream {
 public:
  explicit UnsizedInputStream(std::string data, size_t failAt = std::string::npos)
      : data_(std::move(data)), failAt_(failAt) {}
  wxFileOffset GetLength() const override { return wxInvalidOffset; }
  bool IsSeekable() const override { return false; }

 protected:
  // The failure point is checked before a piece is delivered, not within it. With failAt 3000 the
  // calls give 1000, 1000 and 1000 bytes and then the error; with 2500 they would still deliver
  // 3000. The default, npos, is never reached.
  size_t OnSysRead(void* buffer, size_t size) override {
    if (pos_ >= failAt_) {
      m_lasterror = wxSTREAM_READ_ERROR;
      return 0;
    }
    size_t n = std::min({size, data_.size() - pos_, size_t(1000)});
    if (n == 0) {
      m_lasterror = wxSTREAM_EOF;
      return 0;
    }
    memcpy(buffer, data_.data() + pos_, n);
    pos_ += n;
    return n;
  }

 private:
  std::string data_;
  size_t pos_ = 0;
  size_t failAt_;
};

// Collects log messages, so that a test can show that nothing was logged.
class CountingLog : public wxLog {
 public:
  int count = 0;

 protected:
  // Counts whole records, whatever their level or text, and prints nothing.
  void DoLogRecord(wxLogLevel, const wxString&, const wxLogRecordInfo&) override { ++count; }
};

}  // namespace

// A line end at the very end yields one more, empty line: "a\r\nb\r\n" gives three. Empty text
// gives none at all. The entry "kept" shows that lines are appended to the array and do not
// replace it.
TEST(TextStream, ReadAllLinesKeepsEveryLine) {
  struct Case {
    std::string text;
    std::vector<std::string> lines;
  } cases[] = {
      {"", {}},
      {"a\nb", {"a", "b"}},
      {"a\r\nb\r\n", {"a", "b", ""}},
      {"a\n\nb", {"a", "", "b"}},
      {"single", {"single"}},
  };
  for (const Case& c : cases) {
    wxMemoryInputStream in(c.text.data(), c.text.size());
    std::unique_ptr<wxTextInputStream> text(MakeTextInputStream(in));
    ASSERT_TRUE(text);
    wxArrayString lines;
    lines.Add("kept");
    EXPECT_TRUE(ReadAllLines(*text, lines));
    ASSERT_EQ(lines.size(), c.lines.size() + 1) << c.text;
    EXPECT_EQ(lines[0], "kept");
    for (size_t i = 0; i < c.lines.size(); ++i) EXPECT_EQ(lines[i + 1], c.lines[i]) << c.text;
  }
}

TEST(TextStream, FactoriesRefuseUnusableStreamsAndUseTheSystemCodePage) {
  pvx_test::TempDir dir;
  // Opening a missing file makes wxWidgets log a system error; this object silences it for the
  // rest of the test.
  wxLogNull quiet;
  wxFileInputStream missing(dir.file("missing.txt"));
  EXPECT_EQ(MakeTextInputStream(missing), nullptr);

  wxMemoryOutputStream out;
  std::unique_ptr<wxTextOutputStream> text(MakeTextOutputStream(out));
  ASSERT_TRUE(text);
  // The two UTF-8 bytes go in as one character and have to come out as the same two bytes.
  text->WriteString(wxString::FromUTF8("\xC3\xA9\n"));
  text->Flush();
  EXPECT_EQ(Contents(out), "\xC3\xA9\n");  // the locale is UTF-8, line ends native
}

TEST(TextStream, PrintLineIndentsAndCountsTheLine) {
  wxMemoryOutputStream out;
  {
    wxTextOutputStreamEx text(out);
    EXPECT_EQ(text.PrintLine("<%s>", "tr"), 5u);
    text.Indent = "      ";
    // The count is in characters and includes indent and line end: 6 for the indent, 4 for the
    // opening tag, 1 for the accented letter, 1 for the space, 2 for "42", 5 for the closing tag
    // and 1 for the line end make 20. The accented letter takes two bytes in the output but counts
    // once.
    EXPECT_EQ(text.PrintLine("<td>%s %d</td>", wxString::FromUTF8("\xC3\xA9"), 42), 20u);
    text.Indent.clear();
    EXPECT_EQ(text.PrintLine("plain"), 6u);
  }
  EXPECT_EQ(Contents(out), "<tr>\n      <td>\xC3\xA9 42</td>\nplain\n");

  wxMemoryOutputStream indented;
  wxTextOutputStreamEx text(indented);
  text.Indent = "   ";
  EXPECT_EQ(text.PrintLine("<%s>", "tr"), 8u);
  text.Flush();
  EXPECT_EQ(Contents(indented), "   <tr>\n");  // UTF-8, no mark
}

TEST(TextStream, ReadStreamToBuffer) {
  wxMemoryInputStream five("12345", 5);
  wxCharBuffer buffer;
  EXPECT_EQ(ReadStreamToBuffer(five, buffer), 5u);
  EXPECT_EQ(std::string(buffer.data(), 5), "12345");
  // One zero byte follows the data and is not part of the returned size, so the buffer can also be
  // used as a C string.
  EXPECT_EQ(buffer.data()[5], 0);

  // A stream without a size is read to its end, not treated as empty.
  std::string big(150000, 'x');
  // A different last byte shows up a lost or repeated tail, which a run of equal bytes would hide.
  // At 1000 bytes a piece the stream needs 150 deliveries.
  big[149999] = 'y';
  UnsizedInputStream pipe(big);
  EXPECT_EQ(ReadStreamToBuffer(pipe, buffer), big.size());
  EXPECT_EQ(std::string(buffer.data(), big.size()), big);
  EXPECT_EQ(buffer.data()[big.size()], 0);

  // The buffer still holds the 150000 bytes from before. An empty stream must leave a valid
  // pointer to a single zero, not null.
  UnsizedInputStream empty("");
  EXPECT_EQ(ReadStreamToBuffer(empty, buffer), 0u);
  ASSERT_TRUE(buffer.data());
  EXPECT_EQ(buffer.data()[0], 0);

  // A read error stops the reading; the stream reports it.
  UnsizedInputStream failing(big, 3000);
  EXPECT_EQ(ReadStreamToBuffer(failing, buffer), 3000u);
  EXPECT_EQ(failing.GetLastError(), wxSTREAM_READ_ERROR);
}

TEST(TextStream, MemoryInputStreams) {
  // The bytes come from malloc because a wxStreamBuffer that owns its memory releases it with
  // free; memory from new would not match.
  char* owned = static_cast<char*>(malloc(3));
  memcpy(owned, "abc", 3);
  std::unique_ptr<wxMemoryInputStream> in(NewMemoryInputStream(owned, 3, true));
  EXPECT_EQ(ReadAll(*in), "abc");
  in.reset();  // frees the bytes; LeakSanitizer checks

  // With false the caller keeps ownership. The array lives on the stack, where freeing it would be
  // an error, and it has to last as long as the stream.
  char local[] = "xy";
  in.reset(NewMemoryInputStream(local, 2, false));
  EXPECT_EQ(ReadAll(*in), "xy");

  wxMemoryOutputStream out;
  out.Write("hello", 5);
  in.reset(CopyToMemoryInputStream(out, true));
  out.Write("!", 1);  // the copy does not follow later writes
  EXPECT_EQ(ReadAll(*in), "hello");
  // Made after the exclamation mark was written, so this stream delivers six bytes.
  in.reset(CopyToMemoryInputStream(out, false));
  EXPECT_EQ(ReadAll(*in), "hello!");
}

TEST(TextStream, ReformatXmlStream) {
  const std::string xml = "<?xml version=\"1.0\"?><a><b x=\"1\">t</b><c/></a>";
  wxMemoryInputStream in(xml.data(), xml.size());
  in.SeekI(10);  // reformatting starts from the beginning
  wxInputStream* out = nullptr;
  ASSERT_TRUE(ReformatXmlStream(in, out));
  // On success the result is a new stream that belongs to the caller.
  std::unique_ptr<wxInputStream> result(out);
  std::string text = ReadAll(*result);
  // Nested elements are indented by one space per level, and an element with nothing but text
  // stays on one line, so its content gains no white space.
  EXPECT_NE(text.find("<a>\n <b x=\"1\">t</b>\n <c/>\n</a>"), std::string::npos) << text;

  CountingLog* log = new CountingLog;
  // SetActiveTarget hands back the former target without deleting it. That one must be active
  // again before the counting log is deleted. The checks in between are EXPECT, not ASSERT, so a
  // failure cannot leave the test early.
  wxLog* old = wxLog::SetActiveTarget(log);
  const std::string bad = "<a><b></a>";
  wxMemoryInputStream badIn(bad.data(), bad.size());
  // The pointer starts with a known address, so the check can tell that a failed call left it
  // alone.
  wxInputStream* untouched = &badIn;
  EXPECT_FALSE(ReformatXmlStream(badIn, untouched));
  EXPECT_EQ(untouched, &badIn);
  wxLog::FlushActive();
  EXPECT_EQ(log->count, 0);
  wxLog::SetActiveTarget(old);
  delete log;
}
