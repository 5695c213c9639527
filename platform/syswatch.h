// Watches for two changes of the system that a desktop program hears about
// only when it asks: the system clock being set (not its ticking), and the
// table of mounted volumes changing. Each watch owns a small thread that
// waits on the kernel's notification and a stop event; the callback runs on
// that thread, so it should only hand the news to the main thread.
#pragma once

typedef void (*pvx_syswatch_callback)(void* data);

struct pvx_syswatch;

// The realtime clock was set (a timerfd with TFD_TIMER_CANCEL_ON_SET).
pvx_syswatch* pvx_watch_time_change(pvx_syswatch_callback callback, void* data);
// A volume was mounted or unmounted (the kernel flags /proc/self/mountinfo).
pvx_syswatch* pvx_watch_mount_table(pvx_syswatch_callback callback, void* data);
// Stops the watch, waits for its thread, frees it and clears the pointer;
// nothing for a null pointer. After it returns the callback is not called
// again.
void pvx_syswatch_stop(pvx_syswatch** watch);
