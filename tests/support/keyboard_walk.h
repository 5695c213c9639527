// A dialog worked with the keyboard alone, as a GUI test walks it: Tab goes
// round it twice while the test notes where the focus stops, so that a
// control the keyboard never reaches shows; labels and buttons given less
// room than they ask for (a cut text) are noted too.
#pragma once

#include <string>
#include <vector>

#include <wx/string.h>

class wxDialog;

namespace pvx_test {

struct KeyboardWalk {
  wxString title;
  std::vector<wxString> unreached;  // controls Tab never stopped at
  std::vector<wxString> cut;        // labels and buttons cut, or outside the dialog
  size_t stops = 0;                 // controls the keyboard could stop at
};

// Keeps the dialog's picture (artifacts/<picture>, none when empty), notes
// what is cut, then presses Tab round the dialog twice over. Runs inside
// the dialog's own loop; the dialog stays open.
KeyboardWalk WalkWithTab(wxDialog* dialog, const std::string& picture = std::string());

// Each control Tab missed and each cut text as a failure of the test.
void ExpectWalkedWhole(const KeyboardWalk& walk);

}  // namespace pvx_test
