// A folder's contents written out as a listing, without any program to run:
// as an indented text tree or as an XML document. Folders come before files,
// each group in name order; links to folders are listed but not followed,
// so a loop of links cannot make the listing endless.
#pragma once

#include <wx/string.h>

enum {
  DIR_LISTING_RECURSIVE = 1,  // the folders' contents too, level by level
  DIR_LISTING_FILES = 2,      // files as well as folders
  DIR_LISTING_TIMES = 4,      // each entry's modification time
};

// The listing of the folder; false when the folder cannot be read (the
// listing then says nothing). Text form: the folder's path on the first
// line, then one line per entry indented two blanks per level, folders
// ending in "/", files with their size, a time after a tab; control
// characters of a name are shown as "?" so that every entry stays one line.
// XML form: a "folder" root with the path, "folder" and "file" elements
// with "name", "size" and "time" attributes, all escaped by the writer.
bool MakeDirectoryListing(const wxString& folder, int flags, bool xml, wxString* listing);
