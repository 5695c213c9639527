#include "support/window_picture.h"

#include <gtk/gtk.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/toplevel.h>
#include <wx/window.h>

#include "helpers/event_pump.h"

namespace pvx_test {

namespace {

// Beside the test program: the program under test may have made another
// folder (a pane's) the working folder by then.
std::string ArtifactsFolder() {
  char exe[4096];
  const ssize_t length = readlink("/proc/self/exe", exe, sizeof exe - 1);
  if (length <= 0) return "artifacts";
  std::string path(exe, static_cast<size_t>(length));
  return path.substr(0, path.rfind('/') + 1) + "artifacts";
}

}  // namespace

std::string WindowPicturePath(const std::string& name) { return ArtifactsFolder() + "/" + name; }

void SaveWindowPicture(wxWindow* window, const std::string& name) {
  wxWindow* top = wxGetTopLevelParent(window);
  if (!top) top = window;
  top->Raise();
  GtkWidget* widget = top->GetHandle();
  if (!widget) return;
  PumpUntil([&] { return top->IsShownOnScreen() && gtk_widget_get_mapped(widget); });
  // A window that was given its texts or its size after it showed has its
  // new layout still to come, and cannot draw itself before: it is drawn
  // once on the screen first, which the toolkit does only after laying it
  // out.
  bool painted = false;
  const gulong handler = g_signal_connect_after(
      widget, "draw", G_CALLBACK(+[](GtkWidget*, cairo_t*, gpointer data) -> gboolean {
        *static_cast<bool*>(data) = true;
        return FALSE;
      }),
      &painted);
  gtk_widget_queue_draw(widget);
  PumpUntil([&] { return painted; });
  g_signal_handler_disconnect(widget, handler);
  // The window draws itself into a picture of its own instead of being read
  // back from the screen: a display without a window manager may not show a
  // dialog that changed its size while it was being shown until the manager
  // it waits for confirms the size, and the screen would then still hold
  // whatever was there before.
  const int width = gtk_widget_get_allocated_width(widget);
  const int height = gtk_widget_get_allocated_height(widget);
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width > 0 ? width : 1,
                                                        height > 0 ? height : 1);
  cairo_t* context = cairo_create(surface);
  gtk_widget_draw(widget, context);
  cairo_destroy(context);
  cairo_surface_flush(surface);
  const std::string folder = ArtifactsFolder();
  mkdir(folder.c_str(), 0755);
  const std::string path = folder + "/" + name;
  // Some windows draw nothing when asked outside their paint (their
  // contents are painted straight to the screen): those are read back from
  // the screen once shown.
  const unsigned char* data = cairo_image_surface_get_data(surface);
  const size_t bytes = static_cast<size_t>(cairo_image_surface_get_stride(surface)) *
                       static_cast<size_t>(cairo_image_surface_get_height(surface));
  const bool drawn =
      data && std::any_of(data, data + bytes, [](unsigned char b) { return b != 0; });
  if (drawn) {
    cairo_surface_write_to_png(surface, path.c_str());
  } else {
    window->Update();
    const wxRect rect = window->GetScreenRect();
    wxBitmap bitmap(std::max(rect.width, 1), std::max(rect.height, 1));
    {
      wxMemoryDC memory(bitmap);
      wxScreenDC screen;
      memory.Blit(0, 0, rect.width, rect.height, &screen, rect.x, rect.y);
    }
    bitmap.SaveFile(path, wxBITMAP_TYPE_PNG);
  }
  cairo_surface_destroy(surface);
}

}  // namespace pvx_test
