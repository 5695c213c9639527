// The windowing a lister plug-in needs, over GTK 3: a hidden host window in
// which plug-ins make their widgets, and moving, sizing, showing and
// focusing such a widget once it is put into a viewer. Handles are
// GtkWidget pointers passed as void*. Main thread only.
#pragma once

// A hidden pop-up window of 640 x 480 at 0,0 holding a fixed container; the
// container is what plug-ins get as their parent. Null when GTK is not
// running.
void* lister_host_create();
void lister_host_destroy(void** host);
// The container of the host window (the parent given to plug-ins).
void* lister_host_parent(void* host);

// A new, shown fixed container for a viewer to wrap as its child window and
// move a lister window into; the caller's toolkit window owns it.
void* lister_container_create();

// The widget's parent, or null.
void* lister_widget_parent(void* widget);
// Moves the widget into `parent` (a container): kept alive over the move.
// 0, or -1 when either is not a widget or the parent holds no children.
int lister_widget_reparent(void* widget, void* parent);
// Places the widget at 0,0 of its parent with the given size.
void lister_widget_move(void* widget, int width, int height);
// The allocated size of a widget (a parent's client area).
void lister_widget_size(void* widget, int* width, int* height);
void lister_widget_show(void* widget, bool show);
void lister_widget_focus(void* widget);
void lister_widget_destroy(void* widget);
// Lays the widget out again at the size its parent gives it (a size set
// while GTK was allocating is taken only then).
void lister_widget_relayout(void* widget);
