// The driver registry, the signature table and the enabled-driver list.
#include <gtest/gtest.h>

#include <cstring>

#include "filesystem/enabled_drivers.h"
#include "filesystem/vfs.h"
#include "filesystem/vfs_driver.h"

namespace {

// Every field but the name is zero, so all slots of a fake are null and none may be called. A fake
// serves by its address, which is what the lookups below return, so it has to stay in one place
// while it is registered.
vfs_fs_type fake(const wchar_t* name) {
  vfs_fs_type type = {};
  type.name = name;
  return type;
}

// Puts the list and the registry back as a fresh process has them.
class Registry : public ::testing::Test {
 protected:
  void TearDown() override {
    // The fakes are locals of the test bodies, so their rows are cleared before the next test can
    // meet a dead pointer. The host row is skipped because its descriptor is expected there from
    // the start.
    for (int row = 0; row < VFS_DRIVER_COUNT; ++row)
      if (row != VFS_ROW_HOST) vfs_register_driver(row, nullptr);
    ResetEnabledDrivers();
  }
};

}  // namespace

TEST_F(Registry, RowsAsTheProgramKnowsThem) {
  // The position in this table is the row number, so a reordered registry fails here. Rows without
  // an extension hold null, not an empty string.
  struct Row {
    const wchar_t* name;
    const wchar_t* extension;
    uint32_t on;
  } rows[VFS_DRIVER_COUNT] = {
      {L"iso", L"iso", 1},  {L"tar", L"tar", 1},  {L"dsk", L"dsk", 1}, {L"host", nullptr, 1},
      {L"zip", L"zip", 1},  {L"ftp", nullptr, 1}, {L"arj", L"arj", 1}, {L"gz", L"gz", 1},
      {L"bz2", L"bz2", 1},  {L"cab", L"cab", 1},  {L"msi", L"msi", 1}, {L"winss", nullptr, 0},
      {L"wcx", nullptr, 1}, {L"rar", L"rar", 1},
  };
  for (int row = 0; row < VFS_DRIVER_COUNT; ++row) {
    SCOPED_TRACE(row);
    EXPECT_STREQ(g_vfsDrivers[row].registry_name, rows[row].name);
    if (rows[row].extension)
      EXPECT_STREQ(g_vfsDrivers[row].extension, rows[row].extension);
    else
      EXPECT_EQ(g_vfsDrivers[row].extension, nullptr);
    EXPECT_EQ(g_vfsDrivers[row].enabled_by_default, rows[row].on);
    // Before anything is registered only the host row has a descriptor, which is why this loop
    // runs ahead of the registrations below.
    EXPECT_EQ(g_vfsDrivers[row].type, row == VFS_ROW_HOST ? &g_hostFsType : nullptr);
  }
  vfs_fs_type zip = fake(L"zip");
  vfs_register_driver(VFS_ROW_ZIP, &zip);
  vfs_register_driver(VFS_DRIVER_COUNT, &zip);  // no such row: ignored
  vfs_register_driver(-1, &zip);
  EXPECT_EQ(g_vfsDrivers[VFS_ROW_ZIP].type, &zip);
  EXPECT_EQ(IndexOfDriver(&zip), VFS_ROW_ZIP);
  EXPECT_EQ(IndexOfDriver(&g_hostFsType), VFS_ROW_HOST);
  // Rows without a driver hold null themselves, so a plain pointer search for null would stop at
  // row 0. The lookup has to answer -1 instead.
  EXPECT_EQ(IndexOfDriver(nullptr), -1);
}

TEST_F(Registry, TheDiskDescriptor) {
  const vfs_fs_type& t = g_hostFsType;
  EXPECT_EQ(t.caps, 0x70u);
  EXPECT_STREQ(t.name, L"host");
  EXPECT_EQ(t.extension, nullptr);
  EXPECT_EQ(t.separator, static_cast<uint32_t>(L'/'));
  EXPECT_EQ(t.separator_flag, 0u);
  EXPECT_EQ(t.open_on_file(nullptr), nullptr);  // never offered a file
  EXPECT_EQ(t.detach(nullptr), nullptr);
  EXPECT_EQ(t.check_integrity(nullptr), 1);
  EXPECT_EQ(t.get_info_text(nullptr), nullptr);
  // These three slots are optional: null means the disk lacks the operation, so a caller has to
  // test the pointer first.
  EXPECT_EQ(t.extract_all, nullptr);
  EXPECT_EQ(t.pack, nullptr);
  EXPECT_EQ(t.list_entries, nullptr);
  // The default table leaves this slot null, so the disk has to fill it itself.
  EXPECT_NE(t.set_attributes, nullptr);
  EXPECT_EQ(t.get_type_name, vfs_fs_get_type_name);
  // A slot holding the failing stub fails without touching anything.
  EXPECT_EQ(
      (stub_return_minus_one<int, vfs_fs*, const wchar_t*, const wchar_t*>(nullptr, L"a", L"b")),
      -1);
}

// A driver that sets only what it does gets every other slot in its safe
// "not supported" form: callable, failing with ENOTSUP, never a null that a
// caller would jump through (only the optional slots stay null).
TEST_F(Registry, DefaultTableFailsEverySlotSafely) {
  // Being constexpr, this also checks that the table can be built at compile time.
  constexpr vfs_fs_type t = vfs_default_type();
  vfs_fs* none = nullptr;
  EXPECT_EQ(t.open(nullptr, nullptr, L"x", 5, nullptr), nullptr);
  EXPECT_EQ(t.release, vfs_fs_release);
  EXPECT_EQ(t.release(&none), 0);
  EXPECT_EQ(t.open_on_file(nullptr), nullptr);
  EXPECT_EQ(t.detach(&none), nullptr);
  EXPECT_EQ(t.get_type_name, vfs_fs_get_type_name);
  EXPECT_EQ(t.is_read_only(nullptr), 1);
  EXPECT_EQ(t.check_integrity(nullptr), 1);
  // The calls run while the array is being filled; the loop afterwards only compares the results
  // and names the slot that differs.
  struct {
    const char* slot;
    int result;
  } failing[] = {
      {"mkdir", t.mkdir(nullptr, L"d", 0)},
      {"rename", t.rename(nullptr, L"a", L"b")},
      {"remove", t.remove(nullptr, L"a")},
      {"stat", t.stat(nullptr, L"a", nullptr)},
      {"set_mtime", t.set_mtime(nullptr, L"a", 0)},
      {"get_disk_space", t.get_disk_space(nullptr, nullptr, nullptr, nullptr, nullptr)},
  };
  for (auto& f : failing) EXPECT_EQ(f.result, -1) << f.slot;
  // The calls above may have left ENOTSUP behind, so errno is cleared to make sure the value comes
  // from this remove.
  errno = 0;
  t.remove(nullptr, L"a");
  EXPECT_EQ(errno, ENOTSUP);
  EXPECT_EQ(t.get_info_text(nullptr), nullptr);
  EXPECT_EQ(t.find_first(nullptr, L""), nullptr);
  wchar_t label[8];
  // Here failure is 0, not -1 as in the slots above.
  EXPECT_EQ(t.get_volume_label(nullptr, label, 8), 0);
  EXPECT_EQ(t.open_file(nullptr, L"a", 5, nullptr), nullptr);
  EXPECT_EQ(t.set_attributes, nullptr);
  EXPECT_EQ(t.extract_all, nullptr);
  EXPECT_EQ(t.pack, nullptr);
  EXPECT_EQ(t.list_entries, nullptr);
  // Open files: the stock member operations, with the rest failing safely.
  constexpr vfs_file_ops o = vfs_member_file_ops();
  EXPECT_EQ(o.read, vfs_member_read);
  EXPECT_EQ(o.close, vfs_member_close);
  EXPECT_EQ(o.stat(nullptr, nullptr), -1);
  EXPECT_EQ(o.set_time(nullptr, 0), -1);
  EXPECT_EQ(o.set_size, nullptr);
}

// The kinds are the codes that ArchiveKinds passes to GetDriverForArchiveType: kind 8 here is the
// DSK row, and so is entry 8 there. A change to one numbering has to be made in both.
TEST_F(Registry, Signatures) {
  struct Row {
    uint32_t row, kind;
    uint64_t offset;
    const char* magic;
  } rows[10] = {
      {VFS_ROW_DSK, 8, 0, "MV - CPC"},  {VFS_ROW_DSK, 8, 0, "EXTENDED"},
      {VFS_ROW_ZIP, 0, 0, "PK"},        {VFS_ROW_ARJ, 2, 0, "\x60\xEA"},
      {VFS_ROW_GZIP, 4, 0, "\x1F\x8B"}, {VFS_ROW_BZIP, 5, 0, "BZh"},
      {VFS_ROW_ISO, 6, 32769, "CD001"}, {VFS_ROW_CAB, 9, 0, "MSCF"},
      {VFS_ROW_RAR, 14, 0, "Rar!"},     {VFS_ROW_WINSS, 11, 0, "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1"},
  };
  for (int i = 0; i < 10; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(g_vfsSignatures[i].registry_row, rows[i].row);
    EXPECT_EQ(g_vfsSignatures[i].file_kind, rows[i].kind);
    EXPECT_EQ(g_vfsSignatures[i].offset, rows[i].offset);
    // The comparison stops at a zero byte, so it covers a whole magic only while none contains one
    // and each is terminated in the table.
    EXPECT_STREQ(reinterpret_cast<const char*>(g_vfsSignatures[i].magic), rows[i].magic);
  }
}

TEST_F(Registry, EnabledListKeepsTheDiskFirstAndEachDriverOnce) {
  EXPECT_EQ(g_enabledDrivers[0], &g_hostFsType);
  EXPECT_EQ(g_enabledDrivers[1], nullptr);
  vfs_fs_type zip = fake(L"zip"), wcx = fake(L"wcx");
  vfs_register_driver(VFS_ROW_ZIP, &zip);
  vfs_register_driver(VFS_ROW_WCX, &wcx);
  // The argument is a registry row, not a position in the enabled list.
  EXPECT_EQ(GetEnabledDriver(VFS_ROW_WCX), nullptr);  // registered but off
  EXPECT_EQ(EnableDriver(&zip), 1);
  EXPECT_EQ(EnableDriver(&zip), 0);
  EXPECT_EQ(EnableDriver(&g_hostFsType), 0);
  EXPECT_EQ(EnableDriver(nullptr), 0);
  // The disk holds position 0, so the first driver enabled lands at 1.
  EXPECT_EQ(IndexOfEnabledDriver(&zip), 1);
  EXPECT_EQ(IndexOfEnabledDriver(&wcx), -1);
  EXPECT_EQ(GetEnabledDriver(VFS_ROW_ZIP), &zip);
  EXPECT_EQ(GetEnabledDriver(VFS_ROW_ISO), nullptr);  // no driver in the row
  EXPECT_EQ(GetEnabledDriver(99), nullptr);
  EXPECT_EQ(GetEnabledDriver(VFS_ROW_HOST), &g_hostFsType);

  ResetEnabledDrivers();
  EXPECT_EQ(g_enabledDrivers[0], &g_hostFsType);
  EXPECT_EQ(g_enabledDrivers[1], nullptr);
  EXPECT_EQ(GetEnabledDriver(VFS_ROW_ZIP), nullptr);

  // Room for 15 entries, the disk's included.
  vfs_fs_type many[16];
  int appended = 0;
  // The reference matters: duplicates are judged by address, so a loop copy would offer the same
  // descriptor each time. All sixteen share the name "x" and still count as different drivers.
  for (auto& t : many) {
    t = fake(L"x");
    appended += EnableDriver(&t);
  }
  // With the disk in one of the 15 places, 14 of the 16 fakes are appended and the last two calls
  // return 0.
  EXPECT_EQ(appended, VFS_MAX_ENABLED_DRIVERS - 1);
  // The array has one slot beyond the maximum, so even a full list ends in null.
  EXPECT_EQ(g_enabledDrivers[VFS_MAX_ENABLED_DRIVERS], nullptr);
}

TEST_F(Registry, ArchiveKinds) {
  vfs_fs_type types[VFS_DRIVER_COUNT];
  for (int row = 0; row < VFS_DRIVER_COUNT; ++row) {
    // The host keeps its real descriptor and its element of types stays unset, so the table below
    // must not name that row.
    if (row == VFS_ROW_HOST) continue;
    types[row] = fake(g_vfsDrivers[row].registry_name);
    vfs_register_driver(row, &types[row]);
  }
  // The index is the archive type code. Several codes may share a driver: 0 and 1 both lead to
  // ZIP, 14 and 15 to RAR.
  const int rows[16] = {VFS_ROW_ZIP,  VFS_ROW_ZIP,  VFS_ROW_ARJ, VFS_ROW_ARJ,
                        VFS_ROW_GZIP, VFS_ROW_BZIP, VFS_ROW_ISO, VFS_ROW_TAR,
                        VFS_ROW_DSK,  VFS_ROW_CAB,  VFS_ROW_MSI, VFS_ROW_WINSS,
                        VFS_ROW_WCX,  VFS_ROW_WCX,  VFS_ROW_RAR, VFS_ROW_RAR};
  // None of the fakes has been enabled, so this lookup has to work from the registry and not from
  // the enabled list.
  for (int code = 0; code < 16; ++code)
    EXPECT_EQ(GetDriverForArchiveType(code), &types[rows[code]]) << code;
  EXPECT_EQ(GetDriverForArchiveType(16), nullptr);
  EXPECT_EQ(GetDriverForArchiveType(-1), nullptr);

  // These kinds are numbered apart from the codes above: 2 is "iso" here but ARJ there.
  const wchar_t* extensions[] = {L"zip", L"zip.exe", L"iso", L"iso.zip", L"gz",
                                 L"tar", L"tar.gz",  L"bz2", L"tar.bz2", L"dsk"};
  wchar_t buffer[16];
  for (int kind = 0; kind < 10; ++kind) {
    // A failed call leaves the buffer alone, so the test stops here rather than compare text from
    // the previous kind.
    ASSERT_EQ(GetArchiveKindExtension(kind, buffer, 16), 1) << kind;
    EXPECT_STREQ(buffer, extensions[kind]);
  }
  // The buffer still holds "dsk" from kind 9; the marker shows that a refused kind does not write
  // to it.
  buffer[0] = L'?';
  EXPECT_EQ(GetArchiveKindExtension(10, buffer, 16), 0);
  EXPECT_EQ(buffer[0], L'?');
}
