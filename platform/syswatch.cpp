/*
 * Runs one thread per watch that polls a kernel descriptor next to an eventfd and calls the
 * callback after a change. The two pvx_watch functions fill a record and prepare its descriptor,
 * Start adds the eventfd and launches Run, and pvx_syswatch_stop wakes, joins and frees. The
 * record is filled before the thread starts, so Run reads it without a lock.
 */
#include "platform/syswatch.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <stdint.h>
#include <sys/eventfd.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <thread>

struct pvx_syswatch {
  int fd = -1;
  int stop = -1;
  short events = POLLIN;
  bool timer = false;
  pvx_syswatch_callback callback = nullptr;
  void* data = nullptr;
  std::thread thread;
};

namespace {

// Arms the timer far away: it never expires, and every setting of the clock
// cancels it, which is the news we wait for.
bool ArmCancelOnSet(int fd) {
  itimerspec spec = {};
  spec.it_value.tv_sec = INT32_MAX;
  return timerfd_settime(fd, TFD_TIMER_ABSTIME | TFD_TIMER_CANCEL_ON_SET, &spec, nullptr) == 0;
}

void Run(pvx_syswatch* watch) {
  for (;;) {
    pollfd fds[2] = {{watch->stop, POLLIN, 0}, {watch->fd, watch->events, 0}};
    if (poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    if (fds[0].revents) return;
    if (!fds[1].revents) continue;
    if (watch->timer) {
      uint64_t expirations;
      // A set clock makes the read fail with ECANCELED, which is the expected news and not an
      // error.
      if (read(watch->fd, &expirations, sizeof expirations) < 0 && errno != ECANCELED &&
          errno != EAGAIN)
        return;
      // Armed again before the callback, so a clock set while the callback runs is caught in the
      // next round.
      if (!ArmCancelOnSet(watch->fd)) return;
    } else {
      // The table must be read again before the next change is flagged.
      char buffer[4096];
      lseek(watch->fd, 0, SEEK_SET);
      while (read(watch->fd, buffer, sizeof buffer) > 0) {
      }
    }
    watch->callback(watch->data);
  }
}

pvx_syswatch* Start(pvx_syswatch* watch) {
  watch->stop = eventfd(0, EFD_CLOEXEC);
  if (watch->fd < 0 || watch->stop < 0) {
    // Stop also cleans up a half-built watch: it skips the join when no thread runs and closes
    // only descriptors that are not negative.
    pvx_syswatch_stop(&watch);
    return nullptr;
  }
  try {
    watch->thread = std::thread(Run, watch);
  } catch (...) {
    pvx_syswatch_stop(&watch);
    return nullptr;
  }
  return watch;
}

}  // namespace

pvx_syswatch* pvx_watch_time_change(pvx_syswatch_callback callback, void* data) {
  if (!callback) return nullptr;
  pvx_syswatch* watch = new pvx_syswatch;
  watch->callback = callback;
  watch->data = data;
  watch->timer = true;
  watch->fd = timerfd_create(CLOCK_REALTIME, TFD_CLOEXEC | TFD_NONBLOCK);
  if (watch->fd >= 0 && !ArmCancelOnSet(watch->fd)) {
    close(watch->fd);
    watch->fd = -1;
  }
  return Start(watch);
}

pvx_syswatch* pvx_watch_mount_table(pvx_syswatch_callback callback, void* data) {
  if (!callback) return nullptr;
  pvx_syswatch* watch = new pvx_syswatch;
  watch->callback = callback;
  watch->data = data;
  // POLLPRI flags a change of the table; POLLIN would be ready all the time.
  watch->events = POLLPRI;
  watch->fd = open("/proc/self/mountinfo", O_RDONLY | O_CLOEXEC);
  if (watch->fd >= 0) {
    char buffer[4096];
    while (read(watch->fd, buffer, sizeof buffer) > 0) {
    }
  }
  return Start(watch);
}

// Must not be called from the callback, since the thread would then join itself.
void pvx_syswatch_stop(pvx_syswatch** watch) {
  if (!watch || !*watch) return;
  pvx_syswatch* w = *watch;
  *watch = nullptr;
  if (w->thread.joinable()) {
    const uint64_t one = 1;
    if (write(w->stop, &one, sizeof one) != sizeof one) {
      // The thread cannot be told to stop: it keeps its record and ends with
      // the process.
      w->thread.detach();
      return;
    }
    w->thread.join();
  }
  if (w->fd >= 0) close(w->fd);
  if (w->stop >= 0) close(w->stop);
  delete w;
}
