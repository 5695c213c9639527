// The language table and the choice of a language for a file name. The
// records hold what the editor control needs so far (name, lexer, patterns,
// brace style); style maps and keyword lists grow in place here.
#include "srcedit/langs.h"

#include <wx/filename.h>

#include <algorithm>

#include "srcedit/sourceeditor.h"

namespace {

// Slots 0, 29 and 30 hold no language.
// clang-format off
const SteLanguageRow kLanguages[] = {
    {nullptr, 0, nullptr, 0, 0},  // 0 (empty)
    {"Text", 1, "*.txt;*.log;*.lst;*.doc;*.diz;*.nfo", 0, 0},  // 1
    {"Python", 2, "*.py;*.pyw", 10, 0},  // 2
    {"C/C++", 3, "*.c;*.cc;*.cpp;*.cxx;*.h;*.hh;*.hpp;*.hxx;*.sma", 10, 0},  // 3
    {"HTML", 4, "*.html;*.htm;*.asp;*.shtml;*.htd;*.jsp;*.php3;*.phtml;*.php;*.htt;*.cfm;*.tpl;*.dtd;*.hta", 0, 0},  // 4
    {"XML", 5, "*.vxml;*.xml;*.xaml;*.xsl;*.svg;*.xul;*.xsd;*.dtd;*.xslt;*.axl;*.xrc;*.rdf", 31, 0},  // 5
    {"Perl", 6, "*.pl;*.pm;*.cgi;*.pod", 10, 0},  // 6
    {"SQL", 7, "*.sql", 10, 0},  // 7
    {"Visual Basic", 8, "*.vb;*.bas;*.frm;*.cls;*.ctl;*.pag;*.dsr;*.dob", 0, 0},  // 8
    {"Properties", 9, "*.properties;*.ini;*.inf;*.reg;*.url;*.cfg;*.cnf;*.aut", 0, 0},  // 9
    {"ErrorList", 10, "", 0, 0},  // 10
    {"Makefile", 11, "Makefile;makefile.*,configure.*;*.mak", 0, 0},  // 11
    {"Batch", 12, "*.bat;*.cmd;*.nt", 0, 0},  // 12
    {"XCode", 13, "", 0, 0},  // 13
    {"LaTex", 14, "*.tex;*.sty;*.aux;*.toc;*.idx;", 0, 0},  // 14
    {"Lua", 15, "*.lua", 10, 0},  // 15
    {"Diff", 16, "*.diff;*.patch", 0, 0},  // 16
    {"Conf", 17, "*.conf;.htaccess", 0, 0},  // 17
    {"Pascal", 18, "*.dpr;*.dpk;*.pas;*.dfm;*.inc;*.pp", 10, 0},  // 18
    {"Avenue", 19, "*.ave", 10, 0},  // 19
    {"Ada", 20, "*.ads;*.adb", 4, 0},  // 20
    {"Lisp", 21, "*.lsp;*.lisp", 10, 0},  // 21
    {"Ruby", 22, "*.rb;*.rbw", 10, 0},  // 22
    {"Eiffel", 23, "*.e", 6, 0},  // 23
    {"EiffelKW", 24, "*.e", 6, 0},  // 24
    {"TCL", 25, "*.tcl", 6, 0},  // 25
    {"NNCronTab", 26, "*.tab;*.spf", 0, 0},  // 26
    {"Bullant", 27, "*.ant", 0, 0},  // 27
    {"VB Script", 28, "*.vbs;*.dsm", 0, 0},  // 28
    {nullptr, 0, nullptr, 0, 0},  // 29 (empty)
    {nullptr, 0, nullptr, 0, 0},  // 30 (empty)
    {"Baan", 31, "*.bc;*.cln", 10, 0},  // 31
    {"Matlab", 32, "*.m;*.matlab", 0, 0},  // 32
    {"Scriptol", 33, "*.sol", 0, 0},  // 33
    {"Asm", 34, "*.asm", 0, 0},  // 34
    {"C/C++ nocase", 35, "", 0, 0},  // 35
    {"Fortran", 36, "*.f90;*.f95;*.f2k;*.f;*.for", 0, 0},  // 36
    {"Fortran 77", 37, "*.f;*.for", 0, 0},  // 37
    {"Cascade Style Sheet (CSS)", 38, "*.css", 0, 0},  // 38
    {"PovRay", 39, "*.pov;*.inc", 4, 0},  // 39
    {"Lout", 40, "*.lt", 8, 0},  // 40
    {"EScript", 41, "*.src;*.em", 0, 0},  // 41
    {"PostScript", 42, "*.ps", 11, 0},  // 42
    {"NSIS", 43, "*.nsi;*.nsh", 0, 0},  // 43
    {"MMixal", 44, "*.mms", 0, 0},  // 44
    {"CLW", 45, "", 0, 0},  // 45
    {"CLW nocase", 46, "", 0, 0},  // 46
    {"Lot", 47, "*.lot", 0, 0},  // 47
    {"YAML", 48, "*.yaml;*.yml", 0, 0},  // 48
    {"Tex", 49, "*.tex;*.sty;", 0, 0},  // 49
    {"Metapost", 50, "*.mp;*.mpx;", 0, 0},  // 50
    {"PowerBasic", 51, "", 0, 0},  // 51
    {"Forth", 52, "*.forth", 0, 0},  // 52
    {"Erlang", 53, "", 0, 0},  // 53
    {"Octave", 54, "*.m;*.octave", 0, 0},  // 54
    {"MSSQL", 55, "", 0, 0},  // 55
    {"Verilog", 56, "", 10, 0},  // 56
    {"KIX", 57, "*.kix", 0, 0},  // 57
    {"Gui3Cli", 58, "", 0, 0},  // 58
    {"Specman", 59, "*.e", 10, 0},  // 59
    {"AU3", 60, "*.au3", 0, 0},  // 60
    {"APDL", 61, "", 0, 0},  // 61
    {"BASH", 62, "*.sh;*.bsh;configure", 7, 0},  // 62
    {"ASN1", 63, "*.mib", 0, 0},  // 63
    {"VHDL", 64, "*.vhd;*.vhdl", 10, 0},  // 64
    {"Java", 3, "*.java;*.class", 0, 0},  // 65
    {"JavaScript", 3, "*.js", 0, 0},  // 66
    {"Resource", 3, "*.rc;*.rc2;*.dl", 0, 0},  // 67
    {"C#", 3, "*.cs", 0, 0},  // 68
    {"D", 3, "*.d", 0, 0},  // 69
    {"IDL", 3, "*.idl;*.odl", 0, 0},  // 70
    {"PL-SQL", 7, "*.spec;*.body;*.sps;*.spb;*.sf;*.sp", 0, 0},  // 71
    {"Squirrel", 3, "*.nut;*.sqs", 10, 0},  // 72
};
// clang-format on
const int kLanguageCount = int(sizeof(kLanguages) / sizeof(kLanguages[0]));

void SplitNameExt(const wxString& text, wxString* name, wxString* ext) {
  const int dot = text.Find('.', true);
  if (dot == wxNOT_FOUND) {
    *name = text;
    ext->clear();
  } else {
    *name = text.Left(dot);
    *ext = text.Mid(dot + 1);
  }
}

}  // namespace

bool wxSourceEditorLangs::Create() {
  UnRef();
  auto* data = new wxSourceEditorLangs_RefData;
  data->m_userFilePatterns.Add(wxString(), kLanguageCount);
  m_refData = data;
  return true;
}

int wxSourceEditorLangs::GetLanguageCount() const { return IsOk() ? kLanguageCount : 0; }

const SteLanguageRow* wxSourceEditorLangs::GetLanguage(int index) const {
  if (!IsOk() || index < 0 || index >= kLanguageCount || !kLanguages[index].name) return nullptr;
  return &kLanguages[index];
}

wxString wxSourceEditorLangs::GetName(int index) const {
  const SteLanguageRow* row = GetLanguage(index);
  return row ? wxString(row->name) : wxString();
}

int wxSourceEditorLangs::GetLexer(int index) const {
  const SteLanguageRow* row = GetLanguage(index);
  return row ? row->lexer : 0;
}

int wxSourceEditorLangs::GetBraceStyle(int index) const {
  const SteLanguageRow* row = GetLanguage(index);
  return row ? row->braceStyle : 0;
}

wxString wxSourceEditorLangs::GetFilePattern(int index, bool builtInOnly) const {
  const SteLanguageRow* row = GetLanguage(index);
  if (!row) return wxString();
  if (!builtInOnly && !Data()->m_userFilePatterns[index].empty())
    return Data()->m_userFilePatterns[index];
  return row->filePatterns;
}

void wxSourceEditorLangs::SetUserFilePattern(int index, const wxString& pattern) {
  if (GetLanguage(index)) Data()->m_userFilePatterns[index] = pattern;
}

int wxSourceEditorLangs::LanguageForFileName(const wxString& fileName) const {
  if (!IsOk()) return STE_LANG_TEXT;
  // The name alone: a dot in a folder name is no extension.
  wxString fileBase, fileExt;
  SplitNameExt(wxFileName(fileName).GetFullName().Lower(), &fileBase, &fileExt);
  int result = STE_LANG_TEXT;
  for (int i = 0; i < kLanguageCount; ++i) {
    const SteLanguageRow* row = GetLanguage(i);
    if (!row || (row->flags & 1)) continue;
    wxArrayString patterns = wxSplit(GetFilePattern(i).Lower(), ';', 0);
    for (const wxString& pattern : patterns) {
      if (pattern.empty()) continue;
      if (pattern == "*" || pattern == "*.*") {
        result = i;
        continue;
      }
      wxString base, ext;
      SplitNameExt(pattern, &base, &ext);
      if ((ext == "*" || ext == fileExt) && (base == "*" || base == fileBase)) return i;
    }
  }
  return result;
}

void wxSourceEditorLangs::ApplyToEditor(wxSourceEditor* editor) {
  if (!IsOk() || !editor) return;
  const SteLanguageRow* row = GetLanguage(editor->GetLanguageIndex());
  if (!row) return;
  if (editor->GetLexer() != row->lexer) editor->SetLexer(row->lexer);
  if (!editor->GetEditorStyles().IsOk()) return;
  // Styled up to the end of what shows; the control styles the rest as it
  // draws it, so a large file opens without lexing all of it first.
  const int lastShown =
      std::min(editor->GetLineCount(), editor->GetFirstVisibleLine() + editor->LinesOnScreen() + 1);
  editor->Colourise(0, editor->GetLineEndPosition(std::max(lastShown - 1, 0)));
}

wxSourceEditorLangs& wxSourceEditorLangs::GetDefaultLangs() {
  static wxSourceEditorLangs langs;
  if (!langs.IsOk()) langs.Create();
  return langs;
}
