// Feeds arbitrary bytes to the ISO 9660 reader as an image: open, list with
// the boot folder, info text, and read every member (at most 64 KiB each).
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "archive/iso_image.h"
#include "filesystem/vfs_io.h"
#include "filesystem/vfs_path.h"

// Runs the same input through the reader twice, with prefer_joliet 0 and then 1, over one shared
// stream; a refusal in one pass still lets the other run.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vfs_membuf buffer{};
  buffer.size = size;
  buffer.data = const_cast<unsigned char*>(data);
  vfs_io_callbacks io;
  vfs_membuf_fill_callbacks(&io);
  vfs_membuf_stream* stream = vfs_membuf_open(&buffer);
  if (!stream) return 0;
  for (int prefer_joliet = 0; prefer_joliet < 2; ++prefer_joliet) {
    iso_image* image = iso_image_open(stream, &io, prefer_joliet);
    if (!image) continue;
    wchar_t** info = iso_image_info_text(image);
    vfs_free_string_array(&info);
    size_t count = 0;
    iso_entries(image, &count);
    vfs_io_callbacks member;
    iso_file_callbacks_init(image, &member);
    static unsigned char chunk[8192];
    for (size_t i = 0; i < count; ++i) {
      iso_file_state* f = iso_file_open_entry(image, static_cast<int32_t>(i));
      if (!f) continue;
      size_t total = 0, got;
      // The total is tested before each read, so eight full chunks reach 65536 and stop, while
      // short reads can end up to 8191 bytes above it.
      while (total < 65536 && (got = member.read(member.opaque, f, chunk, sizeof chunk)) > 0)
        total += got;
      // Wherever the loop stopped, this aims at the last byte; for an empty member the target lies
      // before the start.
      member.seek(member.opaque, f, -1, SEEK_END);
      member.read(member.opaque, f, chunk, 1);
      member.close(member.opaque, f);
    }
    iso_find(image, L"boot.images/no_emul.00");
    iso_image_close(&image);
  }
  // Closed only after both passes, since each image was opened on this stream.
  io.close(nullptr, stream);
  return 0;
}
