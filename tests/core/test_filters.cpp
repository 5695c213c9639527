// The file-type filter table.
#include <gtest/gtest.h>

#include <wx/filefn.h>

#include "core/filters.h"

namespace {

// Checks the table in both directions: from an extension to a filter index, and from an index to
// the "description|pattern" text. One leading dot and the letter case do not matter, so ".XML"
// gives 5, while "..xml" and an empty extension give -1. Two filters use txt, and the lookup
// returns the first, 3.
TEST(Filters, IndexByExtension) {
  const struct {
    const char* extension;
    int index;
  } cases[] = {{".XML", 5}, {"mdb", 13},  {"png", -1}, {"*", 0},     {"txt", 3},
               {"TXT", 3},  {".emf", 19}, {"", -1},    {"..xml", -1}};
  for (const auto& c : cases) EXPECT_EQ(GetFileFilterIndex(c.extension), c.index) << c.extension;
}

// Only filter 17 has a place for the argument: null leaves the %s standing, and "100%" goes in
// literally. Filter 13 and indexes outside the table give an empty text.
TEST(Filters, FilterTexts) {
  const wxString zip = "ZIP", percent = "100%";
  const struct {
    int index;
    const wxString* argument;
    const char* filter;
  } cases[] = {
      {0, nullptr, "All Files|*"},
      {3, nullptr, "Text Files (txt)|*.txt"},
      {4, nullptr, "Hex Text Files (txt)|*.txt"},
      {19, nullptr, "Enhanced Windows Metafiles (emf)|*.emf"},
      {17, nullptr, "%s Archive Files|*"},
      {17, &zip, "ZIP Archive Files|*"},
      {17, &percent, "100% Archive Files|*"},
      {5, &zip, "XML Files (xml)|*.xml"},
      {13, nullptr, ""},
      {13, &zip, ""},
      {-1, nullptr, ""},
      {20, &zip, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(GetFileFilter(c.index, c.argument), c.filter) << c.index;
}

// The file dialogs match a filter's pattern as a glob: "every file" must
// match names without a dot.
TEST(Filters, AllFilesPatternMatchesNamesWithoutADot) {
  for (int index : {0, 17}) {
    const wxString pattern = GetFileFilter(index).AfterLast('|');
    for (const char* name : {"Makefile", "README", "a.b", ".hidden"})
      EXPECT_TRUE(wxMatchWild(pattern, name, false)) << index << " " << name;
  }
}

}  // namespace
