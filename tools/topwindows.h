// The title of each process's top window, read from the X server: the root
// window's children (and, under a window manager that puts each window in a
// frame of its own, the frames' children) that carry _NET_WM_PID, with their
// _NET_WM_NAME or WM_NAME. No window manager is needed. A desktop that is
// not an X server (Wayland) tells no titles: the map is empty and the task
// list names each process by its file.
#pragma once

#include <sys/types.h>

#include <map>
#include <string>

// Per process number the title of its topmost window, preferring a shown
// window with a title to a hidden one; processes whose windows have no title
// are left out.
std::map<pid_t, std::string> ReadTopWindowTitles();
