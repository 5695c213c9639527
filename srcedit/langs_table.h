// The built-in language table and its style maps, shared by the files that
// hold them (langs_table.cpp, langs_styles_*.cpp) and langs.cpp.
#pragma once

#include "srcedit/langs.h"

// A const array at namespace scope is local to its file unless an extern declaration precedes it,
// so a file that defines one of these maps has to include this header first. The bound repeats the
// number of entries, and a definition with another count does not compile. The same count stands
// as the seventh value of the language's row in kSteLanguageTable (1 for Text, 16 for Python),
// where no compiler check ties it to the map, so change both together.
extern const SteLanguageStyle kSteStylesText[1];
extern const SteLanguageStyle kSteStylesPython[16];
// Nine rows share these 56 entries, among them Java, JavaScript, C# and Squirrel, so an edit made
// for C/C++ shows in those languages too.
extern const SteLanguageStyle kSteStylesCpp[56];
// Two rows use this map at different lengths: HTML counts all 111 entries, XML only 32. An entry
// inserted among the first 32 shifts the styles of both.
extern const SteLanguageStyle kSteStylesHtml[111];
extern const SteLanguageStyle kSteStylesPerl[45];
extern const SteLanguageStyle kSteStylesSql[24];
extern const SteLanguageStyle kSteStylesVisualBasic[23];
extern const SteLanguageStyle kSteStylesProperties[6];
extern const SteLanguageStyle kSteStylesErrorlist[41];
extern const SteLanguageStyle kSteStylesMakefile[7];
extern const SteLanguageStyle kSteStylesBatch[8];
// The XCode row pairs this single entry with wxSTC_LEX_NULL.
extern const SteLanguageStyle kSteStylesXcode[1];
extern const SteLanguageStyle kSteStylesLatex[13];
extern const SteLanguageStyle kSteStylesLua[21];
extern const SteLanguageStyle kSteStylesDiff[8];
extern const SteLanguageStyle kSteStylesConf[10];
extern const SteLanguageStyle kSteStylesPascal[15];
extern const SteLanguageStyle kSteStylesAvenue[15];
extern const SteLanguageStyle kSteStylesAda[12];
extern const SteLanguageStyle kSteStylesLisp[12];
extern const SteLanguageStyle kSteStylesRuby[34];
extern const SteLanguageStyle kSteStylesEiffel[9];
extern const SteLanguageStyle kSteStylesTcl[22];
extern const SteLanguageStyle kSteStylesNncrontab[11];
extern const SteLanguageStyle kSteStylesBullant[28];
extern const SteLanguageStyle kSteStylesBaan[25];
extern const SteLanguageStyle kSteStylesMatlab[9];
extern const SteLanguageStyle kSteStylesScriptol[16];
extern const SteLanguageStyle kSteStylesAsm[16];
extern const SteLanguageStyle kSteStylesFortran[15];
extern const SteLanguageStyle kSteStylesCascadeStyleSheet[24];
extern const SteLanguageStyle kSteStylesPovray[17];
extern const SteLanguageStyle kSteStylesLout[11];
extern const SteLanguageStyle kSteStylesEscript[12];
extern const SteLanguageStyle kSteStylesPostscript[16];
extern const SteLanguageStyle kSteStylesNsis[19];
extern const SteLanguageStyle kSteStylesMmixal[18];
extern const SteLanguageStyle kSteStylesClw[17];
extern const SteLanguageStyle kSteStylesLot[7];
extern const SteLanguageStyle kSteStylesYaml[10];
extern const SteLanguageStyle kSteStylesTex[7];
extern const SteLanguageStyle kSteStylesMetapost[7];
extern const SteLanguageStyle kSteStylesForth[12];
extern const SteLanguageStyle kSteStylesErlang[26];
extern const SteLanguageStyle kSteStylesMssql[17];
extern const SteLanguageStyle kSteStylesVerilog[19];
extern const SteLanguageStyle kSteStylesKix[12];
extern const SteLanguageStyle kSteStylesGui3Cli[10];
extern const SteLanguageStyle kSteStylesSpecman[16];
extern const SteLanguageStyle kSteStylesAu3[16];
extern const SteLanguageStyle kSteStylesApdl[13];
extern const SteLanguageStyle kSteStylesBash[14];
extern const SteLanguageStyle kSteStylesAsn1[11];
extern const SteLanguageStyle kSteStylesVhdl[16];

// Slots 0, 29 and 30 hold no language.
extern const SteLanguageRow kSteLanguageTable[STE_LANG__MAX];
