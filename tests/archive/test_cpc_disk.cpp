// The CPC disk-image container: formats recognised from their sector ids,
// block addressing, new disks, writing back in the extended format, and
// crafted or damaged images.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "archive/cpc_disk.h"
#include "cpc_test_util.h"

using cpc_test::Fs;

namespace {

// An image whose every track lists `ids` as sectors of size code `code`.
std::string make_image(const std::vector<int>& ids, int tracks, int sides, bool extended = true,
                       int code = 2) {
  const size_t sector = 128u << code;
  const size_t block = 256 + ids.size() * sector;
  std::string image(256, '\0');
  memcpy(&image[0],
         extended ? "EXTENDED CPC DSK File\r\nDisk-Info\r\n"
                  : "MV - CPCEMU Disk-File\r\nDisk-Info\r\n",
         34);
  image[0x30] = static_cast<char>(tracks);
  image[0x31] = static_cast<char>(sides);
  if (extended)
    for (int e = 0; e < tracks * sides; ++e) image[0x34 + e] = static_cast<char>(block >> 8);
  else {
    image[0x32] = static_cast<char>(block & 0xFF);
    image[0x33] = static_cast<char>(block >> 8);
  }
  for (int e = 0; e < tracks * sides; ++e) {
    std::string info(256, '\0');
    memcpy(&info[0], "Track-Info\r\n", 12);
    info[0x10] = static_cast<char>(e / sides);
    info[0x11] = static_cast<char>(e % sides);
    info[0x14] = static_cast<char>(code);
    info[0x15] = static_cast<char>(ids.size());
    for (size_t i = 0; i < ids.size(); ++i) {
      info[0x18 + 8 * i + 2] = static_cast<char>(ids[i]);
      info[0x18 + 8 * i + 3] = static_cast<char>(code);
    }
    image += info + std::string(ids.size() * sector, '\xE5');
  }
  return image;
}

std::vector<int> run_of(int first, int count) {
  std::vector<int> ids;
  for (int i = 0; i < count; ++i) ids.push_back(first + i);
  return ids;
}

TEST(CpcDisk, FormatsAreRecognisedFromSectorIdsAndGeometry) {
  struct Case {
    std::vector<int> ids;
    int tracks, sides;
    const char* text;
    uint32_t block_size;
    int dir_blocks, system_tracks;
  };
  const std::vector<int> d1 = {0x01, 0x06, 0x02, 0x07, 0x03, 0x08, 0x04, 0x09, 0x05};
  const Case cases[] = {
      {run_of(0xC1, 9), 40, 1, "Data/40/SS", 1024, 2, 0},
      {{0xC1, 0xC6, 0xC2, 0xC7, 0xC3, 0xC8, 0xC4, 0xC9, 0xC5}, 42, 1, "Data/42/SS", 1024, 2, 0},
      {run_of(0x41, 9), 40, 1, "System/40/SS", 1024, 2, 2},
      {d1, 80, 2, "ROMDOS D1/80/DS", 2048, 2, 0},
      {run_of(0x01, 9), 80, 2, "Vortex/80/DS", 2048, 2, 2},
      {run_of(0x21, 9), 80, 2, "ROMDOS D2/80/DS", 2048, 4, 0},
      {run_of(0x11, 9), 80, 2, "ROMDOS D10/80/DS", 2048, 2, 0},
      {run_of(0x31, 9), 80, 2, "ROMDOS D20/80/DS", 2048, 4, 0},
      {run_of(0x51, 9), 80, 2, "ROMDOS D40/40/DS", 2048, 2, 0},
      // Without two sides and 80 tracks these ids say nothing known.
      {run_of(0x11, 9), 40, 1, "?/40/SS", 1024, 0, 40},
      {{0x01, 0x04, 0x02}, 80, 2, "?/80/DS", 1024, 0, 160},
      {run_of(0x90, 9), 40, 1, "?/40/SS", 1024, 0, 40},
  };
  for (const Case& c : cases) {
    cpc_disk* disk = cpc_test::parse(make_image(c.ids, c.tracks, c.sides));
    ASSERT_NE(nullptr, disk) << c.text;
    char text[64];
    cpc_format_text(disk, text, sizeof text);
    EXPECT_STREQ(c.text, text);
    EXPECT_EQ(c.block_size, disk->block_size) << c.text;
    EXPECT_EQ(c.dir_blocks, disk->dir_blocks) << c.text;
    EXPECT_EQ(c.system_tracks, disk->system_tracks) << c.text;
    cpc_disk_close(&disk);
  }
}

TEST(CpcDisk, PcwDiskTakesItsLayoutFromTheFirstSector) {
  std::string image = make_image(run_of(0x01, 9), 40, 1);
  // The boot sector of track 0: one reserved track, two directory blocks.
  image[256 + 256 + 5] = 1;
  image[256 + 256 + 7] = 2;
  cpc_disk* disk = cpc_test::parse(image);
  ASSERT_NE(nullptr, disk);
  EXPECT_EQ(CPC_FORMAT_PCW, disk->format);
  EXPECT_EQ(1, disk->system_tracks);
  EXPECT_EQ(2, disk->dir_blocks);
  EXPECT_EQ(4u, disk->system_blocks);
  // Data block 0 (disk block 4) starts exactly at the second track.
  unsigned char marker[4] = {1, 2, 3, 4};
  EXPECT_EQ(4u, cpc_block_write(disk, 4, marker, 4));
  EXPECT_EQ(0, memcmp(disk->track_table[1].slots[0], marker, 4));
  cpc_disk_close(&disk);
}

TEST(CpcDisk, StandardDataImageAndItsExtendedCopy) {
  std::string image = make_image(run_of(0xC1, 9), 40, 1, false);
  ASSERT_EQ(194816u, image.size());
  cpc_disk* disk = cpc_test::parse(image);
  ASSERT_NE(nullptr, disk);
  char text[64];
  cpc_subtype_text(disk, text, sizeof text);
  EXPECT_STREQ("dsk - std", text);
  EXPECT_EQ(0u, disk->system_blocks);
  Fs fs(disk);
  std::string saved = fs.save();
  ASSERT_EQ(image.size(), saved.size());
  EXPECT_EQ(0, memcmp(saved.data(), "EXTENDED CPC DSK File\r\nDisk-Info\r\n", 34));
  EXPECT_EQ(std::string("tavrin"), saved.substr(0x22, 6));
  EXPECT_EQ(0x13, saved[0x34 + 39]);
  // The track blocks are those of the file but for the data lengths, now
  // filled in (512 for every sector).
  for (int t = 0; t < 40; ++t)
    for (int s = 0; s < 9; ++s) {
      size_t at = 256 + t * 0x1300 + 0x18 + 8 * s + 6;
      EXPECT_EQ('\x00', saved[at]);
      EXPECT_EQ('\x02', saved[at + 1]);
      saved[at + 1] = 0;
    }
  EXPECT_EQ(image.substr(256), saved.substr(256));
}

TEST(CpcDisk, TrailingEmptyEntriesLowerTheTrackCount) {
  std::string image = make_image(run_of(0xC1, 9), 42, 1);
  image[0x34 + 40] = image[0x34 + 41] = 0;
  image.resize(image.size() - 2 * 0x1300);
  cpc_disk* disk = cpc_test::parse(image);
  ASSERT_NE(nullptr, disk);
  EXPECT_EQ(40, disk->tracks);
  cpc_disk_close(&disk);
  // Two sides: a cylinder counts while either of its sides is there.
  image = make_image(run_of(0x21, 9), 80, 2);
  image[0x34 + 159] = 0;
  image.resize(image.size() - 0x1300);
  disk = cpc_test::parse(image);
  ASSERT_NE(nullptr, disk);
  EXPECT_EQ(80, disk->tracks);
  cpc_disk_close(&disk);
}

TEST(CpcDisk, BlocksRunOnToTheOtherSideAndPartSectorsAreFilled) {
  cpc_disk* disk = cpc_disk_create(nullptr, nullptr, CPC_KIND_ROMDOS_D1, 0);
  ASSERT_NE(nullptr, disk);
  // Block 2 starts 512 bytes before the end of track 0 side 0 and goes on
  // on track 0 side 1.
  std::string data = cpc_test::pattern(2048);
  EXPECT_EQ(2048u, cpc_block_write(disk, 2, data.data(), data.size()));
  const cpc_track& side0 = disk->track_table[0];
  const cpc_track& side1 = disk->track_table[1];
  EXPECT_EQ(1, side1.info[0x11]);
  EXPECT_EQ(0, memcmp(side0.slots[8], data.data(), 512));
  EXPECT_EQ(0, memcmp(side1.slots[0], data.data() + 512, 512));
  EXPECT_EQ(0, memcmp(side1.slots[2], data.data() + 1536, 512));
  std::string back(2048, '\0');
  EXPECT_EQ(2048u, cpc_block_read(disk, 2, &back[0], back.size()));
  EXPECT_EQ(data, back);

  // 100 bytes into a 512-byte sector leave 412 bytes of 0x1A behind them.
  EXPECT_EQ(100u, cpc_block_write(disk, 5, data.data(), 100));
  // Block 5 begins 1,024 bytes into track 1 side 0: its third sector.
  const unsigned char* sector = disk->track_table[2].slots[2];
  EXPECT_EQ(0, memcmp(sector, data.data(), 100));
  EXPECT_EQ(
      std::string(412, '\x1A') == std::string(reinterpret_cast<const char*>(sector) + 100, 412),
      true);
  EXPECT_EQ(0xE5, sector[512]) << "the block's next sector keeps its bytes";
  // Past the surface nothing moves.
  EXPECT_EQ(0u, cpc_block_read(disk, cpc_whole_disk_blocks(disk), &back[0], 2048));
  EXPECT_EQ(0u, cpc_block_write(disk, cpc_whole_disk_blocks(disk), data.data(), 2048));
  cpc_disk_close(&disk);
}

TEST(CpcDisk, NewDisksHaveTheirKindsGeometry) {
  struct Case {
    int kind, tracks;
    const char* text;
    uint32_t system_blocks;
    size_t saved_size;
  } cases[] = {
      {CPC_KIND_DATA, 0, "Data/40/SS", 0, 256 + 40 * 4864},
      {CPC_KIND_DATA, 42, "Data/42/SS", 0, 256 + 42 * 4864},
      {CPC_KIND_SYSTEM, 0, "System/40/SS", 9, 256 + 40 * 4864},
      {CPC_KIND_ROMDOS_D1, 0, "ROMDOS D1/80/DS", 0, 256 + 160 * 4864},
  };
  for (const Case& c : cases) {
    Fs fs(cpc_disk_create(nullptr, nullptr, c.kind, c.tracks));
    ASSERT_NE(nullptr, fs.fs);
    char text[64];
    cpc_format_text(fs.fs->disk, text, sizeof text);
    EXPECT_STREQ(c.text, text);
    EXPECT_EQ(c.system_blocks, fs.fs->disk->system_blocks);
    EXPECT_EQ(0, fs.fs->disk->from_file);
    std::string saved = fs.save();
    EXPECT_EQ(c.saved_size, saved.size()) << c.text;
    cpc_disk* again = cpc_test::parse(saved);
    ASSERT_NE(nullptr, again);
    cpc_format_text(again, text, sizeof text);
    EXPECT_STREQ(c.text, text);
    cpc_disk_close(&again);
  }
  EXPECT_EQ(nullptr, cpc_disk_create(nullptr, nullptr, 1, 0));
}

TEST(CpcDisk, SectorSizesFollowTheSizeCode) {
  for (unsigned code = 0; code <= 6; ++code) EXPECT_EQ(128u << code, cpc_sector_size(code));
  EXPECT_EQ(0u, cpc_sector_size(7));
  EXPECT_EQ(0u, cpc_sector_size(255));
  // Five sectors of 1,024 bytes (size code 3) per track: block 7 is the
  // third sector of track 1.
  cpc_disk* disk = cpc_test::parse(make_image(run_of(0xC1, 5), 40, 1, false, 3));
  ASSERT_NE(nullptr, disk);
  EXPECT_EQ(1024u, disk->sector_size);
  EXPECT_EQ(200u, cpc_whole_disk_blocks(disk));
  std::string data = cpc_test::pattern(1024, 3);
  EXPECT_EQ(1024u, cpc_block_write(disk, 7, data.data(), data.size()));
  EXPECT_EQ(0, memcmp(disk->image + 256 + (256 + 5 * 1024) + 256 + 2 * 1024, data.data(), 1024));
  cpc_disk_close(&disk);
}

// Every crafted image either is refused or opens and can be listed, read,
// written to and saved without a read or write outside its buffers (the
// sanitizers watch); what each gives is checked too.
TEST(CpcDisk, CraftedImagesAreRefusedOrReadWithinTheirBounds) {
  pvx_test::TempDir dir;
  ASSERT_NO_FATAL_FAILURE(cpc_test::make_fixtures("hostile_images.py", dir.path()));
  struct Case {
    const char* name;
    bool opens;
    const char* listing;
    bool read_only;
  } cases[] = {
      {"sound.dsk", true, "HELLO.TXT", false},
      {"truncated_header.dsk", false, "", false},
      {"bad_signature.dsk", false, "", false},
      {"tracks_81.dsk", false, "", false},
      {"sides_3.dsk", false, "", false},
      // The directory's fourth sector lies past the end: nothing may be
      // allocated then, but what can be read is listed.
      {"sector_past_eof.dsk", true, "HELLO.TXT", true},
      {"sectors_40.dsk", true, "", false},
      {"first_track_no_sectors.dsk", true, "", false},
      {"first_track_size_0.dsk", true, "", false},
      {"size_code_255.dsk", true, "", false},
      {"sectors_1024.dsk", true, "", false},
      {"data_length_65535.dsk", true, "", true},
      {"track_size_16.dsk", true, "", false},
      {"bad_entries.dsk", true, "HELLO.TXT FARAWAY.BIN SPLIT.BIN ______ET.CPW ________.__", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string bytes = pvx_test::read_file(dir.file(c.name));
    Fs fs(bytes);
    ASSERT_EQ(c.opens, fs.fs != nullptr);
    if (!fs.fs) continue;
    EXPECT_EQ(c.listing, fs.listing().substr(0, strlen(c.listing)));
    EXPECT_EQ(c.read_only, fs.fs->read_only != 0);
    for (const cpm_file& f : fs.fs->files) {
      char name[32];
      cpm_listing_name(&f, name, sizeof name);
      std::string data = fs.read(name);
      EXPECT_LE(data.size(), f.size) << name;
    }
    if (fs.write("NEW.BIN", cpc_test::pattern(5000))) {
      EXPECT_TRUE(cpc_test::pattern(5000) == fs.read("NEW.BIN"));
    }
    std::string saved = fs.save();
    // An image without a single readable track saves as a bare header.
    if (fs.fs->disk->sectors_per_track == 0 && saved.size() == 256) continue;
    Fs again(saved);
    ASSERT_NE(nullptr, again.fs);
    EXPECT_EQ(fs.listing(), again.listing());
  }
}

TEST(CpcDisk, EntriesThatNoFileMayHaveKeepTheirBlocksButAreNotListed) {
  pvx_test::TempDir dir;
  ASSERT_NO_FATAL_FAILURE(cpc_test::make_fixtures("hostile_images.py", dir.path()));
  Fs fs(pvx_test::read_file(dir.file("bad_entries.dsk")));
  ASSERT_NE(nullptr, fs.fs);
  EXPECT_EQ(nullptr, fs.file("USER16.TXT"));
  EXPECT_EQ(nullptr, fs.file("BIGEXT.BIN"));
  // Blocks named by the user-16 entry and by the entry with an impossible
  // extent stay taken; a pointer past the disk marks nothing and reads
  // nothing.
  EXPECT_TRUE(fs.fs->map[3]);
  EXPECT_TRUE(fs.fs->map[5]);
  EXPECT_EQ("", fs.read("FARAWAY.BIN"));
  // Its extents are read in their order: extent 0 first, then extent 1.
  const cpm_file* split = fs.file("SPLIT.BIN");
  ASSERT_NE(nullptr, split);
  EXPECT_EQ((128u + 8u) * 128u, split->size);
  ASSERT_EQ(2u, split->entries.size());
  EXPECT_EQ(0, split->entries[0][12]);
  // The names from the directory stay as they were in the image.
  std::string saved = fs.save();
  EXPECT_EQ(std::string("../../ETCPW"), saved.substr(256 + 256 + 7 * 32 + 1, 11));
}

}  // namespace
