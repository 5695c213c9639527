// Reading zip archives that the real tools make: names, methods, passwords,
// seeking, and every kind of damage reported as an error, never as data.
#include <gtest/gtest.h>

#include <clocale>
#include <map>
#include <string>
#include <vector>

#include "archive/zip_archive.h"
#include "archive_test_util.h"
#include "filesystem/fs_test_util.h"
#include "platform/fsname.h"
#include "support/source_tree.h"

using namespace pvx_test;

namespace {

std::string narrow(const std::wstring& w) { return pvx_name_to_native(w.c_str()); }

// The files every peer packs: text, noise, nothing, a folder, a non-ASCII name.
const std::map<std::string, std::string>& source_files() {
  // The map is built on the first call and returned by reference, so references such as `c` in the
  // seek test stay valid. A hex escape takes every hex digit after it, so "\x9F" and "e.txt" are
  // separate literals; joined, the `e` would become part of the escape.
  static const std::map<std::string, std::string> files = {
      {"a.txt", text_bytes(10000, 1)},
      {"empty", ""},
      {"sub/b.bin", noise_bytes(70001, 2)},
      {"sub/deeper/c.txt", text_bytes(300000, 3)},
      {"gr\xC3\xBC\xC3\x9F"
       "e.txt",
       text_bytes(50, 4)},
  };
  return files;
}

void make_source(const TempDir& dir) {
  // mkdir makes one level at a time, so each parent must come before its child.
  for (const char* d : {"src", "src/sub", "src/sub/deeper"}) mkdir(dir.file(d).c_str(), 0755);
  for (const auto& [name, bytes] : source_files()) write_file(dir.file("src/" + name), bytes);
}

// One member as the walk found it. A folder is never opened, so its `open_result` stays 0 and its
// `data` and `error` stay empty. After a failed read, `data` still holds what came before the
// failure.
struct Member {
  zip_member_info info;
  int open_result;
  std::string data;
  bool read_failed;
  std::string error;
};

// Reads every member of an archive through the reader in odd-sized pieces.
std::vector<Member> read_archive(const std::string& path, const char* password) {
  std::vector<Member> members;
  StdioStream file(path, "rb");
  EXPECT_TRUE(file.ok()) << path;
  zip_reader* r = zip_reader_open(file.table(), file.stream());
  EXPECT_NE(nullptr, r) << path;
  // EXPECT lets a function with a return value carry on where ASSERT could not be used, so the
  // null reader has to be caught here. Callers then see an empty list.
  if (!r) return members;
  zip_member_info info;
  // Any nonzero result ends the walk, so a damaged directory and a normal end look the same to
  // callers. That is why the tests also check how many members came back.
  for (int more = zip_reader_first(r, &info); more == 0; more = zip_reader_next(r, &info)) {
    Member m{info, 0, {}, false, {}};
    if (!info.is_dir) {
      m.open_result = zip_member_open(r, password);
      if (m.open_result == ZIP_OPEN_OK) {
        // 4099 divides neither the sizes packed here nor a power of two, so reads end at shifting
        // places. With full pieces, the 10000 bytes of a.txt arrive as 4099, 4099 and 1802.
        char piece[4099];
        int64_t got;
        while ((got = zip_member_read(r, piece, sizeof piece)) > 0) m.data.append(piece, got);
        // The loop stops on 0 at the end of the member and on a negative value for a failure; only
        // the sign tells them apart.
        m.read_failed = got < 0;
        zip_member_close(r);
      }
      // The message belongs to the reader, not the member, so it is copied before the walk moves
      // on.
      if (m.open_result != ZIP_OPEN_OK || m.read_failed) m.error = narrow(zip_reader_error(r));
    }
    members.push_back(m);
  }
  zip_reader_close(&r);
  return members;
}

class ZipRead : public ::testing::Test {
 protected:
  // The tests compare names beyond ASCII, so they need a UTF-8 locale. The setting is process-wide
  // and is not put back afterwards.
  void SetUp() override { std::setlocale(LC_ALL, "C.UTF-8"); }
  TempDir dir;
};

// One packing command and what the reader must make of its archive. `password` does two jobs: it
// opens the members, and being non-null it says that each file must be marked as encrypted.
struct PeerCase {
  const char* tool;
  const char* command;  // run inside src/, writes ../t.zip
  const char* password;
  const wchar_t* method;  // method text of a compressible member, or null
};

// The zip rows differ by level because the level shows in the method text: -1 gives Defl:F, the
// default Defl:N and -9 Defl:X. Rows with a null method leave that text unchecked.
const PeerCase kPeers[] = {
    {"zip", "zip -q -r ../t.zip .", nullptr, L"Defl:N"},
    {"zip", "zip -q -0 -r ../t.zip .", nullptr, L"Stored"},
    {"zip", "zip -q -9 -r ../t.zip .", nullptr, L"Defl:X"},
    {"zip", "zip -q -1 -r ../t.zip .", nullptr, L"Defl:F"},
    {"zip", "zip -q -e -P secret -r ../t.zip .", "secret", nullptr},
    {"7z", "7z a -tzip -bd ../t.zip . >/dev/null", nullptr, nullptr},
    {"7z", "7z a -tzip -bd -psecret ../t.zip . >/dev/null", "secret", nullptr},
    {"bsdtar", "bsdtar --format zip -cf ../t.zip .", nullptr, nullptr},
};

TEST_F(ZipRead, EveryPeerArchiveReadsBackByteForByte) {
  make_source(dir);
  for (const PeerCase& peer : kPeers) {
    SCOPED_TRACE(peer.command);
    ASSERT_TRUE(have_tool(peer.tool)) << peer.tool << " is not installed";
    // These tools can add to an archive that already exists, so members packed by the previous row
    // would otherwise mix with the new ones.
    unlink(dir.file("t.zip").c_str());
    ASSERT_EQ(0, run_in(dir.file("src"), peer.command).status);

    std::map<std::string, std::string> seen;
    for (const Member& m : read_archive(dir.file("t.zip"), peer.password)) {
      std::string name = narrow(m.info.name);
      EXPECT_TRUE(m.info.name_ok) << name;
      // Packing "." may store names as "./a.txt". Only a leading "./" is cut, which makes the name
      // match its key in source_files().
      if (name.rfind("./", 0) == 0) name.erase(0, 2);
      if (m.info.is_dir) {
        EXPECT_EQ(VFS_ATTR_DIRECTORY, m.info.attributes & VFS_ATTR_DIRECTORY) << name;
        continue;
      }
      EXPECT_EQ(ZIP_OPEN_OK, m.open_result) << name << ": " << m.error;
      EXPECT_FALSE(m.read_failed) << name << ": " << m.error;
      // Both directions are checked: the bit must be set on every file when there is a password
      // and on none when there is not.
      EXPECT_EQ(peer.password != nullptr, (m.info.attributes & 0x100) != 0) << name;
      seen[name] = m.data;
      if (peer.method && name == "sub/deeper/c.txt") {
        // The level is taken from the flags, so both method and flags are passed. c.txt is the
        // member used because 300000 bytes of text are sure to be worth compressing.
        EXPECT_STREQ(peer.method, zip_method_text(m.info.method, m.info.flags));
      }
    }
    // Equal counts here, plus every expected name being found below, prove that there are no extra
    // files either.
    ASSERT_EQ(source_files().size(), seen.size());
    for (const auto& [name, bytes] : source_files()) {
      auto found = seen.find(name);
      ASSERT_NE(seen.end(), found) << name;
      // The comparison is made inside EXPECT_TRUE so that a mismatch prints a size and not
      // hundreds of kilobytes of content.
      EXPECT_TRUE(bytes == found->second) << name << ": " << found->second.size() << " bytes";
    }
  }
}

TEST_F(ZipRead, PasswordIsAskedForCheckedAndNeverGuessedRight) {
  make_source(dir);
  ASSERT_TRUE(have_tool("zip"));
  ASSERT_EQ(0, run_in(dir.file("src"), "zip -q -e -P secret ../t.zip a.txt").status);
  StdioStream file(dir.file("t.zip"), "rb");
  zip_reader* r = zip_reader_open(file.table(), file.stream());
  ASSERT_NE(nullptr, r);
  zip_member_info info;
  ASSERT_EQ(0, zip_reader_first(r, &info));
  // A null and an empty password both count as none given, which is a different answer from a
  // wrong one. The later opens use the same reader, so a refused open must leave the member ready
  // for another try.
  EXPECT_EQ(ZIP_OPEN_NEED_PASSWORD, zip_member_open(r, nullptr));
  EXPECT_EQ(ZIP_OPEN_NEED_PASSWORD, zip_member_open(r, ""));

  // Wrong passwords: the header check refuses almost all of them; the rare
  // one that passes it fails on the data, and never reads as a whole member.
  for (const char* wrong : {"Secret", "secret ", "x", "password", "12345", "secre"}) {
    SCOPED_TRACE(wrong);
    int opened = zip_member_open(r, wrong);
    // The header check of traditional zip encryption compares very little, commonly one byte, so
    // about one wrong password in 256 gets past it. Both outcomes are therefore accepted, each
    // with its own checks.
    if (opened == ZIP_OPEN_BAD_PASSWORD) {
      EXPECT_TRUE(zip_member_bad_password(r));
      EXPECT_NE(std::wstring::npos, zip_reader_error(r).find(L"a.txt"));
      continue;
    }
    ASSERT_EQ(ZIP_OPEN_OK, opened);
    char buffer[65536];
    int64_t got;
    std::string data;
    while ((got = zip_member_read(r, buffer, sizeof buffer)) > 0) data.append(buffer, got);
    // The read has to end in -1 and not 0, so that a caller can tell the garbage from a complete
    // member.
    EXPECT_EQ(-1, got);
    EXPECT_NE(source_files().at("a.txt"), data);
    zip_member_close(r);
  }

  ASSERT_EQ(ZIP_OPEN_OK, zip_member_open(r, "secret"));
  // The buffer is twice the member's size, so one call must return all 10000 bytes and stop there;
  // the one-byte read further down then finds the end.
  std::string data(20000, '\0');
  int64_t got = zip_member_read(r, data.data(), data.size());
  ASSERT_EQ(10000, got);
  data.resize(got);
  EXPECT_EQ(source_files().at("a.txt"), data);
  EXPECT_EQ(0, zip_member_read(r, data.data(), 1));
  zip_reader_close(&r);
}

TEST_F(ZipRead, SeekRestartsOrSkipsAndLocatorsFindMembersAgain) {
  make_source(dir);
  ASSERT_EQ(0, run_in(dir.file("src"), "zip -q -r ../t.zip .").status);
  StdioStream file(dir.file("t.zip"), "rb");
  zip_reader* r = zip_reader_open(file.table(), file.stream());
  ASSERT_NE(nullptr, r);
  std::map<std::string, uint64_t> locators;
  zip_member_info info;
  for (int more = zip_reader_first(r, &info); more == 0; more = zip_reader_next(r, &info))
    locators[narrow(info.name)] = info.locator;
  // The map drops repeated names, so equal counts show both that the walk met every member and
  // that no two share a name.
  EXPECT_EQ(zip_reader_count(r), locators.size());

  const std::string& c = source_files().at("sub/deeper/c.txt");
  ASSERT_EQ(0, zip_reader_goto(r, locators.at("sub/deeper/c.txt"), &info));
  EXPECT_EQ(L"sub/deeper/c.txt", info.name);
  ASSERT_EQ(ZIP_OPEN_OK, zip_member_open(r, nullptr));
  char buffer[100];
  // The steps cover a skip forward, a jump back, a second jump to 10 when the position is already
  // 110, a place near the end, and a full restart.
  struct Step {
    uint64_t to;
  } steps[] = {{250000}, {10}, {10}, {299950}, {0}};
  for (const Step& s : steps) {
    SCOPED_TRACE(s.to);
    ASSERT_EQ(0, zip_member_seek(r, s.to));
    EXPECT_EQ(s.to, zip_member_tell(r));
    int64_t got = zip_member_read(r, buffer, sizeof buffer);
    // Near the end fewer bytes are left than the buffer holds: at 299950 of 300000 the read must
    // give min(100, 50) = 50.
    uint64_t expect = std::min<uint64_t>(sizeof buffer, c.size() - s.to);
    ASSERT_EQ(static_cast<int64_t>(expect), got);
    EXPECT_EQ(c.substr(s.to, expect), std::string(buffer, got));
  }
  // One past the end is refused, while the end itself is a valid position that reads 0 bytes. The
  // refused seek must not spoil the member for the next one.
  EXPECT_EQ(-1, zip_member_seek(r, c.size() + 1));
  ASSERT_EQ(0, zip_member_seek(r, c.size()));
  EXPECT_EQ(0, zip_member_read(r, buffer, sizeof buffer));

  // A locator still finds its member after others were opened.
  ASSERT_EQ(0, zip_reader_goto(r, locators.at("a.txt"), &info));
  EXPECT_EQ(L"a.txt", info.name);
  zip_reader_close(&r);
}

TEST_F(ZipRead, NamesFollowFlagThenHostThenCodePage) {
  // The UTF-8 flag wins over the host: the bytes C3 BC from a DOS host give one letter with the
  // flag set, where the code page would give two characters. Without the flag, the host picks the
  // decoding. The undecodable byte FF becomes DC00 + FF = DCFF, a value no valid UTF-8 name
  // yields, so it can be turned back.
  struct Case {
    const char* bytes;
    uint16_t flags;
    uint16_t host;
    const wchar_t* name;
  } cases[] = {
      {"plain/a.txt", 0, ZIP_HOST_DOS, L"plain/a.txt"},
      {"\x81"
       "ber.txt",
       0, ZIP_HOST_DOS,
       L"\u00FC"
       L"ber.txt"},  // OEM 437
      {"\xFC"
       "ber.txt",
       0, ZIP_HOST_ANSI,
       L"\u00FC"
       L"ber.txt"},  // ANSI 1252
      {"\xC3\xBC"
       "ber.txt",
       0, ZIP_HOST_UNIX,
       L"\u00FC"
       L"ber.txt"},  // Unix: UTF-8
      {"\xC3\xBC"
       "ber.txt",
       ZIP_FLAG_UTF8, ZIP_HOST_DOS,
       L"\u00FC"
       L"ber.txt"},
      {"\xE6\x97\xA5.txt", ZIP_FLAG_UTF8, ZIP_HOST_ANSI, L"\u65E5.txt"},
      {"\xFF"
       "x",
       0, ZIP_HOST_UNIX,
       L"\xDCFF"
       L"x"},  // not UTF-8: kept losslessly
  };
  for (const Case& c : cases) {
    std::wstring out;
    EXPECT_TRUE(zip_decode_name(c.bytes, strlen(c.bytes), c.flags, c.host, &out)) << c.bytes;
    EXPECT_EQ(std::wstring(c.name), out) << c.bytes;
  }
  std::wstring out;
  // The length is given as 3 because strlen would stop at the NUL and hide it. Such a name must be
  // refused, not cut to "a".
  EXPECT_FALSE(zip_decode_name("a\0b", 3, 0, ZIP_HOST_UNIX, &out));

  // `flags` starts unset, so the encoder has to store a value even for a plain ASCII name. The
  // flag appears only once a name needs more than ASCII.
  std::string bytes;
  uint16_t flags;
  zip_encode_name(L"dir/plain.txt", &bytes, &flags);
  EXPECT_EQ("dir/plain.txt", bytes);
  EXPECT_EQ(0, flags);
  zip_encode_name(L"\u65E5\u00FC.txt", &bytes, &flags);
  EXPECT_EQ("\xE6\x97\xA5\xC3\xBC.txt", bytes);
  EXPECT_EQ(ZIP_FLAG_UTF8, flags);
}

// For method 8 the flag bits 2 and 4 carry the level. 6 has both set and still reads as Defl:F, so
// the bits cannot be tested as if only one were ever set. An unnamed method gives an empty text,
// not null, which EXPECT_STREQ tells apart.
TEST_F(ZipRead, MethodTexts) {
  EXPECT_STREQ(L"Stored", zip_method_text(0, 0));
  EXPECT_STREQ(L"Defl:N", zip_method_text(8, 0));
  EXPECT_STREQ(L"Defl:X", zip_method_text(8, 2));
  EXPECT_STREQ(L"Defl:F", zip_method_text(8, 4));
  EXPECT_STREQ(L"Defl:F", zip_method_text(8, 6));
  EXPECT_STREQ(L"", zip_method_text(12, 0));
}

// Damage is an error with words, at open or on the read that meets it.
TEST_F(ZipRead, DamageIsReportedNeverDelivered) {
  const std::string fixtures = dir.file("hostile");
  ASSERT_EQ(
      0, run_in(dir.path(),
                "python3 " +
                    shell_quote(pvx_test::source_path("tests/archive/fixtures/make_hostile.py")) +
                    " hostile")
             .status);

  // A flipped CRC: the data comes, the last read says it is wrong.
  std::vector<Member> flipped = read_archive(fixtures + "/zip_flipped_crc.zip", nullptr);
  ASSERT_EQ(2u, flipped.size());
  // The failure stays with its own member: the one after it must still open and read to the end.
  EXPECT_TRUE(flipped[0].read_failed);
  EXPECT_FALSE(flipped[1].read_failed);

  // A member that claims 4 GiB in a file of one: the data ends early.
  std::vector<Member> claim = read_archive(fixtures + "/zip_claim_4gib.zip", nullptr);
  ASSERT_FALSE(claim.empty());
  // Refusing the member at open or failing during the read are both right. The size check after it
  // holds in either case, since a refused member has no data.
  EXPECT_TRUE(claim[0].open_result != ZIP_OPEN_OK || claim[0].read_failed);
  EXPECT_LT(claim[0].data.size(), 4096u);

  // A central directory cut short is refused whole; one whose second entry
  // is damaged lists the first, then fails instead of ending quietly.
  StdioStream cut(fixtures + "/zip_truncated_cd.zip", "rb");
  zip_reader* r = zip_reader_open(cut.table(), cut.stream());
  EXPECT_EQ(nullptr, r);
  // The reader is null here, so zip_reader_close has to accept a pointer to null.
  zip_reader_close(&r);
  StdioStream broken(fixtures + "/zip_broken_cd_entry.zip", "rb");
  r = zip_reader_open(broken.table(), broken.stream());
  ASSERT_NE(nullptr, r);
  zip_member_info info;
  ASSERT_EQ(0, zip_reader_first(r, &info));
  EXPECT_EQ(L"first.txt", info.name);
  // read_archive would stop at this entry without saying why, so the test walks the directory by
  // hand and demands -1 and a message.
  EXPECT_EQ(-1, zip_reader_next(r, &info));
  EXPECT_FALSE(zip_reader_error(r).empty());
  zip_reader_close(&r);

  // A NUL inside a stored name makes the name unusable, not a shorter name.
  std::vector<Member> nul = read_archive(fixtures + "/zip_nul.zip", nullptr);
  ASSERT_EQ(1u, nul.size());
  EXPECT_FALSE(nul[0].info.name_ok);

  // Names that try to leave are read as stored; the driver's name check
  // decides what becomes of them.
  std::vector<Member> dotdot = read_archive(fixtures + "/zip_dotdot.zip", nullptr);
  ASSERT_EQ(1u, dotdot.size());
  EXPECT_EQ(L"../x", dotdot[0].info.name);

  // Not a zip at all, or nothing: no reader.
  for (const std::string& bytes :
       {std::string(), std::string("PK\x03\x04 nothing else"), noise_bytes(70000, 9)}) {
    // The three inputs are an empty file, one with only a local header signature, and 70000 bytes
    // of noise, which is more than the 65557 bytes at the end of a file where a zip end record can
    // start.
    MemoryStream memory(bytes);
    zip_reader* none = zip_reader_open(memory.table(), memory.stream());
    EXPECT_EQ(nullptr, none);
    zip_reader_close(&none);
  }
}

}  // namespace

namespace {

// Reads the first member whole in pieces of the given size; "" with the
// error in *error when a read fails.
std::string read_first_member(const std::string& path, size_t piece, std::string* error) {
  StdioStream file(path, "rb");
  zip_reader* r = zip_reader_open(file.table(), file.stream());
  if (!r) {
    *error = "no reader";
    return {};
  }
  zip_member_info info;
  std::string data;
  // The order matters: zip_reader_first selects the member that zip_member_open then opens.
  if (zip_reader_first(r, &info) != 0 || zip_member_open(r, nullptr) != ZIP_OPEN_OK) {
    *error = narrow(zip_reader_error(r));
    // Closing comes after the message has been copied, because the text is asked from the reader.
    zip_reader_close(&r);
    return {};
  }
  std::vector<char> buffer(piece);
  int64_t got;
  while ((got = zip_member_read(r, buffer.data(), buffer.size())) > 0)
    data.append(buffer.data(), got);
  // The bytes read before a failure are still returned, so callers must look at `error` as well as
  // the data. On success `error` is left as it was and should be passed in empty.
  if (got < 0) *error = narrow(zip_reader_error(r));
  zip_reader_close(&r);
  return data;
}

// Writes one member with our writer.
void write_ours(const std::string& path, const std::string& bytes, int level) {
  StdioStream file(path, "w+b");
  zip_writer* w = zip_writer_open(file.table(), file.stream());
  // ASSERT leaves only this helper, not the test that called it; the failure is recorded and the
  // caller goes on.
  ASSERT_NE(nullptr, w);
  // The checksum field is 0 although the data's checksum is not known here. The members must still
  // read back without error, so for a member without a password the writer cannot be relying on
  // this value.
  zip_new_member m{L"zeros", 1600000000, 0, level, nullptr, 0, static_cast<int64_t>(bytes.size())};
  ASSERT_EQ(0, zip_writer_begin(w, m));
  ASSERT_EQ(0, zip_writer_write(w, bytes.data(), bytes.size()));
  ASSERT_EQ(0, zip_writer_end(w));
  ASSERT_EQ(0, zip_writer_finish(&w, nullptr));
  // Buffered bytes may reach the disk only at close, so its result counts as part of the write.
  ASSERT_TRUE(file.close());
}

}  // namespace

// A deflated member whose stored bytes are all taken before its output is:
// inflate still holds the rest, which is data, not an early end.
TEST_F(ZipRead, DeflatedMembersWhoseInputEndsFirstReadWhole) {
  ASSERT_TRUE(have_tool("zip"));
  ASSERT_TRUE(have_tool("python3"));
  // Deflate reaches at most about 1032 to 1, so 131152 zeros can shrink to some 128 bytes and the
  // input is used up long before the output. The sizes also sit one below, on and one above 131152
  // and its double, 262304.
  const size_t sizes[] = {65536, 131072, 131151, 131152, 131153, 196608, 262303, 262304, 262305};
  // The last piece size is larger than any member here, so a single call can ask for everything at
  // once.
  const size_t pieces[] = {4099, 65536, 1 << 20};
  for (size_t size : sizes) {
    const std::string zeros(size, '\0');
    write_file(dir.file("zeros"), zeros);
    struct Maker {
      const char* who;
      std::string command;  // empty: our writer
      int level;
    } makers[] = {
        {"zip -9", "timeout 60 zip -q -9 z.zip zeros", 0},
        {"zip", "timeout 60 zip -q z.zip zeros", 0},
        {"python3 zipfile",
         "timeout 60 python3 -c 'import zipfile; zipfile.ZipFile(\"z.zip\", \"w\", "
         "zipfile.ZIP_DEFLATED, compresslevel=9).write(\"zeros\")'",
         0},
        {"ours -9", "", 9},
        {"ours -6", "", 6},
    };
    for (const Maker& maker : makers) {
      SCOPED_TRACE(std::string(maker.who) + ", " + std::to_string(size) + " zero bytes");
      // zip would update an archive left by the previous maker, and a failed maker could pass on
      // that older file.
      unlink(dir.file("z.zip").c_str());
      if (maker.command.empty()) {
        write_ours(dir.file("z.zip"), zeros, maker.level);
      } else {
        // timeout gives a nonzero status when the time runs out, so a stuck tool fails here and
        // does not hang the run.
        ASSERT_EQ(0, run_in(dir.path(), maker.command).status);
      }
      for (size_t piece : pieces) {
        std::string error;
        std::string data = read_first_member(dir.file("z.zip"), piece, &error);
        EXPECT_EQ("", error) << "pieces of " << piece;
        EXPECT_TRUE(data == zeros) << "pieces of " << piece << ": " << data.size() << " bytes";
      }
    }
    // This runs after the maker loop, so it tests the archive that loop left last, the one from
    // our writer at level 6.
    EXPECT_EQ(0, run_in(dir.path(), "timeout 60 unzip -tq z.zip").status);
  }
}
