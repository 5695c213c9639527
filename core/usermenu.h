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
class wxWindow;
class wxXmlNode;

struct UserMenuItem {
  wxString name;    // the title shown; may be empty (the file is shown then)
  wxString file;    // the program, or another user-menu file
  wxString folder;  // the work folder; may be empty
  wxString parm;    // the parameters, with the "<folder>" and "<selection>" placeholders
};
typedef std::vector<UserMenuItem> UserMenuArray;

// The pane's folder and the item under its cursor when an entry runs from a
// pane (both empty elsewhere, and for a pane that shows no disk folder).
// fromFolder: the menu is the one the pane's folder brought with it (or one
// such a menu opened), not the user's own: a stick or an unpacked archive
// can carry it, so none of its entries runs before the user saw the whole
// command and agreed.
struct UserMenuContext {
  wxString folder;
  wxString selection;
  bool fromFolder = false;
};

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

// The parameter line of an entry as the words the program gets: the line is
// split into words first (as a shell would, without expanding anything),
// then "<folder>" becomes the context's folder and "<selection>" the full
// path of its item inside each word, and every word is quoted whole for the
// runner. A folder or file name therefore stays exactly its part of one
// argument, whatever blanks, quotes, "$", ";" or backquotes it holds. A word
// that was only a placeholder with nothing to put in is left out. False
// when the line does not split (an open quote).
bool FillUserMenuParameters(const wxString& parm, const UserMenuContext& context, wxString* words);
// The entry's program or document with its placeholders filled (one name,
// nothing split or quoted).
wxString FillUserMenuFile(const wxString& file, const UserMenuContext& context);
// Whether the file is named "usermenu.xml" (in any case) and reads as a
// user menu.
bool IsUserMenuFile(const wxString& path);
// Runs an entry: a user-menu file opens in the user-menu dialog (the calling
// dialog, when given, closes with OK first); anything else runs with the
// entry's folder as its working folder (none when empty) and the filled
// parameters. A run that cannot start is told ("Failed to run"); false then.
bool RunUserMenuItem(wxWindow* dialog, const UserMenuItem& item, const UserMenuContext& context);
