// Times the start of the program to its first idle moment (main frame made,
// event loop running) and its exit, started as the user starts it (its
// start-up status window included; the test mode only ends it at the first
// idle moment, printing nothing), against a minimal toolkit program that
// shows one frame and quits at its first idle moment, in the same run on the
// same display, the two taking turns. Prints the medians, their spread and
// the ratio. Usage: bench_startup WORKDIR [ROUNDS [OTHER_PVX]]; another build
// of the program (an older one, say) named last takes its turn in each round.
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <wx/app.h>
#include <wx/frame.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "bench/bench_util.h"

extern char** environ;

namespace {

// The minimal program: one frame, shown, closed at the first idle event.
class MinimalApp : public wxApp {
 public:
  bool OnInit() override {
    wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "minimal");
    frame->Show();
    Bind(wxEVT_IDLE, [frame](wxIdleEvent&) { frame->Close(true); });
    return true;
  }
};

double Run(const std::vector<std::string>& args, const std::vector<std::string>& extraEnv) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) env.push_back(*e);
  env.insert(env.end(), extraEnv.begin(), extraEnv.end());
  std::vector<char*> envp;
  for (std::string& s : env) envp.push_back(&s[0]);
  envp.push_back(nullptr);
  std::vector<std::string> copy = args;
  std::vector<char*> argv;
  for (std::string& a : copy) argv.push_back(&a[0]);
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = -1;
  if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) {
    std::perror(argv[0]);
    std::exit(1);
  }
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  waitpid(pid, &status, 0);
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "%s ended with status %d\n", argv[0], status);
    std::exit(1);
  }
  return seconds;
}

// The middle of the sorted times (the mean of the two middle ones for an
// even count).
double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 2 && std::strcmp(argv[1], "--minimal") == 0) {
    wxApp::SetInstance(new MinimalApp);
    int wxArgc = 1;
    char* wxArgv[] = {argv[0], nullptr};
    return wxEntry(wxArgc, wxArgv);
  }
  if (!pvx_bench::has_workdir(argc, argv)) return 2;
  // Both programs need a display: without one the benchmark runs itself on
  // a headless one, which both then share.
  if (!std::getenv("DISPLAY")) {
    const char* helper = PVX_SOURCE_DIR "/tests/support/with-display.sh";
    execl("/bin/bash", "bash", helper, argv[0], argv[1], argc >= 3 ? argv[2] : nullptr,
          argc >= 4 ? argv[3] : nullptr, static_cast<char*>(nullptr));
    std::perror("running on a headless display");
    return 1;
  }
  // The program runs with a home of its own, so the user's settings are
  // neither read nor changed.
  const std::string home = std::string(argv[1]) + "/startup-home";
  for (const char* dir : {"", "/home", "/config", "/data", "/cache", "/runtime", "/tmp"})
    mkdir((home + dir).c_str(), 0700);
  const std::vector<std::string> env = {"HOME=" + home + "/home",
                                        "XDG_CONFIG_HOME=" + home + "/config",
                                        "XDG_DATA_HOME=" + home + "/data",
                                        "XDG_CACHE_HOME=" + home + "/cache",
                                        "XDG_RUNTIME_DIR=" + home + "/runtime",
                                        "TMPDIR=" + home + "/tmp",
                                        "NO_AT_BRIDGE=1",
                                        "PVX_TEST_MODE=1",
                                        "PVX_TEST_REPORT=exit"};
  // One start first: the settings file and caches exist as for a user.
  Run({PVX_EXECUTABLE}, env);
  // The two programs take turns, so that a machine busy with other work
  // slows both alike; the spread of the rounds is printed with the medians.
  const int rounds = argc >= 3 ? std::max(1, std::atoi(argv[2])) : 9;
  const char* other = argc >= 4 ? argv[3] : nullptr;
  if (other) Run({other}, env);
  std::vector<double> ours, minimal, ratios, others, minimalNoGl;
  for (int round = 0; round < rounds; ++round) {
    if (other) others.push_back(Run({other}, env));
    ours.push_back(Run({PVX_EXECUTABLE}, env));
    minimal.push_back(Run({argv[0], "--minimal"}, {"NO_AT_BRIDGE=1"}));
    ratios.push_back(ours.back() / minimal.back());
    // The program keeps GDK from opening the GL driver stack at start; a
    // toolkit program does not by default. The minimal frame started the
    // same way shows how much of the difference is that switch.
    minimalNoGl.push_back(Run({argv[0], "--minimal"}, {"NO_AT_BRIDGE=1", "GDK_GL=disable"}));
  }
  auto range = [](const std::vector<double>& v) {
    return std::make_pair(*std::min_element(v.begin(), v.end()),
                          *std::max_element(v.begin(), v.end()));
  };
  std::printf(
      "bench_startup: %d interleaved rounds; pvx to first idle and exit median %.3f s "
      "(%.3f-%.3f), minimal frame median %.3f s (%.3f-%.3f), ratio of medians %.2f, "
      "ratio per round %.2f-%.2f (median %.2f)\n",
      rounds, Median(ours), range(ours).first, range(ours).second, Median(minimal),
      range(minimal).first, range(minimal).second, Median(ours) / Median(minimal),
      range(ratios).first, range(ratios).second, Median(ratios));
  std::printf(
      "bench_startup: minimal frame with GDK's GL probe off, as pvx starts, median %.3f s "
      "(%.3f-%.3f), ratio of medians %.2f\n",
      Median(minimalNoGl), range(minimalNoGl).first, range(minimalNoGl).second,
      Median(ours) / Median(minimalNoGl));
  if (other)
    std::printf("bench_startup: %s median %.3f s (%.3f-%.3f), ratio of medians %.2f\n", other,
                Median(others), range(others).first, range(others).second,
                Median(others) / Median(minimal));
  return 0;
}
