/*
 * Shows the properties of a file, folder or volume and lets an item's name, time, permissions or
 * attributes be edited. A page is loaded from a resource into a dialog, filled with lists of
 * facts, laid out and shown; for an item, Init copies the entry and TransferData moves it into the
 * controls and, on OK, back into an edited copy. ShowFilePropertiesDialog hands that copy to its
 * caller without touching the disk, while ShowPathPropertiesDialog compares it with the entry it
 * read and applies the differences. Init must come before the dialog is shown, since the transfer
 * relies on the layout and control pointers it stores.
 */
#include "fileops/properties.h"

#include <grp.h>
#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <gio/gio.h>

#include <wx/artprov.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/checklst.h>
#include <wx/combobox.h>
#include <wx/datectrl.h>
#include <wx/image.h>
#include <wx/listctrl.h>
#include <wx/statbmp.h>
#include <wx/statbox.h>
#include <wx/settings.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/xrc/xmlres.h>

#include "core/coreutils.h"
#include "core/descriptions.h"
#include "core/drives.h"
#include "core/fsclasses.h"
#include "core/icons.h"
#include "core/messages.h"
#include "core/module.h"
#include "core/options.h"
#include "core/infolist.h"
#include "filesystem/sh_info.h"
#include "filesystem/vfs_dir.h"
#include "filesystem/vfs_entry.h"
#include "helpers/messagebox.h"
#include "helpers/stdpaths.h"
#include "helpers/numvalidators.h"
#include "helpers/stocktext.h"

// ---- the arithmetic of the boxes ----

int AccessChoiceOf(uint32_t mode, uint32_t readBit, uint32_t writeBit) {
  // The result doubles as the position in the four access texts (none, read, write, both), so the
  // flag values and the order of the texts must stay in step. With mode 0640 and the group bits
  // 040 and 020 the read bit is set and the write bit is not, which gives ACCESS_READ.
  return ((mode & readBit) ? ACCESS_READ : 0) | ((mode & writeBit) ? ACCESS_WRITE : 0);
}

// Clears the seven bits the boxes own, then sets them again from the choices. For example 0100755
// with owner read and write, group read, others none and the execute box ticked becomes 0100011
// after clearing and 0100751 at the end: the file type and the execute bits of group and others
// come through unchanged.
uint32_t ApplyPermissionChoices(uint32_t mode, int owner, int group, int others,
                                bool ownerExecute) {
  // The owner's read, write and execute, the group's and others' read and
  // write are the boxes' own; nothing else of the mode is touched.
  mode &= ~static_cast<uint32_t>(0400 | 0200 | 0100 | 040 | 020 | 04 | 02);
  if (ownerExecute) mode |= 0100;
  const struct {
    int choice;
    uint32_t read, write;
  } boxes[] = {{owner, 0400, 0200}, {group, 040, 020}, {others, 04, 02}};
  for (const auto& box : boxes) {
    if (box.choice & ACCESS_READ) mode |= box.read;
    if (box.choice & ACCESS_WRITE) mode |= box.write;
  }
  return mode;
}

// Each of the four flags is set or cleared to match its box, and the other bits of attrib pass
// through, so attributes the page does not show survive an edit.
uint32_t ApplyDosChoices(uint32_t attrib, bool readOnly, bool system, bool hidden, bool archive) {
  const struct {
    bool on;
    uint32_t bit;
  } bits[] = {{readOnly, VFS_ATTR_READONLY},
              {system, VFS_ATTR_SYSTEM},
              {hidden, VFS_ATTR_HIDDEN},
              {archive, VFS_ATTR_ARCHIVE}};
  for (const auto& b : bits) attrib = b.on ? (attrib | b.bit) : (attrib & ~b.bit);
  return attrib;
}

// Gives a text such as "root (0)". An id without an account, or a record that does not fit the
// buffer, falls back to the bare number, so the text is never empty.
wxString FormatUserName(uint32_t uid) {
  struct passwd entry {
  }, *found = nullptr;
  char buffer[4096];
  if (getpwuid_r(uid, &entry, buffer, sizeof buffer, &found) == 0 && found)
    return wxString::Format("%s (%u)", wxString::FromUTF8(found->pw_name), uid);
  return wxString::Format("%u", uid);
}

// Works as FormatUserName does. The larger buffer also has to hold the group's member list; a list
// too long for it makes the lookup fail and the group shows as its number.
wxString FormatGroupName(uint32_t gid) {
  struct group entry {
  }, *found = nullptr;
  char buffer[8192];
  if (getgrgid_r(gid, &entry, buffer, sizeof buffer, &found) == 0 && found)
    return wxString::Format("%s (%u)", wxString::FromUTF8(found->gr_name), gid);
  return wxString::Format("%u", gid);
}

// Offers the item's present group, the process's effective group and its supplementary groups. The
// present one is included even when the user is not a member, so that the page can show it
// selected.
std::vector<GroupChoice> ListGroupChoices(uint32_t current) {
  std::vector<uint32_t> ids{current, static_cast<uint32_t>(getegid())};
  const int count = getgroups(0, nullptr);
  if (count > 0) {
    std::vector<gid_t> groups(static_cast<size_t>(count));
    // The set may have changed since it was counted: a smaller result is taken as it is, and a
    // failure gives -1, which makes the loop below add nothing.
    const int got = getgroups(count, groups.data());
    for (int i = 0; i < got; ++i) ids.push_back(static_cast<uint32_t>(groups[i]));
  }
  // Sorting comes first because std::unique drops only neighbouring duplicates. A current group
  // 100, effective group 1000 and supplementary groups 1000 and 27 end as 27, 100, 1000.
  std::sort(ids.begin(), ids.end());
  ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
  std::vector<GroupChoice> choices;
  for (uint32_t id : ids) choices.push_back({id, FormatGroupName(id)});
  return choices;
}

// The result is a token position in message 118. The order of the tests settles drives that match
// several: an optical drive that is also flagged as having a removable medium gives 3, not 0, and
// a memory file system gives 4 whatever its flags are.
int DriveTypeIndex(unsigned flags, const wxString& fsType) {
  if (fsType == "tmpfs" || fsType == "ramfs") return 4;
  if (flags & DRIVE_NETWORK) return 2;
  if (flags & (DRIVE_OPTICAL | DRIVE_OPTICAL2)) return 3;
  if (flags & (DRIVE_REMOVABLE_MEDIUM | DRIVE_USB | DRIVE_FLOPPY_KIND)) return 0;
  return 1;
}

// ---- the desktop's own properties window ----

namespace {

const char kFileManagerName[] = "org.freedesktop.FileManager1";

// The caller owns a reference to the returned connection and has to release it with
// g_object_unref; null means that there is no bus or that the connection failed.
GDBusConnection* SessionBus() {
  // Without a session bus there is nobody to ask; never start one.
  if (!g_getenv("DBUS_SESSION_BUS_ADDRESS")) return nullptr;
  return g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
}

// Asks the bus for one of its name lists and looks for the name in it. The call blocks for up to
// one second, and a failure of any kind counts as the name not being there.
bool BusListHas(GDBusConnection* bus, const char* method, const char* name) {
  GVariant* reply = g_dbus_connection_call_sync(
      bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", method, nullptr,
      G_VARIANT_TYPE("(as)"), G_DBUS_CALL_FLAGS_NONE, 1000, nullptr, nullptr);
  if (!reply) return false;
  bool found = false;
  GVariantIter* names = nullptr;
  g_variant_get(reply, "(as)", &names);
  const char* each = nullptr;
  // The "&s" format lends pointers into the reply instead of copying, so the strings need no
  // freeing but are valid only until the reply is released below.
  while (g_variant_iter_loop(names, "&s", &each))
    if (strcmp(each, name) == 0) found = true;
  g_variant_iter_free(names);
  g_variant_unref(reply);
  return found;
}

}  // namespace

bool CanShowDesktopProperties() {
  GDBusConnection* bus = SessionBus();
  if (!bus) return false;
  // A file manager that is not running still counts when the bus can start it on demand. The
  // second list is asked for only when the first one lacks the name.
  const bool found = BusListHas(bus, "ListNames", kFileManagerName) ||
                     BusListHas(bus, "ListActivatableNames", kFileManagerName);
  g_object_unref(bus);
  return found;
}

// Returns true when the file manager answered the call without an error, which does not say that
// its window is already on the screen. The calling thread waits for the answer for up to five
// seconds.
bool ShowDesktopProperties(const wxString& path) {
  GDBusConnection* bus = SessionBus();
  if (!bus) return false;
  GFile* file = g_file_new_for_path(path.utf8_str());
  char* uri = g_file_get_uri(file);
  g_object_unref(file);
  // The "^as" format below reads a null-terminated array, so the closing null is required.
  const char* uris[] = {uri, nullptr};
  GVariant* reply = g_dbus_connection_call_sync(
      bus, kFileManagerName, "/org/freedesktop/FileManager1", kFileManagerName,
      "ShowItemProperties", g_variant_new("(^ass)", uris, ""), nullptr, G_DBUS_CALL_FLAGS_NONE,
      5000, nullptr, nullptr);
  g_free(uri);
  g_object_unref(bus);
  if (!reply) return false;
  g_variant_unref(reply);
  return true;
}

// ---- the page ----

wxBEGIN_EVENT_TABLE(PropertiesPanel, wxTransferPanel)
wxEND_EVENT_TABLE()

PropertiesPanel::PropertiesPanel() { m_timeMs = wxDateTime::Now().GetValue().GetValue(); }

namespace {

// Null when the window is missing or does not sit directly in a static box sizer, so callers test
// the result before they use the box.
wxStaticBoxSizer* BoxOf(wxWindow* window) {
  return window ? dynamic_cast<wxStaticBoxSizer*>(window->GetContainingSizer()) : nullptr;
}

}  // namespace

// Looks the controls up by their resource names, so the panel must have been loaded first. A
// control the resource lacks stays null, and the code using these pointers allows for that.
void PropertiesPanel::InitControls() {
  for (int i = 0; i < 3; ++i) {
    m_lists[i] = dynamic_cast<wxListCtrl*>(FindWindow(wxString::Format("list%d", i)));
    if (m_lists[i]) m_lists[i]->SetBackgroundColour(GetBackgroundColour());
  }
  m_nameBox = dynamic_cast<wxTextCtrl*>(FindWindow("edit"));
  m_touchBox = dynamic_cast<wxCheckBox*>(FindWindow("check1"));
  // Titles are positions in message 85: list 0 takes token 2, list 1 token 0 and list 2 token 1.
  const int tokens[3] = {2, 0, 1};
  for (int i = 0; i < 3; ++i) SetListTitle(i, tokens[i]);
  Bind(wxEVT_BUTTON, &PropertiesPanel::OnMore, this, wxID_MORE);
  Bind(wxEVT_BUTTON, &PropertiesPanel::OnNow, this, XRCID("now"));
  Bind(wxEVT_CHECKLISTBOX, &PropertiesPanel::OnChanged, this);
  Bind(wxEVT_TEXT, &PropertiesPanel::OnChanged, this, XRCID("edit"));
  // The date, the time and their companions follow the touch box through update events, so no
  // handler for a click on the box is needed.
  for (const char* name : {"date", "time", "check2", "now"})
    Bind(wxEVT_UPDATE_UI, &PropertiesPanel::OnUpdateTouchPart, this, XRCID(name));
}

// An empty list disappears together with its frame, and a later call with lines does not bring it
// back. Call this before the dialog is laid out, because the minimal height set here decides the
// dialog's height.
void PropertiesPanel::FillList(int index, const wxArrayString& lines) {
  wxListCtrl* list = m_lists[index];
  if (!list) return;
  list->ClearAll();
  wxStaticBoxSizer* box = BoxOf(list);
  if (lines.empty()) {
    list->Hide();
    if (box) box->GetStaticBox()->Hide();
    return;
  }
  FillInfoList(list, lines, true);
  // Tall enough for every row up to a screenful, so no fact hides behind a
  // scroll bar in a dialog sized by its sizers.
  const int rows = static_cast<int>(std::min<size_t>(lines.size(), 16));
  wxRect rect;
  // An estimate from the font, used when the control cannot tell the rectangle of its first row.
  int rowHeight = list->GetCharHeight() + 6;
  if (list->GetItemRect(0, rect)) rowHeight = rect.height;
  // Rows of 18 pixels and 20 lines give 18 * 16 + 8 = 296 pixels, and the remaining four lines are
  // reached by scrolling.
  list->SetMinSize(wxSize(list->GetMinSize().x, rowHeight * rows + 8));
}

// A token outside the message's range gives the box an empty title instead of reading past the
// array.
void PropertiesPanel::SetListTitle(int index, int token) {
  wxArrayString tokens;
  GetMessageTokens(85, tokens);
  if (wxStaticBoxSizer* box = BoxOf(m_lists[index]))
    box->GetStaticBox()->SetLabel(
        token >= 0 && token < static_cast<int>(tokens.size()) ? tokens[token] : wxString());
}

void PropertiesPanel::SetIcon(const wxIcon& icon) {
  auto* picture = dynamic_cast<wxStaticBitmap*>(FindWindow("icon"));
  if (!picture) return;
  if (icon.IsOk()) {
    picture->SetIcon(PlainIcon(icon));
    picture->SetMinSize(icon.GetSize());
  } else {
    picture->Hide();
  }
}

void PropertiesPanel::ShowTouchBox(bool show) {
  if (wxWindow* touch = FindWindow("touch")) touch->Show(show);
}

// The field is made read-only and grey instead of being disabled, so its text can still be
// selected and copied.
void PropertiesPanel::SetNameEditable(bool editable) {
  if (!m_nameBox) return;
  m_nameBox->SetEditable(editable);
  if (!editable) m_nameBox->SetForegroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_GRAYTEXT));
}

void PropertiesPanel::ShowMoreButton(bool show) {
  if (wxWindow* more = FindWindow(wxID_MORE)) more->Show(show);
}

// m_path has to be filled by the function that shows the dialog; the page does not set it itself.
void PropertiesPanel::OnMore(wxCommandEvent&) {
  if (!ShowDesktopProperties(m_path))
    MessageBoxPrintf(this, wxOK | wxICON_ERROR, GetStockText(26), m_path);
}

void PropertiesPanel::OnNow(wxCommandEvent&) {
  const wxDateTime now = wxDateTime::Now();
  if (auto* date = dynamic_cast<wxDatePickerCtrl*>(FindWindow("date"))) date->SetValue(now);
  // The same "%X" format fills the field in TransferData, so both ways of setting the time give
  // text of the same form.
  if (auto* time = dynamic_cast<wxTextCtrl*>(FindWindow("time"))) time->SetValue(now.Format("%X"));
}

void PropertiesPanel::OnChanged(wxCommandEvent& event) {
  SetModified(true);
  event.Skip();
}

// Hiding the touch box also disables its parts, so a read-only page offers no time to edit.
void PropertiesPanel::OnUpdateTouchPart(wxUpdateUIEvent& event) {
  event.Enable(m_touchBox && m_touchBox->IsShown() && m_touchBox->GetValue());
}

// ---- the item's page ----

wxBEGIN_EVENT_TABLE(COVPropertiesPanel, PropertiesPanel)
wxEND_EVENT_TABLE()

namespace {

// "None", "Read", "Write", "Read & Write": the "&" is text here, not a
// mnemonic.
wxArrayString AccessTexts() {
  wxArrayString tokens;
  const wxString text = GetMessageText(113, true);
  for (int i = 0; i < 4; ++i) tokens.Add(GetStringToken(text, i));
  return tokens;
}

void FillAccessCombo(wxComboBox* combo, uint32_t mode, uint32_t readBit, uint32_t writeBit) {
  if (!combo) return;
  const wxArrayString tokens = AccessTexts();
  combo->Clear();
  for (size_t i = 0; i < tokens.size(); ++i) combo->Append(tokens[i]);
  combo->SetSelection(AccessChoiceOf(mode, readBit, writeBit));
}

// A missing combo or one without a selection (-1) counts as no access, which makes
// ApplyPermissionChoices clear both bits of that class.
int ReadAccessCombo(wxComboBox* combo) {
  const int choice = combo ? combo->GetSelection() : ACCESS_NONE;
  return choice < 0 ? ACCESS_NONE : choice;
}

}  // namespace

// Takes a copy of the entry, finds the controls and hides the half that belongs to the other
// layout. The values themselves are put into the controls later by TransferData, which reads the
// members set here.
void COVPropertiesPanel::Init(const vfs_entry& entry, uint32_t layout, const wxIcon& icon,
                              bool readOnly, bool folderCreateTime, bool groupsChangeable) {
  InitControls();
  m_readOnly = readOnly;
  m_entry = entry;
  m_layout = layout;
  // A read-only folder overrides the caller's wish, so later code has to test just this one flag
  // for the group.
  m_groupsChangeable = groupsChangeable && !readOnly;
  const bool stat = layout == VFS_LAYOUT_STAT;
  const bool folder = vfs_entry_is_dir(layout, &entry);
  vfs_time seconds;
  // The option applies to folders alone; files show their modification time whatever it says.
  if (folderCreateTime && folder)
    seconds = stat ? entry.st.ctime : entry.dos.time_create;
  else
    seconds = stat ? entry.st.mtime : entry.dos.time_write;
  // The cast comes before the multiplication so that the product is formed in 64 bits: 1700000000
  // seconds become 1700000000000 milliseconds.
  m_timeMs = static_cast<int64_t>(seconds) * 1000;
  m_name = entry.name;
  SetIcon(icon);

  m_ownerExecute = dynamic_cast<wxCheckBox*>(FindWindow("check0"));
  // The numbering skips one: owner, group and others use combo0, combo2 and combo3, because combo1
  // holds the choice of the group itself.
  for (int i = 0; i < 3; ++i)
    m_access[i] =
        dynamic_cast<wxComboBox*>(FindWindow(wxString::Format("combo%d", i == 0 ? 0 : i + 1)));
  m_group = dynamic_cast<wxComboBox*>(FindWindow("combo1"));
  m_attributes = dynamic_cast<wxCheckListBox*>(FindWindow("check4"));
  m_dosAccess = dynamic_cast<wxComboBox*>(FindWindow("combo4"));
  if (stat) {
    if (auto* owner = dynamic_cast<wxStaticText*>(FindWindow("static1")))
      owner->SetLabel(FormatUserName(entry.st.uid));
    if (m_group) {
      m_group->Clear();
      // When the group cannot be changed, the list holds just the entry's own one, so the box
      // still has something to show.
      const std::vector<GroupChoice> groups =
          m_groupsChangeable
              ? ListGroupChoices(entry.st.gid)
              : std::vector<GroupChoice>{{entry.st.gid, FormatGroupName(entry.st.gid)}};
      // The numeric id travels as the item's client data, so the choice is read back without
      // parsing the displayed text.
      for (const GroupChoice& group : groups)
        m_group->Append(group.text, reinterpret_cast<void*>(static_cast<uintptr_t>(group.id)));
    }
    if (wxWindow* dos = FindWindow("dos")) dos->Hide();
  } else {
    if (m_attributes) {
      m_attributes->SetMinSize(wxSize(-1, m_attributes->GetBestSize().y));
      m_attributes->Enable(!readOnly);
      if (readOnly) m_attributes->SetBackgroundColour(GetBackgroundColour());
    }
    if (m_dosAccess) {
      const wxArrayString tokens = AccessTexts();
      m_dosAccess->Clear();
      // DOS attributes hold nothing but a read-only flag, so two of the four access texts are
      // enough. The client data keeps their positions in the full list, 1 and 3, and the item
      // order here, read-only first, is what TransferData selects by.
      m_dosAccess->Append(tokens[1], reinterpret_cast<void*>(static_cast<uintptr_t>(1)));
      m_dosAccess->Append(tokens[3], reinterpret_cast<void*>(static_cast<uintptr_t>(3)));
    }
    if (wxWindow* unixPart = FindWindow("unix")) unixPart->Hide();
  }
  ShowTouchBox(!readOnly);
  SetNameEditable(!readOnly);
  if (wxWindow* link = FindWindow("check2")) link->Hide();
  for (const char* name : {"combo0", "combo1", "combo2", "combo3", "combo4", "check0", "check4"})
    Bind(wxEVT_UPDATE_UI, &COVPropertiesPanel::OnUpdateEditable, this, XRCID(name));
}

// Runs for every editable control of the page. The group box needs the extra condition because the
// permissions may be editable where the group is not.
void COVPropertiesPanel::OnUpdateEditable(wxUpdateUIEvent& event) {
  bool enable = !m_readOnly;
  if (event.GetId() == XRCID("combo1")) enable = enable && m_groupsChangeable;
  event.Enable(enable);
}

// Handles both directions. Towards the window it fills the controls of the entry's own layout;
// from the window it checks the name and the time first and collects the edits in a copy, so
// m_entry and m_name keep their old values when something is refused.
bool COVPropertiesPanel::TransferData(bool fromWindow) {
  const bool stat = m_layout == VFS_LAYOUT_STAT;
  auto* date = dynamic_cast<wxDatePickerCtrl*>(FindWindow("date"));
  auto* time = dynamic_cast<wxTextCtrl*>(FindWindow("time"));
  if (!fromWindow) {
    // ChangeValue raises no text event, so filling the field does not mark the page as modified.
    if (m_nameBox) m_nameBox->ChangeValue(m_name);
    if (m_touchBox) m_touchBox->SetValue(m_touch);
    const wxDateTime when{wxLongLong(m_timeMs)};
    if (date) date->SetValue(when);
    if (time) time->ChangeValue(when.Format("%X"));
    if (stat) {
      FillAccessCombo(m_access[0], m_entry.st.mode, 0400, 0200);
      FillAccessCombo(m_access[1], m_entry.st.mode, 040, 020);
      FillAccessCombo(m_access[2], m_entry.st.mode, 04, 02);
      if (m_ownerExecute) m_ownerExecute->SetValue((m_entry.st.mode & 0100) != 0);
      // The group is found by its id, since the list is sorted and the position of the entry's
      // group varies.
      if (m_group)
        for (unsigned i = 0; i < m_group->GetCount(); ++i)
          if (reinterpret_cast<uintptr_t>(m_group->GetClientData(i)) == m_entry.st.gid)
            m_group->SetSelection(static_cast<int>(i));
    } else {
      const uint32_t attrib = m_entry.dos.attrib;
      if (m_attributes) {
        // The positions 0, 1 and 2 stand for system, hidden and archive; reading them back below
        // uses the same order, so change both together.
        m_attributes->Check(0, (attrib & VFS_ATTR_SYSTEM) != 0);
        m_attributes->Check(1, (attrib & VFS_ATTR_HIDDEN) != 0);
        m_attributes->Check(2, (attrib & VFS_ATTR_ARCHIVE) != 0);
      }
      if (m_dosAccess) m_dosAccess->SetSelection((attrib & VFS_ATTR_READONLY) ? 0 : 1);
    }
    return true;
  }

  const wxString name = m_nameBox ? m_nameBox->GetValue() : m_name;
  if (name.empty()) {
    if (m_nameBox) m_nameBox->SetFocus();
    MessageBoxPrintf(this, wxOK | wxICON_ERROR, GetMessageText(306), 1);
    return false;
  }
  // A name the entry cannot hold is refused, never cut.
  if (name.length() >= VFS_MAX_NAME) {
    if (m_nameBox) m_nameBox->SetFocus();
    MessageBoxPrintf(this, wxOK | wxICON_ERROR, GetStockText(26), name);
    return false;
  }
  // With the box unticked or hidden the entry keeps its time, and a caller comparing old and new
  // sees no change there.
  m_touch = m_touchBox && m_touchBox->IsShown() && m_touchBox->GetValue();
  vfs_entry edited = m_entry;
  if (m_touch && date && time) {
    int64_t seconds = 0;
    // A date the file systems cannot hold is refused here with its message:
    // it is never stored as another time.
    const wxString problem = CheckTouchTime(date->GetValue(), time->GetValue(), &seconds);
    if (!problem.empty()) {
      time->SetFocus();
      MessageBoxPrintf(this, wxOK | wxICON_ERROR, "%s", problem);
      return false;
    }
    m_timeMs = seconds * 1000;
    if (stat)
      edited.st.mtime = seconds;
    else
      edited.dos.time_write = seconds;
  }
  wcsncpy(edited.name, name.wc_str(), VFS_MAX_NAME - 1);
  // wcsncpy writes no terminator when the name fills the whole count, which the longest accepted
  // name does.
  edited.name[VFS_MAX_NAME - 1] = L'\0';
  if (stat) {
    // Starts from the stored mode and not from zero, so the bits that have no box on the page are
    // kept.
    edited.st.mode = ApplyPermissionChoices(
        m_entry.st.mode, ReadAccessCombo(m_access[0]), ReadAccessCombo(m_access[1]),
        ReadAccessCombo(m_access[2]), m_ownerExecute && m_ownerExecute->GetValue());
    // With nothing selected the copied group id stays as it was.
    if (m_group && m_group->GetSelection() >= 0)
      edited.st.gid = static_cast<uint32_t>(
          reinterpret_cast<uintptr_t>(m_group->GetClientData(m_group->GetSelection())));
  } else {
    // The value 1 is the client data given to the read-only item in Init; no selection counts as
    // writable.
    const bool readOnly =
        m_dosAccess && m_dosAccess->GetSelection() >= 0 &&
        reinterpret_cast<uintptr_t>(m_dosAccess->GetClientData(m_dosAccess->GetSelection())) == 1;
    edited.dos.attrib = ApplyDosChoices(
        m_entry.dos.attrib, readOnly, m_attributes && m_attributes->IsChecked(0),
        m_attributes && m_attributes->IsChecked(1), m_attributes && m_attributes->IsChecked(2));
  }
  m_name = name;
  m_entry = edited;
  return true;
}

// ---- the dialogs ----

namespace {

const long kDialogStyle = wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER | wxMAXIMIZE_BOX;

}  // namespace

// Loads the empty page only. The caller still has to run Init on the panel, fill the lists and lay
// the dialog out before showing it.
bool COVPropertiesDialog::Create(wxWindow* parent, const wxString& title, bool readOnly) {
  m_buttonFlags = readOnly ? wxCLOSE : (wxOK | wxCANCEL);
  if (!wxDialog::Create(parent, wxID_ANY, title, wxDefaultPosition, wxDefaultSize, kDialogStyle,
                        "dialog"))
    return false;
  m_panel = new COVPropertiesPanel;
  if (!wxXmlResource::Get()->LoadPanel(m_panel, this, "panel_properties")) {
    // A panel that did not load is deleted here and the pointer cleared; a loaded one is a child
    // of the dialog and goes with it.
    delete m_panel;
    m_panel = nullptr;
    return false;
  }
  m_focusId = readOnly ? wxID_CANCEL : wxID_OK;
  return true;
}

// Makes the page purely informative by hiding the attribute, permission and time parts and locking
// the name. The optional extra panel is loaded as a second child below it, and failing to load it
// fails the whole creation.
bool CViewerPropertiesDialog::Create(wxWindow* parent, const wxString& title,
                                     const wxIcon& smallIcon, const wxString& extraPanel,
                                     bool readOnly) {
  m_buttonFlags = readOnly ? wxCLOSE : (wxOK | wxCANCEL);
  if (!wxDialog::Create(parent, wxID_ANY, title, wxDefaultPosition, wxDefaultSize, kDialogStyle,
                        "dialog"))
    return false;
  if (smallIcon.IsOk()) SetIcon(PlainIcon(smallIcon));
  m_panel = new PropertiesPanel;
  if (!wxXmlResource::Get()->LoadPanel(m_panel, this, "panel_properties")) {
    delete m_panel;
    m_panel = nullptr;
    return false;
  }
  m_panel->InitControls();
  for (const char* name : {"dos", "unix", "touch"})
    if (wxWindow* window = m_panel->FindWindow(name)) window->Hide();
  m_panel->SetNameEditable(false);
  if (!extraPanel.empty()) {
    m_extra = wxXmlResource::Get()->LoadPanel(this, extraPanel);
    if (!m_extra) return false;
  }
  m_focusId = wxID_CANCEL;
  return true;
}

// ---- the image viewer's extra panel ----

wxIMPLEMENT_DYNAMIC_CLASS(ImagePropertiesPanelBase, wxTransferPanel);

ImagePropertiesPanelBase::ImagePropertiesPanelBase() {
  // Both are command events, which travel up from the child controls, so binding them on the panel
  // covers its fields without naming them.
  Bind(wxEVT_TEXT, &ImagePropertiesPanelBase::OnChanged, this);
  Bind(wxEVT_CHECKLISTBOX, &ImagePropertiesPanelBase::OnChanged, this);
}

// The record has to be copied before the validator is attached, since the validator is set up with
// its delay. The panel must already be loaded, because the controls are looked up here.
void ImagePropertiesPanelBase::Init(const ImagePropertiesRecord& record) {
  m_record = record;
  m_delay = dynamic_cast<wxTextCtrl*>(FindWindow("delay"));
  m_check = dynamic_cast<wxCheckListBox*>(FindWindow("check"));
  if (m_delay) {
    AttachRangeValidator(m_record.delayMs, 1, 10000, m_delay, nullptr);
    // Room for the largest delay whatever the font.
    m_delay->SetMinSize(wxSize(m_delay->GetTextExtent("100000").x + GetCharWidth() * 3, -1));
  }
  if (!m_record.animated)
    if (wxWindow* frame = FindWindow("frame")) frame->Hide();
  if (m_check) m_check->SetMinSize(wxSize(-1, m_check->GetBestSize().y));
  if (m_delay) m_delay->Enable(m_record.editable);
  if (m_check) m_check->Enable(m_record.editable);
  TransferDataToWindow();
  // Filling the controls can raise change events of its own. Clearing the flag afterwards leaves
  // only later edits to mark the panel as modified.
  SetModified(false);
  // The dialog may already be laid out: it takes the panel's new size.
  wxWindow* top = wxGetTopLevelParent(this);
  if (top && top != this && top->GetSizer()) {
    top->Layout();
    top->Fit();
  }
}

bool ImagePropertiesPanelBase::TransferDataToWindow() {
  if (m_delay && m_delay->GetValidator() && !m_delay->GetValidator()->TransferToWindow())
    return false;
  // A list with fewer than three entries is left alone, as checking a position it lacks would be
  // an error.
  if (m_check && m_check->GetCount() >= 3) {
    m_check->Check(0, m_record.palette);
    m_check->Check(1, m_record.alpha);
    m_check->Check(2, m_record.mask);
  }
  return true;
}

bool ImagePropertiesPanelBase::TransferDataFromWindow() {
  // The delay's validator refuses what lies outside its range, with its
  // message, before anything is taken.
  // The delay sits in a box of its own, which the panel's transfer does not
  // reach; a hidden delay (one frame) is not asked for.
  if (m_delay && m_record.animated && m_record.editable) {
    auto* validator = dynamic_cast<wxRangeNumberValidator*>(m_delay->GetValidator());
    if (validator && !validator->TransferFromWindow()) return false;
    if (validator) m_record.delayMs = static_cast<int32_t>(validator->m_value);
  }
  if (m_check && m_check->GetCount() >= 3) {
    m_record.palette = m_check->IsChecked(0);
    m_record.alpha = m_check->IsChecked(1);
    m_record.mask = m_check->IsChecked(2);
  }
  // Without an owner, or with nothing edited, the transfer succeeds and nobody is told.
  if (!m_owner || !IsModified()) return true;
  CImagePropertiesOwner::Facts facts;
  facts.editable = m_record.editable;
  facts.animated = m_record.animated;
  facts.palette = m_record.palette;
  facts.alpha = m_record.alpha;
  facts.mask = m_record.mask;
  facts.delayMs = m_record.delayMs;
  // The owner's answer becomes the result of the transfer, so a refusal there counts as a failed
  // one.
  return m_owner->ApplyImageFacts(wxGetTopLevelParent(this), facts);
}

// Only what the user can change marks the panel changed.
void ImagePropertiesPanelBase::OnChanged(wxCommandEvent& event) {
  if (auto* window = dynamic_cast<wxWindow*>(event.GetEventObject()))
    if (window->IsEnabled()) SetModified(true);
  event.Skip();
}

// The page goes first: if it refuses, the extra panel is not asked and its owner gets no changes.
bool CViewerPropertiesDialog::TransferDataFromWindow() {
  if (!CPanelDialog::TransferDataFromWindow()) return false;
  return !m_extra || m_extra->TransferDataFromWindow();
}

namespace {

// Lays the dialog out from its sizers: the page, the extra panel and the
// buttons, never narrower than the given width.
void LayOutPropertiesDialog(CPanelDialog* dialog, wxWindow* page, wxWindow* extra, int minWidth) {
  wxSizer* sizer = SetSizerWithChild(dialog, page, false, 5);
  if (extra) sizer->Add(extra, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 5);
  page->Layout();
  // The buttons now, so that the minimal size below is the last word.
  dialog->CreateButtons();
  dialog->m_initialised = true;
  dialog->Fit();
  const wxSize size = dialog->GetSize();
  // The natural height is kept and the width raised if needed: a natural size of 350 by 500 with a
  // minimum width of 400 gives 400 by 500, while a width of 520 stays. The dialog then cannot be
  // made smaller than this.
  dialog->SetMinSize(wxSize(std::max(minWidth, size.x), size.y));
  dialog->SetSize(dialog->GetMinSize());
}

// An empty bundle gives an invalid icon, which callers test with IsOk. If the exact size is
// missing, the nearest larger one is preferred.
wxIcon IconOfSize(const wxIconBundle& icons, const wxSize& size) {
  if (icons.IsEmpty()) return wxIcon();
  return icons.GetIcon(size, wxIconBundle::FALLBACK_NEAREST_LARGER);
}

}  // namespace

// Returns true only when the user confirmed in a writable folder, and out is written only then.
// Nothing is applied here: the caller compares out with the entry it passed and carries out the
// changes.
bool ShowFilePropertiesDialog(wxWindow* parent, int fileKind, const vfs_entry& entry,
                              CFileSystemDir* folder, vfs_file* file, const wxIconBundle& icons,
                              vfs_entry* out) {
  if (!folder || !folder->GetHandle()) return false;
  const uint32_t layout = folder->UsesStatLayout() ? VFS_LAYOUT_STAT : VFS_LAYOUT_DOS;
  COptions* options = GetOptions();
  const wxChar separator = GetPathSeparatorOption();
  const bool readOnly = vfs_dir_is_read_only(folder->GetHandle()) != 0;
  COVPropertiesDialog dialog;
  if (!dialog.Create(parent, wxString::Format(GetMessageText(245), entry.name), readOnly))
    return false;
  COVPropertiesPanel* page = dialog.m_panel;
  // The last argument lets the group be changed only for items on disk.
  page->Init(entry, layout, IconOfSize(icons, GetLargeIconSize()), readOnly,
             options && options->words[OPT_TIME_FOLDER_CREATE], folder->IsOnDisk());

  const bool isFolder = vfs_entry_is_dir(layout, &entry);
  page->m_path = folder->MakeItemPath(entry.name, true, separator);
  wxArrayString lines;
  wxString text;
  if (DescribeFileType(
          &text, isFolder,
          folder->IsOnDisk() ? folder->MakeItemPath(entry.name, true, '/') : wxString(entry.name),
          wxString(), true, !folder->IsOnDisk()))
    lines.Add(text);
  wxString location;
  if (FormatNameAndLocation(page->m_path, nullptr, &location)) lines.Add(location);
  unsigned flags = 0x3C;
  if (options && options->words[OPT_TIME_TODAY_YESTERDAY]) flags |= SH_INFO_RELATIVE;
  if (options && options->words[OPT_TIME_UTC]) flags |= SH_INFO_UTC;
  GetFileInfoLines(lines, layout, entry, flags);
  page->FillList(0, lines);
  wxArrayString second, third;
  // A negative fileKind means that no details of the content are wanted; both arrays then stay
  // empty and FillList hides their lists.
  if (fileKind >= 0) BuildFileInfoText(&second, &third, fileKind, &entry, folder->GetFs(), file);
  page->FillList(1, second);
  page->FillList(2, third);
  // The disk test comes first, so the bus is not asked about an item that has no path of its own
  // on the disk.
  page->ShowMoreButton(folder->IsOnDisk() && CanShowDesktopProperties());

  LayOutPropertiesDialog(&dialog, page, nullptr, 400);
  const wxIcon small = PlainIcon(IconOfSize(icons, wxSize(16, 16)));
  if (small.IsOk()) dialog.SetIcon(small);
  dialog.CentreOnParent();
  if (dialog.ShowModal() != wxID_OK || readOnly) return false;
  if (out) *out = page->GetEntry();
  return true;
}

// Treats two cases: a folder on disk is described by the mounted volume that holds it, anything
// else by its own file system, with more facts when that one lies inside another. Both fill the
// same variables, from which the one dialog at the end is built.
void ShowVolumePropertiesDialog(wxWindow* parent, CFileSystemDir* folder, wxChar separator,
                                const wxIcon& fallback) {
  if (!folder || !folder->GetHandle()) return;
  vfs_fs* fs = folder->GetFs();
  const bool nested = fs && fs->parent != nullptr;
  DriveFacts facts;
  uint64_t total = 0, freeBytes = 0;
  facts.capacityKnown = folder->GetDiskSpace(&total, &freeBytes, nullptr, nullptr);
  facts.total = total;
  facts.freeBytes = freeBytes;
  facts.fileSystem = folder->GetFsName();
  folder->GetVolumeLabel(facts.volumeLabel, true);
  uint32_t serial = 0;
  // The serial is split into two halves of 16 bits: 0x1234ABCD is shown as 1234-ABCD.
  if (folder->IsOnDisk() && folder->GetVolumeSerial(&serial))
    facts.serialNumber = wxString::Format("%04X-%04X", serial >> 16, serial & 0xFFFF);

  wxString described, caption;
  wxIcon large, small;
  wxArrayString lines, second, third;
  if (folder->IsOnDisk()) {
    // The volume is the mounted file system holding the folder: the drive
    // list's entry with the longest mount point the folder lies under.
    const wxString path = folder->GetPath('/');
    DriveInfo volume;
    for (const DriveInfo& drive : GetDrives()) {
      wxString root = drive.root;
      // The closing slash is dropped so that the comparison below can add its own; a root of just
      // "/" is kept.
      if (root.length() > 1 && root.EndsWith("/")) root.RemoveLast();
      // Adding the slash makes whole path parts match: /home holds /home/docs but not /homework.
      // The root folder needs its own test, because adding a slash to it would look for "//".
      const bool under = root == "/" || path == root || path.StartsWith(root + "/");
      // For /home/docs both "/" and "/home" match and the longer one wins. On equal length the
      // later entry of the drive list replaces the earlier one.
      if (under && root.length() >= volume.root.length()) volume = drive, volume.root = root;
    }
    if (volume.root.empty()) volume.root = "/";
    facts.driveType =
        GetStringToken(GetMessageText(118), DriveTypeIndex(volume.flags, facts.fileSystem));
    if (volume.flags & DRIVE_NETWORK) facts.networkPath = volume.label;
    // A label from the drive list takes precedence over the one read from the file system above.
    if (!volume.label.empty()) facts.volumeLabel = volume.label;
    described = volume.root;
    LoadFileIcon(volume.root, large, GetLargeIconSize(), VOLUME_KIND_DISK);
    LoadFileIcon(volume.root, small, wxSize(16, 16), VOLUME_KIND_DISK);
    GetDriveInfoLines(lines, facts, folder->GetRelativePath(), separator);
    caption = described;
  } else {
    described = GetFsPathString(fs, separator, nullptr);
    if (!LoadFileIcon(described, large, GetLargeIconSize(), -1)) large = fallback;
    if (!LoadFileIcon(described, small, wxSize(16, 16), -1)) small = fallback;
    if (nested) {
      wxString type;
      if (DescribeFileType(&type, false, described, wxString(), true, true)) lines.Add(type);
      // Label and free space are withheld for a file system that lies inside another one.
      facts.volumeLabel.clear();
      wxString location;
      if (FormatNameAndLocation(described, nullptr, &location))
        facts.location = location.AfterFirst('\t');
      facts.capacityKnown = false;
    }
    GetDriveInfoLines(lines, facts, folder->GetRelativePath(), separator);
    if (nested) {
      vfs_entry root{};
      // Stays null unless the file system lies directly on the host's and its file can be read
      // with stat. It points to the local root, which therefore has to live until the call below
      // is over.
      const vfs_entry* container = nullptr;
      if (fs->parent && fs->parent->type == g_vfsDrivers[VFS_ROW_HOST].type &&
          fs->parent->type->stat &&
          fs->parent->type->stat(fs->parent, described.wc_str(), &root) == 0)
        container = &root;
      BuildFsInfoText(&second, &third, fs, container, fs->parent ? fs->parent->stat_layout : 0);
    }
    caption = wxFileName(described).GetFullName();
    // A path that ends in a separator has no last part, so the whole text serves as the caption.
    if (caption.empty()) caption = described;
  }

  CViewerPropertiesDialog dialog;
  if (!dialog.Create(parent, wxString::Format(GetMessageText(245), caption), small)) return;
  PropertiesPanel* page = dialog.m_panel;
  page->m_path = described;
  page->m_name = described;
  if (wxTextCtrl* name = dynamic_cast<wxTextCtrl*>(page->FindWindow("edit")))
    name->ChangeValue(described);
  page->SetIcon(large.IsOk() ? large : fallback);
  page->FillList(0, lines);
  page->SetListTitle(1, 0);
  page->FillList(1, second);
  page->FillList(2, third);
  // An archive directly on the host's file system is a file the desktop can show; one packed
  // inside another archive is not, and the button stays hidden.
  const bool onDisk = !fs || !fs->parent || fs->parent->type == g_vfsDrivers[VFS_ROW_HOST].type;
  page->ShowMoreButton(onDisk && CanShowDesktopProperties());
  LayOutPropertiesDialog(&dialog, page, nullptr, 400);
  dialog.CentreOnParent();
  dialog.ShowModal();
}

// Returns false only when the item could not be read. Cancelling gives true, and so does a change
// that failed, because its message has been shown by then.
bool ShowPathPropertiesDialog(wxWindow* parent, const wxString& path) {
  wxString trimmed = path;
  while (trimmed.length() > 1 && trimmed.EndsWith("/")) trimmed.RemoveLast();
  // Splits at the last slash: /home/user/ is trimmed to /home/user and gives the name user in
  // /home. For /etc the slash is at position 0 and the folder becomes "/". The path "/" leaves no
  // name and ends in the message below.
  const int slash = trimmed.Find('/', true);
  const wxString name = slash == wxNOT_FOUND ? trimmed : trimmed.Mid(slash + 1);
  const wxString above = slash <= 0 ? wxString("/") : trimmed.Left(slash);
  COVFileSystem folder;
  vfs_entry entry{};
  if (name.empty() || !folder.OpenUserPath(above, nullptr, false) ||
      !folder.StatItem(name, &entry)) {
    MessageBoxPrintf(parent, wxOK | wxICON_ERROR, "%s",
                     wxString::Format(_("Cannot read the properties of %s:\n%s"), path,
                                      wxString::FromUTF8(strerror(errno ? errno : ENOENT))));
    return false;
  }
  const bool isFolder = vfs_entry_is_dir(VFS_LAYOUT_STAT, &entry);
  wxIconBundle icons;
  // The large size is for the page and the small one for the dialog's title bar.
  for (const wxSize& size : {wxSize(32, 32), wxSize(16, 16)}) {
    const wxIcon icon =
        wxArtProvider::GetIcon(isFolder ? wxART_FOLDER : wxART_NORMAL_FILE, wxART_OTHER, size);
    if (icon.IsOk()) icons.AddIcon(icon);
  }
  vfs_entry edited{};
  if (!ShowFilePropertiesDialog(parent, -1, entry, &folder, nullptr, icons, &edited)) return true;
  auto fail = [&](const wxString& format, const wxString& item, int error) {
    MessageBoxPrintf(parent, wxOK | wxICON_ERROR, "%s:\n%s", wxString::Format(format, item),
                     wxString::FromUTF8(strerror(error)));
  };
  // Names are the file system's: the folder's own path and the name.
  auto itemPath = [&](const wxString& item) {
    return MakeFilePath(folder.GetRelativePath(), item, wxString());
  };
  // The steps after the rename must address the item by the name it has by then, so current
  // follows a successful rename.
  wxString current = name;
  const wxString newName = edited.name;
  if (newName != name) {
    // A rename never replaces what already has the new name.
    vfs_entry taken;
    errno = 0;
    if (folder.StatItem(newName, &taken)) {
      fail(_("Failed to rename %s"), name, EEXIST);
      return true;
    }
    // A failed rename ends the function and none of the other edits is applied. Later failures are
    // each reported but do not stop the steps after them.
    if (!folder.Rename(itemPath(name), itemPath(newName))) {
      fail(_("Failed to rename %s"), name, errno ? errno : EPERM);
      return true;
    }
    current = newName;
  }
  if (edited.st.mode != entry.st.mode) {
    // Cleared so that an error left by an earlier call is not reported for this one; if the
    // failure sets no code, EPERM is shown.
    errno = 0;
    if (!folder.SetAttributes(itemPath(current), edited.st.mode))
      fail(_("Failed to change the permissions of %s"), current, errno ? errno : EPERM);
  }
  if (edited.st.gid != entry.st.gid) {
    const wxString native = folder.MakeItemPath(current.wc_str(), true, '/');
    // A user id of -1 tells chown to leave the owner alone and change just the group.
    if (chown(native.fn_str(), static_cast<uid_t>(-1), static_cast<gid_t>(edited.st.gid)) != 0)
      fail(_("Failed to change the group of %s"), current, errno);
  }
  // The times differ only if the touch box was ticked and another time entered, so an ordinary
  // edit of the name or the permissions does not write the time.
  if (edited.st.mtime != entry.st.mtime) {
    errno = 0;
    if (!folder.SetFileTime(itemPath(current), edited.st.mtime))
      fail(_("Failed to change the time of %s"), current, errno ? errno : EPERM);
  }
  return true;
}
