// Times FTP transfers over loopback through the FTP driver (with the copy
// engine, as a pane copies) against curl doing the same against the same
// server in the same run, the two taking turns: a 256 MiB download and
// upload (each side writing a file that does not exist yet), each side
// connecting and logging in for each transfer. Prints our
// time, curl's time and the ratio (see bench_util.h for the starts of both
// sides). argv[1] is the work folder.
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <wx/init.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "bench/bench_util.h"
#include "filesystem/vfs.h"
#include "filesystem/vfs_copy.h"
#include "filesystem/vfs_ftp.h"
#include "platform/fsname.h"

namespace {

const size_t kSize = 256u << 20;

double seconds(const std::function<bool()>& f) {
  auto start = std::chrono::steady_clock::now();
  if (!f()) {
    std::fprintf(stderr, "a transfer failed\n");
    std::exit(1);
  }
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The median of five rounds each, ours and curl's taking turns. `prepare`
// runs before each timed transfer, outside its time.
void alternate(const std::function<bool()>& ours, const std::function<bool()>& theirs,
               const std::function<void()>& prepare, double* median_ours, double* median_theirs) {
  const int kRounds = 5;
  std::vector<double> a, b;
  for (int round = 0; round < kRounds; ++round) {
    prepare();
    a.push_back(seconds(ours));
    prepare();
    b.push_back(seconds(theirs));
  }
  *median_ours = pvx_bench::median(a);
  *median_theirs = pvx_bench::median(b);
}

// Runs a program from an argument vector; true when it exits with 0.
bool run(const std::vector<std::string>& args) {
  pid_t pid = fork();
  if (pid == 0) {
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void write_bytes(const std::string& path, size_t size) {
  std::vector<char> block(1 << 20);
  for (size_t i = 0; i < block.size(); ++i) block[i] = static_cast<char>(i * 131 + 7);
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) std::exit(1);
  for (size_t done = 0; done < size; done += block.size())
    std::fwrite(block.data(), 1, block.size(), f);
  std::fclose(f);
}

off_t size_of(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 ? st.st_size : -1;
}

// The test server's script: found from the benchmark's own place in the
// build folder, which lies inside the checkout.
std::string server_script() {
  char exe[4096];
  ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
  std::string dir = n > 0 ? std::string(exe, static_cast<size_t>(n)) : std::string(__FILE__);
  for (size_t slash; (slash = dir.rfind('/')) != std::string::npos && slash > 0;) {
    dir.erase(slash);
    std::string candidate = dir + "/tests/support/ftp_server.py";
    if (access(candidate.c_str(), R_OK) == 0) return candidate;
  }
  std::fprintf(stderr, "tests/support/ftp_server.py not found\n");
  std::exit(1);
}

pid_t start_server(const std::string& root, int* port) {
  const std::string script = server_script();
  int fds[2];
  if (pipe(fds) != 0) std::exit(1);
  pid_t pid = fork();
  if (pid == 0) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    dup2(fds[1], 1);
    close(fds[0]);
    close(fds[1]);
    execl("/usr/bin/python3", "python3", script.c_str(), root.c_str(), "--user", "bench", "bench",
          static_cast<char*>(nullptr));
    _exit(127);
  }
  close(fds[1]);
  std::string line;
  char c;
  while (read(fds[0], &c, 1) == 1 && c != '\n') line += c;
  close(fds[0]);
  *port = std::atoi(line.c_str());
  if (*port <= 0) {
    std::fprintf(stderr, "the FTP server did not start (python3-pyftpdlib)\n");
    std::exit(1);
  }
  return pid;
}

}  // namespace

int main(int argc, char** argv) {
  if (pvx_bench::start_only(argc, argv)) return 0;
  if (!pvx_bench::has_workdir(argc, argv)) return 2;
  wxInitializer wx;
  const std::string work = std::string(argv[1]) + "/ftp";
  const std::string root = work + "/root";
  mkdir(work.c_str(), 0755);
  mkdir(root.c_str(), 0755);
  write_bytes(root + "/big.bin", kSize);
  write_bytes(work + "/local.bin", kSize);

  int port = 0;
  pid_t server = start_server(root, &port);
  const std::string url = "ftp://127.0.0.1:" + std::to_string(port) + "/";

  vfs_context* context = vfs_context_create(nullptr);
  vfs_ftp_site site;
  site.user = L"bench";
  site.password = L"bench";
  site.host = L"127.0.0.1";
  site.port = static_cast<unsigned short>(port);
  // Each transfer connects and logs in, as curl does in each of its runs.
  auto with_site = [&](const std::function<bool(vfs_fs*)>& transfer) {
    wxFTP* connection = vfs_ftp_connect(&site, nullptr);
    vfs_fs* fs = connection ? g_ftpFsType.open(context, nullptr, L"/", 0, connection) : nullptr;
    if (!fs) {
      std::fprintf(stderr, "cannot connect\n");
      std::exit(1);
    }
    const bool ok = transfer(fs);
    fs->type->release(&fs);
    return ok;
  };
  vfs_copy_options options{};
  options.buffer_size = 1 << 20;
  const std::wstring down = pvx_name_from_native((work + "/down.bin").c_str());
  const std::wstring local = pvx_name_from_native((work + "/local.bin").c_str());
  pvx_bench::note_own_start("bench_ftp");
  const double curl_start = pvx_bench::peer_start_ms("curl");

  double ours_down = 0, curl_down = 0, ours_up = 0, curl_up = 0;
  alternate(
      [&] {
        return with_site([&](vfs_fs* fs) {
          return vfs_copy_file_by_path(context->root, fs, down.c_str(), L"big.bin", nullptr,
                                       &options) &&
                 size_of(work + "/down.bin") == static_cast<off_t>(kSize);
        });
      },
      [&] {
        return run({"curl", "-s", "-u", "bench:bench", "-o", work + "/curl-down.bin",
                    url + "big.bin"}) &&
               size_of(work + "/curl-down.bin") == static_cast<off_t>(kSize);
      },
      // As for the uploads below: each side writes a new file.
      [&] {
        unlink((work + "/down.bin").c_str());
        unlink((work + "/curl-down.bin").c_str());
      },
      &ours_down, &curl_down);
  alternate(
      [&] {
        return with_site([&](vfs_fs* fs) {
          return vfs_copy_file_by_path(fs, context->root, L"up.bin", local.c_str(), nullptr,
                                       &options) &&
                 size_of(root + "/up.bin") == static_cast<off_t>(kSize);
        });
      },
      [&] {
        return run({"curl", "-s", "-u", "bench:bench", "-T", work + "/local.bin",
                    url + "curl-up.bin"}) &&
               size_of(root + "/curl-up.bin") == static_cast<off_t>(kSize);
      },
      // Both sides store a new file: the last round's copies are dropped
      // before the clock starts, as dropping a 256 MiB file (a delete, or
      // the truncation and forced write-back of a file stored over) costs
      // the server a fifth of the upload or more, differently for each side.
      [&] {
        unlink((root + "/up.bin").c_str());
        unlink((root + "/curl-up.bin").c_str());
      },
      &ours_up, &curl_up);

  const char* differs = "both connect and log in to the same server for each transfer";
  pvx_bench::print_comparison("bench_ftp", "download 256 MiB", ours_down * 1e3, "curl",
                              curl_down * 1e3, curl_start, differs);
  pvx_bench::print_comparison("bench_ftp", "upload 256 MiB", ours_up * 1e3, "curl", curl_up * 1e3,
                              curl_start, differs);

  vfs_context_destroy(&context);
  kill(server, SIGTERM);
  waitpid(server, nullptr, 0);
  for (const char* name : {"/down.bin", "/curl-down.bin", "/local.bin", "/root/big.bin",
                           "/root/up.bin", "/root/curl-up.bin"})
    unlink((work + name).c_str());
  rmdir(root.c_str());
  rmdir(work.c_str());
  return 0;
}
