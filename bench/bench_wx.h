// What the benchmarks that paint share: a display (a headless one of their
// own when none is set) and the toolkit started with its log on stderr.
// They are built with PVX_SOURCE_DIR naming the checkout.
#pragma once

#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <wx/app.h>
#include <wx/init.h>
#include <wx/log.h>

namespace pvx_bench {

// Without a display the program runs itself again on a headless one (and
// does not return unless that fails: false, with the reason printed).
inline bool ensure_display(char** argv) {
  if (getenv("DISPLAY")) return true;
  const char* helper = PVX_SOURCE_DIR "/tests/tools/with-display.sh";
  execl("/bin/bash", "bash", helper, argv[0], argv[1], static_cast<char*>(nullptr));
  perror("running on a headless display");
  return false;
}

// Starts the toolkit for the program; false (printed) when it cannot.
inline bool start_toolkit(char* program) {
  static int wx_argc = 1;
  static char* wx_argv[] = {program, nullptr};
  setenv("NO_AT_BRIDGE", "1", 1);
  wxApp::SetInstance(new wxApp);
  if (!wxEntryStart(wx_argc, wx_argv)) {
    fprintf(stderr, "no display\n");
    return false;
  }
  wxTheApp->CallOnInit();
  delete wxLog::SetActiveTarget(new wxLogStderr);
  return true;
}

}  // namespace pvx_bench
