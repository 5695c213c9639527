/*
 * Keeps the user menu, a list of named programs with folder and parameters, in either the
 * configuration or an XML file, and runs one item of it. Loading turns stored text into items and
 * saving does the reverse, with a selected index beside the list. Running fills the item's
 * placeholders from the context, then either opens another menu, when the file is itself a user
 * menu, or hands program, folder and quoted parameters to the spawn code. Parameters are split
 * before names are filled in and quoted again afterwards, an order that keeps each name in one
 * word.
 */
#include "core/usermenu.h"

#include <vector>

#include <wx/app.h>
#include <wx/config.h>
#include <wx/dialog.h>
#include <wx/filename.h>
#include <wx/weakref.h>
#include <wx/wfstream.h>
#include <wx/xml/xml.h>

#include "core/messages.h"
#include "core/services.h"
#include "core/spawn.h"
#include "filesystem/sh_run.h"
#include "filesystem/vfs_path.h"
#include "helpers/configlist.h"
#include "helpers/messagebox.h"
#include "helpers/nativename.h"
#include "helpers/stdpaths.h"
#include "helpers/stocktext.h"

const char kUserMenuFileName[] = "usermenu.xml";

namespace {

const char kGroup[] = "/Usermenu";
const char kFolderPlaceholder[] = "<folder>";
const char kSelectionPlaceholder[] = "<selection>";

// The full path of the context's item; empty without one.
wxString SelectionPath(const UserMenuContext& context) {
  if (context.selection.empty()) return wxString();
  // Without a folder the selection is returned as it stands, so it may be a full path already.
  if (context.folder.empty()) return context.selection;
  return MakeFilePath(context.folder, context.selection, wxString());
}

// Fills the placeholders of one text; notes whether there was any.
wxString FillPlaceholders(const wxString& text, const UserMenuContext& context, bool* found) {
  wxString out = text;
  const size_t folders = out.Replace(kFolderPlaceholder, context.folder);
  const size_t selections = out.Replace(kSelectionPlaceholder, SelectionPath(context));
  // Counts placeholders even when their replacement is empty, so a caller can tell an emptied word
  // from one typed empty.
  if (found) *found = folders + selections > 0;
  return out;
}

// One word for the runner's word splitting: the text in single quotes.
wxString QuoteWhole(const wxString& text) {
  // The first call, with no buffer, only measures; the extra element holds the terminating zero.
  std::vector<char> out(sh_shell_quote(text.wc_str(), nullptr, 0) + 1);
  sh_shell_quote(text.wc_str(), out.data(), out.size());
  return FromNative(out.data());
}

}  // namespace

// This order is the stored order: SplitUserMenuEntry reads the same four texts back by index.
wxArrayString UserMenuFields(const UserMenuItem& item) {
  wxArrayString fields;
  fields.Add(item.name);
  fields.Add(item.file);
  fields.Add(item.folder);
  fields.Add(item.parm);
  return fields;
}

wxString JoinUserMenuEntry(const UserMenuItem& item) {
  return JoinStringList(UserMenuFields(item), '|');
}

UserMenuItem SplitUserMenuEntry(const wxString& value) {
  // The escaped form always holds four texts; a value with a leading "|"
  // that does not is a plain join whose name is empty.
  wxArrayString fields;
  if (value.StartsWith("|")) SplitStringList(value, '|', fields);
  if (fields.size() != 4) {
    fields.clear();
    // A plain entry such as "Edit|vi|/tmp|-R" gives name "Edit", file "vi", folder "/tmp" and parm
    // "-R".
    for (int i = 0; i < 4; ++i) fields.Add(GetStringToken(value, i, '|'));
  }
  UserMenuItem item;
  item.name = fields[0];
  item.file = fields[1];
  item.folder = fields[2];
  item.parm = fields[3];
  return item;
}

bool LoadUserMenu(wxConfigBase* config, UserMenuArray& items, int* selection) {
  if (!config) return false;
  const wxString oldPath = config->GetPath();
  wxArrayString entries;
  const bool found = ReadStringList(config, kGroup, entries, 0);
  if (found) {
    // Items are appended; whatever the caller's array held stays in front.
    for (const wxString& entry : entries) items.push_back(SplitUserMenuEntry(entry));
    long index = 0;
    // Without a stored index the caller's selection keeps its value.
    if (selection && config->Read(wxString(kGroup) + "/Index", &index))
      *selection = static_cast<int>(index);
  }
  config->SetPath(oldPath);
  return found;
}

bool SaveUserMenu(wxConfigBase* config, const UserMenuArray& items, int selection) {
  if (!config) return false;
  const wxString oldPath = config->GetPath();
  // The whole group goes first, so entries of a longer earlier list and the old index cannot
  // survive.
  config->DeleteGroup(kGroup);
  wxArrayString entries;
  for (const UserMenuItem& item : items) entries.Add(JoinUserMenuEntry(item));
  bool ok = WriteStringList(config, kGroup, entries, 0);
  // A failed list write skips the index and the flush, but the path is still restored.
  ok = ok && config->Write(wxString(kGroup) + "/Index", selection);
  config->SetPath(oldPath);
  return ok && config->Flush();
}

// A missing attribute reads as empty text, which is why the writer can leave out empty ones.
void ReadUserMenuItem(const wxXmlNode* node, UserMenuItem& item) {
  item.name = node->GetAttribute("name");
  item.file = node->GetAttribute("file");
  item.folder = node->GetAttribute("folder");
  item.parm = node->GetAttribute("parm");
}

void WriteUserMenuItem(wxXmlNode* parent, const UserMenuItem& item) {
  auto* node = new wxXmlNode(wxXML_ELEMENT_NODE, "menu");
  const std::pair<const char*, const wxString*> texts[] = {
      {"name", &item.name}, {"file", &item.file}, {"folder", &item.folder}, {"parm", &item.parm}};
  for (const auto& text : texts)
    if (!text.second->empty()) node->AddAttribute(text.first, *text.second);
  // Appended in order: AddChild keeps the list order.
  parent->AddChild(node);
}

bool LoadUserMenuFile(const wxString& path, UserMenuArray& items, int* selection) {
  if (path.empty() || !wxFileName::FileExists(path)) return false;
  wxXmlDocument document;
  {
    wxLogNull quiet;  // a broken file is reported by the result
    if (!document.Load(path, "UTF-8")) return false;
  }
  const wxXmlNode* root = document.GetRoot();
  if (!root || root->GetName() != "usermenu") return false;
  long index = 0;
  if (selection && root->GetAttribute("selection").ToLong(&index))
    *selection = static_cast<int>(index);
  for (const wxXmlNode* child = root->GetChildren(); child; child = child->GetNext()) {
    // Text and comment nodes are skipped; an element counts as an item whatever its name.
    if (child->GetType() != wxXML_ELEMENT_NODE) continue;
    UserMenuItem item;
    ReadUserMenuItem(child, item);
    items.push_back(item);
  }
  return true;
}

bool SaveUserMenuFile(const wxString& path, const UserMenuArray& items, int selection) {
  wxXmlDocument document;
  auto* root = new wxXmlNode(wxXML_ELEMENT_NODE, "usermenu");
  root->AddAttribute("version", "1.0");
  root->AddAttribute("selection", wxString::Format("%d", selection));
  // The document owns the root from here, and through it every node added below.
  document.SetRoot(root);
  for (const UserMenuItem& item : items) WriteUserMenuItem(root, item);
  // The old file stays until the new one is complete.
  wxTempFileOutputStream out(path);
  if (!out.IsOk()) return false;
  if (!document.Save(out, 2)) {
    out.Discard();
    return false;
  }
  return out.Commit();
}

// Blank parameters succeed with empty words; only a line that cannot be split returns false.
bool FillUserMenuParameters(const wxString& parm, const UserMenuContext& context, wxString* words) {
  if (words) words->clear();
  if (parm.Strip(wxString::both).empty()) return true;
  // The names go in after the line is split: a name is never read as
  // words, quotes or anything a shell would act on.
  wchar_t** split = sh_split_command_line(parm.wc_str());
  if (!split) return false;
  wxString out;
  for (wchar_t** w = split; *w; ++w) {
    bool placeholder = false;
    const wxString filled = FillPlaceholders(*w, context, &placeholder);
    // With no selection, "-o <selection>" becomes just '-o', not '-o' and an empty argument.
    // "--dir=<folder>" without a folder stays as "--dir=", since the word is not empty.
    if (placeholder && filled.empty()) continue;
    if (!out.empty()) out += ' ';
    out += QuoteWhole(filled);
  }
  // The split array belongs to this function and is freed once the words are copied into the
  // result.
  vfs_free_string_array(&split);
  if (words) *words = out;
  return true;
}

wxString FillUserMenuFile(const wxString& file, const UserMenuContext& context) {
  return FillPlaceholders(file, context, nullptr);
}

bool IsUserMenuFile(const wxString& path) {
  // The name, compared without case, is tested first, so other files are never parsed; a matching
  // name must also load as a menu.
  if (path.empty() || wxFileName(path).GetFullName().CmpNoCase(kUserMenuFileName) != 0)
    return false;
  UserMenuArray items;
  return LoadUserMenuFile(path, items, nullptr);
}

bool RunUserMenuItem(wxWindow* dialog, const UserMenuItem& item, const UserMenuContext& context) {
  const wxString file = FillUserMenuFile(item.file, context);
  wxWindow* parent = dialog ? dialog->GetParent() : nullptr;
  if (IsUserMenuFile(file)) {
    // Another menu: it takes the place of the calling dialog, which closes
    // first, and opens once that dialog's own loop has ended.
    wxDialog* calling = wxDynamicCast(dialog, wxDialog);
    if (calling && calling->IsModal()) {
      calling->EndModal(wxID_OK);
      wxWeakRef<wxWindow> owner(parent);
      // Tells a dialog that never had a parent from one whose parent was destroyed before the call
      // runs; only the latter cancels the new menu.
      const bool hadParent = parent != nullptr;
      // File and context are captured by copy because this function has returned by the time the
      // call runs.
      wxTheApp->CallAfter([owner, hadParent, file, context] {
        if (hadParent && !owner) return;
        Service<CSettingsServices>().ShowUserMenu(owner.get(), file, context);
      });
      // True here means the menu is queued; its own result is not known yet.
      return true;
    }
    return Service<CSettingsServices>().ShowUserMenu(parent ? parent : dialog, file, context);
  }
  wxString parameters;
  const bool filled = FillUserMenuParameters(item.parm, context, &parameters);
  // The program runs only when the parameters could be split and a file remains after filling;
  // otherwise the message names the file, or the item when the file is empty.
  if (!filled || file.empty() ||
      !RunUserMenuFile(dialog, file, item.folder, parameters, wxString())) {
    MessageBoxPrintf(dialog, wxOK | wxICON_ERROR, GetMessageText(318),
                     file.empty() ? item.name : file);
    return false;
  }
  return true;
}
