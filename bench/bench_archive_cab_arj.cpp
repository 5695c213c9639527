// Lists and extracts a cabinet of 5,000 members against cabextract, and an
// ARJ archive of 5,000 members against arj, in the same run, the sides
// taking turns; prints the ratios (target <= 1.2 each; see bench_util.h for
// the starts of both sides).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "archive/arj_read.h"
#include "archive/cab_read.h"
#include "bench/bench_util.h"
#include "filesystem/vfs.h"
#include "platform/fsname.h"

using pvx_bench::now_ms;
using pvx_bench::run_quiet;

namespace {

// Every archive must list exactly this many members: cab_ours and arj_ours fail on any other
// count, so a partial listing cannot pass as a fast one.
constexpr int kMembers = 5000;
constexpr int kFolders = 50;
constexpr int kRounds = 3;

// Makes a single write call and treats a short count as failure. close stands first in the return
// expression so that the descriptor is released even when the write failed.
bool write_all(const std::string& path, const std::string& bytes) {
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  bool ok = write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
  return close(fd) == 0 && ok;
}

// 5,000 text files of 200 bytes to 8 KiB in 50 folders, listed in `list`.
bool make_tree(const std::string& root, std::vector<std::string>* list) {
  // The fixed seed gives the same sizes and texts on every run, so figures from different runs
  // come from the same input.
  std::mt19937 rng(7);
  static const char* words[] = {"cabinet ", "archive ", "member ", "folder\n", "data ", "pane "};
  if (mkdir(root.c_str(), 0755) != 0) return false;
  for (int d = 0; d < kFolders; ++d)
    if (mkdir((root + "/d" + std::to_string(d)).c_str(), 0755) != 0) return false;
  for (int i = 0; i < kMembers; ++i) {
    // Files are dealt round the folders: i = 57 becomes d7/f57.txt. The running number keeps the
    // names unique.
    std::string name = "d" + std::to_string(i % kFolders) + "/f" + std::to_string(i) + ".txt";
    std::string text;
    // The target is 200 to 8,199 bytes. Whole words are appended until it is reached, so a text
    // can overshoot by up to 7 bytes.
    const size_t size = 200 + rng() % 8000;
    while (text.size() < size) text += words[rng() % 6];
    if (!write_all(root + "/" + name, text)) return false;
    list->push_back(name);
  }
  return true;
}

// Makes each parent of path but not its last component: /w/out/d7/f57.txt gives /w, /w/out and
// /w/out/d7. The search starts at 1 to skip the leading slash, and a directory that already exists
// is fine, since many members share one.
bool make_dirs_for(const std::string& path) {
  for (size_t at = path.find('/', 1); at != std::string::npos; at = path.find('/', at + 1)) {
    const std::string dir = path.substr(0, at);
    if (mkdir(dir.c_str(), 0755) != 0 && errno != EEXIST) return false;
  }
  return true;
}

// Target of cab_extract's callback, with the sink passed as user. put returns 1 when the whole
// block was written and 0 on a short or failed write.
struct file_sink {
  int fd;
  static int put(void* user, const void* data, size_t count) {
    return write(static_cast<file_sink*>(user)->fd, data, count) == static_cast<ssize_t>(count);
  }
};

// With -f a missing path is no error, so main can clear the output directory before the first
// round has made it.
bool remove_tree(const std::string& path) {
  const char* argv[] = {"rm", "-rf", path.c_str(), nullptr};
  return run_quiet(argv);
}

// Lists every member (as the pane does) and extracts it below out.
bool cab_ours(const std::string& cab_path, const std::string& out, double* list_ms) {
  // Taken before fopen, so the list time includes opening the archive.
  const double t0 = now_ms();
  FILE* f = fopen(cab_path.c_str(), "rb");
  if (!f) return false;
  vfs_io_callbacks table;
  vfs_stdio_fill_callbacks(&table);
  cab_archive* cab = cab_open_stream(f, &table);
  bool ok = cab != nullptr;
  std::vector<std::string> names;
  static vfs_entry entry;
  // Testing ok first keeps cab_count from being called when the open failed. Names are pushed in
  // index order, which lets the second loop use i for both the name and the member.
  for (size_t i = 0; ok && i < cab_count(cab); ++i) {
    ok = cab_member_entry(cab, i, &entry) == 0;
    std::string name = pvx_name_to_native(entry.name);
    // make_dirs_for splits on '/' only, so backslash separators have to be turned first.
    std::replace(name.begin(), name.end(), '\\', '/');
    names.push_back(name);
  }
  *list_ms = now_ms() - t0;
  for (size_t i = 0; ok && i < names.size(); ++i) {
    const std::string target = out + "/" + names[i];
    ok = make_dirs_for(target);
    // The open is tried even when make_dirs_for failed. The checks below then skip the extraction,
    // still close whatever was opened, and never turn a false ok back to true.
    file_sink sink{open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644)};
    ok = ok && sink.fd >= 0 && cab_extract(cab, i, file_sink::put, &sink) == 0;
    if (sink.fd >= 0) ok = close(sink.fd) == 0 && ok;
  }
  // The archive reads through f, so it is closed before the stream.
  cab_close(&cab);
  fclose(f);
  return ok && names.size() == kMembers;
}

// Lists through the find callbacks, noting each member's position, then goes back to those
// positions to extract.
bool arj_ours(const std::string& arj_path, const std::string& out, double* list_ms) {
  const double t0 = now_ms();
  FILE* f = fopen(arj_path.c_str(), "rb");
  if (!f) return false;
  vfs_io_callbacks table;
  vfs_stdio_fill_callbacks(&table);
  arj_reader* reader = arj_open_stream(f, &table, nullptr, nullptr);
  bool ok = reader != nullptr;
  std::vector<std::pair<std::string, int64_t>> members;
  if (ok) {
    vfs_find_callbacks cb;
    arj_list_callbacks_init(reader, &cb);
    void* handle = cb.first(&cb, nullptr);
    static vfs_entry entry;
    // Any nonzero result ends the loop, whether end or error; the count check at the return
    // catches a listing that stopped early. The position is read while its entry is still the
    // current one.
    while (handle && cb.next(handle, &entry) == 0)
      members.emplace_back(pvx_name_to_native(entry.name), arj_current_position(reader));
    if (handle) cb.close(&handle);
  }
  *list_ms = now_ms() - t0;
  std::vector<char> buffer(64 * 1024);
  for (size_t i = 0; ok && i < members.size(); ++i) {
    const std::string target = out + "/" + members[i].first;
    ok = make_dirs_for(target);
    arj_member* m = arj_member_open_at(reader, members[i].second);
    int fd = open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    ok = ok && m && fd >= 0;
    size_t got;
    // A read of 0 can mean the end or an error, hence the arj_member_error test after the loop. A
    // short write clears ok and stops it too.
    while (ok && (got = arj_member_read(m, buffer.data(), buffer.size())) > 0)
      ok = write(fd, buffer.data(), got) == static_cast<ssize_t>(got);
    ok = ok && !arj_member_error(m);
    if (fd >= 0) ok = close(fd) == 0 && ok;
    arj_member_close(&m);
  }
  arj_close(&reader);
  fclose(f);
  return ok && members.size() == kMembers;
}

// Best times over the rounds, in milliseconds. The huge start values lose to the first
// measurement. Each field keeps its own minimum, so the list and total figures may come from
// different rounds.
struct timing {
  double ours_list = 1e18, ours_all = 1e18, theirs_list = 1e18, theirs_all = 1e18;
};

// The peer runs twice (a listing, then an extraction): its figures carry
// one start and two, and so do ours.
void report(const char* what, const char* tool, const char* flag, const timing& t,
            const char* differs) {
  const double start = pvx_bench::peer_start_ms(tool, flag);
  const std::string members = std::string(what) + " of " + std::to_string(kMembers) + " members";
  pvx_bench::print_comparison("bench_archive_cab_arj", members + ", list", t.ours_list, tool,
                              t.theirs_list, start, differs);
  // One start is added because our side lists and extracts in one process: 100 ms with a start of
  // 5 ms is reported as 105.
  pvx_bench::print_comparison("bench_archive_cab_arj", members + ", list and extract",
                              t.ours_all + start, tool, t.theirs_all, start, nullptr, 1.2);
}

}  // namespace

int main(int argc, char** argv) {
  // Tested before the work directory, so a start-only run needs no such argument.
  if (pvx_bench::start_only(argc, argv)) return 0;
  if (!pvx_bench::has_workdir(argc, argv)) return 2;
  const std::string work = std::string(argv[1]) + "/cab_arj";
  // A run that failed early leaves its tree behind, and the mkdir below would fail on it.
  remove_tree(work);
  if (mkdir(work.c_str(), 0755) != 0) return 1;
  std::vector<std::string> names;
  if (!make_tree(work + "/src", &names)) return 1;

  // The archives, made by the standard tools from the same tree.
  const std::string cab = work + "/b.cab", arj = work + "/b.arj";
  {
    std::vector<const char*> gcab = {"sh", "-c", nullptr, nullptr};
    const std::string line = "cd '" + work + "/src' && gcab -cz ../b.cab d*/*.txt";
    gcab[2] = line.c_str();
    // The quotes keep the shell from expanding the star, so arj matches it itself.
    const std::string arj_line = "cd '" + work + "/src' && arj a -r -m1 -y ../b.arj '*' >/dev/null";
    const char* arj_argv[] = {"sh", "-c", arj_line.c_str(), nullptr};
    if (!run_quiet(gcab.data()) || !run_quiet(arj_argv)) {
      fprintf(stderr, "gcab or arj failed\n");
      return 1;
    }
  }
  const std::string out = work + "/out";
  timing c, a;
  for (int round = 0; round < kRounds; ++round) {
    double list_ms = 0, t0;
    // Cabinet: ours, then cabextract listing and extracting.
    remove_tree(out);
    // The clock starts after the old output is gone, so its removal is not timed. list_ms is
    // measured inside this same span.
    t0 = now_ms();
    if (!cab_ours(cab, out, &list_ms)) return 1;
    c.ours_all = std::min(c.ours_all, now_ms() - t0);
    c.ours_list = std::min(c.ours_list, list_ms);
    remove_tree(out);
    const char* cab_list[] = {"cabextract", "-q", "-l", cab.c_str(), nullptr};
    const char* cab_x[] = {"cabextract", "-q", "-d", out.c_str(), cab.c_str(), nullptr};
    t0 = now_ms();
    if (!run_quiet(cab_list)) return 1;
    // Read partway without resetting t0, so the total below covers both runs: a listing done at 40
    // ms and an extraction done at 300 ms give 40 and 300.
    const double listed = now_ms() - t0;
    if (!run_quiet(cab_x)) return 1;
    c.theirs_all = std::min(c.theirs_all, now_ms() - t0);
    c.theirs_list = std::min(c.theirs_list, listed);

    // ARJ: ours, then arj listing and extracting.
    remove_tree(out);
    t0 = now_ms();
    if (!arj_ours(arj, out, &list_ms)) return 1;
    a.ours_all = std::min(a.ours_all, now_ms() - t0);
    a.ours_list = std::min(a.ours_list, list_ms);
    remove_tree(out);
    // Made before the clock starts. cabextract, by contrast, is given a path that does not exist
    // yet, and our side makes its directories while timed.
    if (mkdir(out.c_str(), 0755) != 0) return 1;
    const std::string target = out + "/";
    const char* arj_list[] = {"arj", "l", arj.c_str(), nullptr};
    const char* arj_x[] = {"arj", "x", "-y", arj.c_str(), target.c_str(), nullptr};
    t0 = now_ms();
    if (!run_quiet(arj_list)) return 1;
    const double arj_listed = now_ms() - t0;
    if (!run_quiet(arj_x)) return 1;
    a.theirs_all = std::min(a.theirs_all, now_ms() - t0);
    a.theirs_list = std::min(a.theirs_list, arj_listed);
  }
  pvx_bench::note_own_start("bench_archive_cab_arj");
  report("CAB", "cabextract", "--version", c,
         "both check the data's checksums; cabextract also sets each file's time, ours does not "
         "here");
  report("ARJ", "arj", "-i", a,
         "both check each member's CRC; arj also sets each file's time, ours does not here");
  // Reached only when every round succeeded.
  remove_tree(work);
  return 0;
}
