// Another program (xclip) that owns the clipboard with one payload until it
// is stopped, for tests of what this program reads and shows of it.
#pragma once

#include <wx/utils.h>

#include <X11/Xlib.h>
#include <glib.h>
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <string>

#include <gtest/gtest.h>

namespace pvx_test {

class PeerOwner {
 public:
  PeerOwner(const std::string& file, const char* target) {
    // The toolkit's own connection to the display: a query on it returns only
    // after every event the server sent this program before the answer.
    Display* display = wxGetX11Display();
    const Atom clipboard = XInternAtom(display, "CLIPBOARD", False);
    const Window before = XGetSelectionOwner(display, clipboard);
    const char* argv[] = {"xclip", "-verbose", "-selection", "clipboard", "-t",
                          target,  "-i",       file.c_str(), nullptr};
    int out = -1;
    EXPECT_TRUE(
        g_spawn_async_with_pipes(nullptr, const_cast<char**>(argv), nullptr,
                                 GSpawnFlags(G_SPAWN_SEARCH_PATH | G_SPAWN_DO_NOT_REAP_CHILD),
                                 nullptr, nullptr, &pid_, nullptr, nullptr, &out, nullptr));
    // xclip says so (on its error output) once it owns the selection.
    FILE* in = fdopen(out, "r");
    char line[256];
    while (in && fgets(line, sizeof line, in)) {
      if (std::string(line).find("Waiting for selection requests") != std::string::npos) break;
    }
    out_ = in;
    // The peer says so before its request to own the selection has reached
    // the display: wait (bounded) until the display names a new owner. The
    // answer comes after the display's notice that this program lost the
    // clipboard, which the toolkit then handles before the test asks it.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    Window owner = before;
    while ((owner == before || owner == None) && std::chrono::steady_clock::now() < deadline) {
      g_main_context_iteration(nullptr, FALSE);
      owner = XGetSelectionOwner(display, clipboard);
    }
    EXPECT_TRUE(owner != before && owner != None) << "the peer never took the clipboard";
    owner_ = owner;
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
  }
  ~PeerOwner() { Stop(); }
  PeerOwner(const PeerOwner&) = delete;
  PeerOwner& operator=(const PeerOwner&) = delete;

  // Ends the peer (its selection goes with it).
  void Stop() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
      pid_ = 0;
      // The display drops the peer's ownership when it has handled the end
      // of its connection, which may come later; until then a new peer could
      // be given the same window number and look like the old owner. Wait
      // (bounded) until the display no longer names the peer's window.
      if (owner_ != None) {
        Display* display = wxGetX11Display();
        const Atom clipboard = XInternAtom(display, "CLIPBOARD", False);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (XGetSelectionOwner(display, clipboard) == owner_ &&
               std::chrono::steady_clock::now() < deadline) {
          g_main_context_iteration(nullptr, FALSE);
        }
        owner_ = None;
      }
    }
    if (out_) fclose(out_);
    out_ = nullptr;
  }

 private:
  GPid pid_ = 0;
  FILE* out_ = nullptr;
  Window owner_ = None;
};

}  // namespace pvx_test
