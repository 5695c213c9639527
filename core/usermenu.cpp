#include "core/usermenu.h"

#include <wx/config.h>
#include <wx/filename.h>
#include <wx/wfstream.h>
#include <wx/xml/xml.h>

#include "helpers/configlist.h"
#include "helpers/stocktext.h"

const char kUserMenuFileName[] = "usermenu.xml";

namespace {

const char kGroup[] = "/Usermenu";

}  // namespace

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
    for (const wxString& entry : entries) items.push_back(SplitUserMenuEntry(entry));
    long index = 0;
    if (selection && config->Read(wxString(kGroup) + "/Index", &index))
      *selection = static_cast<int>(index);
  }
  config->SetPath(oldPath);
  return found;
}

bool SaveUserMenu(wxConfigBase* config, const UserMenuArray& items, int selection) {
  if (!config) return false;
  const wxString oldPath = config->GetPath();
  config->DeleteGroup(kGroup);
  wxArrayString entries;
  for (const UserMenuItem& item : items) entries.Add(JoinUserMenuEntry(item));
  bool ok = WriteStringList(config, kGroup, entries, 0);
  ok = ok && config->Write(wxString(kGroup) + "/Index", selection);
  config->SetPath(oldPath);
  return ok && config->Flush();
}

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
