// Opens a folder of 5,000 pictures in a pane's thumbnail view and in its
// details view in the same run: the time to the first paint of each, the
// time until the thumbnails in sight are decoded, and scrolling a page at
// a time through the first thousand pictures.
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>

#include <wx/app.h>
#include <wx/image.h>

#include "bench/bench_pane.h"
#include "bench/bench_util.h"
#include "panes/pane.h"
#include "panes/thumbnails.h"

using pvx_bench::now_ms;

namespace {

constexpr int kPictures = 5000;
constexpr int kRounds = 3;

bool make_pictures(const std::string& folder) {
  mkdir(folder.c_str(), 0755);
  // A few different photographs' worth of pixels, copied under many names.
  std::string variants[4];
  for (int v = 0; v < 4; ++v) {
    wxImage image(640, 480);
    unsigned char* data = image.GetData();
    for (int i = 0; i < 640 * 480 * 3; ++i)
      data[i] = static_cast<unsigned char>((i * (v + 3)) ^ (i >> 9));
    const std::string path = folder + "/.variant.jpg";
    if (!image.SaveFile(wxString::FromUTF8(path), wxBITMAP_TYPE_JPEG)) return false;
    std::ifstream in(path, std::ios::binary);
    variants[v].assign(std::istreambuf_iterator<char>(in), {});
    remove(path.c_str());
  }
  char name[64];
  for (int i = 0; i < kPictures; ++i) {
    snprintf(name, sizeof name, "/photo-%05d.jpg", i);
    std::ofstream out(folder + name, std::ios::binary);
    out << variants[i % 4];
    if (!out) return false;
  }
  return true;
}

void pump() {
  wxTheApp->ProcessPendingEvents();
  wxTheApp->Yield(true);
}

// Until every thumbnail in sight is decoded (bounded: 60 s).
bool wait_decoded(COrviskThumbnailCtrl* thumbs) {
  const double deadline = now_ms() + 60000;
  while (now_ms() < deadline) {
    pump();
    thumbs->Update();
    long first = -1, last = -1;
    thumbs->GetPaintedRange(&first, &last);
    bool all = first >= 0;
    for (long i = first; all && i <= last; ++i) all = thumbs->HasThumbnail(i);
    if (all) return true;
    wxMilliSleep(1);
  }
  return false;
}

// The rounds of both views on the folder, in the bench's pane; the exit status.
int measure(pvx_bench::BenchPane& bench, const std::string& folder) {
  CPane* pane = bench.pane();
  pump();
  COrviskThumbnailCtrl* thumbs = pane->GetThumbnailView();
  if (!thumbs) return 1;

  double details = 1e18, thumbPaint = 1e18, thumbPictures = 1e18, scroll = 1e18;
  for (int round = 0; round < kRounds; ++round) {
    pane->SetDirectoryPath("/", nullptr);
    pane->SetViewMode(PANE_MODE_FULL);
    pump();
    const double d = bench.Open(folder);
    if (d < 0) return 1;
    details = std::min(details, d);

    pane->SetDirectoryPath("/", nullptr);
    pane->SetViewMode(PANE_MODE_THUMBNAILS);
    pump();
    const double t0 = now_ms();
    const double paint = bench.Open(folder);
    if (paint < 0) return 1;
    thumbPaint = std::min(thumbPaint, paint);
    if (!wait_decoded(thumbs)) {
      fprintf(stderr, "the thumbnails in sight were not decoded\n");
      return 1;
    }
    thumbPictures = std::min(thumbPictures, now_ms() - t0);

    // A page at a time through the first thousand pictures: each page is
    // painted at once, its pictures follow.
    const double s0 = now_ms();
    int pages = 0;
    long first = -1, last = -1;
    do {
      thumbs->GetPaintedRange(&first, &last);
      thumbs->SetCurrent(std::min<long>(last + 1, kPictures - 1));
      thumbs->Update();
      ++pages;
      if (!wait_decoded(thumbs)) return 1;
    } while (last < 1000);
    scroll = std::min(scroll, (now_ms() - s0) / pages);
  }
  printf(
      "bench_pane_thumbnails: %d pictures: details view first paint %.1f ms; thumbnail view "
      "first paint %.1f ms (ratio %.2f), pictures in sight after %.1f ms; a page of scrolling "
      "%.1f ms with its pictures; %zu thumbnails cached (limit %zu)\n",
      kPictures, details, thumbPaint, thumbPaint / details, thumbPictures, scroll,
      thumbs->GetCachedCount(), CThumbnailGrid::kCacheLimit);

  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (!pvx_bench::has_workdir(argc, argv)) return 2;
  if (!pvx_bench::ensure_display(argv)) return 1;
  if (!pvx_bench::start_toolkit(argv[0])) return 1;
  wxInitAllImageHandlers();
  const std::string folder = std::string(argv[1]) + "/pane-thumbnails";
  if (!pvx_bench::make_once(folder, "bench_pane_thumbnails",
                            std::to_string(kPictures) + " pictures", make_pictures))
    return 1;
  int result = 1;
  {
    pvx_bench::BenchPane bench;
    if (bench.Create()) result = measure(bench, folder);
  }
  wxEntryCleanup();
  return result;
}
