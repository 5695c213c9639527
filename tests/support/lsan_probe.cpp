// Shows that the leak checker still sees a GObject that our own code leaks
// although the toolkit's caches are suppressed (tests/lsan.supp names the
// toolkit's frames that keep them, never whole libraries). It starts the
// toolkit on the display as a GUI test does, shows a window, and with
// "leak" drops one object of its own: CTest expects the report to name it.
// Without "leak" the run must be clean.
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/init.h>

#include <gio/gio.h>

#include <cstring>

namespace {

// Not inlined, so the report names it.
__attribute__((noinline)) void leak_a_gobject() {
  GFile* file = g_file_new_for_path("/probe/leaked");
  // A pointer that only a register ever held would look reachable to a
  // conservative scan of this frame; forget it for real.
  volatile GFile* forgotten = file;
  forgotten = nullptr;
  (void)forgotten;
}

}  // namespace

int main(int argc, char** argv) {
  const bool leak = argc > 1 && std::strcmp(argv[1], "leak") == 0;
  int wx_argc = 1;
  wxApp::SetInstance(new wxApp);
  if (!wxEntryStart(wx_argc, argv)) return 2;
  wxTheApp->CallOnInit();
  auto* frame = new wxFrame(nullptr, wxID_ANY, "probe");
  frame->Show();
  frame->Destroy();
  wxTheApp->ProcessPendingEvents();
  if (leak) leak_a_gobject();
  wxEntryCleanup();
  return 0;
}
