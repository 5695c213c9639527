// The program's entry: registers the data linked into the executable and
// hands control to the toolkit, which makes the application object.
#include <cstdio>
#include <cstring>

#include <wx/app.h>
#include <wx/cmdline.h>

#include "app/app.h"
#include "core/resources.h"
#include "resources/embedded.h"

wxIMPLEMENT_APP_NO_MAIN(App);

namespace {

// The usage text needs no display: it is printed before the toolkit opens
// one, so that "pvx --help" also works from a plain terminal.
bool PrintUsageIfAsked(int argc, char** argv) {
  bool asked = false;
  for (int i = 1; i < argc; ++i)
    if (!std::strcmp(argv[i], "--help") || !std::strcmp(argv[i], "-h") ||
        !std::strcmp(argv[i], "-?"))
      asked = true;
  if (!asked) return false;
  wxCmdLineParser parser(argc, argv);
  parser.SetDesc(GetCommandLineTable());
  parser.AddSwitch("h", "help", "show this help message", wxCMD_LINE_OPTION_HELP);
  parser.AddSwitch("", "verbose", "generate verbose log messages");
  parser.SetLogo(wxString("Plenavox ") + PVX_VERSION);
  std::fputs(parser.GetUsageString().utf8_str(), stdout);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (PrintUsageIfAsked(argc, argv)) return 0;
  RegisterProgramResources();
  return wxEntry(argc, argv);
}
