// FTP listing lines: a table of the styles servers send, lines captured
// from pyftpdlib among them, read in UTC at a fixed "now".
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "filesystem/ftp_listing.h"

namespace {

const vfs_time kNow = 1718452800;  // 2024-06-15 12:00 UTC

class FtpListing : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    setenv("TZ", "UTC", 1);
    tzset();
  }
};

struct Line {
  const char* text;
  int ok;
  const char* name;
  int dir, file;
  int size_known;
  uint64_t size;
  int time_kind;
  vfs_time time;
};

TEST_F(FtpListing, ReadsEveryStyle) {
  const Line lines[] = {
      // Unix long listings.
      {"drwxr-xr-x 2 user group 4096 Jan 10 12:34 docs", 1, "docs", 1, 0, 1, 4096, 2, 1704890040},
      {"-rw-r--r-- 1 u g 1234 Mar 3 2009 a.txt", 1, "a.txt", 0, 1, 1, 1234, 3, 1236038400},
      {"lrwxrwxrwx 1 u g 7 Jan 1 2020 link -> target", 1, "link", 1, 1, 1, 7, 3, 1577836800},
      {"-rw-r--r-- 1 owner 99 Mar 3 2009 no group", 1, "no group", 0, 1, 1, 99, 3, 1236038400},
      {"-rw-r--r-- 1 u 100 200 Mar 3 2009 numeric group", 1, "numeric group", 0, 1, 1, 200, 3,
       1236038400},
      {"crw-rw-rw- 1 root root 1, 3 Mar 3 2009 null", 0, nullptr, 0, 0, 0, 0, 0, 0},
      {"-rw-r--r-- 1 u g 5 Jan 10 12:34  two blanks", 1, " two blanks", 0, 1, 1, 5, 2, 1704890040},
      // Server variants: a "folder" in place of the link count, owner and
      // group as numbers, blanks padding the name.
      {"drwxrwxr-x               folder        2 May 10  1996 network", 1, "network", 1, 0, 1, 2, 3,
       831686400},
      {"-------r--         326  1391972  1392298 Nov 22  1995 MegaPhone.sit", 1, "MegaPhone.sit", 0,
       1, 1, 1392298, 3, 816998400},
      {"d [R----F--] supervisor            512       Jan 16 18:53    login", 1, "login", 1, 0, 1,
       512, 2, 1705431180},
      // Captured from pyftpdlib.
      {"-rw-r--r--   1 root     root            3 Mar 03  2009 a.txt", 1, "a.txt", 0, 1, 1, 3, 3,
       1236038400},
      {"drwxr-xr-x   2 root     root         4096 Dec 16 04:25 dir", 1, "dir", 1, 0, 1, 4096, 2,
       1702700700},
      {"lrwxrwxrwx   1 root     root            5 Dec 16 04:25 link -> a.txt", 1, "link", 1, 1, 1,
       5, 2, 1702700700},
      {"-rw-r--r--   1 root     root         1234 Dec 16 04:25 with blank \xc3\xbc.txt", 1,
       "with blank \xc3\xbc.txt", 0, 1, 1, 1234, 2, 1702700700},
      // Year guesses: less than 350 days before now, else the next year.
      {"-rw-r--r-- 1 u g 1 Dec 20 10:00 old.txt", 1, "old.txt", 0, 1, 1, 1, 2, 1703066400},
      {"-rw-r--r-- 1 u g 1 Aug 1 10:00 aug.txt", 1, "aug.txt", 0, 1, 1, 1, 2, 1690884000},
      {"-rw-r--r-- 1 u g 1 Jun 30 10:00 soon.txt", 1, "soon.txt", 0, 1, 1, 1, 2, 1719741600},
      // Unix lines that never reach a name.
      {"total 12", 0, nullptr, 0, 0, 0, 0, 0, 0},
      {"-rw-r--r-- 1 u g 5 Foo 10 12:34 x", 0, nullptr, 0, 0, 0, 0, 0, 0},
      {"-rw-r--r-- 1 u g 5 Jan 10 1:2x x", 0, nullptr, 0, 0, 0, 0, 0, 0},
      {"-rw-r--r-- 1 u g 5 Jan 10 12:34", 0, nullptr, 0, 0, 0, 0, 0, 0},
      {"-rw-r--r-- 1 u g 5 Jan 10 123 x", 0, nullptr, 0, 0, 0, 0, 0, 0},
      // EPLF.
      {"+s280,r,m1000000000,\tf.txt", 1, "f.txt", 0, 1, 1, 280, 1, 1000000000},
      {"+s280,r,m1000000000\tf.txt", 1, "f.txt", 0, 1, 1, 280, 0, 0},
      {"+/,i8833.1,\tpub", 1, "pub", 1, 0, 0, 0, 0, 0},
      {"+s1,r,", 0, nullptr, 0, 0, 0, 0, 0, 0},
      // VMS.
      {"CORE.DIR;1      1  8-SEP-1996 16:09 [SYSTEM] (RWE,RWE,RE,RE)", 1, "CORE", 1, 0, 0, 0, 2,
       842198940},
      {"00README.TXT;1      2 30-DEC-1996 17:44 [SYSTEM] (RWED,RWED,RE,RE)", 1, "00README.TXT", 0,
       1, 0, 0, 2, 851967840},
      // MS-DOS, a ';' in a name included.
      {"04-27-00  09:09PM       <DIR>          sub", 1, "sub", 1, 0, 0, 0, 2, 956869740},
      {"04-14-00  03:47PM                  589 readme.htm", 1, "readme.htm", 0, 1, 1, 589, 2,
       955727220},
      {"12-01-99  12:05AM                   10 late night.txt", 1, "late night.txt", 0, 1, 1, 10, 2,
       944006700},
      {"04-14-00  03:47PM                  589 a;b.txt", 1, "a;b.txt", 0, 1, 1, 589, 2, 955727220},
      {"04-14-00  03:47XM                  589 x", 0, nullptr, 0, 0, 0, 0, 0, 0},
      // Too short, or no style at all.
      {"", 0, nullptr, 0, 0, 0, 0, 0, 0},
      {"d", 0, nullptr, 0, 0, 0, 0, 0, 0},
      {"hello world", 0, nullptr, 0, 0, 0, 0, 0, 0},
  };
  for (const Line& l : lines) {
    SCOPED_TRACE(l.text);
    ftp_parse_result r;
    ASSERT_EQ(ftp_parse_line_at(&r, l.text, strlen(l.text), kNow), l.ok);
    if (!l.ok) continue;
    EXPECT_EQ(std::string(r.name, r.name_length), l.name);
    EXPECT_EQ(r.is_dir, l.dir);
    EXPECT_EQ(r.is_file, l.file);
    EXPECT_EQ(r.size_known, l.size_known);
    if (l.size_known) {
      EXPECT_EQ(r.size, l.size);
    }
    EXPECT_EQ(r.time_kind, l.time_kind);
    if (l.time_kind) {
      EXPECT_EQ(r.time, l.time);
    }
  }
  ftp_parse_result r;
  ASSERT_EQ(ftp_parse_line_at(&r, "+/,i8833.1,\tpub", 15, kNow), 1);
  EXPECT_EQ(r.id_known, 1);
  EXPECT_EQ(std::string(r.id, r.id_length), "8833.1");
  EXPECT_EQ(r.is_link, 0);
  EXPECT_EQ(r.link_target, nullptr);

  // Link lines keep their target text; the name ends at the first " -> ".
  struct Link {
    const char* text;
    const char* name;
    const char* target;  // null: no target text
  } links[] = {
      {"lrwxrwxrwx 1 u g 7 Jan 1 2020 link -> target", "link", "target"},
      {"lrwxrwxrwx 1 u g 9 Jan 1 2020 up -> ../../x y", "up", "../../x y"},
      {"lrwxrwxrwx 1 u g 6 Jan 1 2020 a -> b -> c", "a", "b -> c"},
      {"lrwxrwxrwx 1 u g 6 Jan 1 2020 bare", "bare", nullptr},
  };
  for (const Link& l : links) {
    SCOPED_TRACE(l.text);
    ASSERT_EQ(ftp_parse_line_at(&r, l.text, strlen(l.text), kNow), 1);
    EXPECT_EQ(r.is_link, 1);
    EXPECT_EQ(std::string(r.name, r.name_length), l.name);
    if (l.target) {
      ASSERT_NE(r.link_target, nullptr);
      EXPECT_EQ(std::string(r.link_target, r.link_target_length), l.target);
    } else {
      EXPECT_EQ(r.link_target, nullptr);
    }
  }
}

TEST_F(FtpListing, EntriesInTheStatLayout) {
  vfs_entry e;
  const char dir[] = "drwxr-xr-x 2 user group 4096 Jan 10 12:34 docs";
  ASSERT_EQ(vfs_ftp_entry_from_bytes(&e, dir, strlen(dir), kNow), 1);
  EXPECT_STREQ(e.name, L"docs");
  EXPECT_EQ(e.st.mode, 0x4000u);
  EXPECT_EQ(e.st.size, 0u);
  EXPECT_EQ(e.st.mtime, 1704890040);
  EXPECT_EQ(e.st.atime, e.st.mtime);
  EXPECT_EQ(e.st.ctime, e.st.mtime);

  ASSERT_EQ(
      vfs_ftp_entry_from_line(&e, L"-rw-r--r-- 1 u g 1234 Mar 3 2009 gr\u00fc\u00df \u65e5.txt"),
      1);
  EXPECT_STREQ(e.name, L"gr\u00fc\u00df \u65e5.txt");
  EXPECT_EQ(e.st.mode, 0u);
  EXPECT_EQ(e.st.size, 1234u);
  EXPECT_EQ(e.st.mtime, 1236038400);

  // A line without a size gives an unknown size, never 0, which is an
  // empty file.
  struct Sized {
    const char* line;
    uint32_t mode;
    uint64_t size;
  } sized[] = {
      {"+r,m1000000000,\tno size.txt", 0, VFS_SIZE_UNKNOWN},
      {"+s0,r,\tempty.txt", 0, 0},
      {"+s7,r,\tseven.txt", 0, 7},
      {"+/,\tpub", 0x4000, 0},
      {"00README.TXT;1      2 30-DEC-1996 17:44 [SYSTEM] (RWED,RWED,RE,RE)", 0, VFS_SIZE_UNKNOWN},
      {"CORE.DIR;1      1  8-SEP-1996 16:09 [SYSTEM] (RWE,RWE,RE,RE)", 0x4000, 0},
      {"04-14-00  03:47PM                    0 empty.htm", 0, 0},
      {"-rw-r--r-- 1 u g 0 Mar 3 2009 empty", 0, 0},
      // A link's listed size is that of its target text: the size of what
      // it leads to is unknown, and it is a link, not a folder.
      {"lrwxrwxrwx 1 u g 7 Jan 1 2020 link -> target", 0xA000, VFS_SIZE_UNKNOWN},
      {"lrwxrwxrwx 1 u g 1 Jan 1 2020 loop -> .", 0xA000, VFS_SIZE_UNKNOWN},
  };
  for (const Sized& c : sized) {
    SCOPED_TRACE(c.line);
    ASSERT_EQ(vfs_ftp_entry_from_bytes(&e, c.line, strlen(c.line), kNow), 1);
    EXPECT_EQ(e.st.mode, c.mode);
    EXPECT_EQ(e.st.size, c.size);
  }

  // Bytes that are not UTF-8 survive as the lossless stand-ins.
  const char latin1[] = "-rw-r--r-- 1 u g 1 Mar 3 2009 caf\xe9";
  ASSERT_EQ(vfs_ftp_entry_from_bytes(&e, latin1, strlen(latin1), kNow), 1);
  EXPECT_STREQ(e.name, L"caf\xdce9");

  // A name longer than an entry holds is refused, not cut.
  std::string long_line = "-rw-r--r-- 1 u g 1 Mar 3 2009 " + std::string(2000, 'n');
  EXPECT_EQ(vfs_ftp_entry_from_bytes(&e, long_line.data(), long_line.size(), kNow), 0);
  EXPECT_EQ(vfs_ftp_entry_from_line(&e, L"total 12"), 0);
  // The parser takes names as they come; the driver checks them.
  ASSERT_EQ(vfs_ftp_entry_from_line(&e, L"-rw-r--r-- 1 u g 1 Mar 3 2009 ../up"), 1);
  EXPECT_STREQ(e.name, L"../up");
}

}  // namespace
