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
  g_signal_connect_data(gtk_menu, "show", G_CALLBACK(OnShow), new ShowCall{callback, data},
                        FreeShowCall, GConnectFlags(0));
}
