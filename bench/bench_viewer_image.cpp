// The image viewer on a 6000 x 4000 JPEG: F3 to the first painted screen
// (the file read by the viewer's loader, the picture fitted and painted)
// against libjpeg's djpeg decoding the same file to /dev/null, and the
// time until the whole picture is there to edit; a quarter
// turn of it against ImageMagick's `convert -rotate 90` to a file of the
// same type (both read the file, turn the picture and write it); and the
// memory the viewer holds for the picture (its pixels are 72 MB as RGB).
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>

#include <wx/app.h>
#include <wx/dcclient.h>
#include <wx/docview.h>
#include <wx/frame.h>
#include <wx/init.h>
#include <wx/wfstream.h>

#include "bench/bench_util.h"
#include "bench/bench_wx.h"
#include "core/startup.h"
#include "formats/imagehandlers.h"
#include "formats/imageops.h"
#include "viewers/imageviewer.h"
#include "viewers/viewerdocs.h"

using pvx_bench::now_ms;
using pvx_bench::run_quiet;

namespace {

constexpr int kRounds = 5;

// F3: the loader the router runs, the frames handed to the viewer, one
// screen painted now (a refresh would ask the server for a later paint).
double open_and_paint(ImageViewer* viewer, const std::string& path, double* whole_ms) {
  const double t0 = now_ms();
  std::unique_ptr<wxInputStream> stream(new wxFileInputStream(path));
  std::vector<std::pair<wxImage, wxBitmapType>> frames;
  int delay = 0;
  PendingImage pending;
  if (!LoadImageStream(*stream, wxString::FromUTF8(path), frames, &delay, nullptr, &pending))
    return -1;
  if (!viewer->ShowFrames(wxString::FromUTF8(path), frames, delay, nullptr, wxArrayString(),
                          nullptr, &pending))
    return -1;
  wxClientDC dc(viewer->GetCanvas());
  viewer->GetCanvas()->OnDraw(dc);
  const double first = now_ms() - t0;
  // The whole picture follows in the background; the next round, and the
  // memory figure, wait for it.
  viewer->WaitForWhole();
  const double whole = now_ms() - t0;
  if (whole_ms) *whole_ms = whole;
  return first;
}

// The same work as `convert in -rotate 90 out`: read, turn, write a JPEG.
double rotate_file(const std::string& in, const std::string& out) {
  const double t0 = now_ms();
  wxImage image;
  if (!image.LoadFile(wxString::FromUTF8(in), wxBITMAP_TYPE_JPEG)) return -1;
  if (!RotateImageDegrees(image, 90)) return -1;
  wxFileOutputStream stream(wxString::FromUTF8(out));
  if (!SaveImageToStream(image, stream, wxBITMAP_TYPE_JPEG)) return -1;
  return now_ms() - t0;
}

}  // namespace

int main(int argc, char** argv) {
  if (pvx_bench::start_only(argc, argv)) return 0;
  if (!pvx_bench::has_workdir(argc, argv)) return 2;
  if (!pvx_bench::ensure_display(argv)) return 1;
  const std::string folder = std::string(argv[1]) + "/viewer-image";
  const std::string photo = folder + "/photo.jpg";
  if (!pvx_bench::make_once(
          folder, "bench_viewer_image", "a 6000 x 4000 JPEG", [&](const std::string& dir) {
            mkdir(dir.c_str(), 0755);
            const char* make[] = {"convert",    "-size", "6000x4000",   "gradient:orange-navy",
                                  "-attenuate", "0.3",   "+noise",      "Gaussian",
                                  "-quality",   "90",    photo.c_str(), nullptr};
            return run_quiet(make);
          }))
    return 1;

  if (!pvx_bench::start_toolkit(argv[0])) return 1;
  wxOrviskModule* module = pvx_bench::start_module();
  RegisterImageHandlers();
  auto* manager = new wxDocManager;
  RegisterViewerDocTemplates(manager);
  wxFrame* frame = pvx_bench::new_frame(wxSize(1200, 800));
  auto* viewer = new ImageViewer;
  if (!viewer->Create(frame, -1)) return 1;
  pvx_bench::show_filled(frame, viewer);

  const char* djpeg[] = {"djpeg", "-outfile", "/dev/null", photo.c_str(), nullptr};
  run_quiet(djpeg);
  double ours = 1e18, theirs = 1e18, wholeMs = 1e18;
  for (int round = 0; round < kRounds; ++round) {
    double whole = 0;
    ours = std::min(ours, open_and_paint(viewer, photo, &whole));
    wholeMs = std::min(wholeMs, whole);
    const double t0 = now_ms();
    if (!run_quiet(djpeg)) return 1;
    theirs = std::min(theirs, now_ms() - t0);
  }
  pvx_bench::note_own_start("bench_viewer_image");
  pvx_bench::print_comparison(
      "bench_viewer_image", "F3 on a 6000 x 4000 JPEG to the first painted screen", ours,
      "djpeg to /dev/null", theirs, pvx_bench::peer_start_ms("djpeg", "-version"),
      "djpeg decodes to a PPM it throws away; ours reads the first screen at a fraction of the "
      "picture's size (libjpeg's reduction in the transform), fits it to the window and paints "
      "it, while the whole picture is read in the background",
      1.5);
  printf(
      "bench_viewer_image: the whole 6000 x 4000 picture in the viewer (editing possible): "
      "%.1f ms, %.2f times djpeg\n",
      wholeMs, wholeMs / theirs);
  printf(
      "bench_viewer_image: viewer memory for the 6000 x 4000 picture: process %ld KiB "
      "(its pixels are %d KiB as RGB; goal at most 3 times that)\n",
      pvx_bench::rss_kib(), 6000 * 4000 * 3 / 1024);

  const std::string turned = folder + "/turned.jpg";
  const std::string theirsOut = folder + "/turned-convert.jpg";
  const char* convert[] = {"convert",  photo.c_str(), "-rotate",         "90",
                           "-quality", "95",          theirsOut.c_str(), nullptr};
  double rotOurs = 1e18, rotTheirs = 1e18;
  for (int round = 0; round < 3; ++round) {
    rotOurs = std::min(rotOurs, rotate_file(photo, turned));
    const double t0 = now_ms();
    if (!run_quiet(convert)) return 1;
    rotTheirs = std::min(rotTheirs, now_ms() - t0);
  }
  pvx_bench::print_comparison("bench_viewer_image",
                              "rotate a 6000 x 4000 JPEG by 90 degrees to a JPEG", rotOurs,
                              "convert -rotate 90", rotTheirs, pvx_bench::peer_start_ms("convert"),
                              "both read the JPEG, turn it and write a JPEG at quality 95", 1.5);

  frame->Destroy();
  wxTheApp->ProcessPendingEvents();
  delete manager;
  delete module;
  wxEntryCleanup();
  return 0;
}
