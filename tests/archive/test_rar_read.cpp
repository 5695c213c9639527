// RAR archives through libarchive, checked against lsar and unar: names,
// contents, enciphered members, volume sets, and broken archives that must
// fail cleanly.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "archive/rar_read.h"
#include "filesystem/fs_test_util.h"
#include "archive_test_util.h"
#include "support/source_tree.h"

using pvx_test::read_file;
using pvx_test::run_in;
using pvx_test::shell_quote;
using pvx_test::TempDir;

namespace {

const std::string kFixtures = pvx_test::source_path("tests/archive/fixtures/rar/");

struct Member {
  size_t ordinal;
  uint64_t size;
  uint32_t mode;
  vfs_time mtime;
  int encrypted;
  std::string link;
};

std::map<std::string, Member> list(rar_archive* r, int* result = nullptr) {
  std::map<std::string, Member> out;
  int status = rar_for_each(
      r,
      [](void* user, size_t ordinal, const rar_member_info* i) {
        std::string name = i->name;
        (*static_cast<std::map<std::string, Member>*>(user))[name] =
            Member{ordinal,  i->size,      i->mode,
                   i->mtime, i->encrypted, i->link_target ? i->link_target : ""};
      },
      &out);
  if (result) *result = status;
  return out;
}

int append(void* user, const void* data, size_t count) {
  static_cast<std::string*>(user)->append(static_cast<const char*>(data), count);
  return 1;
}

// Names as lsar prints them, one a line after the title line; folders end
// with '/'.
std::vector<std::string> peer_names(const std::string& archive) {
  const pvx_test::RunResult peer = run_in("/", "lsar " + shell_quote(archive));
  EXPECT_EQ(peer.status, 0) << peer.out << peer.err;
  std::istringstream lines(peer.out);
  std::string line;
  std::vector<std::string> names;
  std::getline(lines, line);
  while (std::getline(lines, line)) names.push_back(line);
  return names;
}

}  // namespace

TEST(RarRead, NamesAndContentsMatchLsarAndUnar) {
  TempDir dir;
  // unar cannot unpack this solid RAR 5 archive ("Attempted to read more
  // data than was available"); its members are compared among themselves in
  // ExtractionInAnyOrderAndFailingSinks.
  const std::string peer_fails = "rar5_solid.rar";
  // Debian's libarchive (3.6) stops in this one with "File CRC error" 19 MB
  // into the 20 MB member, where unar reads it whole: the member fails with
  // that error, never as a short copy.
  const std::string we_fail = "rar_multi_lzss_blocks.rar";
  for (const char* name :
       {"rar.rar", "rar_unicode.rar", "rar5_unicode.rar", "rar5_solid.rar", "rar5_stored.rar",
        "rar_subblock.rar", "rar_multi_lzss_blocks.rar", "rar_multivolume_single_file.part1.rar"}) {
    SCOPED_TRACE(name);
    const std::string path = kFixtures + name;
    rar_archive* r = rar_open_path(path.c_str());
    ASSERT_TRUE(r);
    int status = -1;
    auto members = list(r, &status);
    EXPECT_EQ(status, 0) << rar_last_error(r);
    // Every name lsar shows, and no other.
    auto names = peer_names(path);
    EXPECT_EQ(names.size(), members.size());
    for (std::string n : names) {
      if (n.size() > 1 && n.back() == '/') n.pop_back();
      EXPECT_TRUE(members.count(n)) << n;
    }
    if (name == peer_fails) {
      rar_close(&r);
      continue;
    }
    // Every file's bytes as unar extracts them.
    ASSERT_EQ(run_in(dir.path(), "rm -rf out && unar -q -D -o out -f " + shell_quote(path)).status,
              0);
    for (const auto& m : members) {
      struct stat st;
      const std::string peer = dir.path() + "/out/" + m.first;
      if (lstat(peer.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
      std::string bytes;
      if (name == we_fail) {
        EXPECT_EQ(rar_extract(r, m.second.ordinal, append, &bytes), -1);
        EXPECT_NE(std::string(rar_last_error(r)).find("CRC"), std::string::npos);
        continue;
      }
      EXPECT_EQ(rar_extract(r, m.second.ordinal, append, &bytes), 0)
          << m.first << ": " << rar_last_error(r);
      EXPECT_EQ(bytes.size(), m.second.size);
      EXPECT_TRUE(bytes == read_file(peer)) << m.first;
    }
    rar_close(&r);
  }
}

TEST(RarRead, EntriesCarryTypesTimesAndLinks) {
  rar_archive* r = rar_open_path((kFixtures + "rar.rar").c_str());
  ASSERT_TRUE(r);
  auto m = list(r);
  ASSERT_EQ(m.size(), 5u);
  EXPECT_EQ(m["testdir"].mode & S_IFMT, static_cast<uint32_t>(S_IFDIR));
  EXPECT_EQ(m["test.txt"].mode & S_IFMT, static_cast<uint32_t>(S_IFREG));
  EXPECT_EQ(m["test.txt"].size, 20u);
  EXPECT_EQ(m["testlink"].link, "test.txt");
  struct tm t {};
  t.tm_year = 111, t.tm_mon = 5, t.tm_mday = 26, t.tm_hour = 14, t.tm_min = 53, t.tm_isdst = -1;
  EXPECT_NEAR(static_cast<double>(m["test.txt"].mtime), static_cast<double>(mktime(&t)), 60);
  rar_close(&r);
}

TEST(RarRead, EncipheredMembersAreListedAndRefused) {
  for (const char* archive : {"rar4_encrypted.rar", "rar5_encrypted.rar"}) {
    SCOPED_TRACE(archive);
    rar_archive* r = rar_open_path((kFixtures + archive).c_str());
    ASSERT_TRUE(r);
    auto m = list(r);
    ASSERT_EQ(m.size(), 4u);
    EXPECT_FALSE(m["a.txt"].encrypted);
    EXPECT_TRUE(m["b.txt"].encrypted);
    EXPECT_TRUE(m["d.txt"].encrypted);
    for (const char* name : {"a.txt", "b.txt", "c.txt", "d.txt"}) {
      std::string bytes;
      const int result = rar_extract(r, m[name].ordinal, append, &bytes);
      if (m[name].encrypted) {
        EXPECT_EQ(result, -1) << name;
        EXPECT_TRUE(bytes.empty());
        EXPECT_NE(std::string(rar_last_error(r)).find("enciphered"), std::string::npos);
      } else {
        EXPECT_EQ(result, 0) << name << rar_last_error(r);
        EXPECT_EQ(bytes, std::string("This is from ") + name);
      }
    }
    rar_close(&r);
  }

  // Headers enciphered too: nothing can be listed, and the reason is given.
  rar_archive* e = rar_open_path((kFixtures + "rar4_encrypted_filenames.rar").c_str());
  ASSERT_TRUE(e);
  int status = 0;
  EXPECT_TRUE(list(e, &status).empty());
  EXPECT_EQ(status, -1);
  EXPECT_NE(std::string(rar_last_error(e)).find("encryption"), std::string::npos);
  std::string bytes;
  EXPECT_EQ(rar_extract(e, 0, append, &bytes), -1);
  rar_close(&e);
}

TEST(RarRead, ExtractionInAnyOrderAndFailingSinks) {
  rar_archive* r = rar_open_path((kFixtures + "rar5_solid.rar").c_str());
  ASSERT_TRUE(r);
  auto m = list(r);
  std::map<size_t, std::string> first;
  for (const auto& e : m)
    ASSERT_EQ(rar_extract(r, e.second.ordinal, append, &first[e.second.ordinal]), 0);
  // Backwards: each member again, the same bytes.
  for (size_t i = m.size(); i-- > 0;) {
    std::string bytes;
    ASSERT_EQ(rar_extract(r, i, append, &bytes), 0);
    EXPECT_TRUE(bytes == first[i]) << i;
  }
  EXPECT_EQ(rar_extract(
                r, 2, [](void*, const void*, size_t) { return 0; }, nullptr),
            -1);
  EXPECT_EQ(rar_extract(r, m.size(), append, nullptr), -1);
  std::string bytes;
  EXPECT_EQ(rar_extract(r, 2, append, &bytes), 0);
  EXPECT_TRUE(bytes == first[2]);
  rar_close(&r);
}

TEST(RarRead, BrokenArchivesFailCleanly) {
  TempDir dir;
  for (const char* name : {"rar_invalid1.rar", "rar_noeof.rar", "rar_overflow.rar",
                           "rar_symlink_huge.rar", "rar5_truncated_huff.rar"}) {
    SCOPED_TRACE(name);
    rar_archive* r = rar_open_path((kFixtures + name).c_str());
    if (!r) continue;
    // Whatever lists reads back whole or fails with words.
    for (const auto& m : list(r)) {
      std::string bytes;
      if (rar_extract(r, m.second.ordinal, append, &bytes) != 0)
        EXPECT_STRNE(rar_last_error(r), "");
      else
        EXPECT_EQ(bytes.size(), m.second.size);
    }
    rar_close(&r);
  }
  // A volume set whose last volume is missing cannot complete its member.
  for (const char* part : {"part1", "part2"}) {
    const std::string from = kFixtures + "rar_multivolume_single_file." + part + ".rar";
    ASSERT_EQ(run_in(dir.path(), "cp " + shell_quote(from) + " set." + part + ".rar").status, 0);
  }
  rar_archive* r = rar_open_path(dir.file("set.part1.rar").c_str());
  ASSERT_TRUE(r);
  std::string bytes;
  EXPECT_EQ(rar_extract(r, 0, append, &bytes), -1);
  rar_close(&r);
  EXPECT_FALSE(rar_open_path(dir.file("missing.rar").c_str()));
  pvx_test::write_file(dir.file("text.rar"), "Rar! but not really");
  EXPECT_FALSE(rar_open_path(dir.file("text.rar").c_str()));
}
