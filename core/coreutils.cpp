#include "core/coreutils.h"

#include <wx/app.h>
#include <wx/artprov.h>
#include <wx/arrstr.h>
#include <wx/datetime.h>
#include <wx/listctrl.h>
#include <wx/menu.h>
#include <wx/tokenzr.h>
#include <wx/window.h>

#include "core/messages.h"
#include "filesystem/sh_format.h"
#include "filesystem/vfs_path.h"
#include "platform/menushow.h"

#ifndef PVX_VERSION
#define PVX_VERSION "0.0.0"
#endif
// The web address is a setting of the build; no value is given by default.
#ifndef PVX_WEBSITE
#define PVX_WEBSITE ""
#endif

namespace {

// The version sub-key of the settings store; fixed, whatever the version.
const wchar_t kSettingsVersionKey[] = L"K37.58.26";

}  // namespace

wxString FormatFileVersion(const wxString& numeric) {
  wxArrayString groups = wxStringTokenize(numeric, ".", wxTOKEN_RET_EMPTY_ALL);
  while (groups.size() > 2 && groups.Last() == "0") groups.RemoveAt(groups.size() - 1);
  wxString text;
  for (size_t i = 0; i < groups.size(); ++i) {
    if (i) text += '.';
    text += groups[i];
  }
  return text;
}

wxString GetVersionString(int field) {
  switch (field) {
    case VERSION_COMPANY: return "Orvisk";
    case VERSION_FILE_VERSION: return FormatFileVersion(PVX_VERSION);
    case VERSION_PRODUCT: return "Plenavox";
    case VERSION_INTERNAL_NAME: return "pvx";
    case VERSION_WEBSITE: return PVX_WEBSITE;
    default: return wxString();
  }
}

wxString GetAppName() { return wxTheApp ? wxTheApp->GetAppName() : wxString(); }

wxString GetAppTitle(int flags) {
  wxString title = GetAppName();
  if (flags & APP_TITLE_REGISTRY) return title + '\\' + kSettingsVersionKey;
  if (flags & APP_TITLE_VERSION) title << ' ' << GetVersionString(VERSION_FILE_VERSION);
  return title;
}

wxString FormatSize(uint64_t count, int digits, bool thousands) {
  wchar_t text[80];
  sh_format_size(count, text, 80, digits, thousands ? 1 : 0);
  return text;
}

wxString MakePath(const wxString& drive, const wxString& folder, const wxString& name,
                  const wxString& extension, wxChar separator) {
  wchar_t path[VFS_MAX_PATH];
  if (vfs_path_make(path, drive.wc_str(), folder.wc_str(), name.wc_str(), extension.wc_str(),
                    separator) < 0)
    return wxString();
  return path;
}

wxString FormatDateTime(vfs_time time, bool relative, bool with_seconds, bool long_form, bool utc) {
  wchar_t text[260];
  sh_format_date_time(text, 260, time, relative, utc, with_seconds, long_form);
  return text;
}

void DeleteStringBuffer(wxStringBuffer* holder) { delete holder; }

long GetListSelection(wxListCtrl* list, wxString* text) {
  if (!list) return -1;
  long state = list->InReportView() ? wxLIST_STATE_SELECTED : wxLIST_STATE_FOCUSED;
  long index = list->GetNextItem(-1, wxLIST_NEXT_ALL, state);
  if (index >= 0 && text) *text = list->GetItemText(index);
  return index;
}

bool WindowHasFocus(wxWindow* window) {
  if (!window) return false;
  wxWindow* focus = wxWindow::FindFocus();
  return focus && (focus == window || focus == window->GetMainWindowOfCompositeControl());
}

void CheckUIIfShown(wxWindow* window, wxUpdateUIEvent& event) {
  event.Check(window && window->IsShown());
}

void EnableUIOrSayWhy(wxUpdateUIEvent& event, bool enable, const wxString& why) {
  event.Enable(enable);
  // A menu asks as it opens, with itself as the event's object. The key
  // bar and the tool bars ask too, and the frame's bar is not searched for
  // them: that would fill the menus the bar makes only when first opened.
  wxMenu* menu = dynamic_cast<wxMenu*>(event.GetEventObject());
  wxMenuItem* item = menu ? menu->FindItem(event.GetId()) : nullptr;
  if (!item) return;
  // GTK never highlights an item that is off, so the status bar would not
  // show its help: the reason is its tool tip as well, gone once it is on.
  pvx_menu_item_set_tooltip(item->GetMenuItem(), enable ? "" : why.utf8_str().data());
  if (!enable && item->GetHelp() != why) item->SetHelp(why);
}

wxIcon MakeMountIcon(int kind) {
  switch (kind) {
    case 0: return wxArtProvider::GetIcon("wxART_COMPUTER", wxART_OTHER);
    case 1: return wxArtProvider::GetIcon(wxART_CDROM, wxART_OTHER);
    default: return wxIcon();
  }
}

namespace {

// The times every file system of the program can hold: from the start of
// 1970 to the last second a 32-bit count of seconds reaches.
const int64_t kLastTouchTime = 2147483646;

}  // namespace

wxString CheckTouchTime(const wxDateTime& date, const wxString& timeText, int64_t* seconds) {
  if (!date.IsValid()) return GetMessageText(347);
  wxString text = timeText;
  text.Trim().Trim(false);
  if (text.Freq(':') == 1 && !text.Contains(" ")) text += ":00";
  wxDateTime time;
  wxString::const_iterator end;
  if (!time.ParseFormat(text, "%X", wxDateTime::Today(), &end) || end != text.end())
    return GetMessageText(348);
  wxDateTime when(date.GetDay(), date.GetMonth(), date.GetYear(), time.GetHour(), time.GetMinute(),
                  time.GetSecond(), 0);
  if (!when.IsValid()) return GetMessageText(347);
  const int64_t value = when.GetValue().GetValue() / 1000;
  // A time the file systems cannot hold is refused here rather than turned
  // into "now" or something else later.
  if (value < 0 || value > kLastTouchTime) {
    const wxDateTime first(static_cast<time_t>(0)), last(static_cast<time_t>(kLastTouchTime));
    return wxString::Format("%s:\n%s - %s", GetMessageText(347), first.FormatISOCombined(' '),
                            last.FormatISOCombined(' '));
  }
  if (seconds) *seconds = value;
  return wxString();
}
