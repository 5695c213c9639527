// Reads a full CPC Data disk image (64 files, every block used): our
// container and CP/M file system load it, list it and copy every file out to
// disk files, against cpmtools' cpmcp copying the same files out of the same
// image.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "archive/cpm_fs.h"
#include "bench/bench_util.h"
#include "filesystem/vfs_io.h"

using pvx_bench::now_ms;
using pvx_bench::run_quiet;

namespace {

constexpr int kFiles = 64;
constexpr int kRounds = 20;

// Builds the image in memory through our own CP/M layer and saves it to `path`. Both sides later
// read this one file, so neither is timed on data of its own.
bool make_image(const std::string& path) {
  cpm_fs* fs = cpm_fs_open(cpc_disk_create(nullptr, nullptr, CPC_KIND_DATA, 0));
  if (!fs) return false;
  uint64_t capacity;
  cpm_space(fs, &capacity);
  // Every file gets the same share of the data area, in whole blocks.
  size_t each = capacity / kFiles / 1024 * 1024;
  std::vector<char> data(each);
  for (int i = 0; i < kFiles; ++i) {
    // The cast keeps the low byte. As `i` stays below 256, two files differ at every offset: byte
    // 0 is 0 in file 0 and 5 in file 5.
    for (size_t j = 0; j < each; ++j) data[j] = static_cast<char>(j * 31 + i);
    char name[16];
    // FILE07.BIN is 10 characters, which fits both CP/M's 8.3 names and the 16-byte buffer.
    snprintf(name, sizeof name, "FILE%02d.BIN", i);
    cpm_handle* h = cpm_file_open(fs, name, VFS_MODE_NEW, 0);
    if (!h || cpm_file_write(h, data.data(), data.size()) != data.size()) return false;
    cpm_file_close(&h);
  }
  FILE* out = fopen(path.c_str(), "wb");
  vfs_io_callbacks io;
  vfs_stdio_fill_callbacks(&io);
  bool ok = out && cpm_fs_save(fs, out, &io);
  // fclose stands before `ok` so that the stream is closed even after a failed save; its result
  // counts too, since buffered bytes may reach the disk only here.
  if (out) ok = fclose(out) == 0 && ok;
  cpm_fs_close(&fs);
  return ok;
}

// Loads the image and copies every file out; the bytes copied.
uint64_t copy_out_ours(const std::string& image, const std::string& folder) {
  FILE* in = fopen(image.c_str(), "rb");
  vfs_io_callbacks io;
  vfs_stdio_fill_callbacks(&io);
  cpm_fs* fs = in ? cpm_fs_read(in, &io) : nullptr;
  if (!fs) {
    // After a failed load the stream is still ours to close; after a good one cpm_fs_close hands
    // it back at the end.
    if (in) fclose(in);
    return 0;
  }
  uint64_t total = 0;
  std::vector<char> buffer(16384);
  std::vector<std::string> names;
  // The names are copied first, so the loop that opens handles does not walk the file system's own
  // list.
  for (const cpm_file& f : fs->files) names.push_back(f.name);
  for (const std::string& name : names) {
    cpm_handle* h = cpm_file_open(fs, name.c_str(), VFS_MODE_READ_EXISTING, 0);
    FILE* out = fopen((folder + "/" + name).c_str(), "wb");
    size_t n;
    // A file that cannot be opened on either side adds nothing to the total.
    while (h && out && (n = cpm_file_read(h, buffer.data(), buffer.size())) > 0) {
      fwrite(buffer.data(), 1, n, out);
      total += n;
    }
    if (out) fclose(out);
    cpm_file_close(&h);
  }
  fclose(static_cast<FILE*>(cpm_fs_close(&fs)));
  return total;
}

}  // namespace

int main(int argc, char** argv) {
  if (pvx_bench::start_only(argc, argv)) return 0;
  // Inside the folder scripts/bench.sh gives, else below /tmp.
  std::string folder_template = std::string(argc > 1 ? argv[1] : "/tmp") + "/cpc.XXXXXX";
  // mkdtemp replaces the six X's in place, so it needs the writable string; the paths are built
  // only afterwards.
  if (!mkdtemp(&folder_template[0])) return 1;
  const std::string folder = folder_template;
  const std::string image = folder + "/data.dsk", ours = folder + "/ours",
                    theirs = folder + "/theirs";
  mkdir(ours.c_str(), 0755);
  mkdir(theirs.c_str(), 0755);
  if (!make_image(image)) {
    fprintf(stderr, "could not make the image\n");
    return 1;
  }
  const char* const cpmcp[] = {"cpmcp",       "-f",  "cpcdata",      "-T",   "edsk",
                               image.c_str(), "0:*", theirs.c_str(), nullptr};
  // This run is outside the timing: it ends the benchmark early if the tool does not work.
  if (!run_quiet(cpmcp)) {
    fprintf(stderr, "cpmcp failed (is cpmtools installed?)\n");
    return 1;
  }
  pvx_bench::note_own_start("bench_archive_cpc");
  const double peer_start = pvx_bench::peer_start_ms("cpmcp", "-h");
  // Any real time is below 1e300, so the first round replaces it and the minimum of all rounds
  // remains.
  double ours_ms = 1e300, theirs_ms = 1e300;
  uint64_t bytes = 0;
  for (int round = 0; round < kRounds; ++round) {
    double start = now_ms();
    bytes = copy_out_ours(image, ours);
    ours_ms = std::min(ours_ms, now_ms() - start);
    start = now_ms();
    run_quiet(cpmcp);
    theirs_ms = std::min(theirs_ms, now_ms() - start);
  }
  pvx_bench::print_comparison(
      "bench_archive_cpc",
      "CPC image copy-out, " + std::to_string(kFiles) + " files, " + std::to_string(bytes) +
          " bytes",
      ours_ms, "cpmcp", theirs_ms, peer_start,
      "both load the image and write every file out; cpmcp also reads its disk definitions "
      "file at each start");
  std::string clean = "rm -rf '" + folder + "'";
  // `bytes` holds the last round's total; zero there, or a failed removal, makes the exit status
  // 1.
  return system(clean.c_str()) == 0 && bytes > 0 ? 0 : 1;
}
