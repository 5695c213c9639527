// The user menu's entries and where they are kept: the settings' own menu
// (group "Usermenu": "Index" and one letter per entry) and user-menu files
// (XML: a root "usermenu" with "version" and "selection", one "menu"
// element per entry). Every text reads back as it was written, "|", "&",
// quotes and "<" included.
#pragma once

#include <vector>

#include <wx/arrstr.h>
#include <wx/string.h>

class wxConfigBase;
class wxXmlNode;

struct UserMenuItem {
  wxString name;    // the title shown; may be empty (the file is shown then)
  wxString file;    // the program, or another user-menu file
  wxString folder;  // the work folder; may be empty
  wxString parm;    // the parameters, with the "<folder>" and "<selection>" placeholders
};
typedef std::vector<UserMenuItem> UserMenuArray;

// The default name of a user-menu file.
extern const char kUserMenuFileName[];

// One entry of the settings' list: the four texts in one value, "|"
// between them; a text holding "|" (or an empty one) makes the escaped form
// of the helper library's string lists (a leading "|", "\" before a "|" or
// "\" inside a text), so nothing splits in the wrong place. Plain joins
// ("name|file|folder|parm") read as before.
wxString JoinUserMenuEntry(const UserMenuItem& item);
UserMenuItem SplitUserMenuEntry(const wxString& value);
// The four texts in order: name, file, folder, parameters.
wxArrayString UserMenuFields(const UserMenuItem& item);

// The settings' user menu. Loading appends nothing when the group is absent
// and leaves *selection alone then; saving replaces the whole group, so
// removed entries leave nothing behind.
bool LoadUserMenu(wxConfigBase* config, UserMenuArray& items, int* selection);
bool SaveUserMenu(wxConfigBase* config, const UserMenuArray& items, int selection);

// A "menu" element: its attributes "name", "file", "folder" and "parm"
// (missing ones are empty). Writing leaves out empty texts.
void ReadUserMenuItem(const wxXmlNode* node, UserMenuItem& item);
void WriteUserMenuItem(wxXmlNode* parent, const UserMenuItem& item);

// A user-menu file. Loading fails (false, nothing read) when the file is
// missing or no user menu; saving writes a complete file beside the old one
// and puts it in place only when every byte was written.
bool LoadUserMenuFile(const wxString& path, UserMenuArray& items, int* selection);
bool SaveUserMenuFile(const wxString& path, const UserMenuArray& items, int selection);
