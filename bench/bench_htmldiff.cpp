// The comparison page of two text files of 100,000 lines each, 1 % of the
// lines changed here and there: read, compared and written as the page by
// the line diff, against diff -u writing its unified answer for the same
// two files in the same run, the two sides taking turns. The page's size is
// printed beside.
#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <string>

#include <wx/init.h>
#include <wx/wfstream.h>

#include "bench/bench_util.h"
#include "formats/htmldiff.h"

using pvx_bench::now_ms;

namespace {

constexpr int kLines = 100000;
constexpr int kRounds = 3;

// Lines of program-like text; the second file changes every hundredth line,
// at a place that wanders, so that the changes are spread over the file.
bool MakeFiles(const std::string& first, const std::string& second) {
  std::ofstream a(first), b(second);
  uint32_t x = 2463534242u;
  for (int i = 0; i < kLines; ++i) {
    x ^= x << 13, x ^= x >> 17, x ^= x << 5;
    const std::string line = "    value_" + std::to_string(i) + " = compute(" +
                             std::to_string(x % 100000) + ", \"text of line\");";
    a << line << "\n";
    if (i % 100 == static_cast<int>(x % 100) % 50)
      b << line << " // changed\n";
    else
      b << line << "\n";
  }
  return a.good() && b.good();
}

// The page written by the program's comparison; its size, -1 on failure.
long long ComparePage(const std::string& first, const std::string& second,
                      const std::string& page) {
  wxFileInputStream a(first), b(second);
  wxFileOutputStream out(page);
  if (!a.IsOk() || !b.IsOk() || !out.IsOk()) return -1;
  if (CompareFilesToHtml(a, b, first, second, out) <= 0 || !out.Close()) return -1;
  struct stat s;
  return stat(page.c_str(), &s) == 0 ? static_cast<long long>(s.st_size) : -1;
}

}  // namespace

int main(int argc, char** argv) {
  if (pvx_bench::start_only(argc, argv)) return 0;
  if (!pvx_bench::has_workdir(argc, argv)) return 2;
  wxInitializer toolkit;
  const std::string dir = argv[1];
  const std::string first = dir + "/diff-old.txt", second = dir + "/diff-new.txt";
  const std::string page = dir + "/diff.html", unified = dir + "/diff.out";
  if (!MakeFiles(first, second)) {
    perror("creating the files");
    return 1;
  }
  pvx_bench::note_own_start("bench_htmldiff");
  const double peer_start = pvx_bench::peer_start_ms("diff");
  // diff writes its answer to a file, as the page is written to one.
  const std::string command = "diff -u '" + first + "' '" + second + "' > '" + unified + "'";
  const char* peer[] = {"sh", "-c", command.c_str(), nullptr};
  double ours = 1e18, theirs = 1e18;
  long long size = -1;
  for (int round = 0; round < kRounds; ++round) {
    double t0 = now_ms();
    size = ComparePage(first, second, page);
    ours = std::min(ours, now_ms() - t0);
    if (size < 0) {
      fprintf(stderr, "bench_htmldiff: the page was not written\n");
      return 1;
    }
    t0 = now_ms();
    pvx_bench::run_any(peer);
    theirs = std::min(theirs, now_ms() - t0);
  }
  struct stat s;
  const long long unifiedSize = stat(unified.c_str(), &s) == 0 ? s.st_size : -1;
  pvx_bench::print_comparison(
      "bench_htmldiff", "two files of 100,000 lines, 1 % changed", ours, "diff -u", theirs,
      peer_start,
      "the page holds both files whole side by side, escaped, with line numbers; diff -u writes "
      "only the changes with three lines around each",
      3);
  printf("bench_htmldiff: the page is %lld bytes, diff -u's answer %lld bytes\n", size,
         unifiedSize);
  return 0;
}
