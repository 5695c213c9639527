// Replace All in the source editor: a frequent word of a 10 MB text replaced in the editor
// (one undo step, on a shown window), against `sed -i` doing the same to a copy of the file,
// at most 3 times its time.
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include <wx/app.h>
#include <wx/frame.h>

#include "bench/bench_util.h"
#include "bench/bench_wx.h"
#include "srcedit/findreplacedata.h"
#include "srcedit/sourceeditor.h"

using pvx_bench::now_ms;
using pvx_bench::run_quiet;

namespace {

constexpr int kRounds = 3;

// About 10 MB of C-like lines over a small vocabulary: "the" is one word in ten, about
// 190,000 times in the file. One left by an earlier run is used again.
bool make_text(const std::string& path) {
  struct stat s;
  if (stat(path.c_str(), &s) == 0 && s.st_size >= 10000000) return true;
  static const char* const words[] = {"static", "int",   "the", "value", "return",
                                      "for",    "while", "x",   "count", "buffer"};
  std::string text;
  uint32_t x = 1;
  while (text.size() < 10000000) {
    for (int i = 0; i < 12; ++i) {
      x = x * 1103515245 + 12345;
      text += words[(x >> 16) % 10];
      text += ' ';
    }
    text += '\n';
  }
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  return bool(out);
}

std::string read_all(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

int main(int argc, char** argv) {
  if (!pvx_bench::has_workdir(argc, argv)) return 2;
  if (!pvx_bench::ensure_display(argv)) return 1;
  const std::string source = std::string(argv[1]) + "/editor-replace-10mb.c";
  const std::string copy = std::string(argv[1]) + "/editor-replace-copy.c";
  if (!make_text(source)) {
    perror("creating the file");
    return 1;
  }
  const std::string text = read_all(source);

  if (!pvx_bench::start_toolkit(argv[0])) return 1;
  wxFrame* frame = pvx_bench::new_frame(wxSize(1000, 800));
  auto* editor = new wxSourceEditor(frame, wxID_ANY);
  pvx_bench::show_filled(frame, editor);

  const int flags = SREDIT_FIND_DOWN | SREDIT_FIND_MATCHCASE;
  const char* sed_argv[] = {"sed", "-i", "s/the/THE/g", copy.c_str(), nullptr};
  double ours = 1e18, theirs = 1e18;
  int count = 0;
  for (int round = 0; round < kRounds; ++round) {
    editor->SetTextRaw(text.c_str());
    editor->EmptyUndoBuffer();
    double t0 = now_ms();
    count = editor->ReplaceAllOccurrences("the", "THE", flags);
    ours = std::min(ours, now_ms() - t0);

    std::ofstream(copy, std::ios::binary | std::ios::trunc) << text;
    t0 = now_ms();
    if (!run_quiet(sed_argv)) return 1;
    theirs = std::min(theirs, now_ms() - t0);
  }
  printf(
      "bench_editor_replace: Replace All of \"the\" (%d times) in 10 MB %.0f ms, sed -i %.0f ms "
      "(ratio %.2f, at most 3.0)\n",
      count, ours, theirs, ours / std::max(theirs, 0.001));

  frame->Destroy();
  wxTheApp->ProcessPendingEvents();
  wxEntryCleanup();
  return 0;
}
