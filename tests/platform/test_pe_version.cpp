// Executable headers and version resources of generated executables,
// including damaged and cut files.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/pe_fixture.h"
#include "platform/pe_version.h"

using pvx_test::PeFixture;

namespace {

struct Memory {
  std::string data;
};

// Reads as from a file: nothing at or past the end, a shorter count near it. With 10 bytes, offset
// 8 and count 4 it gives 2. Comparing what is left with count, after the offset check, avoids a
// sum that could wrap.
size_t memory_read(void* user, uint64_t offset, void* buffer, size_t count) {
  const std::string& d = static_cast<Memory*>(user)->data;
  if (offset >= d.size()) return 0;
  size_t n = d.size() - offset < count ? d.size() - offset : count;
  std::memcpy(buffer, d.data() + offset, n);
  return n;
}

}  // namespace

TEST(PeVersion, HeaderKinds) {
  struct Case {
    PeFixture::Kind kind;
    bool console;
    int expected;
  } cases[] = {
      {PeFixture::MZ, false, PE_KIND_MZ},
      {PeFixture::NE, false, PE_KIND_NE},
      {PeFixture::PE32, true, PE_KIND_PE32},
      {PeFixture::PE64, false, PE_KIND_PE64},
  };
  for (const Case& c : cases) {
    PeFixture f;
    f.kind = c.kind;
    f.console = c.console;
    f.link_time = 0xFFFFFFF0u;  // sign-extended as the format's users read it
    Memory m{pvx_test::make_executable(f)};
    pe_header_info info;
    EXPECT_EQ(c.expected, pe_read_header(memory_read, &m, &info));
    EXPECT_EQ(c.expected, info.kind);
    // Relies on the PE kinds being numbered from PE_KIND_PE32 up. MZ and NE files must give no
    // console flag, a link time of -1 and an image size of zero.
    bool pe = c.expected >= PE_KIND_PE32;
    EXPECT_EQ(pe && c.console, info.console != 0);
    EXPECT_EQ(pe ? -16 : -1, info.link_time);
    EXPECT_EQ(pe ? 0x3000u : 0u, info.image_size);
  }
  Memory text{"plain text, no executable"};
  // The info pointer may be null when only the kind is wanted.
  EXPECT_EQ(PE_KIND_NONE, pe_read_header(memory_read, &text, nullptr));
}

TEST(PeVersion, StringsTranslationsAndFixedVersion) {
  for (PeFixture::Kind kind : {PeFixture::PE32, PeFixture::PE64}) {
    PeFixture f;
    f.kind = kind;
    f.strings.push_back({u"ProductName", u"Probe"});
    Memory m{pvx_test::make_executable(f)};
    pe_version_info info;
    ASSERT_TRUE(pe_read_version(memory_read, &m, &info));
    ASSERT_EQ(1u, info.translations.size());
    EXPECT_EQ(0x040904B0u, info.translations[0]);
    EXPECT_EQ(5, info.file_version[0]);
    EXPECT_EQ(2600, info.file_version[2]);
    const std::u16string* s = pe_version_find(info, 0x0409, 0x04B0, u"ProductName");
    ASSERT_NE(nullptr, s);
    EXPECT_EQ(u"Probe", *s);
    // The language matches but the code page does not, and a string from the other table must not
    // be returned in its place.
    EXPECT_EQ(nullptr, pe_version_find(info, 0x0409, 0x04E4, u"ProductName"));
    EXPECT_EQ(nullptr, pe_version_find(info, 0x0409, 0x04B0, u"Missing"));
  }
}

TEST(PeVersion, NoResourceAndDamagedFilesAreRefusedSafely) {
  PeFixture f;
  f.with_version = false;
  // This file still has a resource section, but its root directory holds no entries.
  Memory none{pvx_test::make_executable(f)};
  pe_version_info info;
  EXPECT_FALSE(pe_read_version(memory_read, &none, &info));

  // Every cut of a good file is read without running past its end; the
  // checks refuse the damaged ones.
  std::string good = pvx_test::make_executable(PeFixture());
  for (size_t cut = 0; cut < good.size(); cut += 7) {
    Memory m{good.substr(0, cut)};
    pe_read_version(memory_read, &m, &info);
    pe_read_header(memory_read, &m, nullptr);
  }
  // Lengths inside the version tree made absurd.
  for (size_t at = 0x200; at < good.size(); at += 2) {
    // A fresh copy for each step, so one 16-bit word is damaged at a time and the headers before
    // 0x200 stay whole. The file's length is a multiple of 512, so at + 1 is in range.
    Memory m{good};
    m.data[at] = '\xFF';
    m.data[at + 1] = '\xFF';
    pe_read_version(memory_read, &m, &info);
  }
}

TEST(PeVersion, ReadsFromAFile) {
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/pvx-pe-XXXXXX";
  // mkstemp writes the chosen name into its argument, so the pattern goes into a writable,
  // zero-terminated array.
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back(0);
  char* path = name.data();
  int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  std::string bytes = pvx_test::make_executable(PeFixture());
  ASSERT_EQ(static_cast<ssize_t>(bytes.size()), write(fd, bytes.data(), bytes.size()));
  close(fd);
  pe_version_info info;
  EXPECT_TRUE(pe_read_version_file(path, &info));
  EXPECT_EQ(PE_KIND_PE32, pe_read_header_file(path, nullptr));
  unlink(path);
  // The name is gone by now, and a file that cannot be opened must give false.
  EXPECT_FALSE(pe_read_version_file(path, &info));
}
