#include "core/filters.h"

#include "core/messages.h"
#include "helpers/filechooser.h"

namespace {

struct FilterRow {
  const wchar_t* extension;
  unsigned message;
};

const FilterRow kFilters[FILE_FILTER_COUNT] = {
    {L"*", 135},   {L"img", 150},  {L"iso", 151}, {L"txt", 136}, {L"txt", 137},
    {L"xml", 138}, {L"html", 139}, {L"ico", 144}, {L"svg", 148}, {L"reg", 141},
    {L"ini", 142}, {L"dbf", 153},  {L"csv", 154}, {L"mdb", 155}, {L"msg", 157},
    {L"xrc", 158}, {L"exe", 143},  {L"*", 149},   {L"wmf", 145}, {L"emf", 146},
};

}  // namespace

int GetFileFilterIndex(const wxString& extension) {
  wxString wanted = extension;
  if (wanted.StartsWith(".")) wanted.erase(0, 1);
  for (int i = 0; i < FILE_FILTER_COUNT; ++i)
    if (wanted.CmpNoCase(kFilters[i].extension) == 0) return i;
  return -1;
}

wxString GetFileFilter(int index, const wxString* argument) {
  if (index < 0 || index >= FILE_FILTER_COUNT || index == 13) return wxString();
  const FilterRow& row = kFilters[index];
  wxString filter = GetMessageText(row.message, true);
  const wxString extension = row.extension;
  if (!extension.empty() && extension != "*") filter << " (" << extension << ")";
  // "*" and not "*.*" for every file: GTK's dialogs match "*.*" literally
  // and would hide names without a dot (Makefile, README).
  filter << "|" << FilterPatternFor(extension);
  // The description is a translated text: its "%s" is replaced as text, so
  // that a stray "%" in a translation cannot break the filter.
  if (argument) filter.Replace("%s", *argument, false);
  return filter;
}
