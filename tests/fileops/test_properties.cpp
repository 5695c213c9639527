// The arithmetic behind the properties dialog's boxes: what the access
// boxes show of a mode, and which bits a change through them may touch.
#include <gtest/gtest.h>

#include "core/drives.h"
#include "fileops/properties.h"
#include "helpers/wx_test_app.h"

PVX_WX_TEST_APP();

namespace {

TEST(PropertiesBoxes, AccessChoicesShowTwoBitsOfTheMode) {
  const uint32_t mode = 0100754;  // rwxr-xr--
  EXPECT_EQ(AccessChoiceOf(mode, 0400, 0200), ACCESS_READ_WRITE);
  EXPECT_EQ(AccessChoiceOf(mode, 040, 020), ACCESS_READ);
  EXPECT_EQ(AccessChoiceOf(mode, 04, 02), ACCESS_READ);
  EXPECT_EQ(AccessChoiceOf(0100020, 040, 020), ACCESS_WRITE);
  EXPECT_EQ(AccessChoiceOf(0100000, 04, 02), ACCESS_NONE);
}

// The boxes own the owner's read, write and execute and the group's and
// others' read and write; the file type, set-id, sticky and the group's and
// others' execute bits survive every change.
TEST(PropertiesBoxes, PermissionChoicesChangeOnlyTheirOwnBits) {
  const struct {
    uint32_t mode;
    int owner, group, others;
    bool execute;
    uint32_t expected;
  } cases[] = {
      // Unchanged choices give the mode back.
      {0100755, 3, 1, 1, true, 0100755},
      // Clearing the execute box of rwxr-xr-x.
      {0100755, 3, 1, 1, false, 0100655},
      // Set-user-id, set-group-id and sticky stay; group and others execute stay.
      {0107755, 1, 0, 0, false, 0107411},
      {0040700, 3, 3, 3, true, 0040766},
      // Write alone is a choice of its own.
      {0100644, 2, 2, 2, false, 0100222},
      // A symbolic link's type survives.
      {0120777, 3, 3, 3, true, 0120777},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << std::oct << c.mode);
    EXPECT_EQ(ApplyPermissionChoices(c.mode, c.owner, c.group, c.others, c.execute), c.expected);
  }
}

// Read-only, system, hidden and archive follow the boxes; every other bit of
// the entry (folder, not indexed, temporary, offline ...) is kept, so OK
// without a change leaves the file as it was.
TEST(PropertiesBoxes, DosChoicesKeepUnknownAttributeBits) {
  const struct {
    uint32_t attrib;
    bool readOnly, system, hidden, archive;
    uint32_t expected;
  } cases[] = {
      {0x03, true, false, true, false, 0x03},   // read-only and hidden, no change
      {0x03, false, false, true, false, 0x02},  // "Read & Write" clears 0x1 alone
      {0x2000 | 0x100 | 0x20, false, true, false, true, 0x2000 | 0x100 | 0x24},
      {0x10 | 0x1000, true, false, false, false, 0x10 | 0x1000 | 0x1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.attrib);
    EXPECT_EQ(ApplyDosChoices(c.attrib, c.readOnly, c.system, c.hidden, c.archive), c.expected);
  }
}

TEST(PropertiesBoxes, DriveTypesOfVolumes) {
  EXPECT_EQ(DriveTypeIndex(DRIVE_PRESENT | DRIVE_LOCAL, "ext4"), 1);
  EXPECT_EQ(DriveTypeIndex(DRIVE_PRESENT | DRIVE_NETWORK, "nfs"), 2);
  EXPECT_EQ(DriveTypeIndex(DRIVE_PRESENT | DRIVE_OPTICAL, "iso9660"), 3);
  EXPECT_EQ(DriveTypeIndex(DRIVE_PRESENT | DRIVE_USB, "vfat"), 0);
  EXPECT_EQ(DriveTypeIndex(DRIVE_PRESENT | DRIVE_LOCAL, "tmpfs"), 4);
}

}  // namespace
