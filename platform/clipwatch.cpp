#include "platform/clipwatch.h"

#include <gtk/gtk.h>

namespace {

unsigned long g_generation = 1;
bool g_asked = false;
bool g_watching = false;
void (*g_callback)() = nullptr;

void Advance() {
  if (++g_generation == 0) g_generation = 1;
}

void OnOwnerChange(GtkClipboard*, GdkEvent*, gpointer) {
  Advance();
  if (g_callback) g_callback();
}

}  // namespace

unsigned long pvx_clipboard_generation() {
  if (!g_asked) {
    // The display tells of every new owner of a selection only where it
    // can (the X server's fixes extension); elsewhere nothing is kept.
    g_asked = true;
    GdkDisplay* display = gdk_display_get_default();
    if (display && gdk_display_supports_selection_notification(display)) {
      GtkClipboard* clipboard = gtk_clipboard_get_for_display(display, GDK_SELECTION_CLIPBOARD);
      if (clipboard) {
        g_signal_connect(clipboard, "owner-change", G_CALLBACK(OnOwnerChange), nullptr);
        g_watching = true;
      }
    }
  }
  return g_watching ? g_generation : 0;
}

void pvx_clipboard_note_change() { Advance(); }

void pvx_clipboard_on_change(void (*callback)()) { g_callback = callback; }

bool pvx_clipboard_owned_here() {
  GdkDisplay* display = gdk_display_get_default();
  if (!display) return false;
  // The display names the owning window only when it is one of ours.
  return gdk_selection_owner_get_for_display(display, GDK_SELECTION_CLIPBOARD) != nullptr;
}
