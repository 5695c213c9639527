// The first F4 on a 1 MiB text file in the programmer's editor: the editor
// application made on first use, its window, the page loaded and painted;
// against the text viewer showing the same file as F3 shows it, in the same
// run and timed alike: from nothing to the toolkit's first paint of the
// window holding the file's text (the clock stops once that paint is done).
// Then the memory the editor added to the process.
//
// Before either is timed the program's main window stands, as it does when
// the user presses F4 or F3: a frame with the program's menu bar, shown.
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <wx/app.h>
#include <wx/docview.h>
#include <wx/evtloop.h>
#include <wx/eventfilter.h>
#include <wx/frame.h>
#include <wx/init.h>
#include <wx/log.h>
#include <wx/menu.h>
#include <wx/wfstream.h>
#include <wx/xrc/xmlres.h>

#include "bench/bench_util.h"
#include "bench/bench_wx.h"
#include "editor/editorapp.h"
#include "editor/editorframe.h"
#include "helpers/xrcutil.h"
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

// Notes the paint events of one window as the toolkit hands them out.
class PaintWatch : public wxEventFilter {
 public:
  explicit PaintWatch(wxWindow* window) : m_window(window) { wxEvtHandler::AddFilter(this); }
  ~PaintWatch() override { wxEvtHandler::RemoveFilter(this); }
  int FilterEvent(wxEvent& event) override {
    if (event.GetEventType() == wxEVT_PAINT && event.GetEventObject() == m_window) ++m_paints;
    return Event_Skip;
  }
  int Paints() const { return m_paints; }

 private:
  wxWindow* m_window;
  int m_paints = 0;
};

// Has the toolkit paint the window now (its pending drawing, the window's
// own with it) and, should it not have come to this window yet, runs the
// toolkit's events until it has; false when no paint came within 5 s.
bool paint_now(wxWindow* window) {
  PaintWatch watch(window);
  window->Refresh(false);
  window->Update();
  const double until = now_ms() + 5000;
  while (watch.Paints() == 0 && now_ms() < until) {
    if (wxTheApp->Pending())
      wxTheApp->Dispatch();
    else
      window->Update();
  }
  return watch.Paints() > 0;
}

// The text viewer as F3 shows it: its window made with its key bar, and its
// menu bar on the window it stands in, the file read, painted. (F3 places it
// in the main window; a frame of its own stands for that here.)
double viewer_first_paint(const std::string& path) {
  const double t0 = now_ms();
  wxFrame* frame = pvx_bench::new_frame(wxSize(1000, 800));
  auto* window = new TextWindow;
  if (!window->Create(frame, -1)) return -1;
  pvx_bench::show_filled(frame, window);
  std::unique_ptr<wxInputStream> stream(new wxFileInputStream(path));
  if (!window->LoadStream(stream, wxString::FromUTF8(path), nullptr)) return -1;
  if (window->CreateKeyBar() != 1) return -1;
  wxMenuBar* bar = window->CreateMenuBar(0);
  if (!bar) return -1;
  frame->SetMenuBar(bar);
  if (!paint_now(window->GetCanvas())) return -1;
  const double ms = now_ms() - t0;
  frame->Destroy();
  pump();
  return ms;
}

// The editor as F4 opens it: the application made, its window over the main
// window, the page loaded, the window shown, painted. *added: the process's
// growth until the page stood (KiB).
double editor_first_paint(const std::string& path, const std::string& settings, wxWindow* parent,
                          long* added) {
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
  request.parent = parent;
  const double tApp = now_ms();
  if (!app->OpenFile(request)) return -1;
  const double tOpen = now_ms();
  wxSourceEditor* editor = app->GetCurrentFrame() ? app->GetCurrentFrame()->GetEditor() : nullptr;
  if (!editor || !paint_now(editor)) return -1;
  const double ms = now_ms() - t0;
  if (getenv("PVX_BENCH_STEPS"))
    fprintf(stderr, "steps: app %.1f, window, page and show %.1f, first paint %.1f ms\n", tApp - t0,
            tOpen - tApp, now_ms() - tOpen);
  if (added) *added = pvx_bench::rss_kib() - before;
  DestroyEditorApp(&app);
  pump();
  return ms;
}

// The toolkit's pending events handled, as an idle program's are.
void settle() {
  const double until = now_ms() + 2000;
  while (wxTheApp->Pending() && now_ms() < until) wxTheApp->Dispatch();
  pump();
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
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
  // The toolkit paints from its event loop, as the program's does.
  wxGUIEventLoop loop;
  wxEventLoopActivator activeLoop(&loop);
  // The program's menus and the viewers' (the text viewer's menu bar).
  InitXrcHandlers();
  if (!wxXmlResource::Get()->Load(PVX_SOURCE_DIR "/resources/xrc/menus.xrc") ||
      !wxXmlResource::Get()->Load(PVX_SOURCE_DIR "/resources/xrc/viewers.xrc")) {
    fprintf(stderr, "bench_host_editor: the menus' resources did not load\n");
    return 1;
  }
  auto* manager = new wxDocManager;
  RegisterViewerDocTemplates(manager);
  wxFrame* mainWindow = pvx_bench::new_frame(wxSize(1000, 800));
  wxMenuBar* mainMenu = wxXmlResource::Get()->LoadMenuBar(nullptr, "ov");
  if (!mainMenu) {
    fprintf(stderr, "bench_host_editor: the program's menu bar did not load\n");
    return 1;
  }
  mainWindow->SetMenuBar(mainMenu);
  mainWindow->Show();
  settle();

  // The first editor of the process, with everything it loads the first
  // time, is the first F4 of a run: its time and memory stand alone.
  long added = 0;
  const double firstEditor = editor_first_paint(path, settings, mainWindow, &added);
  const double firstViewer = viewer_first_paint(path);
  if (firstEditor < 0 || firstViewer < 0) {
    fprintf(stderr, "bench_host_editor: a window was not painted\n");
    return 1;
  }
  std::vector<double> editorTimes, viewerTimes, ratios;
  for (int round = 0; round < kRounds; ++round) {
    const double viewer = viewer_first_paint(path);
    const double editor = editor_first_paint(path, settings, mainWindow, nullptr);
    if (viewer < 0 || editor < 0) {
      fprintf(stderr, "bench_host_editor: a window was not painted\n");
      return 1;
    }
    viewerTimes.push_back(viewer);
    editorTimes.push_back(editor);
    ratios.push_back(editor / std::max(viewer, 0.001));
  }
  const double editorMs = *std::min_element(editorTimes.begin(), editorTimes.end());
  const double viewerMs = *std::min_element(viewerTimes.begin(), viewerTimes.end());
  printf(
      "bench_host_editor: the first F4 of the run on 1 MiB (after the main window): editor %.1f "
      "ms; the first F3 after it: text viewer %.1f ms\n",
      firstEditor, firstViewer);
  printf(
      "bench_host_editor: F4 on 1 MiB to the painted page, the editor application made each "
      "time: editor %.1f ms, text viewer %.1f ms (ratio %.2f, median of %d paired rounds %.2f; "
      "goal at most 1.5)\n",
      editorMs, viewerMs, editorMs / std::max(viewerMs, 0.001), kRounds, median(ratios));
  printf(
      "bench_host_editor: the editor's window has beyond the viewer's: a tool bar of 27 tools, a "
      "status line, a tab row, the side bar's splitter and the page's splitter, ten menus (their "
      "some 150 items with pictures and keys are made when a menu first opens; the viewer's "
      "menu bar is made whole), the document and its view, and the whole text held and measured "
      "by the editing control (the viewer reads only what it shows)\n");
  printf("bench_host_editor: memory the first editor window with the 1 MiB page added: %ld KiB\n",
         added);

  mainWindow->Destroy();
  pump();
  delete manager;
  delete module;
  wxEntryCleanup();
  return 0;
}
