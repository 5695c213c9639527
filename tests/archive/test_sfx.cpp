// Self-extracting programs: the builder's switches and refusals, the layout
// it writes, and the extractor program run on what it built.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "archive/sfx_block.h"
#include "archive/sfx_build.h"
#include "filesystem/fs_test_util.h"
#include "support/source_tree.h"

using pvx_test::read_file;
using pvx_test::run_in;
using pvx_test::shell_quote;
using pvx_test::write_file;

namespace {

class Sfx : public ::testing::Test {
 protected:
  void SetUp() override {
    g_sfxStubPath = PVX_SFX_STUB;
    stub = read_file(g_sfxStubPath);
    ASSERT_FALSE(stub.empty());
  }

  // Runs the builder on the switches; its result and what it printed.
  int build(std::vector<std::string> args, std::string* printed = nullptr) {
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(&a[0]);
    ::testing::internal::CaptureStdout();
    const int result = BuildSelfExtractor(static_cast<int>(argv.size()), argv.data());
    const std::string out = ::testing::internal::GetCapturedStdout();
    if (printed) *printed = out;
    return result;
  }

  // The block of a built program, checked to sit between the extractor and
  // the unchanged zip.
  std::string block_of(const std::string& program, const std::string& zip) {
    const std::string bytes = read_file(program);
    EXPECT_EQ(bytes.compare(0, stub.size(), stub), 0) << "the extractor is not copied whole";
    EXPECT_GE(bytes.size(), stub.size() + zip.size());
    EXPECT_EQ(bytes.substr(bytes.size() - zip.size()), zip) << "the zip is not copied unchanged";
    return bytes.substr(stub.size(), bytes.size() - stub.size() - zip.size());
  }

  pvx_test::TempDir dir;
  std::string stub;
};

TEST_F(Sfx, SwitchesBecomeTheSettingsBlock) {
  const std::string zip = "PK\x05\x06" + std::string(18, '\0');
  write_file(dir.file("a.zip"), zip);
  write_file(dir.file("intro.txt"), "");
  const std::string zipArg = "/zip=\"" + dir.file("a.zip") + "\"";
  struct Case {
    const char* what;
    std::vector<std::string> args;
    std::string block;
  } cases[] = {
      {"quotes kept in values, taken off the output path",
       {"/title=\"Backup\"", "/defaultpath=\"/opt/b\"", "/website=w", "/exec=run.sh"},
       "[FE]\nName=\"Backup\"\nZipSize=22\nExec=run.sh\nDefaultPath=\"/opt/"
       "b\"\nIntro=\nURL=w\nAuthor=\n"},
      {"no window: title, address and intro emptied",
       {"/nogui", "/defaultpath=/tmp/x", "/title=T", "/website=w", "/intro=i"},
       "[FE]\nName=\nZipSize=22\nExec=\nDefaultPath=/tmp/"
       "x\nIntro=\nURL=\nAuthor=\nAutoExtract=1\nNoGUI=1\n"},
      {"flags in their order, shortcuts numbered from the last argument",
       {"/shortcut=\"first\"", "/shortcut=second", "/shortcut=\"third\"", "/delete",
        "/openexplorerwindow", "/autoextract", "/TITLE=t"},
       "[FE]\nName=t\nZipSize=22\nExec=\nDefaultPath=\nIntro=\nURL=\nAuthor=\nAutoExtract="
       "1\nOpenFolder=1\n"
       "Delete=1\nShortcut0=third|\nShortcut1=second|\nShortcut2=first|\n"},
      {"Windows line ends of the intro travel as \\n",
       {"/intro=\"one\r\ntwo\r\n\"", "/title=t"},
       "[FE]\nName=t\nZipSize=22\nExec=\nDefaultPath=\nIntro=\"one\\ntwo\\n\"\nURL=\nAuthor=\n"},
      {"no title",
       {},
       "[FE]\nName=Unnamed Archive\nZipSize=22\nExec=\nDefaultPath=\nIntro=\nURL=\nAuthor=\n"},
      {"debug marks the title",
       {"/debug", "/title=t"},
       "[FE]\nName=t (DEBUG)\nZipSize=22\nExec=\nDefaultPath=\nIntro=\nURL=\nAuthor=\n"},
  };
  int n = 0;
  for (Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string out = dir.file("out" + std::to_string(n++));
    c.args.push_back(zipArg);
    c.args.push_back("/sfx=\"" + out + "\"");
    ASSERT_EQ(0, build(c.args));
    EXPECT_EQ(block_of(out, zip), c.block);
    struct stat st;
    ASSERT_EQ(0, stat(out.c_str(), &st));
    EXPECT_TRUE(st.st_mode & S_IXUSR) << "the result is not a program";
  }
  // Seventeen shortcuts keep sixteen.
  std::vector<std::string> many{zipArg, "/sfx=" + dir.file("many"), "/title=t"};
  for (int i = 0; i < 17; ++i) many.push_back("/shortcut=s" + std::to_string(i));
  ASSERT_EQ(0, build(many));
  const std::string block = block_of(dir.file("many"), zip);
  EXPECT_NE(block.find("Shortcut15=s1|\n"), std::string::npos);
  EXPECT_EQ(block.find("s0|"), std::string::npos);
}

TEST_F(Sfx, RefusalsWriteNothing) {
  write_file(dir.file("a.zip"), "PK\x05\x06" + std::string(18, '\0'));
  write_file(dir.file("icon.ico"), std::string(2238, 'i'));
  write_file(dir.file("short.ico"), std::string(2237, 'i'));
  write_file(dir.file("old"), "old program");
  // A zip of 2 GiB cannot have its size in the block; a sparse file costs nothing.
  {
    const int fd = open(dir.file("big.zip").c_str(), O_CREAT | O_WRONLY, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(0, ftruncate(fd, 0x80000000LL));
    close(fd);
  }
  const std::string zip = "/zip=\"" + dir.file("a.zip") + "\"";
  const std::string out = "/sfx=" + dir.file("out");
  struct Case {
    std::vector<std::string> args;
    const char* message;
  } cases[] = {
      {{out}, "The source zip file name not specified."},
      {{"/zip=" + dir.file("none.zip"), out}, "The source zip file could not be found."},
      {{zip}, "The output self-extractor file name was not specified."},
      {{zip, "/sfx=" + dir.file("old")}, "The output EXE already exists."},
      {{zip, out, "/icon=" + dir.file("none.ico")}, "The specified icon could not be found."},
      {{zip, out, "/icon=\"" + dir.file("short.ico") + "\""}, "It must be a 2,238 byte"},
      {{"/zip=" + dir.file("big.zip"), out}, "smaller than 2 GiB"},
      {{zip, "/sfx=" + dir.file("a.zip"), "/overwrite"}, "is the source zip file itself"},
      {{zip, out, "/title=two\nlines"}, "holds a line break"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    std::string printed;
    EXPECT_EQ(1, build(c.args, &printed));
    EXPECT_NE(printed.find(c.message), std::string::npos) << printed;
    EXPECT_FALSE(pvx_test::exists(dir.file("out")));
  }
  EXPECT_EQ(read_file(dir.file("old")), "old program");
  EXPECT_EQ(read_file(dir.file("a.zip")), "PK\x05\x06" + std::string(18, '\0'));

  // Help builds nothing and succeeds; an icon of the right size is accepted
  // and left out, with a warning.
  std::string printed;
  EXPECT_EQ(0, build({"/?", zip, out}, &printed));
  EXPECT_FALSE(pvx_test::exists(dir.file("out")));
  EXPECT_EQ(0, build({zip, out, "/icon=" + dir.file("icon.ico"), "/title=t"}, &printed));
  EXPECT_NE(printed.find("/icon ignored"), std::string::npos) << printed;
  EXPECT_EQ(0, build({zip, "/sfx=" + dir.file("old"), "/overwrite", "/title=t"}));
  EXPECT_NE(read_file(dir.file("old")), "old program");
}

TEST_F(Sfx, TheZipIsCopiedWholeAcrossPieces) {
  for (size_t size : {size_t(65535), size_t(65536), size_t(3 * 65535 + 7)}) {
    SCOPED_TRACE(size);
    std::string zip(size, '\0');
    for (size_t i = 0; i < size; ++i) zip[i] = static_cast<char>(i * 7 + i / 251);
    write_file(dir.file("z.zip"), zip);
    const std::string out = dir.file("z" + std::to_string(size));
    ASSERT_EQ(0, build({"/zip=" + dir.file("z.zip"), "/sfx=" + out, "/title=t"}));
    EXPECT_EQ(block_of(out, zip).find("ZipSize=" + std::to_string(size) + "\n"), 12u);
  }
}

// The extractor finds the block behind itself by its ELF headers, whatever
// it is followed by.
TEST_F(Sfx, TheExtractorFindsItsBlock) {
  const int stubFd = open(g_sfxStubPath.c_str(), O_RDONLY);
  ASSERT_GE(stubFd, 0);
  EXPECT_EQ(sfx_elf_end(stubFd), static_cast<int64_t>(stub.size()));
  sfx_layout layout;
  EXPECT_NE(0, sfx_read_layout(stubFd, &layout)) << "a bare extractor has no archive";
  close(stubFd);

  write_file(dir.file("a.zip"), "PK\x05\x06" + std::string(18, '\0'));
  ASSERT_EQ(0, build({"/zip=" + dir.file("a.zip"), "/sfx=" + dir.file("out"), "/title=\"My title\"",
                      "/intro=\"a\\nb\"", "/defaultpath=\"~/x\"", "/exec=\"setup --now\""}));
  const int fd = open(dir.file("out").c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(0, sfx_read_layout(fd, &layout));
  close(fd);
  EXPECT_EQ(layout.block_offset, static_cast<int64_t>(stub.size()));
  EXPECT_EQ(layout.zip_size, 22);
  EXPECT_EQ(layout.settings.name, "My title");
  EXPECT_EQ(layout.settings.intro, "a\nb");
  EXPECT_EQ(layout.settings.default_path, "~/x");
  EXPECT_EQ(layout.settings.exec, "setup --now");

  // A block whose size does not match what follows is not taken.
  std::string bytes = read_file(dir.file("out"));
  bytes += "x";
  write_file(dir.file("grown"), bytes);
  const int grown = open(dir.file("grown").c_str(), O_RDONLY);
  EXPECT_NE(0, sfx_read_layout(grown, &layout));
  close(grown);

  struct Block {
    const char* text;
    int result;
  } blocks[] = {
      {"[FE]\nName=\nZipSize=10\n", 0},
      {"[FE]\nName=\nZipSize=2147483647\nNoGUI=1\n", 0},
      {"[FE]\nName=\nZipSize=2147483648\n", -1},
      {"[FE]\nName=\nZipSize=-1\n", -1},
      {"[FE]\nName=\nZipSize=\n", -1},
      {"[FE]\nName=\n", -1},
      {"[FE]\nName=\nZipSize=1", -1},
      {"[FE]\nName\nZipSize=1\n", -1},
      {"[FX]\nName=\nZipSize=1\n", -1},
      {"[FE]\nZipSize=1\nZipSize=2\n", -1},
  };
  for (const Block& b : blocks) {
    SCOPED_TRACE(b.text);
    sfx_settings s;
    EXPECT_EQ(b.result, sfx_parse_block(b.text, std::strlen(b.text), &s));
  }
}

class SfxRun : public Sfx {
 protected:
  // Builds a program without a window from the zip, extracting to target.
  std::string make(const std::string& zip, const std::string& target,
                   const std::string& extra = "") {
    const std::string out = zip + ".run";
    std::vector<std::string> args{"/zip=\"" + zip + "\"", "/sfx=\"" + out + "\"", "/nogui",
                                  "/defaultpath=\"" + target + "\"", "/overwrite"};
    if (!extra.empty()) args.push_back(extra);
    EXPECT_EQ(0, build(args));
    return out;
  }
};

TEST_F(SfxRun, ExtractsWhatZipPackedByteForByte) {
  ASSERT_TRUE(pvx_test::have_tool("zip"));
  ASSERT_TRUE(pvx_test::have_tool("unzip"));
  ASSERT_EQ(0, run_in(dir.path(),
                      "mkdir -p src/sub/deeper src/empty && printf 'hello\\n' > src/a.txt && "
                      "head -c 300000 /dev/urandom > src/sub/noise.bin && "
                      "seq 1 50000 > src/sub/deeper/numbers.txt && : > src/zero && "
                      "printf x > 'src/sub/odd name \\\\ with: marks' && chmod 755 src/a.txt && "
                      "cd src && zip -q -r ../packed.zip .")
                   .status);
  const std::string program = make(dir.file("packed.zip"), dir.file("out/made/here"));
  // Without a window it needs no display.
  const pvx_test::RunResult run =
      run_in(dir.path(), "env -u DISPLAY -u WAYLAND_DISPLAY " + shell_quote(program));
  ASSERT_EQ(0, run.status) << run.out << run.err;
  EXPECT_EQ(pvx_test::read_tree(dir.file("src")), pvx_test::read_tree(dir.file("out/made/here")));
  struct stat st;
  ASSERT_EQ(0, stat(dir.file("out/made/here/a.txt").c_str(), &st));
  EXPECT_EQ(st.st_mode & 0777, 0755u);

  // Info-ZIP still reads the zip behind the extractor (it warns of the
  // leading bytes, status 1, and goes on).
  const pvx_test::RunResult list = run_in(dir.path(), "unzip -l " + shell_quote(program));
  EXPECT_LE(list.status, 1) << list.err;
  EXPECT_NE(list.out.find("sub/deeper/numbers.txt"), std::string::npos) << list.out;
  const pvx_test::RunResult test = run_in(dir.path(), "unzip -t " + shell_quote(program));
  EXPECT_LE(test.status, 1) << test.err;
  EXPECT_NE(test.out.find("No errors detected"), std::string::npos) << test.out;

  // Run again over what it made: the files are replaced, not added to.
  ASSERT_EQ(0, run_in(dir.path(), "printf changed > out/made/here/a.txt").status);
  ASSERT_EQ(0, run_in(dir.path(), shell_quote(program)).status);
  EXPECT_EQ(read_file(dir.file("out/made/here/a.txt")), "hello\n");
}

TEST_F(SfxRun, ACommandIsNeverRunWithoutAsking) {
  ASSERT_EQ(
      0, run_in(dir.path(), "mkdir src && printf a > src/a && cd src && zip -q ../p.zip a").status);
  const std::string program = make(dir.file("p.zip"), dir.file("out"), "/exec=\"touch ran\"");
  const pvx_test::RunResult run = run_in(dir.path(), shell_quote(program));
  EXPECT_EQ(0, run.status) << run.err;
  EXPECT_NE(run.out.find("was not run"), std::string::npos) << run.out;
  EXPECT_TRUE(pvx_test::exists(dir.file("out/a")));
  EXPECT_FALSE(pvx_test::exists(dir.file("out/ran")));
  EXPECT_FALSE(pvx_test::exists(dir.file("ran")));
}

TEST_F(SfxRun, HostileZipsWriteNothingOutsideTheTarget) {
  ASSERT_EQ(
      0, run_in(dir.path(),
                "python3 " +
                    shell_quote(pvx_test::source_path("tests/archive/fixtures/make_hostile.py")) +
                    " hostile")
             .status);
  const char* zips[] = {"zip_dotdot.zip",  "zip_absolute.zip",  "zip_inner_dotdot.zip",
                        "zip_drive.zip",   "zip_backslash.zip", "zip_nul.zip",
                        "zip_newline.zip", "zip_symlink.zip"};
  for (const char* name : zips) {
    SCOPED_TRACE(name);
    // The target sits two levels down, so that "../x" and "../../x" stay
    // inside the test's folder, where they can be looked for.
    const std::string base = dir.file(std::string("run-") + name);
    ASSERT_EQ(0, run_in(dir.path(), "mkdir -p " + shell_quote(base + "/level")).status);
    const std::string program =
        make(dir.file(std::string("hostile/") + name), base + "/level/target");
    run_in(dir.path(), shell_quote(program));
    for (auto& [path, bytes] : pvx_test::read_tree(base)) {
      EXPECT_TRUE(path == "level/" || path.rfind("level/target/", 0) == 0)
          << "written outside: " << path;
      struct stat st;
      ASSERT_EQ(0, lstat((base + "/" + path).c_str(), &st));
      EXPECT_FALSE(S_ISLNK(st.st_mode)) << "link made: " << path;
    }
  }
  struct stat st;
  EXPECT_NE(0, lstat("/tmp/planted.txt", &st));
  EXPECT_NE(0, lstat("/etc/x", &st));

  // A member name that is refused fails the run; the others still come out.
  ASSERT_EQ(0, run_in(dir.path(),
                      "python3 -c \"import zipfile; z=zipfile.ZipFile('mixed.zip','w'); "
                      "z.writestr('good.txt','g'); z.writestr('../bad.txt','b'); z.close()\"")
                   .status);
  const std::string program = make(dir.file("mixed.zip"), dir.file("mixed/level/target"));
  const pvx_test::RunResult run = run_in(dir.path(), shell_quote(program));
  EXPECT_EQ(1, run.status);
  EXPECT_NE(run.err.find("../bad.txt"), std::string::npos) << run.err;
  EXPECT_EQ(read_file(dir.file("mixed/level/target/good.txt")), "g");
  EXPECT_FALSE(pvx_test::exists(dir.file("mixed/level/bad.txt")));
}

// The extractor travels inside every self-extracting file, so it must start
// on machines that have neither the program's libraries nor the toolkit:
// it names none of them, and one built with a window but started without a
// display says so, extracts nothing, and extracts on request without one.
TEST_F(SfxRun, TheExtractorNeedsNoToolkitNorTheProgramsLibraries) {
  ASSERT_TRUE(pvx_test::have_tool("readelf"));
  const pvx_test::RunResult needed = run_in(dir.path(), "readelf -d " + shell_quote(g_sfxStubPath));
  ASSERT_EQ(0, needed.status) << needed.err;
  for (const char* library :
       {"gtk", "gdk", "glib", "gobject", "gio", "wx_", "minizip", "libz.", "secret"})
    EXPECT_EQ(needed.out.find(library), std::string::npos) << library << " in\n" << needed.out;

  ASSERT_EQ(
      0, run_in(dir.path(), "mkdir src && printf a > src/a && cd src && zip -q ../p.zip a").status);
  const std::string program = dir.file("window.run");
  ASSERT_EQ(0, build({"/zip=" + dir.file("p.zip"), "/sfx=" + program, "/title=With a window",
                      "/defaultpath=" + dir.file("out")}));
  pvx_test::RunResult run =
      run_in(dir.path(), "env -u DISPLAY -u WAYLAND_DISPLAY " + shell_quote(program));
  EXPECT_EQ(1, run.status);
  EXPECT_NE(run.err.find("no display"), std::string::npos) << run.err;
  EXPECT_FALSE(pvx_test::exists(dir.file("out")));
  run = run_in(dir.path(), "env -u DISPLAY " + shell_quote(program) + " --no-window --target " +
                               shell_quote(dir.file("quiet")));
  EXPECT_EQ(0, run.status) << run.err;
  EXPECT_EQ(read_file(dir.file("quiet/a")), "a");
}

// A link planted in the target before the run is never followed out of it.
TEST_F(SfxRun, LinksInTheTargetAreNotFollowed) {
  ASSERT_EQ(0,
            run_in(dir.path(),
                   "mkdir -p src/sub outside target && printf a > src/sub/f && printf b > src/g && "
                   "cd src && zip -q -r ../p.zip . && cd .. && ln -s ../outside target/sub && "
                   "ln -s ../outside/g2 target/g")
                .status);
  const std::string program = make(dir.file("p.zip"), dir.file("target"));
  EXPECT_EQ(1, run_in(dir.path(), shell_quote(program)).status);
  EXPECT_TRUE(pvx_test::read_tree(dir.file("outside")).empty());
}

}  // namespace
