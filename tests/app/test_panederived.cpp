// Checksums, base64, C arrays and backups from the pane: the commands are
// confirmed as a user would, the files they make are compared with what the
// standard tools make of the same files.
#include <sys/stat.h>
#include <utime.h>

#include <random>

#include "panecmds_fixture.h"

PVX_WX_TEST_APP();

using namespace panecmds_test;

namespace {

std::string RandomBytes(size_t size, unsigned seed) {
  std::mt19937 random(seed);
  std::string bytes(size, '\0');
  for (char& c : bytes) c = static_cast<char>(random() & 0xFF);
  return bytes;
}

class PaneDerivedTest : public PaneCmdsFixture {
 protected:
  void SetUp() override {
    PaneCmdsFixture::SetUp();
    installed_ = std::make_unique<ScopedService<CViewerServices>>(&viewers_);
  }
  void TearDown() override {
    installed_.reset();
    PaneCmdsFixture::TearDown();
  }

  // Runs the command on the marked files, confirming its question; the
  // messages shown on the way.
  std::vector<wxString> Run(const char* command, const std::vector<std::string>& names) {
    Reread();
    Mark(names);
    DialogDriver driver;
    std::vector<wxString> boxes;
    PressOnEach(driver, &boxes);
    EXPECT_TRUE(Enabled(command)) << command;
    Command(command);
    EXPECT_EQ(driver.shown, 1 + static_cast<int>(boxes.size())) << command;
    return boxes;
  }

  static void SetTime(const std::string& path, time_t when) {
    struct utimbuf times {
      when, when
    };
    utime(path.c_str(), &times);
  }

  RecordingViewers viewers_;
  std::unique_ptr<ScopedService<CViewerServices>> installed_;
};

// The CRC-32 and MD5 reports list every selected file with the sum that
// crc32 (zlib's CRC) and md5sum give: an empty file, a short one, one larger
// than the read buffer and a name with a blank.
TEST_F(PaneDerivedTest, ChecksumReportsAgreeWithTheTools) {
  ASSERT_TRUE(pvx_test::have_tool("crc32"));
  ASSERT_TRUE(pvx_test::have_tool("md5sum"));
  const std::vector<std::string> names = {"empty", "abc.txt", "big.bin", "two words.dat"};
  pvx_test::write_file(L("empty"), "");
  pvx_test::write_file(L("abc.txt"), "abc");
  pvx_test::write_file(L("big.bin"), RandomBytes(3 * 1024 * 1024 + 7, 1));
  pvx_test::write_file(L("two words.dat"), "blank in the name\n");
  Open();

  struct Kind {
    const char* command;
    const char* title;
    const char* tool;
  } kinds[] = {{"checksum_crc", "CRC32", "crc32"}, {"checksum_md", "MD5", "md5sum"}};
  for (const Kind& kind : kinds) {
    SCOPED_TRACE(kind.command);
    viewers_.titles.clear();
    viewers_.texts.clear();
    EXPECT_TRUE(Run(kind.command, names).empty());
    ASSERT_EQ(viewers_.texts.size(), 1u);
    EXPECT_EQ(viewers_.titles[0], kind.title);
    std::string expected;
    // In list order: the pane sorts by extension.
    for (const std::string& name : {std::string("empty"), std::string("big.bin"),
                                    std::string("two words.dat"), std::string("abc.txt")}) {
      auto [status, out] =
          fileops_test::RunTool(std::string(kind.tool) + " " + pvx_test::shell_quote(L(name)));
      ASSERT_EQ(status, 0) << out;
      expected += name + ": " + out.substr(0, out.find_first_of(" \t\n")) + "\r\n";
    }
    EXPECT_EQ(viewers_.texts[0], expected);
  }
  EXPECT_NE(viewers_.texts[0].find("empty: d41d8cd98f00b204e9800998ecf8427e"), std::string::npos);
}

// A selected file that cannot be read (gone since it was listed) is said
// with its name, in a box with OK and Cancel: OK goes on with the next
// file, Cancel ends the pass and shows the report of the files before it.
TEST_F(PaneDerivedTest, AnUnreadableFileIsSaidAndCancelShowsWhatWasSummed) {
  for (const char* name : {"a.sum", "b.sum", "c.sum"}) pvx_test::write_file(L(name), name);
  Open();
  for (int answer : {wxID_OK, wxID_CANCEL}) {
    SCOPED_TRACE(answer == wxID_OK ? "OK" : "Cancel");
    pvx_test::write_file(L("b.sum"), "b.sum");
    Reread();
    Mark({"a.sum", "b.sum", "c.sum"});
    unlink(L("b.sum").c_str());
    viewers_.texts.clear();
    DialogDriver driver;
    wxString box;
    long buttons = 0;
    driver.Then([](wxDialog* dialog) { PressButton(dialog, wxID_OK); });
    driver.Then([&, answer](wxDialog* dialog) {
      box = BoxText(dialog);
      buttons = (dialog->FindWindow(wxID_OK) ? wxOK : 0) |
                (dialog->FindWindow(wxID_CANCEL) ? wxCANCEL : 0);
      PressButton(dialog, answer);
    });
    Command("checksum_crc");
    EXPECT_EQ(driver.shown, 2);
    EXPECT_TRUE(box.StartsWith("Failed to open file b.sum")) << box;
    EXPECT_EQ(buttons, wxOK | wxCANCEL);
    ASSERT_EQ(viewers_.texts.size(), 1u);
    const std::string report = viewers_.texts[0];
    EXPECT_EQ(report.rfind("a.sum: ", 0), 0u) << report;
    EXPECT_EQ(report.find("b.sum"), std::string::npos) << report;
    EXPECT_EQ(report.find("c.sum: ") != std::string::npos, answer == wxID_OK) << report;
  }
}

// Base64 files agree byte for byte with "base64 -w0" and carry the source's
// time; decoding takes the wrapped output of coreutils' base64 back to the
// original bytes; text with characters outside the alphabet is refused with
// a message and leaves no output.
TEST_F(PaneDerivedTest, Base64RoundTripsWithCoreutils) {
  ASSERT_TRUE(pvx_test::have_tool("base64"));
  std::vector<std::string> names;
  for (size_t size : {1, 2, 3, 4, 57, 1000}) {
    const std::string name = "data" + std::to_string(size);
    pvx_test::write_file(L(name), RandomBytes(size, static_cast<unsigned>(size)));
    SetTime(L(name), 1000000000 + static_cast<time_t>(size));
    names.push_back(name);
  }
  Open();
  EXPECT_TRUE(Run("base64_to", names).empty());
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    auto [status, out] = fileops_test::RunTool("base64 -w0 " + pvx_test::shell_quote(L(name)));
    ASSERT_EQ(status, 0);
    EXPECT_EQ(pvx_test::read_file(L(name + ".base64")), out);
    EXPECT_EQ(MTime(L(name + ".base64")), MTime(L(name)));
  }
  EXPECT_EQ(pvx_test::read_file(L("data1.base64")).substr(2), "==");

  // coreutils wraps at 76 characters and ends with a line break.
  const std::string original = RandomBytes(5000, 7);
  pvx_test::write_file(L("orig.bin"), original);
  ASSERT_EQ(fileops_test::RunTool("base64 " + pvx_test::shell_quote(L("orig.bin")) + " > " +
                                  pvx_test::shell_quote(L("wrapped.txt")))
                .first,
            0);
  ASSERT_EQ(pvx_test::read_file(L("wrapped.txt")).find('\n'), 76u);
  pvx_test::write_file(L("bad.txt"), "QUJD*RUY=\n");
  pvx_test::write_file(L("old.txt"), "T0xE");  // "OLD"
  EXPECT_TRUE(Run("base64_from", {"wrapped.txt", "old.txt"}).empty());
  EXPECT_EQ(pvx_test::read_file(L("wrapped.txt.bin")), original);
  EXPECT_EQ(pvx_test::read_file(L("old.txt.bin")), "OLD");
  // Run again over a changed text: the older output is replaced.
  pvx_test::write_file(L("old.txt"), "TkVX");  // "NEW"
  EXPECT_TRUE(Run("base64_from", {"old.txt"}).empty());
  EXPECT_EQ(pvx_test::read_file(L("old.txt.bin")), "NEW");

  const std::vector<wxString> messages = Run("base64_from", {"bad.txt", "old.txt"});
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_TRUE(messages[0].StartsWith("Failed to create file bad.txt.bin:\n")) << messages[0];
  EXPECT_FALSE(pvx_test::exists(L("bad.txt.bin")));
  // The failing file does not stop the pass.
  EXPECT_EQ(pvx_test::read_file(L("old.txt.bin")), "NEW");
  // And what base64 -d makes of our text is the original.
  auto [status, out] =
      fileops_test::RunTool("base64 -d " + pvx_test::shell_quote(L("data1000.base64")));
  ASSERT_EQ(status, 0);
  EXPECT_EQ(out, pvx_test::read_file(L("data1000")));
}

// Decoding, text by text: padded last groups give one or two bytes, line
// breaks of either kind are skipped, and a text whose last group is cut
// short (a truncated copy) is refused rather than decoded to less than it
// held.
TEST_F(PaneDerivedTest, Base64DecodingTable) {
  const struct {
    const char* text;
    const char* bytes;  // nullptr: refused
  } cases[] = {
      {"QQ==", "A"},
      {"QUI=", "AB"},
      {"QUJD", "ABC"},
      {"QUJD\r\nREVG\r\n", "ABCDEF"},
      {"QUJD\nREVG\nRw==\n", "ABCDEFG"},
      {"QQ", nullptr},
      {"QUJDR", nullptr},
      {"QU-D", nullptr},
  };
  int n = 0;
  for (const auto& c : cases) {
    const std::string name = "case" + std::to_string(n++);
    pvx_test::write_file(L(name), c.text);
  }
  Open();
  n = 0;
  for (const auto& c : cases) {
    const std::string name = "case" + std::to_string(n++);
    SCOPED_TRACE(c.text);
    const std::vector<wxString> messages = Run("base64_from", {name});
    if (c.bytes) {
      EXPECT_TRUE(messages.empty());
      EXPECT_EQ(pvx_test::read_file(L(name + ".bin")), c.bytes);
    } else {
      ASSERT_EQ(messages.size(), 1u);
      EXPECT_TRUE(messages[0].StartsWith("Failed to create file " + name + ".bin:\n"))
          << messages[0];
      EXPECT_FALSE(pvx_test::exists(L(name + ".bin")));
    }
  }
}

// The C array of a file: the exact text for 0, 3, 16 and 17 bytes, a name
// that is no C name made one, and a file that a C compiler takes with the
// same bytes. Backups are whole copies with the source's time; a second run
// replaces them. Folders and empty first files disable the commands.
TEST_F(PaneDerivedTest, CArraysAndBackups) {
  pvx_test::write_file(L("empty.zzz"), "");
  pvx_test::write_file(L("abc.txt"), "abc");
  std::string sixteen, seventeen;
  for (int i = 0; i < 16; ++i) sixteen += static_cast<char>(i * 17);
  seventeen = sixteen + "\xff";
  pvx_test::write_file(L("16"), sixteen);
  pvx_test::write_file(L("a-b+c.d&e 2"), seventeen);
  mkdir(L("folder").c_str(), 0755);
  Open();

  EXPECT_TRUE(Run("mkfile_bin2c", {"abc.txt", "16", "a-b+c.d&e 2"}).empty());
  EXPECT_EQ(pvx_test::read_file(L("abc.txt.c")),
            "static const unsigned char abc_txt[] = {\n0x61, 0x62, 0x63\n};\n");
  const std::string line16 =
      "0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x99, 0xaa, 0xbb, 0xcc, 0xdd, 0xee, "
      "0xff";
  EXPECT_EQ(pvx_test::read_file(L("16.c")),
            "static const unsigned char _16[] = {\n" + line16 + "\n};\n");
  EXPECT_EQ(pvx_test::read_file(L("a-b+c.d&e 2.c")),
            "static const unsigned char a_b_c_d_e_2[] = {\n" + line16 + ", \n0xff\n};\n");
  // The zero-length file gives an empty output (the command is enabled by
  // the first selected file in list order, which is not empty here).
  EXPECT_TRUE(Run("mkfile_bin2c", {"abc.txt", "empty.zzz"}).empty());
  EXPECT_EQ(pvx_test::read_file(L("empty.zzz.c")), "");
  if (pvx_test::have_tool("cc")) {
    pvx_test::write_file(
        L("main.c"),
        "#include \"a-b+c.d&e 2.c\"\nint main(void){return a_b_c_d_e_2[16] == 0xff && "
        "sizeof a_b_c_d_e_2 == 17 ? 0 : 1;}\n");
    auto [status, out] = fileops_test::RunTool("cd " + pvx_test::shell_quote(left_) +
                                               " && cc -o prog main.c && ./prog");
    EXPECT_EQ(status, 0) << out;
  }

  SetTime(L("abc.txt"), 1234567890);
  pvx_test::write_file(L("abc.txt.bak"), "an older backup");
  EXPECT_TRUE(Run("mkfile_bak", {"abc.txt", "16"}).empty());
  EXPECT_EQ(pvx_test::read_file(L("abc.txt.bak")), "abc");
  EXPECT_EQ(MTime(L("abc.txt.bak")), 1234567890);
  EXPECT_EQ(pvx_test::read_file(L("16.bak")), sixteen);

  // Enabled only for files whose first one is not empty; checksums take
  // empty files but no folders.
  Reread();
  pvx_test::write_file(L("empty.bin"), "");
  Reread();
  Mark({"empty.bin", "abc.txt"});
  EXPECT_FALSE(Enabled("mkfile_bak"));
  EXPECT_FALSE(Enabled("base64_to"));
  EXPECT_TRUE(Enabled("checksum_crc"));
  Mark({"abc.txt", "folder"});
  EXPECT_FALSE(Enabled("mkfile_bin2c"));
  EXPECT_FALSE(Enabled("mkfile_bak"));
  EXPECT_FALSE(Enabled("checksum_md"));

  // Cancel in the question makes nothing.
  Mark({"16"});
  DialogDriver driver;
  driver.Then(fileops_test::Press(wxID_CANCEL));
  unlink(L("16.bak").c_str());
  Command("mkfile_bak");
  EXPECT_EQ(driver.shown, 1);
  EXPECT_FALSE(pvx_test::exists(L("16.bak")));
}

}  // namespace
