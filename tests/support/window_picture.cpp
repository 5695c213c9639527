#include "support/window_picture.h"

#include <sys/stat.h>

#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/window.h>

namespace pvx_test {

void SaveWindowPicture(wxWindow* window, const std::string& name) {
  window->Raise();
  window->Update();
  mkdir("artifacts", 0755);
  const wxRect rect = window->GetScreenRect();
  wxBitmap bitmap(std::max(rect.width, 1), std::max(rect.height, 1));
  {
    wxMemoryDC memory(bitmap);
    wxScreenDC screen;
    memory.Blit(0, 0, rect.width, rect.height, &screen, rect.x, rect.y);
  }
  bitmap.SaveFile("artifacts/" + name, wxBITMAP_TYPE_PNG);
}

}  // namespace pvx_test
