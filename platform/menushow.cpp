/*
 * Runs a program callback from a GTK menu's "show" signal and sets tool tips on menu items. The
 * callback and its data travel in a small heap record that belongs to the signal connection. Both
 * entry points check the widget's type first and do nothing for another kind.
 */
#include "platform/menushow.h"

#include <gtk/gtk.h>

namespace {

struct ShowCall {
  void (*callback)(void*);
  void* data;
};

void OnShow(GtkWidget*, gpointer user) {
  const ShowCall* call = static_cast<const ShowCall*>(user);
  call->callback(call->data);
}

void FreeShowCall(gpointer user, GClosure*) { delete static_cast<ShowCall*>(user); }

}  // namespace

void pvx_menu_on_show(void* gtk_menu, void (*callback)(void* data), void* data) {
  if (!gtk_menu || !callback || !GTK_IS_MENU(gtk_menu)) return;
  // GLib calls FreeShowCall when the connection goes, at the latest with the menu, so nobody else
  // may delete the record.
  g_signal_connect_data(gtk_menu, "show", G_CALLBACK(OnShow), new ShowCall{callback, data},
                        FreeShowCall, GConnectFlags(0));
}

void pvx_menu_item_set_tooltip(void* gtk_menu_item, const char* utf8_text) {
  if (!gtk_menu_item || !GTK_IS_MENU_ITEM(gtk_menu_item)) return;
  GtkWidget* widget = GTK_WIDGET(gtk_menu_item);
  const bool none = !utf8_text || !*utf8_text;
  gchar* now = gtk_widget_get_tooltip_text(widget);
  // No text wanted and none set counts as equal, so a repeated call with the same text leaves the
  // widget alone.
  const bool same = none ? !now : now && g_strcmp0(now, utf8_text) == 0;
  g_free(now);
  if (!same) gtk_widget_set_tooltip_text(widget, none ? nullptr : utf8_text);
}
