// What the benchmarks that paint share: a display (a headless one of their
// own when none is set), the toolkit started with its log on stderr, the
// module with default options, and a window that one view fills.
// They are built with PVX_SOURCE_DIR naming the checkout.
#pragma once

#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <wx/app.h>
#include <wx/config.h>
#include <wx/frame.h>
#include <wx/init.h>
#include <wx/log.h>
#include <wx/sizer.h>

#include "core/module.h"
#include "core/options.h"

namespace pvx_bench {

// Without a display the program runs itself again on a headless one (and
// does not return unless that fails: false, with the reason printed).
inline bool ensure_display(char** argv) {
  if (getenv("DISPLAY")) return true;
  const char* helper = PVX_SOURCE_DIR "/tests/support/with-display.sh";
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

// The program's module with the default options and no settings file: the
// benchmark measures the code, not a user's settings. The caller deletes it.
inline wxOrviskModule* start_module() {
  auto* module = new wxOrviskModule;
  module->m_options = new COptions;
  delete wxConfigBase::Set(nullptr);
  return module;
}

// A top-level window of that size for one view.
inline wxFrame* new_frame(const wxSize& size) {
  return new wxFrame(nullptr, wxID_ANY, "bench", wxDefaultPosition, size);
}

// The view fills the window, which is shown and has had its first events.
inline void show_filled(wxFrame* frame, wxWindow* view) {
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  sizer->Add(view, 1, wxEXPAND);
  frame->SetSizer(sizer);
  frame->Show();
  wxTheApp->ProcessPendingEvents();
}

}  // namespace pvx_bench
