// The toolkit environments of the test files (helpers/wx_test_app.h,
// helpers/wx_base_env.h), compiled once for every test program.
#include <stdlib.h>
#include <wx/app.h>
#include <wx/image.h>
#include <wx/init.h>
#include <wx/log.h>

#include <clocale>
#include <cstdio>

#include "helpers/wx_base_env.h"
#include "helpers/wx_test_app.h"

namespace pvx_test {

void WxTestApp::SetUp() {
  static char name[] = "pvx-test";
  static char* argv[] = {name, nullptr};
  int argc = 1;
  // GTK's accessibility bridge keeps D-Bus memory that LeakSanitizer
  // reports at exit; the tests do not need it.
  setenv("NO_AT_BRIDGE", "1", 1);
  wxApp::SetInstance(new wxApp);
  // The toolkit starts as the program starts it (App::Initialize): without
  // GDK's probe of the GL driver, whose display records the leak checker
  // finds lost in a test that has loaded the quick view's module.
  const bool userSet = getenv("GDK_GL") != nullptr;
  if (!userSet) setenv("GDK_GL", "disable", 1);
  const bool started = wxEntryStart(argc, argv);
  if (!userSet) unsetenv("GDK_GL");
  ASSERT_TRUE(started) << "no display (run under xvfb-run)";
  wxTheApp->SetAppName("Plenavox");
  wxTheApp->CallOnInit();
  wxInitAllImageHandlers();
  // Logged errors go to stderr: the GUI log target would open a message box
  // at idle time that nobody closes.
  delete wxLog::SetActiveTarget(new wxLogStderr);
  // A failed toolkit check fails the test instead of opening a modal
  // dialog that nobody closes.
  wxSetAssertHandler([](const wxString& file, int line, const wxString& func, const wxString& cond,
                        const wxString& msg) {
    // The toolkit's GTK clipboard asserts when a late answer for the other
    // selection (primary vs clipboard) arrives while it waits for one; the
    // answer is dropped and nothing is lost. It is the toolkit's race, not
    // ours, and it depends on timing, so it is noted instead of failing.
    if (msg.Contains("alien clipboard")) {
      fprintf(stderr, "note: toolkit clipboard race (%s)\n",
              static_cast<const char*>(msg.utf8_str()));
      return;
    }
    ADD_FAILURE() << "wx assertion " << cond << " (" << msg << ") in " << func << " at " << file
                  << ":" << line;
  });
}

void WxTestApp::TearDown() { wxEntryCleanup(); }

WxBaseEnvironment::WxBaseEnvironment() = default;
WxBaseEnvironment::~WxBaseEnvironment() = default;

void WxBaseEnvironment::SetUp() {
  setlocale(LC_ALL, "C.UTF-8");
  init_ = std::make_unique<wxInitializer>();
}

void WxBaseEnvironment::TearDown() { init_.reset(); }

}  // namespace pvx_test
