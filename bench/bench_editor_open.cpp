// The editor control opening a 39 MB C source file to its first painted
// screen, against a bare styled-text control given the same bytes with
// SetText in the same run (target: at most 1.5 times); and the memory the
// process holds with the file open in the editor.
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include <wx/app.h>
#include <wx/frame.h>
#include <wx/init.h>
#include <wx/log.h>
#include <wx/sizer.h>
#include <wx/stc/stc.h>

#include "bench/bench_util.h"
#include "srcedit/sourceeditor.h"

using pvx_bench::now_ms;

namespace {

constexpr int kRounds = 5;
constexpr size_t kBytes = 39u << 20;

// The text is one block of numbered functions, written over and over. The block ends on a whole
// function, so it comes out slightly over 1 MiB: 38 copies fit under kBytes and a 39th would pass
// it, which leaves about 39.8 million bytes.
bool make_source(const std::string& path) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  std::string block;
  for (int i = 0; block.size() < (1 << 20); ++i)
    block += "/* function " + std::to_string(i) + " */\nstatic int f" + std::to_string(i) +
             "(int a, const char* b) {\n  if (a > 0 && b[0] == '{') return a * 2 + " +
             std::to_string(i) + ";\n  return -1;  // none\n}\n\n";
  size_t written = 0;
  while (written + block.size() <= kBytes) {
    out.write(block.data(), std::streamsize(block.size()));
    written += block.size();
  }
  return bool(out);
}

// The screen is drawn before the clock stops.
void paint(wxWindow* window) {
  // Refresh only marks the window as needing a paint; Update carries it out now instead of at the
  // next turn of an event loop, which this program never runs.
  window->Refresh();
  window->Update();
}

// Reading the file and converting it from UTF-8 count in the time, since the editor's figure also
// starts from a path. Emptying the undo buffer keeps one round's text from being held through the
// next.
double bare_open(wxStyledTextCtrl* ctrl, const std::string& path) {
  const double t0 = now_ms();
  std::ifstream in(path, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ctrl->SetText(wxString::FromUTF8(bytes.data(), bytes.size()));
  ctrl->EmptyUndoBuffer();
  paint(ctrl);
  return now_ms() - t0;
}

double editor_open(wxSourceEditor* editor, const std::string& path) {
  const double t0 = now_ms();
  if (!editor->LoadFile(wxFileName(wxString::FromUTF8(path)), "", false, "")) return -1;
  paint(editor);
  return now_ms() - t0;
}

}  // namespace

int main(int argc, char** argv) {
  if (!pvx_bench::has_workdir(argc, argv)) return 2;
  if (!getenv("DISPLAY")) {
    // On success execl replaces this process, so the lines below it run only when it failed. It
    // comes before the source file is made, so that work is done once.
    execl("/bin/bash", "bash", PVX_SOURCE_DIR "/tests/support/with-display.sh", argv[0], argv[1],
          static_cast<char*>(nullptr));
    perror("running on a headless display");
    return 1;
  }
  const std::string path = std::string(argv[1]) + "/editor-39mb.c";
  if (!make_source(path)) {
    perror("creating the file");
    return 1;
  }
  static int wxArgc = 1;
  static char* wxArgv[] = {argv[0], nullptr};
  setenv("NO_AT_BRIDGE", "1", 1);
  wxApp::SetInstance(new wxApp);
  if (!wxEntryStart(wxArgc, wxArgv)) {
    fprintf(stderr, "no display\n");
    return 1;
  }
  wxTheApp->CallOnInit();
  // SetActiveTarget hands back the former target, which the caller then owns.
  delete wxLog::SetActiveTarget(new wxLogStderr);

  wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "bench", wxDefaultPosition, wxSize(1000, 800));
  auto* sizer = new wxBoxSizer(wxHORIZONTAL);
  auto* bare = new wxStyledTextCtrl(frame, wxID_ANY);
  bare->SetLexer(wxSTC_LEX_CPP);
  auto* editor = new wxSourceEditor(frame, wxID_ANY);
  wxSourceEditorOptions options;
  options.GetEditorPrefs().Create();
  options.GetEditorStyles().Create();
  options.GetEditorLangs().Create();
  editor->AdoptOptions(options);
  // Equal proportions give both controls the same share of the frame, so each paints a like area.
  sizer->Add(bare, 1, wxEXPAND);
  sizer->Add(editor, 1, wxEXPAND);
  frame->SetSizer(sizer);
  frame->Show();
  wxTheApp->ProcessPendingEvents();

  // The start value is above any real time, so the first round replaces it; the lowest of the
  // rounds is kept.
  double bareMs = 1e18, editorMs = 1e18;
  for (int round = 0; round < kRounds; ++round) {
    bareMs = std::min(bareMs, bare_open(bare, path));
    editorMs = std::min(editorMs, editor_open(editor, path));
  }
  printf(
      "bench_editor_open: 39 MB C source to the first paint: editor %.0f ms, bare control "
      "%.0f ms (ratio %.2f, at most 1.5)\n",
      editorMs, bareMs, editorMs / std::max(bareMs, 0.001));
  // Clearing is itself an undoable step that keeps the removed text, so the undo buffer must be
  // emptied after it, or the bare control's copy would count in the memory printed next.
  bare->ClearAll();
  bare->EmptyUndoBuffer();
  printf(
      "bench_editor_open: editor memory with the 39 MB file open: process %ld KiB, document "
      "%d bytes, language %d\n",
      pvx_bench::rss_kib(), editor->GetLength(), editor->GetLanguageIndex());

  // Destroy only queues a frame for deletion; handling pending events deletes it while the toolkit
  // is still up.
  frame->Destroy();
  wxTheApp->ProcessPendingEvents();
  wxEntryCleanup();
  return 0;
}
