// The table of the stored options: one row per setting, naming its group,
// its entry, the record's member that holds it and its default. Loading and
// saving walk the rows in the table's order (a new settings file gets its
// entries in that order), a fresh record takes the rows' defaults, and the
// settings pages bind their controls to rows. A new setting is a member of
// the record, its entry's name in configkeys.h, and one row.
//
// Settings whose stored form is more than one entry of a kind (colour sets,
// fonts, lists, passwords, the first-run mark, ...) are rows of their own
// kind, read and written by the functions the row names.
#pragma once

#include <cstddef>

#include <wx/string.h>

#include "core/options.h"

class wxConfigBase;
struct OptionsModuleState;

enum OptionKind {
  OPTION_INT,      // a number, written as a number
  OPTION_SWITCH,   // a number read as it is and written as 1 or 0
  OPTION_TEXT,     // a text, cut to the host's path limit when read
  OPTION_SPECIAL,  // only the row's own functions read and write it
};

// A group at the root ("parent") or below one ("parent/child"); -1 for
// none (parent -1: the root itself).
struct OptionGroup {
  int parent = -1;
  int child = -1;
  wxString Path() const;  // absolute: "/", "/parent", "/parent/child"
  bool operator==(const OptionGroup& other) const {
    return parent == other.parent && child == other.child;
  }
};

struct OptionRow;
using OptionLoadFunction = void (*)(const OptionRow&, wxConfigBase*, COptions&,
                                    OptionsModuleState&);
using OptionSaveFunction = void (*)(const OptionRow&, wxConfigBase*, const COptions&,
                                    const OptionsModuleState&);

struct OptionRow {
  OptionGroup group;
  int key;  // the entry's CFG_KEY_ position; -1 for a special row without one
  OptionKind kind;
  int* (*number)(COptions&);     // OPTION_INT, OPTION_SWITCH
  wxString* (*text)(COptions&);  // OPTION_TEXT (and special rows that hold a text)
  int numberDefault;
  const wchar_t* textDefault;  // null: the record's own code sets it
  // A named exception: the row's own read or write in place of its kind's
  // (null: the kind's).
  OptionLoadFunction load;
  OptionSaveFunction save;

  wxString Name() const;  // the entry's name
  int Number(const COptions& options) const;
  const wxString& Text(const COptions& options) const;
};

// The rows in store order.
const OptionRow* OptionRows(size_t* count);
// The row of an entry; group.child tells apart the rows of entries that
// several groups share (the tools' "Enable", "Path", "Parm"). Null when
// there is none.
const OptionRow* FindOptionRow(int key, int child = -1);
// Sets every member that a row holds to the row's default.
void ApplyOptionDefaults(COptions& options);

// Reads and writes one row in the group the configuration is in.
void LoadOptionRow(const OptionRow& row, wxConfigBase* config, COptions& options,
                   OptionsModuleState& state);
void SaveOptionRow(const OptionRow& row, wxConfigBase* config, const COptions& options,
                   const OptionsModuleState& state);
