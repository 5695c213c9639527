// GTK stand-ins for the Win32 window calls of lister hosting: a hidden
// top-level window as the parent of new lister windows, and reparenting by
// reference + container remove/add.
#include "platform/lister_host.h"

#include <gtk/gtk.h>

namespace {

// Handles cross this interface as bare pointers, so the functions below filter them here: null or
// an object of another type becomes null. The type check reads the object itself, so a handle must
// be null or still point to a live one.
GtkWidget* widget_of(void* p) { return p && GTK_IS_WIDGET(p) ? GTK_WIDGET(p) : nullptr; }

}  // namespace

void* lister_host_create() {
  // Unlike gtk_init, this returns false when no display can be opened instead of ending the
  // program.
  if (!gtk_init_check(nullptr, nullptr)) return nullptr;
  GtkWidget* window = gtk_window_new(GTK_WINDOW_POPUP);
  gtk_window_set_title(GTK_WINDOW(window), "");
  gtk_window_move(GTK_WINDOW(window), 0, 0);
  gtk_window_set_default_size(GTK_WINDOW(window), 640, 480);
  GtkWidget* fixed = gtk_fixed_new();
  gtk_container_add(GTK_CONTAINER(window), fixed);
  // The fixed container is shown but the window is not, so a widget put into it stays off the
  // screen until it is moved elsewhere.
  gtk_widget_show(fixed);
  return window;
}

void lister_host_destroy(void** host) {
  if (!host || !*host) return;
  // Destroying the window destroys the widgets still inside it, so a lister widget that must live
  // on has to be reparented first.
  if (GtkWidget* w = widget_of(*host)) gtk_widget_destroy(w);
  *host = nullptr;
}

void* lister_host_parent(void* host) {
  GtkWidget* w = widget_of(host);
  return w && GTK_IS_BIN(w) ? gtk_bin_get_child(GTK_BIN(w)) : nullptr;
}

void* lister_container_create() {
  GtkWidget* fixed = gtk_fixed_new();
  gtk_widget_show(fixed);
  return fixed;
}

void* lister_widget_parent(void* widget) {
  GtkWidget* w = widget_of(widget);
  return w ? gtk_widget_get_parent(w) : nullptr;
}

int lister_widget_reparent(void* widget, void* parent) {
  GtkWidget* w = widget_of(widget);
  GtkWidget* p = widget_of(parent);
  if (!w || !p || !GTK_IS_CONTAINER(p)) return -1;
  GtkWidget* old = gtk_widget_get_parent(w);
  if (old == p) return 0;
  // The old container may hold the last reference, and removing the widget would then free it
  // before the new container takes its own.
  g_object_ref(w);
  if (old) gtk_container_remove(GTK_CONTAINER(old), w);
  if (GTK_IS_FIXED(p))
    gtk_fixed_put(GTK_FIXED(p), w, 0, 0);
  else
    gtk_container_add(GTK_CONTAINER(p), w);
  g_object_unref(w);
  return gtk_widget_get_parent(w) == p ? 0 : -1;
}

void lister_widget_move(void* widget, int width, int height) {
  GtkWidget* w = widget_of(widget);
  if (!w) return;
  GtkWidget* p = gtk_widget_get_parent(w);
  if (p && GTK_IS_FIXED(p)) gtk_fixed_move(GTK_FIXED(p), w, 0, 0);
  // A size request is a minimum, and -1 leaves that side to the widget: 0 x 300 asks for its
  // natural width and a height of 300.
  gtk_widget_set_size_request(w, width > 0 ? width : -1, height > 0 ? height : -1);
  gtk_widget_queue_draw(w);
}

void lister_widget_size(void* widget, int* width, int* height) {
  *width = *height = 0;
  GtkWidget* w = widget_of(widget);
  if (!w) return;
  *width = gtk_widget_get_allocated_width(w);
  *height = gtk_widget_get_allocated_height(w);
  // GTK reports 1 x 1 for a window it has not allocated yet, so the window's own size is asked for
  // instead.
  if (GTK_IS_WINDOW(w) && (*width <= 1 || *height <= 1))
    gtk_window_get_size(GTK_WINDOW(w), width, height);
}

void lister_widget_show(void* widget, bool show) {
  if (GtkWidget* w = widget_of(widget)) {
    if (show)
      gtk_widget_show(w);
    else
      gtk_widget_hide(w);
  }
}

void lister_widget_focus(void* widget) {
  if (GtkWidget* w = widget_of(widget)) gtk_widget_grab_focus(w);
}

void lister_widget_destroy(void* widget) {
  if (GtkWidget* w = widget_of(widget)) gtk_widget_destroy(w);
}

void lister_widget_relayout(void* widget) {
  if (GtkWidget* w = widget_of(widget)) gtk_widget_queue_resize(w);
}
