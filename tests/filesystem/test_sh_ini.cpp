// INI files (reading CRLF and LF files, rewriting safely) and autorun.inf.
#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <string>

#include "filesystem/fs_test_util.h"
#include "filesystem/sh_ini.h"
#include "filesystem/vfs_io.h"

using pvx_test::TempDir;

namespace {

std::wstring read_key(const std::string& path, const wchar_t* section, const wchar_t* key) {
  std::wstring w(path.begin(), path.end());
  ini_file* f = ini_open(w.c_str(), section, nullptr, 0);
  if (!f) return L"<no file>";
  wchar_t out[300];
  size_t n = f->read_string(f, key, out, 300, nullptr);
  f->close(&f);
  EXPECT_EQ(nullptr, f);
  return n ? std::wstring(out) : L"<none>";
}

bool write_key(const std::string& path, const wchar_t* section, const wchar_t* key,
               const wchar_t* value) {
  std::wstring w(path.begin(), path.end());
  ini_file* f = ini_open(w.c_str(), section, nullptr, 1);
  if (!f) return false;
  bool ok = f->write_string(f, key, value);
  f->close(&f);
  return ok;
}

}  // namespace

TEST(ShIni, ReadsCrlfLfAndCrFilesAlike) {
  TempDir dir;
  const char* line_ends[] = {"\r\n", "\n", "\r"};
  for (const char* eol : line_ends) {
    std::string e = eol;
    std::string text = "[Other]" + e + "open=wrong" + e + "[AutoRun]" + e + "Icon=a.ico" + e +
                       "OPEN=setup.exe /x" + e + "empty=" + e + "[Next]" + e + "later=1" + e;
    std::string path = dir.file("a.ini");
    pvx_test::write_file(path, text);
    SCOPED_TRACE(e.size());
    EXPECT_EQ(L"setup.exe /x", read_key(path, L"autorun", L"open"));
    EXPECT_EQ(L"a.ico", read_key(path, L"AUTORUN", L"icon"));
    EXPECT_EQ(L"<none>", read_key(path, L"autorun", L"later"));  // another section
    EXPECT_EQ(L"<none>", read_key(path, L"autorun", L"empty"));  // empty counts as none
    EXPECT_EQ(L"<none>", read_key(path, L"autorun", L"ope"));    // key must meet '='
    EXPECT_EQ(L"<none>", read_key(path, L"missing", L"open"));
  }
  // A byte 0xFF ends the file.
  pvx_test::write_file(dir.file("b.ini"), "[s]\nk=1\n\xFFz=2\n");
  EXPECT_EQ(L"1", read_key(dir.file("b.ini"), L"s", L"k"));
  EXPECT_EQ(L"<none>", read_key(dir.file("b.ini"), L"s", L"z"));
  EXPECT_EQ(L"<no file>", read_key(dir.file("none.ini"), L"s", L"k"));
}

TEST(ShIni, WritesReplaceInsertAndAppend) {
  TempDir dir;
  std::string path = dir.file("w.ini");
  pvx_test::write_file(path, "[autorun]\r\niconfile=x.ico\r\nopen=a\r\n\r\n[two]\r\nk=v\r\n");
  ASSERT_TRUE(write_key(path, L"autorun", L"icon", L"y.ico"));
  ASSERT_TRUE(write_key(path, L"autorun", L"OPEN", L"b"));
  ASSERT_TRUE(write_key(path, L"three", L"n", L"1"));
  EXPECT_EQ(
      "[autorun]\r\niconfile=x.ico\r\nOPEN=b\r\nicon=y.ico\r\n\r\n[two]\r\nk=v\r\n"
      "\r\n[three]\r\nn=1\r\n",
      pvx_test::read_file(path));
  // A new key into the first of two sections keeps the second header.
  std::string two = dir.file("two.ini");
  pvx_test::write_file(two, "[a]\r\nx=1\r\n[b]\r\ny=2\r\n");
  ASSERT_TRUE(write_key(two, L"a", L"z", L"3"));
  EXPECT_EQ("[a]\r\nx=1\r\nz=3\r\n[b]\r\ny=2\r\n", pvx_test::read_file(two));
  // A file with LF line ends keeps them; a new file gets header and entry.
  std::string lf = dir.file("lf.ini");
  pvx_test::write_file(lf, "[a]\nx=1\n");
  ASSERT_TRUE(write_key(lf, L"a", L"x", L"2"));
  EXPECT_EQ("[a]\nx=2\n", pvx_test::read_file(lf));
  std::string fresh = dir.file("new.ini");
  ASSERT_TRUE(write_key(fresh, L"s", L"k", L"v"));
  EXPECT_EQ("[s]\r\nk=v\r\n", pvx_test::read_file(fresh));
  // Nothing but the file itself is left in the folder.
  const std::string listing = pvx_test::command_output("ls -A " + dir.path());
  EXPECT_EQ("lf.ini\nnew.ini\ntwo.ini\nw.ini\n", listing);
}

TEST(ShIni, IntsDefaultsAndRefusedText) {
  TempDir dir;
  std::string path = dir.file("i.ini");
  std::wstring w(path.begin(), path.end());
  ini_file* f = ini_open(w.c_str(), L"n", nullptr, 1);
  ASSERT_NE(nullptr, f);
  EXPECT_EQ(7, f->read_int(f, L"count", 7));  // written as the default
  EXPECT_EQ("[n]\r\ncount=7\r\n", pvx_test::read_file(path));
  EXPECT_TRUE(f->write_int(f, L"count", -12));
  EXPECT_EQ(-12, f->read_int(f, L"count", 0));
  // Text that would add lines or keys is refused and changes nothing.
  EXPECT_FALSE(f->write_string(f, L"k", L"v\r\n[evil]\r\nopen=x"));
  EXPECT_FALSE(f->write_string(f, L"a=b", L"v"));
  EXPECT_FALSE(f->write_string(f, L"[x", L"v"));
  EXPECT_EQ("[n]\r\ncount=-12\r\n", pvx_test::read_file(path));
  wchar_t out[8];
  EXPECT_EQ(3u, f->read_string(f, L"missing", out, 8, L"abc"));
  f->close(&f);
  EXPECT_NE(std::string::npos, pvx_test::read_file(path).find("missing=abc"));
}

TEST(ShIni, FailedRewriteLeavesTheOldFile) {
  // The new file cannot be written (the file-size limit of a child): the
  // old content must stay (this holds even for root).
  TempDir dir;
  std::string path = dir.file("limited.ini");
  pvx_test::write_file(path, "[s]\r\nk=old\r\n");
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    signal(SIGXFSZ, SIG_IGN);
    struct rlimit limit = {4, 4};
    setrlimit(RLIMIT_FSIZE, &limit);
    _exit(write_key(path, L"s", L"k", L"new") ? 1 : 0);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ("[s]\r\nk=old\r\n", pvx_test::read_file(path));
  size_t names = 0;  // nothing is left beside it
  if (DIR* d = opendir(dir.path().c_str())) {
    while (dirent* e = readdir(d)) names += e->d_name[0] != '.' || std::strlen(e->d_name) > 2;
    closedir(d);
  }
  EXPECT_EQ(1u, names);
}

TEST(ShIni, ANameOfTheLongestLengthIsRewrittenToo) {
  // The name written beside the file does not grow with the file's own: a
  // name of 250 bytes (a 255-byte limit) is replaced like any other.
  TempDir dir;
  std::string path = dir.file(std::string(250, 'n'));
  pvx_test::write_file(path, "[s]\r\nk=old\r\n");
  EXPECT_TRUE(write_key(path, L"s", L"k", L"new"));
  EXPECT_EQ("[s]\r\nk=new\r\n", pvx_test::read_file(path));
}

TEST(ShIni, OtherTablesOnlyRead) {
  vfs_membuf buffer{};
  const char text[] = "[s]\nk=v\n";
  buffer.data = reinterpret_cast<unsigned char*>(const_cast<char*>(text));
  buffer.size = sizeof text - 1;
  vfs_io_callbacks table;
  vfs_membuf_fill_callbacks(&table);
  // The table's open is given the path; route it to the buffer.
  table.opaque = &buffer;
  table.open = [](void* opaque, const wchar_t*, uint32_t) -> void* {
    return vfs_membuf_open(static_cast<vfs_membuf*>(opaque));
  };
  ini_file* f = ini_open(L"inside.ini", L"s", &table, 0);
  ASSERT_NE(nullptr, f);
  wchar_t out[8];
  EXPECT_EQ(1u, f->read_string(f, L"k", out, 8, nullptr));
  EXPECT_STREQ(L"v", out);
  EXPECT_FALSE(f->write_string(f, L"k", L"w"));
  f->close(&f);
}

TEST(ShAutorun, WhatItWouldRun) {
  TempDir dir;
  struct Case {
    const char* name;
    const char* text;
    bool found;
    const wchar_t* program;
    const wchar_t* arguments;
  } cases[] = {
      {"autorun.inf", "[autorun]\r\nshellexecute=setup.exe /auto\r\n", true, L"setup.exe",
       L"/auto"},
      {"AUTORUN.INF", "[AutoRun]\r\nshellexecute=x\r\nopen=run.exe\r\n", true, L"run.exe", L""},
      {"autorun.inf", "[other]\r\nopen=x\r\n", false, L"", L""},
      {"autorun.txt", "[autorun]\r\nopen=x\r\n", false, L"", L""},
  };
  for (const Case& c : cases) {
    TempDir one;
    std::string path = one.file(c.name);
    pvx_test::write_file(path, c.text);
    std::wstring w(path.begin(), path.end());
    wchar_t program[64], arguments[64];
    EXPECT_EQ(c.found, sh_read_autorun(w.c_str(), program, 64, arguments, 64)) << c.name;
    EXPECT_STREQ(c.program, program);
    EXPECT_STREQ(c.arguments, arguments);
  }
}

TEST(ShAutorun, RunsOnlyAfterConfirmation) {
  TempDir dir;
  std::string fifo = dir.file("fifo");
  ASSERT_EQ(0, mkfifo(fifo.c_str(), 0600));
  pvx_test::write_file(dir.file("run.sh"), "#!/bin/sh\nprintf '%s|' \"$@\" \"$PWD\" > fifo\n");
  chmod(dir.file("run.sh").c_str(), 0700);
  // The argument would run a command if a shell ever saw it.
  pvx_test::write_file(dir.file("autorun.inf"),
                       "[autorun]\r\nopen=run.sh \"a b\" $(touch pwned);x\r\n");
  std::wstring path = dir.wfile("autorun.inf");

  struct Seen {
    std::wstring program, arguments;
    bool answer;
  } seen{L"", L"", false};
  auto confirm = [](const wchar_t* program, const wchar_t* arguments, void* user) {
    Seen* s = static_cast<Seen*>(user);
    s->program = program;
    s->arguments = arguments;
    return s->answer;
  };
  EXPECT_FALSE(sh_run_autorun(path.c_str(), confirm, &seen));
  EXPECT_EQ(dir.wfile("run.sh"), seen.program);
  EXPECT_EQ(L"\"a b\" $(touch pwned);x", seen.arguments);
  EXPECT_FALSE(sh_run_autorun(path.c_str(), nullptr, nullptr));

  seen.answer = true;
  alarm(30);  // a launch that never writes must not hang the run
  ASSERT_TRUE(sh_run_autorun(path.c_str(), confirm, &seen));
  std::string recorded;
  int fd = open(fifo.c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  char buf[512];
  ssize_t n;
  while ((n = read(fd, buf, sizeof buf)) > 0) recorded.append(buf, static_cast<size_t>(n));
  close(fd);
  alarm(0);
  EXPECT_EQ("a b|$(touch|pwned);x|" + dir.path() + "|", recorded);
  EXPECT_FALSE(pvx_test::exists(dir.file("pwned")));
}
