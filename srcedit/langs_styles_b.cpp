// The style maps of the language table, languages 31 to 72: per language, each control
// style its lexer emits with the component style that draws it. The entries
// after a language's own (the lexer's newer styles, and for the C-family
// lexer the inactive code of #if branches, control style + 64) keep every
// style the bundled lexer writes out of the default look.
#include "srcedit/langs_table.h"

// clang-format off

// Baan
const SteLanguageStyle kSteStylesBaan[25] = {
    {0, 0, "Default"},
    {7, 1, "Comment"},
    {8, 2, "Doc comment"},
    {22, 3, "Number"},
    {1, 4, "Keyword"},
    {13, 5, "String"},
    {27, 6, "Preprocessor"},
    {17, 7, "Operator"},
    {20, 8, "Identifier"},
    {14, 9, "Unclosed string"},
    {2, 10, "Keywords 2"},
    {3, 11, "Keywords 3"},
    {4, 12, "Keywords 4"},
    {5, 13, "Keywords 5"},
    {6, 14, "Keywords 6"},
    {1, 15, "Keywords 7"},
    {1, 16, "Keywords 8"},
    {1, 17, "Keywords 9"},
    {0, 18, "Tabledef"},
    {0, 19, "Tablesql"},
    {0, 20, "Function"},
    {0, 21, "Domdef"},
    {0, 22, "Funcdef"},
    {0, 23, "Objectdef"},
    {0, 24, "Definedef"},
};

// Matlab
const SteLanguageStyle kSteStylesMatlab[9] = {
    {0, 0, "Default"},
    {7, 1, "Comment"},
    {27, 2, "Command"},
    {22, 3, "Number"},
    {1, 4, "Keyword"},
    {13, 5, "String"},
    {17, 6, "Operator"},
    {20, 7, "Identifier"},
    {13, 8, "Double-quoted string"},
};

// Scriptol
const SteLanguageStyle kSteStylesScriptol[16] = {
    {0, 0, "Default"},
    {0, 1, "White"},
    {9, 2, "Line comment"},
    {9, 3, "Persistent"},
    {9, 4, "Cstyle"},
    {8, 5, "Block comment"},
    {22, 6, "Number"},
    {13, 7, "String"},
    {11, 8, "Character"},
    {14, 9, "Unclosed string"},
    {1, 10, "Keyword"},
    {17, 11, "Operator"},
    {20, 12, "Identifier"},
    {22, 13, "Triple quotes"},
    {21, 14, "Class name definition"},
    {27, 15, "Preprocessor"},
};

// Asm
const SteLanguageStyle kSteStylesAsm[16] = {
    {0, 0, "Default"},
    {7, 1, "Comment"},
    {22, 2, "Number"},
    {13, 3, "String"},
    {17, 4, "Operator"},
    {20, 5, "Identifier"},
    {1, 6, "CPU instruction"},
    {2, 7, "Math instruction"},
    {3, 8, "Register"},
    {4, 9, "Directive"},
    {5, 10, "Directive operand"},
    {8, 11, "Block comment"},
    {11, 12, "Character"},
    {14, 13, "Unclosed string"},
    {0, 14, "Extended instruction"},
    {7, 15, "Comment directive"},
};

// Fortran
const SteLanguageStyle kSteStylesFortran[15] = {
    {0, 0, "Default"},
    {7, 1, "Comment"},
    {22, 2, "Number"},
    {13, 3, "String 1"},
    {13, 4, "String 2"},
    {14, 5, "Unclosed string"},
    {17, 6, "Operator"},
    {20, 7, "Identifier"},
    {1, 8, "Keyword"},
    {2, 9, "Keywords 2"},
    {3, 10, "Keywords 3"},
    {27, 11, "Preprocessor"},
    {17, 12, "Operator 2"},
    {21, 13, "Label"},
    {0, 14, "Continuation"},
};

// Cascade Style Sheet (CSS)
const SteLanguageStyle kSteStylesCascadeStyleSheet[24] = {
    {0, 0, "Default"},
    {1, 1, "Tag"},
    {19, 2, "Class"},
    {2, 3, "Pseudo-class"},
    {29, 4, "Unknown pseudoclass"},
    {17, 5, "Operator"},
    {20, 6, "Identifier"},
    {29, 7, "Unknown identifier"},
    {26, 8, "Value"},
    {7, 9, "Comment"},
    {25, 10, "Id"},
    {0, 11, "Important"},
    {0, 12, "Directive"},
    {13, 13, "Double quoted string"},
    {11, 14, "Single quoted string"},
    {20, 15, "Identifier 2"},
    {0, 16, "Attribute"},
    {20, 17, "Identifier 3"},
    {0, 18, "Pseudo-element"},
    {20, 19, "Extended identifier"},
    {0, 20, "Extended pseudoclass"},
    {0, 21, "Extended pseudoelement"},
    {0, 22, "Media"},
    {0, 23, "Variable"},
};

// PovRay
const SteLanguageStyle kSteStylesPovray[17] = {
    {0, 0, "Default"},
    {7, 1, "Comment"},
    {9, 2, "Line comment"},
    {22, 3, "Number"},
    {17, 4, "Operator"},
    {20, 5, "Identifier"},
    {13, 6, "String"},
    {14, 7, "Unclosed string"},
    {1, 8, "Directive"},
    {29, 9, "Bad directive"},
    {2, 10, "Keywords 2"},
    {3, 11, "Keywords 3"},
    {4, 12, "Keywords 4"},
    {5, 13, "Keywords 5"},
    {6, 14, "Keywords 6"},
    {6, 15, "Keywords 7"},
    {6, 16, "Keywords 8"},
};

// Lout
const SteLanguageStyle kSteStylesLout[11] = {
    {0, 0, "Default"},
    {7, 1, "Comment"},
    {22, 2, "Number"},
    {1, 3, "Keyword"},
    {2, 4, "Keywords 2"},
    {3, 5, "Keywords 3"},
    {4, 6, "Keywords 4"},
    {13, 7, "String"},
    {17, 8, "Operator"},
    {20, 9, "Identifier"},
    {14, 10, "Unclosed string"},
};

// EScript
const SteLanguageStyle kSteStylesEscript[12] = {
    {0, 0, "Default"},
    {7, 1, "Comment"},
    {9, 2, "Line comment"},
    {8, 3, "Doc comment"},
    {22, 4, "Number"},
    {1, 5, "Keyword"},
    {13, 6, "String"},
    {17, 7, "Operator"},
    {20, 8, "Identifier"},
    {18, 9, "Brace"},
    {2, 10, "Keywords 2"},
    {3, 11, "Keywords 3"},
};

// PostScript
const SteLanguageStyle kSteStylesPostscript[16] = {
    {0, 0, "Default"},
    {9, 1, "Comment"},
    {8, 2, "Dsc comment"},
    {8, 3, "Dsc value"},
    {22, 4, "Number"},
    {0, 5, "Name"},
    {1, 6, "Keyword"},
    {21, 7, "Literal"},
    {27, 8, "Immeval"},
    {2, 9, "Paren array"},
    {18, 10, "Paren dict"},
    {17, 11, "Paren proc"},
    {13, 12, "Text"},
    {22, 13, "Hexstring"},
    {22, 14, "Base-85 string"},
    {29, 15, "Badstring char"},
};

// NSIS
const SteLanguageStyle kSteStylesNsis[19] = {
    {0, 0, "Default"},
    {7, 1, "Comment"},
    {13, 2, "String dq"},
    {13, 3, "String lq"},
    {13, 4, "String rq"},
    {1, 5, "Function"},
    {26, 6, "Variable"},
    {3, 7, "Label"},
    {4, 8, "User defined"},
    {0, 9, "Section definition"},
    {0, 10, "Subsection definition"},
    {0, 11, "If-defined definition"},
    {27, 12, "Macrodef"},
    {2, 13, "String var"},
    {22, 14, "Number"},
    {0, 15, "Section group"},
    {0, 16, "PageEx"},
    {0, 17, "Function definition"},
    {7, 18, "Comment box"},
};

// MMixal
const SteLanguageStyle kSteStylesMmixal[18] = {
    {0, 0, "Leadws"},
    {7, 1, "Comment"},
    {21, 2, "Label"},
    {1, 3, "Opcode"},
    {0, 4, "Opcode pre"},
    {0, 5, "Opcode valid"},
    {0, 6, "Opcode unknown"},
    {0, 7, "Opcode post"},
    {17, 8, "Operands"},
    {22, 9, "Number"},
    {0, 10, "Ref"},
    {11, 11, "Char"},
    {13, 12, "String"},
    {22, 13, "Register"},
    {22, 14, "Hex"},
    {17, 15, "Operator"},
    {0, 16, "Symbol"},
    {0, 17, "Include"},
};

// CLW
const SteLanguageStyle kSteStylesClw[17] = {
    {0, 0, "Default"},
    {21, 1, "Label"},
    {7, 2, "Comment"},
    {13, 3, "String"},
    {20, 4, "User identifier"},
    {0, 5, "Integer constant"},
    {0, 6, "Real constant"},
    {13, 7, "Picture string"},
    {1, 8, "Keyword"},
    {0, 9, "Compiler directive"},
    {0, 11, "Builtin procedures function"},
    {0, 12, "Structure data type"},
    {0, 13, "Attribute"},
    {0, 14, "Standard equate"},
    {29, 15, "Error"},
    {0, 10, "Runtime expressions"},
    {0, 16, "Deprecated"},
};

// Lot
const SteLanguageStyle kSteStylesLot[7] = {
    {0, 0, "Default"},
    {0, 1, "Header"},
    {0, 2, "Break"},
    {0, 3, "Set"},
    {0, 4, "Pass"},
    {0, 5, "Fail"},
    {0, 6, "Abort"},
};

// YAML
const SteLanguageStyle kSteStylesYaml[10] = {
    {0, 0, "Default"},
    {0, 1, "Comment"},
    {0, 2, "Identifier"},
    {0, 3, "Keyword"},
    {0, 4, "Number"},
    {0, 5, "Reference"},
    {0, 6, "Document"},
    {0, 7, "Text"},
    {0, 8, "Error"},
    {17, 9, "Operator"},
};

// Tex
const SteLanguageStyle kSteStylesTex[7] = {
    {0, 0, "Default"},
    {21, 1, "Special"},
    {0, 2, "Group"},
    {17, 3, "Symbol"},
    {19, 4, "Command"},
    {0, 5, "Text"},
    {0, 6, "Extra"},
};

// Metapost
const SteLanguageStyle kSteStylesMetapost[7] = {
    {0, 0, "Default"},
    {0, 1, "Special"},
    {0, 2, "Group"},
    {17, 3, "Symbol"},
    {19, 4, "Command"},
    {0, 5, "Text"},
    {0, 6, "Extra"},
};

// Forth
const SteLanguageStyle kSteStylesForth[12] = {
    {0, 0, "Default"},
    {7, 1, "Comment"},
    {9, 2, "Comment ml"},
    {20, 3, "Identifier"},
    {19, 4, "Control"},
    {1, 5, "Keyword"},
    {2, 6, "Definition keyword"},
    {3, 7, "Prekeywords 1"},
    {4, 8, "Prekeywords 2"},
    {22, 9, "Number"},
    {13, 10, "String"},
    {21, 11, "Locale"},
};

// Erlang
const SteLanguageStyle kSteStylesErlang[26] = {
    {0, 0, "Default"},
    {7, 1, "Comment"},
    {21, 2, "Variable"},
    {22, 3, "Number"},
    {1, 4, "Keyword"},
    {13, 5, "String"},
    {17, 6, "Operator"},
    {0, 7, "Atom"},
    {0, 8, "Function name"},
    {11, 9, "Character"},
    {28, 10, "Macro"},
    {21, 11, "Record"},
    {15, 12, "Preprocessor"},
    {21, 13, "Node name"},
    {30, 31, "Unknown"},
    {7, 14, "Comment function"},
    {7, 15, "Comment module"},
    {7, 16, "Comment doc"},
    {7, 17, "Comment doc macro"},
    {0, 18, "Atom quoted"},
    {0, 19, "Macro quoted"},
    {0, 20, "Record quoted"},
    {0, 21, "Node name quoted"},
    {0, 22, "Bifs"},
    {0, 23, "Modules"},
    {0, 24, "Modules att"},
};

// MSSQL
const SteLanguageStyle kSteStylesMssql[17] = {
    {0, 0, "Default"},
    {0, 1, "Comment"},
    {0, 2, "Line comment"},
    {0, 3, "Number"},
    {0, 4, "String"},
    {0, 5, "Operator"},
    {0, 6, "Identifier"},
    {0, 7, "Variable"},
    {0, 8, "Column name"},
    {0, 9, "Statement"},
    {0, 10, "Datatype"},
    {0, 11, "Systable"},
    {0, 12, "Global variable"},
    {0, 13, "Function"},
    {0, 14, "Stored procedure"},
    {0, 15, "Default pref datatype"},
    {0, 16, "Column name 2"},
};

// Verilog
const SteLanguageStyle kSteStylesVerilog[19] = {
    {0, 0, "Default"},
    {0, 1, "Comment"},
    {0, 2, "Line comment"},
    {0, 3, "Line comment bang"},
    {0, 4, "Number"},
    {0, 5, "Keyword"},
    {0, 6, "String"},
    {0, 7, "Keywords 2"},
    {0, 8, "Keywords 3"},
    {0, 9, "Preprocessor"},
    {0, 10, "Operator"},
    {0, 11, "Identifier"},
    {0, 12, "Unclosed string"},
    {0, 19, "User"},
    {7, 20, "Comment keyword"},
    {0, 21, "Input"},
    {0, 22, "Output"},
    {0, 23, "Inout"},
    {0, 24, "Port connect"},
};

// KIX
const SteLanguageStyle kSteStylesKix[12] = {
    {0, 0, "Default"},
    {0, 1, "Comment"},
    {0, 2, "String 1"},
    {0, 3, "String 2"},
    {0, 4, "Number"},
    {0, 5, "Var"},
    {0, 6, "Macro"},
    {0, 7, "Keyword"},
    {0, 8, "Functions"},
    {0, 9, "Operator"},
    {0, 31, "Identifier"},
    {7, 10, "Comment stream"},
};

// Gui3Cli
const SteLanguageStyle kSteStylesGui3Cli[10] = {
    {0, 0, "Default"},
    {0, 1, "Line comment"},
    {0, 2, "Block comment"},
    {0, 3, "Global"},
    {0, 4, "Event"},
    {0, 5, "Attribute"},
    {0, 6, "Control"},
    {0, 7, "Command"},
    {0, 8, "String"},
    {0, 9, "Operator"},
};

// Specman
const SteLanguageStyle kSteStylesSpecman[16] = {
    {0, 0, "Default"},
    {0, 1, "Code"},
    {0, 2, "Line comment"},
    {0, 3, "Line comment bang"},
    {0, 4, "Number"},
    {0, 5, "Keyword"},
    {0, 6, "String"},
    {0, 7, "Keywords 2"},
    {0, 8, "Keywords 3"},
    {0, 9, "Preprocessor"},
    {0, 10, "Operator"},
    {0, 11, "Identifier"},
    {0, 12, "Unclosed string"},
    {24, 13, "Regular expression tag"},
    {0, 14, "Signal"},
    {0, 19, "User"},
};

// AU3
const SteLanguageStyle kSteStylesAu3[16] = {
    {0, 0, "Default"},
    {0, 1, "Comment"},
    {0, 2, "Block comment"},
    {0, 3, "Number"},
    {0, 4, "Function"},
    {0, 5, "Keyword"},
    {0, 6, "Macro"},
    {0, 7, "String"},
    {0, 8, "Operator"},
    {0, 9, "Variable"},
    {0, 10, "Sent"},
    {0, 11, "Preprocessor"},
    {0, 12, "Special"},
    {0, 13, "Expand"},
    {0, 14, "COM object"},
    {0, 15, "User function"},
};

// APDL
const SteLanguageStyle kSteStylesApdl[13] = {
    {0, 0, "Default"},
    {0, 1, "Comment"},
    {0, 2, "Block comment"},
    {0, 3, "Number"},
    {0, 4, "String"},
    {0, 5, "Operator"},
    {0, 6, "Keyword"},
    {0, 7, "Processor"},
    {0, 8, "Command"},
    {0, 9, "Slash command"},
    {0, 10, "Star command"},
    {0, 11, "Argument"},
    {0, 12, "Function"},
};

// BASH
const SteLanguageStyle kSteStylesBash[14] = {
    {0, 0, "Default"},
    {29, 1, "Error"},
    {9, 2, "Line comment"},
    {22, 3, "Number"},
    {1, 4, "Keyword"},
    {13, 5, "String"},
    {11, 6, "Character"},
    {17, 7, "Operator"},
    {20, 8, "Identifier"},
    {26, 9, "Scalar"},
    {23, 10, "Parameter"},
    {18, 11, "Backticks"},
    {27, 12, "Here delim"},
    {27, 13, "Here q"},
};

// ASN1
const SteLanguageStyle kSteStylesAsn1[11] = {
    {0, 0, "Default"},
    {7, 1, "Comment"},
    {20, 2, "Identifier"},
    {13, 3, "String"},
    {0, 4, "Oid"},
    {22, 5, "Scalar"},
    {1, 6, "Keyword"},
    {0, 7, "Attribute"},
    {0, 8, "Descriptor"},
    {0, 9, "Type"},
    {17, 10, "Operator"},
};

// VHDL
const SteLanguageStyle kSteStylesVhdl[16] = {
    {0, 0, "Default"},
    {0, 1, "Comment"},
    {0, 2, "Line comment bang"},
    {0, 3, "Number"},
    {0, 4, "String"},
    {0, 5, "Operator"},
    {0, 6, "Identifier"},
    {0, 7, "Unclosed string"},
    {0, 8, "Keyword"},
    {0, 9, "Standard operator"},
    {0, 10, "Attribute"},
    {0, 11, "Standard function"},
    {0, 12, "Standard package"},
    {0, 13, "Stdtype"},
    {0, 14, "User keyword"},
    {7, 15, "Block comment"},
};
// clang-format on
