/*
 * Expands the key list into the table of wide texts and converts settings between their stored
 * form and the program's types. Positions become names through ConfigKeyName(), on which the path
 * builders rest, and the Write and Read functions agree in pairs on one stored form. They return
 * false for a null store, and a read that returns false leaves its output as it was.
 */
#include "core/configkeys.h"

#include <wx/config.h>
#include <wx/tokenzr.h>

#include "helpers/fontutil.h"

// The slot after "DirTree" carries no name at all.
const wchar_t* const g_configKeys[CFG_KEY_COUNT] = {
#define PVX_KEY_TEXT(id, text) (CFG_##id == CFG_KEY_WNDPOS_NONE ? nullptr : L"" text),
    PVX_CONFIG_KEYS(PVX_KEY_TEXT)
#undef PVX_KEY_TEXT
};

wxString ConfigKeyName(int key) {
  if (key < 0 || key >= CFG_KEY_COUNT || !g_configKeys[key]) return wxString();
  return g_configKeys[key];
}

wxString ConfigGroupPath(int group) { return ConfigKeyName(group); }

wxString ConfigChildPath(int parent, int child) {
  return wxString::Format("%s/%s", ConfigKeyName(parent), ConfigKeyName(child));
}

wxString ConfigAbsoluteChildPath(int parent, int child) {
  return wxString::Format("/%s/%s", ConfigKeyName(parent), ConfigKeyName(child));
}

bool WriteConfigMoment(wxConfigBase* config, const wxString& key, const wxDateTime& moment) {
  if (!config || !moment.IsValid()) return false;
  return config->Write(key, moment.GetValue().ToString());
}

bool ReadConfigMoment(wxConfigBase* config, const wxString& key, wxDateTime& moment) {
  wxString text;
  if (!config || !config->Read(key, &text)) return false;
  unsigned long long value = 0;
  if (text.empty() || !text.ToULongLong(&value)) return false;
  moment = wxDateTime(wxLongLong(static_cast<wxLongLong_t>(value)));
  return true;
}

bool WriteConfigPoint(wxConfigBase* config, const wxString& key, int x, int y) {
  return config && config->Write(key, wxString::Format("%d,%d", x, y));
}

bool ReadConfigPoint(wxConfigBase* config, const wxString& key, int& x, int& y, bool* registered) {
  wxString text;
  if (!config || !config->Read(key, &text)) return false;
  int a = 0, b = 0;
  // Parsing into a and b first keeps x and y intact when only one number is found, as in "12,".
  if (wxSscanf(text, "%d,%d", &a, &b) != 2) return false;
  x = a;
  y = b;
  if (registered) *registered = false;
  return true;
}

bool WriteConfigFont(wxConfigBase* config, const wxFont& font) {
  if (!config || !font.IsOk()) return false;
  return config->Write("Value", font.GetNativeFontInfoDesc());
}

bool ReadConfigFont(wxConfigBase* config, wxFont& font) {
  wxString text;
  if (!config || !config->Read("Value", &text)) return false;
  wxFont parsed;
  // An entry that exists but is empty or unusable still counts as read: the caller gets the GUI
  // font and true.
  if (!text.empty() && parsed.SetNativeFontInfo(text) && parsed.IsOk())
    font = parsed;
  else
    font = MakeGuiFont(false, false);
  return true;
}

bool WriteConfigSwitch(wxConfigBase* config, const wxString& key, int value) {
  // The comparison selects the bool form of Write(), so 5 is stored as 1 and reads back as 1.
  return config && config->Write(key, value != 0);
}

bool ReadConfigInt(wxConfigBase* config, const wxString& key, int& value) {
  long read = 0;
  if (!config || !config->Read(key, &read)) return false;
  value = static_cast<int>(read);
  return true;
}

bool ReadConfigText(wxConfigBase* config, const wxString& key, wxString& value, size_t limit) {
  wxString read;
  if (!config || !config->Read(key, &read)) return false;
  // With limit 10, a text of 9 characters passes whole and one of 10 is cut to 9; limit 1 gives
  // the empty text.
  if (limit && read.length() >= limit) read.Truncate(limit - 1);
  value = read;
  return true;
}
