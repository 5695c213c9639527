// The language table on the real control: every language's lexer is the
// toolkit's own under its id and colours a sample of the language; its style
// map leaves nothing the lexer writes in an unmapped style; the keyword
// lists have the counts and the sharing of the table and reach the lexer;
// the choice by file name; the overrides and their configuration.
#include <gtest/gtest.h>

#include <wx/fileconf.h>
#include <wx/sstream.h>

#include <map>
#include <set>

#include "editor_fixture.h"
#include "helpers/wx_test_app.h"
#include "support/window_picture.h"
#include "srcedit/langs.h"
#include "srcedit/styles.h"

// Checks a language table both by asking it directly and by watching what an editor control does
// with it. Tests on the LangsTest fixture put text into an editor, let the lexer style it, then
// read back style numbers or colours and compare them with the table's answers. The LangsTable
// tests need no window: each builds its own table, calls Create() and queries keyword lists, file
// patterns, overrides and saved configuration. Languages are numeric ids that index the table, and
// the samples, the expected counts and the case lists refer to the same ids, so renumbering,
// adding or removing a language means updating them together.
PVX_WX_TEST_APP();

namespace {

// Fixture for the tests that need a real editor. EditorFor() prepares a styled control, and
// StylesIn() reads back what the lexer left in it, so a test can compare the styles in use with
// the table's map.
class LangsTest : public pvx_test::EditorFrameTest {
 protected:
  // An editor with the default styles and the given languages, holding the
  // text in the language, every line styled.
  wxSourceEditor* EditorFor(int language, const wxString& text) {
    wxSourceEditor* editor = NewEditor();
    // Styles and languages are attached before SetLanguage(), so the lexer, keyword lists and
    // colours are available when the language is chosen.
    editor->AttachStyles(wxSourceEditorStyles::GetDefaultStyles());
    editor->AttachLangs(langs);
    editor->SetText(text);
    editor->SetLanguage(language);
    // Scintilla normally styles text lazily, as it is needed for display. Forcing the whole range,
    // where -1 means the end of the text, lets a test read GetStyleAt() without waiting for a
    // paint.
    editor->Colourise(0, -1);
    return editor;
  }
  // The distinct styles the lexer wrote over the text.
  static std::set<int> StylesIn(wxSourceEditor* editor) {
    std::set<int> styles;
    // GetLength() and the positions count bytes, not characters. The set keeps each style number
    // once, and an empty text yields an empty set.
    for (int pos = 0; pos < editor->GetLength(); ++pos) styles.insert(editor->GetStyleAt(pos));
    return styles;
  }

  void SetUp() override {
    EditorFrameTest::SetUp();
    // The table has to be filled before EditorFor() attaches it. A table without Create() knows no
    // patterns either: LanguageForFileName test shows it answering 1 even for "a.cpp".
    langs.Create();
  }

  wxSourceEditorLangs langs;
};

// A small text in each language, which its lexer colours in some style
// other than its default.
const std::map<int, const char*> kSamples = {
    {2, "import os\ndef f(x):\n    return 'a'  # note\n"},
    {3, "#include <stdio.h>\nint main() { /* c */ return 0; }\n"},
    {4, "<html><body class=\"x\">text &amp; more</body></html>\n"},
    {5, "<?xml version=\"1.0\"?>\n<a b=\"c\"><!-- note --></a>\n"},
    {6, "my $x = 1; # note\nprint \"yes\";\n"},
    {7, "SELECT name FROM t WHERE id = 1; -- note\n"},
    {8, "Dim x As Integer ' note\nx = 1\n"},
    {9, "[section]\nkey=value\n; note\n"},
    {10, "file.c:12: error: something failed\n"},
    {11, "all: main.o\n\tcc -o main main.o # note\n"},
    {12, "@echo off\nrem note\nset x=1\n"},
    {14, "\\section{Title} text % note\n"},
    {15, "local x = 1 -- note\nif x then print('a') end\n"},
    {16, "--- a\n+++ b\n@@ -1 +1 @@\n-old\n+new\n"},
    {17, "# note\nServerName localhost\n<Directory /x>\n</Directory>\n"},
    {18, "program p; { note } begin writeln('a'); end.\n"},
    {19, "' note\nx = 1\nif (x = 1) then\nend\n"},
    {20, "procedure P is -- note\nbegin null; end P;\n"},
    {21, "(defun f (x) ; note\n  (+ x 1))\n"},
    {22, "def f(x) # note\n  'a'\nend\n"},
    {23, "class A -- note\nfeature f do end end\n"},
    {24, "class A -- note\nfeature f do end end\n"},
    {25, "set x 1 ;# note\nputs \"a $x\"\n"},
    {26, "\\ note\nAGAIN 1 \"text\"\n"},
    {27, "# note\nclass A { x = 1; }\n"},
    {28, "Dim x ' note\nx = 1\n"},
    {31, "| note\nfunction main() { x = 1 }\n"},
    {32, "x = 1; % note\ndisp('a')\n"},
    {33, "` note\nx = \"a\" + 1\n"},
    {34, "mov ax, 1 ; note\n"},
    {35, "#include <stdio.h>\nint main() { /* c */ return 0; }\n"},
    {36, "program p ! note\n  x = 1.0\nend program p\n"},
    {37, "C note\n      X = 1.0\n      END\n"},
    {38, "a { color: red; } /* note */\n"},
    {39, "#declare X = 1; // note\nsphere { <0,0,0>, 1 }\n"},
    {40, "@Section # note\n  @Title { A }\n"},
    {41, "var x := 1; // note\n"},
    {42, "%!PS\n/x 1 def % note\n(text) show\n"},
    {43, "; note\nName \"x\"\nSection \"a\"\nSectionEnd\n"},
    {44, "x IS 1 % note\n LOC #100\n"},
    {45, "! note\nx = 1\n"},
    {46, "! note\nx = 1\n"},
    {47, "PASSED test one\nFAILED test two\n"},
    {48, "# note\nkey: value\nlist:\n  - 1\n"},
    {49, "\\hbox{x} % note\n"},
    {50, "draw (0,0)--(1,1); % note\n"},
    {51, "' note\nx = 1\n"},
    {52, "\\ note\n: SQ DUP * ; 1 2 +\n"},
    {53, "-module(m). % note\nf(X) -> X + 1.\n"},
    {54, "x = 1; % note\ndisp('a')\n"},
    {55, "SELECT name FROM t -- note\n"},
    {56, "module m; // note\nassign x = 1'b0;\nendmodule\n"},
    {57, "; note\n$x = 1\n? \"a\"\n"},
    {58, "// note\nx = 1\n"},
    {59, "<'\nstruct s { x : int; }; -- note\n'>\n"},
    {60, "; note\nLocal $x = 1\nMsgBox(0, \"a\", \"b\")\n"},
    {61, "! note\n/prep7\nk,1,0,0\n"},
    {62, "# note\nif [ -n \"$x\" ]; then echo 1; fi\n"},
    {63, "-- note\nA ::= INTEGER\n"},
    {64, "-- note\nentity e is end e;\n"},
    {65, "class A { int x = 1; /* note */ }\n"},
    {66, "var x = 1; // note\n"},
    {67, "IDD DIALOG 0, 0, 10, 10 // note\n"},
    {68, "class A { int x = 1; } // note\n"},
    {69, "int x = 1; // note\n"},
    {70, "interface I { void f(); }; // note\n"},
    {71, "SELECT name FROM t WHERE id = 1; -- note\n"},
    {72, "local x = 1; // note\n"},
};

// Walks the ids of the table, skipping gaps, and compares three views of each language: the row's
// lexer id, the lexer the control reports, and the styles found in the sample.
TEST_F(LangsTest, EveryLanguageHasTheToolkitsLexerAndItColoursASample) {
  int languages = 0;
  for (int i = 0; i < langs.GetLanguageCount(); ++i) {
    const SteLanguageRow* row = langs.GetLanguage(i);
    // Ids may have holes, so the loop bound is not the number of languages; the separate counter
    // is what gets compared with 70 at the end.
    if (!row) continue;
    ++languages;
    SCOPED_TRACE(row->name);
    // An id without a sample gets plain text. That passes only if its lexer is the null one,
    // because the ASSERT below demands a sample for any other.
    wxSourceEditor* editor = EditorFor(i, kSamples.count(i) ? kSamples.at(i) : "plain text\n");
    EXPECT_EQ(row->lexer, editor->GetLexer());
    // The toolkit stands the plain-text lexer in for an id it has no lexer
    // for: only the languages that say so may get it.
    const bool plain = editor->GetLexerLanguage() == "null";
    // Comparing the two booleans checks both directions: a real lexer id must not fall back to
    // "null", and a row that names the null lexer must really get it.
    EXPECT_EQ(plain, row->lexer == wxSTC_LEX_NULL) << editor->GetLexerLanguage();
    // A note is required exactly when a language other than plain text uses the null lexer, and
    // must be absent otherwise.
    EXPECT_EQ(row->lexerNote != nullptr, i != STE_LANG_TEXT && row->lexer == wxSTC_LEX_NULL);
    if (!plain) {
      ASSERT_TRUE(kSamples.count(i));
      const std::set<int> styles = StylesIn(editor);
      // A single style is accepted if it is not 0, as when a lexer gives the entire sample one
      // style of its own. Only a sample left wholly in style 0 fails.
      EXPECT_TRUE(styles.size() > 1 || (styles.size() == 1 && *styles.begin() != 0))
          << "the lexer left the sample in its default style";
      // Every style it wrote is in the language's map.
      for (int style : styles)
        EXPECT_NE(-1, langs.ControlToComponentStyle(i, style)) << "unmapped style " << style;
    }
    // One editor is made per language, so each is destroyed before the next instead of piling up
    // in the frame.
    editor->Destroy();
  }
  EXPECT_EQ(70, languages);
}

// The C lexer marks code in an inactive preprocessor branch by adding 64 to the normal style
// number. The map therefore needs entries for both ranges, and the two may lead to different
// component styles.
TEST_F(LangsTest, InactiveCodeAndTheNewerCFamilyStylesAreMapped) {
  wxSourceEditor* editor =
      EditorFor(STE_LANG_CPP,
                "#if 0\nint dead = 1; /* gone */\n#endif\nauto s = R\"(raw)\";\nint x = 1'000;\n");
  const std::set<int> styles = StylesIn(editor);
  // Guards the checks below: the keyword "int" under "#if 0" must really get the inactive style,
  // otherwise the loop could pass without having met one.
  EXPECT_TRUE(styles.count(wxSTC_C_WORD + 64)) << "no inactive keyword seen";
  for (int style : styles) EXPECT_NE(-1, langs.ControlToComponentStyle(STE_LANG_CPP, style));
  // The same keyword maps to component style 27 when inactive and to 1 when active.
  EXPECT_EQ(27, langs.ControlToComponentStyle(STE_LANG_CPP, wxSTC_C_WORD + 64));
  EXPECT_EQ(1, langs.ControlToComponentStyle(STE_LANG_CPP, wxSTC_C_WORD));
}

// Shows that the words reach the lexer and are not merely stored: each text begins with a word
// that gets the keyword style only if list 0 was handed over.
TEST_F(LangsTest, AKeywordOfTheListIsColouredAsAKeyword) {
  struct Case {
    int language;
    const char* text;
    int position;  // of a word of keyword set 0
    int style;
  } cases[] = {
      {STE_LANG_CPP, "while (x) {}\n", 0, wxSTC_C_WORD},
      {STE_LANG_PYTHON, "yield x\n", 0, wxSTC_P_WORD},
      {15, "local x\n", 0, wxSTC_LUA_WORD},
      {65, "synchronized (x) {}\n", 0, wxSTC_C_WORD},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    wxSourceEditor* editor = EditorFor(c.language, c.text);
    EXPECT_EQ(c.style, editor->GetStyleAt(c.position));
    editor->Destroy();
  }
}

// The number of keyword lists of each language and their words: sorted,
// once each, and the sharing of the table (one text, not a copy).
TEST(LangsTable, KeywordListsAreSortedWithoutDuplicatesAndShared) {
  wxSourceEditorLangs langs;
  langs.Create();
  int withLists = 0;
  for (int i = 0; i < langs.GetLanguageCount(); ++i) {
    if (!langs.GetLanguage(i)) continue;
    SCOPED_TRACE(langs.GetName(i));
    const int lists = langs.GetKeywordListCount(i);
    // The comparison adds 1 for a language that has at least one list, so this counts languages,
    // not lists.
    withLists += lists > 0;
    for (int n = 0; n < lists; ++n) {
      SCOPED_TRACE(n);
      const char* text = SteBuiltInKeywordList(i, n);
      ASSERT_NE(nullptr, text);
      // The escape character 0 switches off wxSplit's escape handling, so a backslash in a keyword
      // stays as it is. A doubled space between words yields an empty word, which fails the
      // ordering check below.
      const wxArrayString words = wxSplit(text, ' ', 0);
      for (size_t w = 1; w < words.size(); ++w)
        EXPECT_LT(strcmp(words[w - 1].c_str(), words[w].c_str()), 0) << words[w];
    }
    // Asking for the list just past the last must give null, so the reported count is neither too
    // small nor too large.
    EXPECT_EQ(nullptr, SteBuiltInKeywordList(i, lists));
  }
  EXPECT_EQ(54, withLists);

  // Each row says that list `set` of `language` is the very text of list `fromSet` of `from`; {4,
  // 2, 8, 0} means list 2 of language 4 is list 0 of language 8.
  struct Shared {
    int language, set, from, fromSet;
  } shared[] = {{4, 1, 66, 0}, {4, 2, 8, 0},  {4, 3, 2, 0},   {24, 0, 23, 0}, {35, 0, 3, 0},
                {35, 1, 3, 1}, {35, 2, 3, 2}, {37, 0, 36, 0}, {37, 1, 36, 1}, {54, 0, 32, 0}};
  // Both sides are const char*, so EXPECT_EQ compares addresses, not contents. An equal but
  // separate copy of the words would fail.
  for (const Shared& s : shared)
    EXPECT_EQ(SteBuiltInKeywordList(s.from, s.fromSet), SteBuiltInKeywordList(s.language, s.set))
        << s.language << " " << s.set;
  EXPECT_EQ("file", langs.GetKeywordList(3, 1));
  EXPECT_EQ("false no true yes", langs.GetKeywordList(48, 0));
  // An empty list still holds its place: language 56 reports three lists although list 1 has no
  // words, so the list after it keeps its number.
  EXPECT_EQ("", langs.GetKeywordList(56, 1));
  EXPECT_EQ(3, langs.GetKeywordListCount(56));
  EXPECT_EQ(0, langs.GetKeywordListCount(49));
  EXPECT_EQ(1, langs.GetKeywordListCount(14));
}

// Matching ignores case ("MAKEFILE", "Main.CS") and looks at the file name, not the directories:
// the dot in "dir.old" does not count as an extension. Names no pattern fits get language 1. Whole
// names matter too: "configure" is 62 but "configure.ac" is 11.
TEST(LangsTable, LanguageForFileName) {
  wxSourceEditorLangs langs;
  langs.Create();
  const struct {
    const char* name;
    int language;
  } cases[] = {
      {"Report.TXT", 1},
      {"MAKEFILE", 11},
      {"a.cpp", 3},
      {"x.unknownext", 1},
      {"/home/u/dir.old/file", 1},
      {"makefile.am", 11},
      {"configure", 62},
      {"configure.ac", 11},
      {"x.f", 36},
      {"x.e", 23},
      {"x.inc", 18},
      {"x.tex", 14},
      {"x.dtd", 4},
      {"x.doc", 1},
      {"/src/a.java", 65},
      {"Main.CS", 68},
      {"x.yml", 48},
  };
  for (const auto& c : cases) EXPECT_EQ(c.language, langs.LanguageForFileName(c.name)) << c.name;

  // A user "*" makes every otherwise unmatched file that language.
  langs.SetUserFilePattern(15, "*");
  EXPECT_EQ(15, langs.LanguageForFileName("x.unknownext"));
  // The catch-all gives way to a more specific pattern, so "a.cpp" keeps its language.
  EXPECT_EQ(3, langs.LanguageForFileName("a.cpp"));
  EXPECT_EQ(1, wxSourceEditorLangs().LanguageForFileName("a.cpp"));
}

// Follows the overrides through their life: set, dropped when equal to the built-in value, saved,
// loaded, cleared and copied. -1 from GetUserStyle() and "" from GetUserFilePattern() mean that
// there is no override.
TEST(LangsTable, OverridesAreKeptOnlyWhereTheyDifferAndTheConfigurationHoldsExactlyThem) {
  wxSourceEditorLangs langs;
  langs.Create();
  EXPECT_EQ(9, langs.GetComponentStyle(STE_LANG_PYTHON, 1));
  // The built-in value is 9, so setting 9 stores nothing, while the 7 set next is kept.
  langs.SetUserStyle(STE_LANG_PYTHON, 1, 9);
  EXPECT_EQ(-1, langs.GetUserStyle(STE_LANG_PYTHON, 1));
  langs.SetUserStyle(STE_LANG_PYTHON, 1, 7);
  EXPECT_EQ(7, langs.GetUserStyle(STE_LANG_PYTHON, 1));
  EXPECT_EQ(7, langs.GetComponentStyle(STE_LANG_PYTHON, 1));
  // The third argument asks for the built-in value, which stays 9 beside the override of 7.
  EXPECT_EQ(9, langs.GetComponentStyle(STE_LANG_PYTHON, 1, true));
  EXPECT_EQ(7, langs.ControlToComponentStyle(STE_LANG_PYTHON, 1));
  // Three different answers for numbers outside the ordinary lexer styles: 33, one of the styles
  // Scintilla reserves for the control itself, gives 10000; 99 is unmapped and gives -1; a
  // component lookup out of range gives 0.
  EXPECT_EQ(10000, langs.ControlToComponentStyle(STE_LANG_CPP, 33));
  EXPECT_EQ(-1, langs.ControlToComponentStyle(STE_LANG_CPP, 99));
  EXPECT_EQ(0, langs.GetComponentStyle(STE_LANG_PYTHON, 500));

  langs.SetExtraKeywords(STE_LANG_CPP, 0, "foo bar");
  // Extra keywords are appended after the built-in ones with a space between, and the built-in
  // list can still be read without them.
  EXPECT_TRUE(langs.GetKeywordList(STE_LANG_CPP, 0).EndsWith(" foo bar"));
  EXPECT_FALSE(langs.GetKeywordList(STE_LANG_CPP, 0, true).Contains("foo"));
  // Setting the pattern to its built-in value must leave no override. The narrower pattern set
  // afterwards is a real one, so that the saved configuration has something to show.
  langs.SetUserFilePattern(STE_LANG_CPP, langs.GetFilePattern(STE_LANG_CPP, true));
  EXPECT_EQ("", langs.GetUserFilePattern(STE_LANG_CPP));
  langs.SetUserFilePattern(STE_LANG_CPP, "*.cpp");

  // The braces keep this from being parsed as a function declaration. A wxFileConfig built from a
  // stream has no file behind it, so the test leaves nothing on disk.
  wxStringInputStream empty(wxString{});
  wxFileConfig config(empty);
  config.Write("/Languages/HTML/Style_3", 5);  // stale: must go
  langs.SaveConfig(config, "/Languages");
  EXPECT_EQ(7, config.ReadLong("/Languages/Python/Style_1", -1));
  EXPECT_FALSE(config.HasEntry("/Languages/HTML/Style_3"));
  EXPECT_FALSE(config.HasEntry("/Languages/Python/Style_0"));
  // wxFileConfig treats the slash in the language's name as a path separator, so the entry lands
  // in a group "C++" nested inside a group "C".
  EXPECT_EQ("foo bar", config.Read("/Languages/C/C++/Keyword_0", ""));
  EXPECT_EQ("*.cpp", config.Read("/Languages/C/C++/FilePattern", ""));

  wxSourceEditorLangs loaded;
  loaded.Create();
  loaded.LoadConfig(config, "/Languages");
  // Round trip: a fresh table that loads the saved entries must equal the one they came from. The
  // check after ClearOverrides() shows that HasSameValues() does notice a difference.
  EXPECT_TRUE(loaded.HasSameValues(langs));
  loaded.ClearOverrides();
  EXPECT_FALSE(loaded.HasSameValues(langs));
  loaded.Copy(langs);
  EXPECT_TRUE(loaded.HasSameValues(langs));
  // A style that is no number is no override.
  config.Write("/Languages/Lua/Style_2", "abc");
  wxSourceEditorLangs broken;
  broken.Create();
  broken.LoadConfig(config, "/Languages");
  // Text that is no number must not be taken as 0, which would look like a genuine override; -1
  // shows that the entry was ignored.
  EXPECT_EQ(-1, broken.GetUserStyle(15, 2));
}

// Reads colours from the control's style table rather than from the text, so no Colourise() is
// needed. Style 0 is the lexer's default, against which the comment and keyword styles are
// compared.
TEST_F(LangsTest, WithoutSyntaxHighlightingEveryStyleLooksLikeTheDefault) {
  wxSourceEditorPrefs prefs;
  prefs.Create();
  prefs.SetIntValue(STE_PREF_HIGHLIGHT_SYNTAX, 0, false);
  wxSourceEditor* editor = NewEditor();
  editor->AttachPrefs(prefs);
  editor->AttachStyles(wxSourceEditorStyles::GetDefaultStyles());
  editor->AttachLangs(langs);
  editor->SetText("int x; /* c */\n");
  editor->SetLanguage(STE_LANG_CPP);
  EXPECT_EQ(editor->StyleGetForeground(0), editor->StyleGetForeground(wxSTC_C_COMMENT));
  EXPECT_EQ(editor->StyleGetForeground(0), editor->StyleGetForeground(wxSTC_C_WORD));
  prefs.SetIntValue(STE_PREF_HIGHLIGHT_SYNTAX, 1, false);
  // The language is set again after the preference changes, so the styles are applied anew with
  // highlighting on.
  editor->SetLanguage(STE_LANG_CPP);
  EXPECT_EQ(wxColour(0x23, 0x8E, 0x23), editor->StyleGetForeground(wxSTC_C_COMMENT));
  EXPECT_EQ(wxColour(0, 0, 0xFF), editor->StyleGetForeground(wxSTC_C_WORD));
}

// A picture of a C, an HTML and a Python text as the default styles show
// them (an artifact for a reviewer), and the colours of a few of their
// tokens on the screen-facing styles.
TEST_F(LangsTest, HighlightedTextsArePictured) {
  frame->SetSize(900, 640);
  struct Sample {
    int language;
    const char* text;
  } samples[] = {
      {STE_LANG_CPP,
       "#include <stdio.h>\n/** Doc comment. */\nint main(void) {\n  // a line comment\n"
       "  const char* s = \"text\";\n#if 0\n  dead_code();\n#endif\n  return 0x1F;\n}\n"},
      {STE_LANG_HTML,
       "<!DOCTYPE html>\n<html lang=\"en\"><body>\n<!-- note -->\n<p class=\"x\">a &amp; b</p>\n"
       "<script>var x = 1; // js</script>\n</body></html>\n"},
      {STE_LANG_PYTHON,
       "import os\n@decorator\nclass A(object):\n    def f(self):\n"
       "        return 'text'  # comment\n"},
  };
  std::vector<wxSourceEditor*> editors;
  for (const Sample& s : samples) editors.push_back(EditorFor(s.language, s.text));
  frame->Layout();
  // Pending layout and paint events are handled first, so that the picture shows the editors at
  // their final size and drawn.
  Pump();
  pvx_test::SaveWindowPicture(frame, "srcedit_languages.png");
  // The document type declaration is no error.
  wxSourceEditor* html = editors[1];
  // Position 2 is the "D" of "<!DOCTYPE", just after "<!", and must carry the SGML command style
  // rather than an error style.
  EXPECT_EQ(wxSTC_H_SGML_COMMAND, html->GetStyleAt(2));
  wxSourceEditor* c = editors[0];
  EXPECT_EQ(wxColour(0x23, 0x8E, 0x23), c->StyleGetForeground(wxSTC_C_COMMENTLINE));
  // Adding 64 selects the inactive form of the identifier style, the one that dead_code under "#if
  // 0" gets; it is shown in grey.
  EXPECT_EQ(wxColour(0x80, 0x80, 0x80), c->StyleGetForeground(wxSTC_C_IDENTIFIER + 64));
  EXPECT_EQ(wxColour(0x2A, 0xA5, 0x2A), c->StyleGetForeground(wxSTC_C_STRING));
}

}  // namespace
