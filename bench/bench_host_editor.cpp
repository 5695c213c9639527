// The first F4 on a 1 MiB text file in the programmer's editor: the editor
// application made on first use, its window, the page loaded and painted;
// against the text viewer showing the same file in a window made for it,
// in the same run and timed alike (window made, file read, first screen
// drawn). Then the memory the editor added to the process.
#include <sys/stat.h>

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
#include <wx/menu.h>
#include <wx/wfstream.h>

#include "bench/bench_util.h"
#include "bench/bench_wx.h"
#include "editor/editorapp.h"
#include "editor/editorframe.h"
#include "srcedit/sourceeditor.h"
#include "viewers/textwindow.h"
#include "viewers/viewerdocs.h"

using pvx_bench::now_ms;

namespace {

constexpr int kRounds = 7;

bool make_text(const std::string& path, int64_t bytes) {
  struct stat s;
  if (stat(path.c_str(), &s) == 0 && s.st_size == bytes) return true;
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  std::string text;
  for (int i = 0; int64_t(text.size()) < bytes; ++i)
    text += "line " + std::to_string(i) + ": the quick brown fox jumps over the lazy dog\n";
  text.resize(size_t(bytes - 1));
  text += '\n';
  out.write(text.data(), std::streamsize(text.size()));
  return bool(out);
}

void pump() {
  for (int i = 0; i < 3; ++i) {
    wxTheApp->ProcessPendingEvents();
    wxTheApp->ProcessIdle();
  }
}

// The text viewer as F3 shows it: its window made with its key bar and its
// menu bar on the window it stands in (F3 places it in the main window, whose
// making is not counted: it is there already), the file read, one screen.
double viewer_first_paint(const std::string& path) {
  const double t0 = now_ms();
  wxFrame* frame = pvx_bench::new_frame(wxSize(1000, 800));
  auto* window = new TextWindow;
  if (!window->Create(frame, -1)) return -1;
  pvx_bench::show_filled(frame, window);
  std::unique_ptr<wxInputStream> stream(new wxFileInputStream(path));
  if (!window->LoadStream(stream, wxString::FromUTF8(path), nullptr)) return -1;
  if (window->CreateKeyBar() != 1) return -1;
  if (wxMenuBar* bar = window->CreateMenuBar(0)) frame->SetMenuBar(bar);
  wxClientDC dc(window->GetCanvas());
  window->GetCanvas()->Draw(dc);
  const double ms = now_ms() - t0;
  frame->Destroy();
  pump();
  return ms;
}

// The editor: the application made, its window, the page loaded and
// painted. *added: the process's growth until the page stood (KiB).
double editor_first_paint(const std::string& path, const std::string& settings, long* added) {
  const long before = pvx_bench::rss_kib();
  // The program registers the editor's template at its start.
  if (!g_editorDocTemplate) RegisterEditorDocTemplate(wxDocManager::GetDocumentManager());
  const double t0 = now_ms();
  SourceEditorApp* app =
      CreateEditorApp(wxFileName(wxString::FromUTF8(settings)), nullptr, nullptr);
  wxFileInputStream stream(wxString::FromUTF8(path));
  SourceEditorOpenRequest request;
  request.fileName = wxFileName(wxString::FromUTF8(path));
  request.stream = &stream;
  const double tApp = now_ms();
  SourceEditorFrame* frame = app->GetFrame();
  const double tFrame = now_ms();
  if (!frame || !app->OpenFile(request)) return -1;
  const double tOpen = now_ms();
  wxSourceEditor* editor = app->GetCurrentFrame()->GetEditor();
  editor->Refresh();
  editor->Update();
  const double ms = now_ms() - t0;
  if (getenv("PVX_BENCH_STEPS"))
    fprintf(stderr, "steps: app %.1f, window %.1f, load %.1f, paint %.1f ms\n", tApp - t0,
            tFrame - tApp, tOpen - tFrame, now_ms() - tOpen);
  if (added) *added = pvx_bench::rss_kib() - before;
  DestroyEditorApp(&app);
  pump();
  return ms;
}

}  // namespace

int main(int argc, char** argv) {
  if (pvx_bench::start_only(argc, argv)) return 0;
  if (!pvx_bench::has_workdir(argc, argv)) return 2;
  if (!pvx_bench::ensure_display(argv)) return 1;
  const std::string path = std::string(argv[1]) + "/host-editor-1mib.txt";
  const std::string settings = std::string(argv[1]) + "/host-editor-srceditor.ini";
  if (!make_text(path, int64_t(1) << 20)) {
    perror("creating the file");
    return 1;
  }
  if (!pvx_bench::start_toolkit(argv[0])) return 1;
  wxOrviskModule* module = pvx_bench::start_module();
  auto* manager = new wxDocManager;
  RegisterViewerDocTemplates(manager);

  // The first editor of the process, with everything it loads the first
  // time, is the first F4 of a run: its time and memory stand alone.
  long added = 0;
  const double firstEditor = editor_first_paint(path, settings, &added);
  const double firstViewer = viewer_first_paint(path);
  double editorMs = 1e18, viewerMs = 1e18;
  for (int round = 0; round < kRounds; ++round) {
    viewerMs = std::min(viewerMs, viewer_first_paint(path));
    editorMs = std::min(editorMs, editor_first_paint(path, settings, nullptr));
  }
  printf(
      "bench_host_editor: the first F4 of the run on 1 MiB: editor %.1f ms, text viewer %.1f ms\n",
      firstEditor, firstViewer);
  printf(
      "bench_host_editor: F4 on 1 MiB to the painted page, the editor application made each "
      "time: editor %.1f ms, text viewer %.1f ms (ratio %.2f, goal at most 1.5)\n",
      editorMs, viewerMs, editorMs / std::max(viewerMs, 0.001));
  printf("bench_host_editor: memory the first editor window with the 1 MiB page added: %ld KiB\n",
         added);

  delete manager;
  delete module;
  wxEntryCleanup();
  return 0;
}
