// The text viewer on a 1 MiB and a 1 GiB text file: the time to the first
// painted screen (opening never reads the file whole, so the large file may
// take at most twice the small one), a search for a word at the end of the
// large file against `grep -c` on it, and the memory the viewer holds.
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>

#include <wx/app.h>
#include <wx/dcclient.h>
#include <wx/docview.h>
#include <wx/frame.h>
#include <wx/init.h>
#include <wx/log.h>
#include <wx/wfstream.h>

#include "bench/bench_util.h"
#include "bench/bench_wx.h"
#include "viewers/textsearch.h"
#include "viewers/textwindow.h"
#include "viewers/viewerdocs.h"

using pvx_bench::now_ms;
using pvx_bench::run_quiet;

namespace {

constexpr int kRounds = 9;

// A text file of about `bytes` bytes (whole lines) whose last line holds the
// word searched for; one left by an earlier run is used again.
bool make_text(const std::string& path, int64_t bytes) {
  const int64_t body = bytes - 64;
  struct stat s;
  if (stat(path.c_str(), &s) == 0 && s.st_size >= body - 4096 && s.st_size <= bytes) return true;
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  std::string block;
  for (int i = 0; block.size() < (1 << 20); ++i)
    block += "line " + std::to_string(i) + ": the quick brown fox jumps over the lazy dog\n";
  int64_t written = 0;
  while (written < body) {
    size_t n = static_cast<size_t>(std::min<int64_t>(int64_t(block.size()), body - written));
    const size_t lineEnd = block.rfind('\n', n - 1);
    if (lineEnd == std::string::npos) break;
    n = lineEnd + 1;
    out.write(block.data(), std::streamsize(n));
    written += int64_t(n);
  }
  out << "the last line holds the zebra\n";
  return bool(out);
}

// Opening and the first paint: the stream, the window onto it, one screen.
double open_and_paint(TextWindow* window, const std::string& path) {
  const double t0 = now_ms();
  std::unique_ptr<wxInputStream> stream(new wxFileInputStream(path));
  if (!window->LoadStream(stream, wxString::FromUTF8(path), nullptr)) return -1;
  // The screen is drawn here and now: a refresh would only ask the display
  // server for a paint that may come after the clock stopped.
  wxClientDC dc(window->GetCanvas());
  window->GetCanvas()->Draw(dc);
  return now_ms() - t0;
}

}  // namespace

int main(int argc, char** argv) {
  if (pvx_bench::start_only(argc, argv)) return 0;
  if (!pvx_bench::has_workdir(argc, argv)) return 2;
  if (!pvx_bench::ensure_display(argv)) return 1;
  const std::string small = std::string(argv[1]) + "/viewer-1mib.txt";
  const std::string large = std::string(argv[1]) + "/viewer-1gib.txt";
  if (!make_text(small, int64_t(1) << 20) || !make_text(large, int64_t(1) << 30)) {
    perror("creating the files");
    return 1;
  }

  if (!pvx_bench::start_toolkit(argv[0])) return 1;
  wxOrviskModule* module = pvx_bench::start_module();
  auto* manager = new wxDocManager;
  RegisterViewerDocTemplates(manager);

  wxFrame* frame = pvx_bench::new_frame(wxSize(1000, 800));
  auto* window = new TextWindow;
  if (!window->Create(frame, -1)) return 1;
  pvx_bench::show_filled(frame, window);

  open_and_paint(window, small);
  open_and_paint(window, large);
  double smallMs = 1e18, largeMs = 1e18;
  for (int round = 0; round < kRounds; ++round) {
    smallMs = std::min(smallMs, open_and_paint(window, small));
    largeMs = std::min(largeMs, open_and_paint(window, large));
  }
  printf("bench_viewer_text: first paint 1 MiB %.2f ms, 1 GiB %.2f ms (ratio %.2f, at most 2)\n",
         smallMs, largeMs, largeMs / std::max(smallMs, 0.001));

  // Search for the word at the end, against grep counting it.
  const char* grep_argv[] = {"grep", "-c", "zebra", large.c_str(), nullptr};
  run_quiet(grep_argv);
  double ours = 1e18, theirs = 1e18;
  int64_t found = -1;
  for (int round = 0; round < 3; ++round) {
    double t0 = now_ms();
    const TextMatch match = FindInText(*window->GetSource(), "zebra",
                                       TEXT_FIND_DOWN | TEXT_FIND_MATCH_CASE, 0, nullptr);
    ours = std::min(ours, now_ms() - t0);
    found = match.offset;
    t0 = now_ms();
    if (!run_quiet(grep_argv)) return 1;
    theirs = std::min(theirs, now_ms() - t0);
  }
  pvx_bench::note_own_start("bench_viewer_text");
  pvx_bench::print_comparison(
      "bench_viewer_text", "search to the end of 1 GiB (found at " + std::to_string(found) + ")",
      ours, "grep -c", theirs, pvx_bench::peer_start_ms("grep"),
      "grep -c reads the file and counts the matching lines; ours searches the viewer's source "
      "through its cache and stops at the first match (the last line)",
      2.0);
  printf("bench_viewer_text: viewer memory for the 1 GiB file: cache %zu KiB, process %ld KiB\n",
         window->GetSource()->GetCacheBytes() / 1024, pvx_bench::rss_kib());

  frame->Destroy();
  wxTheApp->ProcessPendingEvents();
  delete manager;
  delete module;
  wxEntryCleanup();
  return 0;
}
