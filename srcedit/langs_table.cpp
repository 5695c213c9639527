// The built-in language table: name, lexer, file patterns, brace style,
// flags, style map, number of keyword lists and, for a language whose
// lexer the toolkit lacks, why plain text stands in.
#include "srcedit/langs_table.h"

#include <wx/stc/stc.h>

// clang-format off
const SteLanguageRow kSteLanguageTable[STE_LANG__MAX] = {
    {nullptr, 0, nullptr, 0, 0, nullptr, 0, 0, nullptr},  // 0 (empty)
    {"Text", wxSTC_LEX_NULL, "*.txt;*.log;*.lst;*.doc;*.diz;*.nfo", 0, 0, kSteStylesText, 1, 0, nullptr},  // 1
    {"Python", wxSTC_LEX_PYTHON, "*.py;*.pyw", 10, 0, kSteStylesPython, 16, 1, nullptr},  // 2
    {"C/C++", wxSTC_LEX_CPP, "*.c;*.cc;*.cpp;*.cxx;*.h;*.hh;*.hpp;*.hxx;*.sma", 10, 0, kSteStylesCpp, 56, 3, nullptr},  // 3
    {"HTML", wxSTC_LEX_HTML, "*.html;*.htm;*.asp;*.shtml;*.htd;*.jsp;*.php3;*.phtml;*.php;*.htt;*.cfm;*.tpl;*.dtd;*.hta", 0, 0, kSteStylesHtml, 111, 6, nullptr},  // 4
    {"XML", wxSTC_LEX_XML, "*.vxml;*.xml;*.xaml;*.xsl;*.svg;*.xul;*.xsd;*.dtd;*.xslt;*.axl;*.xrc;*.rdf", 31, 0, kSteStylesHtml, 32, 0, nullptr},  // 5
    {"Perl", wxSTC_LEX_PERL, "*.pl;*.pm;*.cgi;*.pod", 10, 0, kSteStylesPerl, 45, 1, nullptr},  // 6
    {"SQL", wxSTC_LEX_SQL, "*.sql", 10, 0, kSteStylesSql, 24, 1, nullptr},  // 7
    {"Visual Basic", wxSTC_LEX_VB, "*.vb;*.bas;*.frm;*.cls;*.ctl;*.pag;*.dsr;*.dob", 0, 0, kSteStylesVisualBasic, 23, 1, nullptr},  // 8
    {"Properties", wxSTC_LEX_PROPERTIES, "*.properties;*.ini;*.inf;*.reg;*.url;*.cfg;*.cnf;*.aut", 0, 0, kSteStylesProperties, 6, 0, nullptr},  // 9
    {"ErrorList", wxSTC_LEX_ERRORLIST, "", 0, 0, kSteStylesErrorlist, 41, 0, nullptr},  // 10
    {"Makefile", wxSTC_LEX_MAKEFILE, "Makefile;makefile.*;configure.*;*.mak", 0, 0, kSteStylesMakefile, 7, 0, nullptr},  // 11
    {"Batch", wxSTC_LEX_BATCH, "*.bat;*.cmd;*.nt", 0, 0, kSteStylesBatch, 8, 1, nullptr},  // 12
    {"XCode", wxSTC_LEX_NULL, "", 0, 0, kSteStylesXcode, 1, 0,
     "The toolkit's styled-text control has no lexer for this id (13): shown as plain text"},  // 13
    {"LaTex", wxSTC_LEX_LATEX, "*.tex;*.sty;*.aux;*.toc;*.idx;", 0, 0, kSteStylesLatex, 13, 1, nullptr},  // 14
    {"Lua", wxSTC_LEX_LUA, "*.lua", 10, 0, kSteStylesLua, 21, 4, nullptr},  // 15
    {"Diff", wxSTC_LEX_DIFF, "*.diff;*.patch", 0, 0, kSteStylesDiff, 8, 0, nullptr},  // 16
    {"Conf", wxSTC_LEX_CONF, "*.conf;.htaccess", 0, 0, kSteStylesConf, 10, 2, nullptr},  // 17
    {"Pascal", wxSTC_LEX_PASCAL, "*.dpr;*.dpk;*.pas;*.dfm;*.inc;*.pp", 10, 0, kSteStylesPascal, 15, 1, nullptr},  // 18
    {"Avenue", wxSTC_LEX_AVE, "*.ave", 10, 0, kSteStylesAvenue, 15, 1, nullptr},  // 19
    {"Ada", wxSTC_LEX_ADA, "*.ads;*.adb", 4, 0, kSteStylesAda, 12, 1, nullptr},  // 20
    {"Lisp", wxSTC_LEX_LISP, "*.lsp;*.lisp", 10, 0, kSteStylesLisp, 12, 1, nullptr},  // 21
    {"Ruby", wxSTC_LEX_RUBY, "*.rb;*.rbw", 10, 0, kSteStylesRuby, 34, 1, nullptr},  // 22
    {"Eiffel", wxSTC_LEX_EIFFEL, "*.e", 6, 0, kSteStylesEiffel, 9, 1, nullptr},  // 23
    {"EiffelKW", wxSTC_LEX_EIFFELKW, "*.e", 6, 0, kSteStylesEiffel, 9, 1, nullptr},  // 24
    {"TCL", wxSTC_LEX_TCL, "*.tcl", 6, 0, kSteStylesTcl, 22, 1, nullptr},  // 25
    {"NNCronTab", wxSTC_LEX_NNCRONTAB, "*.tab;*.spf", 0, 0, kSteStylesNncrontab, 11, 3, nullptr},  // 26
    {"Bullant", wxSTC_LEX_BULLANT, "*.ant", 0, 0, kSteStylesBullant, 28, 1, nullptr},  // 27
    {"VB Script", wxSTC_LEX_VBSCRIPT, "*.vbs;*.dsm", 0, 0, kSteStylesVisualBasic, 23, 1, nullptr},  // 28
    {nullptr, 0, nullptr, 0, 0, nullptr, 0, 0, nullptr},  // 29 (empty)
    {nullptr, 0, nullptr, 0, 0, nullptr, 0, 0, nullptr},  // 30 (empty)
    {"Baan", wxSTC_LEX_BAAN, "*.bc;*.cln", 10, 0, kSteStylesBaan, 25, 0, nullptr},  // 31
    {"Matlab", wxSTC_LEX_MATLAB, "*.m;*.matlab", 0, 0, kSteStylesMatlab, 9, 1, nullptr},  // 32
    {"Scriptol", wxSTC_LEX_SCRIPTOL, "*.sol", 0, 0, kSteStylesScriptol, 16, 1, nullptr},  // 33
    {"Asm", wxSTC_LEX_ASM, "*.asm", 0, 0, kSteStylesAsm, 16, 5, nullptr},  // 34
    {"C/C++ nocase", wxSTC_LEX_CPPNOCASE, "", 0, 0, kSteStylesCpp, 56, 3, nullptr},  // 35
    {"Fortran", wxSTC_LEX_FORTRAN, "*.f90;*.f95;*.f2k;*.f;*.for", 0, 0, kSteStylesFortran, 15, 2, nullptr},  // 36
    {"Fortran 77", wxSTC_LEX_F77, "*.f;*.for", 0, 0, kSteStylesFortran, 15, 2, nullptr},  // 37
    {"Cascade Style Sheet (CSS)", wxSTC_LEX_CSS, "*.css", 0, 0, kSteStylesCascadeStyleSheet, 24, 2, nullptr},  // 38
    {"PovRay", wxSTC_LEX_POV, "*.pov;*.inc", 4, 0, kSteStylesPovray, 17, 5, nullptr},  // 39
    {"Lout", wxSTC_LEX_LOUT, "*.lt", 8, 0, kSteStylesLout, 11, 3, nullptr},  // 40
    {"EScript", wxSTC_LEX_ESCRIPT, "*.src;*.em", 0, 0, kSteStylesEscript, 12, 3, nullptr},  // 41
    {"PostScript", wxSTC_LEX_PS, "*.ps", 11, 0, kSteStylesPostscript, 16, 4, nullptr},  // 42
    {"NSIS", wxSTC_LEX_NSIS, "*.nsi;*.nsh", 0, 0, kSteStylesNsis, 19, 4, nullptr},  // 43
    {"MMixal", wxSTC_LEX_MMIXAL, "*.mms", 0, 0, kSteStylesMmixal, 18, 3, nullptr},  // 44
    {"CLW", wxSTC_LEX_CLW, "", 0, 0, kSteStylesClw, 17, 0, nullptr},  // 45
    {"CLW nocase", wxSTC_LEX_CLWNOCASE, "", 0, 0, kSteStylesClw, 17, 0, nullptr},  // 46
    {"Lot", wxSTC_LEX_LOT, "*.lot", 0, 0, kSteStylesLot, 7, 0, nullptr},  // 47
    {"YAML", wxSTC_LEX_YAML, "*.yaml;*.yml", 0, 0, kSteStylesYaml, 10, 1, nullptr},  // 48
    {"Tex", wxSTC_LEX_TEX, "*.tex;*.sty;", 0, 0, kSteStylesTex, 7, 0, nullptr},  // 49
    {"Metapost", wxSTC_LEX_METAPOST, "*.mp;*.mpx;", 0, 0, kSteStylesMetapost, 7, 1, nullptr},  // 50
    {"PowerBasic", wxSTC_LEX_POWERBASIC, "", 0, 0, kSteStylesVisualBasic, 23, 0, nullptr},  // 51
    {"Forth", wxSTC_LEX_FORTH, "*.forth", 0, 0, kSteStylesForth, 12, 3, nullptr},  // 52
    {"Erlang", wxSTC_LEX_ERLANG, "", 0, 0, kSteStylesErlang, 26, 1, nullptr},  // 53
    {"Octave", wxSTC_LEX_OCTAVE, "*.m;*.octave", 0, 0, kSteStylesMatlab, 9, 1, nullptr},  // 54
    {"MSSQL", wxSTC_LEX_MSSQL, "", 0, 0, kSteStylesMssql, 17, 0, nullptr},  // 55
    {"Verilog", wxSTC_LEX_VERILOG, "", 10, 0, kSteStylesVerilog, 19, 3, nullptr},  // 56
    {"KIX", wxSTC_LEX_KIX, "*.kix", 0, 0, kSteStylesKix, 12, 3, nullptr},  // 57
    {"Gui3Cli", wxSTC_LEX_GUI4CLI, "", 0, 0, kSteStylesGui3Cli, 10, 0, nullptr},  // 58
    {"Specman", wxSTC_LEX_SPECMAN, "*.e", 10, 0, kSteStylesSpecman, 16, 3, nullptr},  // 59
    {"AU3", wxSTC_LEX_AU3, "*.au3", 0, 0, kSteStylesAu3, 16, 4, nullptr},  // 60
    {"APDL", wxSTC_LEX_APDL, "", 0, 0, kSteStylesApdl, 13, 0, nullptr},  // 61
    {"BASH", wxSTC_LEX_BASH, "*.sh;*.bsh;configure", 7, 0, kSteStylesBash, 14, 1, nullptr},  // 62
    {"ASN1", wxSTC_LEX_ASN1, "*.mib", 0, 0, kSteStylesAsn1, 11, 4, nullptr},  // 63
    {"VHDL", wxSTC_LEX_VHDL, "*.vhd;*.vhdl", 10, 0, kSteStylesVhdl, 16, 6, nullptr},  // 64
    {"Java", wxSTC_LEX_CPP, "*.java;*.class", 0, 0, kSteStylesCpp, 56, 1, nullptr},  // 65
    {"JavaScript", wxSTC_LEX_CPP, "*.js", 0, 0, kSteStylesCpp, 56, 1, nullptr},  // 66
    {"Resource", wxSTC_LEX_CPP, "*.rc;*.rc2;*.dl", 0, 0, kSteStylesCpp, 56, 1, nullptr},  // 67
    {"C#", wxSTC_LEX_CPP, "*.cs", 0, 0, kSteStylesCpp, 56, 1, nullptr},  // 68
    {"D", wxSTC_LEX_CPP, "*.d", 0, 0, kSteStylesCpp, 56, 1, nullptr},  // 69
    {"IDL", wxSTC_LEX_CPP, "*.idl;*.odl", 0, 0, kSteStylesCpp, 56, 1, nullptr},  // 70
    {"PL-SQL", wxSTC_LEX_SQL, "*.spec;*.body;*.sps;*.spb;*.sf;*.sp", 0, 0, kSteStylesSql, 24, 1, nullptr},  // 71
    {"Squirrel", wxSTC_LEX_CPP, "*.nut;*.sqs", 10, 0, kSteStylesCpp, 56, 1, nullptr},  // 72
};
// clang-format on
