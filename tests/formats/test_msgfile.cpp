// The message-file reader: the mark that makes a file one, the three cells
// of its one row, a text of the longest length, and strings cut short.
#include <gtest/gtest.h>

#include <string>

#include "formats/msgfile.h"
#include "table_io.h"

using table_test::MemFile;

namespace {

// Builds one string record: seven zero bytes, one byte counting UTF-16 units, then each unit low
// byte first. The count byte limits text to 255 units; "Hi" takes 8 + 4 = 12 bytes.
std::string Utf16String(const std::u16string& text) {
  std::string s(7, '\0');
  s += char(text.size());
  for (char16_t c : text) s += char(c & 0xFF), s += char(c >> 8);
  return s;
}

// The header is 13 + 8 + 2 = 23 bytes. The text record comes before the sender's, the reverse of
// their column order.
std::string Message(const std::u16string& text, const std::u16string& sender) {
  return std::string(13, 'x') + "CMessage" + std::string(2, '\0') + Utf16String(text) +
         Utf16String(sender);
}

MsgFile* Open(MemFile& file) {
  static const vfs_io_callbacks io = table_test::Table(false);
  return msg_open(&file, &io);
}

std::u16string Cell(MsgFile* file, unsigned column) {
  std::u16string text;
  // EXPECT rather than ASSERT, because ASSERT's bare return does not compile in a function that
  // returns a value.
  EXPECT_TRUE(msg_get_cell(file, 0, column, &text));
  return text;
}

}  // namespace

TEST(MsgFile, OpensOnlyMarkedFiles) {
  const std::string good = Message(u"Hi", u"+49");
  const struct {
    const char* what;
    std::string bytes;
    bool opens;
  } cases[] = {
      {"a message", good, true},
      {"22 bytes", good.substr(0, 22), false},
      {"exactly the header", good.substr(0, 23), true},
      {"another mark", std::string(13, 'x') + "CMassage" + std::string(10, '\0'), false},
      {"empty", "", false},
  };
  for (const auto& c : cases) {
    MemFile file{c.bytes};
    MsgFile* m = Open(file);
    EXPECT_EQ(c.opens, m != nullptr) << c.what;
    // msg_close hands back the handle given to msg_open.
    if (m) EXPECT_EQ(&file, msg_close(m));
  }
}

TEST(MsgFile, ShowsOneRowOfSenderTimeAndText) {
  std::u16string longest;
  // 255 fills the count byte, and 0xE9 has its top bit set, so reading either as a signed char
  // would show here.
  for (int i = 0; i < 255; ++i) longest += char16_t(i % 2 ? 0x00E9 : 'a' + i % 26);
  MemFile file{Message(longest, u"+4912345") + "trailing data that is no record"};
  MsgFile* m = Open(file);
  ASSERT_NE(nullptr, m);
  EXPECT_EQ(1u, msg_row_count(m));
  EXPECT_EQ(3u, msg_column_count());
  EXPECT_STREQ("Sender", msg_column_name(0));
  EXPECT_STREQ("Time", msg_column_name(1));
  EXPECT_STREQ("Text", msg_column_name(2));
  EXPECT_EQ(nullptr, msg_column_name(3));
  EXPECT_EQ(u"+4912345", Cell(m, 0));
  // Cell also expects success, so an empty time is still a readable cell.
  EXPECT_EQ(u"", Cell(m, 1));
  EXPECT_EQ(longest, Cell(m, 2));
  std::u16string text;
  EXPECT_FALSE(msg_get_cell(m, 1, 0, &text));
  EXPECT_FALSE(msg_get_cell(m, 0, 3, &text));
  msg_close(m);

  // A sender cut short by the end of the file is empty; the text is whole.
  MemFile cut{Message(u"Hello", u"+4912345").substr(0, 23 + 8 + 10 + 8 + 4)};
  m = Open(cut);
  ASSERT_NE(nullptr, m);
  EXPECT_EQ(u"Hello", Cell(m, 2));
  // The sender's count promises 16 bytes but 4 remain; the two whole characters are not returned.
  EXPECT_EQ(u"", Cell(m, 0));
  msg_close(m);
}
