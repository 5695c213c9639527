// El Torito boot catalogues: the bootable entries of a session, shown as the
// files of a folder "boot.images" at the end of the root folder.
#include <cstdio>

#include "archive/iso_internal.h"

namespace {

bool read_catalog(iso_image* image, uint64_t position, void* out, size_t count) {
  return iso_read_at(image, position, out, count) != 0;
}

// The validation entry: header id 1, key bytes 0x55 0xAA, and its sixteen
// little-endian words add up to 0.
bool valid_validation_entry(const unsigned char* v) {
  if (v[0] != 1 || v[30] != 0x55 || v[31] != 0xAA) return false;
  uint16_t sum = 0;
  for (size_t i = 0; i < ISO_BOOT_ENTRY; i += 2) {
    uint16_t word = 0;
    vfs_get_u16le(v, ISO_BOOT_ENTRY, i, &word);
    sum = uint16_t(sum + word);
  }
  return sum == 0;
}

// Size in bytes of a hard-disk image: the end of the first partition of its
// master boot record, else its sector count.
uint64_t hard_disk_size(iso_image* image, const unsigned char* entry) {
  unsigned char mbr[512];
  uint16_t sectors = 0, signature = 0;
  uint32_t load = 0, first = 0, count = 0;
  vfs_get_u16le(entry, ISO_BOOT_ENTRY, 6, &sectors);
  vfs_get_u32le(entry, ISO_BOOT_ENTRY, 8, &load);
  const uint64_t counted = uint64_t(sectors) * 512;
  if (!iso_read_at(image, iso_sector_position(image, load), mbr, sizeof mbr) ||
      vfs_get_u16le(mbr, sizeof mbr, 510, &signature) != 0 || signature != 0xAA55 ||
      vfs_get_u32le(mbr, sizeof mbr, 454, &first) != 0 ||
      vfs_get_u32le(mbr, sizeof mbr, 458, &count) != 0)
    return counted;
  return (uint64_t(first) + count) * 512;
}

}  // namespace

void iso_read_boot_catalog(iso_image* image, iso_descriptor_set* set) {
  set->boot.clear();
  unsigned char record[ISO_SECTOR];
  if (!iso_read_at(image, iso_sector_position(image, uint64_t(set->first_sector) + 1), record,
                   sizeof record))
    return;
  if (record[0] != 0 || memcmp(record + 1, "CD001", 5) != 0 || record[6] != 1 ||
      memcmp(record + 7, "EL TORITO SPECIFICATION\0", 24) != 0)
    return;
  uint32_t catalog_sector = 0;
  vfs_get_u32le(record, sizeof record, 71, &catalog_sector);
  const uint64_t catalog = iso_sector_position(image, catalog_sector);
  unsigned char head[96];
  if (!read_catalog(image, catalog, head, sizeof head) || !valid_validation_entry(head)) return;
  std::vector<unsigned char> entries;
  if (head[32] == 0x88) entries.insert(entries.end(), head + 32, head + 64);
  // The first section's entries; one that cannot be read voids the section.
  uint16_t count = 0;
  vfs_get_u16le(head, sizeof head, 64 + 2, &count);
  std::vector<unsigned char> section(size_t(count) * ISO_BOOT_ENTRY);
  if (count && read_catalog(image, catalog + 96, section.data(), section.size())) {
    for (size_t i = 0; i < count; ++i) {
      const unsigned char* e = section.data() + i * ISO_BOOT_ENTRY;
      if (e[0] == 0x88) entries.insert(entries.end(), e, e + ISO_BOOT_ENTRY);
    }
  }
  set->boot = std::move(entries);
}

void iso_add_boot_images(iso_image* image, const iso_descriptor_set* set, int32_t last) {
  static const wchar_t kFolder[] = L"boot.images";
  int32_t folder = iso_append_entry(image, kFolder, wcslen(kFolder), -1);
  if (folder < 0) return;
  if (last >= 0) image->entries[size_t(last)].next_sibling = folder;
  image->entries[size_t(folder)].attrib = VFS_ATTR_DIRECTORY;
  uint16_t block_size = 0;
  vfs_get_u16le(set->descriptor, ISO_SECTOR, 128, &block_size);
  int32_t previous = -1;
  for (size_t k = 0; k < set->boot_count(); ++k) {
    const unsigned char* e = set->boot.data() + k * ISO_BOOT_ENTRY;
    wchar_t name[32];
    const unsigned digits = unsigned(k % 100);
    uint16_t sectors = 0;
    uint32_t load = 0;
    vfs_get_u16le(e, ISO_BOOT_ENTRY, 6, &sectors);
    vfs_get_u32le(e, ISO_BOOT_ENTRY, 8, &load);
    uint64_t size = uint64_t(sectors) * 512;
    switch (e[1]) {
      case 0: swprintf(name, 32, L"no_emul.%02u", digits); break;
      case 1: swprintf(name, 32, L"floppy_1.20.%02u", digits), size = 1228800; break;
      case 2: swprintf(name, 32, L"floppy_1.44.%02u", digits), size = 1474560; break;
      case 3: swprintf(name, 32, L"floppy_2.88.%02u", digits), size = 2949120; break;
      case 4:
        swprintf(name, 32, L"harddisk.%02u", digits);
        size = hard_disk_size(image, e);
        break;
      // Media kinds the catalogue format does not define keep their number.
      default: swprintf(name, 32, L"media_%u.%02u", unsigned(e[1]), digits); break;
    }
    int32_t index = iso_append_entry(image, name, wcslen(name), folder);
    if (index < 0) return;
    iso_entry& f = image->entries[size_t(index)];
    f.sector = load;
    f.block_size = block_size;
    f.size = f.stored = size;
    if (previous >= 0)
      image->entries[size_t(previous)].next_sibling = index;
    else
      image->entries[size_t(folder)].first_child = index;
    previous = index;
  }
}
