// Loading lister plug-ins and hosting their windows.
#include "archive/wlx_plugin.h"

#include <new>
#include <vector>

#include "archive/plugin_load.h"
#include "archive/plugin_slots.h"
#include "filesystem/vfs_file.h"
#include "filesystem/vfs_fs.h"
#include "filesystem/vfs_path.h"
#include "platform/lister_host.h"

// Hosts the windows that lister libraries make for files, and keeps the libraries loaded while a
// window needs them. A window is born in the list's host window by wlx_open_window, may move to a
// viewer in wlx_show_window and ends in wlx_close_window. For an open file,
// wlx_find_plugin_for_file first obtains a disk path and ties a scratch copy to the window. The
// count of windows links closing to wlx_destroy_list: whichever comes last, giving up the list or
// closing its last window, frees it.
struct wlx_list {
  plugin_slots<wlx_plugin, WLX_SLOTS> slots;
  void* host = nullptr;
  // Windows made and not yet closed. A list given up while some are open
  // (the options changed under an open viewer) keeps its libraries until
  // the last of them closes: their code must still be there for it.
  size_t windows = 0;
  bool given_up = false;
};

namespace {

void free_list(wlx_list* list) {
  list->slots.clear();
  lister_host_destroy(&list->host);
  delete list;
}

}  // namespace

wlx_list* wlx_create_list(const wchar_t* folder) {
  auto* list = new (std::nothrow) wlx_list;
  if (!list) return nullptr;
  // Made before any plug-in loads. No list is returned without a host, so wlx_open_window uses it
  // unchecked.
  list->host = lister_host_create();
  if (!list->host) {
    delete list;
    return nullptr;
  }
  if (folder) wlx_load_plugins(list, folder);
  return list;
}

void wlx_destroy_list(wlx_list** list) {
  if (!list || !*list) return;
  wlx_list* l = *list;
  *list = nullptr;
  // With two windows open this only sets the flag; the closes then take the count from 2 to 1 to
  // 0, and the second one frees the list.
  if (l->windows > 0)
    l->given_up = true;
  else
    free_list(l);
}

int wlx_load_plugins(wlx_list* list, const wchar_t* folder) {
  return plugin_load_folder(
      folder, L"*.wlx", [list](const std::string& path) { return wlx_load_plugin(list, path); });
}

wlx_plugin* wlx_load_plugin(wlx_list* list, const std::string& path) {
  return plugin_load_record(
      list, list->slots, path, L"lister", [](wlx_plugin* p) -> const wchar_t* {
        void* m = p->module;
        p->ListLoad = reinterpret_cast<wlx_ListLoad>(plugin_symbol(m, "ListLoad"));
        p->ListCloseWindow =
            reinterpret_cast<wlx_ListCloseWindow>(plugin_symbol(m, "ListCloseWindow"));
        p->ListSendCommand =
            reinterpret_cast<wlx_ListSendCommand>(plugin_symbol(m, "ListSendCommand"));
        p->ListPrint = reinterpret_cast<wlx_ListPrint>(plugin_symbol(m, "ListPrint"));
        // Only ListLoad is required. Where ListCloseWindow is null, the widget is destroyed
        // directly instead.
        return p->ListLoad ? nullptr : L"ListLoad";
      });
}

wlx_plugin* wlx_first_plugin(wlx_list* list) { return list ? list->slots.first() : nullptr; }
wlx_plugin* wlx_next_plugin(wlx_list* list, const wlx_plugin* after) {
  return list ? list->slots.next(after) : nullptr;
}
size_t wlx_plugin_count(wlx_list* list) { return list ? list->slots.count() : 0; }
void* wlx_host_window(wlx_list* list) { return list ? list->host : nullptr; }

wlx_window* wlx_open_window(wlx_plugin* plugin, const wchar_t* path) {
  char narrow[WCX_NAME_MAX];
  if (!plugin || !plugin_to_narrow(path, narrow, sizeof narrow)) return nullptr;
  void* widget = plugin->ListLoad(lister_host_parent(plugin->list->host), narrow, 0);
  if (!widget) return nullptr;
  // The record starts without a copy and marked as still in the host window;
  // wlx_find_plugin_for_file adds the copy afterwards.
  auto* w = new (std::nothrow) wlx_window{plugin->list, widget, plugin, path, nullptr, true};
  if (!w) {
    // The widget exists but no record owns it, so it is closed here. The count has not been raised
    // yet and needs no undoing.
    if (plugin->ListCloseWindow)
      plugin->ListCloseWindow(widget);
    else
      lister_widget_destroy(widget);
    return nullptr;
  }
  ++plugin->list->windows;
  return w;
}

wlx_window* wlx_find_plugin_for_file(wlx_plugin* plugin, vfs_file* file) {
  if (!plugin || !file || !file->ops->get_name) return nullptr;
  std::vector<wchar_t> path(VFS_MAX_PATH);
  vfs_file* copy = nullptr;
  // A disk file gives its own path; any other is copied to the scratch
  // folder's "wlx" folder first.
  if (!vfs_file_get_local_path(file, path.data(), path.size(), L"wlx", &copy)) return nullptr;
  wlx_window* w = wlx_open_window(plugin, path.data());
  // Done even when the plug-in declined, so the caller can go on with the file from its start.
  if (file->ops->seek) file->ops->seek(file, 0, 0);
  if (!w) {
    // Without a window nothing would own the copy, so it is closed here.
    if (copy) copy->ops->close(&copy);
    return nullptr;
  }
  w->copy = copy;
  return w;
}

void wlx_close_window(wlx_window** window) {
  if (!window || !*window) return;
  wlx_window* w = *window;
  *window = nullptr;
  if (w->plugin->ListCloseWindow)
    w->plugin->ListCloseWindow(w->window);
  else
    lister_widget_destroy(w->window);
  // Follows the closing of the widget, since the plug-in may read the copy until then.
  if (w->copy) w->copy->ops->close(&w->copy);
  wlx_list* list = w->list;
  delete w;
  // Comes last because free_list unloads the code the close above ran in; the list pointer was
  // saved before its window record was deleted.
  if (--list->windows == 0 && list->given_up) free_list(list);
}

void wlx_move_window(wlx_window* w, int width, int height) {
  if (w) lister_widget_move(w->window, width, height);
}

void wlx_show_window(wlx_window* w, bool show, void* parent) {
  if (!w) return;
  bool arrived = false;
  // If the move fails, the window keeps its place, size and in_host mark, and is still shown or
  // hidden below.
  if (parent && lister_widget_reparent(w->window, parent) == 0) {
    int width, height;
    lister_widget_size(parent, &width, &height);
    lister_widget_move(w->window, width, height);
    // Takes the old mark before clearing it, so a later move from one viewer to another does not
    // take the focus.
    arrived = w->in_host;
    w->in_host = false;
  }
  lister_widget_show(w->window, show);
  if (arrived && show) lister_widget_focus(w->window);
}

void wlx_focus_window(wlx_window* w) {
  if (w) lister_widget_focus(w->window);
}

// The reference points into the record and ends with wlx_close_window.
const std::wstring& wlx_window_file(const wlx_window* w) { return w->file; }
std::wstring wlx_plugin_path(const wlx_plugin* p) {
  return plugin_from_narrow(p->path.c_str(), p->path.size());
}
std::wstring wlx_plugin_name(const wlx_plugin* p) { return plugin_file_name(p->path); }
