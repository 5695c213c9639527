// A picture of a window as the user sees it on the screen, kept beside the
// test as an artifact so that a reviewer can look at each dialog.
#pragma once

#include <string>

class wxWindow;

namespace pvx_test {

// Raises the window, lets it paint, and saves what the screen shows of it
// as artifacts/<name> (a PNG) beside the test program.
void SaveWindowPicture(wxWindow* window, const std::string& name);

// Where SaveWindowPicture puts the picture of that name, for a test that
// reads its pixels back.
std::string WindowPicturePath(const std::string& name);

}  // namespace pvx_test
