// Lister plug-ins: libraries that show a file in a window of their own (a
// GTK widget) inside the program's viewer. The list has 20 slots and a
// hidden host window in which new lister windows are made.
#pragma once

#include <cstddef>
#include <string>

#include "archive/plugin_api.h"
#include "filesystem/vfs_types.h"

struct wlx_list;

struct wlx_plugin {
  wlx_list* list;
  void* module;
  std::string path;
  wlx_ListLoad ListLoad;
  wlx_ListCloseWindow ListCloseWindow;
  // Looked up so that the record tells what the library offers, but never
  // called: the viewer hosting a lister window only places, sizes, focuses
  // and closes it, and sends it no commands and no print jobs. The widget
  // has the keyboard focus, so a plug-in's own copy, select and print keys
  // reach it directly; sending the viewer's commands as well would act twice.
  wlx_ListSendCommand ListSendCommand;
  wlx_ListPrint ListPrint;
};

// A lister window: the plug-in's widget, the file it shows, and the disk
// copy made for a file of another file system (kept until the window
// closes, so the plug-in may read it again at any time).
struct wlx_window {
  wlx_list* list;
  void* window;
  wlx_plugin* plugin;
  std::wstring file;
  vfs_file* copy;
  bool in_host;  // still a child of the host window
};

enum : size_t { WLX_SLOTS = 20 };

// Null when the host window cannot be made (no display).
wlx_list* wlx_create_list(const wchar_t* folder);
// Unloads every plug-in and forgets the list. While windows of its plug-ins
// are open the libraries stay loaded, and go when the last window closes.
void wlx_destroy_list(wlx_list** list);
int wlx_load_plugins(wlx_list* list, const wchar_t* folder);
// Null, with the library unloaded and a message, when it does not load,
// lacks ListLoad, or the list is full.
wlx_plugin* wlx_load_plugin(wlx_list* list, const std::string& path);
wlx_plugin* wlx_first_plugin(wlx_list* list);
wlx_plugin* wlx_next_plugin(wlx_list* list, const wlx_plugin* after);
size_t wlx_plugin_count(wlx_list* list);
void* wlx_host_window(wlx_list* list);

// The plug-in's window for a disk file, or null when it does not show it
// (or the path does not fit the interface).
wlx_window* wlx_open_window(wlx_plugin* plugin, const wchar_t* path);
// The plug-in's window for an open file: a disk file by its path, a file of
// another file system through a copy in the scratch folder's "wlx" folder,
// which lives until the window is closed. The file is sought back to its
// start. Null when the plug-in does not show it.
wlx_window* wlx_find_plugin_for_file(wlx_plugin* plugin, vfs_file* file);
// ListCloseWindow (or destroys the widget), removes the copy, frees the record.
void wlx_close_window(wlx_window** window);
// Shows or hides the window; with a parent it is moved there first and
// sized to the parent's client area, and when it came from the host window
// it gets the focus.
void wlx_show_window(wlx_window* window, bool show, void* parent);
void wlx_move_window(wlx_window* window, int width, int height);
void wlx_focus_window(wlx_window* window);
const std::wstring& wlx_window_file(const wlx_window* window);
std::wstring wlx_plugin_path(const wlx_plugin* plugin);
std::wstring wlx_plugin_name(const wlx_plugin* plugin);
