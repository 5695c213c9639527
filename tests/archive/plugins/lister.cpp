// A lister plug-in for the tests: shows a file's first line in a GTK label
// made inside the parent it is given, and refuses files that do not begin
// with "show". Closing the window appends to PVX_TEST_LISTER_LOG whether the
// file it showed is still there.
#include <gtk/gtk.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#define EXPORT extern "C" __attribute__((visibility("default")))

namespace {
std::string g_file;
}

EXPORT void* ListLoad(void* parent, char* file, int) {
  FILE* f = fopen(file, "rb");
  if (!f) return nullptr;
  char line[256] = {};
  const bool ok = fgets(line, sizeof line, f) && strncmp(line, "show", 4) == 0;
  fclose(f);
  if (!ok) return nullptr;
  g_file = file;
  GtkWidget* label = gtk_label_new(line);
  if (GTK_IS_FIXED(parent))
    gtk_fixed_put(GTK_FIXED(parent), label, 0, 0);
  else
    gtk_container_add(GTK_CONTAINER(parent), label);
  return label;
}

EXPORT void ListCloseWindow(void* window) {
  if (const char* log = getenv("PVX_TEST_LISTER_LOG")) {
    if (FILE* f = fopen(log, "a")) {
      FILE* shown = fopen(g_file.c_str(), "rb");
      fprintf(f, "close %s\n", shown ? "file-present" : "file-gone");
      if (shown) fclose(shown);
      fclose(f);
    }
  }
  gtk_widget_destroy(GTK_WIDGET(window));
}
