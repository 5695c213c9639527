// The FTP driver against a real FTP server on loopback (pyftpdlib), started
// by the fixture in its own temporary folder and stopped at the end.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <wx/evtloop.h>
#include <wx/init.h>
#include <wx/protocol/ftp.h>
#include <wx/protocol/log.h>
#include <wx/socket.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "filesystem/fs_test_util.h"
#include "filesystem/ftp_test_server.h"
#include "filesystem/vfs_copy.h"
#include "filesystem/vfs_delete.h"
#include "filesystem/vfs_entry.h"
#include "filesystem/vfs_fs.h"
#include "filesystem/vfs_ftp.h"
#include "filesystem/vfs_tree.h"
#include "support/file_environment.h"
#include "support/source_tree.h"

using pvx_test::FtpServer;
using pvx_test::read_file;
using pvx_test::TempDir;
using pvx_test::write_file;

namespace {

// The toolkit's sockets need an initialised library; no display is needed.
class WxBase : public ::testing::Environment {
 public:
  void SetUp() override {
    init_ = new wxInitializer;
    ASSERT_TRUE(init_->IsOk());
    // On the main thread, as the program does before a worker connects:
    // the toolkit sets its sockets up there only.
    ASSERT_TRUE(wxSocketBase::Initialize());
  }
  void TearDown() override { delete init_; }

 private:
  wxInitializer* init_ = nullptr;
};
PVX_TEST_ENVIRONMENT(WxBase);

const char kPassword[] = "s3cret pw";

std::string pattern(size_t size) {
  std::string s(size, '\0');
  uint32_t x = 12345;
  for (size_t i = 0; i < size; ++i) {
    x = x * 1103515245 + 12345;
    s[i] = static_cast<char>(x >> 16);
  }
  return s;
}

struct Listing {
  std::map<std::wstring, vfs_entry> entries;
  bool ok = false;
};

class Ftp : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = tmp_.file("root");
    anon_ = tmp_.file("anon");
    for (const char* d : {"root", "root/ro", "root/full", "root/hostile", "anon", "out"})
      mkdir(tmp_.file(d).c_str(), 0755);
    write_file(anon_ + "/welcome.txt", "hello");
    context_ = vfs_context_create(nullptr);
    ASSERT_NE(context_, nullptr);
  }

  void TearDown() override {
    if (fs_) fs_->type->release(&fs_);
    vfs_context_destroy(&context_);
  }

  void start_server(std::vector<std::string> extra = {}) {
    std::vector<std::string> args = {root_,  "--user",      "alice",  kPassword, "--anonymous",
                                     anon_,  "--read-only", "ro",     "--quota", "full",
                                     "1000", "--hostile",   "hostile"};
    args.insert(args.end(), extra.begin(), extra.end());
    ASSERT_GT(server_.start(args), 0) << "the FTP server did not start (python3-pyftpdlib)";
  }

  vfs_fs* connect(const wchar_t* user = L"alice", const wchar_t* password = nullptr,
                  const wchar_t* folder = L"", std::wstring* folder_out = nullptr) {
    vfs_ftp_site site;
    site.user = user;
    site.password = password ? password : std::wstring(L"s3cret pw");
    site.host = L"127.0.0.1";
    site.port = static_cast<unsigned short>(server_.port());
    site.folder = folder;
    site.passive = passive_;
    wxFTP* connection = vfs_ftp_connect(&site, folder_out);
    if (!connection) return nullptr;
    vfs_fs* fs = g_ftpFsType.open(context_, nullptr, L"/", 0, connection);
    if (!fs) DeleteFtpConnection(&connection);
    return fs;
  }

  static Listing list(vfs_fs* fs, const wchar_t* path) {
    Listing l;
    vfs_finder* finder = fs->type->find_first(fs, path);
    if (!finder) return l;
    l.ok = true;
    vfs_entry e;
    while (finder->next(finder, &e) == 0) l.entries[e.name] = e;
    finder->close(&finder);
    return l;
  }

  // Reads the whole file through the driver; false when the transfer
  // failed anywhere (open, error flag, close).
  static bool download(vfs_fs* fs, const wchar_t* path, std::string* data) {
    data->clear();
    vfs_file* f = fs->type->open_file(fs, path, VFS_MODE_READ_EXISTING, nullptr);
    if (!f) return false;
    std::vector<char> buffer(256 * 1024);
    size_t n;
    while ((n = f->ops->read(f, buffer.data(), buffer.size())) > 0) data->append(buffer.data(), n);
    bool ok = f->ops->error(f) == 0;
    if (f->ops->close(&f) != 0) ok = false;
    return ok;
  }

  static bool upload(vfs_fs* fs, const wchar_t* path, const std::string& data) {
    vfs_file* f = fs->type->open_file(fs, path, VFS_MODE_NEW, nullptr);
    if (!f) return false;
    bool ok = true;
    for (size_t done = 0; done < data.size() && ok;) {
      size_t chunk = std::min<size_t>(100000, data.size() - done);
      ok = f->ops->write(f, data.data() + done, chunk) == chunk;
      done += chunk;
    }
    if (f->ops->close(&f) != 0) ok = false;
    return ok;
  }

  TempDir tmp_;
  std::string root_, anon_;
  FtpServer server_;
  vfs_context* context_ = nullptr;
  vfs_fs* fs_ = nullptr;
  bool passive_ = true;  // the site's data connection mode
};

TEST_F(Ftp, ConnectsWithTheSiteDefaults) {
  start_server();
  // An empty user name logs in as "ftp", the anonymous user.
  fs_ = connect(L"", L"");
  ASSERT_NE(fs_, nullptr);
  Listing anon = list(fs_, L"");
  ASSERT_TRUE(anon.ok);
  EXPECT_EQ(anon.entries.count(L"welcome.txt"), 1u);
  EXPECT_EQ(anon.entries.size(), 1u);
  wchar_t label[8];
  EXPECT_EQ(fs_->type->get_volume_label(fs_, label, 8), 1);
  EXPECT_STREQ(label, L"ftp");
  wchar_t type[8];
  EXPECT_EQ(fs_->type->get_type_name(fs_, type, 8), 3);
  EXPECT_STREQ(type, L"ftp");
  EXPECT_EQ(fs_->stat_layout, 1u);
  EXPECT_EQ(fs_->type->separator, static_cast<uint32_t>(L'/'));
  EXPECT_EQ(vfs_ftp_connection_lost(fs_), 0);

  // A wrong password, and no server at all, give no connection.
  EXPECT_EQ(connect(L"alice", L"wrong"), nullptr);
  // A start folder is changed to and given back.
  mkdir((root_ + "/start here").c_str(), 0755);
  std::wstring folder;
  vfs_fs* started = connect(L"alice", nullptr, L"start here", &folder);
  ASSERT_NE(started, nullptr);
  EXPECT_EQ(folder, L"start here");
  started->type->release(&started);

  // The driver opens only with a connection and without a parent.
  EXPECT_EQ(g_ftpFsType.open(context_, nullptr, L"/", 0, nullptr), nullptr);
  server_.stop(SIGTERM);
  EXPECT_EQ(connect(), nullptr);
}

// The connection dialog's check before a site is used: the root is listed
// over the driver's own data connection, the connection stays in the start
// folder (a '"' in its name arrives doubled in the server's answer) and is
// usable afterwards; a connection whose server went away fails the check.
TEST_F(Ftp, ACheckedConnectionListsTheRootAndStaysInItsFolder) {
  start_server();
  write_file(root_ + "/top.txt", "1");
  mkdir((root_ + "/say \"hi\"").c_str(), 0755);
  write_file(root_ + "/say \"hi\"/inner.txt", "2");
  vfs_ftp_site site;
  site.user = L"alice";
  site.password = L"s3cret pw";
  site.host = L"127.0.0.1";
  site.port = static_cast<unsigned short>(server_.port());
  site.folder = L"say \"hi\"";
  std::wstring folder;
  wxFTP* connection = vfs_ftp_connect(&site, &folder);
  ASSERT_NE(connection, nullptr);
  std::vector<std::wstring> names;
  ASSERT_TRUE(vfs_ftp_check_connection(connection, &names));
  EXPECT_NE(std::find(names.begin(), names.end(), L"top.txt"), names.end());
  EXPECT_NE(std::find(names.begin(), names.end(), L"say \"hi\""), names.end());
  EXPECT_EQ(std::find(names.begin(), names.end(), L"inner.txt"), names.end());
  // Still in the start folder.
  EXPECT_EQ(connection->SendCommand("PWD"), '2');
  EXPECT_NE(connection->GetLastResult().Find("/say \"\"hi\"\""), wxNOT_FOUND)
      << connection->GetLastResult();
  // A second check works as well, and the file system lists with it.
  EXPECT_TRUE(vfs_ftp_check_connection(connection, nullptr));
  fs_ = g_ftpFsType.open(context_, nullptr, L"/", 0, connection);
  ASSERT_NE(fs_, nullptr);
  EXPECT_EQ(list(fs_, folder.c_str()).entries.count(L"inner.txt"), 1u);
  EXPECT_EQ(list(fs_, L"").entries.count(L"top.txt"), 1u);

  wxFTP* gone = vfs_ftp_connect(&site, nullptr);
  ASSERT_NE(gone, nullptr);
  server_.stop(SIGTERM);
  EXPECT_FALSE(vfs_ftp_check_connection(gone, &names));
  EXPECT_TRUE(names.empty());
  DeleteFtpConnection(&gone);
  EXPECT_FALSE(vfs_ftp_check_connection(nullptr, nullptr));
}

TEST_F(Ftp, ListsAndStatsExactNamesFirst) {
  write_file(root_ + "/a.txt", "abc");
  write_file(root_ + "/with blank \xc3\xbc\xe2\x82\xac.txt", "1234");
  write_file(root_ + "/Case.txt", "12345");
  write_file(root_ + "/case.txt", "1");
  write_file(root_ + "/Only.TXT", "123456");
  mkdir((root_ + "/dir").c_str(), 0755);
  write_file(root_ + "/dir/inner.bin", "xy");
  start_server();
  fs_ = connect();
  ASSERT_NE(fs_, nullptr);

  Listing l = list(fs_, nullptr);
  ASSERT_TRUE(l.ok);
  std::set<std::wstring> names;
  for (const auto& kv : l.entries) names.insert(kv.first);
  EXPECT_EQ(names,
            (std::set<std::wstring>{L"Case.txt", L"Only.TXT", L"a.txt", L"case.txt", L"dir",
                                    L"full", L"hostile", L"ro", L"with blank \u00fc\u20ac.txt"}));
  EXPECT_EQ(l.entries[L"a.txt"].st.size, 3u);
  EXPECT_EQ(l.entries[L"a.txt"].st.mode, 0u);
  EXPECT_EQ(l.entries[L"dir"].st.mode, 0x4000u);
  EXPECT_NE(l.entries[L"a.txt"].st.mtime, 0);
  // Backslashes count as separators; a trailing one is dropped.
  Listing sub = list(fs_, L"dir\\");
  ASSERT_TRUE(sub.ok);
  EXPECT_EQ(sub.entries.size(), 1u);
  EXPECT_EQ(sub.entries[L"inner.bin"].st.size, 2u);
  EXPECT_FALSE(list(fs_, L"missing").ok);

  struct Case {
    const wchar_t* path;
    int result;
    uint64_t size;
  } cases[] = {
      {L"Case.txt", 0, 5},                            // exact, though a case-twin exists
      {L"case.txt", 0, 1},      {L"ONLY.txt", 0, 6},  // no exact name: the case-insensitive one
      {L"dir/inner.bin", 0, 2}, {L"/dir/inner.bin", 0, 2}, {L"with blank \u00fc\u20ac.txt", 0, 4},
      {L"nothing.txt", -1, 0},  {L"dir/nothing", -1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(&c - cases));
    vfs_entry e;
    ASSERT_EQ(fs_->type->stat(fs_, c.path, &e), c.result);
    if (c.result == 0) {
      EXPECT_EQ(e.st.size, c.size);
    }
  }
  vfs_entry root;
  EXPECT_EQ(fs_->type->stat(fs_, L"", &root), 0);
  EXPECT_EQ(root.st.mode, 0x4000u);
  EXPECT_TRUE(vfs_fs_is_dir(fs_, L"dir"));
}

TEST_F(Ftp, TransfersKeepEveryByte) {
  start_server();
  fs_ = connect();
  ASSERT_NE(fs_, nullptr);
  struct Case {
    const wchar_t* name;
    const char* disk_name;
    size_t size;
  } cases[] = {
      {L"empty", "empty", 0},
      {L"one byte", "one byte", 1},
      {L"gro\u00df \u65e5\u672c.bin", "gro\xc3\x9f \xe6\x97\xa5\xe6\x9c\xac.bin", 3 << 20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.disk_name);
    const std::string data = pattern(c.size);
    ASSERT_TRUE(upload(fs_, c.name, data));
    EXPECT_EQ(read_file(root_ + "/" + c.disk_name), data);
    std::string back;
    ASSERT_TRUE(download(fs_, c.name, &back));
    EXPECT_TRUE(back == data) << back.size();
  }

  // Through the copy engine, both ways, as a pane copies.
  const std::string data = pattern((3 << 20) + 7);
  write_file(tmp_.file("out/src.bin"), data);
  vfs_fs* disk = context_->root;
  std::wstring src = tmp_.wfile("out/src.bin"), dst = tmp_.wfile("out/back.bin");
  ASSERT_NE(vfs_copy_file_by_path(fs_, disk, L"dir copy.bin", src.c_str(), nullptr, nullptr), 0);
  EXPECT_TRUE(read_file(root_ + "/dir copy.bin") == data);
  ASSERT_NE(vfs_copy_file_by_path(disk, fs_, dst.c_str(), L"dir copy.bin", nullptr, nullptr), 0);
  EXPECT_TRUE(read_file(tmp_.file("out/back.bin")) == data);
}

// The transfer type is sent only when the next exchange needs another one:
// a run of transfers goes without a TYPE between its files, and a listing
// between them still gets ASCII (and the transfer after it binary again).
TEST_F(Ftp, TransferTypeIsSentOnlyWhenItChanges) {
  start_server();
  class Types : public wxProtocolLog {
   public:
    explicit Types(std::vector<std::string>* sent) : wxProtocolLog("ftp"), sent_(sent) {}
    void LogRequest(const wxString& line) override {
      if (line.StartsWith("TYPE ")) sent_->push_back(line.ToStdString());
    }

   private:
    std::vector<std::string>* sent_;
  };
  std::vector<std::string> sent;
  vfs_ftp_site site;
  site.user = L"alice";
  site.password = L"s3cret pw";
  site.host = L"127.0.0.1";
  site.port = static_cast<unsigned short>(server_.port());
  wxFTP* connection = vfs_ftp_connect(&site, nullptr);
  ASSERT_NE(connection, nullptr);
  connection->SetLog(new Types(&sent));  // owned by the connection from here
  fs_ = g_ftpFsType.open(context_, nullptr, L"/", 0, connection);
  if (!fs_) DeleteFtpConnection(&connection);
  ASSERT_NE(fs_, nullptr);
  const std::string a = pattern(70000), b = pattern(5);
  ASSERT_TRUE(upload(fs_, L"a.bin", a));
  ASSERT_TRUE(upload(fs_, L"b.bin", b));
  std::string back;
  ASSERT_TRUE(download(fs_, L"a.bin", &back));
  EXPECT_TRUE(back == a);
  Listing l = list(fs_, L"/");
  ASSERT_TRUE(l.ok);
  EXPECT_EQ(l.entries.count(L"a.bin"), 1u);
  ASSERT_TRUE(download(fs_, L"b.bin", &back));
  EXPECT_EQ(back, b);
  // Binary for the uploads, ASCII for the listing that finds the first
  // download's size, binary for it, and so on: never a TYPE that changes
  // nothing, and none after a transfer.
  EXPECT_EQ(sent, (std::vector<std::string>{"TYPE I", "TYPE A", "TYPE I", "TYPE A", "TYPE I"}));
}

// With active data connections chosen, a copy's worker lists and copies
// both ways while the main thread runs its event loop: the worker's data
// connections are its own, never handled by that loop, so every byte
// arrives and the loop keeps turning.
// How many sockets the process's event loops watch: the descriptors each
// epoll set of the process holds (its fdinfo's "tfd:" lines) that are
// sockets.
int SocketsInEventLoops() {
  int sockets = 0;
  for (int fd = 0; fd < 1024; ++fd) {
    char link[64], target[256];
    snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    ssize_t n = readlink(link, target, sizeof target - 1);
    if (n <= 0) continue;
    target[n] = 0;
    if (strcmp(target, "anon_inode:[eventpoll]") != 0) continue;
    snprintf(link, sizeof link, "/proc/self/fdinfo/%d", fd);
    FILE* info = fopen(link, "r");
    if (!info) continue;
    char line[256];
    while (fgets(line, sizeof line, info)) {
      int watched = -1;
      if (sscanf(line, "tfd: %d", &watched) != 1) continue;
      snprintf(link, sizeof link, "/proc/self/fd/%d", watched);
      n = readlink(link, target, sizeof target - 1);
      if (n > 0 && strncmp(target, "socket:", 7) == 0) ++sockets;
    }
    fclose(info);
  }
  return sockets;
}

TEST_F(Ftp, ActiveModeCopiesOnTheWorkerBesideTheEventLoop) {
  start_server();
  passive_ = false;
  const std::string data = pattern((2 << 20) + 5);
  write_file(tmp_.file("out/up.bin"), data);
  const std::wstring up = tmp_.wfile("out/up.bin");
  // Each round opens three data connections: each one a chance for the
  // loop to handle a socket of the worker's.
  const int kRounds = 6;
  std::atomic<bool> done{false};
  bool connected = false;
  int sent = 0, listed = 0, fetched = 0, most_watched = 0;
  std::thread worker([&] {
    vfs_fs* fs = connect();
    connected = fs != nullptr;
    for (int round = 0; fs && round < kRounds; ++round) {
      vfs_fs* disk = context_->root;
      const std::wstring name = L"active" + std::to_wstring(round) + L".bin";
      const std::wstring down = tmp_.wfile("out/down" + std::to_string(round) + ".bin");
      sent += vfs_copy_file_by_path(fs, disk, name.c_str(), up.c_str(), nullptr, nullptr) != 0;
      const Listing root = list(fs, L"/");
      listed += root.ok && root.entries.count(name) == 1;
      fetched += vfs_copy_file_by_path(disk, fs, down.c_str(), name.c_str(), nullptr, nullptr) != 0;
    }
    if (fs) fs->type->release(&fs);
    done = true;
  });
  {
    wxConsoleEventLoop loop;
    wxEventLoopActivator active(&loop);
    // Bounded by the worker, whose every wait has the driver's time-out.
    // Every socket of the worker's stays out of the loop: one the loop
    // watches is handled there while the worker reads it, and fails the
    // loop once the worker has closed it.
    while (!done) {
      loop.DispatchTimeout(20);
      most_watched = std::max(most_watched, SocketsInEventLoops());
    }
  }
  worker.join();
  EXPECT_EQ(most_watched, 0);
  ASSERT_TRUE(connected);
  EXPECT_EQ(sent, kRounds);
  EXPECT_EQ(listed, kRounds);
  EXPECT_EQ(fetched, kRounds);
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE(round);
    EXPECT_TRUE(read_file(root_ + "/active" + std::to_string(round) + ".bin") == data);
    EXPECT_TRUE(read_file(tmp_.file("out/down" + std::to_string(round) + ".bin")) == data);
  }
}

// Whoever else reaches the port an active transfer announces is no data
// connection: each PORT sent is raced by a connection from
// another address of this machine (127.0.0.2), which is closed unread and
// unwritten, while the server's own carries the whole file both ways.
TEST_F(Ftp, ActiveModeTakesTheDataConnectionFromTheServerOnly) {
  start_server();
  // Connects from 127.0.0.2 to each port announced, before the server can.
  class Stranger : public wxProtocolLog {
   public:
    Stranger() : wxProtocolLog("ftp") {}
    ~Stranger() override {
      for (int fd : fds) close(fd);
    }
    void LogRequest(const wxString& line) override {
      unsigned n[6] = {};
      if (!line.StartsWith("PORT ") || sscanf(line.c_str().AsChar() + 5, "%u,%u,%u,%u,%u,%u", &n[0],
                                              &n[1], &n[2], &n[3], &n[4], &n[5]) != 6)
        return;
      const int fd = socket(AF_INET, SOCK_STREAM, 0);
      sockaddr_in from{}, to{};
      from.sin_family = to.sin_family = AF_INET;
      from.sin_addr.s_addr = htonl(0x7f000002);
      to.sin_addr.s_addr = htonl(0x7f000001);
      to.sin_port = htons(static_cast<uint16_t>(n[4] * 256 + n[5]));
      if (fd >= 0 && bind(fd, reinterpret_cast<sockaddr*>(&from), sizeof from) == 0 &&
          ::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0)
        fds.push_back(fd);
      else if (fd >= 0)
        close(fd);
    }
    std::vector<int> fds;
  };
  const std::string data = pattern((64 << 10) + 3);
  write_file(tmp_.file("out/up.bin"), data);
  const std::wstring up = tmp_.wfile("out/up.bin");
  // On a copy's worker and on the main thread alike.
  for (const bool on_worker : {true, false}) {
    SCOPED_TRACE(on_worker ? "on a worker" : "on the main thread");
    const std::string name = on_worker ? "raced.bin" : "raced-main.bin";
    const std::wstring down = tmp_.wfile("out/down-" + name);
    Stranger* stranger = new Stranger;
    bool connected = false, sent = false, fetched = false;
    std::vector<int> strangers;
    auto transfer = [&] {
      vfs_ftp_site site;
      site.user = L"alice";
      site.password = L"s3cret pw";
      site.host = L"127.0.0.1";
      site.port = static_cast<unsigned short>(server_.port());
      site.passive = false;
      wxFTP* connection = vfs_ftp_connect(&site, nullptr);
      if (!connection) {
        delete stranger;
        return;
      }
      connection->SetLog(stranger);  // owned by the connection from here
      vfs_fs* fs = g_ftpFsType.open(context_, nullptr, L"/", 0, connection);
      connected = fs != nullptr;
      if (!fs) {
        DeleteFtpConnection(&connection);
        return;
      }
      vfs_fs* disk = context_->root;
      const std::wstring remote(name.begin(), name.end());
      sent = vfs_copy_file_by_path(fs, disk, remote.c_str(), up.c_str(), nullptr, nullptr) != 0;
      fetched =
          vfs_copy_file_by_path(disk, fs, down.c_str(), remote.c_str(), nullptr, nullptr) != 0;
      // Closed with the connection: what each stranger was left with is
      // read before that.
      for (int fd : stranger->fds) strangers.push_back(dup(fd));
      fs->type->release(&fs);
    };
    if (on_worker)
      std::thread(transfer).join();
    else
      transfer();
    ASSERT_TRUE(connected);
    EXPECT_TRUE(sent);
    EXPECT_TRUE(read_file(root_ + "/" + name) == data);
    EXPECT_TRUE(fetched);
    EXPECT_TRUE(read_file(tmp_.file("out/down-" + name)) == data);
    // A stranger per data connection (the copies list and transfer), each
    // closed at once with nothing sent to it.
    EXPECT_GE(strangers.size(), 2u);
    for (int fd : strangers) {
      pollfd ready{fd, POLLIN, 0};
      ASSERT_EQ(poll(&ready, 1, 30000), 1);
      char byte;
      EXPECT_EQ(recv(fd, &byte, 1, 0), 0);
      close(fd);
    }
  }
}

// A copy's worker connects, lists and transfers on its own thread, its data
// connections waiting by themselves as its control connection does, while
// the main thread goes on.
TEST_F(Ftp, TransfersOnTheCopysWorker) {
  start_server();
  const std::string data = pattern((1 << 20) + 3);
  bool connected = false, up = false, down = false;
  std::string back;
  std::thread worker([&] {
    vfs_fs* fs = connect();
    connected = fs != nullptr;
    if (!fs) return;
    up = upload(fs, L"worker.bin", data);
    down = download(fs, L"worker.bin", &back);
    fs->type->release(&fs);
  });
  worker.join();
  ASSERT_TRUE(connected);
  EXPECT_TRUE(up);
  EXPECT_EQ(read_file(root_ + "/worker.bin"), data);
  EXPECT_TRUE(down);
  EXPECT_TRUE(back == data) << back.size();
}

TEST_F(Ftp, EndOfFileComesAfterTheLastByte) {
  write_file(root_ + "/ten.txt", "0123456789");
  start_server();
  fs_ = connect();
  ASSERT_NE(fs_, nullptr);
  vfs_file* f = fs_->type->open_file(fs_, L"ten.txt", VFS_MODE_READ_EXISTING, nullptr);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->ops->get_size(f), 10u);
  char buffer[16];
  EXPECT_EQ(f->ops->read(f, buffer, 9), 9u);
  EXPECT_EQ(f->ops->eof(f), 0);
  EXPECT_EQ(f->ops->read(f, buffer, 1), 1u);
  EXPECT_NE(f->ops->eof(f), 0);
  uint64_t position = 0;
  EXPECT_EQ(f->ops->tell(f, &position), 0);
  EXPECT_EQ(position, 10u);
  EXPECT_NE(f->ops->seek(f, 0, 0), 0);  // a data connection cannot go back
  // While the transfer is open, the connection takes no other command.
  EXPECT_NE(fs_->type->stat(fs_, L"ten.txt", nullptr), 0);
  EXPECT_EQ(fs_->type->open_file(fs_, L"ten.txt", VFS_MODE_READ_EXISTING, nullptr), nullptr);
  EXPECT_EQ(f->ops->close(&f), 0);
  EXPECT_EQ(fs_->type->stat(fs_, L"ten.txt", nullptr), 0);

  // A file closed before its end leaves the connection in step.
  write_file(root_ + "/big.bin", pattern(3 << 20));
  f = fs_->type->open_file(fs_, L"big.bin", VFS_MODE_READ_EXISTING, nullptr);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->ops->read(f, buffer, 16), 16u);
  f->ops->close(&f);
  std::string back;
  EXPECT_TRUE(download(fs_, L"ten.txt", &back));
  EXPECT_EQ(back, "0123456789");
}

TEST_F(Ftp, MakesRenamesAndRemoves) {
  write_file(root_ + "/a.txt", "aaa");
  write_file(root_ + "/keep.txt", "keep");
  start_server();
  fs_ = connect();
  ASSERT_NE(fs_, nullptr);
  std::vector<std::wstring> changes;
  fs_->notify = [](vfs_fs*, const wchar_t* path, void* user) {
    static_cast<std::vector<std::wstring>*>(user)->push_back(path);
  };
  fs_->notify_user = &changes;

  EXPECT_EQ(fs_->type->mkdir(fs_, L"new \u00e9 dir", -1), 0);
  EXPECT_TRUE(pvx_test::exists(root_ + "/new \xc3\xa9 dir"));
  EXPECT_NE(fs_->type->mkdir(fs_, L"new \u00e9 dir", -1), 0);  // exists already
  EXPECT_EQ(fs_->type->rename(fs_, L"a.txt", L"new \u00e9 dir/b.txt"), 0);
  EXPECT_EQ(read_file(root_ + "/new \xc3\xa9 dir/b.txt"), "aaa");
  EXPECT_FALSE(pvx_test::exists(root_ + "/a.txt"));
  // A rename never replaces an existing entry.
  EXPECT_NE(fs_->type->rename(fs_, L"new \u00e9 dir/b.txt", L"keep.txt"), 0);
  EXPECT_EQ(read_file(root_ + "/keep.txt"), "keep");
  EXPECT_EQ(read_file(root_ + "/new \xc3\xa9 dir/b.txt"), "aaa");
  // Remove takes files, then empty folders; a missing name fails.
  EXPECT_NE(fs_->type->remove(fs_, L"new \u00e9 dir"), 0);  // not empty
  EXPECT_EQ(fs_->type->remove(fs_, L"new \u00e9 dir/b.txt"), 0);
  EXPECT_EQ(fs_->type->remove(fs_, L"new \u00e9 dir"), 0);
  EXPECT_FALSE(pvx_test::exists(root_ + "/new \xc3\xa9 dir"));
  EXPECT_NE(fs_->type->remove(fs_, L"gone"), 0);
  // Line breaks in a name could start a second command: refused.
  EXPECT_NE(fs_->type->mkdir(fs_, L"x\r\nDELE keep.txt", -1), 0);
  EXPECT_NE(fs_->type->remove(fs_, L"x\r\nDELE keep.txt"), 0);
  EXPECT_EQ(read_file(root_ + "/keep.txt"), "keep");

  EXPECT_EQ(changes,
            (std::vector<std::wstring>{L"new \u00e9 dir", L"a.txt", L"new \u00e9 dir/b.txt",
                                       L"new \u00e9 dir/b.txt", L"new \u00e9 dir"}));
  EXPECT_EQ(fs_->type->set_mtime(fs_, L"keep.txt", 0), -1);
}

TEST_F(Ftp, RefusedAndCutUploadsAreErrors) {
  write_file(root_ + "/ro/old.txt", "old");
  start_server();
  fs_ = connect();
  ASSERT_NE(fs_, nullptr);
  const std::string data = pattern(3 << 20);

  // A folder the user may not write to.
  EXPECT_FALSE(upload(fs_, L"ro/new.txt", "new"));
  EXPECT_FALSE(upload(fs_, L"ro/old.txt", "new"));
  EXPECT_FALSE(pvx_test::exists(root_ + "/ro/new.txt"));
  EXPECT_EQ(read_file(root_ + "/ro/old.txt"), "old");

  // A server whose disk fills up during the transfer: with a file small
  // enough to go out whole, only the server's final reply tells.
  EXPECT_FALSE(upload(fs_, L"full/over.bin", pattern(2000)));
  EXPECT_FALSE(upload(fs_, L"full/big.bin", data));
  // A small file still fits there, and so the connection is in step again.
  EXPECT_TRUE(upload(fs_, L"full/small.txt", "fits"));
  EXPECT_EQ(read_file(root_ + "/full/small.txt"), "fits");

  // The copy engine reports the cut upload and leaves no partial file.
  write_file(tmp_.file("out/big.bin"), data);
  std::wstring src = tmp_.wfile("out/big.bin");
  EXPECT_EQ(
      vfs_copy_file_by_path(fs_, context_->root, L"full/copy.bin", src.c_str(), nullptr, nullptr),
      0);
  EXPECT_FALSE(pvx_test::exists(root_ + "/full/copy.bin"));
  EXPECT_EQ(vfs_ftp_connection_lost(fs_), 0);
  EXPECT_TRUE(list(fs_, L"full").ok);
}

TEST_F(Ftp, HostileNamesNeverLeaveTheTarget) {
  write_file(root_ + "/hostile/ok.txt", "fine!");
  start_server();
  fs_ = connect();
  ASSERT_NE(fs_, nullptr);
  Listing l = list(fs_, L"hostile");
  ASSERT_TRUE(l.ok);
  ASSERT_EQ(l.entries.size(), 1u);
  EXPECT_EQ(l.entries.begin()->first, L"ok.txt");

  // The whole folder copied down into out/deep: only the honest file lands.
  mkdir(tmp_.file("out/deep").c_str(), 0755);
  vfs_tree* nodes = vfs_fs_read_tree(fs_, L"hostile", nullptr);
  ASSERT_NE(nodes, nullptr);
  std::wstring target = tmp_.wfile("out/deep");
  EXPECT_NE(vfs_copy_tree_start(context_->root, target.c_str(), fs_, L"hostile", nodes, 0, nullptr),
            0);
  vfs_tree_free(&nodes);
  EXPECT_EQ(read_file(tmp_.file("out/deep/ok.txt")), "fine!");
  for (const char* escaped : {"out/escape.txt", "escape.txt", "out/deep/sub", "out/up", "up",
                              "out/eplf.txt", "out/deep/back\\slash.txt"})
    EXPECT_FALSE(pvx_test::exists(tmp_.file(escaped))) << escaped;
  EXPECT_FALSE(pvx_test::exists("/tmp/absolute.txt") && read_file("/tmp/absolute.txt") == "fine!");
}

TEST_F(Ftp, ServerStoppedMidTransfer) {
  write_file(root_ + "/big.bin", pattern(3 << 20));
  // A slow server, so that most of the file is still unsent when it stops.
  start_server({"--throttle", "262144"});
  fs_ = connect();
  ASSERT_NE(fs_, nullptr);
  vfs_file* f = fs_->type->open_file(fs_, L"big.bin", VFS_MODE_READ_EXISTING, nullptr);
  ASSERT_NE(f, nullptr);
  std::vector<char> buffer(64 * 1024);
  ASSERT_EQ(f->ops->read(f, buffer.data(), buffer.size()), buffer.size());
  server_.stop(SIGKILL);
  uint64_t total = buffer.size();
  size_t n;
  while ((n = f->ops->read(f, buffer.data(), buffer.size())) > 0) total += n;
  EXPECT_LT(total, 3u << 20);
  EXPECT_NE(f->ops->error(f), 0);
  EXPECT_NE(f->ops->close(&f), 0);
  // Lost, said so, and every further command fails at once; the file
  // system can still be released.
  EXPECT_EQ(vfs_ftp_connection_lost(fs_), 1);
  EXPECT_NE(fs_->type->stat(fs_, L"big.bin", nullptr), 0);
  EXPECT_FALSE(list(fs_, L"").ok);
  EXPECT_EQ(fs_->type->open_file(fs_, L"big.bin", VFS_MODE_READ_EXISTING, nullptr), nullptr);
  EXPECT_NE(fs_->type->mkdir(fs_, L"x", -1), 0);
  fs_->type->release(&fs_);

  // A copy from a server that goes away leaves no partial file behind.
  start_server({"--throttle", "262144"});
  fs_ = connect();
  ASSERT_NE(fs_, nullptr);
  std::wstring dst = tmp_.wfile("out/partial.bin");
  vfs_copy_options options{};
  options.buffer_size = 64 * 1024;
  options.user = &server_;
  options.progress = [](uint64_t, uint64_t done, uint64_t, void* user) {
    if (done >= 128 * 1024) static_cast<FtpServer*>(user)->stop(SIGKILL);
    return 1;
  };
  EXPECT_EQ(vfs_copy_file_by_path(context_->root, fs_, dst.c_str(), L"big.bin", nullptr, &options),
            0);
  EXPECT_FALSE(pvx_test::exists(tmp_.file("out/partial.bin")));
}

// A move of every entry of `folder` on the site into the disk folder
// `target`, as a pane runs it: the engine copies, and each source goes only
// after its copy is complete. Returns the engine's failure count, or -1
// when the run could not start.
int64_t move_down(vfs_fs* fs, const wchar_t* folder, const std::wstring& target) {
  vfs_tree* nodes = vfs_fs_read_tree(fs, folder, nullptr);
  if (!nodes) return -1;
  vfs_copy_job job{};
  job.recurse = 1;
  job.overwrite_all = 1;
  job.options.buffer_size = 64 * 1024;
  job.options.user = fs;
  job.options.after_source = [](vfs_fs* source, const wchar_t* path, void*) {
    return source->type->remove(source, path) == 0 ? 1 : 0;
  };
  job.options.error = [](vfs_fs*, const wchar_t*, vfs_copy_options*) { return 1; };
  vfs_copy_tree_start(fs->context->root, target.c_str(), fs, folder, nodes, 0, &job);
  vfs_tree_free(&nodes);
  return static_cast<int64_t>(job.failures);
}

// Servers whose listings give no size (EPLF without the size fact, VMS):
// the size is unknown, not 0; a copy asks the server's SIZE or reads to the
// end of the data, and a move takes the server's file only after all of it
// arrived.
TEST_F(Ftp, SizelessListingsCopyWholeFiles) {
  const std::string big = pattern((3 << 20) + 5);
  struct Case {
    const char* style;
    bool size_command;
  } cases[] = {{"eplf", true}, {"eplf", false}, {"vms", true}, {"vms", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.style) + (c.size_command ? " with SIZE" : " without SIZE"));
    const std::string folder = root_ + "/plain";
    mkdir(folder.c_str(), 0755);
    write_file(folder + "/DATA.BIN", big);
    write_file(folder + "/NOTE.TXT", "a note");
    write_file(folder + "/EMPTY.DAT", "");
    std::vector<std::string> extra = {"--listing", "plain", c.style};
    if (!c.size_command) extra.push_back("--no-size");
    start_server(extra);
    fs_ = connect();
    ASSERT_NE(fs_, nullptr);

    Listing l = list(fs_, L"plain");
    ASSERT_TRUE(l.ok);
    ASSERT_EQ(l.entries.size(), 3u);
    for (const auto& kv : l.entries) EXPECT_EQ(kv.second.st.size, VFS_SIZE_UNKNOWN);

    // A file read on its own ends where its data ends.
    std::string back;
    ASSERT_TRUE(download(fs_, L"plain/NOTE.TXT", &back));
    EXPECT_EQ(back, "a note");
    vfs_file* f = fs_->type->open_file(fs_, L"plain/NOTE.TXT", VFS_MODE_READ_EXISTING, nullptr);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->ops->eof(f), 0);
    EXPECT_EQ(f->ops->get_size(f), c.size_command ? 6u : VFS_SIZE_UNKNOWN);
    char buffer[16];
    EXPECT_EQ(f->ops->read(f, buffer, sizeof buffer), 6u);
    EXPECT_NE(f->ops->eof(f), 0);
    EXPECT_EQ(f->ops->get_size(f), 6u);
    EXPECT_EQ(f->ops->close(&f), 0);

    const std::wstring target = tmp_.wfile(std::string("out/") + c.style);
    rmdir(tmp_.file(std::string("out/") + c.style).c_str());
    mkdir(tmp_.file(std::string("out/") + c.style).c_str(), 0755);
    EXPECT_EQ(move_down(fs_, L"plain", target), 0);
    const std::string down = tmp_.file(std::string("out/") + c.style);
    EXPECT_TRUE(read_file(down + "/DATA.BIN") == big) << read_file(down + "/DATA.BIN").size();
    EXPECT_EQ(read_file(down + "/NOTE.TXT"), "a note");
    EXPECT_TRUE(pvx_test::exists(down + "/EMPTY.DAT"));
    EXPECT_EQ(read_file(down + "/EMPTY.DAT"), "");
    // Moved: every source went, and only after its copy was complete.
    for (const char* name : {"DATA.BIN", "NOTE.TXT", "EMPTY.DAT"})
      EXPECT_FALSE(pvx_test::exists(folder + "/" + name)) << name;
    fs_->type->release(&fs_);
    server_.stop(SIGTERM);
    rmdir(folder.c_str());
  }
}

// A download whose data ends early although the server reports it
// complete: with a size from SIZE or from the listing, the copy fails,
// leaves no partial file, and a move keeps the server's file.
TEST_F(Ftp, ShortDownloadIsNoCopy) {
  const std::string big = pattern(200000);
  struct Case {
    const char* listing;  // null: the server's own Unix lines, with sizes
  } cases[] = {{"eplf"}, {"vms"}, {nullptr}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.listing ? c.listing : "unix");
    const std::string folder = root_ + "/cut";
    mkdir(folder.c_str(), 0755);
    write_file(folder + "/DATA.BIN", big);
    std::vector<std::string> extra = {"--cut", "cut", "1000"};
    if (c.listing) extra.insert(extra.end(), {"--listing", "cut", c.listing});
    start_server(extra);
    fs_ = connect();
    ASSERT_NE(fs_, nullptr);

    std::string back;
    EXPECT_FALSE(download(fs_, L"cut/DATA.BIN", &back));
    EXPECT_EQ(back.size(), 1000u);
    const std::string down = tmp_.file("out/cut");
    mkdir(down.c_str(), 0755);
    EXPECT_EQ(move_down(fs_, L"cut", tmp_.wfile("out/cut")), 1);
    EXPECT_FALSE(pvx_test::exists(down + "/DATA.BIN"));
    EXPECT_TRUE(read_file(folder + "/DATA.BIN") == big);
    EXPECT_EQ(vfs_ftp_connection_lost(fs_), 0);
    fs_->type->release(&fs_);
    server_.stop(SIGTERM);
  }
}

// Symbolic links on a site are links, never folders of the listing: a
// tree read or a delete does not go through them, a link to a file copies
// as that file, and a loop is not followed. The stat slot follows a link
// (through the server), so a pane can still enter a linked folder.
TEST_F(Ftp, LinksAreNotFolders) {
  const std::string links = root_ + "/links", sel = root_ + "/sel";
  for (const std::string& d : {links, links + "/d", sel}) mkdir(d.c_str(), 0755);
  write_file(links + "/f.txt", "file data");
  write_file(links + "/d/inner.txt", "inner");
  ASSERT_EQ(symlink("f.txt", (links + "/to_f").c_str()), 0);
  ASSERT_EQ(symlink("d", (links + "/to_d").c_str()), 0);
  ASSERT_EQ(symlink("loop", (links + "/loop").c_str()), 0);
  ASSERT_EQ(symlink("..", (links + "/up").c_str()), 0);
  ASSERT_EQ(symlink("../links/d", (sel + "/to_d").c_str()), 0);
  ASSERT_EQ(symlink("../links/f.txt", (sel + "/to_f").c_str()), 0);
  start_server();
  fs_ = connect();
  ASSERT_NE(fs_, nullptr);

  Listing l = list(fs_, L"links");
  ASSERT_TRUE(l.ok);
  for (const wchar_t* name : {L"to_f", L"to_d", L"loop", L"up"}) {
    SCOPED_TRACE(name);
    ASSERT_EQ(l.entries.count(name), 1u);
    EXPECT_EQ(l.entries[name].st.mode, static_cast<uint32_t>(VFS_MODE_LINK));
    EXPECT_EQ(l.entries[name].st.size, VFS_SIZE_UNKNOWN);
  }
  EXPECT_EQ(l.entries[L"d"].st.mode, static_cast<uint32_t>(VFS_MODE_DIR));

  // Stat follows: a linked folder is a folder, a linked file has its size,
  // a loop stays the link it is.
  struct Case {
    const wchar_t* path;
    uint32_t mode;
    uint64_t size;
  } cases[] = {
      {L"links/to_d", VFS_MODE_DIR, 0},
      {L"links/up", VFS_MODE_DIR, 0},
      {L"links/to_f", 0, 9},
      {L"links/loop", VFS_MODE_LINK, VFS_SIZE_UNKNOWN},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    vfs_entry e;
    ASSERT_EQ(fs_->type->stat(fs_, c.path, &e), 0);
    EXPECT_EQ(e.st.mode, c.mode);
    EXPECT_EQ(e.st.size, c.size);
  }
  EXPECT_TRUE(vfs_fs_is_dir(fs_, L"links/to_d"));
  Listing through = list(fs_, L"links/to_d");
  ASSERT_TRUE(through.ok);
  EXPECT_EQ(through.entries.count(L"inner.txt"), 1u);

  // A tree read lists the links and goes into none of them (a loop through
  // "up" would otherwise run on until the path limit).
  vfs_tree* nodes = vfs_fs_read_tree(fs_, L"links", nullptr);
  ASSERT_NE(nodes, nullptr);
  vfs_tree_totals totals;
  vfs_tree_compute_totals(nodes, &totals);
  EXPECT_EQ(totals.directories, 1u);  // d
  EXPECT_EQ(totals.files, 6u);        // f.txt, d/inner.txt and the four links

  // Copied down: the link to a file arrives as that file's data; the links
  // to folders and the loop are failures of their own, and the run goes on.
  const std::wstring target = tmp_.wfile("out");
  vfs_copy_job job{};
  job.recurse = 1;
  job.overwrite_all = 1;
  job.options.error = [](vfs_fs*, const wchar_t*, vfs_copy_options*) { return 1; };
  vfs_copy_tree_start(context_->root, target.c_str(), fs_, L"links", nodes, 0, &job);
  vfs_tree_free(&nodes);
  EXPECT_EQ(job.failures, 3u);  // to_d, up, loop
  EXPECT_EQ(read_file(tmp_.file("out/to_f")), "file data");
  EXPECT_EQ(read_file(tmp_.file("out/f.txt")), "file data");
  EXPECT_FALSE(pvx_test::exists(tmp_.file("out/to_d/inner.txt")));
  EXPECT_FALSE(pvx_test::exists(tmp_.file("out/up")));

  // Deleting what a folder holds removes its links, never what they lead to.
  EXPECT_NE(vfs_delete_path(fs_, L"sel", 1, VFS_WIPE_PERMANENT, 1), 0);
  struct stat st;
  EXPECT_NE(lstat((sel + "/to_d").c_str(), &st), 0);
  EXPECT_NE(lstat((sel + "/to_f").c_str(), &st), 0);
  EXPECT_EQ(read_file(links + "/d/inner.txt"), "inner");
  EXPECT_EQ(read_file(links + "/f.txt"), "file data");
}

TEST(FtpDriver, DescriptorAndRegistryRow) {
  EXPECT_STREQ(g_ftpFsType.name, L"ftp");
  EXPECT_EQ(g_ftpFsType.extension, nullptr);
  EXPECT_EQ(g_ftpFsType.separator, static_cast<uint32_t>(L'/'));
  EXPECT_EQ(g_ftpFsType.separator_flag, 1u);
  EXPECT_EQ(g_ftpFsType.caps, 0x30u);
  EXPECT_EQ(g_ftpFsType.open_on_file(nullptr), nullptr);
  vfs_register_drivers();
  EXPECT_EQ(g_vfsDrivers[VFS_ROW_FTP].type, &g_ftpFsType);
  EXPECT_EQ(g_vfsDrivers[VFS_ROW_HOST].type, &g_hostFsType);
  vfs_register_driver(VFS_ROW_FTP, nullptr);
}

}  // namespace
