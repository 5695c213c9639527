// File-kind detection over the enabled drivers, the executable header bits
// and the gettext catalogue reader (with catalogues from msgfmt in both byte
// orders and crafted damaged ones).
#include "filesystem/vfs_kind.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "filesystem/enabled_drivers.h"
#include "filesystem/vfs.h"
#include "filesystem/fs_test_util.h"
#include "platform/pe_fixture.h"

namespace {

using pvx_test::TempDir;
using pvx_test::write_file;

// ---- test drivers: accept a file when its content contains a marker -------

std::string content_of(vfs_file* file) {
  // Reading starts where the file stands and ends with its position at the end. Nothing here seeks
  // back, so a second driver offered the same file sees its start only if the caller rewinds in
  // between.
  std::string data;
  char buffer[4096];
  size_t n;
  while ((n = file->ops->read(file, buffer, sizeof buffer)) > 0) data.append(buffer, n);
  return data;
}

// Undoes open_if: the file comes back out of driver_data still open, the file system object alone
// is freed, and the caller's pointer is cleared so that it cannot be used again.
vfs_file* fake_detach(vfs_fs** fs) {
  vfs_file* file = static_cast<vfs_file*>((*fs)->driver_data);
  vfs_fs_free(*fs);
  *fs = nullptr;
  return file;
}

int g_offers = 0;

// The type is a template argument so that each instance stamps the address of its own driver into
// the file system it returns. On refusal null is returned and the file stays with the caller, read
// to its end but not closed.
template <const vfs_fs_type* Self>
vfs_fs* open_if(vfs_file* file, bool accept) {
  ++g_offers;
  if (!accept) return nullptr;
  vfs_fs* fs = vfs_fs_new_bare();
  fs->type = Self;
  // The file is parked here without touching its reference count; fake_detach reads it from the
  // same field.
  fs->driver_data = file;
  return fs;
}

// Zeroing the structure first leaves every operation not set below null, so code that handles
// these drivers may call open_on_file and detach but nothing else.
vfs_fs_type make_type(vfs_fs* (*open_on_file)(vfs_file*)) {
  vfs_fs_type t;
  std::memset(&t, 0, sizeof t);
  t.name = L"test";
  t.separator = L'/';
  t.open_on_file = open_on_file;
  t.detach = fake_detach;
  return t;
}

// The open functions name these objects as template arguments, while the objects are built from
// the open functions. Declaring them first breaks that circle, and extern keeps the line from
// being a definition, which a const object could not have without an initializer.
extern const vfs_fs_type g_zipType, g_wcxType, g_tarType, g_msiType;
// The zip stand-in takes local headers at the start and an end record
// anywhere (as in self-extracting archives).
vfs_fs* zip_open(vfs_file* f) {
  // An empty or very short file is harmless here: compare at position 0 then finds the strings
  // unequal instead of throwing.
  std::string d = content_of(f);
  return open_if<&g_zipType>(
      f, d.compare(0, 4, "PK\3\4") == 0 || d.find("PK\5\6") != std::string::npos);
}
vfs_fs* wcx_open(vfs_file* f) {
  return open_if<&g_wcxType>(f, content_of(f).find("PACKED") != std::string::npos);
}
vfs_fs* tar_open(vfs_file* f) {
  std::string d = content_of(f);
  // The size test has to come first, because compare throws when its start lies past the end of
  // the string. The mark covers bytes 257 to 261, so any file longer than 262 bytes holds it
  // whole.
  return open_if<&g_tarType>(f, d.size() > 262 && d.compare(257, 5, "ustar") == 0);
}
vfs_fs* msi_open(vfs_file* f) {
  return open_if<&g_msiType>(f, content_of(f).find("MSIDB") != std::string::npos);
}
const vfs_fs_type g_zipType = make_type(zip_open);
const vfs_fs_type g_wcxType = make_type(wcx_open);
const vfs_fs_type g_tarType = make_type(tar_open);
const vfs_fs_type g_msiType = make_type(msi_open);

// ---- fixtures --------------------------------------------------------------

std::string amsdos(int type, bool good_checksum = true, unsigned length = 100) {
  // Builds a 128-byte header followed by length bytes of content. The fields must be filled before
  // the sum is taken, since type and length both lie within the summed range.
  std::string h(128, '\0');
  std::memcpy(&h[1], "PROGRAM BAS", 11);
  h[18] = static_cast<char>(type);
  // The length is stored low byte first: the default 100 gives 100 at offset 64 and 0 at offset
  // 65.
  h[64] = static_cast<char>(length & 0xFF);
  h[65] = static_cast<char>((length >> 8) & 0xFF);
  unsigned sum = 0;
  // The sum covers bytes 0 to 66, just short of its own place at 67 and 68. The cast keeps bytes
  // above 127 from being added as negative numbers. For type 2 and length 100 the name adds 782,
  // so the sum is 884 or 0x374, stored as 0x74 then 0x03.
  for (int i = 0; i < 67; ++i) sum += static_cast<unsigned char>(h[i]);
  // One off is enough to make the header invalid while all its other fields stay as in the
  // accepted ones.
  if (!good_checksum) ++sum;
  h[67] = static_cast<char>(sum & 0xFF);
  h[68] = static_cast<char>((sum >> 8) & 0xFF);
  return h + std::string(length, 'x');
}

std::string rom(unsigned char type, unsigned word, bool basic_start = false) {
  // Exactly 16384 bytes; the short.rom case cuts one byte off and expects no match.
  std::string r(16384, '\0');
  r[0] = static_cast<char>(type);
  // This branch overwrites the type byte, so the type argument has no effect with it. The
  // basic.rom case thus has an allowed type and word, and it is these four leading bytes that get
  // it refused.
  if (basic_start) {
    r[0] = 0x01;
    r[1] = static_cast<char>(0x89);
    r[2] = 0x7F;
    r[3] = static_cast<char>(0xED);
  }
  // Low byte first: 0xC010 becomes 0x10 at offset 4 and 0xC0 at offset 5. The cases accept 0xC006
  // and refuse 0xC005, which pins the lower bound.
  r[4] = static_cast<char>(word & 0xFF);
  r[5] = static_cast<char>(word >> 8);
  return r;
}

std::string tar_like() {
  std::string t(1024, '\0');
  std::memcpy(&t[0], "file.txt", 8);
  std::memcpy(&t[257], "ustar", 5);
  return t;
}

// Each test gets its own folder and context, but registered drivers and the enabled list outlive
// the fixture, so they have to be put back after every test.
class KindTest : public ::testing::Test {
 protected:
  void SetUp() override {
    context_ = vfs_context_create(dir_.wfile("scratch").c_str());
    ASSERT_TRUE(context_);
  }
  void TearDown() override {
    // Just these four rows are cleared. A test that registers a driver in another row, such as
    // GZIP, ISO or WINSS, has to clear that row itself or the driver leaks into later tests.
    for (int row : {VFS_ROW_ZIP, VFS_ROW_WCX, VFS_ROW_TAR, VFS_ROW_MSI})
      vfs_register_driver(row, nullptr);
    ResetEnabledDrivers();
    vfs_context_destroy(&context_);
  }
  void use(int row, const vfs_fs_type* type, bool enable = true) {
    // Registering and enabling are separate steps, and detection depends on both: a driver can sit
    // in its row and still be passed over because it is not in the enabled list.
    vfs_register_driver(row, type);
    if (enable) EnableDriver(type);
  }
  vfs_file* open(const std::string& name) {
    vfs_fs* root = context_->root;
    return root->type->open_file(root, dir_.wfile(name).c_str(), VFS_MODE_READ_EXISTING, nullptr);
  }
  int kind_of(const std::string& name, const std::string& bytes) {
    write_file(dir_.file(name), bytes);
    vfs_file* f = open(name);
    EXPECT_TRUE(f) << name;
    // The ASSERT macros need a function returning void, so a failed open is recorded above and
    // answered with -99, which no case expects; -1 would pass for "no kind found".
    if (!f) return -99;
    int kind = vfs_detect_file_kind(f);
    // Starts at a wrong value so that a tell which stores nothing fails the check below.
    uint64_t position = 99;
    f->ops->tell(f, &position);
    EXPECT_EQ(position, 0u) << name << ": detection rewinds the file";
    f->ops->close(&f);
    return kind;
  }
  std::string msgfmt(const std::string& endianness) {
    write_file(dir_.file("m.po"),
               "msgid \"\"\nmsgstr \"\"\n\"Content-Type: text/plain; charset=UTF-8\\n\"\n\n"
               "msgid \"Open\"\nmsgstr \"Offnen\"\n");
    std::string out = dir_.file("m-" + endianness + ".mo");
    std::string command =
        "msgfmt --endianness=" + endianness + " -o '" + out + "' '" + dir_.file("m.po") + "'";
    // A failure of msgfmt is recorded but does not stop the helper; the caller then works on
    // whatever read_file returns.
    EXPECT_EQ(0, pvx_test::system_bounded(command.c_str()));
    return pvx_test::read_file(out);
  }

  TempDir dir_;
  vfs_context* context_ = nullptr;
};

TEST_F(KindTest, KindsThatNeedNoArchiveDriver) {
  pvx_test::PeFixture console;
  console.console = true;
  pvx_test::PeFixture mz;
  mz.kind = pvx_test::PeFixture::MZ;
  struct Case {
    const char* name;
    std::string bytes;
    int kind;
  } cases[] = {
      {"empty", "", -1},
      {"text", "just some text\n", -1},
      {"app.exe", pvx_test::make_executable(console), VFS_KIND_EXECUTABLE},
      {"dos.com", pvx_test::make_executable(mz), VFS_KIND_EXECUTABLE},
      {"little.mo", msgfmt("little"), VFS_KIND_GETTEXT},
      {"big.mo", msgfmt("big"), VFS_KIND_GETTEXT},
      {"basic", amsdos(0), VFS_KIND_AMSDOS_BASIC},
      {"protected", amsdos(1), VFS_KIND_AMSDOS_BASIC},
      {"binary", amsdos(2), VFS_KIND_AMSDOS_BINARY},
      {"ascii", amsdos(0, false), -1},
      {"nolength", amsdos(2, true, 0), -1},
      {"upper.rom", rom(0x00, 0xC010), VFS_KIND_CPC_ROM},
      {"ext.rom", rom(0x81, 0xC006), VFS_KIND_CPC_ROM},
      {"low.rom", rom(0x00, 0xC005), -1},
      {"type3.rom", rom(0x03, 0xC010), -1},
      {"basic.rom", rom(0x01, 0xC010, true), -1},
      {"short.rom", rom(0x00, 0xC010).substr(0, 16383), -1},
      // Signatures count only while their driver is enabled.
      {"a.zip", "PK\3\4 rest of a zip", -1},
      {"a.gz", "\x1f\x8b\x08 compressed", -1},
  };
  // No driver is enabled in this test, so each kind found here comes from the content alone.
  for (const Case& c : cases) EXPECT_EQ(kind_of(c.name, c.bytes), c.kind) << c.name;
}

TEST_F(KindTest, ArchiveKindsFollowTheEnabledDrivers) {
  // The drivers pile up through this test: each use adds one to those enabled before it, so the
  // order of the blocks decides which drivers compete for a file.
  use(VFS_ROW_ZIP, &g_zipType);
  pvx_test::PeFixture gui;
  std::string exe = pvx_test::make_executable(gui);
  EXPECT_EQ(kind_of("a.zip", "PK\3\4 member"), VFS_KIND_ZIP);
  // "PK" that the zip driver rejects is no zip; then the MZ test still runs.
  EXPECT_EQ(kind_of("pk.txt", "PKtext that is not a zip"), -1);
  // The file starts as an executable and the end record comes after it, so the signature at the
  // start cannot reveal the archive; the driver has to be asked, which the separate kind records.
  EXPECT_EQ(kind_of("sfx.exe", exe + "PK\5\6 end record"), VFS_KIND_ZIP_PROBED);
  EXPECT_EQ(kind_of("plain.exe", exe), VFS_KIND_EXECUTABLE);
  // A packer plug-in that accepts the executable first.
  use(VFS_ROW_WCX, &g_wcxType);
  // The zip test driver would accept these bytes too, because of the end record. The expected kind
  // shows that the packer is preferred.
  EXPECT_EQ(kind_of("packed.exe", exe + "PACKED PK\5\6"), VFS_KIND_PACKER_EXE);
  EXPECT_EQ(kind_of("packed.bin", "PACKED data"), VFS_KIND_PACKER);
  // tar is asked before anything else.
  use(VFS_ROW_TAR, &g_tarType);
  EXPECT_EQ(kind_of("a.tar", tar_like()), VFS_KIND_TAR);
  // Disabled: the zip driver is registered but not in the enabled list.
  ResetEnabledDrivers();
  // Both files were recognised as archives while the driver was enabled. Now the plain zip has no
  // kind left, and the self-extracting one falls back to being an executable.
  EXPECT_EQ(kind_of("b.zip", "PK\3\4 member"), -1);
  EXPECT_EQ(kind_of("sfx2.exe", exe + "PK\5\6"), VFS_KIND_EXECUTABLE);
}

TEST_F(KindTest, OleFilesAskTheMsiDriver) {
  // The OLE signature row belongs to a driver that is off by default; a
  // stand-in enabled in its row makes the signature count.
  use(VFS_ROW_WINSS, &g_wcxType);
  use(VFS_ROW_MSI, &g_msiType);
  std::string ole("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
  EXPECT_EQ(kind_of("a.doc", ole + " document"), VFS_KIND_OLE);
  // Both files begin with the same signature; the answer of the MSI driver alone separates this
  // one from the document above.
  EXPECT_EQ(kind_of("a.msi", ole + " MSIDB"), VFS_KIND_MSI);
  vfs_register_driver(VFS_ROW_WINSS, nullptr);
}

TEST_F(KindTest, SignatureAtAnOffsetAndShortFiles) {
  // The zip test driver would refuse the gzip bytes, which carry neither of its marks, so the kind
  // expected next rests on the signature and the enabled row.
  use(VFS_ROW_GZIP, &g_zipType);
  // The explicit length is needed because of the zero bytes, at which a plain C string would end:
  // 3 signature bytes, 5 zeros and 5 characters make 13.
  EXPECT_EQ(kind_of("a.gz", std::string("\x1f\x8b\x08\0\0\0\0\0 data", 13)), VFS_KIND_GZIP);
  // Shorter than the longest magic: no offset-0 match.
  EXPECT_EQ(kind_of("short.gz", "\x1f\x8b\x08"), -1);
  vfs_register_driver(VFS_ROW_GZIP, nullptr);
  use(VFS_ROW_ISO, &g_zipType);
  std::string iso(40000, '\0');
  // The mark ends at 32769 + 5 = 32774, well inside the 40000 bytes, so reading the start of the
  // file is not enough to find it.
  std::memcpy(&iso[32769], "CD001", 5);
  EXPECT_EQ(kind_of("a.iso", iso), VFS_KIND_ISO);
  vfs_register_driver(VFS_ROW_ISO, nullptr);
}

TEST_F(KindTest, ProbeHandsTheFileBack) {
  use(VFS_ROW_ZIP, &g_zipType);
  write_file(dir_.file("a.zip"), "PK\3\4 member");
  vfs_file* f = open("a.zip");
  ASSERT_TRUE(f);
  // Taken before probing: an accepted probe opens and detaches a file system over the file, and
  // must leave no reference behind.
  int64_t count = f->ref_count;
  EXPECT_EQ(vfs_probe_driver(f, &g_zipType), 1);
  EXPECT_EQ(f->ref_count, count);
  // This driver is not registered in this test; the probe works on the type it is given.
  EXPECT_EQ(vfs_probe_driver(f, &g_wcxType), 0);
  char byte = 0;
  // Both drivers read the file to its end, so getting the first byte here proves that the position
  // was restored after each probe.
  EXPECT_EQ(f->ops->read(f, &byte, 1), 1u);
  EXPECT_EQ(byte, 'P');
  f->ops->close(&f);
}

// ---- executables -------------------------------------------------------------

TEST_F(KindTest, ExecutableHeaderBits) {
  using pvx_test::PeFixture;
  struct Case {
    PeFixture::Kind kind;
    bool console;
    // The expected result is the format flag plus further bits: in the PE rows 8 for a window
    // program and 40 for a console one.
    int bits;
    int64_t link_time;
    uint32_t image_size;
  } cases[] = {
      {PeFixture::MZ, false, VFS_EXE_MZ, 7, 7},
      {PeFixture::NE, false, VFS_EXE_NE, -1, 0},
      {PeFixture::PE32, false, VFS_EXE_PE32 + 8, 0x5F000000, 0x3000},
      {PeFixture::PE32, true, VFS_EXE_PE32 + 40, 0x5F000000, 0x3000},
      {PeFixture::PE64, false, VFS_EXE_PE64 + 8, 0x5F000000, 0x3000},
      {PeFixture::PE64, true, VFS_EXE_PE64 + 40, 0x5F000000, 0x3000},
  };
  for (const Case& c : cases) {
    PeFixture fixture;
    fixture.kind = c.kind;
    fixture.console = c.console;
    write_file(dir_.file("x.exe"), pvx_test::make_executable(fixture));
    vfs_file* f = open("x.exe");
    ASSERT_TRUE(f);
    vfs_io_callbacks table;
    vfs_fill_io_callbacks(&table, f->fs);
    unsigned char dos[64], file_header[20], optional[224];
    EXPECT_EQ(vfs_exe_header_kind(f, &table, dos, file_header, optional), c.bits);
    EXPECT_EQ(dos[0], 'M');
    if (c.kind == PeFixture::NE) {
      // The AND of two bytes is 0xFF only when both are 0xFF, so one comparison checks the pair.
      EXPECT_EQ(file_header[4] & file_header[7], 0xFF);
    }
    if (c.bits & VFS_EXE_OPTIONAL) {
      // Offset 68 is the subsystem field in the 32-bit and the 64-bit optional header alike; 2 is
      // a GUI program, 3 a console one.
      EXPECT_EQ(optional[68], c.console ? 3 : 2);
    }
    // Both results start at 7 to tell "not written" from "written as unknown": the MZ row expects
    // the 7s untouched, while the NE row expects -1 and 0.
    int64_t link_time = 7;
    uint32_t image_size = 7;
    EXPECT_EQ(vfs_exe_info(f, &table, &link_time, &image_size), c.bits);
    EXPECT_EQ(link_time, c.link_time);
    EXPECT_EQ(image_size, c.image_size);
    f->ops->close(&f);
  }
  // A negative time stamp is sign-extended.
  PeFixture old;
  // Read as a signed 32-bit number this is -16; widened without the sign it would come out as
  // 4294967280.
  old.link_time = 0xFFFFFFF0u;
  write_file(dir_.file("old.exe"), pvx_test::make_executable(old));
  vfs_file* f = open("old.exe");
  ASSERT_TRUE(f);
  vfs_io_callbacks table;
  vfs_fill_io_callbacks(&table, f->fs);
  int64_t link_time = 0;
  // The image size is not wanted here, and null is accepted for it.
  vfs_exe_info(f, &table, &link_time, nullptr);
  EXPECT_EQ(link_time, -16);
  f->ops->close(&f);
  // Not executables: too short for a DOS header, or no "MZ".
  for (const std::string& bytes : {std::string("MZ short"), std::string(200, 'x')}) {
    write_file(dir_.file("no.exe"), bytes);
    f = open("no.exe");
    ASSERT_TRUE(f);
    // The table filled for the previous file still fits, since both files come from the same root
    // file system. The header buffers may be null when just the kind is of interest.
    EXPECT_EQ(vfs_exe_header_kind(f, &table, nullptr, nullptr, nullptr), VFS_EXE_NONE);
    f->ops->close(&f);
  }
}

// ---- catalogues ----------------------------------------------------------------

// A catalogue in memory: header, the two tables and the strings.
std::string catalogue(uint32_t count, uint32_t sources, uint32_t translations,
                      uint32_t header_length, uint32_t header_offset, bool big = false) {
  pvx_test::Bytes b;
  // Writes every number in the chosen byte order, the leading magic included, which is how a
  // reader can tell the two orders apart.
  auto word = [&](uint32_t v) {
    if (big) {
      b.u8(v >> 24);
      b.u8(v >> 16);
      b.u8(v >> 8);
      b.u8(v);
    } else {
      b.u32(v);
    }
  };
  word(0x950412DE);
  word(0);
  word(count);
  word(sources);
  word(translations);
  word(0);
  word(0);
  // Source table at 28: one empty string; translated table at 36.
  word(0);
  word(52);
  word(header_length);
  word(header_offset);
  // Eleven words end at 44; the padding moves the strings to 52, the offset given in the source
  // entry.
  b.pad_to(52);
  // The length is explicit because the bytes start with a zero. The empty source string is at 52,
  // the header text at 53 to 66 and its terminator at 67, so the file is 68 bytes long.
  b.data += std::string("\0Project-Id: x\n\0", 16);
  return b.data;
}

// The open file and catalogue are members so that TearDown can release them even when an ASSERT
// leaves a test early.
class CatalogueTest : public KindTest {
 protected:
  // Overwrites both members, so the previous catalogue and file must be closed before the next
  // call. The callers use the returned text before they close the catalogue.
  const char* header_of(const std::string& bytes, bool* opened) {
    write_file(dir_.file("c.mo"), bytes);
    file_ = open("c.mo");
    EXPECT_TRUE(file_);
    vfs_fill_io_callbacks(&table_, file_->fs);
    catalog_ = vfs_mo_catalog_open(file_, &table_);
    *opened = catalog_ != nullptr;
    return catalog_ ? vfs_mo_catalog_header(catalog_) : nullptr;
  }
  void TearDown() override {
    if (catalog_) {
      // Closing the catalogue hands back the file still open, which is why the file is closed
      // separately afterwards, and before the base class destroys the context.
      EXPECT_EQ(vfs_mo_catalog_close(&catalog_), file_);
    }
    EXPECT_EQ(catalog_, nullptr);
    if (file_) file_->ops->close(&file_);
    KindTest::TearDown();
  }
  vfs_file* file_ = nullptr;
  // The catalogue is opened with this table's address and is used after header_of returns; as a
  // member the table is still there.
  vfs_io_callbacks table_;
  vfs_mo_catalog* catalog_ = nullptr;
};

TEST_F(CatalogueTest, ReadsTheHeaderInBothByteOrders) {
  for (const char* order : {"little", "big"}) {
    bool opened = false;
    const char* header = header_of(msgfmt(order), &opened);
    ASSERT_TRUE(opened) << order;
    ASSERT_TRUE(header) << order;
    EXPECT_NE(std::strstr(header, "Content-Type: text/plain; charset=UTF-8"), nullptr);
    // The expected values hold on a little-endian machine, where big-endian numbers are the ones
    // that need swapping.
    EXPECT_EQ(catalog_->swapped, std::string(order) == "big" ? 1u : 0u);
    uint32_t length = 0;
    // Entry 0 is the empty string that carries the header, so the one real message is entry 1, and
    // index 2 is already past the end.
    const char* source = vfs_mo_catalog_string(catalog_, 0, 1, &length);
    ASSERT_TRUE(source);
    EXPECT_EQ(std::string(source, length), "Open");
    EXPECT_EQ(vfs_mo_catalog_string(catalog_, 0, 2, &length), nullptr);
    vfs_mo_catalog_close(&catalog_);
    file_->ops->close(&file_);
  }
}

TEST_F(CatalogueTest, CraftedCataloguesAreRefusedWithoutReadingOutside) {
  struct Case {
    const char* what;
    std::string bytes;
    // False where a table does not fit the 68 bytes: a source table at 64 would end at 72. A count
    // of 0x20000000 times 8 bytes is 0 in 32 bits, so the size must not be computed in that width.
    bool opens;
    // False with a successful open means just the string is refused. Length 15 from offset 53 ends
    // at 68, exactly the file's end, while 16 ends at 69. In the wrapping case 0xFFFFFFF0 + 0x20
    // is 0x10 in 32 bits, which would look like a valid end.
    bool header;
  } cases[] = {
      {"sound", catalogue(1, 28, 36, 15, 53), true, true},
      {"sound big-endian", catalogue(1, 28, 36, 15, 53, true), true, true},
      {"string past the end", catalogue(1, 28, 36, 16, 53), true, false},
      {"offset + length wraps", catalogue(1, 28, 36, 0xFFFFFFF0u, 0x20), true, false},
      {"no strings", catalogue(0, 28, 36, 15, 53), true, false},
      {"translated table outside", catalogue(1, 28, 0xFFFFFFF8u, 15, 53), false, false},
      {"source table outside", catalogue(1, 64, 36, 15, 53), false, false},
      {"count beyond the file", catalogue(0x20000000u, 28, 36, 15, 53), false, false},
      {"header only", catalogue(1, 28, 36, 15, 53).substr(0, 28), false, false},
      {"too short", std::string("\xDE\x12\x04\x95", 4), false, false},
  };
  for (const Case& c : cases) {
    bool opened = false;
    const char* header = header_of(c.bytes, &opened);
    EXPECT_EQ(opened, c.opens) << c.what;
    EXPECT_EQ(header != nullptr, c.header) << c.what;
    if (header) {
      EXPECT_STREQ(header, "Project-Id: x\n") << c.what;
    }
    // Releases this case's catalogue before the file under it, leaving both members null for the
    // next round and for TearDown.
    if (catalog_) vfs_mo_catalog_close(&catalog_);
    if (file_) file_->ops->close(&file_);
  }
}

TEST(CpcHeaders, AmsdosAndRomTests) {
  std::string h = amsdos(2);
  EXPECT_EQ(vfs_amsdos_header_type(reinterpret_cast<const unsigned char*>(h.data())), 2);
  // An all-zero header has a matching checksum, since the sum of zeros is the stored 0, so it has
  // to be refused on other grounds.
  std::string zero(128, '\0');
  EXPECT_EQ(vfs_amsdos_header_type(reinterpret_cast<const unsigned char*>(zero.data())), -1);
  for (unsigned char type : {0x00, 0x01, 0x02, 0x80, 0x81, 0x82})
    EXPECT_EQ(vfs_cpc_rom_check(reinterpret_cast<const unsigned char*>(rom(type, 0xC006).data())),
              1)
        << int(type);
  // The temporary string lives until the end of the whole expression, so its bytes stay valid
  // during the check.
  EXPECT_EQ(vfs_cpc_rom_check(reinterpret_cast<const unsigned char*>(rom(0x83, 0xC006).data())), 0);
}

}  // namespace
