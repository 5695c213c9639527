// The self-extractor builder's argument vector.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "filesystem/fs_test_util.h"
#include "filesystem/sh_sfxargs.h"

using pvx_test::TempDir;

namespace {

// Checks the argument list given to the self-extractor builder: its order and length for each
// choice of options, the limit on the intro text, and how the builder's return value becomes true
// or false. The builder is a registered callback with the signature of main; the one here copies
// its arguments into g_seen. The registration outlasts a call, so the last test starts with none
// and sets it back to null at the end.
std::vector<std::string> g_seen;
// Returns 0, meaning success, for up to 7 arguments. The bare settings give 6 and succeed; website
// and icon make it 8 and fail.
int recording_builder(int argc, char** argv) {
  g_seen.assign(argv, argv + argc);
  return argc > 7 ? 1 : 0;
}

}  // namespace

TEST(ShSfxArgs, CountsAndForms) {
  TempDir dir;
  // The carriage returns and the stray 0xFF byte, which is not valid UTF-8, must not appear in the
  // argument.
  pvx_test::write_file(dir.file("intro.txt"), "line one\r\nline two\xFF\r\n");
  struct Case {
    bool website_and_icon, intro;
    // Six arguments are present in every case: the empty first one, zip, sfx, title, defaultpath
    // and overwrite. Website and icon add two and the intro one, so all together give 6 + 2 + 1 =
    // 9.
    size_t count;
  } cases[] = {{false, false, 6}, {false, true, 7}, {true, false, 8}, {true, true, 9}};
  for (const Case& c : cases) {
    SfxSettings s;
    s.title = L"T\u00e9st";
    s.default_path = L"$temp$\\out";
    if (c.website_and_icon) {
      s.website = L"https://example.org";
      s.icon = L"/icons/a.ico";
    }
    if (c.intro) s.intro_file = dir.wfile("intro.txt");
    std::vector<std::string> args = sh_build_sfx_arguments(s, L"/tmp/a.zip", L"/tmp/a.exe");
    ASSERT_EQ(c.count, args.size());
    EXPECT_EQ("", args[0]);
    EXPECT_EQ("/zip=\"/tmp/a.zip\"", args[1]);
    EXPECT_EQ("/sfx=\"/tmp/a.exe\"", args[2]);
    EXPECT_EQ("/title=\"T\xC3\xA9st\"", args[3]);
    EXPECT_EQ("/defaultpath=\"$temp$\\out\"", args[4]);
    if (c.website_and_icon) {
      EXPECT_EQ("/website=\"https://example.org\"", args[5]);
      EXPECT_EQ("/icon=\"/icons/a.ico\"", args[6]);
    }
    EXPECT_EQ("/overwrite", args[c.website_and_icon ? 7 : 5]);
    if (c.intro) {
      // Each line end becomes two characters, a backslash and an n, so the argument stays on one
      // line.
      EXPECT_EQ("/intro=\"line one\\nline two\\n\"", args.back());
    }
  }
  // Empty values still give the four fixed keys.
  std::vector<std::string> bare = sh_build_sfx_arguments(SfxSettings(), L"z", L"e");
  EXPECT_EQ("/title=\"\"", bare[3]);
  // An intro file that does not open gives an empty argument.
  SfxSettings missing;
  missing.intro_file = dir.wfile("none.txt");
  EXPECT_EQ("", sh_build_sfx_arguments(missing, L"z", L"e").back());
}

TEST(ShSfxArgs, LongIntroIsCutBeforeTheClosingQuote) {
  TempDir dir;
  pvx_test::write_file(dir.file("long.txt"), std::string(5000, 'a'));
  // Each newline doubles when escaped, so 3000 become 6000 characters and the limit can fall
  // inside a pair.
  pvx_test::write_file(dir.file("lines.txt"), std::string(3000, '\n'));
  SfxSettings s;
  s.intro_file = dir.wfile("long.txt");
  std::string intro = sh_build_sfx_arguments(s, L"z", L"e").back();
  // 8 characters of /intro=" plus 2037 of text plus the closing quote.
  EXPECT_EQ(2046u, intro.size());
  EXPECT_EQ(0u, intro.find("/intro=\"aaa"));
  EXPECT_EQ('"', intro.back());
  s.intro_file = dir.wfile("lines.txt");
  intro = sh_build_sfx_arguments(s, L"z", L"e").back();
  // An upper bound only, as the cut may come out shorter to keep an escape pair whole.
  EXPECT_LE(intro.size(), 2046u);
  EXPECT_EQ('"', intro.back());
}

TEST(ShSfxArgs, BuilderResult) {
  SfxSettings s;
  EXPECT_FALSE(BuildSelfExtractorFromZip(s, L"z", L"e"));  // no builder registered
  sh_set_sfx_builder(recording_builder);
  EXPECT_TRUE(BuildSelfExtractorFromZip(s, L"z", L"e"));
  EXPECT_EQ(6u, g_seen.size());
  s.website = L"w";
  s.icon = L"i";
  EXPECT_FALSE(BuildSelfExtractorFromZip(s, L"z", L"e"));  // the builder's failure passes on
  sh_set_sfx_builder(nullptr);
}
